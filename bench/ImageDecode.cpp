// Picture decoding: the engine's PNG and JPEG decoders against the raw floor of each library on the
// same generated 1024×768 picture: libpng's simplified API reading straight into a BGRA buffer, and
// libjpeg-turbo decoding into BGRA rows of the output buffer. JPEG also on two sets of 19 pictures
// decoded one after another, the engine's way (a decoder and a new picture each, freed after use, as
// a loader does) against libjpeg-turbo decoding each into one buffer of the largest size: pictures
// of a game's kinds, and mixed sizes (most 227×149, a few tiny) as a tool meets them. The C library
// adapts its allocator to the largest block freed so far, so the mixed set runs first, before
// anything large has been made and freed: as in a program that only ever decodes small pictures.
// Each JPEG comparison is also made in pairs, both sides in turn on the same files, which a loaded
// machine disturbs less. The ratios engine / library, with the page faults of both, are printed at
// the end.
#include "bench/RatioReporter.h"
#include "engine/graphics/JPEGDecoder.h"
#include "engine/graphics/PNGDecoder.h"
#include "engine/platform/sys/FreedMemory.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

const uint32_t kWidth = 1024;
const uint32_t kHeight = 768;

// A scene-like picture: smooth gradients with some noise, RGBA with a soft alpha edge.
std::vector<uint8_t> Pixels(int channels, uint32_t width = kWidth, uint32_t height = kHeight)
{
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
    uint32_t seed = 12345;
    std::size_t i = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            seed = seed * 1103515245 + 12345;
            const int noise = static_cast<int>(seed >> 28) - 8;
            const int values[4] = {static_cast<int>(x / 4) + noise, static_cast<int>(y / 3) + noise,
                                   static_cast<int>((x + y) / 7) + noise,
                                   x < 64 ? static_cast<int>(x * 4) : 255};
            for (int c = 0; c < channels; ++c)
                pixels[i++] = static_cast<uint8_t>(values[c] < 0 ? 0 : values[c] > 255 ? 255 : values[c]);
        }
    }
    return pixels;
}

void Append(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

const std::string& PNGFile()
{
    static const std::string file = [] {
        const std::vector<uint8_t> pixels = Pixels(4);
        std::string out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, Append, nullptr);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (uint32_t y = 0; y < kHeight; ++y)
            png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * kWidth * 4);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }();
    return file;
}

// A JPEG file of the generated picture: colour (4:2:0, or 4:4:4 with fullChroma) or grey,
// baseline or progressive, quality 90.
std::string MakeJPEG(uint32_t width, uint32_t height, int components, bool progressive, bool fullChroma)
{
    const std::vector<uint8_t> pixels = Pixels(components, width, height);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (fullChroma && components == 3)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPLE*>(pixels.data() +
                                            static_cast<std::size_t>(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

const std::string& JPEGFile()
{
    static const std::string file = MakeJPEG(kWidth, kHeight, 3, false, false);
    return file;
}

struct PictureKind {
    uint32_t width, height;
    int components;
    bool progressive, fullChroma;
};

using PictureKinds = std::vector<PictureKind>;

// What a game loads in turn: scene backgrounds and close-ups, full-screen art, logos, panels,
// inventory items and icons, in an order that is not sorted by size.
const PictureKinds kGameSet = {
    {1024, 768, 3, false, false}, {400, 240, 3, false, false},  {1920, 1080, 3, false, false},
    {128, 128, 3, false, true},   {1024, 768, 3, true, false},  {800, 600, 3, false, false},
    {256, 256, 1, false, false},  {1280, 720, 3, false, true},  {64, 64, 3, false, false},
    {1024, 768, 3, false, false}, {640, 480, 3, true, false},   {1600, 1200, 3, false, false},
    {200, 150, 3, false, false},  {1024, 768, 1, false, false}, {512, 512, 3, false, true},
    {1366, 768, 3, false, false}, {96, 96, 3, false, false},    {1024, 1024, 3, true, false},
    {800, 480, 3, false, false},
};

// Mixed sizes as a tool meets them: inventory items of one size, saved progressive, and a few
// icons. Each 227×149 picture is just over the 128 KiB from which the C library's allocator starts
// mapping blocks of their own, and its decoder's working memory (the whole picture's coefficients)
// lies above it: left to its defaults, the allocator gives it all back at every decode.
const PictureKinds kMixedSet = {
    {227, 149, 3, true, false}, {227, 149, 3, true, false},  {16, 16, 3, false, false},
    {227, 149, 3, true, false}, {227, 149, 3, true, false},  {227, 149, 3, true, false},
    {227, 149, 3, true, false}, {8, 8, 3, false, false},     {227, 149, 3, true, false},
    {227, 149, 3, true, false}, {227, 149, 3, true, false},  {227, 149, 3, true, false},
    {227, 149, 3, true, false}, {32, 32, 3, false, true},    {227, 149, 3, true, false},
    {227, 149, 3, true, false}, {227, 149, 3, true, false},  {24, 18, 3, false, false},
    {227, 149, 3, true, false},
};

std::vector<std::string> MakeSet(const PictureKinds& kinds)
{
    std::vector<std::string> made;
    for (const PictureKind& k : kinds)
        made.push_back(MakeJPEG(k.width, k.height, k.components, k.progressive, k.fullChroma));
    return made;
}

uint64_t SetPixels(const PictureKinds& kinds)
{
    uint64_t pixels = 0;
    for (const PictureKind& k : kinds)
        pixels += static_cast<uint64_t>(k.width) * k.height;
    return pixels;
}

const uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

void Report(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

void BM_PNG_Engine(benchmark::State& state)
{
    const std::string& file = PNGFile();
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        zq::misc::imagelib::ImageBuffer image;
        if (!zq::misc::imagelib::CPNGDecoder().Decode(Bytes(file), static_cast<uint32_t>(file.size()), image))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.pixels);
    }
    Report(state);
}

void BM_PNG_LibpngSimplified(benchmark::State& state)
{
    const std::string& file = PNGFile();
    std::vector<uint8_t> buffer(static_cast<std::size_t>(kWidth) * kHeight * 4);
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            state.SkipWithError("begin failed");
        image.format = PNG_FORMAT_BGRA;
        if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr))
            state.SkipWithError("finish failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    Report(state);
}

// The engine's decode of one picture, as a loader makes it: a decoder and a new picture, freed after.
bool DecodeWithEngine(const std::string& file)
{
    zq::misc::imagelib::ImageBuffer image;
    const bool decoded =
        zq::misc::imagelib::CJPEGDecoder().Decode(Bytes(file), static_cast<uint32_t>(file.size()), image);
    benchmark::DoNotOptimize(image.pixels);
    return decoded;
}

void BM_JPEG_Engine(benchmark::State& state)
{
    const std::string& file = JPEGFile();
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        if (!DecodeWithEngine(file))
            state.SkipWithError("decode failed");
    }
    Report(state);
}

// libjpeg-turbo's decode of one picture into rows of the buffer (at least the picture's size).
bool DecodeWithLibjpeg(const std::string& file, std::vector<uint8_t>& buffer)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, Bytes(file), file.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    const bool fits = stride * info.output_height <= buffer.size();
    while (fits && info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        const uint32_t count = std::min<uint32_t>(16, info.output_height - info.output_scanline);
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = buffer.data() + (info.output_scanline + i) * stride;
        jpeg_read_scanlines(&info, rows, count);
    }
    if (fits)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return fits;
}

void BM_JPEG_LibjpegTurboBGRA(benchmark::State& state)
{
    const std::string& file = JPEGFile();
    std::vector<uint8_t> buffer(static_cast<std::size_t>(kWidth) * kHeight * 4);
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        if (!DecodeWithLibjpeg(file, buffer))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    Report(state);
}

void ReportSet(benchmark::State& state, const PictureKinds& kinds)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kinds.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SetPixels(kinds) * 4));
}

void DecodeSetWithEngine(benchmark::State& state, const PictureKinds& kinds)
{
    const std::vector<std::string> files = MakeSet(kinds);
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        for (const std::string& file : files) {
            if (!DecodeWithEngine(file))
                state.SkipWithError("decode failed");
        }
    }
    ReportSet(state, kinds);
}

std::size_t LargestPicture(const PictureKinds& kinds)
{
    std::size_t largest = 0;
    for (const PictureKind& k : kinds)
        largest = std::max<std::size_t>(largest, static_cast<std::size_t>(k.width) * k.height * 4);
    return largest;
}

void DecodeSetWithLibjpeg(benchmark::State& state, const PictureKinds& kinds)
{
    const std::vector<std::string> files = MakeSet(kinds);
    std::vector<uint8_t> buffer(LargestPicture(kinds));
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        for (const std::string& file : files) {
            if (!DecodeWithLibjpeg(file, buffer))
                state.SkipWithError("decode failed");
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    ReportSet(state, kinds);
}

double ThreadSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Both sides in turn on the same files, each timed in the CPU time of the thread: the median of the
// pairs' ratios, ours / libjpeg-turbo, as the counter "ratio".
void DecodePaired(benchmark::State& state, const std::vector<std::string>& files, std::size_t largest)
{
    std::vector<uint8_t> buffer(largest);
    const auto decodeAll = [&](bool ours) {
        for (const std::string& file : files) {
            if (!(ours ? DecodeWithEngine(file) : DecodeWithLibjpeg(file, buffer)))
                state.SkipWithError("decode failed");
        }
    };
    zq::bench::RunPairs(state, ThreadSeconds, [&] { decodeAll(true); }, [&] { decodeAll(false); });
}

void BM_JPEG_Paired(benchmark::State& state)
{
    DecodePaired(state, {JPEGFile()}, static_cast<std::size_t>(kWidth) * kHeight * 4);
}

// The three comparisons of a set: BM_<name>_Engine, BM_<name>_LibjpegTurboBGRA, BM_<name>_Paired.
void RegisterSet(const std::string& name, const PictureKinds& kinds)
{
    benchmark::RegisterBenchmark(("BM_" + name + "_Engine").c_str(), DecodeSetWithEngine, kinds)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_" + name + "_LibjpegTurboBGRA").c_str(), DecodeSetWithLibjpeg, kinds)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_" + name + "_Paired").c_str(), [&kinds](benchmark::State& state) {
        DecodePaired(state, MakeSet(kinds), LargestPicture(kinds));
    })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    // First round: nothing large has been freed yet.
    RegisterSet("JPEGMixed", kMixedSet);
    const auto large = [] {
        for (const auto& [name, function] : {std::pair{"BM_PNG_Engine", BM_PNG_Engine},
                                             {"BM_PNG_LibpngSimplified", BM_PNG_LibpngSimplified},
                                             {"BM_JPEG_Engine", BM_JPEG_Engine},
                                             {"BM_JPEG_LibjpegTurboBGRA", BM_JPEG_LibjpegTurboBGRA},
                                             {"BM_JPEG_Paired", BM_JPEG_Paired}})
            benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
        RegisterSet("JPEGSet", kGameSet);
    };
    return zq::bench::RunRoundsAndCompare(argc, argv, {large}, [](const zq::bench::CRatioReporter& r) {
        zq::bench::CRatioReporter::PrintRatio("JPEG decode: ours / libjpeg-turbo", r.Seconds("BM_JPEG_Engine"),
                                              r.Seconds("BM_JPEG_LibjpegTurboBGRA"), "<= 1.1",
                                              r.FaultsOf("BM_JPEG_Engine", "BM_JPEG_LibjpegTurboBGRA"));
        zq::bench::CRatioReporter::PrintRatio("JPEG, 19 in turn: ours / libjpeg-turbo", r.Seconds("BM_JPEGSet_Engine"),
                                              r.Seconds("BM_JPEGSet_LibjpegTurboBGRA"), "<= 1.1",
                                              r.FaultsOf("BM_JPEGSet_Engine", "BM_JPEGSet_LibjpegTurboBGRA"));
        zq::bench::CRatioReporter::PrintRatio("JPEG, 19 mixed sizes: ours / libjpeg-turbo",
                                              r.Seconds("BM_JPEGMixed_Engine"),
                                              r.Seconds("BM_JPEGMixed_LibjpegTurboBGRA"), "<= 1.1",
                                              r.FaultsOf("BM_JPEGMixed_Engine", "BM_JPEGMixed_LibjpegTurboBGRA"));
        // The same, side against side at the same moments.
        for (const auto& [label, name] :
             {std::pair{"JPEG decode, paired: ours / libjpeg-turbo", "BM_JPEG_Paired"},
              {"JPEG, 19 in turn, paired: ours / libjpeg-turbo", "BM_JPEGSet_Paired"},
              {"JPEG, 19 mixed sizes, paired: ours / libjpeg-turbo", "BM_JPEGMixed_Paired"}})
            zq::bench::CRatioReporter::PrintValue(label, r.Counter(name, "ratio"), "<= 1.1");
        zq::bench::CRatioReporter::PrintRatio("PNG decode: ours / libpng", r.Seconds("BM_PNG_Engine"),
                                              r.Seconds("BM_PNG_LibpngSimplified"), "-",
                                              r.FaultsOf("BM_PNG_Engine", "BM_PNG_LibpngSimplified"));
    });
}
