#pragma once

// One input of the replay fuzz target. Shared with the ordinary tests, which replay the inputs kept
// under tests/data/replay/ through it.

#include "engine/core/InputEvent.h"
#include "engine/core/Playback.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zqfuzz {

// Loads the bytes as a replay file. When they are accepted, the events must be exactly the records
// of the file; when refused, the player must hold none. Returns whether the file was accepted. Any
// memory fault or broken promise aborts.
inline bool CheckReplayInput(const uint8_t* data, std::size_t size)
{
    const auto copy = ExactCopy<uint8_t>(data, size);

    zq::replay::CPlayback& playback = zq::replay::CPlayback::Instance();
    const bool accepted = playback.LoadEventsFromMemory(copy.get(), size);
    if (!accepted) {
        if (playback.GetEventCount() != 0)
            std::abort();
        return false;
    }
    if (size < zq::replay::kReplayHeaderSize ||
        playback.GetEventCount() != (size - zq::replay::kReplayHeaderSize) / zq::replay::InputEvent::kSize ||
        (size - zq::replay::kReplayHeaderSize) % zq::replay::InputEvent::kSize != 0)
        std::abort();
    return true;
}

} // namespace zqfuzz
