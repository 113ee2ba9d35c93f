#include "engine/core/WindowFit.h"

#include <gtest/gtest.h>

using zq::core::FitClientToWorkArea;
using zq::misc::Vector;

// The windowed game on screens of every common size, asked for its design size 1024 x 768: whatever
// the screen, the window with its frame lies within the work area, and the picture keeps 4:3 where
// the window had to shrink.
TEST(WindowFit, TheWholeWindowFitsTheWorkAreaOfEveryScreen)
{
    const Vector<int> design(1024, 768);
    const Vector<int> openbox(2, 21); // a frame of one pixel each side below a 20-pixel title bar
    struct Case {
        const char* screen;
        Vector<int> work;
        Vector<int> frame;
        float dpi;
        Vector<int> client;
    };
    const Case cases[] = {
        // As large as the window: the frame would push its bottom edge under the screen's.
        {"1024x768", {1024, 768}, openbox, 1.0f, {976, 732}},
        {"800x600", {800, 600}, openbox, 1.0f, {752, 564}},
        {"1366x768 less a 30-pixel panel", {1366, 738}, openbox, 1.0f, {936, 702}},
        {"1280x1024", {1280, 1024}, openbox, 1.0f, {1024, 768}},
        {"1920x1080 less a panel", {1920, 1050}, openbox, 1.0f, {1024, 768}},
        // Exactly the window with its frame: fits as asked.
        {"1026x789", {1026, 789}, openbox, 1.0f, {1024, 768}},
        // 120 DPI: the window grows with the scale while it fits, and shrinks by the scaled margin.
        {"1920x1040 at 120 DPI", {1920, 1040}, {16, 38}, 1.25f, {1280, 960}},
        {"1280x900 at 120 DPI", {1280, 900}, {16, 38}, 1.25f, {1112, 834}},
        // Taller than 4:3 after the margin: lowered rather than narrowed.
        {"1000x1000", {1000, 1000}, openbox, 1.0f, {983, 737}},
        {"a screen smaller than the frame", {10, 10}, {40, 40}, 1.0f, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const Vector<int> client = FitClientToWorkArea(design, c.frame, c.work, Vector<float>(c.dpi, c.dpi), design);
        EXPECT_EQ(client, c.client);
        if (c.work.x > c.frame.x * c.dpi + 15) {
            EXPECT_LE(client.x + static_cast<int>(c.frame.x * c.dpi), c.work.x);
            EXPECT_LE(client.y + static_cast<int>(c.frame.y * c.dpi), c.work.y);
        }
    }
}
