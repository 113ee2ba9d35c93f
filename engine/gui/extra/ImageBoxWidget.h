#pragma once

#include "engine/graphics/Image.h"
#include "engine/gui/Widget.h"

namespace zq::gui {

// A framed box: a nine-slice frame stretched over the whole widget and drawn over its children, with
// an optional content widget centred inside and clipped to the insets. It swallows mouse moves and
// wheel turns and reports every press to its parent as "on_mouse_down".
class CImageBoxWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CImageBoxWidget>;

    enum Stretch : int32_t { StretchNo = 0, StretchFit = 1, StretchWidth = 2, StretchHeight = 3, StretchFill = 4 };

    // The box takes the picture's size.
    CImageBoxWidget(const String<char, 88>& textureName, const Id& id, unsigned layer, int broadcastMask);
    CImageBoxWidget(const graphics::CImage& image, const Id& id, unsigned layer, int broadcastMask);
    ~CImageBoxWidget() override;

    graphics::CImage& GetImage() { return m_Image; }
    const graphics::CImage& GetImage() const { return m_Image; }
    // Modes 0 to 4 are stored; the frame covers the whole box whatever the mode. Others are ignored.
    void SetStretch(int mode);
    int GetStretch() const { return m_Stretch; }
    // Centres the content in the box; null takes it away. The box holds a reference, so code that
    // lets go of its own pointer cannot leave the box drawing a freed widget.
    void SetContent(CBaseWidget* content);
    CBaseWidget* GetContent() const { return m_Content.get(); }

    // The frame follows the size.
    void SetSize(float width, float height) override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast) override;
    void DoDraw(graphics::CRenderer& renderer) override;
    void DoUpdate() override;

protected:
    // "insets" from the "imagebox_template" template, "frame_image" and "stretch" from the element; a
    // box without a size takes the frame picture's.
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    void UpdateImageRect();

    graphics::CImage m_Image;
    boost::intrusive_ptr<CBaseWidget> m_Content;
    int m_Stretch = StretchFit;
};

} // namespace zq::gui
