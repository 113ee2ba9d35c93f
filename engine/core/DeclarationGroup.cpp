/*
 * Searches the declaration tree for a group by id, checking every direct child before descending,
 * so a shallower match wins over a deeper one.
 */
#include "engine/core/DeclarationGroup.h"

namespace zq::core {

const DeclarationGroup* DeclarationGroup::FindChild(const misc::PooledName& id, bool recursive) const
{
    for (const DeclarationGroup& child : m_Children)
        if (child.m_Id == id)
            return &child;
    if (!recursive)
        return nullptr;
    for (const DeclarationGroup& child : m_Children)
        if (const DeclarationGroup* found = child.FindChild(id, true))
            return found;
    return nullptr;
}

DeclarationGroup* DeclarationGroup::FindChild(const misc::PooledName& id, bool recursive)
{
    // The object is non-const here, so casting away the const the shared search adds is sound.
    return const_cast<DeclarationGroup*>(static_cast<const DeclarationGroup*>(this)->FindChild(id, recursive));
}

} // namespace zq::core
