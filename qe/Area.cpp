/*
 * Implements the polygon hot spot. Its vertices are reference-counted points held in order, and
 * the contour closes from the last vertex back to the first. The hit tests (containment and
 * nearness to a vertex or edge) and the drawing all walk that same ring. Save writes each vertex
 * as a "point" child with an "offset" attribute, and Load rebuilds the ring from those children.
 * Clone gives the copy its own point objects because the copy constructor leaves the list empty.
 */
#include "qe/Area.h"

#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/misc/Geometry.h"
#include "engine/misc/Rect.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlValueText.h"

#include <algorithm>
#include <cstring>

namespace qe {

using zq::misc::Vector;

namespace {

// Pick radius in scene units, shared by the vertex test and the edge test.
constexpr float kNearDistance = 6.0f;
// Half the side of a vertex marker, so each square is 6 units wide.
constexpr float kHalfSquare = 3.0f;
// Far enough to cross every area of a scene.
constexpr float kRayReach = 10000.0f;

float Distance(const Vector<float>& a, const Vector<float>& b)
{
    return zq::misc::CalculateFloatVectorModule(a - b);
}

} // namespace

CArea::CArea(const CArea& other) : CSceneObject(other)
{
}

CArea::~CArea() = default;

Vector<float> CArea::GetPos() const
{
    Vector<float> sum(0.0f, 0.0f);
    if (m_Points.empty())
        return sum;
    for (const auto& point : m_Points)
        sum += point->GetPos();
    // This is the mean of the vertices, not the centre of the enclosed region. For example, (0,0),
    // (4,0) and (4,2) sum to (8,2), giving about (2.67, 0.67).
    return sum / static_cast<float>(m_Points.size());
}

void CArea::Draw(zq::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    const zq::graphics::Color yellow(0xFFFFFF00u);
    const zq::graphics::Color white(255, 255, 255, 255);
    renderer->PushState();
    for (std::size_t i = 0; i < m_Points.size(); ++i) {
        const Vector<float> p = m_Points[i]->GetPos();
        // The modulo joins the last vertex back to the first, closing the outline.
        const Vector<float> next = m_Points[(i + 1) % m_Points.size()]->GetPos();
        renderer->RenderLine(p, next, yellow);
        const Vector<float> half(kHalfSquare, kHalfSquare);
        renderer->RenderFilledPoly4(zq::misc::Poly4FromRect(zq::misc::Rect<float>(p - half, p + half)), white);
    }
    renderer->PopState();
}

bool CArea::IsContains(Vector<float> p)
{
    const std::size_t n = m_Points.size();
    if (n < 3)
        return false;
    // A horizontal segment reaching 10000 units each way from the point acts as the ray. Crossings
    // left and right of the point are counted separately.
    const Vector<float> a = p - Vector<float>(kRayReach, 0.0f);
    const Vector<float> b = p + Vector<float>(kRayReach, 0.0f);
    int left = 0;
    int right = 0;
    // prev starts at the last vertex so that the first vertex's neighbours are known.
    Vector<float> prev = m_Points[n - 1]->GetPos();
    for (std::size_t i = 0; i < n; ++i) {
        const Vector<float> cur = m_Points[i]->GetPos();
        const Vector<float> next = m_Points[(i + 1) % n]->GetPos();
        // An edge lying on the line: neither it nor its corners count.
        if (cur.y == p.y && next.y == p.y) {
            prev = cur;
            continue;
        }
        Vector<float> cross(0.0f, 0.0f);
        const bool hit = zq::misc::GetSegmentsIntersect(a, b, cur, next, cross);
        // A crossing through the edge's end vertex is left to the edge that starts there.
        const bool counted = (hit && next.y != cross.y) || cur.y == cross.y;
        // Through the start vertex: counted only when its neighbours lie on opposite sides.
        if (counted && (cur.y != cross.y || (prev.y - cross.y) * (next.y - cross.y) < 0.0f)) {
            // A crossing exactly at the point means the point lies on the contour.
            if (cross.x == p.x)
                return true;
            if (cross.x < p.x)
                ++left;
            else
                ++right;
        }
        prev = cur;
    }
    // Both sides must see an odd count. For example, a point inside a square crosses one edge to
    // its left and one to its right.
    return (left % 2 == 1) && (right % 2 == 1);
}

void CArea::Save(zq::misc::CXmlElement& parent, bool stateOnly)
{
    zq::misc::CXmlElement element(parent, "area");
    CSceneObject::Save(element, stateOnly);
    if (stateOnly)
        return;
    for (const auto& point : m_Points) {
        zq::misc::CXmlElement vertex(element, "point");
        vertex.Attr("offset", zq::misc::VectorToText(point->GetPos()).c_str());
    }
}

void CArea::Load(zq::core::CSettingsGroup* group, bool stateOnly)
{
    if (!group)
        return;
    CSceneObject::Load(group, stateOnly);
    if (stateOnly)
        return;
    using Name = zq::core::CSettingsGroup::Name;
    // A full load replaces the vertex list rather than appending to it.
    m_Points.clear();
    // Every following sibling named "point", past elements of other names, as the quest cache reads
    // them: the same file gives the same area either way.
    for (const zq::core::CSettingsGroup* element = group->GetChildRef(Name("point"), true); element;
         element = element->GetNextSiblingRef()) {
        if (std::strcmp(element->GetId().c_str(), "point") != 0)
            continue;
        Vector<float> pos(0.0f, 0.0f);
        element->ReadValue(Name("offset"), pos);
        m_Points.push_back(new CAreaPoint(pos));
    }
    UpdatePosition();
}

CBaseSceneObject* CArea::Clone()
{
    // The copy constructor leaves the list empty, so each vertex is duplicated here. Moving a
    // vertex of the clone then never moves the original.
    auto* copy = new CArea(*this);
    for (const auto& point : m_Points)
        copy->m_Points.push_back(new CAreaPoint(*point));
    return copy;
}

void CArea::InsertPoint(boost::intrusive_ptr<CAreaPoint> point, CAreaPoint* after)
{
    // Matched by address. A null or unknown `after` puts the point at the front.
    auto at = std::find_if(m_Points.begin(), m_Points.end(), [after](const auto& p) { return p.get() == after; });
    if (after && at != m_Points.end())
        m_Points.insert(std::next(at), std::move(point));
    else
        m_Points.insert(m_Points.begin(), std::move(point));
}

void CArea::RemovePoint(CAreaPoint* point)
{
    // Matched by address; a point not in the list changes nothing.
    auto at = std::find_if(m_Points.begin(), m_Points.end(), [point](const auto& p) { return p.get() == point; });
    if (at != m_Points.end())
        m_Points.erase(at);
}

bool CArea::PointIsNearToContour(Vector<float> p) const
{
    // Only vertices are checked, not the edges between them.
    return std::any_of(m_Points.begin(), m_Points.end(),
                       [&p](const auto& point) { return Distance(p, point->GetPos()) < kNearDistance; });
}

std::pair<bool, CAreaPoint*> CArea::GetNearestPoint(Vector<float> p) const
{
    CAreaPoint* candidate = nullptr;
    const std::size_t n = m_Points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vector<float> cur = m_Points[i]->GetPos();
        if (Distance(p, cur) < kNearDistance)
            return {false, m_Points[i].get()};
        // A vertex near the point wins over the edge found just before it.
        if (candidate)
            return {true, candidate};
        const Vector<float> next = m_Points[(i + 1) % n]->GetPos();
        // The foot of the perpendicular from p onto the line through this edge.
        const Vector<float> foot = zq::misc::GetOrthogonalPos(cur, next, p);
        const float edge = Distance(next, cur);
        // The foot must fall strictly inside the segment, so both of its distances to the ends
        // must be shorter than the edge. For example, on an edge of length 10 a foot 4 and 6 from
        // the ends passes, while a foot beyond an end fails.
        if (Distance(next, foot) < edge && Distance(cur, foot) < edge && Distance(p, foot) < kNearDistance)
            candidate = m_Points[i].get();
    }
    // An edge hit on the closing edge has no later vertex that could override it.
    if (candidate)
        return {true, candidate};
    return {false, nullptr};
}

void CArea::UpdatePosition()
{
}

bool CArea::HasOwnOutline() const
{
    // Makes the editor drawing skip its rectangle frame, since Draw already outlines the vertices.
    return true;
}

} // namespace qe
