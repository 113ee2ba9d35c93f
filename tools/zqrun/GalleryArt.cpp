#include "tools/zqrun/GalleryArt.h"

#include "tools/common/ToolInputs.h"
#include "tools/common/FileOutput.h"
#include "tools/zqfontgen/PngEncoder.h"
#include "tools/zqrun/GalleryDeclarations.h"

#include "engine/core/Settings.h"
#include "engine/misc/XmlParser.h"
#include "engine/platform/sys/FileSystem.h"

#include <cstdint>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

namespace zq::tools {

namespace {

struct Picture {
    const char* name;
    int width;
    int height;
    // 0xAARRGGBB of pixel (x, y).
    std::function<uint32_t(int x, int y)> pixel;
    // More attributes of the declaration: the frames of a strip the engine cuts itself.
    const char* attributes = "";
};

uint32_t Shade(uint32_t argb, int delta)
{
    auto channel = [&](int shift) {
        const int v = static_cast<int>((argb >> shift) & 0xFF) + delta;
        return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
    };
    return (argb & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// A box with a border of the given width in a lighter shade: the corners and edges of a nine-slice
// picture stay crisp however it is stretched.
uint32_t Box(int x, int y, int w, int h, int border, uint32_t fill)
{
    const bool edge = x < border || y < border || x >= w - border || y >= h - border;
    return edge ? Shade(fill, 70) : fill;
}

// Frame i of a four-frame strip of frames w wide.
std::function<uint32_t(int, int)> Strip(int w, std::function<uint32_t(int frame, int x, int y)> frame)
{
    return [=](int x, int y) { return frame(x / w, x % w, y); };
}

// A triangle pointing up (or down) in a w x h frame.
bool InTriangle(int x, int y, int w, int h, bool up)
{
    const int row = up ? y - h / 4 : h - 1 - h / 4 - y;
    const int half = row / 2;
    return row >= 0 && row < h / 2 && x >= w / 2 - 1 - half && x <= w / 2 + half;
}

constexpr uint32_t kTreeSignColor = CGalleryArt::kTreeSignColor;

std::vector<Picture> Pictures()
{
    const uint32_t* colors = CGalleryArt::kButtonColors;
    std::vector<Picture> out;
    out.push_back({"gallery_window", 96, 96, [](int x, int y) { return Box(x, y, 96, 96, 4, 0xF0283040u); }});
    out.push_back({"gallery_button", 4 * 48, 48, Strip(48, [colors](int f, int x, int y) {
                       return Box(x, y, 48, 48, 3, colors[f]);
                   })});
    out.push_back({"gallery_scroll_track", 18, 48, [](int x, int y) { return Box(x, y, 18, 48, 2, 0xFF181C24u); }});
    out.push_back({"gallery_scroll_thumb", 4 * 18, 24, Strip(18, [colors](int f, int x, int y) {
                       return Box(x, y, 18, 24, 2, Shade(colors[f], 20));
                   })});
    for (const bool up : {true, false}) {
        out.push_back({up ? "gallery_scroll_up" : "gallery_scroll_down", 4 * 18, 18,
                       Strip(18, [colors, up](int f, int x, int y) {
                           return InTriangle(x, y, 18, 18, up) ? 0xFFFFFFFFu : Box(x, y, 18, 18, 2, colors[f]);
                       })});
    }
    out.push_back({"gallery_list_back", 48, 48, [](int x, int y) { return Box(x, y, 48, 48, 3, 0xFF10141Cu); }});
    out.push_back({"gallery_combo_back", 48, 24, [](int x, int y) { return Box(x, y, 48, 24, 2, 0xFF10141Cu); }});
    out.push_back({"gallery_combo_button", 4 * 24, 24, Strip(24, [colors](int f, int x, int y) {
                       return InTriangle(x, y, 24, 24, false) ? 0xFFFFFFFFu : Box(x, y, 24, 24, 2, colors[f]);
                   })});
    out.push_back({"gallery_edit_back", 48, 24, [](int x, int y) { return Box(x, y, 48, 24, 2, 0xFF06080Cu); }});
    out.push_back({"gallery_caret", 2, 18, [](int, int) { return 0xFFFFE040u; }});
    out.push_back({"gallery_swatch", 48, 48, [](int x, int y) {
                       return ((x / 8 + y / 8) % 2) ? 0xFFB03070u : 0xFF40C0C0u;
                   }});
    // The horizontal bar's track and arrows: the vertical ones turned on their side.
    out.push_back({"gallery_scroll_htrack", 48, 18, [](int x, int y) { return Box(x, y, 48, 18, 2, 0xFF181C24u); }});
    for (const bool left : {true, false}) {
        out.push_back({left ? "gallery_scroll_left" : "gallery_scroll_right", 4 * 18, 18,
                       Strip(18, [colors, left](int f, int x, int y) {
                           return InTriangle(y, x, 18, 18, left) ? 0xFFFFFFFFu : Box(x, y, 18, 18, 2, colors[f]);
                       })});
    }
    out.push_back({"gallery_tree_back", 48, 48, [](int x, int y) { return Box(x, y, 48, 48, 3, 0xFF10141Cu); }});
    // The expand box: frame 0 open (a minus), frame 1 closed (a plus).
    out.push_back({"gallery_tree_box", 2 * 12, 12,
                   [](int x, int y) {
                       const int f = x / 12;
                       x %= 12;
                       const bool bar = y >= 5 && y <= 6 && x >= 3 && x <= 8;
                       const bool stem = f == 1 && x >= 5 && x <= 6 && y >= 3 && y <= 8;
                       return bar || stem ? kTreeSignColor : Box(x, y, 12, 12, 1, 0xFF404858u);
                   },
                   "cols=\"2\" rows=\"1\" anim_type=\"once\""});
    out.push_back({"gallery_tree_folder", 14, 12, [](int x, int y) { return Box(x, y, 14, 12, 1, 0xFFD09030u); }});
    out.push_back({"gallery_tree_leaf", 12, 12, [](int x, int y) { return Box(x, y, 12, 12, 1, 0xFF40A060u); }});

    // The extended widgets' tabs. A shown tab is disabled: its picture matches the panel behind.
    // Narrower than any caption: the captions size the tabs.
    out.push_back({"gallery_tab", 4 * 40, 28, Strip(40, [colors](int f, int x, int y) {
                       return Box(x, y, 40, 28, 2, f == 3 ? CGalleryArt::kTabPanelColor : Shade(colors[f], -40));
                   })});
    out.push_back({"gallery_tab_back", 48, 48,
                   [](int x, int y) { return Box(x, y, 48, 48, 2, CGalleryArt::kTabPanelColor); }});
    out.push_back({"gallery_check_box", 20, 20, [](int x, int y) { return Box(x, y, 20, 20, 2, 0xFF06080Cu); }});
    out.push_back({"gallery_check_mark", 20, 20, [](int x, int y) {
                       return (x >= 5 && x < 15 && y >= 5 && y < 15) ? CGalleryArt::kMarkColor : 0x00000000u;
                   }});
    out.push_back({"gallery_slider_track", 48, 8, [](int x, int y) { return Box(x, y, 48, 8, 2, 0xFF06080Cu); }});
    out.push_back({"gallery_slider_thumb", 16, 24, [colors](int x, int y) { return Box(x, y, 16, 24, 2, colors[0]); }});
    out.push_back({"gallery_progress_frame", 48, 24, [](int x, int y) { return Box(x, y, 48, 24, 2, 0xFF06080Cu); }});
    out.push_back({"gallery_progress_fill", 48, 24, [](int x, int y) {
                       return Box(x, y, 48, 24, 2, CGalleryArt::kProgressColor);
                   }});
    out.push_back({"gallery_table_cell", 16, 16, [](int, int) { return 0xFF141A22u; }});
    out.push_back({"gallery_table_selection", 16, 16, [](int, int) { return CGalleryArt::kSelectionColor; }});
    // Fifteen line pieces 6 wide, a pixel trimmed off each side when cut: lines 4 wide and 2 high.
    out.push_back({"gallery_table_lines", 15 * 6, 2, [](int, int) { return CGalleryArt::kLineColor; }});
    // The image box's frame lies over its content: open in the middle.
    out.push_back({"gallery_frame", 48, 48, [](int x, int y) {
                       const bool edge = x < 6 || y < 6 || x >= 42 || y >= 42;
                       return edge ? 0xFFA07840u : 0x00000000u;
                   }});
    out.push_back({"gallery_toolbar", 48, 40, [](int x, int y) { return Box(x, y, 48, 40, 3, 0xFF3A3048u); }});
    // The timeline: key points and spans are four-state strips (pressed while selected).
    out.push_back({"gallery_tl_key", 4 * 10, 10, Strip(10, [](int f, int x, int y) {
                       return Box(x, y, 10, 10, 2, f == 2 ? CGalleryArt::kKeyPointSelectedColor : 0xFFF0D040u);
                   })});
    out.push_back({"gallery_tl_span", 4 * 12, 10, Strip(12, [](int f, int, int y) {
                       return y < 3 || y > 6 ? 0x00000000u : (f == 2 ? 0xFFFFFFFFu : 0xFF6070A0u);
                   })});
    out.push_back({"gallery_tl_span_on", 4 * 12, 10, Strip(12, [](int f, int, int y) {
                       return y < 2 || y > 7 ? 0x00000000u : (f == 2 ? 0xFFFFFFFFu : 0xFF40C070u);
                   })});
    out.push_back({"gallery_tl_bar", 48, 20, [](int x, int y) { return Box(x, y, 48, 20, 1, 0xFF20262Eu); }});
    out.push_back({"gallery_tl_back", 48, 48, [](int x, int y) { return Box(x, y, 48, 48, 2, 0xFF10141Cu); }});
    out.push_back({"gallery_tl_scale", 48, 24, [](int x, int y) { return Box(x, y, 48, 24, 1, 0xFF303848u); }});
    out.push_back({"gallery_tl_thumb", 6, 24, [](int, int) { return CGalleryArt::kThumbColor; }});
    // The transformation tool's handles and its own cursors.
    out.push_back({"gallery_tr_point", 8, 8, [](int x, int y) { return Box(x, y, 8, 8, 1, 0xFF000000u); }});
    out.push_back({"gallery_tr_pivot", 10, 10, [](int x, int y) {
                       const int dx = x - 5, dy = y - 5;
                       return dx * dx + dy * dy <= 16 ? 0xFFE04040u : 0x00000000u;
                   }});
    for (const char* cursor : {"gallery_tr_resize", "gallery_tr_rotate", "gallery_tr_distort"}) {
        out.push_back({cursor, 16, 16, [](int x, int y) {
                           return (x == 7 || x == 8 || y == 7 || y == 8) ? 0xFFFFFFFFu : 0x00000000u;
                       }});
    }
    return out;
}

} // namespace

bool CGalleryArt::Write(const std::string& folder, std::string& error)
{
    // Everything is checked and made before anything is written: a refused run leaves the folder as
    // it was.
    const std::string resources = folder + "/properties/resources.xml";
    // A folder the files cannot be written into is found before the declarations are read and the
    // pictures drawn.
    std::vector<std::string> destinations = {resources};
    for (const Picture& p : Pictures())
        destinations.push_back(folder + "/gallery/" + p.name + ".png");
    if (!CToolInputs().CheckOutputs(destinations, error))
        return false;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources >\n<surfaces >\n</surfaces>\n</resources>\n";
    // Declarations already there are kept: a file that cannot be read or that the engine would refuse
    // stops the tool rather than be replaced by the gallery's alone.
    if (platform::PathExists(resources)) {
        std::string reason;
        if (!platform::ReadWholeFile(resources, xml, &reason)) {
            error = "cannot read " + resources + ": " + reason;
            return false;
        }
        core::CSettings parsed;
        if (!parsed.ParseXml(xml)) {
            error = resources + " is not XML the engine reads: " + misc::CXmlParser::GetLastError();
            return false;
        }
    }

    // The gallery's surfaces go with the others, its textures into a group of their own; those of an
    // earlier run are replaced, so that running again changes nothing.
    GroupDeclarations declarations;
    declarations.groupId = "gallery";
    std::ostringstream surfaces;
    std::ostringstream images;
    std::vector<std::pair<std::string, std::string>> files; // path in the folder, PNG bytes
    for (const Picture& p : Pictures()) {
        std::vector<uint8_t> rgba(static_cast<size_t>(p.width) * p.height * 4);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const uint32_t c = p.pixel(x, y);
                uint8_t* out = &rgba[(static_cast<size_t>(y) * p.width + x) * 4];
                out[0] = static_cast<uint8_t>(c >> 16);
                out[1] = static_cast<uint8_t>(c >> 8);
                out[2] = static_cast<uint8_t>(c);
                out[3] = static_cast<uint8_t>(c >> 24);
            }
        }
        std::string png;
        if (!CPngEncoder::Encode(p.width, p.height, rgba, png, error))
            return false;
        const std::string path = std::string("gallery/") + p.name + ".png";
        files.emplace_back(path, std::move(png));
        declarations.surfacePaths.insert(path);
        surfaces << "<surface path=\"" << path << "\" width=\"" << p.width << "\" height=\"" << p.height << "\" />\n";
        images << "<image id=\"" << p.name << "\" path=\"" << path << "\" " << p.attributes << " />\n";
    }
    declarations.surfaces = surfaces.str();
    declarations.group = "<group id=\"gallery\" >\n" + images.str() + "</group>\n";
    std::string reason;
    if (!AddGroupDeclarations(xml, declarations, reason) || !HoldsGroupDeclarations(xml, declarations, reason)) {
        error = resources + " " + reason;
        return false;
    }
    // The declarations are rewritten in place; no picture may be written over them.
    CToolInputs read;
    read.AddFile(resources);
    CFileOutputs outputs;
    for (auto& file : files) {
        const std::string path = folder + "/" + file.first;
        error = read.CheckOutput(path);
        if (!error.empty())
            return false;
        outputs.Add(path, std::move(file.second));
    }
    outputs.Add(resources, std::move(xml));
    return outputs.Write(error);
}

} // namespace zq::tools
