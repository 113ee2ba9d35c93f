#pragma once

#include "engine/core/FontDeclaration.h"
#include "engine/misc/PooledName.h"

#include <list>
#include <vector>

namespace zq::core {

// A node of the declaration tree: child groups and font declarations in document order. Children
// live in a list so that their addresses stay put while files add to the tree.
class DeclarationGroup {
public:
    const misc::PooledName& GetId() const { return m_Id; }
    void SetId(const misc::PooledName& id) { m_Id = id; }
    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }

    std::list<DeclarationGroup>& GetChildren() { return m_Children; }
    const std::list<DeclarationGroup>& GetChildren() const { return m_Children; }
    std::vector<FontDeclaration>& GetFontDeclarations() { return m_Fonts; }
    const std::vector<FontDeclaration>& GetFontDeclarations() const { return m_Fonts; }

    // The declarations of one kind, for the resource managers.
    template <typename D>
    const std::vector<D>& GetDeclarations() const;

    // The first direct child with the id; when none and recursive, the same search in each child
    // in order, depth first. Null when none.
    DeclarationGroup* FindChild(const misc::PooledName& id, bool recursive);
    const DeclarationGroup* FindChild(const misc::PooledName& id, bool recursive) const;

private:
    misc::PooledName m_Id;
    int m_Flags = 0;
    std::list<DeclarationGroup> m_Children;
    std::vector<FontDeclaration> m_Fonts;
};

template <>
inline const std::vector<FontDeclaration>& DeclarationGroup::GetDeclarations<FontDeclaration>() const
{
    return m_Fonts;
}

} // namespace zq::core
