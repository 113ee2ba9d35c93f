#include "qe/EffectsList.h"

#include "engine/misc/AddressWalk.h"

#include <algorithm>

namespace qe {

namespace {

CEffectsList* g_EffectsList = nullptr;

} // namespace

CEffectsList& CEffectsList::Instance()
{
    if (!g_EffectsList)
        g_EffectsList = new CEffectsList;
    return *g_EffectsList;
}

void CEffectsList::DestroyInstance()
{
    delete g_EffectsList;
    g_EffectsList = nullptr;
}

bool CEffectsList::HasInstance()
{
    return g_EffectsList != nullptr;
}

CEffectsList::~CEffectsList()
{
    Clear();
}

void CEffectsList::AddEffect(boost::intrusive_ptr<CBaseEffect> effect)
{
    if (effect)
        m_Effects.push_back(std::move(effect));
}

void CEffectsList::Update()
{
    // An effect's update may add, drop or clear effects (a game's own effect may run a script): the
    // walk keeps the effects it started with by address, and one dropped meanwhile is not updated again.
    const auto isStillIn = [this](CBaseEffect* effect) {
        return std::find(m_Effects.begin(), m_Effects.end(), effect) != m_Effects.end();
    };
    zq::misc::WalkByAddress(m_Effects, isStillIn, [this](CBaseEffect* effect) {
        if (!effect->Update())
            m_Effects.remove_if(
                [effect](const boost::intrusive_ptr<CBaseEffect>& kept) { return kept == effect; });
    });
}

void CEffectsList::Clear()
{
    ClearTargets([](const CBaseEffect&) { return true; });
}

void CEffectsList::ClearTargets(const std::function<bool(const CBaseEffect&)>& accept)
{
    // Taken out of the list before they are ended, so an effect's end cannot reach a list in change.
    std::list<boost::intrusive_ptr<CBaseEffect>> dropped;
    for (auto it = m_Effects.begin(); it != m_Effects.end();) {
        auto next = std::next(it);
        if (accept(**it))
            dropped.splice(dropped.end(), m_Effects, it);
        it = next;
    }
    for (const auto& effect : dropped)
        effect->End();
}

} // namespace qe
