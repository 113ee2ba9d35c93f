// zqfontgen: makes a bitmap font for the engine from a TrueType face.
//
//   zqfontgen --font <file.ttf> --size <pixels> --name <name> --out <folder>
//             [--color AARRGGBB] [--bake-color] [--outline <pixels>] [--outline-color AARRGGBB]
//             [--pack-dir <folder in the pack>] [--declarations <folder>]
//
// Writes <out>/<name>.png and <out>/<name>.xml and adds the font to fonts.xml and resources.xml in
// the declarations folder (the output folder unless given).

#include "tools/zqfontgen/FontGenerator.h"

#include "tools/common/FileOutput.h"

#include "engine/platform/sys/FreedMemory.h"
#include "tools/common/ToolMain.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: zqfontgen --font <file.ttf> --size <pixels> --name <name> --out <folder>\n"
                 "                 [--color AARRGGBB] [--bake-color] [--outline <pixels>]\n"
                 "                 [--outline-color AARRGGBB] [--pack-dir <folder in the pack>]\n"
                 "                 [--declarations <folder>]\n"
                 "  --color         the font's colour (default ffffffff); declared for white glyphs\n"
                 "  --bake-color    paint the glyphs in the colour instead and declare the font white\n"
                 "  --outline       a ring this wide (0 to 8 pixels, default 0) around every glyph,\n"
                 "                  painted into the atlas; the declared colour tints it unless baked\n"
                 "  --outline-color the ring's colour (default ff000000)\n"
                 "  --pack-dir      the output folder's path in the game's pack (default \"fonts\")\n"
                 "  --declarations  where fonts.xml and resources.xml are merged (default: --out)\n");
    // Status 2 is for any malformed command line; failures in Generate end with EndStatus(1)
    // instead.
    return 2;
}

bool ParseNumber(const std::string& text, int base, unsigned long& out)
{
    // strtoul would accept a sign and turn "-1" into a huge value, and on empty text it would stop
    // at once with end on the terminator and report success.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    char* end = nullptr;
    out = std::strtoul(text.c_str(), &end, base);
    // Text that strtoul does not use up, such as "12px", is refused. A value too large for
    // unsigned long comes back as ULONG_MAX and still passes here, so callers bound it.
    return *end == '\0';
}

// Six (opaque) or eight hex digits.
bool ParseColor(const std::string& text, uint32_t& out)
{
    unsigned long value = 0;
    // The digit check also shuts out what strtoul would otherwise accept, such as a "0x" prefix or
    // leading spaces.
    if ((text.size() != 6 && text.size() != 8) ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
        !ParseNumber(text, 16, value))
        return false;
    // Six digits get an opaque alpha, so "ff8800" gives 0xFFFF8800; eight digits keep their own
    // alpha, so "80ffffff" is half-transparent white.
    out = static_cast<uint32_t>(value) | (text.size() == 6 ? 0xFF000000u : 0u);
    return true;
}

} // namespace

static int ToolMain(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    zq::tools::FontGenOptions options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Arguments are read in pairs, except --bake-color, which stands alone; a repeated option
    // keeps its last value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--bake-color") {
            options.bakeColor = true;
            continue;
        }
        // An option at the end with no value after it is a usage error.
        if (i + 1 >= args.size())
            return Usage();
        const std::string& value = args[++i];
        unsigned long number = 0;
        if (arg == "--font") {
            options.fontPath = value;
        } else if (arg == "--size") {
            // The cap keeps the cast to int in range; the outline's 0 to 8 and any other limit on
            // the size are not checked here.
            if (!ParseNumber(value, 10, number) || number > 100000)
                return Usage();
            options.size = static_cast<int>(number);
        } else if (arg == "--name") {
            options.name = value;
        } else if (arg == "--color") {
            if (!ParseColor(value, options.color))
                return Usage();
        } else if (arg == "--outline") {
            if (!ParseNumber(value, 10, number) || number > 100000)
                return Usage();
            options.outline = static_cast<int>(number);
        } else if (arg == "--outline-color") {
            if (!ParseColor(value, options.outlineColor))
                return Usage();
        } else if (arg == "--out") {
            options.outDir = value;
        } else if (arg == "--pack-dir") {
            options.packDir = value;
        } else if (arg == "--declarations") {
            options.declarationsDir = value;
        } else {
            return Usage();
        }
    }
    // Only these three are required; the other options keep whatever FontGenOptions starts them
    // with.
    if (options.fontPath.empty() || options.name.empty() || options.outDir.empty())
        return Usage();

    zq::tools::CFontGenerator generator;
    if (!generator.Generate(options)) {
        std::fprintf(stderr, "zqfontgen: %s\n", generator.GetError().c_str());
        return zq::tools::EndStatus(1);
    }
    // Characters without a glyph are only warned about, and the run still ends with status 0. %04X
    // pads to four hex digits, so U+41 prints as U+0041 and U+1F600 prints in full.
    for (uint32_t code : generator.GetMissing())
        std::fprintf(stderr, "zqfontgen: warning: the font has no glyph for U+%04X; left out\n", code);
    return zq::tools::EndStatus(0);
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqfontgen", argc, argv, ToolMain);
}
