/*
 * Shows one image in a widget that gets FlagDisabled and starts at the image's own size. Every
 * change of image, size or stretch type recomputes where the image sits inside the widget.
 * Depending on the stretch type, the image fills the widget, is scaled to fit with its proportions
 * kept, shrinks only when too large, or stays at its natural size; each fitted case is centred.
 */
#include "engine/gui/ImageWidget.h"

#include "engine/core/SettingsGroup.h"

#include <algorithm>

namespace zq::gui {

CImageWidget::CImageWidget(const String<char, 88>& textureName, const Id& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Image(textureName)
{
    AddFlags(FlagDisabled);
    // SetSize here also places the image rectangle through UpdateImageRect.
    SetSize(m_Image.GetRect().width, m_Image.GetRect().height);
}

CImageWidget::CImageWidget(const graphics::CImage& image, const Id& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Image(image)
{
    AddFlags(FlagDisabled);
    SetSize(m_Image.GetRect().width, m_Image.GetRect().height);
}

CImageWidget::~CImageWidget() = default;

void CImageWidget::SetImage(const String<char, 88>& textureName)
{
    m_Image.SetTexture(textureName, true);
    UpdateImageRect();
}

void CImageWidget::SetImage(const graphics::CImage& image)
{
    m_Image = image;
    UpdateImageRect();
}

void CImageWidget::SetStretchType(StretchType type)
{
    m_StretchType = type;
    UpdateImageRect();
}

void CImageWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    UpdateImageRect();
}

misc::Vector<float> CImageWidget::GetPreferredSize() const
{
    if (m_StretchType == StretchNo)
        return misc::Vector<float>(m_Image.GetRect().width, m_Image.GetRect().height);
    return CWidget::GetPreferredSize();
}

void CImageWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    CWidget::Load(element, templates);
    String<char, 88> name;
    core::ReadSettingToFixedString(element, "image", name);
    m_Image.SetTexture(name, true);
    // A zero width or height left after the base Load falls back to the image's own width or
    // height.
    const float width = GetSize().x != 0 ? GetSize().x : m_Image.GetRect().width;
    const float height = GetSize().y != 0 ? GetSize().y : m_Image.GetRect().height;
    SetSize(width, height);
}

void CImageWidget::DoDraw(graphics::CRenderer& renderer)
{
    m_Image.Draw(renderer);
    CWidget::DoDraw(renderer);
}

void CImageWidget::UpdateImageRect()
{
    const float W = GetSize().x;
    const float H = GetSize().y;
    const float w = m_Image.GetRect().width;
    const float h = m_Image.GetRect().height;
    const auto centred = [&](float cw, float ch) {
        m_Image.SetRect(misc::Rect<float>((W - cw) / 2, (H - ch) / 2, cw, ch));
    };
    const auto proportional = [&] {
        // An image with no area cannot be scaled without dividing by zero, so it is centred at its
        // own size.
        if (w == 0 || h == 0) {
            centred(w, h);
            return;
        }
        // The smaller ratio makes the whole image fit: a 200x100 image in a 100x100 widget gives k
        // = 0.5, a 100x50 rectangle at (0, 25).
        const float k = std::min(W / w, H / h);
        centred(k * w, k * h);
    };
    switch (m_StretchType) {
    case StretchProportional:
        proportional();
        break;
    case StretchOnlyDecrease:
        // Scales down when either side is too big; an image that fits keeps its natural size.
        if (W < w || H < h)
            proportional();
        else
            centred(w, h);
        break;
    case StretchNo:
        centred(w, h);
        break;
    // Any other stretch type stretches the image over the whole widget, ignoring proportions.
    default:
        m_Image.SetRect(misc::Rect<float>(0, 0, W, H));
        break;
    }
}

} // namespace zq::gui
