/*
 * Tests CDirect3D on the recording device of zqtest::RecordingDeviceTest. Switching between full
 * screen and windowed resets the one device in place. A failed reset, capability query or creation
 * is logged and leaves a state from which the next CreateDevice succeeds.
 */
#include "GraphicsTestSupport.h"

using namespace zq::graphics;
using namespace zq::platform::gfx;

namespace {

using Direct3DTest = zqtest::RecordingDeviceTest;

} // namespace

TEST_F(Direct3DTest, CreatesWindowedThenResetsInPlace)
{
    CDirect3D& d3d = CDirect3D::Instance();
    ASSERT_NE(d3d.GetDevice(), nullptr);
    EXPECT_NE(d3d.GetBackBuffer(), nullptr);
    EXPECT_GT(d3d.GetCaps().maxTextureWidth, 0u);
    CGfxDevice* device = d3d.GetDevice();

    // Full screen at a size, then windowed at the window's size, on the same device; our own
    // back-buffer reference does not stand in the way.
    ASSERT_TRUE(d3d.CreateDevice(0, 800, 600, true));
    EXPECT_EQ(d3d.GetDevice(), device);
    EXPECT_EQ(device->GetBackBufferWidth(), 800u);
    // Windowed mode ignores the 800 x 600 asked for and takes the window's width, 1024 here.
    ASSERT_TRUE(d3d.CreateDevice(0, 800, 600, false));
    EXPECT_EQ(device->GetBackBufferWidth(), 1024u);
    // One CreateDevice from the fixture, then one Reset for each switch.
    EXPECT_EQ(CallsStartingWith({"CreateDevice", "Reset"}),
              (std::vector<std::string>{"CreateDevice 0 0 1", "Reset 800 600 0", "Reset 0 0 1"}));

    CGfxSurface* current = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &current), D3D_OK);
    EXPECT_EQ(current, d3d.GetBackBuffer());
    // GetRenderTarget adds a reference, which is released here.
    current->Release();
}

TEST_F(Direct3DTest, FailuresAreLoggedAndLeaveItToTheNextTry)
{
    zqtest::LogCapture log;
    CDirect3D& d3d = CDirect3D::Instance();

    // The injected failure makes the Reset fail; the log shows the result in hex.
    Device().InjectFailure(GfxCall::Reset, D3DERR_DEVICELOST);
    EXPECT_FALSE(d3d.CreateDevice(0, 0, 0, false));
    EXPECT_TRUE(log.Contains("[graphics][3]: Reset D3D device failed, result: 88760868"));
    Device().InjectFailure(GfxCall::GetDeviceCaps, D3DERR_INVALIDCALL);
    EXPECT_FALSE(d3d.CreateDevice(0, 0, 0, false));
    EXPECT_TRUE(log.Contains("[graphics][3]: Get device capabilities failed, result: 8876086c"));
    EXPECT_TRUE(d3d.CreateDevice(0, 0, 0, false));

    // Release(true) lets go of the back buffer only; Release(false) also drops the device and the
    // Direct3D object.
    d3d.Release(true);
    EXPECT_EQ(d3d.GetBackBuffer(), nullptr);
    EXPECT_NE(d3d.GetDevice(), nullptr);
    d3d.Release(false);
    EXPECT_EQ(d3d.GetDevice(), nullptr);
    EXPECT_EQ(d3d.GetDirect3D(), nullptr);

    // A full-screen device needs a size: creation fails, no device is left, the next try works.
    EXPECT_FALSE(d3d.CreateDevice(0, 0, 0, true));
    EXPECT_TRUE(log.Contains("[graphics][3]: Create D3D device failed, result: 8876086c"));
    EXPECT_EQ(d3d.GetDevice(), nullptr);
    // The Direct3D object made for the failed try is kept for the next one.
    EXPECT_NE(d3d.GetDirect3D(), nullptr);
    EXPECT_TRUE(d3d.CreateDevice(0, 640, 480, true));
    EXPECT_EQ(d3d.GetDevice()->GetBackBufferWidth(), 640u);
}
