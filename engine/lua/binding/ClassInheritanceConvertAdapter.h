#pragma once

#include "engine/lua/binding/ClassUpCastConvertAdapter.h"

namespace mluabind {

// A declared base class: converts up and, for objects of the derived class, back down.
class ClassInheritanceConvertAdapter : public ClassUpCastConvertAdapter {
public:
    ClassInheritanceConvertAdapter(const std::type_info& target, CastFunction upCast, CastFunction downCast)
        : ClassUpCastConvertAdapter(target, upCast), m_DownCast(downCast)
    {
    }

    bool CanDownCast() const override { return true; }
    // Null when the object is not of the derived class.
    void* DownCast(void* object) const override { return m_DownCast ? m_DownCast(object) : nullptr; }
    bool IsInheritance() const override { return true; }

private:
    CastFunction m_DownCast;
};

} // namespace mluabind
