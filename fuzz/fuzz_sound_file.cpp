// libFuzzer target for sound files (WAV, Ogg Vorbis, FLAC, MP3, ...) as the audio library decodes
// them from the game's data.

#include "fuzz/SoundFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckSoundFileInput(data, size);
    return 0;
}
