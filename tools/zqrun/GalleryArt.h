#pragma once

#include <string>

namespace zq::tools {

// The pictures of the sample's widget gallery, drawn by code: a four-state button strip with one
// colour per state (normal blue, over green, pressed orange, disabled grey), the window, list, combo
// box and edit backgrounds as nine-slice boxes, the scroll bar's track, thumb and arrow strips, the
// combo box's opener, the edit caret, the horizontal bar's track and arrows and the tree's background,
// two-frame expand box and node icons; for the extended widgets the tab strip and panel, check box
// and mark, slider, progress frame and fill, table cells, selection and line strip, the image box's
// open frame and the toolbar. Write puts them into "<folder>/gallery/" as PNG files and
// declares them in "<folder>/properties/resources.xml" (made when missing) as textures of a group
// "gallery", replacing the gallery's declarations of an earlier run: running it again gives the same
// files. Nothing is written unless every file can be (see CFileOutputs): not when the declarations
// file cannot be read, the engine would refuse it or would not read the gallery's declarations in it
// as they were added, a picture's name is the file itself, or a destination cannot be written.
class CGalleryArt {
public:
    // The state colours of the gallery's buttons, 0xAARRGGBB, for whoever checks what is drawn.
    static constexpr unsigned kButtonColors[4] = {0xFF2060D0u, 0xFF20A040u, 0xFFE07810u, 0xFF707070u};
    // The sign in the tree's expand boxes: a minus when open, a plus when closed.
    static constexpr unsigned kTreeSignColor = 0xFFFFFFFFu;
    // The extended widgets' colours: tab panels, the check mark, the progress fill, the table's
    // selected rows and grid lines.
    static constexpr unsigned kTabPanelColor = 0xFF1C2430u;
    static constexpr unsigned kMarkColor = 0xFFFFE040u;
    static constexpr unsigned kProgressColor = 0xFF30C050u;
    static constexpr unsigned kSelectionColor = 0xFF2860D0u;
    static constexpr unsigned kLineColor = 0xFF90A0B0u;

    // The selected key point of the editors' timeline and the timeline's current-frame thumb.
    static constexpr unsigned kKeyPointSelectedColor = 0xFFFF4020u;
    static constexpr unsigned kThumbColor = 0xFFE03030u;

    // False with the reason in error.
    static bool Write(const std::string& folder, std::string& error);
};

} // namespace zq::tools
