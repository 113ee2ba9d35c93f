#pragma once

#include "engine/gui/ImageWidget.h"

#include <string>

namespace zq::graphics {
class CImage;
}

namespace qe {

// An image widget that takes the mouse only where its picture is opaque, so clicks on transparent
// parts reach whatever lies behind it. Moves over opaque parts are reported as "mouse_move".
class CAlphaImageWidget : public zq::gui::CImageWidget {
public:
    using Ptr = boost::intrusive_ptr<CAlphaImageWidget>;

    CAlphaImageWidget(const std::string& imageName, const std::string& id, int layer, int broadcastMask);
    CAlphaImageWidget(const zq::graphics::CImage& image, const std::string& id, int layer, int broadcastMask);
    ~CAlphaImageWidget() override;

    bool OnMouseMove(const zq::misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const zq::misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const zq::misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;

    // Whether the picture's pixel under the widget point is opaque (alpha above 0).
    bool IsOpaqueAt(const zq::misc::Vector<int>& pos) const;
protected:
    // The image widget's keys; the texture then gets a pixel buffer so that opacity can be read.
    void Load(const zq::core::CSettingsGroup& element, const zq::core::CSettingsGroup& templates) override;

};

// Whether pixel (x, y) of the image's texture (first frame) is opaque: the alpha masks decide when
// they are loaded, else the texture's pixels, read back from the device when there is no buffer yet.
// No texture, or a point outside the frame, is not opaque.
bool TryAlpha(const zq::graphics::CImage& image, int x, int y);

} // namespace qe
