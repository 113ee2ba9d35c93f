#pragma once

#include "engine/core/TimeManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/video/TheoraVideoManager.h"
#include "graphics/GraphicsTestSupport.h"
#include "media/VideoEncoder.h"
#include "support/KeptInputs.h"
#include "support/TempDir.h"
#include "support/TheoraHeader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zqtest {

// The colour a decoder should give for a YUV value (BT.601, video range), as 0xRRGGBB.
inline uint32_t ExpectedRgb(Yuv c)
{
    const double y = 1.164 * (c.y - 16);
    const auto clamp = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    const uint32_t r = clamp(y + 1.596 * (c.v - 128));
    const uint32_t g = clamp(y - 0.391 * (c.u - 128) - 0.813 * (c.v - 128));
    const uint32_t b = clamp(y + 2.018 * (c.u - 128));
    return r << 16 | g << 8 | b;
}

// Each colour channel within the tolerance of the expected one (video coding is lossy).
inline ::testing::AssertionResult NearRgb(uint32_t got, uint32_t want, int tolerance = 4)
{
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>(got >> shift & 0xFF);
        const int b = static_cast<int>(want >> shift & 0xFF);
        if (std::abs(a - b) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

// The project's 16 x 16 video with only its coded frame changed (its page checksum set again): the
// cases that each video reader must open or refuse, with the reason it logs. A fuzzer cannot make
// these, since any byte it changes breaks the page's checksum.
struct CodedFrameCase
{
    const char* what;
    std::string bytes;
    bool opens;
    const char* logged;
};

inline std::vector<CodedFrameCase> CodedFrameCases()
{
    const std::string solid = ReadFile(TestDataPath("video_file") + "/valid-solid.ogv");
    const auto framed = [&](uint32_t width, uint32_t height) {
        std::string bytes = solid;
        return SetTheoraFrameSize(bytes, width, height) ? bytes : std::string();
    };
    return {
        {"as written", solid, true, nullptr},
        {"the largest frame", framed(4096, 4096), true, nullptr},
        {"a macroblock too wide", framed(4112, 16), false,
         "a coded frame of 4112x16 is not between 1 and 4096 a side"},
        {"a macroblock too high", framed(16, 4112), false,
         "a coded frame of 16x4112 is not between 1 and 4096 a side"},
        {"8192 x 8192", framed(8192, 8192), false,
         "a coded frame of 8192x8192 is not between 1 and 4096 a side"},
        {"the largest the header holds", framed(0xFFFF0, 0xFFFF0), false,
         "a coded frame of 1048560x1048560 is not between 1 and 4096 a side"},
    };
}

// The recording device, a renderer at the 1024 x 768 design with a frame begun, a time tree on a
// fake clock and a video kit that decodes on the calling thread.
class MediaTest : public RecordingDeviceTest {
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        zq::core::CTimeManager::DestroyInstance();
        zq::core::CTimeManager::Instance();
        Frame(20.0);
        m_Kit = std::make_unique<zq::platform::video::TheoraVideoManager>(0);
        m_Renderer = std::make_unique<zq::graphics::CRenderer>();
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        ASSERT_TRUE(m_Renderer->BeginScene());
        Calls().Clear();
    }

    void TearDown() override
    {
        m_Renderer.reset();
        m_Kit.reset();
        zq::core::CTimeManager::DestroyInstance();
        RecordingDeviceTest::TearDown();
    }

    // Pixel (x, y) of the surface as uploaded (read back from the device).
    static uint32_t SurfacePixel(const zq::graphics::CSurface* shown, int x, int y)
    {
        auto* surface = const_cast<zq::graphics::CSurface*>(shown);
        if (!surface->GetBuffer())
            surface->CreateBuffer();
        EXPECT_TRUE(surface->LoadBuffer());
        return surface->GetBuffer()[y * surface->GetWidth() + x];
    }

    void Frame(double ms)
    {
        m_Clock.Advance(ms);
        zq::core::CTimeManager::Instance().Update();
    }

    // The rectangles drawn since the last call, as (x, y, width, height) in window pixels.
    std::vector<zq::misc::Rect<float>> DrawnRects()
    {
        m_Renderer->Flush();
        std::vector<zq::misc::Rect<float>> rects;
        for (const auto& draw : Calls().Draws()) {
            for (size_t i = 0; i + 5 < draw.vertices.size(); i += 6) {
                const auto& a = draw.vertices[i];
                const auto& b = draw.vertices[i + 5];
                rects.emplace_back(a.x + 0.5f, a.y + 0.5f, b.x - a.x, b.y - a.y);
            }
        }
        Calls().Clear();
        return rects;
    }

    zq::platform::FakeClock m_Clock{1000.0};
    std::unique_ptr<zq::platform::video::TheoraVideoManager> m_Kit;
    std::unique_ptr<zq::graphics::CRenderer> m_Renderer;
};

} // namespace zqtest
