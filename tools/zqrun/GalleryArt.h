#pragma once

#include <string>

namespace zq::tools {

// The pictures of the sample's widget gallery, drawn by code: a four-state button strip with one
// colour per state (normal blue, over green, pressed orange, disabled grey), the window, list, combo
// box and edit backgrounds as nine-slice boxes, the scroll bar's track, thumb and arrow strips, the
// combo box's opener, the edit caret, the horizontal bar's track and arrows and the tree's background,
// two-frame expand box and node icons. Write puts them into "<folder>/gallery/" as PNG files and
// declares them in "<folder>/properties/resources.xml" (made when missing) as textures of a group
// "gallery".
class CGalleryArt {
public:
    // The state colours of the gallery's buttons, 0xAARRGGBB, for whoever checks what is drawn.
    static constexpr unsigned kButtonColors[4] = {0xFF2060D0u, 0xFF20A040u, 0xFFE07810u, 0xFF707070u};
    // The sign in the tree's expand boxes: a minus when open, a plus when closed.
    static constexpr unsigned kTreeSignColor = 0xFFFFFFFFu;

    // False with the reason in error.
    static bool Write(const std::string& folder, std::string& error);
};

} // namespace zq::tools
