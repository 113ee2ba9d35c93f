#pragma once

#include "engine/misc/String.h"

#include <cstddef>
#include <cstdint>

namespace zq::core {

// One declared sound in the sounds image (352 bytes, little-endian), as the audio manager reads it.
struct SoundRecord {
    String<char, 120> file;      // path in the resource pack: lower case, '/' only
    String<char, 88> id;         // the name Play and the other by-name operations use
    String<char, 88> group;      // the sound group whose volume applies
    float balance = 0.0f;        // -1 .. 1
    float volume = 100.0f;       // 0 .. 100
    int32_t priority = 0;        // from 0
    int32_t repeat = 1;          // 1 once, n times, -1 loops
    int32_t maxConcurrent = -1;  // negative: no limit; 1 streams from memory
    uint32_t loadOnDemand = 0;   // 0 or 1, from the enclosing "sound_group"
    float minInterval = -1.0f;   // ms between starts; negative: none
    float speed = 1.0f;          // 0 .. 10, multiplies the sample rate
};

static_assert(sizeof(SoundRecord) == 352, "layout of the sounds image");
static_assert(offsetof(SoundRecord, id) == 128 && offsetof(SoundRecord, group) == 224 &&
                  offsetof(SoundRecord, balance) == 320 && offsetof(SoundRecord, loadOnDemand) == 340 &&
                  offsetof(SoundRecord, speed) == 348,
              "layout of the sounds image");

} // namespace zq::core
