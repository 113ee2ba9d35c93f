/*
 * Keeps one process-wide table from widget type name to creator function. Instance builds the
 * table on first use and registers the standard widgets into it. Register adds entries without
 * overwriting. CreateObject and GetNames only read the table.
 */
#include "engine/gui/WidgetFactory.h"

#include "engine/core/Log.h"
#include "engine/gui/StandardWidgets.h"

namespace zq::gui {

WidgetFactory& WidgetFactory::Instance()
{
    // Never destroyed: static initialisers of other files register into it before main.
    static WidgetFactory* factory = [] {
        WidgetFactory* made = new WidgetFactory();
        RegisterStandardWidgets(*made);
        return made;
    }();
    return *factory;
}

bool WidgetFactory::Register(const Name& name, Creator creator)
{
    if (!creator)
        return false;
    // emplace leaves an existing entry in place and returns false in .second, so the first creator
    // registered under a name wins.
    return m_Creators.emplace(name.c_str(), std::move(creator)).second;
}

bool WidgetFactory::IsRegistered(const Name& name) const
{
    return m_Creators.count(name.c_str()) != 0;
}

CWidget* WidgetFactory::CreateObject(const Name& name) const
{
    const auto it = m_Creators.find(name.c_str());
    if (it == m_Creators.end()) {
        diag::CLog::Instance().Print("gui", diag::LogError, "WidgetFactory: no widget type '%s'", name.c_str());
        return nullptr;
    }
    // Each call runs the creator again, so every successful call hands back a newly made widget.
    return it->second();
}

std::vector<std::string> WidgetFactory::GetNames() const
{
    std::vector<std::string> names;
    names.reserve(m_Creators.size());
    for (const auto& entry : m_Creators)
        names.push_back(entry.first);
    return names;
}

} // namespace zq::gui
