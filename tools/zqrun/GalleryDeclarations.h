#pragma once

#include <set>
#include <string>

namespace zq::tools {

// What a tool declares in a game's "properties/resources.xml": surfaces of its own pictures and one
// group of its own, as the text it inserts.
struct GroupDeclarations {
    std::string groupId;
    std::set<std::string> surfacePaths; // the path attributes of its surfaces
    std::string surfaces;               // <surface .../> lines
    std::string group;                  // the <group id="..."> element with what it holds
};

// Adds the declarations to the text of a resources.xml that the engine's parser accepted: the
// surfaces at the end of the surfaces list and the group before the end of the file. What an
// earlier run put there (surfaces of those paths, groups of that id) is replaced where it stands,
// so that adding the same declarations again gives the same text. False, with the reason, for a
// text without a surfaces list or a closing tag to add to.
bool AddGroupDeclarations(std::string& xml, const GroupDeclarations& declarations, std::string& reason);

// Whether the engine's XML reader takes the text and finds in it the declarations once each: a
// surface of every path in the surfaces lists at the top, and one group of that id at the top with an
// image of every path. AddGroupDeclarations scans the text more loosely than the reader parses it, so
// what it made is read back before it is written. False, with the reason, otherwise.
bool HoldsGroupDeclarations(const std::string& xml, const GroupDeclarations& declarations, std::string& reason);

} // namespace zq::tools
