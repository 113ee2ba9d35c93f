#pragma once

#include "engine/core/DeclarationGroup.h"

#include <cstddef>

namespace zq::core {

// The tree of resource declarations read from XML files ("properties/fonts.xml" and others),
// created with the application object. Main thread only.
class CResourceDeclarations {
public:
    DeclarationGroup& GetRootGroup() { return m_Root; }
    const DeclarationGroup& GetRootGroup() const { return m_Root; }

    // Reads the file from the resource pack into the root (group name null or empty) or into the
    // root's direct child of that id, made when there is none. A missing file adds nothing, nor
    // does one whose XML is refused (logged).
    void LoadFile(const char* path, const char* groupName);

    // The same from bytes in memory (the file's text); false when the XML was refused, which then
    // adds nothing.
    bool LoadText(const char* text, std::size_t length, const char* groupName);

private:
    // The group a file goes to: null when its child does not exist yet; TargetGroup makes it.
    DeclarationGroup* FindTarget(const char* groupName);
    DeclarationGroup* TargetGroup(const char* groupName);

    DeclarationGroup m_Root;
};

} // namespace zq::core
