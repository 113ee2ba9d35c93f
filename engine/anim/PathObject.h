#pragma once

#include "engine/anim/ClipObject.h"
#include "engine/anim/ClipTypeData.h"
#include "engine/misc/Location.h"

#include <vector>

namespace zq::misc::anim {

// A curve of cubic Bezier segments that other objects of a clip follow. Points are kept in path
// coordinates (0..1 across the placement's contour) and turned into clip coordinates through the
// placement, so moving the placement moves the curve; the lengths stay those measured when the
// points were added. Clips keep paths apart and never draw them.
class CPathObject : public CClipObject
{
public:
    static constexpr int kSamples = 15; // inner samples per segment, at t = 1/16 ... 15/16
    static constexpr int kChords = kSamples + 1;

    struct Segment
    {
        // Indices of the points joined, so copies of the path keep valid segments.
        int a = 0;
        int b = 0;
        Vector<float> samples[kSamples];
        // lengths[j]: from a's anchor to sample j + 1 (sample 16 being b's anchor).
        float lengths[kChords] = {};

        float GetLength() const { return lengths[kChords - 1]; }
    };

    CPathObject();
    CPathObject(const CPathObject& other) = default;

    void Draw(graphics::CRenderer* renderer) const override;
    Vector<float> GetPos() const override { return m_Placement.position; }
    void DoSetPos(const Vector<float>& pos) override { m_Placement.position = pos; }
    void SetPoly(const Poly<4>& poly) override { m_Placement.contour = poly; }
    Poly<4> GetPoly() const override { return m_Placement.contour; }
    void ResetPoly() override {}
    void SetAngle(float angle) override { m_Placement.angle = angle; }
    float GetAngle() const override { return m_Placement.angle; }
    void SetColor(const graphics::Color&) override {}
    graphics::Color GetColor() const override { return graphics::Color(); }
    void SetAdditiveBlend(bool) override {}
    bool IsAdditiveBlend() const override { return false; }
    uint32_t GetFlipFlags() const override { return 0; }
    void SetFlipFlags(uint32_t) override {}
    uint32_t GetCustomFlags() const override { return 0; }
    void SetCustomFlags(uint32_t) override {}
    Location GetLocation() const override { return m_Placement; }
    // Within 3 units of the curve.
    bool IsContains(const Vector<float>& point) const override;
    // The placement, then the closed flag and the points of the description.
    void Load(const ClipObjectBase* description, LoadPathHelper* paths) override;
    const char* GetType() const override { return "path"; }
    CClipObject* Clone() const override { return new CPathObject(*this); }

    void SetClosed(bool closed);
    bool IsClosed() const { return m_Closed; }
    // Points whose anchor lies outside 0..1 are dropped.
    void AddPoint(const PathPoint& point);
    // The point at parameter k (0..1 along the length); (-1, -1) without segments.
    Vector<float> GetPointAt(float k) const;
    // The parameter of the curve point nearest to the point, and the offset from the point to it;
    // 0 without segments.
    float GetNearestParameter(const Vector<float>& point, Vector<float>& offset) const;

    const std::vector<PathPoint>& GetPoints() const { return m_Points; }
    const std::vector<Segment>& GetSegments() const { return m_Segments; }
    float GetLength() const { return m_Length; }

private:
    Vector<float> ToClip(const Vector<float>& pathPos) const { return m_Placement.GetAbsPos(pathPos); }
    Vector<float> Anchor(int index) const;
    // Bezier point of the segment at t, in clip coordinates.
    Vector<float> SegmentPos(const Segment& segment, float t) const;
    // Chord j of the segment, 0..15, in clip coordinates.
    void Chord(const Segment& segment, int j, Vector<float>& from, Vector<float>& to) const;
    void AddSegment(int a, int b);
    void SumLength();

    std::vector<PathPoint> m_Points;
    std::vector<Segment> m_Segments;
    bool m_Closed = true;
    float m_Length = 0;
    Location m_Placement;
};

} // namespace zq::misc::anim
