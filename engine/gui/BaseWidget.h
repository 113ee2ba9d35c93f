#pragma once

#include "engine/misc/RefCountedObj.h"
#include "engine/misc/String.h"
#include "engine/misc/Vector.h"

#include <cstdint>

namespace zq::graphics {
class CRenderer;
}

namespace zq::gui {

// The root of the widget tree: a name, flag bits, the per-frame update and draw of a subtree and
// the input handlers.
//
// So far it is the part the widget manager and the application call; children, placement, effects,
// layout and the routing of input to children arrive with the widget framework.
class CBaseWidget : public misc::CRefCountedObj {
public:
    using Id = zq::String<char, 88>;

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

    explicit CBaseWidget(const Id& id) : m_Id(id) {}

    const Id& GetId() const { return m_Id; }

    unsigned GetFlags() const { return m_Flags; }
    // Tells OnHiddenChanged, then OnDisabledChanged, of a change of their bit before storing.
    void SetFlags(unsigned flags);
    void AddFlags(unsigned mask) { SetFlags(m_Flags | mask); }
    void RemFlags(unsigned mask) { SetFlags(m_Flags & ~mask); }

    // DoUpdate unless disabled.
    void Update();
    void Draw(graphics::CRenderer& renderer);

    virtual void OnHiddenChanged(bool hidden);
    virtual void OnDisabledChanged(bool disabled);

    // Input handlers: true when the event was consumed. broadcast is false in the normal pass and
    // true in the broadcast pass.
    virtual bool OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast);
    virtual bool OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast);
    virtual bool OnKeyUp(int key, unsigned modifiers, int keyData, bool broadcast);
    virtual bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast);
    virtual bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast);
    virtual bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast);
    virtual bool OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast);
    virtual bool OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast);

    virtual void DoDraw(graphics::CRenderer& renderer);
    virtual void DoUpdate();

private:
    Id m_Id;
    unsigned m_Flags = 0;
};

} // namespace zq::gui
