/*
 * Routes keyboard and mouse events from a widget to its child widgets, front to back. RouteMouse
 * drives every mouse handler and BroadcastKey drives every key handler. A mouse event packs its
 * extra arguments into a stack struct, or passes the modifiers alone, behind a const void*. A
 * capture-free lambda unpacks them again and calls the child's virtual handler. Each walk uses a
 * CChildWalk of kind Input and skips a child that Visits rejects.
 */
#include "engine/gui/BaseWidget.h"
#include "engine/gui/ChildWalk.h"
#include "engine/gui/Widget.h"

namespace zq::gui {

namespace {

// A child marked dead stays in its parent's list until the parent's next Update, so it is skipped
// here just as a disabled one is.
bool TakesInput(const CWidget& child)
{
    return !(child.GetFlags() & (CBaseWidget::FlagDisabled | CBaseWidget::FlagDead));
}

// Calls one of the child's virtual handlers with the point in the child's coordinates.
using MouseCall = bool (*)(CWidget& child, const misc::Vector<int>& pos, const void* args, bool broadcast);

// The children front to back. Normal pass: the first child under the point that takes the event
// ends the walk. Broadcast pass: every child whose subtree asked for the event; a child that did not
// ask itself is walked through without its handler being called.
bool RouteMouse(const CBaseWidget& widget, const misc::Vector<int>& pos, unsigned bit, MouseCall call,
                const void* args, bool broadcast)
{
    const CChildWalk walk(widget, CChildWalk::Kind::Input);
    bool taken = false;
    for (CWidget* child : walk.Children()) {
        if (!walk.Visits(*child) || !TakesInput(*child))
            continue;
        if (!broadcast) {
            const misc::Vector<int> local = child->AdaptPos(pos);
            // The hit test uses the child's outline in this widget's coordinates, so it takes pos
            // rather than local. A child under the point that returns false lets the walk go on to
            // the children behind it.
            if (child->GetPoly().IsContains(pos.x, pos.y) && call(*child, local, args, false))
                return true;
            continue;
        }
        // The children mask stands for the whole subtree, so a child whose subtree asked for
        // nothing is neither called nor walked into.
        if (!(child->GetChildrenBroadcastMask() & bit))
            continue;
        const misc::Vector<int> local = child->AdaptPos(pos);
        // The call comes before the || so that every asking child gets the event, even after an
        // earlier one took it.
        if (child->GetBroadcastMask() & bit)
            taken = call(*child, local, args, true) || taken;
        else
            taken = RouteMouse(*child, local, bit, call, args, true) || taken;
    }
    return taken;
}

// A key to every child whose subtree asked for it by broadcast.
template <typename Call>
void BroadcastKey(const CBaseWidget& widget, unsigned bit, const Call& call)
{
    const CChildWalk walk(widget, CChildWalk::Kind::Input);
    for (CWidget* child : walk.Children()) {
        if (walk.Visits(*child) && TakesInput(*child) && (child->GetChildrenBroadcastMask() & bit))
            call(*child);
    }
}

struct ButtonArgs {
    int button;
    unsigned modifiers;
};

struct WheelArgs {
    int delta;
    unsigned modifiers;
};

// Each caller must pass a pointer to the type its lambda reads: a ButtonArgs, a WheelArgs, or a
// bare unsigned of modifiers.
const ButtonArgs& Button(const void* args)
{
    return *static_cast<const ButtonArgs*>(args);
}

unsigned Modifiers(const void* args)
{
    return *static_cast<const unsigned*>(args);
}

const WheelArgs& Wheel(const void* args)
{
    return *static_cast<const WheelArgs*>(args);
}

} // namespace

bool CBaseWidget::OnChar(uint16_t character, unsigned modifiers, int keyData, bool)
{
    BroadcastKey(*this, CWidget::BroadcastOnChar,
                 [&](CWidget& child) { child.OnChar(character, modifiers, keyData, true); });
    // The key handlers ignore their broadcast argument and always report the key as not taken. A
    // caller such as CBaseWindow decides from the focused widget's result instead.
    return false;
}

bool CBaseWidget::OnKeyDown(int key, unsigned modifiers, int keyData, bool)
{
    BroadcastKey(*this, CWidget::BroadcastOnKeyDown,
                 [&](CWidget& child) { child.OnKeyDown(key, modifiers, keyData, true); });
    return false;
}

bool CBaseWidget::OnKeyUp(int key, unsigned modifiers, int keyData, bool)
{
    BroadcastKey(*this, CWidget::BroadcastOnKeyUp,
                 [&](CWidget& child) { child.OnKeyUp(key, modifiers, keyData, true); });
    return false;
}

bool CBaseWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    // A lambda without captures converts to a MouseCall pointer, which is why the arguments travel
    // through args and not through a capture.
    const MouseCall call = [](CWidget& child, const misc::Vector<int>& p, const void* args, bool b) {
        return child.OnMouseMove(p, Modifiers(args), b);
    };
    return RouteMouse(*this, pos, CWidget::BroadcastOnMouseMove, call, &modifiers, broadcast);
}

bool CBaseWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    const MouseCall call = [](CWidget& child, const misc::Vector<int>& p, const void* args, bool b) {
        return child.OnMouseDown(p, Button(args).button, Button(args).modifiers, b);
    };
    // The struct lives on the stack until RouteMouse returns, so the pointer stays valid for the
    // whole walk, nested walks included.
    const ButtonArgs args{button, modifiers};
    return RouteMouse(*this, pos, CWidget::BroadcastOnMouseDown, call, &args, broadcast);
}

bool CBaseWidget::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    const MouseCall call = [](CWidget& child, const misc::Vector<int>& p, const void* args, bool b) {
        return child.OnMouseUp(p, Button(args).button, Button(args).modifiers, b);
    };
    const ButtonArgs args{button, modifiers};
    return RouteMouse(*this, pos, CWidget::BroadcastOnMouseUp, call, &args, broadcast);
}

bool CBaseWidget::OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    const MouseCall call = [](CWidget& child, const misc::Vector<int>& p, const void* args, bool b) {
        return child.OnDoubleClick(p, Modifiers(args), b);
    };
    return RouteMouse(*this, pos, CWidget::BroadcastOnDoubleClick, call, &modifiers, broadcast);
}

bool CBaseWidget::OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast)
{
    const MouseCall call = [](CWidget& child, const misc::Vector<int>& p, const void* args, bool b) {
        return child.OnMouseWheel(p, Wheel(args).delta, Wheel(args).modifiers, b);
    };
    const WheelArgs args{delta, modifiers};
    return RouteMouse(*this, pos, CWidget::BroadcastOnMouseWheel, call, &args, broadcast);
}

} // namespace zq::gui
