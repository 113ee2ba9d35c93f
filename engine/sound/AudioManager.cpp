#include "engine/sound/AudioManager.h"

namespace zq::core {

CAudioManager& CAudioManager::Instance()
{
    static CAudioManager manager;
    return manager;
}

void CAudioManager::Update()
{
    // No sound instances exist yet.
}

void CAudioManager::PauseAll(bool)
{
    // No sound instances exist yet.
}

} // namespace zq::core
