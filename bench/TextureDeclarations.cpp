// Texture declarations: loading the same declarations of 3000 textures on 300 pictures, in a pack,
// from "properties/resources.xml" (parsing, plus the picture headers read for the images without
// parts) and from the cache "properties/resources.bindump" (one checked copy). The cache exists to
// be faster; the run ends with how much.
#include "bench/RatioReporter.h"
#include "engine/core/GamePack.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/platform/sys/FreedMemory.h"
#include "tools/zqpack/PackBuilder.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Three kinds of 1000 textures make 3000, spread over 300 pictures, so each picture is used by 10
// textures.
const int kPictures = 300;
const int kTexturesPerKind = 1000;

// libpng's write callback: appends each encoded chunk to the std::string given as the io pointer
// in Picture.
void Append(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Encodes a 64 by 64 RGBA PNG in memory, with pixels depending on position and seed so that the
// pictures differ.
std::string Picture(uint32_t seed)
{
    const uint32_t side = 64;
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(side * 4);
    for (uint32_t y = 0; y < side; ++y) {
        // The byte is x*7 + y*13 + seed cut to 8 bits; x 1, y 2, seed 3 gives 7 + 26 + 3 = 36.
        for (uint32_t x = 0; x < side * 4; ++x)
            row[x] = static_cast<uint8_t>(x * 7 + y * 13 + seed);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Ten pictures per scene folder: picture 57 goes to "pictures/scene5/picture57.png".
std::string Path(int picture)
{
    return "pictures/scene" + std::to_string(picture / 10) + "/picture" + std::to_string(picture) + ".png";
}

// A third of the textures cut from atlases by parts, a third grid animations and a third single
// pictures, in groups of 50.
std::string Declarations()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n<surfaces>\n";
    for (int p = 0; p < kPictures; ++p)
        xml += "  <surface path=\"" + Path(p) + "\" width=\"64\" height=\"64\"/>\n";
    xml += "</surfaces>\n";
    for (int t = 0; t < 3 * kTexturesPerKind; ++t) {
        // Every 50th texture closes the group before it, except at 0, and opens the next; the
        // closing tag after the loop ends the last of the 60 groups.
        if (t % 50 == 0)
            xml += std::string(t ? "</group>\n" : "") + "<group id=\"group" + std::to_string(t / 50) +
                   "\" flags=\"load_on_demand\">\n";
        // The id joins a scrambled number with t itself, which keeps ids unique but out of order;
        // t 1 gives 7919 % 3001 = 1917, so "texture_1917_1".
        const std::string id = "texture_" + std::to_string(t * 7919 % 3001) + "_" + std::to_string(t);
        const std::string path = Path(t % kPictures);
        // t % 3 picks the kind: 0 a part of the picture with rect_x from 0 to 31, 1 a 4 by 2 grid
        // animation, 2 a single picture with no part.
        switch (t % 3) {
        case 0:
            xml += "  <image id=\"" + id + "\" path=\"" + path + "\"><part rect_x=\"" +
                   std::to_string(t % 32) + "\" rect_y=\"8\" rect_w=\"32\" rect_h=\"16\"/></image>\n";
            break;
        case 1:
            xml += "  <image id=\"" + id + "\" path=\"" + path +
                   "\" cols=\"4\" rows=\"2\" anim_type=\"pingpong\" frame_delay=\"100, 80, 60\"/>\n";
            break;
        default:
            xml += "  <image id=\"" + id + "\" path=\"" + path + "\"/>\n";
            break;
        }
    }
    return xml + "</group>\n</resources>\n";
}

// Two packs in one per-process temporary folder: one with the pictures and the XML, and one
// written after the cache file, made by loading the first, is added to the builder.
struct Folders
{
    std::filesystem::path root;
    std::string xml;   // the pack with the XML
    std::string cache; // the pack with the cache built from it

    Folders()
    {
        // The process id keeps concurrent runs out of each other's folders.
        root = std::filesystem::temp_directory_path() / ("zq_bench_textures_" + std::to_string(::getpid()));
        xml = (root / "xml").string();
        cache = (root / "cache").string();
        std::filesystem::create_directories(xml);
        std::filesystem::create_directories(cache);
        zq::tools::CPackBuilder builder;
        for (int p = 0; p < kPictures; ++p)
            builder.AddFile(Path(p), Picture(static_cast<uint32_t>(p)));
        builder.AddFile("properties/resources.xml", Declarations());
        builder.Write(xml + "/game.pack");

        // The loader reads from the pack opened here, so the XML pack must be open first; the
        // image this load produces becomes the cache file.
        zq::core::CGamePack::Reopen(xml);
        zq::graphics::CTexturesLoader loader;
        if (!loader.Load() || !loader.IsOwned())
            std::fprintf(stderr, "the declarations did not build\n");
        builder.AddFile("properties/resources.bindump",
                        std::string(reinterpret_cast<const char*>(loader.GetImage()), loader.GetSize()));
        builder.Write(cache + "/game.pack");
    }

    ~Folders()
    {
        // The pack is closed before its folder is removed; the error_code overload keeps a failed
        // removal from throwing out of the destructor.
        zq::core::CGamePack::Reopen("");
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
};

// Set only while main's Folders is alive; the benchmarks read their pack folders through it.
Folders* g_Folders = nullptr;

// owned is the IsOwned result the source must give, true from XML and false from the cache, so a
// load that took the other source is reported as an error.
void Load(benchmark::State& state, const std::string& folder, bool owned)
{
    zq::core::CGamePack::Reopen(folder);
    uint32_t textures = 0;
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        zq::graphics::CTexturesLoader loader;
        if (!loader.Load() || loader.IsOwned() != owned)
            state.SkipWithError("the declarations did not load");
        // The count from the last round feeds the counter and the items processed, iterations
        // times 3000.
        textures = loader.GetView().GetTextureCount();
        benchmark::DoNotOptimize(loader.GetImage());
    }
    state.counters["textures"] = textures;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * textures);
}

void BM_TextureDeclarations_FromXml(benchmark::State& state)
{
    Load(state, g_Folders->xml, true);
}

void BM_TextureDeclarations_FromCache(benchmark::State& state)
{
    Load(state, g_Folders->cache, false);
}

BENCHMARK(BM_TextureDeclarations_FromXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureDeclarations_FromCache)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    // Built before the run so both packs exist for every benchmark, and destroyed after it.
    Folders folders;
    g_Folders = &folders;
    // The medians when the run has repetitions, whether or not single runs are reported.
    const int result = zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        const double xml = r.Seconds("BM_TextureDeclarations_FromXml", false);
        const double cache = r.Seconds("BM_TextureDeclarations_FromCache", false);
        // Printing only when both medians are positive avoids a division by zero; 12 ms from XML
        // against 0.4 ms from the cache prints 30.0 times.
        if (xml > 0.0 && cache > 0.0)
            std::printf("Loading the declarations from the cache is %.1f times as fast as building them from XML "
                        "(%.3f ms against %.3f ms)\n",
                        xml / cache, cache * 1e3, xml * 1e3);
        zq::bench::CRatioReporter::PrintRatio("texture declarations: XML / cache", xml, cache, "> 1",
                                              r.FaultsOf("BM_TextureDeclarations_FromXml", "BM_TextureDeclarations_FromCache"));
    });
    g_Folders = nullptr;
    return result;
}
