/*
 * Maps each owner object's address to four name slots, one per script kind, and hands out numbered
 * names from a single counter. Store and Find ignore any kind outside 0..3, so such a kind neither
 * writes nor finds anything.
 */
#include "qe/ObjectScriptCache.h"

#include <cstdio>

namespace qe {

CObjectScriptCache& CObjectScriptCache::Instance()
{
    // Never destroyed: scene objects freed during static destruction still forget their entries.
    static CObjectScriptCache* instance = new CObjectScriptCache;
    return *instance;
}

std::string CObjectScriptCache::Find(const CBaseSceneObject* owner, int kind) const
{
    const auto it = m_Names.find(owner);
    if (it == m_Names.end() || kind < 0 || kind >= 4)
        return std::string();
    return it->second[static_cast<std::size_t>(kind)];
}

void CObjectScriptCache::Store(const CBaseSceneObject* owner, int kind, const std::string& name)
{
    if (kind < 0 || kind >= 4)
        return;
    // operator[] creates the owner's entry with four empty names when it has none.
    m_Names[owner][static_cast<std::size_t>(kind)] = name;
}

std::string CObjectScriptCache::NextName()
{
    char name[40];
    std::snprintf(name, sizeof(name), "__object_script_%d", m_Counter++);
    return name;
}

void CObjectScriptCache::Forget(const CBaseSceneObject* owner)
{
    m_Names.erase(owner);
}

void CObjectScriptCache::Clear()
{
    m_Names.clear();
    m_Counter = 0;
}

} // namespace qe
