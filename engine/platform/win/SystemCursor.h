#pragma once

#include <SDL.h>

namespace zq::platform {

// The system's pointer shapes the program uses, by kind: 0 arrow, 1 hand, 2 text I-beam, 3 wait.
// The shapes are made on first use and freed with the object, which must go before SDL video stops.
class CSystemCursor
{
public:
    enum Kind
    {
        Arrow = 0,
        Hand = 1,
        TextBeam = 2,
        Wait = 3,
        KindCount = 4,
    };

    CSystemCursor() = default;
    ~CSystemCursor();
    CSystemCursor(const CSystemCursor&) = delete;
    CSystemCursor& operator=(const CSystemCursor&) = delete;

    // Shows the shape of the kind (SetCursor with the stock cursor). False for a kind outside 0 to 3
    // and when the video driver has no pointer shapes (headless drivers); the shape is then unchanged.
    bool Select(int kind);

    // Shows or hides the pointer over the program's windows.
    static void Show(bool show);
    static bool IsShown();

private:
    SDL_Cursor* m_Cursors[KindCount] = {};
};

} // namespace zq::platform
