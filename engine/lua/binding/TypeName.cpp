/*
 * Gives a type's demangled name through the C++ ABI demangler, falling back to the raw name when
 * demangling fails.
 */
#include "engine/lua/binding/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>

namespace mluabind {

std::string NativeTypeName(const std::type_info& type)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status != 0 || !readable)
        return type.name();
    std::string name(readable);
    std::free(readable);
    return name;
}

} // namespace mluabind
