#pragma once

// One input of the quest check's fuzz target: a game maker's "properties/quest.xml" as zqquest takes
// it. Shared with the ordinary tests, which replay the inputs kept under tests/data/quest_check/
// through it.

#include "tools/zqquest/QuestCheck.h"

#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "qe/Area.h"
#include "qe/BaseSceneObject.h"
#include "qe/Level.h"
#include "qe/Quest.h"
#include "qe/QuestImageBuilder.h"
#include "qe/QuestImageReader.h"
#include "qe/Scene.h"
#include "qe/SceneGroup.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zqfuzz {

namespace questtool {

using Group = zq::core::CSettingsGroup;

inline std::vector<const Group*> Children(const Group* element)
{
    std::vector<const Group*> children;
    for (const Group* child = element ? element->GetFirstChildRef() : nullptr; child;
         child = child->GetNextSiblingRef())
        children.push_back(child);
    return children;
}

// Whether the game knows the object by the id its element gives.
inline bool IsNamed(const qe::CBaseSceneObject& object, const Group& element)
{
    return object.GetIdRef() == element.GetValue(Group::Name("id"));
}

// What the scene element's lists of that name hold, in file order.
inline std::vector<const Group*> Listed(const Group& scene, const char* name)
{
    std::vector<const Group*> listed;
    for (const Group* list : Children(&scene)) {
        if (std::strcmp(list->GetId().c_str(), name) == 0) {
            const std::vector<const Group*> children = Children(list);
            listed.insert(listed.end(), children.begin(), children.end());
        }
    }
    return listed;
}

// Whether the scene holds all that its element declares: every object and group with every member,
// every area with its points, and nothing declared where the game reads nothing (inside an object
// or a point).
inline bool HoldsWhole(const qe::CScene& scene, const Group& element)
{
    const std::vector<const Group*> objects = Listed(element, "objects");
    const std::vector<const Group*> areas = Listed(element, "areas");
    if (scene.GetObjects().size() != objects.size() || scene.GetAreas().size() != areas.size())
        return false;
    std::size_t i = 0;
    for (const auto& object : scene.GetObjects()) {
        const auto* group = dynamic_cast<const qe::CSceneGroup*>(object.get());
        const std::vector<const Group*> members = Children(objects[i]);
        if (!IsNamed(*object, *objects[i++]))
            return false;
        if (!group) {
            if (!members.empty())
                return false;
            continue;
        }
        if (group->GetChilds().size() != members.size())
            return false;
        std::size_t m = 0;
        for (const auto& member : group->GetChilds()) {
            if (!IsNamed(*member, *members[m]) || !Children(members[m++]).empty())
                return false;
        }
    }
    i = 0;
    for (const auto& object : scene.GetAreas()) {
        const auto* area = dynamic_cast<const qe::CArea*>(object.get());
        const std::vector<const Group*> points = Children(areas[i]);
        if (!area || !IsNamed(*area, *areas[i++]) || area->GetPoints().size() != points.size())
            return false;
        for (const Group* point : points) {
            if (!Children(point).empty())
                return false;
        }
    }
    return true;
}

// Whether the level holds every scene its element declares, whole, as the check promises of a
// quest it passes. A level may keep its scenes in another order than the file (the cache's).
inline bool HoldsWhole(const qe::CLevel& level, const Group& element)
{
    if (level.GetIdRef() != element.GetValue(Group::Name("id")) ||
        level.GetScenes().size() != Children(&element).size())
        return false;
    std::vector<bool> matched(level.GetScenes().size(), false);
    for (const Group* sceneElement = element.GetFirstChildRef(); sceneElement;
         sceneElement = sceneElement->GetNextSiblingRef()) {
        const std::string& id = sceneElement->GetValue(Group::Name("id"));
        std::size_t i = 0;
        const qe::CScene* found = nullptr;
        for (const auto& scene : level.GetScenes()) {
            if (!matched[i] && scene->GetId() == id) {
                found = scene.get();
                break;
            }
            ++i;
        }
        if (!found || !HoldsWhole(*found, *sceneElement))
            return false;
        matched[i] = true;
    }
    return true;
}

} // namespace questtool

// Reads the bytes as zqquest reads a quest file and checks it. Returns whether the tool would write
// a cache from it: the parser took the text, the check passed it and the cache was built. A refusal
// without a reason, or a passed quest that the game does not hold whole, read from the XML or from
// the cache, aborts; so does any memory fault.
inline bool CheckQuestToolInput(const uint8_t* data, std::size_t size)
{
    const auto copy = ExactCopy<char>(data, size);
    zq::core::CSettings document;
    if (!document.ParseXml(copy.get(), size))
        return false;
    std::string reason;
    if (!zq::tools::CQuestCheck::Check(document, reason)) {
        if (reason.empty())
            std::abort();
        return false;
    }
    qe::CQuestImageBuilder builder;
    if (!builder.Build(document))
        return false; // a text too long for its field: the tool stops there with the reason

    // The check has made sure the quest holds levels only.
    std::vector<const questtool::Group*> elements;
    for (const questtool::Group* level = document.GetFirstChildRef()->GetFirstChildRef(); level;
         level = level->GetNextSiblingRef())
        elements.push_back(level);

    qe::CQuest quest;
    quest.LoadFrom(document);
    if (quest.GetLevels().size() != elements.size())
        std::abort();
    std::size_t i = 0;
    for (const auto& level : quest.GetLevels()) {
        if (!questtool::HoldsWhole(*level, *elements[i++]))
            std::abort();
    }

    const std::vector<uint8_t>& image = builder.GetImage();
    qe::CQuestImageReader reader(image.data(), image.size());
    std::vector<std::string> ids(elements.size() + 1);
    std::size_t count = 0;
    if (!reader.ListLevels(ids.data(), ids.size(), count) || count != elements.size())
        std::abort();
    for (i = 0; i < count; ++i) {
        const boost::intrusive_ptr<qe::CLevel> level = reader.CreateLevel(ids[i].c_str());
        if (!level || !questtool::HoldsWhole(*level, *elements[i]))
            std::abort();
    }
    return true;
}

} // namespace zqfuzz
