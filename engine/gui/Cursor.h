#pragma once

#include "engine/misc/Vector.h"

namespace zq::graphics {
class CRenderer;
}

namespace zq::gui {

// The engine's mouse pointer: widgets choose its kind while a mouse move is routed to them, and the
// cursor shows the matching system cursor.
//
// So far it has the system-cursor mode only; custom pictures drawn by the engine arrive with the
// rest of the cursor, until then Draw has nothing to draw.
class CCursor {
public:
    enum CursorType : int {
        CursorPointer = 0,
        CursorHand = 1,
        CursorText = 2,
        CursorHourglass = 3,
        CursorCustom = 4,
        CursorNone = 5,
    };

    static CCursor& Instance();

    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    void SetCursor(CursorType kind) { m_Kind = kind; }
    CursorType GetCursor() const { return m_Kind; }
    void HideCursor(bool hide) { m_Hidden = hide; }
    bool IsHidden() const { return m_Hidden; }

    const misc::Vector<int>& GetPosition() const { return m_Position; }
    // On every mouse move: the kind goes back to the pointer unless the cursor is hidden.
    void SetPosition(const misc::Vector<int>& pos);

    // Re-applies the shape (every frame and when the system asks for the shape).
    void Update() { UpdateShape(); }
    // Shows the system cursor of the kind: arrow, hand, text beam or hourglass; the arrow for the
    // kinds without a system cursor.
    void UpdateShape();
    void Draw(graphics::CRenderer& renderer);

private:
    CCursor() = default;

    CursorType m_Kind = CursorNone;
    bool m_Hidden = false;
    misc::Vector<int> m_Position;
};

} // namespace zq::gui
