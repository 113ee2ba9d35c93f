#pragma once

#include "engine/graphics/Image.h"
#include "engine/gui/Widget.h"

namespace zq::gui {

// One picture fitted into the widget's rectangle by a stretch rule. Created disabled, so it takes
// no input and clicks reach the widgets below it.
class CImageWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CImageWidget>;

    enum StretchType : int32_t {
        StretchMaximum = 0,
        StretchProportional = 1,
        StretchOnlyDecrease = 2,
        StretchNo = 3,
    };

    // The widget takes the texture's size (0 by 0 for a name that is not declared).
    CImageWidget(const String<char, 88>& textureName, const Id& id, unsigned layer, int broadcastMask);
    CImageWidget(const graphics::CImage& image, const Id& id, unsigned layer, int broadcastMask);
    ~CImageWidget() override;

    void SetImage(const String<char, 88>& textureName);
    void SetImage(const graphics::CImage& image);
    graphics::CImage& GetImage() { return m_Image; }
    const graphics::CImage& GetImage() const { return m_Image; }
    void SetStretchType(StretchType type);
    int GetStretchType() const { return m_StretchType; }

    void SetSize(float width, float height) override;
    // The picture's size with StretchNo, otherwise the base's.
    misc::Vector<float> GetPreferredSize() const override;
    void DoDraw(graphics::CRenderer& renderer) override;

protected:
    // The common keys, then "image"; a width or height of 0 becomes the picture's.
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    // Fits the picture's rectangle into the widget; the rectangle's current size is the natural size.
    void UpdateImageRect();

    graphics::CImage m_Image;
    StretchType m_StretchType = StretchMaximum;
};

} // namespace zq::gui
