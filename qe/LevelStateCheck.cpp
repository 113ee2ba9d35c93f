/*
 * Walks a level in the order its saved state is read back and stops at the first thing that would
 * not survive that trip. Each failing check writes a message into the caller's reason string
 * through Fail and returns false, and every caller passes that false straight up. The message
 * names the level, scene, group and element involved. CChecker holds only a reference to that
 * string, so Check builds a fresh one per call. Each id list has its own set: scene ids across the
 * level, object ids across a scene, member ids per group and area ids per scene.
 */
#include "qe/LevelStateCheck.h"

#include "engine/misc/TextConvert.h"
#include "qe/BaseSceneObject.h"
#include "qe/Level.h"
#include "qe/Scene.h"
#include "qe/SceneGroup.h"

#include <set>

namespace qe {

namespace {

// The save repairs what is not UTF-8; only a text it leaves as it is reads back.
bool IsUtf8(const std::string& text)
{
    return zq::misc::Utf8ToAnsi(text) == text;
}

bool IsPart(int part)
{
    // A part outside 0..255, such as 256 or -1, would not fit the one byte the save gives each
    // part.
    return part >= 0 && part <= 255;
}

class CChecker {
public:
    explicit CChecker(std::string& reason) : m_Reason(reason) {}

    bool Level(const CLevel& level)
    {
        const std::string where = "level \"" + level.GetIdRef() + "\"";
        if (!IsUtf8(level.GetIdRef()))
            return Fail(where + ": its id is not UTF-8");
        // Load takes a state that puts back none of the level's scenes for one of another level.
        if (level.GetScenes().empty())
            return Fail(where + ": it has no scene, so a save of it puts nothing back");
        std::set<std::string> ids;
        for (const auto& scene : level.GetScenes()) {
            const std::string& id = scene->GetIdRef();
            if (!IsUtf8(id))
                return Fail(where + ", scene \"" + id + "\": its id is not UTF-8");
            // set::insert returns false for an id already seen, so duplicates are found in a
            // single pass.
            if (!ids.insert(id).second)
                return Fail(where + ": two scenes have the id \"" + id + "\"");
            if (!Scene(*scene, where + ", scene \"" + id + "\""))
                return false;
        }
        return true;
    }

private:
    bool Fail(const std::string& reason)
    {
        m_Reason = reason;
        return false;
    }

    bool Scene(const CScene& scene, const std::string& where)
    {
        std::set<std::string> ids;
        for (const auto& object : scene.GetObjects()) {
            if (!Object(*object, where, "object", ids))
                return false;
            if (object->GetType() != CBaseSceneObject::GroupType)
                continue;
            const std::string at = where + ", group \"" + object->GetIdRef() + "\"";
            std::set<std::string> members;
            // Members are checked against their own group's set, so two groups may have members
            // with the same id, but one group may not.
            for (const auto& member : static_cast<const CSceneGroup&>(*object).GetChilds()) {
                if (!Object(*member, at, "member", members))
                    return false;
            }
        }
        // Areas form a list separate from the objects, so an area may share an id with an object;
        // only ids among areas must differ.
        ids.clear();
        for (const auto& area : scene.GetAreas()) {
            if (!Object(*area, where, "area", ids))
                return false;
        }
        return true;
    }

    // One element of a list whose ids so far are ids.
    bool Object(const CBaseSceneObject& object, const std::string& where, const char* what, std::set<std::string>& ids)
    {
        const std::string& id = object.GetIdRef();
        const std::string at = where + ", " + what + " \"" + id + "\"";
        if (!IsUtf8(id))
            return Fail(at + ": its id is not UTF-8");
        if (!ids.insert(id).second)
            return Fail(where + ": two of its " + what + "s have the id \"" + id + "\"");
        if (!IsUtf8(object.GetHint()))
            return Fail(at + ": its hint is not UTF-8");
        const zq::graphics::Color c = object.GetColor();
        if (!IsPart(c.a) || !IsPart(c.r) || !IsPart(c.g) || !IsPart(c.b))
            return Fail(at + ": its colour #" + std::to_string(c.a) + " " + std::to_string(c.r) + " " +
                        std::to_string(c.g) + " " + std::to_string(c.b) + " has a part outside 0..255");
        return true;
    }

    std::string& m_Reason;
};

} // namespace

bool CLevelStateCheck::Check(const CLevel& level, std::string& reason)
{
    return CChecker(reason).Level(level);
}

} // namespace qe
