#include "qe/EffectsList.h"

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
    for (auto it = m_Effects.begin(); it != m_Effects.end();) {
        // Held here, so an effect whose update clears the list is not destroyed inside its own call.
        const boost::intrusive_ptr<CBaseEffect> effect = *it;
        if (effect->Update())
            ++it;
        else
            it = m_Effects.erase(it);
    }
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
