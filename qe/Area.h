#pragma once

#include "qe/AreaPoint.h"
#include "qe/SceneObject.h"

#include <boost/intrusive_ptr.hpp>

#include <utility>
#include <vector>

namespace qe {

// An invisible polygon hot spot: takes clicks and hovering like an object, is drawn only as an outline
// in the editor (and in the game while the level shows areas). Its vertices are in scene coordinates,
// so it has no placement of its own.
class CArea : public CSceneObject {
public:
    using PointList = std::vector<boost::intrusive_ptr<CAreaPoint>>;

    CArea() = default;
    // Copies the object fields; the points are shared by no two areas (Clone copies them).
    CArea(const CArea& other);
    ~CArea() override;

    // The mean of the vertices; the origin without any.
    zq::misc::Vector<float> GetPos() const override;
    // Outline and vertex squares in scene coordinates.
    void Draw(zq::graphics::CRenderer* renderer) const override;
    // A crossing count along the horizontal line through the point; a point on the contour is inside.
    bool IsContains(zq::misc::Vector<float> point) override;
    // Writes a child element "area" of the element given.
    void Save(zq::misc::CXmlElement& parent, bool stateOnly) override;
    void Load(zq::core::CSettingsGroup* group, bool stateOnly) override;
    CBaseSceneObject* Clone() override;

    // Right after `after` when it is a vertex, else first.
    void InsertPoint(boost::intrusive_ptr<CAreaPoint> point, CAreaPoint* after);
    // The first occurrence.
    void RemovePoint(CAreaPoint* point);
    unsigned int EnumPoints() const { return static_cast<unsigned int>(m_Points.size()); }
    PointList& GetPoints() { return m_Points; }
    const PointList& GetPoints() const { return m_Points; }
    // Whether a vertex lies closer than 6 units.
    bool PointIsNearToContour(zq::misc::Vector<float> p) const;
    // (false, vertex) for a vertex closer than 6 units, (true, first vertex of the edge) for an edge
    // whose inner part passes closer than 6 units; the first in vertex order wins. (false, null) for
    // none.
    std::pair<bool, CAreaPoint*> GetNearestPoint(zq::misc::Vector<float> p) const;
    void UpdatePosition();

protected:
    bool HasOwnOutline() const override;

private:
    PointList m_Points;
};

} // namespace qe
