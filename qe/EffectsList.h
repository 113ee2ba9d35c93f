#pragma once

#include "qe/BaseEffect.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <list>

namespace qe {

// The running effects of the program in the order they were added, updated once per frame; an
// effect leaves the list when it finishes. Main thread only.
class CEffectsList {
public:
    // The program's own is created on first use; scripts may make lists of their own, which they
    // update themselves.
    static CEffectsList& Instance();
    // Drops the list (its effects end as Clear ends them); the next Instance starts empty. For tests.
    static void DestroyInstance();
    // Whether the list exists, for those that must not create it on their way out.
    static bool HasInstance();

    void AddEffect(boost::intrusive_ptr<CBaseEffect> effect);
    // Updates every effect once and drops the finished ones. An effect added by an update is first
    // updated by the next Update; one dropped by an update is not updated again.
    void Update();
    // Drops every effect, each ended first: no alpha factor stays set by an effect that is gone.
    void Clear();
    // Ends and drops the effects whose target the predicate accepts.
    void ClearTargets(const std::function<bool(const CBaseEffect&)>& accept);
    std::size_t GetCount() const { return m_Effects.size(); }

    CEffectsList() = default;
    ~CEffectsList();
    CEffectsList(const CEffectsList&) = delete;
    CEffectsList& operator=(const CEffectsList&) = delete;

private:
    std::list<boost::intrusive_ptr<CBaseEffect>> m_Effects;
};

} // namespace qe
