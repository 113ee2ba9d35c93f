#pragma once

#include <string>
#include <typeinfo>

namespace mluabind {

// The readable name of a native type for messages ("zq::gui::CWidget" rather than the mangled
// name the run-time type information gives).
std::string NativeTypeName(const std::type_info& type);

} // namespace mluabind
