/*
 * Lays out a window's widgets through a tree of boxes. UpdateLayout runs two passes from the root.
 * ComputeSize goes bottom-up, sizing each box from its children, its owner's preferred size and
 * its minimum; Position then goes top-down, moving owners to their places. SetSize on a box with
 * an owner goes through the owner, while an ownerless box shares its size among its children in
 * Distribute. A box with an owner reads size and insets from it and keeps copies in m_Size and
 * m_Insets.
 */
#include "engine/gui/LayoutBox.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/gui/Widget.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/gui/WidgetLoad.h"

#include <algorithm>

namespace zq::gui {

namespace {

using misc::Vector;

// Main is the extent along the row (x for a horizontal box) and Cross the one across it; both
// return references, so one axis of a size can be set.
float& Main(Vector<float>& v, bool horizontal)
{
    return horizontal ? v.x : v.y;
}

float& Cross(Vector<float>& v, bool horizontal)
{
    return horizontal ? v.y : v.x;
}

float MainOf(const Vector<float>& v, bool horizontal)
{
    return horizontal ? v.x : v.y;
}

Vector<float> Max(const Vector<float>& a, const Vector<float>& b)
{
    return Vector<float>(std::max(a.x, b.x), std::max(a.y, b.y));
}

} // namespace

CBaseWidget::CLayoutBox::CLayoutBox(CBaseWidget* owner) : m_Owner(owner) {}

bool CBaseWidget::CLayoutBox::Holds(const Ptr& child) const
{
    return std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end();
}

misc::Vector<float> CBaseWidget::CLayoutBox::CurrentSize() const
{
    return m_Owner ? m_Owner->GetSize() : m_Size;
}

Insets<float> CBaseWidget::CLayoutBox::CurrentInsets() const
{
    return m_Owner ? m_Owner->GetInsets() : m_Insets;
}

const misc::Vector<float>& CBaseWidget::CLayoutBox::GetSize()
{
    m_Size = CurrentSize();
    return m_Size;
}

const Insets<float>& CBaseWidget::CLayoutBox::GetInsets()
{
    m_Insets = CurrentInsets();
    return m_Insets;
}

void CBaseWidget::CLayoutBox::SetInsets(const Insets<float>& insets)
{
    m_Insets = insets;
    if (m_Owner)
        m_Owner->SetInsets(insets);
}

void CBaseWidget::CLayoutBox::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates,
                                   CBaseWidget* target)
{
    // A missing width or height reads as 0, which leaves the minimum unchanged because it only
    // grows.
    SetMinSize(element.GetValueAs<float>("width"), element.GetValueAs<float>("height"));
    element.ReadValue("abs_pos", m_Absolute);
    // Orient, align and pack change only on an exact known word; anything else keeps the value set
    // before, such as the orientation the parent gave an hbox or vbox.
    const std::string& orient = element.GetValue("orient");
    if (orient == "horizontal")
        m_Horizontal = true;
    else if (orient == "vertical")
        m_Horizontal = false;
    element.ReadValue("flex", m_Flex);
    static const char* const kAligns[] = {"stretch", "start", "center", "end"};
    for (uint32_t i = 0; i < 4; ++i) {
        if (element.GetValue("align") == kAligns[i])
            m_Align = i;
    }
    static const char* const kPacks[] = {"start", "center", "end"};
    for (uint32_t i = 0; i < 3; ++i) {
        if (element.GetValue("pack") == kPacks[i])
            m_Pack = i;
    }
    const core::CSettingsGroup& insets = element.GetNamedChild("insets", false);
    // Only an element with an insets child changes the insets; otherwise GetNamedChild gives the
    // Empty() group.
    if (&insets != &core::CSettingsGroup::Empty())
        SetInsets(ReadInsets(insets));

    for (const core::CSettingsGroup* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
        const CBaseWidget::Id& name = child->GetId();
        const bool hbox = name == "hbox";
        // A spacer is a vertical box with no owner. Without children, ComputeSize leaves its size
        // alone, so its width, height and flex decide its share.
        if (hbox || name == "vbox" || name == "spacer") {
            Ptr box(new CLayoutBox(nullptr));
            box->m_Horizontal = hbox;
            // In the layout before it is filled: a Load handler that removes a widget loaded into it
            // meanwhile takes the widget's box out of it, as from any box of the layout.
            m_Children.push_back(box);
            box->Load(*child, templates, target);
        } else if (WidgetFactory::Instance().IsRegistered(name)) {
            const WidgetPtr widget(WidgetFactory::Instance().CreateObject(name));
            if (!widget)
                continue;
            const CWidgetLoad load(*widget, *child, templates);
            // A widget the target refuses (the tree would grow too deep, or a Load handler gave it
            // another parent) has no place in the target's layout: its box would outlive it there.
            if (target) {
                target->AddWidget(widget);
                if (widget->GetParentWidget() != target)
                    continue;
            }
            if (Ptr box = widget->GetLayoutBox())
                m_Children.push_back(box);
        } else if (element.GetNamedChildRef(name, false) != child) {
            // A misspelt or unregistered type would otherwise leave a hole in the layout unnoticed.
            // Named children ("insets", "strings") are the widgets' own data, not layout.
            diag::CLog::Instance().Print("gui", diag::LogError, "layout of '%s': no widget type '%s', element skipped",
                                         element.GetValue("id").c_str(), name.c_str());
        }
    }
}

void CBaseWidget::CLayoutBox::SetMinSize(float width, float height)
{
    // Example: minimum (0, 0), a call with (50, 0) and size (30, 40) give minimum (50, 0) and size
    // (50, 40).
    m_MinSize = Max(m_MinSize, Vector<float>(width, height));
    const Vector<float> current = GetSize();
    const Vector<float> size = Max(m_MinSize, current);
    if (size != current)
        SetSize(size.x, size.y);
}

void CBaseWidget::CLayoutBox::SetSize(float width, float height)
{
    // The request is raised to the minimum first: with minimum (50, 0), SetSize(20, 30) asks for
    // (50, 30).
    m_Size = Max(m_MinSize, Vector<float>(width, height));
    if (CBaseWidget* owner = m_Owner) {
        owner->SetSize(m_Size.x, m_Size.y);
        // Still this box's owner unless its handlers let go of the box meanwhile.
        if (m_Owner)
            m_Size = m_Owner->GetSize();
    } else {
        Distribute();
    }
}

void CBaseWidget::CLayoutBox::Distribute()
{
    // First pass: it sums the flex of the children in the flow and the main sizes of those without
    // flex, which are kept.
    float flexSum = 0.0f;
    float fixed = 0.0f;
    for (const Ptr& child : m_Children) {
        if (child->m_Absolute)
            continue;
        if (child->m_Flex > 0)
            flexSum += static_cast<float>(child->m_Flex);
        else
            fixed += MainOf(child->GetSize(), m_Horizontal);
    }
    const Insets<float> insets = GetInsets();
    Vector<float> available = GetSize();
    available.x -= insets.left + insets.right;
    available.y -= insets.top + insets.bottom;

    const std::vector<Ptr> children = m_Children;
    for (const Ptr& child : children) {
        if (child->m_Absolute || !Holds(child))
            continue;
        Vector<float> size = child->GetSize();
        // A flex child gets its share of what the fixed children leave: available 300, fixed 100
        // and flexes 1 and 3 give 50 and 150.
        if (child->m_Flex > 0) {
            Main(size, m_Horizontal) =
                (Main(available, m_Horizontal) - fixed) * (static_cast<float>(child->m_Flex) / flexSum);
            if (m_Align == AlignStretch)
                Cross(size, m_Horizontal) = Cross(available, m_Horizontal);
            child->SetSize(size.x, size.y);
        } else if (m_Align == AlignStretch) {
            // Without flex the main size stays as it is; only the cross size follows the available
            // space.
            Cross(size, m_Horizontal) = Cross(available, m_Horizontal);
            child->SetSize(size.x, size.y);
        }
    }
}

void CBaseWidget::CLayoutBox::Position(float x, float y, bool isRoot)
{
    // An owner takes (x, y) as its offset and its children are placed from 0, 0. An ownerless box
    // passes (x, y) on, so its children are offset within the nearest owner.
    if (CBaseWidget* owner = m_Owner; owner && !isRoot) {
        owner->SetOffset(x, y);
        x = 0.0f;
        y = 0.0f;
    }
    const std::vector<Ptr> children = m_Children;
    float sumMain = 0.0f;
    // The sum counts every non-absolute child the walk started with, even one taken out meanwhile,
    // matching the cursor below, which still advances past it.
    for (const Ptr& child : children) {
        if (!child->m_Absolute)
            sumMain += MainOf(child->GetSize(), m_Horizontal);
    }
    const Insets<float> insets = GetInsets();
    Vector<float> available = GetSize();
    available.x -= insets.left + insets.right;
    available.y -= insets.top + insets.bottom;

    Vector<float> cursor(x + insets.left, y + insets.top);
    // Packing shifts the start along the row: with 300 available and children summing 200, center
    // starts 50 in and end starts 100 in.
    if (m_Pack == PackCenter)
        Main(cursor, m_Horizontal) += (Main(available, m_Horizontal) - sumMain) * 0.5f;
    else if (m_Pack == PackEnd)
        Main(cursor, m_Horizontal) += (Main(available, m_Horizontal) - sumMain) * 1.0f;

    for (const Ptr& child : children) {
        if (child->m_Absolute)
            continue;
        Vector<float> size = child->GetSize();
        Vector<float> place = cursor;
        if (m_Align == AlignCenter)
            Cross(place, m_Horizontal) += (Cross(available, m_Horizontal) - Cross(size, m_Horizontal)) * 0.5f;
        else if (m_Align == AlignEnd)
            Cross(place, m_Horizontal) += (Cross(available, m_Horizontal) - Cross(size, m_Horizontal)) * 1.0f;
        if (Holds(child))
            child->Position(place.x, place.y, false);
        Main(cursor, m_Horizontal) += Main(size, m_Horizontal);
    }
}

// The main extent is the fixed sizes plus the smallest flex total that gives every flex child at
// least its size. Flexes 1 and 3 with sizes 40 and 90 need max(40*4/1, 90*4/3) = 160, so with
// fixed 50 the extent is 210.
misc::Vector<float> CBaseWidget::CLayoutBox::Combine(const std::vector<Vector<float>>& sizes,
                                                     const std::vector<unsigned>& flexes) const
{
    float flexSum = 0.0f;
    float fixed = 0.0f;
    float crossMax = 0.0f;
    for (size_t i = 0; i < sizes.size(); ++i) {
        Vector<float> size = sizes[i];
        if (flexes[i] > 0)
            flexSum += static_cast<float>(flexes[i]);
        else
            fixed += Main(size, m_Horizontal);
        crossMax = std::max(crossMax, Cross(size, m_Horizontal));
    }
    float flexMain = 0.0f;
    for (size_t i = 0; i < sizes.size(); ++i) {
        Vector<float> size = sizes[i];
        if (flexes[i] > 0)
            flexMain = std::max(flexMain, Main(size, m_Horizontal) * flexSum / static_cast<float>(flexes[i]));
    }
    const float main = flexMain + fixed;
    const Insets<float> insets = CurrentInsets();
    return Vector<float>(insets.left + insets.right + (m_Horizontal ? main : crossMax),
                         insets.top + insets.bottom + (m_Horizontal ? crossMax : main));
}

misc::Vector<float> CBaseWidget::CLayoutBox::OwnerPreferredSize() const
{
    CBaseWidget* owner = m_Owner;
    if (!owner)
        return Vector<float>();
    return owner->GetPreferredSize();
}

void CBaseWidget::CLayoutBox::ComputeSize()
{
    // Bottom-up: the children get their sizes before this box combines them.
    const std::vector<Ptr> children = m_Children;
    for (const Ptr& child : children) {
        if (Holds(child))
            child->ComputeSize();
    }

    std::vector<Vector<float>> sizes;
    std::vector<unsigned> flexes;
    for (const Ptr& child : children) {
        if (child->m_Absolute || !Holds(child))
            continue;
        sizes.push_back(child->GetSize());
        flexes.push_back(child->m_Flex);
    }
    // With no children in the flow, an ownerless box keeps its size, and a widget's box only grows
    // to its owner's preferred size.
    if (sizes.empty()) {
        if (!m_Owner)
            return;
        const Vector<float> current = GetSize();
        const Vector<float> size = Max(current, OwnerPreferredSize());
        if (size != current)
            SetSize(size.x, size.y);
        return;
    }
    // With children the size is set outright, so it can shrink, but never below the owner's
    // preferred size or, through SetSize, the minimum.
    Vector<float> size = Combine(sizes, flexes);
    if (m_Owner)
        size = Max(size, OwnerPreferredSize());
    SetSize(size.x, size.y);
}

void CBaseWidget::CLayoutBox::UpdateLayout()
{
    ComputeSize();
    Position(0.0f, 0.0f, true);
}

misc::Vector<float> CBaseWidget::CLayoutBox::GetPreferredSize() const
{
    const std::vector<Ptr> children = m_Children;
    std::vector<Vector<float>> sizes;
    std::vector<unsigned> flexes;
    for (const Ptr& child : children) {
        // Holds is asked again after GetPreferredSize, whose handlers may have taken the child
        // out.
        if (!Holds(child))
            continue;
        const Vector<float> preferred = child->GetPreferredSize();
        if (child->m_Absolute || !Holds(child))
            continue;
        sizes.push_back(preferred);
        flexes.push_back(child->m_Flex);
    }
    // An empty box without an owner prefers 0 by 0. One with an owner prefers the largest, per
    // axis, of its current size, the owner's preferred size and the minimum.
    if (sizes.empty()) {
        if (!m_Owner)
            return Vector<float>();
        const Vector<float> preferred = OwnerPreferredSize();
        return Max(Max(CurrentSize(), preferred), m_MinSize);
    }
    Vector<float> size = Combine(sizes, flexes);
    if (m_Owner)
        size = Max(size, OwnerPreferredSize());
    return Max(size, m_MinSize);
}

void CBaseWidget::CLayoutBox::Remove(const Ptr& box)
{
    m_Children.erase(std::remove(m_Children.begin(), m_Children.end(), box), m_Children.end());
    for (const Ptr& child : m_Children)
        child->Remove(box);
}

void CBaseWidget::CLayoutBox::Replace(const Ptr& box, const Ptr& replacement)
{
    for (Ptr& child : m_Children) {
        // A replaced child is not searched, so any occurrence of box inside replacement stays.
        if (child == box)
            child = replacement;
        else
            child->Replace(box, replacement);
    }
}

void CBaseWidget::CLayoutBox::Detach()
{
    m_Owner = nullptr;
    // Swapping the children out empties this box before any recursion, so a walk holding it sees
    // no children. Child boxes with an owner belong to other widgets and are left as they are.
    std::vector<Ptr> children;
    children.swap(m_Children);
    for (const Ptr& child : children) {
        if (!child->m_Owner)
            child->Detach();
    }
}

} // namespace zq::gui
