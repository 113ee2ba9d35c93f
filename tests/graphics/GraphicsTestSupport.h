#pragma once

#include "engine/core/Log.h"
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/TextureManager.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/gfx/CallLog.h"
#include "engine/platform/gfx/recording/RecordingDevice.h"
#include "engine/platform/gfx/recording/RecordingDriver.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zqtest {

// The process-wide device on the recording backend, created windowed like the game's first one.
// Every test starts with a fresh device, an empty call log and no surfaces.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace zq::platform::gfx;
        m_PreviousBackend = CGfxDriver::GetDefaultBackend();
        CGfxDriver::SetDefaultBackend(Backend::Recording);
        CRecordingDriver::ResetSetup();
        zq::graphics::CDirect3D::Instance().Release(false);
        ASSERT_TRUE(zq::graphics::CDirect3D::Instance().CreateDevice(0, 0, 0, false));
    }

    void TearDown() override
    {
        zq::core::CTextureManager::DestroyInstance();
        zq::graphics::CDirect3D::Instance().Release(false);
        zq::platform::gfx::CRecordingDriver::ResetSetup();
        zq::platform::gfx::CGfxDriver::SetDefaultBackend(m_PreviousBackend);
    }

    static zq::platform::gfx::CGfxDevice& Device() { return *zq::graphics::CDirect3D::Instance().GetDevice(); }
    static zq::platform::gfx::CRecordingDevice& Recording()
    {
        return static_cast<zq::platform::gfx::CRecordingDevice&>(Device());
    }
    static zq::platform::gfx::CCallLog& Calls() { return *zq::platform::gfx::CRecordingDriver::Setup().log; }

    // The logged calls whose lines start with one of the prefixes, in order.
    static std::vector<std::string> CallsStartingWith(const std::vector<std::string>& prefixes)
    {
        std::vector<std::string> out;
        for (const std::string& line : Calls().Lines()) {
            for (const std::string& p : prefixes) {
                if (line.compare(0, p.size(), p) == 0) {
                    out.push_back(line);
                    break;
                }
            }
        }
        return out;
    }

private:
    zq::platform::gfx::Backend m_PreviousBackend = zq::platform::gfx::Backend::OpenGL;
};

} // namespace zqtest
