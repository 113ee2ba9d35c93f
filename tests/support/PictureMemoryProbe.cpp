// A program on the engine that decodes one picture file and reports how far its address space grew
// meanwhile, for the test of the decoders' memory (tests/graphics/PictureMemory_test.cpp). A process
// of its own: the peak of a test program's address space is that of every test before.
// Usage: zq_test_picture_memory_probe png|jpg|bmp <file> (bmp: read as the window icon is)
// Prints "decoded=<0|1> grew=<KiB>": whether the decoder made a picture, and the peak size of the
// address space during the decode less its size before (what the decoder and its library took,
// touched or not).

#include "engine/graphics/ImageBuffer.h"
#include "engine/graphics/JPEGDecoder.h"
#include "engine/graphics/PNGDecoder.h"
#include "engine/platform/win/BmpPicture.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::ifstream in(argv[2], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return 2;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto size = static_cast<uint32_t>(bytes.size());

    zq::misc::imagelib::ImageBuffer image;
    const long before = StatusKiB("VmSize");
    bool decoded = false;
    if (std::strcmp(argv[1], "png") == 0)
        decoded = zq::misc::imagelib::CPNGDecoder().Decode(data, size, image);
    else if (std::strcmp(argv[1], "jpg") == 0)
        decoded = zq::misc::imagelib::CJPEGDecoder().Decode(data, size, image);
    else if (std::strcmp(argv[1], "bmp") == 0) {
        std::string reason;
        SDL_Surface* surface = zq::platform::CBmpPicture::Load(bytes.data(), bytes.size(), reason);
        decoded = surface != nullptr;
        SDL_FreeSurface(surface);
    } else
        return 2;
    const long peak = StatusKiB("VmPeak");
    if (before < 0 || peak < 0)
        return 3;
    std::printf("decoded=%d grew=%ld\n", decoded ? 1 : 0, peak - before);
    return 0;
}
