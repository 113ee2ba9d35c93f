#pragma once

// Shared by the clip suites: declared clips from XML text, on the particle suites' time tree,
// recording renderer and textures ("puff": 16 x 8; "blink": two frames of 50 ms).

#include "ClipsTestSupport.h"
#include "ParticleTestSupport.h"

#include "engine/anim/Clip.h"
#include "engine/anim/ClipsLoader.h"

#include <algorithm>

namespace cliptest {

using zq::graphics::Color;
using zq::misc::Vector;
using zq::platform::gfx::PretransformedVertex;
using zq::misc::anim::CClip;
using zq::misc::anim::CClipsLoader;

struct Extent
{
    float left, top, right, bottom;
};

inline Extent ExtentOf(const std::vector<zq::platform::gfx::PretransformedVertex>& v)
{
    if (v.empty())
        return Extent{0, 0, 0, 0};
    Extent e{v[0].x, v[0].y, v[0].x, v[0].y};
    for (const auto& p : v) {
        e.left = std::min(e.left, p.x);
        e.right = std::max(e.right, p.x);
        e.top = std::min(e.top, p.y);
        e.bottom = std::max(e.bottom, p.y);
    }
    return e;
}

class ClipTest : public particletest::ParticleSystemTest
{
protected:
    void TearDown() override
    {
        zq::misc::anim::SetLoadAllClipObjects(true);
        CClipsLoader::Instance()->Release();
        particletest::ParticleSystemTest::TearDown();
    }

    // Advances in frames of at most 50 ms, as the time manager caps a frame's step.
    void Run(int ms)
    {
        while (ms > 0) {
            const int step = ms < 50 ? ms : 50;
            Frame(step);
            ms -= step;
        }
    }

    // Declares the clips of the text (the body of a <Clips> element).
    void DeclareClips(const std::string& body)
    {
        const zqtest::Bytes image = zqtest::BuildImage(zqtest::Declarations(body));
        ASSERT_FALSE(image.empty());
        ASSERT_TRUE(CClipsLoader::Instance()->LoadDump(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    }
};

} // namespace cliptest
