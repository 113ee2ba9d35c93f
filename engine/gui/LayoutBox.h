#pragma once

#include "engine/gui/BaseWidget.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace zq::gui {

// A widget's box in the layout tree, or a box without a widget that groups and spaces its
// children ("vbox", "hbox", "spacer"). It lays its children out in a row (horizontal) or a column:
// sizes from the content (ComputeSize), its own size handed out by fixed sizes and flex shares
// (Distribute), and places along the row by packing and across it by alignment (Position). A box
// with an owner keeps its size and insets on the owner.
//
// Asking and giving sizes and places runs the widgets' handlers, which may change the layout under
// the walk (remove widgets, empty or reload a window): each walk holds the children it started
// with, skips those taken out of this box meanwhile, and holds the owner across each call into it.
// The caller holds the box.
class CBaseWidget::CLayoutBox {
public:
    using Ptr = boost::shared_ptr<CLayoutBox>;

    enum Pack : uint32_t { PackStart = 0, PackCenter = 1, PackEnd = 2 };
    enum Align : uint32_t { AlignStretch = 0, AlignStart = 1, AlignCenter = 2, AlignEnd = 3 };

    explicit CLayoutBox(CBaseWidget* owner);

    CLayoutBox(const CLayoutBox&) = delete;
    CLayoutBox& operator=(const CLayoutBox&) = delete;

    // The box keys of element, then its child boxes and widgets; every widget made at any depth is
    // added to target.
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates, CBaseWidget* target);

    // The minimum only grows; the size is raised to it.
    void SetMinSize(float width, float height);
    // Raised to the minimum; through the owner when there is one, which lays out its children.
    void SetSize(float width, float height);
    void Distribute();
    // Places the owner at (x, y) unless it is the root of the layout, then the children.
    void Position(float x, float y, bool isRoot);
    void ComputeSize();
    void UpdateLayout();
    // What ComputeSize would choose, without changing anything.
    misc::Vector<float> GetPreferredSize() const;
    // Erases every occurrence of box from this box and the boxes under it.
    void Remove(const Ptr& box);
    // Puts replacement wherever box is in this box and the boxes under it.
    void Replace(const Ptr& box, const Ptr& replacement);
    // For the owner letting go of its box: the box forgets the owner and its children, and so do
    // the boxes without owner under it (they were the owner's layout). A walk that holds it meanwhile
    // finds nothing more to visit.
    void Detach();

    const misc::Vector<float>& GetSize();
    const misc::Vector<float>& GetMinSize() const { return m_MinSize; }
    const Insets<float>& GetInsets();
    void SetInsets(const Insets<float>& insets);
    bool IsHorizontal() const { return m_Horizontal; }
    void SetHorizontal(bool horizontal) { m_Horizontal = horizontal; }
    bool IsAbsolute() const { return m_Absolute; }
    unsigned GetPack() const { return m_Pack; }
    unsigned GetAlign() const { return m_Align; }
    unsigned GetFlex() const { return m_Flex; }
    CBaseWidget* GetOwner() const { return m_Owner; }
    const std::vector<Ptr>& GetChildren() const { return m_Children; }
    void AddChild(const Ptr& box) { m_Children.push_back(box); }

private:
    // Whether child is still one of this box's children: a walk gives nothing more to a box taken
    // out of the layout meanwhile.
    bool Holds(const Ptr& child) const;
    misc::Vector<float> CurrentSize() const;
    Insets<float> CurrentInsets() const;
    // The owner's preferred size, the owner held for the call; none without an owner.
    misc::Vector<float> OwnerPreferredSize() const;
    // Main and cross extents of the counted children, as ComputeSize and GetPreferredSize combine
    // them, plus the insets.
    misc::Vector<float> Combine(const std::vector<misc::Vector<float>>& sizes,
                                const std::vector<unsigned>& flexes) const;

    // Not owning: the owner holds this box, and clears this when it lets go of the box or goes. Walks
    // hold the owner across each call into it.
    CBaseWidget* m_Owner;
    std::vector<Ptr> m_Children;
    misc::Vector<float> m_Size;
    misc::Vector<float> m_MinSize;
    bool m_Horizontal = true;
    bool m_Absolute = false;
    uint32_t m_Pack = PackStart;
    uint32_t m_Align = AlignStretch;
    uint32_t m_Flex = 0;
    Insets<float> m_Insets;
};

} // namespace zq::gui
