/*
 * Holds the single factory's name-to-creator table. Registration refuses empty creators and names
 * already taken. Creation calls the stored function, or logs an error and returns null for an
 * unknown name.
 */
#include "engine/gui/EffectFactory.h"

#include "engine/core/Log.h"

namespace zq::gui {

EffectFactory& EffectFactory::Instance()
{
    // Never destroyed: static initialisers of other files register into it before main.
    static EffectFactory* factory = new EffectFactory();
    return *factory;
}

bool EffectFactory::Register(const std::wstring& name, Creator creator)
{
    if (!creator)
        return false;
    // emplace leaves an existing entry untouched, so its second tells whether the name was new.
    return m_Creators.emplace(name, std::move(creator)).second;
}

bool EffectFactory::IsRegistered(const std::wstring& name) const
{
    return m_Creators.count(name) != 0;
}

CEffect* EffectFactory::CreateObject(const std::wstring& name) const
{
    const auto it = m_Creators.find(name);
    if (it == m_Creators.end()) {
        diag::CLog::Instance().PrintW("gui", diag::LogError, L"EffectFactory: no effect '%ls'", name.c_str());
        return nullptr;
    }
    return it->second();
}

} // namespace zq::gui
