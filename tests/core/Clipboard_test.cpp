#include "engine/core/Clipboard.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

using namespace zq::core;

TEST(Clipboard, WithoutTheWindowSystemTheClipboardCannotBeOpened)
{
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    std::wstring text = L"stale";
    EXPECT_FALSE(ReadWindowsClipboardAsText(text));
    EXPECT_EQ(text, L"");  // emptied first
    EXPECT_FALSE(WriteWindowsClipboardAsText(L"x"));
}

TEST(Clipboard, TextRoundTripsThroughTheClipboard)
{
    // The tests run with SDL's offscreen video driver, whose clipboard lives in the process.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no video driver: " << SDL_GetError();
    const std::wstring text = std::wstring(L"\u041f\u0440\u0438\u0432\u0435\u0442, ") + wchar_t(0x1F600) + L"\nline 2";
    EXPECT_TRUE(WriteWindowsClipboardAsText(text));
    std::wstring read = L"stale";
    EXPECT_TRUE(ReadWindowsClipboardAsText(read));
    EXPECT_EQ(read, text);

    // An empty clipboard holds no text.
    EXPECT_TRUE(WriteWindowsClipboardAsText(L""));
    read = L"stale";
    EXPECT_FALSE(ReadWindowsClipboardAsText(read));
    EXPECT_EQ(read, L"");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
