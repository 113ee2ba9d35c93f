/*
 * Holds a single vertex position of an area. Areas hold it through intrusive pointers, and the
 * defaulted copy constructor lets Clone duplicate it.
 */
#pragma once

#include "engine/misc/RefCountedObj.h"
#include "engine/misc/Vector.h"

namespace qe {

// One vertex of an area, in scene coordinates.
class CAreaPoint : public zq::misc::CRefCountedObj {
public:
    explicit CAreaPoint(zq::misc::Vector<float> pos = zq::misc::Vector<float>(0.0f, 0.0f)) : m_Pos(pos) {}
    CAreaPoint(const CAreaPoint& other) = default;
    ~CAreaPoint() override;

    zq::misc::Vector<float> GetPos() const { return m_Pos; }
    void SetPos(zq::misc::Vector<float> pos) { m_Pos = pos; }

private:
    zq::misc::Vector<float> m_Pos;
};

} // namespace qe
