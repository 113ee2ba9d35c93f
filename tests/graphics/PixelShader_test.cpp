/*
 * Checks how a pixel shader loads source from a pack on a recording device. Loading compiles the
 * source, creates a device object and adds an entry to a shared registry; the tests then cover
 * releasing those entries and objects, remaking them after the device goes away, and how the
 * renderer picks a shader for each draw. Every test starts from a recording device and a pack
 * holding the two sources below, so device object ids and call logs begin fresh. Reading the
 * registry count and the device's live-shader count side by side shows that entries and device
 * objects stay in step, except where a test drops the objects on purpose.
 */
#include "GraphicsTestSupport.h"

#include "engine/graphics/PixelShader.h"
#include "engine/graphics/Renderer.h"
#include "support/ScopedPack.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zq::graphics;
using namespace zq::platform::gfx;

namespace {

// Its tint default of (0, 1, 0, 1) is what SetDefaults is expected to write into register 0, and
// its entry point is Tinted rather than main, so every load of this file passes that name.
const std::string kTinted = "uniform vec4 tint = vec4(0.0, 1.0, 0.0, 1.0);\n"
                            "void Tinted() { gl_FragColor = tint * gl_Color; }\n";
// Entry point main; loaded second in the reload test, so its device object gets id 2 there.
const std::string kPlain = "void main() { gl_FragColor = gl_Color.bgra; }\n";

// The recording device with a pack holding two shader files.
class PixelShaderTest : public zqtest::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        // The pack is made after the base set-up, and TearDown drops it before the base tear-down,
        // so it never outlives what the base provides.
        m_Pack = std::make_unique<zqtest::ScopedPack>(
            zqtest::ScopedPack::Files{{"shaders/tint.psh", kTinted}, {"shaders/swap.psh", kPlain}});
    }
    void TearDown() override
    {
        m_Pack.reset();
        zqtest::RecordingDeviceTest::TearDown();
    }

    // "ps<N>" of the shader's device object, "null" without one.
    static std::string Name(const CPixelShader& shader)
    {
        CGfxPixelShader* d = shader.GetDeviceShader();
        // The id comes from the device object, so a test can see which creation a shader holds;
        // ids count from 1 on each device.
        return d ? "ps" + std::to_string(d->GetId()) : "null";
    }

    std::unique_ptr<zqtest::ScopedPack> m_Pack;
};

} // namespace

TEST_F(PixelShaderTest, LoadShaderCompilesCreatesAndRegistersOrLogsWhy)
{
    struct Case
    {
        const char* name;
        const char* path;
        const char* profile;
        std::function<void()> before;
        bool loaded;
        // The log line the failure leaves; empty: no failure is logged.
        std::string logged;
    };
    // Each case runs under its own LogCapture. The profile case passes vs_3_0, which the log names
    // as unknown. The device case injects a failure into the next CreatePixelShader only.
    const Case cases[] = {
        {"loads", "shaders/tint.psh", "ps_3_0", [] {}, true, ""},
        {"a missing file is no shader", "shaders/none.psh", "ps_3_0", [] {}, false, ""},
        {"the compiler's messages are logged", "shaders/tint.psh", "ps_3_0",
         [] { Recording().FailNextCompile("0:2(10): error: syntax error, unexpected '}'"); }, false,
         "[graphics][3]: LoadShader failed: 0:2(10): error: syntax error, unexpected '}'"},
        {"so are those about the profile", "shaders/tint.psh", "vs_3_0", [] {}, false,
         "[graphics][3]: LoadShader failed: unknown profile 'vs_3_0'"},
        {"the device refuses the code", "shaders/tint.psh", "ps_3_0",
         [] { Device().InjectFailure(GfxCall::CreatePixelShader, D3DERR_OUTOFVIDEOMEMORY); }, false,
         "[graphics][3]: CreatePixelShader failed"},
    };
    for (const Case& c : cases) {
        zqtest::LogCapture log;
        c.before();
        CPixelShader shader;
        // After any failed load both counts below must be 0, so a failure leaves neither a
        // registry entry nor a device object behind.
        EXPECT_EQ(shader.LoadShader(c.path, "Tinted", c.profile), c.loaded) << c.name;
        EXPECT_EQ(shader.GetDeviceShader() != nullptr, c.loaded) << c.name;
        EXPECT_EQ(GetRegisteredShaderCount(), c.loaded ? 1u : 0u) << c.name;
        EXPECT_EQ(Device().GetLivePixelShaderCount(), c.loaded ? 1u : 0u) << c.name;
        // An empty logged text means no line containing "failed" may appear; a missing file, for
        // example, fails without logging.
        if (c.logged.empty())
            EXPECT_FALSE(log.Contains("failed")) << c.name << "\n" << log.Text();
        else
            EXPECT_TRUE(log.Contains(c.logged + "\n")) << c.name << "\n" << log.Text();
    }
    // Each shader let go of its entry and device object when it ended.
    EXPECT_EQ(GetRegisteredShaderCount(), 0u);
    // Each shader is destroyed at the end of its loop pass, so these zeros show that destruction
    // removes both the entry and the device object.
    EXPECT_EQ(Device().GetLivePixelShaderCount(), 0u);
}

TEST_F(PixelShaderTest, WithoutADeviceNothingLoads)
{
    // Release(false) drops the device, so the shader below loads against no device at all.
    CDirect3D::Instance().Release(false);
    CPixelShader shader;
    EXPECT_FALSE(shader.LoadShader("shaders/tint.psh", "Tinted", "ps_3_0"));
    EXPECT_EQ(shader.GetCode(), nullptr);
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
    // Called with nothing loaded and no device; the test only needs it to return.
    shader.SetDefaults();
    CGfxBuffer* code = nullptr;
    EXPECT_FALSE(CDirect3D::Instance().CompileShader(kPlain.data(), static_cast<uint32_t>(kPlain.size()),
                                                     "main", "ps_2_0", &code, nullptr, nullptr));
    EXPECT_EQ(code, nullptr);
}

TEST_F(PixelShaderTest, ReleaseAndReloadLetGoOfTheEntryAndTheDeviceObject)
{
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader("shaders/tint.psh", "Tinted", "ps_3_0"));
    EXPECT_NE(shader.GetConstantTable(), nullptr);
    // Loading again starts from nothing: one entry, one device object.
    ASSERT_TRUE(shader.LoadShader("shaders/swap.psh", "main", "ps_2_0"));
    EXPECT_EQ(GetRegisteredShaderCount(), 1u);
    EXPECT_EQ(Device().GetLivePixelShaderCount(), 1u);
    // The first load made ps1; reloading destroyed it and created ps2, which is why the destroy
    // log below lists ps1 before ps2.
    EXPECT_EQ(Name(shader), "ps2");

    shader.Release();
    EXPECT_EQ(shader.GetCode(), nullptr);
    EXPECT_EQ(shader.GetConstantTable(), nullptr);
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
    EXPECT_EQ(GetRegisteredShaderCount(), 0u);
    EXPECT_EQ(Device().GetLivePixelShaderCount(), 0u);
    EXPECT_EQ(Calls().Filter("DestroyPixelShader"),
              (std::vector<std::string>{"DestroyPixelShader ps1", "DestroyPixelShader ps2"}));
    // A second Release on an emptied shader is run only to show that it returns.
    shader.Release();
}

TEST_F(PixelShaderTest, SetDefaultsWritesTheDefaultsIntoTheRegisters)
{
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader("shaders/tint.psh", "Tinted", "ps_3_0"));
    float reg[4] = {9, 9, 9, 9};
    // Register 0 reads back as zeros before SetDefaults, so the later (0, 1, 0, 1) can only come
    // from the shader's default.
    ASSERT_EQ(Device().GetPixelShaderConstantF(0, reg, 1), D3D_OK);
    EXPECT_EQ(std::vector<float>(reg, reg + 4), (std::vector<float>{0, 0, 0, 0}));
    shader.SetDefaults();
    ASSERT_EQ(Device().GetPixelShaderConstantF(0, reg, 1), D3D_OK);
    EXPECT_EQ(std::vector<float>(reg, reg + 4), (std::vector<float>{0, 1, 0, 1}));
}

TEST_F(PixelShaderTest, DeviceShadersAreReleasedAndRecreatedTogether)
{
    CPixelShader tint, swap;
    ASSERT_TRUE(tint.LoadShader("shaders/tint.psh", "Tinted", "ps_3_0"));
    ASSERT_TRUE(swap.LoadShader("shaders/swap.psh", "main", "ps_2_0"));

    // Drops only the device objects; both registry entries stay, so the recreate call below knows
    // what to make.
    ReleaseDeviceShaders();
    EXPECT_EQ(tint.GetDeviceShader(), nullptr);
    EXPECT_EQ(swap.GetDeviceShader(), nullptr);
    EXPECT_EQ(GetRegisteredShaderCount(), 2u);
    EXPECT_EQ(Device().GetLivePixelShaderCount(), 0u);

    // Every entry is made again; one the device refuses logs and stays without.
    zqtest::LogCapture log;
    Device().InjectFailure(GfxCall::CreatePixelShader, D3DERR_OUTOFVIDEOMEMORY);
    RecreateDeviceShaders();
    EXPECT_TRUE(log.Contains("[graphics][3]: CreatePixelShader failed\n"));
    // The injected failure hits a single creation, so exactly one shader is left without an
    // object; which one is not checked.
    EXPECT_EQ((tint.GetDeviceShader() == nullptr) + (swap.GetDeviceShader() == nullptr), 1);
    EXPECT_EQ(Device().GetLivePixelShaderCount(), 1u);
    // The second pass makes only the missing object, so the live count becomes 2, not 3.
    RecreateDeviceShaders();
    EXPECT_NE(tint.GetDeviceShader(), nullptr);
    EXPECT_NE(swap.GetDeviceShader(), nullptr);
    EXPECT_EQ(Device().GetLivePixelShaderCount(), 2u);

    // Without a device there is nothing to make them on; a device dropped without
    // ReleaseDeviceShaders leaves objects that are only let go when the next one comes.
    CDirect3D::Instance().Release(false);
    RecreateDeviceShaders();
    // The object survives the dropped device with an empty device pointer; after CreateDevice the
    // new device counts 2 live objects and both shaders point at it.
    ASSERT_NE(tint.GetDeviceShader(), nullptr);
    EXPECT_EQ(tint.GetDeviceShader()->GetDevice(), nullptr);
    ASSERT_TRUE(CDirect3D::Instance().CreateDevice(0, 0, 0, false));
    EXPECT_EQ(Device().GetLivePixelShaderCount(), 2u);
    EXPECT_EQ(tint.GetDeviceShader()->GetDevice(), &Device());
    EXPECT_EQ(swap.GetDeviceShader()->GetDevice(), &Device());
}

TEST_F(PixelShaderTest, TheRendererDrawsWithTheTopShaderAndRemakesItWithANewDevice)
{
    CPixelShader tint;
    ASSERT_TRUE(tint.LoadShader("shaders/tint.psh", "Tinted", "ps_3_0"));
    CRenderer renderer;
    renderer.SetSourceResolution(1024, 768);
    ASSERT_TRUE(renderer.InitWindow(false, true, 1024, 768));
    const zq::misc::Poly<4> square = zq::misc::Poly4FromRect(zq::misc::Rect<float>(0, 0, 10, 10));
    const Color red(0xFFFF0000u);

    // Records one frame: a plain draw, a shader draw inside PushState/PopState and another plain
    // draw. It returns only the shader and draw calls.
    auto frame = [&] {
        Calls().Clear();
        EXPECT_TRUE(renderer.BeginScene());
        renderer.RenderFilledPoly4(square, red);
        renderer.PushState();
        renderer.SetPixelShader(&tint);
        renderer.RenderFilledPoly4(square, red);
        renderer.PopState();
        renderer.RenderFilledPoly4(square, red);
        renderer.EndScene();
        return CallsStartingWith({"SetPixelShader", "DrawPrimitiveUP"});
    };
    // Frames begin from the fixed-function stages; the shader is set for its draw only.
    const std::vector<std::string> first = {"SetPixelShader null", "DrawPrimitiveUP 4 2",
                                            "SetPixelShader ps1",  "DrawPrimitiveUP 4 2",
                                            "SetPixelShader null", "DrawPrimitiveUP 4 2"};
    EXPECT_EQ(frame(), first);

    // A full release takes the device objects; the next frame's new device brings them back.
    renderer.ReleaseDeviceResources(false);
    // ReleaseDeviceResources(false) has dropped the device and the shader's object, while the
    // registry entry stays for the next frame to remake.
    EXPECT_EQ(CDirect3D::Instance().GetDevice(), nullptr);
    EXPECT_EQ(tint.GetDeviceShader(), nullptr);
    EXPECT_EQ(GetRegisteredShaderCount(), 1u);
    const std::vector<std::string> drawn = frame();
    ASSERT_NE(tint.GetDeviceShader(), nullptr);
    EXPECT_EQ(tint.GetDeviceShader()->GetDevice(), &Device());
    // The new device's default states add one more SetPixelShader; its objects count from 1 again.
    std::vector<std::string> second = first;
    second.insert(second.begin(), "SetPixelShader null");
    EXPECT_EQ(drawn, second);

    // A shader whose device object is missing draws as no shader.
    ReleaseDeviceShaders();
    // With its object gone the shader draw sets no shader, so nothing separates the three
    // polygons. The result is one SetPixelShader null and a single draw of 6 triangles, at 2 per
    // filled Poly4.
    EXPECT_EQ(frame(), (std::vector<std::string>{"SetPixelShader null", "DrawPrimitiveUP 4 6"}));
}
