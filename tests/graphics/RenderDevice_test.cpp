/*
 * Drives the render layer that batches vertices between BeginScene and EndScene on a recording
 * device, whose call log shows what reaches the driver. The batching cases check when a draw is
 * merged, flushed, split at the batch limit or refused. Later tests cover the full state resend
 * after a reset, keeping textures alive while a pending batch needs them, the query wait at the
 * end of a frame, a failed BeginScene, the one-frame snapshot flag, render targets with clears and
 * the adapter mode list. The fixture makes the layer with SetupDevice plus two 4 x 4 managed
 * textures, which the call log names tex1 and tex2.
 */
#include "GraphicsTestSupport.h"

#include "engine/graphics/RenderDevice.h"

#include <functional>
#include <memory>

using namespace zq::graphics;
using namespace zq::platform::gfx;

namespace {

// Vertex i gets x = marker + i, so vertices can be traced in the recorded draw; 3 vertices with
// marker 100 have x of 100, 101 and 102.
std::vector<Vertex> Vertices(uint32_t count, float marker = 0.0f)
{
    std::vector<Vertex> v(count);
    for (uint32_t i = 0; i < count; ++i)
        v[i].x = marker + static_cast<float>(i);
    return v;
}

class RenderDeviceTest : public zqtest::RecordingDeviceTest {
protected:
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        m_Render = std::make_unique<CRenderDevice>();
        // SetupDevice runs before the textures are created, so m_A and m_B get the first two
        // texture ids; a texture a test creates later becomes tex3.
        ASSERT_TRUE(m_Render->SetupDevice());
        ASSERT_EQ(Device().CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_A), D3D_OK);
        ASSERT_EQ(Device().CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_B), D3D_OK);
    }
    void TearDown() override
    {
        // The layer goes first, so any reference it still holds on a texture is dropped before the
        // test's own references and the device.
        m_Render.reset();
        // A test that releases a texture itself nulls the pointer, so it is not released twice
        // here.
        if (m_A)
            m_A->Release();
        if (m_B)
            m_B->Release();
        zqtest::RecordingDeviceTest::TearDown();
    }

public:
    // Open to the cases' lambdas.
    void Draw(uint32_t type, const std::vector<Vertex>& v)
    {
        // The vertex count is cut to 32 bits; every case stays far below that.
        m_Render->DrawVertices(type, v.data(), static_cast<uint32_t>(v.size()));
    }

    std::unique_ptr<CRenderDevice> m_Render;
    CGfxTexture* m_A = nullptr; // "tex1" in the call log
    CGfxTexture* m_B = nullptr; // "tex2"
};

} // namespace

TEST_F(RenderDeviceTest, BatchingEdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(RenderDeviceTest&)> draw;
        // Texture, blend and draw calls from after BeginScene to the end of the frame.
        std::vector<std::string> calls;
        // Vertices still waiting when the frame ends.
        uint32_t kept;
    };
    const auto quad = Vertices(6);
    // In the log, DrawPrimitiveUP shows the primitive type (4 for the triangle lists, 2 for the
    // line lists here) and then the primitive count. kept is read before EndScene, which flushes
    // the rest. A batch holds 6000 vertices: 7000 in one call draws 6000 as 2000 triangles and
    // keeps 1000, which EndScene draws as 333 triangles, the stray vertex dropped.
    const Case cases[] = {
        {"two quads with the same texture, blend and shader make one draw of 4 triangles",
         [&](RenderDeviceTest& t) {
             for (int i = 0; i < 2; ++i) {
                 // Setting the same shader, blend and texture on each pass must not break the
                 // batch; only the first SetTexture reaches the device.
                 t.m_Render->SetPixelShader(nullptr);
                 t.m_Render->SetBlendMode(BlendNormal);
                 t.m_Render->SetTexture(0, t.m_A);
                 t.Draw(D3DPT_TRIANGLELIST, quad);
             }
         },
         {"SetTexture 0 tex1", "DrawPrimitiveUP 4 4"},
         12},
        {"a blend change undone before the next draw costs nothing",
         [&](RenderDeviceTest& t) {
             t.m_Render->SetTexture(0, t.m_A);
             t.Draw(D3DPT_TRIANGLELIST, quad);
             // The layer compares state only at the next draw, so a change undone before it sends
             // no blend state and keeps a single batch.
             t.m_Render->SetBlendMode(BlendAdditive);
             t.m_Render->SetBlendMode(BlendNormal);
             t.Draw(D3DPT_TRIANGLELIST, quad);
         },
         {"SetTexture 0 tex1", "DrawPrimitiveUP 4 4"},
         12},
        {"a line after triangles flushes the triangles first",
         [&](RenderDeviceTest& t) {
             t.Draw(D3DPT_TRIANGLELIST, quad);
             // A different primitive type cannot share the batch: the 6 triangle vertices are
             // drawn as 2 triangles and the 2 line vertices stay pending.
             t.Draw(D3DPT_LINELIST, Vertices(2));
         },
         {"DrawPrimitiveUP 4 2", "DrawPrimitiveUP 2 1"},
         2},
        {"7000 vertices into an empty batch draw 6000 and keep 1000",
         [&](RenderDeviceTest& t) { t.Draw(D3DPT_TRIANGLELIST, Vertices(7000)); },
         {"DrawPrimitiveUP 4 2000", "DrawPrimitiveUP 4 333"},
         1000},
        {"6 vertices onto 5997: the first triangle completes the batch, the second starts the next",
         [&](RenderDeviceTest& t) {
             // 5997 vertices plus the quad's first 3 fill the 6000-vertex batch exactly, so it is
             // drawn as 2000 triangles; the last 3 start the next batch, drawn as 1 triangle at
             // EndScene.
             t.Draw(D3DPT_TRIANGLELIST, Vertices(5997));
             t.Draw(D3DPT_TRIANGLELIST, quad);
         },
         {"DrawPrimitiveUP 4 2000", "DrawPrimitiveUP 4 1"},
         3},
        {"an unknown blend mode leaves the device's blend factors as they were",
         [&](RenderDeviceTest& t) {
             t.m_Render->SetBlendMode(BlendAdditive);
             t.Draw(D3DPT_TRIANGLELIST, quad);
             // An unlisted mode still ends the pending batch, giving two draws of 2, but sends no
             // factor states, so the device keeps the additive pair.
             t.m_Render->SetBlendMode(static_cast<BlendModes>(7));
             t.Draw(D3DPT_TRIANGLELIST, quad);
         },
         {"SetRenderState 19 5", "SetRenderState 20 2", "DrawPrimitiveUP 4 2", "DrawPrimitiveUP 4 2"},
         6},
        {"BlendNone replaces the destination",
         [&](RenderDeviceTest& t) {
             // BlendNone sends its own pair of values for states 19 and 20, different from the
             // additive pair above.
             t.m_Render->SetBlendMode(BlendNone);
             t.Draw(D3DPT_TRIANGLELIST, quad);
         },
         {"SetRenderState 19 2", "SetRenderState 20 1", "DrawPrimitiveUP 4 2"},
         6},
        {"another texture breaks the batch",
         [&](RenderDeviceTest& t) {
             t.m_Render->SetTexture(0, t.m_A);
             t.Draw(D3DPT_TRIANGLELIST, quad);
             // A new texture flushes the pending triangles before it is bound, so each texture's
             // draw follows its own SetTexture.
             t.m_Render->SetTexture(0, t.m_B);
             t.Draw(D3DPT_TRIANGLELIST, quad);
         },
         {"SetTexture 0 tex1", "DrawPrimitiveUP 4 2", "SetTexture 0 tex2", "DrawPrimitiveUP 4 2"},
         6},
        {"a stage state set to what the device has keeps the batch",
         [&](RenderDeviceTest& t) {
             t.Draw(D3DPT_TRIANGLELIST, quad);
             // The layer tracks the stage states it has sent, so setting a slot to its current
             // value causes no flush.
             t.m_Render->SetStageState(0, CRenderDevice::SlotMagFilter, D3DTEXF_LINEAR);
             t.Draw(D3DPT_TRIANGLELIST, quad);
         },
         {"DrawPrimitiveUP 4 4"},
         12},
        {"a draw ending inside a triangle does not pair its last vertex with the next draw",
         [&](RenderDeviceTest& t) {
             // 4 vertices make one triangle and a leftover. The leftover is dropped, so 6 vertices
             // are kept and the second draw's first vertex lands at index 3.
             t.Draw(D3DPT_TRIANGLELIST, Vertices(4));
             t.Draw(D3DPT_TRIANGLELIST, Vertices(3, 100.0f));
         },
         {"DrawPrimitiveUP 4 2"},
         6},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_Render->BeginScene());
        // Cleared after BeginScene so the state sends at the start of a frame are left out of each
        // case's compared calls.
        Calls().Clear();
        c.draw(*this);
        EXPECT_EQ(m_Render->GetVertexCount(), c.kept);
        m_Render->EndScene();
        EXPECT_EQ(CallsStartingWith({"DrawPrimitiveUP", "SetTexture 0", "SetRenderState 19", "SetRenderState 20"}),
                  c.calls);
        // Only for this case are the drawn vertices read: index 3 must be the second draw's first
        // vertex, whose x is 100.
        if (std::string(c.name).find("inside a triangle") != std::string::npos) {
            ASSERT_EQ(Calls().Draws().size(), 1u);
            EXPECT_EQ(Calls().Draws()[0].vertices[3].x, 100.0f);
        }
    }
}

TEST_F(RenderDeviceTest, FirstFrameAfterAResetSendsEveryState)
{
    m_Render->SetBlendMode(BlendAdditive);
    // Neither change may survive the reset: stage 1's colour op is expected back at its default,
    // and the blend factors at their default pair rather than the additive one.
    m_Render->SetStageState(1, CRenderDevice::SlotColorOp, D3DTOP_MODULATE);
    ASSERT_TRUE(m_Render->BeginScene());
    Draw(D3DPT_TRIANGLELIST, Vertices(3));
    m_Render->EndScene();

    // The simulated loss leaves the device needing a reset; BeforeReset lets go of what the layer
    // holds before CreateDevice and SetupDevice make it usable again.
    Device().SimulateDeviceLoss(0, false);
    EXPECT_EQ(Device().TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    m_Render->BeforeReset();
    ASSERT_TRUE(CDirect3D::Instance().CreateDevice(0, 0, 0, false));
    ASSERT_TRUE(m_Render->SetupDevice());
    Calls().Clear();
    ASSERT_TRUE(m_Render->BeginScene());

    // Every managed slot of both stages, the textures, the render target and the blend factors,
    // with the defaults back in place.
    std::vector<std::string> expected;
    for (int stage = 0; stage < 2; ++stage) {
        // Stage 0 defaults to MODULATE and stage 1 to DISABLE in both op slots (1 and 4), whatever
        // was set before the loss.
        const uint32_t op = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        for (const std::string& line :
             {"SetTextureStageState %d 1 " + std::to_string(op), std::string("SetTextureStageState %d 2 2"),
              std::string("SetTextureStageState %d 3 0"), "SetTextureStageState %d 4 " + std::to_string(op),
              std::string("SetTextureStageState %d 5 2"), std::string("SetTextureStageState %d 6 0"),
              std::string("SetTextureStageState %d 11 0"), std::string("SetSamplerState %d 1 3"),
              std::string("SetSamplerState %d 2 3"), std::string("SetSamplerState %d 5 2"),
              std::string("SetSamplerState %d 6 2"), std::string("SetSamplerState %d 7 0"),
              std::string("SetTexture %d null")}) {
            std::string l = line;
            // Each template's %d becomes the stage number, so the expected list is stage 0's 13
            // lines followed by stage 1's.
            l.replace(l.find("%d"), 2, std::to_string(stage));
            expected.push_back(l);
        }
    }
    // After both stages the render target goes back to the back buffer, and the blend-factor
    // states 19 and 20 are sent last.
    expected.push_back("SetRenderTarget 0 backbuffer");
    expected.push_back("SetRenderState 19 5");
    expected.push_back("SetRenderState 20 6");
    EXPECT_EQ(CallsStartingWith({"SetTextureStageState", "SetSamplerState", "SetTexture", "SetRenderTarget",
                                 "SetRenderState"}),
              expected);
    m_Render->EndScene();
}

TEST_F(RenderDeviceTest, TexturesReleasedByTheirOwnersStayAliveForThePendingBatch)
{
    ASSERT_TRUE(m_Render->BeginScene());
    Calls().Clear();
    // Drawn, pending, then let go of by its owner.
    m_Render->SetTexture(0, m_A);
    // tex1 is in the pending batch when its owner lets go. The layer's own reference keeps it
    // alive until the switch to tex2 has flushed that batch, and only then does its destroy appear
    // in the log.
    Draw(D3DPT_TRIANGLELIST, Vertices(6));
    m_A->Release();
    m_A = nullptr;
    // Only asked for, let go of, then drawn.
    m_Render->SetTexture(0, m_B);
    // tex2 is let go of before any draw uses it. It stays bound past EndScene and is destroyed
    // only when the next BeginScene sets stage 0 to null.
    m_B->Release();
    m_B = nullptr;
    Draw(D3DPT_TRIANGLELIST, Vertices(6));
    m_Render->EndScene();
    EXPECT_EQ(Device().GetLiveTextureCount(), 1u); // tex2 is still bound
    ASSERT_TRUE(m_Render->BeginScene());
    m_Render->EndScene();

    EXPECT_EQ(CallsStartingWith({"DrawPrimitiveUP", "SetTexture 0", "DestroyTexture"}),
              (std::vector<std::string>{"SetTexture 0 tex1", "DrawPrimitiveUP 4 2", "SetTexture 0 tex2",
                                        "DestroyTexture tex1", "DrawPrimitiveUP 4 2", "SetTexture 0 null",
                                        "DestroyTexture tex2"}));
    EXPECT_EQ(Device().GetLiveTextureCount(), 0u);
}

TEST_F(RenderDeviceTest, RefusesStagesSlotsAndPrimitiveTypesItDoesNotManage)
{
    zqtest::LogCapture log;
    ASSERT_TRUE(m_Render->BeginScene());
    // Only stages 0 and 1 are managed, so stage 2 is refused and stage 0 stays empty, as
    // GetTexture(0) shows below.
    m_Render->SetTexture(2, m_A);
    m_Render->SetStageState(0, 25, 1);
    m_Render->SetStageState(2, CRenderDevice::SlotColorOp, 1);
    const auto v = Vertices(6);
    // Types 0 and 7 are both refused. The log is checked for type 7, whose stride of 32 is the
    // engine's vertex size.
    m_Render->DrawVertices(0, v.data(), 6);
    m_Render->DrawVertices(7, v.data(), 6);
    // A stride of 0 is refused, and the log line carries both the primitive type and the stride.
    m_Render->Append(D3DPT_TRIANGLELIST, v.data(), 6, kVertexFormat, 0);
    // Every refused draw leaves the batch empty, so EndScene has nothing to draw.
    EXPECT_EQ(m_Render->GetVertexCount(), 0u);
    EXPECT_EQ(m_Render->GetTexture(0), nullptr);
    m_Render->EndScene();
    EXPECT_TRUE(Calls().Draws().empty());
    const std::string text = log.Content();
    EXPECT_NE(text.find("texture stage 2 is not managed"), std::string::npos);
    EXPECT_NE(text.find("stage state 25 of stage 0 is not managed"), std::string::npos);
    EXPECT_NE(text.find("stage state 1 of stage 2 is not managed"), std::string::npos);
    EXPECT_NE(text.find("draw of primitive type 7 with a vertex stride of 32 refused"), std::string::npos);
    EXPECT_NE(text.find("draw of primitive type 4 with a vertex stride of 0 refused"), std::string::npos);
}

TEST_F(RenderDeviceTest, EndSceneWaitsForTheCardAndGivesUpQueriesThatCannotBeMade)
{
    // The recording query answers "pending" for its first 3 polls, so EndScene polls 4 times after
    // Present before it returns.
    Recording().SetQueryPendingPolls(3);
    ASSERT_TRUE(m_Render->BeginScene());
    Calls().Clear();
    m_Render->EndScene();
    EXPECT_EQ(CallsStartingWith({"EndScene", "CreateQuery", "Issue", "Present", "GetData"}),
              (std::vector<std::string>{"EndScene", "CreateQuery 8", "Issue 1", "Present", "GetData 1 = 1",
                                        "GetData 1 = 1", "GetData 1 = 1", "GetData 1"}));

    // A failed present is not waited for.
    Device().InjectFailure(GfxCall::Present, D3DERR_DEVICELOST);
    ASSERT_TRUE(m_Render->BeginScene());
    Calls().Clear();
    m_Render->EndScene();
    EXPECT_TRUE(CallsStartingWith({"GetData"}).empty());

    // A query that cannot be made is never asked for again.
    zqtest::LogCapture log;
    // The failed creation is logged once with its result code and the query is marked unsupported.
    // The second frame therefore makes no new attempt but still presents.
    Device().InjectFailure(GfxCall::CreateQuery, D3DERR_NOTAVAILABLE);
    Calls().Clear();
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(m_Render->BeginScene());
        m_Render->EndScene();
    }
    EXPECT_FALSE(m_Render->IsQuerySupported());
    EXPECT_EQ(CallsStartingWith({"CreateQuery"}), std::vector<std::string>{"CreateQuery 8 = 8876086a"});
    EXPECT_TRUE(log.Contains("[graphics][2]: Create query failed, result: 8876086a"));
    EXPECT_EQ(CallsStartingWith({"Present"}).size(), 2u);
}

TEST_F(RenderDeviceTest, FailedBeginSceneIsReportedAndSkipsTheFrame)
{
    zqtest::LogCapture log;
    // BeginScene returns false, sends no clear or texture reset, and logs the result code.
    Device().InjectFailure(GfxCall::BeginScene, D3DERR_DEVICELOST);
    Calls().Clear();
    EXPECT_FALSE(m_Render->BeginScene());
    EXPECT_TRUE(CallsStartingWith({"Clear", "SetTexture"}).empty());
    EXPECT_TRUE(log.Contains("[graphics][0]: Begin scene failed, result: 88760868"));
}

TEST_F(RenderDeviceTest, SnapshotFlagLastsOneFrame)
{
    // The flag stays set through the frame it is taken for and is cleared at EndScene.
    m_Render->RequestSnapshot();
    EXPECT_TRUE(m_Render->IsSnapshotRequested());
    ASSERT_TRUE(m_Render->BeginScene());
    EXPECT_TRUE(m_Render->IsSnapshotRequested());
    m_Render->EndScene();
    EXPECT_FALSE(m_Render->IsSnapshotRequested());
}

TEST_F(RenderDeviceTest, RenderTargetAndClearGoToTheDevice)
{
    CGfxTexture* target = nullptr;
    ASSERT_EQ(Device().CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    ASSERT_TRUE(m_Render->BeginScene());
    Calls().Clear();
    // The target is tex3. The triangle drawn after the switch is still pending when ClearTarget
    // goes straight to the device, so Clear precedes that draw in the log, and switching back to
    // the back buffer flushes it.
    m_Render->SetRenderTarget(target);
    Draw(D3DPT_TRIANGLELIST, Vertices(3));
    zq::graphics::Color c(10, 20, 30);
    c.r = 300; // clamped when packed
    // Colour (10, 20, 30) with r forced to 300 packs to ffff141e: alpha ff, red clamped to ff,
    // then 0x14 and 0x1e.
    m_Render->ClearTarget(c);
    m_Render->SetRenderTarget(nullptr);
    Draw(D3DPT_TRIANGLELIST, Vertices(3));
    m_Render->EndScene();
    EXPECT_EQ(CallsStartingWith({"SetRenderTarget", "Clear", "DrawPrimitiveUP"}),
              (std::vector<std::string>{"SetRenderTarget 0 tex3", "Clear 0 1 ffff141e", "DrawPrimitiveUP 4 1",
                                        "SetRenderTarget 0 backbuffer", "DrawPrimitiveUP 4 1"}));
    // The layer's references must not keep the target from a reset.
    target->Release();
    // With the test's reference gone, BeforeReset must drop the layer's references too, so that
    // the device Reset below succeeds.
    m_Render->BeforeReset();
    CDirect3D::Instance().Release(true);
    EXPECT_EQ(Device().Reset(PresentParameters()), D3D_OK);
}

TEST(RenderDeviceModes, EveryModeOfTheAdapterOncePerRefreshRate)
{
    using namespace zq::platform::gfx;
    // The default backend is switched to recording and restored at the end, since this test has no
    // fixture to do it.
    const Backend previous = CGfxDriver::GetDefaultBackend();
    CGfxDriver::SetDefaultBackend(Backend::Recording);
    CRecordingDriver::ResetSetup();
    // The 0 x 0 entry is expected to be skipped, and both 800 x 600 entries kept, one per refresh
    // rate.
    CRecordingDriver::Setup().modes = {{800, 600, 60, D3DFMT_X8R8G8B8},
                                       {800, 600, 75, D3DFMT_X8R8G8B8},
                                       {0, 0, 0, D3DFMT_X8R8G8B8},
                                       {1024, 768, 60, D3DFMT_X8R8G8B8}};
    // The device is remade so that it enumerates the modes set up just above.
    CDirect3D::Instance().Release(false);
    ASSERT_TRUE(CDirect3D::Instance().CreateDevice(0, 0, 0, false));
    auto render = std::make_unique<CRenderDevice>();
    std::vector<Resolution> modes{Resolution(1, 2, false)};
    EXPECT_TRUE(render->EnumerateModes(modes));
    // One entry was already in the vector, so 3 adapter modes make 4.
    ASSERT_EQ(modes.size(), 4u); // appended to what was there
    const int expected[3][2] = {{800, 600}, {800, 600}, {1024, 768}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(modes[i + 1].Width, expected[i][0]);
        EXPECT_EQ(modes[i + 1].Height, expected[i][1]);
        EXPECT_TRUE(modes[i + 1].Bpp32);
    }
    CDirect3D::Instance().Release(false);
    CRecordingDriver::ResetSetup();
    CGfxDriver::SetDefaultBackend(previous);
}
