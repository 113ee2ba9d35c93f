/*
 * Lets a top-layer panel be dragged with the mouse. A press that no child takes starts a drag and
 * records the grab point. Each move and the release then shift the panel through Follow, and the
 * release ends the drag. Load rebuilds the stretched background image child from settings and
 * sizes the panel to it before the common keys are read.
 */
#include "engine/gui/extra/ToolbarWidget.h"

#include "engine/core/SettingsGroup.h"

namespace zq::gui {

CToolbarWidget::CToolbarWidget() : CWidget(Id(), LayerTop, BroadcastOnMouseMove | BroadcastOnMouseUp) {}

CToolbarWidget::~CToolbarWidget() = default;

void CToolbarWidget::Follow(const misc::Vector<int>& pos)
{
    const misc::Vector<float>& offset = GetOffset();
    SetOffset(static_cast<float>(pos.x) + offset.x - m_GrabPoint.x,
              static_cast<float>(pos.y) + offset.y - m_GrabPoint.y);
}

bool CToolbarWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // Children get the press first, so only a press on the bare panel starts a drag.
    if (CWidget::OnMouseDown(pos, button, modifiers, broadcast))
        return true;
    if (!m_Draggable)
        return false;
    m_Dragging = true;
    m_GrabPoint = misc::Vector<float>(static_cast<float>(pos.x), static_cast<float>(pos.y));
    return true;
}

bool CToolbarWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    if (m_Dragging)
        Follow(pos);
    return CWidget::OnMouseMove(pos, modifiers, broadcast);
}

bool CToolbarWidget::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    if (m_Dragging)
        Follow(pos);
    // Any release clears the drag, even when no drag was running.
    m_Dragging = false;
    return CWidget::OnMouseUp(pos, button, modifiers, broadcast);
}

void CToolbarWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // On a reload the previous background is removed first, so only one stays among the children.
    if (m_Back) {
        RemoveWidget(m_Back.get());
        RemoveDeadWidgets();
    }
    element.ReadValue("draggable", m_Draggable);
    String<char, 88> back;
    core::ReadSettingToFixedString(element, "back_image", back);
    m_Back.reset(new CImageWidget(back, Id(), 0, 0));
    m_Back->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
    m_Back->SetOffset(0, 0);
    m_Back->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    SetSize(m_Back->GetSize().x, m_Back->GetSize().y);
    AddWidget(m_Back);
    CWidget::Load(element, templates);
}

} // namespace zq::gui
