/*
 * Holds the shared random state and an optional replacement generator as file statics behind
 * CParticleRandom's static interface. Next uses the generator when one is set, and otherwise
 * advances the state.
 */
#include "engine/anim/ParticleRandom.h"

namespace zq::graphics {

namespace {

uint32_t s_State = CParticleRandom::kInitialState;
CParticleRandom::Generator s_Generator = nullptr;

} // namespace

float CParticleRandom::Next()
{
    if (s_Generator)
        return s_Generator();
    s_State *= 16807u;
    return static_cast<float>((s_State >> 16) & 0x7FFF) / 32767.0f;
}

void CParticleRandom::SetState(uint32_t state)
{
    s_State = state;
}

uint32_t CParticleRandom::GetState()
{
    return s_State;
}

void CParticleRandom::SetGenerator(Generator generator)
{
    s_Generator = generator;
}

} // namespace zq::graphics
