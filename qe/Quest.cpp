/*
 * Keeps the quest's levels as a list of shared pointers, in file order when loaded. Load clears
 * the list, reads the quest XML and hands it to LoadFrom, which makes one level per "level"
 * element. Save and SaveText both run every level through WriteQuest under one "Quest" root and
 * differ only in where the text goes. InsertLevel and RemoveLevel find levels by pointer identity.
 */
#include "qe/Quest.h"

#include "engine/core/Settings.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"

#include <algorithm>

namespace qe {

using Name = zq::core::CSettingsGroup::Name;

CQuest::~CQuest() = default;

void CQuest::RemoveLevel(CLevel& level)
{
    // The local pointer holds the level alive while remove_if drops the list's own pointer, so
    // `level` stays valid until the call returns even when the list held the last reference.
    const boost::intrusive_ptr<CLevel> keep(&level);
    m_Levels.remove_if([&level](const auto& l) { return l.get() == &level; });
}

void CQuest::InsertLevel(boost::intrusive_ptr<CLevel> level, CLevel* after)
{
    // For a null `after`, find_if could match a null list entry, so the `after` test below is what
    // sends a null `after` to the front.
    auto at = std::find_if(m_Levels.begin(), m_Levels.end(), [after](const auto& l) { return l.get() == after; });
    if (after && at != m_Levels.end())
        m_Levels.insert(std::next(at), std::move(level));
    else
        m_Levels.push_front(std::move(level));
}

bool CQuest::Load()
{
    m_Levels.clear();
    zq::core::CSettings document;
    if (!document.LoadXml("properties/quest.xml"))
        return false;
    LoadFrom(document);
    return true;
}

void CQuest::LoadFrom(const zq::core::CSettingsGroup& document)
{
    for (const zq::core::CSettingsGroup* element = document.GetChildRef(Name("level"), true); element;
         element = element->GetNextSiblingRef()) {
        boost::intrusive_ptr<CLevel> level(new CLevel);
        // The loaders take writable groups; they never write into them.
        level->Load(const_cast<zq::core::CSettingsGroup*>(element), false);
        m_Levels.push_back(level);
    }
}

namespace {

void WriteQuest(zq::misc::CXmlWriter& writer, const CQuest::LevelList& levels)
{
    zq::misc::CXmlElement quest(writer, "Quest");
    for (const auto& level : levels)
        level->Save(quest, false);
}

} // namespace

bool CQuest::Save(const std::string& path)
{
    zq::misc::CXmlWriter writer(true);
    WriteQuest(writer, m_Levels);
    return writer.TrySaveToFile(zq::misc::AnsiToWide(path));
}

std::string CQuest::SaveText()
{
    zq::misc::CXmlWriter writer(true);
    WriteQuest(writer, m_Levels);
    std::string text;
    writer.GetText(text);
    return text;
}

CLevel* CQuest::GetLevelById(const std::string& id)
{
    for (const auto& level : m_Levels) {
        if (level->GetIdRef() == id)
            return level.get();
    }
    return nullptr;
}

} // namespace qe
