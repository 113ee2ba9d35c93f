// A program on the engine that decodes one file and reports how far its address space grew
// meanwhile, for the tests of the decoders' memory (tests/graphics/PictureMemory_test.cpp,
// tests/media/MediaMemory_test.cpp). A process of its own: the peak of a test program's address
// space is that of every test before.
// Usage: zq_test_decode_memory_probe <kind> <file> [<MiB>]
//   png|jpg|bmp   a picture (bmp: read as the window icon is)
//   ogv-clip      a video played through the video kit to its end
//   ogv-stream    a video read by the video objects' stream to its end
//   ogv-sound     a video played through the video kit with its sound track going to the engine's
//                 audio library (on SDL's dummy device), as the video player plays it, in steps of
//                 100 ms each mixed by hand, to the end of its pictures and of its sound
//   sound         a sound decoded into memory as a sample
//   sound-stream  a sound opened as a stream, then played (read) to its end
//   font          a TrueType face made into a bitmap font of 16 pixels in memory, as zqfontgen makes
//                 it (decoded: the font was made)
// With <MiB>, the address space may grow by that much and no more during the decode (so that an
// allocation fails as it would when memory runs out).
// Prints "decoded=<0|1> grew=<KiB> ms=<ms>": whether the decoder made a picture (opened the video,
// made the sample), the peak size of the address space during the decode less its size before (what
// the decoder and its libraries took, touched or not), and the decode's time; for ogv-sound also
// " first=<ms>", the time until the first step whose mix was not silent (-1 for none).

#include "engine/core/TimeManager.h"
#include "engine/graphics/ImageBuffer.h"
#include "engine/graphics/JPEGDecoder.h"
#include "engine/graphics/PNGDecoder.h"
#include "engine/media/BassInterface.h"
#include "engine/media/TheoraStream.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/audio/lib/AudioMixer.h"
#include "engine/platform/audio/Module.h"
#include "engine/platform/audio/lib/AudioSource.h"
#include "engine/platform/video/TheoraVideoManager.h"
#include "engine/platform/win/BmpPicture.h"
#include "engine/sound/AudioLibrary.h"
#include "engine/sound/AudioManager.h"
#include "tools/zqfontgen/FontGenerator.h"

#include "fuzz/VideoFileCheck.h"

#include <SDL.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A "<name>: <n> kB" line of /proc/self/status; -1 when it is missing.
long StatusKiB(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

using zq::platform::video::TheoraAudioInterfaceFactory;
using Clock = std::chrono::steady_clock;

bool PlayClip(const std::string& bytes)
{
    using namespace zq::platform::video;
    TheoraVideoManager kit(0);
    TheoraVideoClip* clip = kit.CreateVideoClip(
        new zqfuzz::VideoBytesSource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), TH_BGRX);
    if (!clip)
        return false;
    for (int step = 0; step < 10000 && !clip->IsDone(); ++step) {
        kit.Update(1.0f);
        while (clip->GetNextFrame())
            clip->PopFrame();
    }
    kit.DestroyVideoClip(clip);
    return true;
}

// The library mixes only when asked, so that a long sound plays as fast as it can be mixed.
bool PlayClipWithSound(const std::string& bytes, TheoraAudioInterfaceFactory* sound, Clock::time_point start,
                       long long& firstMs)
{
    using namespace zq::platform::video;
    const auto render = reinterpret_cast<zq::platform::audio::FnRender>(
        zq::platform::CModule::Symbol(zq::sound::g_Bass.module, "zqaudio_Render"));
    TheoraVideoManager kit(0);
    kit.SetAudioInterfaceFactory(sound);
    TheoraVideoClip* clip = kit.CreateVideoClip(
        new zqfuzz::VideoBytesSource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), TH_BGRX);
    if (!clip || !render)
        return false;
    const auto* audio = dynamic_cast<const zq::graphics::CBassInterface*>(clip->GetAudioInterface());
    const zq::platform::audio::AudioHandle stream = audio ? audio->GetStream() : 0;
    constexpr uint32_t kStep = 4410;
    std::vector<float> mix(2 * kStep);
    // At most three hours of steps.
    for (int step = 0; step < 108000; ++step) {
        kit.Update(0.1f);
        while (clip->GetNextFrame())
            clip->PopFrame();
        render(mix.data(), kStep);
        if (firstMs < 0 && std::any_of(mix.begin(), mix.end(), [](float v) { return v != 0.0f; }))
            firstMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        const bool soundOver =
            !stream || (clip->IsAudioEnded() && zq::sound::BassStreamPutData(stream, nullptr, 0) == 0);
        if (clip->IsDone() && soundOver)
            break;
    }
    kit.DestroyVideoClip(clip);
    return true;
}

bool ReadStream(const std::string& bytes)
{
    zq::graphics::CTheoraStream stream;
    if (!stream.LoadMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<uint32_t>(bytes.size()), "probe", true))
        return false;
    th_ycbcr_buffer yuv;
    while (stream.NextPacket() != zq::graphics::CTheoraStream::PacketEnded)
        stream.GetYuv(yuv);
    return true;
}

bool PlayStream(const std::string& bytes)
{
    zq::platform::audio::CFileStreamSource stream;
    if (!stream.Open(bytes.data(), bytes.size()))
        return false;
    std::vector<float> frame(stream.GetChannels());
    for (int64_t i = 0; stream.GetFrame(i, frame.data()); ++i) {
    }
    return true;
}

// The file's bytes, read into a buffer of their size at once. A buffer grown as it is read would
// leave the address space's peak above its size at the start of the measure, and that peak, which
// is the reading's, would be counted as the decoder's.
bool ReadWhole(const char* path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(bytes.data(), size));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    std::string bytes;
    if (!ReadWhole(argv[2], bytes))
        return 2;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto size = static_cast<uint32_t>(bytes.size());
    const std::string kind = argv[1];

    // Each thread that allocates would reserve an arena of 64 MiB of address space, which the decode
    // does not use: the audio library's mixing thread would count as if the decoder had taken it.
    mallopt(M_ARENA_MAX, 1);
    zq::misc::imagelib::ImageBuffer image;
    // The audio library is loaded and its device opened before the measure starts.
    std::unique_ptr<zq::graphics::CBassInterfaceFactory> sound;
    if (kind == "ogv-sound") {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        zq::core::CTimeManager::Instance();
        if (!zq::core::CAudioManager::Instance().IsAudioAvailable())
            return 3;
        sound = std::make_unique<zq::graphics::CBassInterfaceFactory>();
        const auto manual = reinterpret_cast<zq::platform::audio::FnSetManualMixing>(
            zq::platform::CModule::Symbol(zq::sound::g_Bass.module, "zqaudio_SetManualMixing"));
        if (!manual)
            return 3;
        manual(1);
        zq::graphics::SetVideoVolume(100.0f); // heard, so that the first sound can be found in the mix
    }
    const long before = StatusKiB("VmSize");
    if (argc == 4) {
        const rlim_t limit = static_cast<rlim_t>(before + std::atol(argv[3]) * 1024) * 1024;
        const rlimit space = {limit, limit};
        if (before < 0 || setrlimit(RLIMIT_AS, &space) != 0)
            return 3;
    }
    const auto start = Clock::now();
    long long firstMs = -1;
    bool decoded = false;
    if (kind == "png")
        decoded = zq::misc::imagelib::CPNGDecoder().Decode(data, size, image);
    else if (kind == "jpg")
        decoded = zq::misc::imagelib::CJPEGDecoder().Decode(data, size, image);
    else if (kind == "bmp") {
        std::string reason;
        SDL_Surface* surface = zq::platform::CBmpPicture::Load(bytes.data(), bytes.size(), reason);
        decoded = surface != nullptr;
        SDL_FreeSurface(surface);
    } else if (kind == "ogv-clip")
        decoded = PlayClip(bytes);
    else if (kind == "ogv-sound")
        decoded = PlayClipWithSound(bytes, sound.get(), start, firstMs);
    else if (kind == "ogv-stream")
        decoded = ReadStream(bytes);
    else if (kind == "sound") {
        int error = 0;
        decoded =
            zq::platform::audio::CAudioMixer::DecodeSample(bytes.data(), bytes.size(), &error) != nullptr;
    } else if (kind == "sound-stream")
        decoded = PlayStream(bytes);
    else if (kind == "font") {
        zq::tools::FontGenOptions options;
        options.fontPath = argv[2];
        options.name = "probe";
        options.outDir = "unwritten"; // Build writes nothing
        zq::tools::FontData font;
        decoded = zq::tools::CFontGenerator().Build(options, font);
    } else
        return 2;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    const long peak = StatusKiB("VmPeak");
    if (before < 0 || peak < 0)
        return 3;
    std::printf("decoded=%d grew=%ld ms=%lld", decoded ? 1 : 0, peak - before, static_cast<long long>(ms));
    if (kind == "ogv-sound")
        std::printf(" first=%lld", firstMs);
    std::printf("\n");
    return 0;
}
