#pragma once

#include <array>
#include <map>
#include <string>

namespace qe {

class CBaseSceneObject;

// The names of the Lua functions generated for object scripts, per owner object and script kind, and
// the counter that numbers them. One for the whole program. An owner's entry goes when the owner is
// destroyed, so an object later made at the same address never runs another object's function.
// Main thread only.
class CObjectScriptCache {
public:
    static CObjectScriptCache& Instance();

    // The function name stored for the owner and kind; empty when none was generated.
    std::string Find(const CBaseSceneObject* owner, int kind) const;
    void Store(const CBaseSceneObject* owner, int kind, const std::string& name);
    // The next generated name, "__object_script_<n>"; the counter grows.
    std::string NextName();
    void Forget(const CBaseSceneObject* owner);
    // Empties the cache and starts the numbering at 0 again.
    void Clear();
    std::size_t Size() const { return m_Names.size(); }

private:
    CObjectScriptCache() = default;

    std::map<const CBaseSceneObject*, std::array<std::string, 4>> m_Names;
    int m_Counter = 0;
};

} // namespace qe
