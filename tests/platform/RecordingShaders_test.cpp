/*
 * Tests the recording graphics backend's pixel shader path from start to finish. It covers
 * compiling text into a code buffer and a constant table, creating shader objects from that code,
 * binding them, and how they behave across resets, context loss and device teardown. Each test
 * gets a fresh driver and device from the fixture, and the recording setup is reset before and
 * after each test. Most checks pair a return code with lines filtered from the call log, so the
 * exact text the recording device logs is part of what is tested.
 */
#include "engine/platform/gfx/CallLog.h"
#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/gfx/recording/RecordingDevice.h"
#include "engine/platform/gfx/recording/RecordingDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zq::platform::gfx;

namespace {

// tint has a literal default of 0,1,0,1 and unset has none, so SetDefaults writes register 0 and
// leaves register 1 alone. The entry is named Tinted rather than main, so compiling has to map it
// onto main.
const std::string kTinted = "uniform vec4 tint = vec4(0.0, 1.0, 0.0, 1.0);\n"
                            "uniform float unset;\n"
                            "void Tinted() { gl_FragColor = tint * unset; }\n";

class RecordingShadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset runs before the driver is created, so the device made here records into a fresh
        // setup.
        CRecordingDriver::ResetSetup();
        m_Driver = CGfxDriver::Create(Backend::Recording);
        PresentParameters params;
        ASSERT_EQ(m_Driver->CreateDevice(nullptr, params, m_Device), D3D_OK);
    }
    void TearDown() override { CRecordingDriver::ResetSetup(); }

    CCallLog& Log() { return *CRecordingDriver::Setup().log; }
    // The downcast holds only because SetUp created the device through Backend::Recording. It
    // reaches test hooks such as FailNextCompile and GetShaderObjectCount.
    CRecordingDevice& Recording() { return static_cast<CRecordingDevice&>(*m_Device); }

    // Compiles and creates; null when either fails.
    CGfxPixelShader* Make(const std::string& text, const char* function = "Tinted",
                          const char* profile = "ps_3_0")
    {
        CGfxBuffer* code = nullptr;
        if (Failed(m_Device->CompileShader(text.data(), static_cast<uint32_t>(text.size()), function, profile,
                                           &code, nullptr, nullptr)))
            return nullptr;
        CGfxPixelShader* shader = nullptr;
        m_Device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), &shader);
        // The code buffer is released whether or not creation succeeded, so only the shader
        // pointer leaves the helper.
        code->Release();
        return shader;
    }

    std::unique_ptr<CGfxDriver> m_Driver;
    std::unique_ptr<CGfxDevice> m_Device;
};

} // namespace

TEST_F(RecordingShadersTest, CompileHandsOutCodeAndConstantsOrTheMessages)
{
    CGfxBuffer* code = nullptr;
    CGfxBuffer* errors = nullptr;
    CGfxConstantTable* constants = nullptr;
    ASSERT_EQ(m_Device->CompileShader(kTinted.data(), static_cast<uint32_t>(kTinted.size()), "Tinted",
                                      "ps_3_0", &code, &errors, &constants),
              D3D_OK);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(errors, nullptr);
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize()),
              "#version 120\n#define Tinted main\n#line 0\n" + kTinted);
    // The two constants are tint and unset, in declaration order.
    ASSERT_EQ(constants->GetConstants().size(), 2u);

    // The defaults go into the registers; a constant without one is left alone.
    const float seven[4] = {7, 7, 7, 7};
    // Register 1 is seeded with sevens so the check below can show that SetDefaults skipped the
    // constant that has no default.
    ASSERT_EQ(m_Device->SetPixelShaderConstantF(1, seven, 1), D3D_OK);
    EXPECT_EQ(constants->SetDefaults(m_Device.get()), D3D_OK);
    EXPECT_EQ(constants->SetDefaults(nullptr), D3DERR_INVALIDCALL);
    float registers[2][4] = {};
    ASSERT_EQ(m_Device->GetPixelShaderConstantF(0, registers[0], 2), D3D_OK);
    // Register 0 gets tint's default 0,1,0,1, and register 1 keeps its sevens because unset has no
    // initialiser.
    EXPECT_EQ(std::vector<float>(registers[0], registers[0] + 8),
              (std::vector<float>{0, 1, 0, 1, 7, 7, 7, 7}));
    code->Release();
    constants->Release();

    // The driver's messages, or the text side's, come back in the error buffer, with no code.
    Recording().FailNextCompile("0:3(1): error: syntax error");
    // The first pass compiles with ps_2_0 and gets the injected driver message. The second pass
    // uses an unknown profile, which the text side refuses before compiling.
    for (const char* want : {"0:3(1): error: syntax error", "unknown profile 'ps_9_9'"}) {
        const char* profile = std::strcmp(want, "unknown profile 'ps_9_9'") == 0 ? "ps_9_9" : "ps_2_0";
        EXPECT_EQ(m_Device->CompileShader(kTinted.data(), static_cast<uint32_t>(kTinted.size()), "Tinted",
                                          profile, &code, &errors, &constants),
                  E_FAIL);
        // code and constants still held the pointers released above, so these checks show that a
        // failed compile writes null into them.
        EXPECT_EQ(code, nullptr);
        EXPECT_EQ(constants, nullptr);
        ASSERT_NE(errors, nullptr);
        EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()), want);
        errors->Release();
    }
    // A null code output is refused. The short length of 4 still shows up in the log line below.
    EXPECT_EQ(m_Device->CompileShader(kTinted.data(), 4, "Tinted", "ps_2_0", nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    // Each compile is logged with its function, profile and text length. Failed ones add ' = ' and
    // the result in hex, and the successful one has no suffix.
    EXPECT_EQ(Log().Filter("CompileShader"),
              (std::vector<std::string>{
                  "CompileShader Tinted ps_3_0 " + std::to_string(kTinted.size()),
                  "CompileShader Tinted ps_2_0 " + std::to_string(kTinted.size()) + " = 80004005",
                  "CompileShader Tinted ps_9_9 " + std::to_string(kTinted.size()) + " = 80004005",
                  "CompileShader Tinted ps_2_0 4 = 8876086c"}));
}

TEST_F(RecordingShadersTest, ShadersAreBoundWithAReferenceAndRefusedFromOtherDevices)
{
    CGfxPixelShader* shader = Make(kTinted);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Recording().GetShaderObjectCount(), 1u);
    ASSERT_EQ(m_Device->SetPixelShader(shader), D3D_OK);
    // One reference comes from creation and one is held by the device while the shader is bound.
    EXPECT_EQ(shader->GetRefCount(), 2u);
    shader->Release();
    // Still bound, so still alive.
    EXPECT_EQ(m_Device->GetLivePixelShaderCount(), 1u);
    EXPECT_EQ(m_Device->GetPixelShader(), shader);

    std::unique_ptr<CGfxDevice> other;
    ASSERT_EQ(m_Driver->CreateDevice(nullptr, PresentParameters(), other), D3D_OK);
    // A shader created on m_Device is refused by another device, and the refusal is logged as a
    // failed SetPixelShader on ps1.
    EXPECT_EQ(other->SetPixelShader(shader), D3DERR_INVALIDCALL);

    // Unbinding drops the last reference, so the shader is destroyed, and the log shows exactly
    // one DestroyPixelShader.
    ASSERT_EQ(m_Device->SetPixelShader(nullptr), D3D_OK);
    EXPECT_EQ(m_Device->GetLivePixelShaderCount(), 0u);
    EXPECT_EQ(Log().Filter("SetPixelShader"),
              (std::vector<std::string>{"SetPixelShader ps1", "SetPixelShader ps1 = 8876086c",
                                        "SetPixelShader null"}));
    EXPECT_EQ(Log().Filter("DestroyPixelShader"), std::vector<std::string>{"DestroyPixelShader ps1"});

    // Creation refuses what it cannot take, and an injected failure makes nothing.
    CGfxPixelShader* none = nullptr;
    // Each of these is refused: null code, a zero length, and a NUL inside the given length.
    EXPECT_EQ(m_Device->CreatePixelShader(nullptr, 4, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->CreatePixelShader("void main() {}", 0, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->CreatePixelShader("a\0b", 3, &none), D3DERR_INVALIDCALL);
    m_Device->InjectFailure(GfxCall::CreatePixelShader, D3DERR_OUTOFVIDEOMEMORY);
    // The 14-byte text is valid, so the only reason left to fail is the injected result, which
    // comes back as is.
    EXPECT_EQ(m_Device->CreatePixelShader("void main() {}", 14, &none), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(m_Device->GetLivePixelShaderCount(), 0u);
    const float four[4] = {};
    // A range of two registers starting at 31 is refused, and so is a null data pointer.
    EXPECT_EQ(m_Device->SetPixelShaderConstantF(31, four, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetPixelShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);
}

TEST_F(RecordingShadersTest, ShadersSurviveResetsAndAreRebuiltAfterAFullLoss)
{
    CGfxPixelShader* shader = Make(kTinted);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(m_Device->SetPixelShader(shader), D3D_OK);
    const float one[4] = {1, 1, 1, 1};
    ASSERT_EQ(m_Device->SetPixelShaderConstantF(0, one, 1), D3D_OK);

    // A reset unbinds the shader and clears the registers but keeps the shader's object.
    ASSERT_EQ(m_Device->Reset(PresentParameters()), D3D_OK);
    EXPECT_EQ(m_Device->GetPixelShader(), nullptr);
    float reg[4] = {9, 9, 9, 9};
    ASSERT_EQ(m_Device->GetPixelShaderConstantF(0, reg, 1), D3D_OK);
    EXPECT_EQ(reg[0], 0.0f);
    EXPECT_EQ(Recording().GetShaderObjectCount(), 1u);
    // The backend object number stays 1, which shows the reset kept the object rather than
    // rebuilding it.
    EXPECT_EQ(shader->Backend().object, 1u);

    // A lost context takes the object along; the reset builds it again.
    m_Device->SimulateDeviceLoss(0, true);
    // After the simulated loss the device reports that it needs a reset before it can be used.
    ASSERT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(m_Device->Reset(PresentParameters()), D3D_OK);
    // The reset after the loss builds a second backend object, and the shader now points at it.
    EXPECT_EQ(Recording().GetShaderObjectCount(), 2u);
    EXPECT_EQ(shader->Backend().object, 2u);

    // A shader that outlives its device is cut loose and can still be let go.
    m_Device.reset();
    // Once the device is destroyed the shader no longer reports a device, yet its last Release is
    // still allowed.
    EXPECT_EQ(shader->GetDevice(), nullptr);
    shader->Release();
}
