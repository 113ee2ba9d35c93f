#include "engine/anim/ParticleSystem.h"

#include "engine/core/Application.h"
#include "engine/graphics/FillRateMeter.h"
#include "engine/graphics/PixelShader.h"
#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Vertex.h"
#include "engine/misc/FloatMatrix.h"

#include <algorithm>
#include <cmath>

namespace zq::graphics {

using misc::FloatMatrix;
using misc::Vector;

namespace {

// Fill-rate statistics are a debugging aid, collected from this debug level on.
constexpr unsigned kStatisticsDebugLevel = 2;

bool CollectStatistics()
{
    return core::g_Application && core::g_Application->GetDebugLevel() >= kStatisticsDebugLevel;
}

// The channel between two colours at t, times the current colour's share. A particle of odd life
// reaches a little past its end colour at its last millisecond: kept within a byte.
uint32_t Channel(uint8_t from, uint8_t to, float t, float k)
{
    const float v = (static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t) * k;
    return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f));
}

uint32_t ParticleColor(const Particle& p, const float k[4])
{
    const int h = p.life / 2;
    const uint8_t* from = p.midColor;
    const uint8_t* to = p.endColor;
    float t = 0.0f; // a life too short to have halves shows its mid colour
    if (p.age < h) {
        from = p.startColor;
        to = p.midColor;
        t = static_cast<float>(p.age) / static_cast<float>(h);
    } else if (h > 0) {
        t = static_cast<float>(p.age - h) / static_cast<float>(h);
    }
    const uint32_t r = Channel(from[0], to[0], t, k[0]);
    const uint32_t g = Channel(from[1], to[1], t, k[1]);
    const uint32_t b = Channel(from[2], to[2], t, k[2]);
    const uint32_t a = Channel(from[3], to[3], t, k[3]);
    return a << 24 | r << 16 | g << 8 | b;
}

} // namespace

void CParticleSystem::Render(CRenderer* renderer) const
{
    if (!m_Texture || !renderer)
        return;
    CRenderState* state = renderer->GetRenderState();
    CRenderDevice* device = renderer->GetDevice();
    const FloatMatrix m = state->GetMatrix() * state->GetAspect();
    CSurface* surface = m_Texture->GetSurface();
    device->SetBlendMode((m_Declaration.flags & FlagAdditive) ? BlendAdditive : BlendNormal);
    device->SetTexture(0, surface ? surface->GetDeviceTexture() : nullptr);
    const CPixelShader* shader = state->GetPixelShader();
    device->SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);
    const bool noClip = renderer->GetNoClip();
    const bool statistics = CollectStatistics();

    const Color& current = state->GetColor();
    if (current.a <= 0)
        return;
    const float k[4] = {current.r / 255.0f, current.g / 255.0f, current.b / 255.0f, current.a / 255.0f};
    const float textureWidth = static_cast<float>(m_Texture->GetWidth());
    const float textureHeight = static_cast<float>(m_Texture->GetHeight());
    const float hw = textureWidth * m_ParticleScale.x / 2.0f;
    const float hh = textureHeight * m_ParticleScale.y / 2.0f;
    const bool animated = m_Texture->IsAnimated();
    const UVRect still = m_Texture->GetFrameSurfaceRect(0);

    // One quad, clipped by the largest clip region.
    Vertex work[CRenderState::kMaxClippedVertices];
    for (uint16_t i = 0; i < m_LiveCount; ++i) {
        const Particle& p = m_Particles[i];
        // Too small to see; a size or place made of NaN (a damaged declaration) is not drawn either.
        if (!(p.size >= 0.1f) || !std::isfinite(p.position.x) || !std::isfinite(p.position.y))
            continue;
        if (statistics) {
            CFillRateMeter& meter = CFillRateMeter::Instance();
            meter.AddFillRate(m_Declaration.id, (2.0f * hw * p.size) * (2.0f * hh * p.size), 1);
            meter.AddSourcePixels(m_Declaration.id, textureWidth * textureHeight, 1);
        }
        const float x = p.position.x, y = p.position.y;
        const float dx = hw * p.size, dy = hh * p.size;
        const UVRect uv =
            animated ? m_Texture->GetFrameSurfaceRect(static_cast<uint32_t>(m_Texture->GetFrameByTime(p.age))) : still;
        FloatMatrix r = m;
        // Turned about the particle's centre.
        if (std::fabs(p.angle) > 0.01f)
            r = misc::MatrixTranslation(-x, -y) * misc::MatrixRotation(p.angle) * misc::MatrixTranslation(x, y) * m;

        uint32_t count = 6;
        SetQuadVertices(work, x - dx, y - dy, x + dx, y + dy, uv, ParticleColor(p, k));
        for (uint32_t v = 0; v < count; ++v) {
            const Vector<float> at = Vector<float>(work[v].x, work[v].y) * r;
            work[v].x = at.x;
            work[v].y = at.y;
        }
        if (!noClip)
            state->ClipPolygon(work, count);
        if (count >= 3)
            device->DrawVertices(platform::gfx::D3DPT_TRIANGLELIST, work, count);
    }
}

} // namespace zq::graphics
