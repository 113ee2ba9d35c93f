#pragma once

// Shared by the particle system suites: a fresh time tree on a fake clock, declarations made in
// memory, a scripted generator and a renderer on the recording device.

#include "graphics/GraphicsTestSupport.h"

#include "engine/anim/ParticleRandom.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticlesLoader.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/graphics/FillRateMeter.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/platform/sys/Clock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace particletest {

using namespace zq::graphics;
using zq::core::CTimeManager;
using zq::core::CTimer;
using zq::misc::Vector;
using zq::platform::gfx::PretransformedVertex;
using Name = zq::String<char, 88>;
using PS = CParticleSystem;

inline constexpr float kPi = 3.14159265f;

// Draws handed out in order by the scripted generator; 0 once they run out.
inline std::deque<float> g_Draws;
inline int g_DrawCount = 0;

inline float ScriptedDraw()
{
    ++g_DrawCount;
    if (g_Draws.empty())
        return 0.0f;
    const float v = g_Draws.front();
    g_Draws.pop_front();
    return v;
}

inline void Script(std::initializer_list<float> draws)
{
    g_Draws.assign(draws.begin(), draws.end());
    g_DrawCount = 0;
    CParticleRandom::SetGenerator(ScriptedDraw);
}

// A declaration that emits still, white, size-1 particles of one second from a point at (0, 0).
inline ParticleRecord Decl(const char* id)
{
    ParticleRecord r;
    r.id = Name(id);
    r.lifeTimeMax = r.lifeTimeMin = 1000;
    r.maxLifeParticles = 512;
    r.emission = 10;
    r.flags = PS::FlagBurst;
    r.emiterType = 2;
    r.size[0] = r.size[1] = r.size[2] = 1;
    r.varColor = r.baseVarColor = Color(0, 0, 0, 0);
    return r;
}

// Declares the records through the cache reader, as the game's cache would.
inline void Declare(std::vector<ParticleRecord> records)
{
    std::sort(records.begin(), records.end(),
              [](const ParticleRecord& a, const ParticleRecord& b) { return std::strcmp(a.id.c_str(), b.id.c_str()) < 0; });
    std::vector<uint8_t> image(CParticlesLoader::kHeaderSize + records.size() * sizeof(ParticleRecord));
    const uint32_t header[2] = {CParticlesLoader::kTag, static_cast<uint32_t>(records.size())};
    std::memcpy(image.data(), header, sizeof(header));
    if (!records.empty())
        std::memcpy(image.data() + CParticlesLoader::kHeaderSize, records.data(), records.size() * sizeof(ParticleRecord));
    ASSERT_TRUE(CParticlesLoader::Instance().LoadDump(image.data(), image.size()));
}

class ParticleSystemTest : public zqtest::RecordingDeviceTest {
protected:
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        CTimeManager::DestroyInstance();
        CTimeManager::Instance();
        Frame(20.0);
        CParticleRandom::SetGenerator(nullptr);
        CParticleRandom::SetState(CParticleRandom::kInitialState);
        CFillRateMeter::Instance().Reset();
    }

    void TearDown() override
    {
        CParticleRandom::SetGenerator(nullptr);
        CParticleRandom::SetState(CParticleRandom::kInitialState);
        CParticlesLoader::Instance().Release();
        CFillRateMeter::Instance().Reset();
        m_Renderer.reset();
        zqtest::RecordingDeviceTest::TearDown();
        CTimeManager::DestroyInstance();
    }

    void Frame(double ms)
    {
        m_Clock.Advance(ms);
        CTimeManager::Instance().Update();
    }

    static CTimer* NewTimer() { return CTimeManager::Instance().AttachTimer(nullptr); }

    // A system loaded from the one declaration, on a timer of its own.
    std::unique_ptr<PS> Load(const ParticleRecord& record)
    {
        Declare({record});
        auto ps = std::make_unique<PS>(NewTimer());
        EXPECT_TRUE(ps->LoadById(record.id));
        return ps;
    }

    // A renderer whose design units are window pixels, and the texture "puff": a 16 x 8 frame in the
    // top-left quarter of a 32 x 16 surface; "blink" shows that quarter and the next for 50 ms each.
    void MakeRenderer()
    {
        m_Renderer = std::make_unique<CRenderer>();
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        ASSERT_TRUE(m_Renderer->BeginScene());
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n<surfaces>\n"
            "<surface path=\"p/puff.png\" width=\"32\" height=\"16\"/></surfaces>\n"
            "<group><image id=\"puff\" path=\"p/puff.png\"><part rect_w=\"16\" rect_h=\"8\"/></image>"
            "<image id=\"blink\" path=\"p/puff.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\" frame_delay=\"50 50\" frame_map=\"0 1\">"
            "<part rect_w=\"16\" rect_h=\"8\"/><part rect_x=\"16\" rect_w=\"16\" rect_h=\"8\"/></image></group>"
            "</resources>\n";
        ASSERT_TRUE(m_Textures.LoadXml(xml.data(), xml.size()));
        zq::core::CTextureManager::Instance().BuildFromDump(m_Textures);
        ASSERT_NE(zq::core::CTextureManager::Instance().GetItem("puff"), nullptr);
    }

    // The vertices that reached the device since the last call.
    std::vector<PretransformedVertex> Vertices()
    {
        m_Renderer->Flush();
        std::vector<PretransformedVertex> out;
        for (const auto& draw : Calls().Draws())
            out.insert(out.end(), draw.vertices.begin(), draw.vertices.end());
        Calls().Clear();
        return out;
    }

    zq::platform::FakeClock m_Clock{1000.0};
    std::unique_ptr<CRenderer> m_Renderer;
    CTexturesLoader m_Textures;
};

} // namespace particletest
