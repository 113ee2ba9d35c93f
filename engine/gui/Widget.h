#pragma once

#include "engine/gui/BaseWidget.h"

namespace zq::gui {

// A widget inside a window: it knows its parent, its layer among its siblings, the input it wants by
// broadcast, the anchors that keep its place when the parent is resized, and whether it has the
// keyboard focus. Actions and focus requests go up to the parent.
class CWidget : public CBaseWidget {
public:
    using Ptr = boost::intrusive_ptr<CWidget>;

    enum BroadcastMask : uint32_t {
        BroadcastOnChar = 1,
        BroadcastOnKeyDown = 2,
        BroadcastOnKeyUp = 4,
        BroadcastOnMouseMove = 8,
        BroadcastOnMouseDrag = 16,
        BroadcastOnMouseDown = 32,
        BroadcastOnMouseUp = 64,
        BroadcastOnDoubleClick = 128,
        BroadcastOnMouseWheel = 256,
    };
    enum Anchors : uint32_t {
        AnchorLeft = 1,
        AnchorRight = 2,
        AnchorTop = 4,
        AnchorBottom = 8,
    };
    enum Layers : uint32_t {
        LayerTop = 0,
        LayerAlwaysOnTop = 0xFFFFFFFFu,
    };

    explicit CWidget(const Id& id = Id(), unsigned layer = LayerTop, int broadcastMask = 0);
    ~CWidget() override;

    // The parent; none once the parent was let go of. A widget let go of while a call runs waits for
    // the call's end to be deleted, but is no parent meanwhile, as after its deletion: its children's
    // reports, focus requests and input go nowhere.
    CBaseWidget* GetParentWidget() { return IsParentLive() ? m_Parent : nullptr; }
    const CBaseWidget* GetParentWidget() const { return IsParentLive() ? m_Parent : nullptr; }
    // The widget whose child list holds this one, let go of or not.
    CBaseWidget* GetListedIn() const { return m_Parent; }
    // When the widget was last put into a parent (CChildWalk's clock; 0 for never): a walk under way
    // since before then passes it over.
    uint64_t GetPutIn() const { return m_PutIn; }
    unsigned GetLayer() const { return m_Layer; }
    // Stores the layer; the parent re-sorts its children at its next Update.
    void SetLayer(unsigned layer);
    unsigned GetBroadcastMask() const { return m_BroadcastMask; }
    // The own mask and those of every descendant.
    unsigned GetChildrenBroadcastMask() const;
    unsigned GetAnchors() const { return m_Anchors; }
    void SetAnchors(unsigned anchors) { m_Anchors = anchors; }
    bool IsFocused() const { return m_Focused; }
    // Puts this widget directly in front of other among the parent's children.
    void LayInFront(CWidget* other);

    misc::Vector<float> GetAbsPos(bool throughWindows) const override;
    void SetChildFocused(CWidget* widget) override;
    void OnChildAction(const char* action, CWidget* sender) override;

    virtual void SetParentWidget(CBaseWidget* parent);
    virtual void ResetParentWidget();
    virtual void SetFocused(bool focused);
    // Applies the anchors against the parent's new size.
    virtual void OnParentResized(float oldWidth, float oldHeight);

protected:
    // The common keys, then "layer".
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    bool IsParentLive() const { return m_Parent && !m_Parent->IsRetired(); }

    // Not owning: the parent holds this widget in its child list and resets this when it lets go.
    CBaseWidget* m_Parent = nullptr;
    uint64_t m_PutIn = 0;
    unsigned m_Layer;
    unsigned m_BroadcastMask;
    unsigned m_Anchors = AnchorLeft | AnchorTop;
    bool m_Focused = false;
};

} // namespace zq::gui
