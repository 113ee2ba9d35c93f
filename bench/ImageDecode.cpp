// Picture decoding: the engine's PNG and JPEG decoders against the raw floor of each library on the
// same generated 1024×768 picture: libpng's simplified API reading straight into a BGRA buffer, and
// libjpeg-turbo decoding into BGRA rows of the output buffer. The ratios engine / library are
// printed at the end.
#include "bench/RatioReporter.h"
#include "engine/graphics/JPEGDecoder.h"
#include "engine/graphics/PNGDecoder.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const uint32_t kWidth = 1024;
const uint32_t kHeight = 768;

// A scene-like picture: smooth gradients with some noise, RGBA with a soft alpha edge.
std::vector<uint8_t> Pixels(int channels)
{
    std::vector<uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * channels);
    uint32_t seed = 12345;
    std::size_t i = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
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

const std::string& JPEGFile()
{
    static const std::string file = [] {
        const std::vector<uint8_t> pixels = Pixels(3);
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = kWidth;
        info.image_height = kHeight;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < kHeight) {
            JSAMPROW row = const_cast<JSAMPLE*>(pixels.data() +
                                                static_cast<std::size_t>(info.next_scanline) * kWidth * 3);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::string out(reinterpret_cast<const char*>(buffer), size);
        std::free(buffer);
        return out;
    }();
    return file;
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

void BM_JPEG_Engine(benchmark::State& state)
{
    const std::string& file = JPEGFile();
    for (auto _ : state) {
        zq::misc::imagelib::ImageBuffer image;
        if (!zq::misc::imagelib::CJPEGDecoder().Decode(Bytes(file), static_cast<uint32_t>(file.size()),
                                                       image))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.pixels);
    }
    Report(state);
}

void BM_JPEG_LibjpegTurboBGRA(benchmark::State& state)
{
    const std::string& file = JPEGFile();
    std::vector<uint8_t> buffer(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, Bytes(file), file.size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = buffer.data() + static_cast<std::size_t>(info.output_scanline) * kWidth * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(buffer.data());
    }
    Report(state);
}

} // namespace

BENCHMARK(BM_PNG_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNG_LibpngSimplified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEG_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEG_LibjpegTurboBGRA)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        zq::bench::CRatioReporter::PrintRatio("JPEG decode: ours / libjpeg-turbo", r.Seconds("BM_JPEG_Engine"),
                                              r.Seconds("BM_JPEG_LibjpegTurboBGRA"), "<= 1.1");
        zq::bench::CRatioReporter::PrintRatio("PNG decode: ours / libpng", r.Seconds("BM_PNG_Engine"),
                                              r.Seconds("BM_PNG_LibpngSimplified"), "-");
    });
}
