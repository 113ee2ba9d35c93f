#pragma once

#include "engine/core/SettingsGroup.h"

#include <cstddef>
#include <string>

namespace zq::core {

// An XML document as a settings tree: the node with an empty name whose children are the top-level
// elements of the files loaded into it. Each load appends; loading the same file twice appends its
// element twice.
//
// Every element becomes a node with its attributes, except "named_object" (any case): the elements
// directly inside one are added to the nearest enclosing node and registered there under the
// named_object's "name" attribute. Without a name, at the top level, or directly inside another
// named_object they are added without one. Element text is not kept. Main thread only.
class CSettings : public CSettingsGroup {
public:
    CSettings() = default;

    // Reads the file through the resource pack.
    bool LoadXml(const std::string& path);
    // Reads the file from disk; a relative path is taken from the current folder.
    bool LoadXmlDirect(const std::wstring& path);

    // The common step of both. A text the XML parser refuses (the parser logs why) leaves the tree as
    // it was and gives false.
    bool ParseXml(const char* text, std::size_t length);
    bool ParseXml(const std::string& text) { return ParseXml(text.data(), text.size()); }
};

} // namespace zq::core
