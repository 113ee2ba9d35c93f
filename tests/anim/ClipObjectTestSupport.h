#pragma once

// Shared by the clip object suites: a time tree on a fake clock, object descriptions made in
// memory, and a probe kind that records what the timeline applies to it.

#include "engine/anim/ClipObject.h"
#include "engine/anim/ClipTypeData.h"
#include "engine/anim/PathObject.h"
#include "engine/core/TimeManager.h"
#include "engine/platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace cliptest {

using zq::graphics::Color;
using zq::misc::Poly;
using zq::misc::Vector;
using zq::misc::anim::CClipObject;
using zq::misc::anim::ClipObjectBase;
using zq::misc::anim::CPathObject;
using KeyPoint = ClipObjectBase::KeyPoint;

inline KeyPoint Key(int time, float x, float y = 0.0f, bool interpolate = true, uint32_t custom = 0)
{
    KeyPoint k;
    k.time = time;
    k.x = x;
    k.y = y;
    k.color = Color();
    k.customFlags = custom;
    k.interpolate = interpolate ? 1 : 0;
    return k;
}

// One object description laid out as the clips image holds it, kept alive by the holder.
class Description
{
public:
    explicit Description(uint32_t kind, const std::vector<KeyPoint>& keys = {},
                         const std::vector<std::pair<int, std::string>>& sounds = {}, const void* typeData = nullptr,
                         size_t typeSize = 0)
    {
        ClipObjectBase head;
        head.kind = kind;
        head.id = zq::String<char, 88>("object");
        head.visible = 1;
        head.keyCount = static_cast<uint8_t>(keys.size());
        head.soundCount = static_cast<uint8_t>(sounds.size());
        if (!typeData && kind != ClipObjectBase::KindPath && ClipObjectBase::GetFixedTypeDataSize(kind) > 0)
            typeSize = ClipObjectBase::GetFixedTypeDataSize(kind);
        const size_t size = sizeof(head) + typeSize + keys.size() * sizeof(KeyPoint) +
                            sounds.size() * sizeof(ClipObjectBase::SoundPoint);
        head.size = static_cast<uint32_t>(size);
        m_Bytes.reset(new uint64_t[(size + 4 + 7) / 8]());
        uint8_t* p = reinterpret_cast<uint8_t*>(m_Bytes.get());
        std::memcpy(p, &head, sizeof(head));
        if (typeData)
            std::memcpy(p + sizeof(head), typeData, typeSize);
        else if (typeSize)
            std::memset(p + sizeof(head), 0, typeSize);
        if (!keys.empty())
            std::memcpy(p + sizeof(head) + typeSize, keys.data(), keys.size() * sizeof(KeyPoint));
        auto* soundPoints = reinterpret_cast<ClipObjectBase::SoundPoint*>(p + sizeof(head) + typeSize +
                                                                         keys.size() * sizeof(KeyPoint));
        for (size_t i = 0; i < sounds.size(); ++i) {
            new (&soundPoints[i]) ClipObjectBase::SoundPoint();
            soundPoints[i].key = sounds[i].first;
            soundPoints[i].id = zq::String<char, 88>(sounds[i].second.c_str());
        }
    }

    ClipObjectBase* Get() { return reinterpret_cast<ClipObjectBase*>(m_Bytes.get()); }

private:
    std::unique_ptr<uint64_t[]> m_Bytes;
};

// A kind that keeps what the setters give it and counts the keys applied.
class Probe : public CClipObject
{
public:
    using CClipObject::CClipObject;

    void Draw(zq::graphics::CRenderer*) const override {}
    Vector<float> GetPos() const override { return pos; }
    void DoSetPos(const Vector<float>& p) override
    {
        pos = p;
        positions.push_back(p.x);
    }
    void SetPoly(const Poly<4>& p) override { poly = p; }
    Poly<4> GetPoly() const override { return poly; }
    void ResetPoly() override {}
    void SetAngle(float a) override { angle = a; }
    float GetAngle() const override { return angle; }
    void SetColor(const Color& c) override { color = c; }
    Color GetColor() const override { return color; }
    void SetAdditiveBlend(bool a) override { additive = a; }
    bool IsAdditiveBlend() const override { return additive; }
    uint32_t GetFlipFlags() const override { return flip; }
    void SetFlipFlags(uint32_t f) override { flip = f; }
    uint32_t GetCustomFlags() const override { return custom; }
    void SetCustomFlags(uint32_t f) override { custom = f; }
    const char* GetType() const override { return "probe"; }
    CClipObject* Clone() const override { return new Probe(*this); }

    Vector<float> pos;
    Poly<4> poly;
    float angle = 0;
    Color color;
    bool additive = false;
    uint32_t flip = 0;
    uint32_t custom = 0;
    // x of every position applied, in order.
    std::vector<float> positions;
};

// A fresh time tree on a fake clock for every test.
class ClipTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::core::CTimeManager::DestroyInstance();
        zq::core::CTimeManager::Instance();
        Frame(20.0);
    }

    void TearDown() override { zq::core::CTimeManager::DestroyInstance(); }

    void Frame(double ms)
    {
        m_Clock.Advance(ms);
        zq::core::CTimeManager::Instance().Update();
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

    zq::platform::FakeClock m_Clock{1000.0};
};

} // namespace cliptest
