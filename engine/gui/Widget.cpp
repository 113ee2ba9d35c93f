/*
 * CWidget keeps its parent, layer, broadcast mask and anchors. Focus, actions and layer changes
 * are passed up to the parent, and when the parent is resized each axis is adjusted by the anchor
 * rule.
 */
#include "engine/gui/Widget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/gui/ChildWalk.h"

namespace zq::gui {

namespace {

// One axis of the anchor rule: the offset and extent after the parent went from oldExtent to
// newExtent.
void AnchorAxis(bool nearSide, bool farSide, float oldExtent, float newExtent, float& pos, float& extent)
{
    // Both sides keep their distances to both parent edges, so the extent changes: with old 100,
    // new 150, pos 10 and extent 60, the extent becomes 110. With only the far side the gap of 30
    // stays, so pos becomes 60. With only the near side nothing changes, and with neither side
    // both values scale by new/old.
    if (nearSide && farSide) {
        extent = newExtent - (oldExtent - (pos + extent)) - pos;
    } else if (farSide) {
        pos = newExtent - (oldExtent - (pos + extent)) - extent;
    } else if (!nearSide) {
        // A parent that had no extent gives no scale factor; the widget stays as it is.
        if (oldExtent == 0.0f)
            return;
        const float k = newExtent / oldExtent;
        extent = extent * k;
        pos = pos * k;
    }
}

} // namespace

CWidget::CWidget(const Id& id, unsigned layer, int broadcastMask)
    : CBaseWidget(id), m_Layer(layer), m_BroadcastMask(static_cast<unsigned>(broadcastMask))
{
}

CWidget::~CWidget() = default;

void CWidget::SetLayer(unsigned layer)
{
    m_Layer = layer;
    if (m_Parent)
        m_Parent->OnChildLayerChanged(this);
}

unsigned CWidget::GetChildrenBroadcastMask() const
{
    // ORs the masks of the whole subtree, recursively.
    unsigned mask = m_BroadcastMask;
    for (const WidgetPtr& child : GetWidgetList())
        mask |= child->GetChildrenBroadcastMask();
    return mask;
}

void CWidget::LayInFront(CWidget* other)
{
    if (m_Parent)
        m_Parent->LayChildWidgetInFront(this, other);
}

misc::Vector<float> CWidget::GetAbsPos(bool throughWindows) const
{
    const CBaseWidget* parent = GetParentWidget();
    return parent ? GetOffset() + parent->GetAbsPos(throughWindows) : GetOffset();
}

void CWidget::SetChildFocused(CWidget* widget)
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->SetChildFocused(widget);
}

void CWidget::OnChildAction(const char* action, CWidget* sender)
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction(action, sender);
}

void CWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    CBaseWidget::Load(element, templates);
    // Loading comes before the widget is added, so there is no parent to tell.
    element.ReadValue("layer", m_Layer);
}

void CWidget::SetParentWidget(CBaseWidget* parent)
{
    m_Parent = parent;
    m_PutIn = CChildWalk::PutInNow();
}

void CWidget::ResetParentWidget()
{
    m_Parent = nullptr;
}

void CWidget::SetFocused(bool focused)
{
    m_Focused = focused;
}

void CWidget::OnParentResized(float oldWidth, float oldHeight)
{
    if (!m_Parent)
        return;
    // The old size comes from the caller and the new one from the parent; SetOffset and SetSize
    // are called only for values that actually changed.
    const misc::Vector<float> parentSize = m_Parent->GetSize();
    float x = GetOffset().x;
    float y = GetOffset().y;
    float w = GetSize().x;
    float h = GetSize().y;
    AnchorAxis(m_Anchors & AnchorLeft, m_Anchors & AnchorRight, oldWidth, parentSize.x, x, w);
    AnchorAxis(m_Anchors & AnchorTop, m_Anchors & AnchorBottom, oldHeight, parentSize.y, y, h);
    if (x != GetOffset().x || y != GetOffset().y)
        SetOffset(x, y);
    if (w != GetSize().x || h != GetSize().y)
        SetSize(w, h);
}

} // namespace zq::gui
