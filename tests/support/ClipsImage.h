#pragma once

#include <string>

namespace zqtest {

using Bytes = std::string;

// The clips image built from one text of declarations, as the cache holds it (empty when the
// build fails; a text that does not parse is a test failure).
Bytes BuildImage(const std::string& xml);

// A whole declarations text around the body of its <Clips> element.
std::string Declarations(const std::string& body);

} // namespace zqtest
