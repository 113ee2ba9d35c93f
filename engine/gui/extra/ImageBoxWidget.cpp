/*
 * A framed box. Its frame picture is drawn as a box image over the whole widget, and the box
 * itself draws and updates an optional content widget rather than keeping it in the child list.
 * Size changes, stretch changes and new content all reset the frame's rectangle to the box's
 * bounds. Loading reads the frame, insets and stretch, then falls back to the frame's own size.
 */
#include "engine/gui/extra/ImageBoxWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/misc/Poly.h"

namespace zq::gui {

CImageBoxWidget::CImageBoxWidget(const String<char, 88>& textureName, const Id& id, unsigned layer,
                                 int broadcastMask)
    : CImageBoxWidget(graphics::CImage(textureName), id, layer, broadcastMask)
{
}

CImageBoxWidget::CImageBoxWidget(const graphics::CImage& image, const Id& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Image(image)
{
    // The picture is treated as a box image whichever constructor made it, and the box starts at
    // the picture's rectangle size.
    m_Image.SetFlags(graphics::CImage::FlagBoxImage);
    const misc::Rect<float>& rect = m_Image.GetRect();
    SetSize(rect.width, rect.height);
}

CImageBoxWidget::~CImageBoxWidget() = default;

void CImageBoxWidget::UpdateImageRect()
{
    // The rectangle always spans the whole box, so the stored stretch mode does not change it.
    m_Image.SetRect(misc::Rect<float>(0, 0, GetSize().x, GetSize().y));
}

void CImageBoxWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    UpdateImageRect();
}

void CImageBoxWidget::SetStretch(int mode)
{
    // A mode outside 0 to 4 leaves the stored mode and the frame untouched.
    if (mode < 0 || mode > StretchFill)
        return;
    m_Stretch = mode;
    UpdateImageRect();
}

void CImageBoxWidget::SetContent(CBaseWidget* content)
{
    m_Content.reset(content);
    if (m_Content) {
        const misc::Vector<float> box = GetSize(), size = m_Content->GetSize();
        // Centring happens only here. A 100 by 60 box with 40 by 20 content puts it at (30, 20),
        // and later resizes do not move it.
        m_Content->SetOffset(box.x / 2 - size.x / 2, box.y / 2 - size.y / 2);
    }
    UpdateImageRect();
}

bool CImageBoxWidget::OnMouseMove(const misc::Vector<int>&, unsigned, bool)
{
    // The move is reported as handled, so the box swallows it.
    return true;
}

bool CImageBoxWidget::OnMouseWheel(const misc::Vector<int>&, int, unsigned, bool)
{
    return true;
}

bool CImageBoxWidget::OnMouseDown(const misc::Vector<int>&, int, unsigned, bool)
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("on_mouse_down", this);
    return true;
}

void CImageBoxWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "imagebox_template");
    SetInsets(ReadInsets(tmpl.GetNamedChild("insets")));
    String<char, 88> frame;
    core::ReadSettingToFixedString(element, "frame_image", frame);
    m_Image.SetTexture(frame, true);
    m_Image.SetFlags(graphics::CImage::FlagBoxImage);
    std::string stretch;
    if (element.ReadValue("stretch", stretch)) {
        // Names match by position, so "width" gives mode 2. An unknown name leaves the mode as it
        // was.
        static const char* const kModes[] = {"no", "fit", "width", "height", "fill"};
        for (int i = 0; i <= StretchFill; ++i) {
            if (stretch == kModes[i]) {
                SetStretch(i);
                break;
            }
        }
    }
    // A zero width or height takes the frame picture's rectangle in that dimension, as it stands
    // after the new texture is set.
    misc::Vector<float> size = GetSize();
    if (size.x == 0)
        size.x = m_Image.GetRect().width;
    if (size.y == 0)
        size.y = m_Image.GetRect().height;
    SetSize(size.x, size.y);
    CWidget::Load(element, templates);
}

void CImageBoxWidget::DoDraw(graphics::CRenderer& renderer)
{
    // Children are drawn first, so the frame lies over them.
    CBaseWidget::DoDraw(renderer);
    m_Image.Draw(renderer);
    const Insets<float>& in = GetInsets();
    const misc::Vector<float>& size = GetSize();
    misc::Poly<4> clip;
    clip.points[0] = misc::Vector<float>(in.left, in.top);
    clip.points[1] = misc::Vector<float>(size.x - in.right, in.top);
    clip.points[2] = misc::Vector<float>(size.x - in.right, size.y - in.bottom);
    clip.points[3] = misc::Vector<float>(in.left, size.y - in.bottom);
    // The clip is the box less its insets. The content is drawn after it is set, so it stays
    // inside.
    renderer.SetClipPoly(clip);
    if (m_Content)
        m_Content->Draw(renderer);
}

void CImageBoxWidget::DoUpdate()
{
    CWidget::DoUpdate();
    // The content gets its update here because it is not a child.
    if (m_Content)
        m_Content->Update();
}

} // namespace zq::gui
