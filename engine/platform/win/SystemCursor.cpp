/*
 * Keeps one SDL stock cursor per kind, made on the first Select of that kind and reused after
 * that. The kind number indexes both the shape table and the cursor array; the destructor frees
 * whatever was made.
 */
#include "engine/platform/win/SystemCursor.h"

namespace zq::platform {

namespace {

// The order must follow the Kind enum: index 1, Hand, picks the hand shape.
constexpr SDL_SystemCursor kShapes[CSystemCursor::KindCount] = {
    SDL_SYSTEM_CURSOR_ARROW,
    SDL_SYSTEM_CURSOR_HAND,
    SDL_SYSTEM_CURSOR_IBEAM,
    SDL_SYSTEM_CURSOR_WAIT,
};

} // namespace

CSystemCursor::~CSystemCursor()
{
    for (SDL_Cursor*& cursor : m_Cursors) {
        // Cursors are freed only while video still runs; each slot is cleared either way.
        if (cursor && SDL_WasInit(SDL_INIT_VIDEO))
            SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
}

bool CSystemCursor::Select(int kind)
{
    if (kind < 0 || kind >= KindCount || !SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    // A failed creation leaves the slot null, so the next Select tries again.
    if (!m_Cursors[kind])
        m_Cursors[kind] = SDL_CreateSystemCursor(kShapes[kind]);
    if (!m_Cursors[kind])
        return false;
    SDL_SetCursor(m_Cursors[kind]);
    return true;
}

void CSystemCursor::Show(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool CSystemCursor::IsShown()
{
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

} // namespace zq::platform
