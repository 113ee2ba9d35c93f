#pragma once

#include <string>
#include <vector>

namespace zq::tools {

// The sample game's sound files, synthesised by code so the repository holds no recordings: a looping
// music theme and the voice line as Ogg Vorbis, the short effects (click, pick-up, scene change, dig,
// chest, mini-game win) as 16-bit WAV, all mono at 22050 Hz. The same input always gives the same
// samples.
class CSampleSounds {
public:
    struct File {
        std::string name;  // under "sounds/", with its extension
        bool vorbis;       // Ogg Vorbis, else 16-bit PCM WAV
        std::vector<float> samples;
    };

    static constexpr int kRate = 22050;

    // Every file with its samples, in a fixed order.
    static std::vector<File> Make();
    // Writes them into "<folder>/sounds/", all of them whole or none (the earlier files kept: see
    // CFileOutputs); false with the reason in error.
    static bool Write(const std::string& folder, std::string& error);
};

} // namespace zq::tools
