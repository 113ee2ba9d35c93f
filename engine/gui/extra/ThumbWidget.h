#pragma once

#include "engine/gui/ImageWidget.h"

namespace zq::gui {

// The current-frame marker of the timeline's ruler: centred on the x it is given, and a press on it
// tells the parent "selected" (the ruler starts a drag without moving the frame).
class CThumbWidget : public CImageWidget {
public:
    using Ptr = boost::intrusive_ptr<CThumbWidget>;

    explicit CThumbWidget(const graphics::CImage& image);
    ~CThumbWidget() override;

    void SetOffset(float x, float y) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
};

} // namespace zq::gui
