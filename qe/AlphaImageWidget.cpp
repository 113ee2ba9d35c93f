/*
 * Provides an image widget that takes mouse input only where its image is opaque, and the pixel
 * test it uses. It clears the disabled flag its base sets. Move, press and release events are
 * taken only when they are not broadcast and the pixel under the pointer passes TryAlpha. Only a
 * taken move is reported to the parent. TryAlpha prefers the loaded alpha masks and otherwise
 * reads the texture's pixels.
 */
#include "qe/AlphaImageWidget.h"

#include "engine/graphics/Image.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TexturesAlpha.h"
#include "engine/gui/WidgetFactory.h"

#include <cstdint>

namespace qe {

namespace {

// Layouts name the widget "alpha_image_widget"; registered before the program entry runs.
struct RegisterAlphaImageWidget {
    RegisterAlphaImageWidget()
    {
        // Construction of this static object registers the factory entry before main runs; layouts
        // fill the empty names through Load.
        zq::gui::WidgetFactory::Instance().Register(
            "alpha_image_widget", [] { return new CAlphaImageWidget(std::string(), std::string(), 0, 0); });
    }
} g_RegisterAlphaImageWidget;

} // namespace

CAlphaImageWidget::CAlphaImageWidget(const std::string& imageName, const std::string& id, int layer,
                                     int broadcastMask)
    : CImageWidget(zq::String<char, 88>(imageName.c_str()), Id(id.c_str()), static_cast<unsigned>(layer),
                   broadcastMask)
{
    // The image widget is made deaf to input; this one exists to take it.
    RemFlags(FlagDisabled);
}

CAlphaImageWidget::CAlphaImageWidget(const zq::graphics::CImage& image, const std::string& id, int layer,
                                     int broadcastMask)
    : CImageWidget(image, Id(id.c_str()), static_cast<unsigned>(layer), broadcastMask)
{
    RemFlags(FlagDisabled);
}

CAlphaImageWidget::~CAlphaImageWidget() = default;

void CAlphaImageWidget::Load(const zq::core::CSettingsGroup& element, const zq::core::CSettingsGroup& templates)
{
    CImageWidget::Load(element, templates);
    // The buffer is prepared at load; otherwise TryAlpha creates it on the first pixel it cannot
    // find.
    if (const zq::graphics::CTexture* texture = GetImage().GetTexture())
        texture->CreateBuffer();
}

bool CAlphaImageWidget::IsOpaqueAt(const zq::misc::Vector<int>& pos) const
{
    return TryAlpha(GetImage(), pos.x, pos.y);
}

bool CAlphaImageWidget::OnMouseMove(const zq::misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    // The base handling comes first; when it takes the move, no pixel test is made.
    if (CBaseWidget::OnMouseMove(pos, modifiers, broadcast))
        return true;
    // Broadcasts and transparent pixels are left to the widgets behind.
    if (broadcast || !IsOpaqueAt(pos))
        return false;
    // The parent hears of a move only when this widget took it.
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("mouse_move", this);
    return true;
}

bool CAlphaImageWidget::OnMouseDown(const zq::misc::Vector<int>& pos, int, unsigned, bool broadcast)
{
    // Taking the press only keeps it from the widgets behind; nothing is reported.
    return !broadcast && IsOpaqueAt(pos);
}

bool CAlphaImageWidget::OnMouseUp(const zq::misc::Vector<int>& pos, int, unsigned, bool broadcast)
{
    // The same rule as a press, so a release over a transparent pixel reaches the widgets behind.
    return !broadcast && IsOpaqueAt(pos);
}

bool TryAlpha(const zq::graphics::CImage& image, int x, int y)
{
    const zq::graphics::CTexture* texture = image.GetTexture();
    if (!texture)
        return false;
    const zq::graphics::CTexturesAlpha& masks = zq::graphics::CTexturesAlpha::Instance();
    // When the masks are loaded they answer alone, and the texture's pixels are not read.
    if (masks.IsLoaded())
        return masks.IsTextureOpaqueAt(*texture, x, y);
    // A negative coordinate wraps to one far outside the frame, which finds no pixel.
    const uint32_t* pixel = texture->Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), -1);
    // A missing pixel gets one retry after the buffer is created and loaded; a second miss means
    // the point is outside the frame, and the test fails.
    if (!pixel) {
        texture->CreateBuffer();
        texture->LoadBuffer();
        pixel = texture->Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), -1);
    }
    // Any bit above the low 24 counts: 0x01000000 passes, while 0x00FFFFFF does not.
    return pixel && *pixel > 0xFFFFFFu;
}

} // namespace qe
