#pragma once

#include "engine/lua/binding/ClassConvertAdapter.h"

namespace mluabind {

using CastFunction = void* (*)(void* object);

// Converts to the target type through a function and never back.
class ClassUpCastConvertAdapter : public ClassConvertAdapter {
public:
    ClassUpCastConvertAdapter(const std::type_info& target, CastFunction upCast)
        : m_TargetType(target), m_UpCast(upCast)
    {
    }

    const std::type_info& GetTargetType() const override { return m_TargetType; }
    // Cached after the first successful lookup.
    GenericClass* GetTargetGenericClass(CHost* host) override;
    void* UpCast(void* object) const override { return m_UpCast ? m_UpCast(object) : nullptr; }
    bool CanDownCast() const override { return false; }
    void* DownCast(void*) const override { return nullptr; }
    bool IsInheritance() const override { return false; }

private:
    const std::type_info& m_TargetType;
    GenericClass* m_TargetClass = nullptr;
    CastFunction m_UpCast;
};

} // namespace mluabind
