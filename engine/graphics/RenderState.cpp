/*
 * Implements CRenderState: five fixed stacks that Reset seeds with one base entry each (the clip
 * stack excepted), push and pop helpers that log refused calls, and the vertex path of a draw.
 * TransformAndClip maps each vertex through the top matrix times the aspect matrix, lets
 * ClipPolygon cut the result to the top clip region, and then subtracts half a pixel. ClipPolygon
 * tries an axis-aligned rectangle test first. Otherwise it intersects each triangle with the
 * convex region by clipping it against one edge line after another, turns each piece back into a
 * fan of triangles and interpolates u and v with UvPlanes. SetClipPoly narrows the region with the
 * same intersection and keeps at most a ClipPoly's capacity of corners.
 */
#include "engine/graphics/RenderState.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace zq::graphics {

using misc::FloatMatrix;
using misc::Vector;

namespace {

// Distances from an edge's line (in units of the edge's length) that count as on the line.
constexpr float kOnLine = 0.1f;

// Only logs which stack refused which operation; the stack itself is left as it was.
void Refused(const char* stack, bool push)
{
    diag::CLog::Instance().Print("renderer", diag::LogError,
                                 push ? "render state: the %s stack is full, push refused"
                                      : "render state: the %s stack is at its base, pop refused",
                                 stack);
}

template <typename T>
void PushTop(FixedStack<T>& stack, const char* name)
{
    // The new top starts as a copy of the one below it, so later Set calls change only the inner
    // level; Push reports a full stack by returning false.
    if (!stack.Push(stack.Top()))
        Refused(name, true);
}

// The entry Reset put at the bottom stays.
template <typename T>
void PopAboveBase(FixedStack<T>& stack, const char* name)
{
    // A size of 1 means only the base entry is left.
    if (stack.Size() <= 1)
        Refused(name, false);
    else
        stack.Pop();
}

template <int32_t N>
CRenderState::WorkPoly ToWork(const PolyPoints<N>& p)
{
    CRenderState::WorkPoly w;
    // Points beyond the WorkPoly capacity (32) are not copied.
    for (int32_t i = 0; i < p.Count() && i < CRenderState::WorkPoly::kCapacity; ++i)
        w.Add(p[i]);
    return w;
}

// Twice the signed area; positive for the orientation whose first corner turns like (1,0)->(0,1).
float SignedArea2(const CRenderState::WorkPoly& p)
{
    // Shoelace sum; for the square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1, 0, giving 2,
    // which is twice its area.
    float sum = 0.0f;
    const int32_t n = p.Count();
    for (int32_t i = 0; i < n; ++i) {
        const Vector<float>& a = p[i];
        const Vector<float>& b = p[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

float Cross(const Vector<float>& o, const Vector<float>& a, const Vector<float>& b)
{
    // The z component of (a - o) x (b - o); for o=(0,0), a=(1,0), b=(0,1) it is 1.
    return (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
}

// Texture coordinates over a triangle: the planes through its three (x, y, u) and (x, y, v) values.
// A triangle without area (a line made a triangle) maps along its longest side instead.
class UvPlanes {
public:
    explicit UvPlanes(const Vertex* t) : m_T(t)
    {
        // Twice the triangle's signed area, used below as the divisor of Cramer's rule.
        m_Det = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
        if (std::fabs(m_Det) < 1e-6f) {
            m_Degenerate = true;
            float best = -1.0f;
            // Chooses the pair of corners that lies farthest apart, so the mapping follows the
            // line's full extent.
            for (int i = 0; i < 3; ++i) {
                for (int j = i + 1; j < 3; ++j) {
                    const float dx = t[j].x - t[i].x, dy = t[j].y - t[i].y;
                    if (dx * dx + dy * dy > best) {
                        best = dx * dx + dy * dy;
                        m_A = i;
                        m_B = j;
                    }
                }
            }
            m_Length2 = best;
        }
    }

    void At(float x, float y, float& u, float& v) const
    {
        const Vertex* t = m_T;
        if (!m_Degenerate) {
            // s and r are the weights of corners 1 and 2. For corners (0,0),(1,0),(0,1) and the
            // point (0.25,0.5), det is 1, s is 0.25 and r is 0.5.
            const float s = ((x - t[0].x) * (t[2].y - t[0].y) - (y - t[0].y) * (t[2].x - t[0].x)) / m_Det;
            const float r = ((y - t[0].y) * (t[1].x - t[0].x) - (x - t[0].x) * (t[1].y - t[0].y)) / m_Det;
            u = t[0].u + s * (t[1].u - t[0].u) + r * (t[2].u - t[0].u);
            v = t[0].v + s * (t[1].v - t[0].v) + r * (t[2].v - t[0].v);
        } else if (m_Length2 > 1e-12f) {
            const Vertex& a = t[m_A];
            const Vertex& b = t[m_B];
            // k is the projection onto a to b as a fraction of its length: 0 at a, 1 at b.
            const float k = ((x - a.x) * (b.x - a.x) + (y - a.y) * (b.y - a.y)) / m_Length2;
            u = a.u + k * (b.u - a.u);
            v = a.v + k * (b.v - a.v);
        } else {
            // All three corners coincide, so the first corner's coordinates are used.
            u = t[0].u;
            v = t[0].v;
        }
        // Every result is held to 0..1, including points that lie outside the triangle.
        u = std::clamp(u, 0.0f, 1.0f);
        v = std::clamp(v, 0.0f, 1.0f);
    }

private:
    const Vertex* m_T;
    float m_Det = 0.0f;
    bool m_Degenerate = false;
    int m_A = 0;
    int m_B = 1;
    float m_Length2 = 0.0f;
};

Vertex MakeVertex(const Vertex& model, const UvPlanes& planes, const Vector<float>& p)
{
    // Colour and every other field come from the model; only the position and u, v are replaced.
    Vertex out = model;
    out.x = p.x;
    out.y = p.y;
    planes.At(p.x, p.y, out.u, out.v);
    return out;
}

} // namespace

CRenderState::CRenderState() : m_Aspect(misc::MatrixIdentity())
{
    // Reset gives each stack its base entry; until SetAspect is called, the aspect matrix stays
    // identity.
    Reset();
}

void CRenderState::Reset()
{
    // The clip stack gets no base entry: an empty clip stack means no clipping.
    m_Matrices.Clear();
    m_Colors.Clear();
    m_Clips.Clear();
    m_Blends.Clear();
    m_Shaders.Clear();
    m_Matrices.Push(misc::MatrixIdentity());
    m_Colors.Push(Color(255, 255, 255, 255));
    m_Blends.Push(BlendNormal);
    m_Shaders.Push(nullptr);
}

void CRenderState::PushState()
{
    PushTop(m_Matrices, "matrix");
    PushTop(m_Colors, "colour");
    PushTop(m_Blends, "blend");
    // With no region there is nothing to copy. If SetClipPoly then pushes a first region, the
    // unconditional clip pop in PopState removes it, so the outer level again has no region.
    if (!m_Clips.IsEmpty())
        PushTop(m_Clips, "clip");
    PushTop(m_Shaders, "shader");
}

void CRenderState::PopState()
{
    PopAboveBase(m_Matrices, "matrix");
    PopAboveBase(m_Colors, "colour");
    PopAboveBase(m_Blends, "blend");
    m_Clips.Pop();
    PopAboveBase(m_Shaders, "shader");
}

void CRenderState::PushMatrix()
{
    PushTop(m_Matrices, "matrix");
}

void CRenderState::PopMatrix()
{
    PopAboveBase(m_Matrices, "matrix");
}

void CRenderState::PushColor()
{
    PushTop(m_Colors, "colour");
}

void CRenderState::PopColor()
{
    PopAboveBase(m_Colors, "colour");
}

void CRenderState::PushBlendMode()
{
    PushTop(m_Blends, "blend");
}

void CRenderState::PopBlendMode()
{
    PopAboveBase(m_Blends, "blend");
}

const FloatMatrix& CRenderState::ApplyMatrix(const FloatMatrix& m)
{
    // Points are multiplied on the left (p * M), so m acts before the transforms already on the
    // stack.
    m_Matrices.Top() = m * m_Matrices.Top();
    return m_Matrices.Top();
}

void CRenderState::SetAspect(const Vector<float>& k, const Vector<float>& offset)
{
    // For k=(2,2) and offset=(10,0), the design point (5,5) becomes (20,10).
    m_Aspect = misc::MatrixScale(k.x, k.y) * misc::MatrixTranslation(offset.x, offset.y);
}

void CRenderState::SetClipPoly(const misc::Poly<4>& q)
{
    // The same product TransformAndClip uses, so the region and the draws meet in window pixels.
    const FloatMatrix m = m_Matrices.Top() * m_Aspect;
    ClipPoly p;
    for (const Vector<float>& point : q.points)
        p.Add(point * m);

    if (m_Clips.IsEmpty()) {
        // The first region is stored as given, without being intersected with anything.
        m_Clips.Push(p);
        return;
    }
    ClipPoly& top = m_Clips.Top();
    if (top.Count() == 0)
        return; // everything stays clipped away
    // Corners within half a pixel of each other count as the same, which stops repeated
    // intersections from shrinking the region by rounding.
    if (top.Count() == p.Count()) {
        bool same = true;
        for (int32_t i = 0; i < p.Count() && same; ++i)
            same = std::fabs(top[i].x - p[i].x) < 0.5f && std::fabs(top[i].y - p[i].y) < 0.5f;
        if (same) {
            // The same rectangle again: no intersection, so no drift.
            top = p;
            return;
        }
    }
    WorkPoly result;
    // The current region is the clip polygon and the new quadrilateral is the subject.
    IntersectConvex(ToWork(top), ToWork(p), result);
    // An intersection with fewer than 3 points is stored as an empty region, which later clips
    // every draw away.
    StoreClip(result, top);
}

void CRenderState::StoreClip(const WorkPoly& polygon, ClipPoly& clip)
{
    clip.Clear();
    if (polygon.Count() < 3)
        return;
    WorkPoly p = polygon;
    // More corners than a region holds: drop the flattest ones. Cutting a corner off a convex
    // polygon leaves a convex polygon inside it, so the region only shrinks.
    while (p.Count() > ClipPoly::kCapacity) {
        const int32_t n = p.Count();
        int32_t flattest = 0;
        float smallest = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            // The area of the triangle a corner forms with its two neighbours; the smallest one
            // marks the flattest corner.
            const float area = std::fabs(Cross(p[(i + n - 1) % n], p[i], p[(i + 1) % n]));
            if (i == 0 || area < smallest) {
                smallest = area;
                flattest = i;
            }
        }
        for (int32_t i = flattest; i < n - 1; ++i)
            p.points[i] = p.points[i + 1];
        --p.last;
    }
    for (int32_t i = 0; i < p.Count(); ++i)
        clip.Add(p[i]);
}

void CRenderState::ClipByLine(const WorkPoly& polygon, const ClipEdge& edge, WorkPoly& result)
{
    result.Clear();
    const int32_t n = polygon.Count();
    if (n < 2)
        return;
    const float a = edge.y2 - edge.y1;
    const float b = edge.x1 - edge.x2;
    // The line a*x + b*y + c = 0 runs through both edge ends. For the edge (0,0) to (1,0), side(p)
    // equals -y, so the positive side lies to the right of the edge's direction.
    const float c = -edge.x1 * a - edge.y1 * b;
    auto side = [&](const Vector<float>& p) { return a * p.x + b * p.y + c; };

    // Starting with the last point as the previous one handles the closing edge.
    Vector<float> q = polygon[n - 1];
    float vq = side(q);
    for (int32_t i = 0; i < n; ++i) {
        const Vector<float>& p = polygon[i];
        const float vp = side(p);
        const bool pOn = std::fabs(vp) < kOnLine;
        const bool qOn = std::fabs(vq) < kOnLine;
        const bool pIn = vp > -kOnLine;
        const bool qIn = vq > -kOnLine;
        // A point on the line is kept as it is, so a polygon that only touches the line adds no
        // near-duplicate intersection points.
        if (pOn) {
            result.Add(p);
        } else if (qOn && !pIn) {
            // Leaving from a point on the line: the point itself was emitted already.
        } else if (pIn && qIn) {
            result.Add(p);
        } else if (pIn != qIn) {
            // One inside and one outside, neither on the line: the values differ by at least 0.2.
            const float t = vq / (vq - vp);
            const Vector<float> x(q.x + (p.x - q.x) * t, q.y + (p.y - q.y) * t);
            result.Add(x);
            if (pIn)
                result.Add(p);
        }
        q = p;
        vq = vp;
    }
}

void CRenderState::IntersectConvex(const WorkPoly& clip, const WorkPoly& subject, WorkPoly& result)
{
    result.Clear();
    const int32_t n = clip.Count();
    if (n < 3)
        return;
    // The orientation from the whole outline: three nearly collinear first corners (an
    // intersection point next to a corner) would otherwise turn every edge the wrong way.
    const float area2 = SignedArea2(clip);
    // Collinear clip points yield no edges that could enclose anything.
    if (std::fabs(area2) <= kOnLine)
        return; // a region without area holds nothing

    ClipEdges edges;
    // The edges are walked against the outline's own turning direction, which puts the interior on
    // each edge's positive side. For the square (0,0),(1,0),(1,1),(0,1), the edge (1,0) to (0,0)
    // gives side(p) = y.
    if (area2 > 0.0f) {
        edges.Add({clip[0].x, clip[0].y, clip[n - 1].x, clip[n - 1].y});
        for (int32_t i = n - 1; i > 0; --i)
            edges.Add({clip[i].x, clip[i].y, clip[i - 1].x, clip[i - 1].y});
    } else {
        edges.Add({clip[n - 1].x, clip[n - 1].y, clip[0].x, clip[0].y});
        for (int32_t i = 0; i + 1 < n; ++i)
            edges.Add({clip[i].x, clip[i].y, clip[i + 1].x, clip[i + 1].y});
    }

    // The two buffers take turns: each pass reads the previous pass's output. The first pass reads
    // the subject, and after the loop `in` points at the last pass's output.
    WorkPoly buffers[2];
    const WorkPoly* in = &subject;
    int current = 0;
    for (int32_t e = 0; e < edges.Count(); ++e) {
        ClipByLine(*in, edges.edges[e], buffers[current]);
        in = &buffers[current];
        current ^= 1;
    }
    result = *in;
}

void CRenderState::TransformAndClip(Vertex* vertices, uint32_t& count, uint32_t capacity, bool noClip)
{
    // The draw is cut to the array instead of reading past it.
    if (count > capacity) {
        diag::CLog::Instance().Print("renderer", diag::LogError,
                                     "a draw of %u vertices in an array of %u, cut to the array", count, capacity);
        count = capacity;
    }
    const FloatMatrix m = m_Matrices.Top() * m_Aspect;
    for (uint32_t i = 0; i < count; ++i) {
        const Vector<float> p = Vector<float>(vertices[i].x, vertices[i].y) * m;
        vertices[i].x = p.x;
        vertices[i].y = p.y;
    }
    // Clipping happens before the half-pixel shift, so the region and the vertices are compared
    // unshifted.
    if (!noClip)
        ClipPolygon(vertices, count, capacity);
    for (uint32_t i = 0; i < count; ++i) {
        vertices[i].x -= 0.5f;
        vertices[i].y -= 0.5f;
    }
}

void CRenderState::ClipPolygon(Vertex* vertices, uint32_t& count, uint32_t capacity)
{
    if (m_Clips.IsEmpty())
        return;
    if (count > capacity)
        count = capacity;
    const ClipPoly& c = m_Clips.Top();
    // A stored region with 2 points or fewer is empty and removes the whole draw.
    if (c.Count() <= 2) {
        count = 0;
        return;
    }
    // A draw of 0 or 1 vertices is neither a triangle nor a line and passes through unchanged.
    if (count < 2)
        return;
    if (ClipRectFastPath(c, vertices, count))
        return;
    ClipGeneral(c, vertices, count, capacity);
}

bool CRenderState::ClipRectFastPath(const ClipPoly& c, const Vertex* vertices, uint32_t& count) const
{
    if (c.Count() != 4)
        return false;
    // Corner 0 and 1 share a y value, as do 2 and 3; corner 0 and 3 share an x value, as do 1 and
    // 2. Each match allows half a pixel of tolerance.
    if (!(std::fabs(c[0].y - c[1].y) < 0.5f && std::fabs(c[2].y - c[3].y) < 0.5f &&
          std::fabs(c[0].x - c[3].x) < 0.5f && std::fabs(c[1].x - c[2].x) < 0.5f))
        return false;
    const float left = std::min(c[0].x, c[1].x);
    const float right = std::max(c[0].x, c[1].x);
    const float top = std::min(c[0].y, c[2].y);
    const float bottom = std::max(c[0].y, c[2].y);
    // A rectangle narrower or lower than half a pixel shows nothing.
    if (std::fabs(left - right) < 0.5f || std::fabs(top - bottom) < 0.5f) {
        count = 0;
        return true;
    }
    bool allInside = true, allLeft = true, allRight = true, allAbove = true, allBelow = true;
    for (uint32_t i = 0; i < count; ++i) {
        const float x = vertices[i].x, y = vertices[i].y;
        allInside = allInside && left <= x && x <= right && top <= y && y <= bottom;
        allLeft = allLeft && x <= left;
        allRight = allRight && x >= right;
        allAbove = allAbove && y <= top;
        allBelow = allBelow && y >= bottom;
    }
    if (allInside)
        return true;
    // When every vertex lies beyond one side of the rectangle, the draw is invisible. A draw that
    // straddles an edge returns false and goes to ClipGeneral.
    if (allLeft || allRight || allAbove || allBelow) {
        count = 0;
        return true;
    }
    return false;
}

void CRenderState::ClipGeneral(const ClipPoly& c, Vertex* vertices, uint32_t& count, uint32_t capacity)
{
    if (count > kMaxClipInput) {
        diag::CLog::Instance().Print("renderer", diag::LogError,
                                     "clipping: a draw of %u vertices is more than %u, dropped", count,
                                     kMaxClipInput);
        count = 0;
        return;
    }
    const WorkPoly clip = ToWork(c);
    const bool line = count == 2;
    // The output is written into the caller's array while later triangles are still being read,
    // and a fan can outgrow its source triangle. Reading from this copy keeps the input intact.
    std::copy(vertices, vertices + count, m_ClipInput);
    uint32_t n = count;
    if (line) {
        // A line becomes a triangle whose last two corners are the same point. UvPlanes then sees
        // no area and maps along the line.
        m_ClipInput[2] = m_ClipInput[1];
        n = 3;
    }

    uint32_t out = 0;
    bool dropped = false;
    // Vertices left over after the last whole triangle are ignored.
    for (uint32_t t = 0; t + 3 <= n; t += 3) {
        const Vertex* tri = m_ClipInput + t;
        WorkPoly subject;
        for (int i = 0; i < 3; ++i)
            subject.Add(Vector<float>(tri[i].x, tri[i].y));
        WorkPoly r;
        IntersectConvex(clip, subject, r);
        if (r.Count() < (line ? 2 : 3))
            continue;
        const UvPlanes planes(tri);

        if (line) {
            // What is left of a line lies on it: draw from the first point to the last along it.
            const float dx = tri[1].x - tri[0].x, dy = tri[1].y - tri[0].y;
            int32_t first = 0, last = 0;
            float lo = 0.0f, hi = 0.0f;
            for (int32_t i = 0; i < r.Count(); ++i) {
                // k is the projection onto the line's direction; the smallest and largest values
                // give the visible ends.
                const float k = (r[i].x - tri[0].x) * dx + (r[i].y - tri[0].y) * dy;
                if (i == 0 || k < lo)
                    lo = k, first = i;
                if (i == 0 || k > hi)
                    hi = k, last = i;
            }
            if (capacity >= 2 && hi > lo) {
                vertices[0] = MakeVertex(tri[0], planes, r[first]);
                vertices[1] = MakeVertex(tri[0], planes, r[last]);
                out = 2;
            }
            // A line is a single triangle, so the loop ends after it whether or not a segment was
            // written.
            break;
        }

        // A piece with r points becomes r - 2 triangles of 3 vertices each; a pentagon needs 9
        // vertices.
        const uint32_t needed = 3u * static_cast<uint32_t>(r.Count() - 2);
        // Pieces already written are kept; the current piece and all later triangles are dropped.
        if (out + needed > capacity) {
            dropped = true;
            break;
        }
        // Every new vertex takes the first corner's fields apart from position and u, v.
        const Vertex first = MakeVertex(tri[0], planes, r[0]);
        for (int32_t i = 1; i + 1 < r.Count(); ++i) {
            vertices[out++] = first;
            vertices[out++] = MakeVertex(tri[0], planes, r[i]);
            vertices[out++] = MakeVertex(tri[0], planes, r[i + 1]);
        }
    }
    if (dropped)
        diag::CLog::Instance().Print("renderer", diag::LogWarning,
                                     "clipping: a draw of %u vertices clips to more than %u, the rest dropped",
                                     count, capacity);
    count = out;
}

} // namespace zq::graphics
