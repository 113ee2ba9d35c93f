#pragma once

// One input of the level state's fuzz target: a quest file whose levels' states (scene flags, and
// the objects', group members' and areas' flags, hints and colours) go through the level's own save
// writer and reader, as a player's level save does. Shared with the ordinary tests, which replay the
// inputs kept under tests/data/level_state/ through it.

#include "game/SavesFile.h"

#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"
#include "qe/BaseSceneObject.h"
#include "qe/Level.h"
#include "qe/LevelStateCheck.h"
#include "qe/Quest.h"
#include "qe/QuestImageBuilder.h"
#include "qe/QuestImageReader.h"
#include "qe/Scene.h"
#include "qe/SceneGroup.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace zqfuzz {

namespace levelstate {

// Each element of a list and its members, in order.
template <class List, class F>
void ForEachState(const List& list, F f)
{
    for (const auto& object : list) {
        f(*object);
        if (object->GetType() == qe::CBaseSceneObject::GroupType) {
            for (const auto& member : static_cast<const qe::CSceneGroup&>(*object).GetChilds())
                f(*member);
        }
    }
}

// What a save of the state holds, as one text (each field with its length, so no value passes for
// two).
inline std::string StateOf(const qe::CLevel& level)
{
    std::string text;
    auto add = [&text](const std::string& field) { text += std::to_string(field.size()) + ':' + field; };
    auto object = [&add](const qe::CBaseSceneObject& o) {
        const zq::graphics::Color c = o.GetColor();
        add(o.GetIdRef());
        add(std::to_string(o.GetObjectFlags()));
        add(o.GetHint());
        add(std::to_string(c.a) + ' ' + std::to_string(c.r) + ' ' + std::to_string(c.g) + ' ' + std::to_string(c.b));
    };
    for (const auto& scene : level.GetScenes()) {
        add(scene->GetIdRef());
        add(std::to_string(scene->GetFlags()));
        ForEachState(scene->GetObjects(), object);
        ForEachState(scene->GetAreas(), object);
    }
    return text;
}

// Another state in every field a save holds, so that what a load leaves unset shows.
inline void Disturb(qe::CLevel& level)
{
    auto object = [](qe::CBaseSceneObject& o) {
        o.SetObjectFlags(~o.GetObjectFlags());
        o.SetHint(o.GetHint() + "~");
        const zq::graphics::Color c = o.GetColor();
        o.SetColor(zq::graphics::Color(c.a ^ 1, c.r ^ 1, c.g ^ 1, c.b ^ 1));
    };
    for (const auto& scene : level.GetScenes()) {
        scene->SetFlags(~scene->GetFlags());
        ForEachState(scene->GetObjects(), object);
        ForEachState(scene->GetAreas(), object);
    }
}

// Whether the level's state, saved as a player's level save is and read back as the game reads one,
// puts back into another copy of the level (disturbed first) what it held, whole.
inline bool ReadsBack(qe::CLevel& level, qe::CLevel& other)
{
    zq::misc::CXmlWriter writer(true);
    {
        zq::misc::CXmlElement save(writer, "Save");
        level.Save(save, true);
    }
    std::string text;
    writer.GetText(text);
    zq::core::CSettings document;
    // What the level's writer writes, the saves' reader takes.
    if (!tavo::CSavesFile::Parse(text.data(), text.size(), "Save", document))
        std::abort();
    zq::core::CSettingsGroup* state =
        document.GetChild("Save").GetChildRef(zq::core::CSettingsGroup::Name("level"), false);
    if (!state)
        std::abort();
    Disturb(other);
    return other.Load(state, true) && StateOf(other) == StateOf(level);
}

} // namespace levelstate

// Reads the bytes as a quest file. Every level it holds, made from the XML, reads back through a
// save exactly when the rule the game refuses levels by (qe::CLevelStateCheck) passes it. Made from
// the quest's cache, as the game makes its levels, a level the rule refuses is not made at all, and
// one that is made reads back. A broken promise aborts. Returns whether the quest has levels and
// every one of them reads back.
inline bool CheckLevelStateInput(const uint8_t* data, std::size_t size)
{
    const auto copy = ExactCopy<char>(data, size);
    zq::core::CSettings document;
    if (!document.ParseXml(copy.get(), size))
        return false;
    qe::CQuest quest;
    quest.LoadFrom(document);
    qe::CQuest copies;
    copies.LoadFrom(document);
    bool whole = !quest.GetLevels().empty();
    auto other = copies.GetLevels().begin();
    for (const auto& level : quest.GetLevels()) {
        std::string reason;
        const bool passed = qe::CLevelStateCheck::Check(*level, reason);
        if (passed != reason.empty() || levelstate::ReadsBack(*level, **other++) != passed)
            std::abort();
        whole = whole && passed;
    }

    qe::CQuestImageBuilder builder;
    if (!builder.Build(document))
        return whole;
    const std::vector<uint8_t>& image = builder.GetImage();
    qe::CQuestImageReader reader(image.data(), image.size());
    // Whether the cache lists its levels whole is the quest cache target's to see.
    std::vector<std::string> ids(quest.GetLevels().size() + 1);
    std::size_t count = 0;
    bool listed = reader.ListLevels(ids.data(), ids.size(), count);
    if (listed && count > ids.size()) {
        ids.resize(count);
        listed = reader.ListLevels(ids.data(), ids.size(), count);
    }
    if (!listed)
        return whole;
    for (std::size_t i = 0; i < count; ++i) {
        const boost::intrusive_ptr<qe::CLevel> level = reader.CreateLevel(ids[i].c_str());
        if (!level) {
            if (reader.GetError().rfind("its saves would not read back: ", 0) != 0)
                std::abort();
            continue;
        }
        const boost::intrusive_ptr<qe::CLevel> again = reader.CreateLevel(ids[i].c_str());
        if (!again || !levelstate::ReadsBack(*level, *again))
            std::abort();
    }
    return whole;
}

} // namespace zqfuzz
