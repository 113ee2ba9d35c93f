#pragma once

#include <typeinfo>

namespace mluabind {

class CHost;
class GenericClass;

// Connects a class record to one of its bases: converts object pointers to the base and, where the
// base is a declared base class, back.
class ClassConvertAdapter {
public:
    virtual ~ClassConvertAdapter() = default;
    virtual const std::type_info& GetTargetType() const = 0;
    // The base's record, or null (reported) when the base was never bound.
    virtual GenericClass* GetTargetGenericClass(CHost* host) = 0;
    virtual void* UpCast(void* object) const = 0;
    virtual bool CanDownCast() const = 0;
    virtual void* DownCast(void* object) const = 0;
    // A declared base class, whose class constants the derived class table inherits.
    virtual bool IsInheritance() const = 0;
};

} // namespace mluabind
