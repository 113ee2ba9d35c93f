#pragma once

#include "engine/graphics/Color.h"
#include "engine/gui/Effect.h"
#include "engine/gui/Insets.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/GenericIterator.h"
#include "engine/misc/Poly.h"
#include "engine/misc/PooledName.h"
#include "engine/misc/RefCountedObj.h"
#include "engine/misc/String.h"
#include "engine/misc/Vector.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zq::core {
class CSettingsGroup;
}

namespace zq::graphics {
class CRenderer;
}

namespace zq::gui {

class CWidget;

// The root of the widget tree: every widget and every window derives from it. It holds a name, a
// placement (offset, size, a 3x3 transform), a colour, flag bits, margins, the child widgets sorted
// by layer (front-most first), the effects and the layout box, and defines the per-frame update and
// draw of a subtree, the routing of input to the children and the loading of the common XML keys.
//
// Removal is deferred: a widget marked dead stays in its parent's list until the parent's next
// Update, so handlers may remove anything, themselves included. Main thread only.
class CBaseWidget : public misc::CRefCountedObj {
public:
    using Id = zq::String<char, 88>;
    class CLayoutBox;
    using LayoutBoxPtr = boost::shared_ptr<CLayoutBox>;
    using WidgetPtr = boost::intrusive_ptr<CWidget>;
    using WidgetList = std::vector<WidgetPtr>;
    using EffectList = std::vector<CEffect::Ptr>;
    using WidgetIterator = misc::CGenericIterator<WidgetList>;
    using ConstWidgetIterator = misc::CConstGenericIterator<WidgetList>;
    using EffectIterator = misc::CGenericIterator<EffectList>;

    enum WidgetFlags : uint32_t {
        FlagHidden = 1,
        FlagDisabled = 2,
        FlagClipDraw = 4,
        FlagDead = 8,
        FlagDrawFloatRect = 16,
    };
    enum KeyModifiers : uint32_t {
        ShiftPressed = 1,
        ControlPressed = 2,
        AltPressed = 4,
    };
    enum MouseButtons : int {
        LeftButton = 0,
        RightButton = 1,
        MiddleButton = 2,
    };

    explicit CBaseWidget(const Id& id);
    ~CBaseWidget() override;

    CBaseWidget(const CBaseWidget&) = delete;
    CBaseWidget& operator=(const CBaseWidget&) = delete;

    const Id& GetId() const { return m_Id.Get(); }
    const misc::Vector<float>& GetOffset() const { return m_Offset; }
    const misc::Vector<float>& GetSize() const { return m_Size; }
    const misc::FloatMatrix& GetRotation() const { return m_Rotation; }
    const graphics::Color& GetColor() const { return m_Color; }
    const Insets<float>& GetInsets() const { return m_Insets; }
    void SetInsets(const Insets<float>& insets) { m_Insets = insets; }
    LayoutBoxPtr GetLayoutBox() const { return m_LayoutBox; }
    const WidgetList& GetWidgetList() const { return m_Widgets; }
    WidgetIterator GetWidgets() { return WidgetIterator(&m_Widgets); }
    ConstWidgetIterator GetWidgets() const { return ConstWidgetIterator(&m_Widgets); }
    EffectIterator GetEffects() { return EffectIterator(&m_Effects); }

    unsigned GetFlags() const { return m_Flags; }
    // Tells OnHiddenChanged, then OnDisabledChanged, of a change of their bit before storing, so the
    // handlers still see the old flags.
    void SetFlags(unsigned flags);
    void AddFlags(unsigned mask) { SetFlags(m_Flags | mask); }
    void RemFlags(unsigned mask) { SetFlags(m_Flags & ~mask); }

    // Ignores null and a child already present, and refuses (reported) this widget or one that holds
    // it, a widget that has a parent (one marked dead keeps it until that parent's next Update), and
    // one that would make the tree deeper than misc::kMaxTreeDepth. A child of layer 0 first takes the
    // layer of the front-most ordinary child (1 without one); the child goes in front of the others
    // of its layer.
    void AddWidget(const WidgetPtr& widget);
    // Marks a direct child dead; false for null or a widget of another parent.
    bool RemoveWidget(CWidget* widget);
    bool RemoveWidget(const WidgetPtr& widget) { return RemoveWidget(widget.get()); }
    // Drops the children marked dead now, with their layout boxes.
    void RemoveDeadWidgets();
    // Drops every child and the layout box.
    void RemoveAllWidgets();
    // The first child with the id, front to back; when recursive and none matches, the children's
    // subtrees in the same order.
    WidgetPtr GetWidget(const Id& id, bool recursive = false) const;
    // The child takes other's layer and goes directly in front of other (to the back when other is
    // not a child of this widget).
    void LayChildWidgetInFront(CWidget* child, CWidget* other);
    // Re-sorts the children by layer when they asked for it or when forced.
    void SortWidgetsByLayer(bool force);

    // Appends the effect and initialises it on this widget.
    void AddEffect(const CEffect::Ptr& effect);
    void RemoveAllEffects() { m_Effects.clear(); }

    // (0, 0)-(width, height) through the rotation, then moved by the offset: the widget's outline in
    // its parent's coordinates.
    misc::Poly<4> GetPoly() const;
    // A point of the parent's coordinates in this widget's coordinates, rounded half away from zero.
    misc::Vector<int> AdaptPos(const misc::Vector<int>& parentPos) const;

    // Lays an invisible tool-tip helper over the widget that shows the text when the pointer rests on
    // the widget.
    void AddToolTip(const std::wstring& text);

    // Sizes from the content, then positions; nothing without a layout box.
    void UpdateLayout();
    // Positions only; nothing without a layout box.
    void UpdateLayoutOffsets();

    // Purges dead children and effects, runs the effects, updates the children, then DoUpdate unless
    // disabled, and re-sorts the children when asked to.
    void Update();
    // Draws the widget and its subtree in its own render state (transform, colour, clip).
    void Draw(graphics::CRenderer& renderer);

    virtual void SetOffset(float x, float y);
    // Throughwindows adds the offsets of the enclosing windows (design coordinates); otherwise the
    // position is relative to the window.
    virtual misc::Vector<float> GetAbsPos(bool throughWindows) const = 0;
    // Stores the size, lays out the children, and tells them of a change.
    virtual void SetSize(float width, float height);
    virtual misc::Vector<float> GetPreferredSize() const;
    virtual void SetRotation(const misc::FloatMatrix& rotation);
    virtual void SetColor(const graphics::Color& color);
    // A descendant asks for the keyboard focus.
    virtual void SetChildFocused(CWidget* widget);
    // A descendant reports an action ("pressed", "value_changed", ...).
    virtual void OnChildAction(const char* action, CWidget* sender);
    virtual void OnChildLayerChanged(CWidget* child);
    virtual void OnHiddenChanged(bool hidden);
    virtual void OnDisabledChanged(bool disabled);

    // Input handlers: true when the event was consumed. broadcast is false in the normal pass and
    // true in the broadcast pass. Positions are in this widget's coordinates. The base sends keys to
    // the children that asked for them by broadcast, and mouse events to the child under the point
    // (normal pass) or to the children that asked for them (broadcast pass).
    virtual bool OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast);
    virtual bool OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast);
    virtual bool OnKeyUp(int key, unsigned modifiers, int keyData, bool broadcast);
    virtual bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast);
    virtual bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast);
    virtual bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast);
    virtual bool OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast);
    virtual bool OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast);

    // While a CWidgetLoad of this widget runs.
    bool IsLoading() const { return m_Loading; }

    // The debug frame when the "debug_render" setting is on, then the children back to front,
    // without the hidden ones.
    virtual void DoDraw(graphics::CRenderer& renderer);
    virtual void DoUpdate();

    // The template a widget kind reads its look from: the child named key of templates whose "id" is
    // the element's value of key; the shared empty group when there is none.
    static const core::CSettingsGroup& FindTemplate(const core::CSettingsGroup& element,
                                                    const core::CSettingsGroup& templates, const Id& key);

protected:
    // "id", "x", "y", "color", then a new layout box loaded from the element (which creates the
    // child widgets), then "tool_tip_text". templates is the group of the GUI templates, handed down
    // unchanged. Reached only through CWidgetLoad, which keeps the document's nodes for it and
    // refuses a load inside a load of the same widget; the overrides stay protected as well.
    virtual void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates);

private:
    friend class CWidgetLoad;

    // Takes box as the layout box; the old one is detached (no owner, no children) and, when box is
    // one, gives it its place in the parent's layout. Let go of for none (RemoveAllWidgets), the old
    // box keeps the widget's place until a box comes again (a Load).
    void LetGoOfLayoutBox(const LayoutBoxPtr& box);
    // The child, out of the child list already, has no parent any more, nor a place in the layout.
    void LetGoOfChild(CWidget& child);

    misc::PooledName m_Id;
    misc::Vector<float> m_Offset;
    misc::Vector<float> m_Size;
    misc::FloatMatrix m_Rotation;
    graphics::Color m_Color;
    unsigned m_Flags = 0;
    Insets<float> m_Insets;
    WidgetList m_Widgets;
    LayoutBoxPtr m_LayoutBox;
    // While the widget has no box: the one it had, detached, where its parent's layout holds it.
    boost::weak_ptr<CLayoutBox> m_FormerLayoutBox;
    bool m_NeedsSort = false;
    bool m_Loading = false;
    EffectList m_Effects;
};

} // namespace zq::gui
