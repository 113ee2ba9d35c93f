#include "tools/zqquest/QuestCheck.h"

#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/core/SettingsValue.h"
#include "qe/Level.h"
#include "qe/LevelStateCheck.h"
#include "qe/Quest.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>

namespace zq::tools {

namespace {

using Group = core::CSettingsGroup;

bool IsNamed(const Group& element, const char* name)
{
    return std::strcmp(element.GetId().c_str(), name) == 0;
}

const char* SkipBlanks(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

// One part of a pair as the reader scans it ("%f"): blanks, a sign, then a decimal or exponent number
// (no hexadecimal). A part that is not finite passes the reader but places nothing.
bool ScanPart(const char*& at)
{
    float value = 0;
    return core::CSettingsValue::ScanFloat(at, at + std::strlen(at), value) && std::isfinite(value);
}

// count numbers as the reader takes them whole: one whole number or one number, read as a settings
// value is (nothing else in the text); two numbers, scanned as a pair is, with blanks only after.
bool AreNumbers(const std::string& text, int count, bool whole)
{
    if (count == 1) {
        if (whole) {
            int value = 0;
            return core::CSettingsValue::Parse(text, value);
        }
        float value = 0;
        return core::CSettingsValue::Parse(text, value) && std::isfinite(value);
    }
    const char* at = text.c_str();
    for (int i = 0; i < count; ++i) {
        if (!ScanPart(at))
            return false;
    }
    return *SkipBlanks(at) == '\0';
}

// A colour as the reader takes it, with nothing it would cut or leave unread: one packed number
// within the int range (whose bits are the colour), or "#" and up to four parts a r g b, each a
// number in C's notation (decimal, octal after "0", hexadecimal after "0x") within a short's range.
bool IsColor(const std::string& text)
{
    const char* at = text.c_str();
    char* end = nullptr;
    errno = 0;
    if (*at != '#') {
        const long long value = std::strtoll(at, &end, 10);
        return end != at && errno == 0 && value >= INT32_MIN && value <= INT32_MAX && *SkipBlanks(end) == '\0';
    }
    ++at;
    int parts = 0;
    for (; parts < 4; ++parts) {
        const long value = std::strtol(at, &end, 0);
        if (end == at)
            break;
        if (errno != 0 || value < INT16_MIN || value > INT16_MAX)
            return false;
        at = end;
    }
    return parts > 0 && *SkipBlanks(at) == '\0';
}

class CChecker {
public:
    explicit CChecker(std::string& reason) : m_Reason(reason) {}

    bool Quest(const Group* root)
    {
        if (!root)
            return Fail("it holds no element");
        if (!IsNamed(*root, "Quest"))
            return Fail("its top element is \"" + std::string(root->GetId().c_str()) + "\", not \"Quest\"");
        if (root->GetNextSiblingRef())
            return Fail("it has a second top element, \"" + std::string(root->GetNextSiblingRef()->GetId().c_str()) + "\"");
        std::set<std::string> ids;
        for (const Group* level = root->GetFirstChildRef(); level; level = level->GetNextSiblingRef()) {
            if (!Expect(*level, "level", "the quest"))
                return false;
            const std::string& id = level->GetValue(Group::Name("id"));
            if (id.empty())
                return Fail("level " + std::to_string(ids.size() + 1) + " has no id");
            if (!ids.insert(id).second)
                return Fail("two levels have the id \"" + id + "\"");
            if (!Names(*level, "level " + std::to_string(ids.size()), {"id"}))
                return false;
            if (!Level(*level, "level " + id))
                return false;
        }
        if (ids.empty())
            return Fail("the quest has no level");
        return true;
    }

private:
    bool Fail(const std::string& reason)
    {
        m_Reason = reason;
        return false;
    }

    bool Expect(const Group& element, const char* name, const std::string& where)
    {
        if (IsNamed(element, name))
            return true;
        return Fail(where + " holds \"" + element.GetId().c_str() + "\" where \"" + name + "\" belongs");
    }

    // Each attribute named holds a text the cache keeps whole as a name: the cache cuts a name at its
    // 87th byte and ends it at a NUL, so the game would know the element by another name.
    bool Names(const Group& element, const std::string& where, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const std::string& text = element.GetValue(Group::Name(name));
            if (text.find('\0') != std::string::npos)
                return Fail(where + ": " + name + " holds a NUL byte");
            if (!Group::Name::Fits(text.c_str(), text.size())) {
                const std::string most = std::to_string(Group::Name().capacity() - 1);
                return Fail(where + ": " + name + " is longer than " + most + " bytes");
            }
        }
        return true;
    }

    // The game reads nothing inside an object or a point: what is written there would be lost, and an
    // "areas" list there would be taken for the scene's own.
    bool Empty(const Group& element, const std::string& where)
    {
        if (const Group* child = element.GetFirstChildRef()) {
            const std::string name = child->GetId().c_str();
            return Fail(where + " holds \"" + name + "\", which the game does not read there");
        }
        return true;
    }

    std::string Where(const std::string& parent, const Group& element) const
    {
        return parent + ", " + element.GetId().c_str() + " \"" + element.GetValue(Group::Name("id")) + "\"";
    }

    // Each attribute named, when present, holds count numbers (whole ones when whole).
    bool Numbers(const Group& element, const std::string& where, std::initializer_list<const char*> names, int count,
                 bool whole)
    {
        for (const char* name : names) {
            if (!element.IsValue(Group::Name(name)))
                continue;
            const std::string& text = element.GetValue(Group::Name(name));
            if (!AreNumbers(text, count, whole)) {
                const char* what = count == 2 ? "two numbers" : whole ? "a whole number" : "a number";
                return Fail(where + ": " + name + "=\"" + text + "\" is not " + what);
            }
        }
        return true;
    }

    bool Level(const Group& level, const std::string& where)
    {
        // A scene is shown by its id: of two with one id, the game would show only one.
        std::set<std::string> ids;
        for (const Group* scene = level.GetFirstChildRef(); scene; scene = scene->GetNextSiblingRef()) {
            if (!Expect(*scene, "scene", where))
                return false;
            const std::string& id = scene->GetValue(Group::Name("id"));
            if (!ids.insert(id).second)
                return Fail(where + ": two scenes have the id \"" + id + "\"");
            const std::string at = Where(where, *scene);
            if (!Names(*scene, at, {"id"}) || !Numbers(*scene, at, {"size", "offset"}, 2, false) ||
                !Numbers(*scene, at, {"flags"}, 1, true))
                return false;
            // The engine reads a scene's first list of each kind and nothing of a second.
            bool listed[2] = {false, false};
            for (const Group* list = scene->GetFirstChildRef(); list; list = list->GetNextSiblingRef()) {
                const bool objects = IsNamed(*list, "objects");
                if (!objects && !Expect(*list, "areas", at))
                    return false;
                if (listed[objects])
                    return Fail(at + " has a second \"" + list->GetId().c_str() + "\" list");
                listed[objects] = true;
                for (const Group* child = list->GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
                    if (!(objects ? SceneObject(*child, at) : Area(*child, at)))
                        return false;
                }
            }
        }
        return true;
    }

    bool Common(const Group& element, const std::string& where)
    {
        return Names(element, where, {"id"}) &&
               Numbers(element, where, {"object_flags", "editor_flags"}, 1, true);
    }

    bool SceneObject(const Group& element, const std::string& where)
    {
        if (IsNamed(element, "group")) {
            const std::string at = Where(where, element);
            if (!Common(element, at))
                return false;
            for (const Group* member = element.GetFirstChildRef(); member; member = member->GetNextSiblingRef()) {
                if (!Expect(*member, "object", at) || !Object(*member, at))
                    return false;
            }
            return true;
        }
        return Expect(element, "object", where) && Object(element, where);
    }

    bool Object(const Group& element, const std::string& where)
    {
        const std::string at = Where(where, element);
        const std::string& type = element.GetValue(Group::Name("type"));
        if (type != "image" && type != "clip")
            return Fail(at + ": type \"" + type + "\" is neither \"image\" nor \"clip\"");
        if (!Common(element, at) || !Names(element, at, {type == "image" ? "image_id" : "clip_id"}) ||
            !Numbers(element, at, {"offset", "size"}, 2, false) || !Numbers(element, at, {"angle"}, 1, false))
            return false;
        const std::string& color = element.GetValue(Group::Name("color"));
        if (element.IsValue(Group::Name("color")) && !IsColor(color))
            return Fail(at + ": color=\"" + color + "\" is not a colour");
        return Empty(element, at);
    }

    bool Area(const Group& element, const std::string& where)
    {
        if (!Expect(element, "area", where))
            return false;
        const std::string at = Where(where, element);
        if (!Common(element, at) || !Numbers(element, at, {"offset", "size"}, 2, false) ||
            !Numbers(element, at, {"angle"}, 1, false))
            return false;
        for (const Group* point = element.GetFirstChildRef(); point; point = point->GetNextSiblingRef()) {
            if (!Expect(*point, "point", at) || !Numbers(*point, at, {"offset"}, 2, false) ||
                !Empty(*point, at + ", a point"))
                return false;
        }
        return true;
    }

    std::string& m_Reason;
};

} // namespace

bool CQuestCheck::Check(const core::CSettings& document, std::string& reason)
{
    if (!CChecker(reason).Quest(document.GetFirstChildRef()))
        return false;
    // The levels as the game makes them, for the rule the game refuses a level by.
    qe::CQuest quest;
    quest.LoadFrom(document);
    for (const auto& level : quest.GetLevels()) {
        std::string why;
        if (!qe::CLevelStateCheck::Check(*level, why)) {
            reason = "its saves would not read back: " + why;
            return false;
        }
    }
    return true;
}

} // namespace zq::tools
