/*
 * Keeps a chain of cubic Bezier segments between stored points, each segment caching fifteen inner
 * samples and running lengths so the curve can be walked by length. AddPoint and SetClosed build
 * segments through AddSegment and then re-sum the total with SumLength. While the path is closed,
 * its last segment runs from the last point back to the first. GetPointAt turns a 0..1 fraction of
 * the length into a curve point, GetNearestParameter does the reverse over the chords, and Draw
 * renders chords and anchors.
 */
#include "engine/anim/PathObject.h"

#include "engine/graphics/Renderer.h"
#include "engine/misc/Geometry.h"

#include <algorithm>

namespace zq::misc::anim {

namespace {

const graphics::Color kPathColor(0xFFFFFF00u);

float Distance(const Vector<float>& a, const Vector<float>& b)
{
    return CalculateFloatVectorModule(b - a);
}

} // namespace

CPathObject::CPathObject()
    : m_Placement(Vector<float>(0.0f, 0.0f), Poly4FromRect(Rect<float>(0.0f, 0.0f, 1.0f, 1.0f)), 0.0f)
{
}

Vector<float> CPathObject::Anchor(int index) const
{
    const PathPoint& p = m_Points[index];
    return ToClip(Vector<float>(p.ax, p.ay));
}

Vector<float> CPathObject::SegmentPos(const Segment& segment, float t) const
{
    // The curve runs from a's anchor to b's, with a's (x1, y1) and b's (x2, y2) as control points,
    // all mapped through the current placement.
    const PathPoint& a = m_Points[segment.a];
    const PathPoint& b = m_Points[segment.b];
    return GetBezierPos(ToClip(Vector<float>(a.ax, a.ay)), ToClip(Vector<float>(b.ax, b.ay)),
                        ToClip(Vector<float>(a.x1, a.y1)), ToClip(Vector<float>(b.x2, b.y2)), t);
}

void CPathObject::Chord(const Segment& segment, int j, Vector<float>& from, Vector<float>& to) const
{
    // Chord 0 starts at a's anchor and chord 15 ends at b's; the chords between join stored
    // samples, which are kept in path coordinates and mapped to clip coordinates here.
    from = j == 0 ? Anchor(segment.a) : ToClip(segment.samples[j - 1]);
    to = j == kChords - 1 ? Anchor(segment.b) : ToClip(segment.samples[j]);
}

void CPathObject::AddSegment(int a, int b)
{
    Segment segment;
    segment.a = a;
    segment.b = b;
    Vector<float> previous = Anchor(a);
    float length = 0.0f;
    for (int i = 1; i <= kSamples; ++i) {
        // Sample i sits at t = i / 16, from 0.0625 to 0.9375; b's anchor at t = 1 is measured
        // after the loop.
        const Vector<float> sample = SegmentPos(segment, static_cast<float>(i) / kChords);
        length += Distance(previous, sample);
        segment.lengths[i - 1] = length;
        segment.samples[i - 1] = m_Placement.GetPolyPos(sample);
        previous = sample;
    }
    // Closes the gap from sample 15 to b's anchor, so GetLength gives the whole polyline length of
    // the segment.
    segment.lengths[kChords - 1] = length + Distance(previous, Anchor(b));
    m_Segments.push_back(segment);
}

void CPathObject::SumLength()
{
    m_Length = 0.0f;
    for (const Segment& segment : m_Segments)
        m_Length += segment.GetLength();
}

void CPathObject::SetClosed(bool closed)
{
    // Opening drops the closing segment, which is the last one; closing adds it from the last
    // point to the first. With fewer than two points, only the flag changes.
    if (m_Closed && !closed && m_Points.size() >= 2 && !m_Segments.empty())
        m_Segments.pop_back();
    else if (!m_Closed && closed && m_Points.size() >= 2)
        AddSegment(static_cast<int>(m_Points.size()) - 1, 0);
    m_Closed = closed;
    // The walk by length must see the segments that are there.
    SumLength();
}

void CPathObject::AddPoint(const PathPoint& point)
{
    // The negated test also drops NaN anchors, since every comparison with NaN is false.
    if (!(point.ax >= 0.0f && point.ax <= 1.0f && point.ay >= 0.0f && point.ay <= 1.0f))
        return;
    m_Points.push_back(point);
    const int count = static_cast<int>(m_Points.size());
    if (count < 2)
        return;
    // The closing segment is rebuilt from the new last point: with segments 0 to 1 and 1 to 0,
    // adding point 2 leaves 0 to 1, 1 to 2 and 2 to 0.
    if (m_Closed && !m_Segments.empty())
        m_Segments.pop_back();
    AddSegment(count - 2, count - 1);
    if (m_Closed)
        AddSegment(count - 1, 0);
    SumLength();
}

Vector<float> CPathObject::GetPointAt(float k) const
{
    const float d = std::clamp(k, 0.0f, 1.0f) * m_Length;
    float acc = 0.0f;
    for (const Segment& segment : m_Segments) {
        if (d <= acc + segment.GetLength()) {
            const float local = d - acc;
            int j = 0;
            // Picks the first chord whose running length reaches local, allowing 0.001 for
            // rounding, and stops at the last chord; with unit chords, local = 2.5 stops at j = 2.
            while (j < kChords - 1 && !(local <= segment.lengths[j] + 0.001f))
                ++j;
            const float prev = j == 0 ? 0.0f : segment.lengths[j - 1];
            const float chord = segment.lengths[j] - prev;
            // A chord of no length (coincident points) has no inside to place t in.
            const float along = chord > 0.0f ? (local - prev) / chord : 0.0f;
            // Continuing the example: prev = 2, chord = 1, along = 0.5, so t = 2.5 / 16 = 0.15625,
            // linear within the chord.
            const float t = std::clamp((along + static_cast<float>(j)) / kChords, 0.0f, 1.0f);
            return SegmentPos(segment, t);
        }
        acc += segment.GetLength();
    }
    return Vector<float>(-1.0f, -1.0f);
}

float CPathObject::GetNearestParameter(const Vector<float>& point, Vector<float>& offset) const
{
    if (m_Segments.empty())
        return 0.0f;
    const Vector<float> first = Anchor(0);
    float best = Distance(point, first);
    offset = first - point;
    float k = 0.0f;
    float acc = 0.0f;
    for (const Segment& segment : m_Segments) {
        for (int j = 0; j < kChords; ++j) {
            Vector<float> from;
            Vector<float> to;
            Chord(segment, j, from, to);
            const Vector<float> c = GetNearestSegmentPos(from, to, point);
            const float distance = Distance(c, point);
            // Only a strictly closer point wins, so on a tie the smaller parameter is kept.
            if (distance < best) {
                best = distance;
                offset = c - point;
                const float before = j == 0 ? 0.0f : segment.lengths[j - 1];
                // The lengths of earlier segments and earlier chords, plus the way along this
                // chord to the nearest point, over the total; a zero total gives 0.
                k = m_Length > 0.0f ? (acc + before + Distance(from, c)) / m_Length : 0.0f;
            }
        }
        acc += segment.GetLength();
    }
    return k;
}

bool CPathObject::IsContains(const Vector<float>& point) const
{
    if (m_Segments.empty())
        return false;
    Vector<float> offset;
    GetNearestParameter(point, offset);
    // A squared offset under 9 is a distance under 3.
    return offset.ModSqr() < 9.0f;
}

void CPathObject::Load(const ClipObjectBase* description, LoadPathHelper* paths)
{
    CClipObject::Load(description, paths);
    if (!description || description->kind != ClipObjectBase::KindPath)
        return;
    // A second Load replaces the curve rather than extending it.
    m_Points.clear();
    m_Segments.clear();
    m_Length = 0.0f;
    const auto* data = static_cast<const PathTypeData*>(description->GetTypeData());
    // Set while the path is empty, so no closing segment is made here; AddPoint builds it as
    // points arrive.
    SetClosed(data->closed != 0);
    const PathPoint* points = data->GetPoints();
    for (int i = 0; i < data->pointCount; ++i)
        AddPoint(points[i]);
}

void CPathObject::Draw(graphics::CRenderer* renderer) const
{
    if (!IsVisible() || !renderer)
        return;
    for (const Segment& segment : m_Segments) {
        for (int j = 0; j < kChords; ++j) {
            Vector<float> from;
            Vector<float> to;
            Chord(segment, j, from, to);
            renderer->RenderLine(from, to, kPathColor);
        }
    }
    // Each anchor gets a 4-by-4 box centred on it.
    for (size_t i = 0; i < m_Points.size(); ++i) {
        const Vector<float> anchor = Anchor(static_cast<int>(i));
        renderer->RenderRect(Rect<float>(anchor.x - 2.0f, anchor.y - 2.0f, 4.0f, 4.0f), kPathColor);
    }
}

} // namespace zq::misc::anim
