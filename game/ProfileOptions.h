#pragma once

#include <string>

namespace tavo {

// The options of one player profile.
struct ProfileOptions {
    int DificultyLevel = 0;
    // The profile's identity.
    std::string Guid;
    float SoundVolume = 0;
    float MusicVolume = 0;
    float VoiceVolume = 0;
    float Brightness = 0;
};

} // namespace tavo
