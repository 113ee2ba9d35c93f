#pragma once

// Shared by the quest model suites: the clip suites' time tree on a fake clock, recording renderer and
// textures ("puff": 16 x 8), the quest engine's singletons reset around each test, and a scene object
// that records its drawing.

#include "anim/ClipTestSupport.h"

#include "engine/core/Settings.h"
#include "engine/gui/Widget.h"
#include "engine/lua/Lua.h"
#include "engine/lua/Host.h"
#include "engine/lua/binding/UserdataHolder.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"
#include "qe/Cursor.h"
#include "qe/EffectsList.h"
#include "qe/ImageObject.h"
#include "qe/LuaThreadManager.h"
#include "qe/Area.h"
#include "qe/ClipObject.h"
#include "qe/Level.h"
#include "qe/Quest.h"
#include "qe/QuestData.h"
#include "qe/SceneGroup.h"
#include "qe/SceneObject.h"

#include <boost/intrusive_ptr.hpp>

#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace questtest {

using qe::CBaseSceneObject;
using zq::graphics::Color;
using zq::misc::Vector;

// A scene object that notes the renderer colour each time it draws.
class MarkObject : public qe::CSceneObject {
public:
    explicit MarkObject(const char* id, Vector<float> pos = Vector<float>(0.0f, 0.0f))
        : m_Pos(pos)
    {
        SetId(id);
    }
    Vector<float> GetPos() const override { return m_Pos; }
    void Draw(zq::graphics::CRenderer* renderer) const override { draws.push_back(renderer->GetColor()); }
    CBaseSceneObject* Clone() override { return new MarkObject(*this); }
    void Update() override { ++updates; }

    Vector<float> m_Pos;
    mutable std::vector<Color> draws;
    int updates = 0;
};

class QuestTest : public cliptest::ClipTest {
protected:
    void SetUp() override
    {
        cliptest::ClipTest::SetUp();
        MakeRenderer();
        ResetQuestSingletons();
    }
    void TearDown() override
    {
        ResetQuestSingletons();
        cliptest::ClipTest::TearDown();
    }

    static void ResetQuestSingletons()
    {
        qe::CEffectsList::DestroyInstance();
        qe::CLuaThreadManager::DestroyInstance();
        qe::CCursor::DestroyInstance();
    }

    // An image object showing "puff" at a position and size.
    static boost::intrusive_ptr<qe::CImageObject> Image(const char* id, Vector<float> pos = Vector<float>(50.0f, 50.0f),
                                                        Vector<float> size = Vector<float>(16.0f, 8.0f))
    {
        boost::intrusive_ptr<qe::CImageObject> image(new qe::CImageObject);
        image->SetId(id);
        image->SetTextureId("puff");
        image->SetPos(pos);
        image->SetSize(size);
        return image;
    }
};

// The settings reader wants the declaration line.
inline bool Parse(zq::core::CSettings& settings, const std::string& xml)
{
    return settings.ParseXml("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + xml);
}

// What Save writes under a top-level element of that name.
template <typename Saver>
std::string SavedText(const char* top, Saver save)
{
    zq::misc::CXmlWriter writer(false);
    {
        zq::misc::CXmlElement element(writer, top);
        save(element);
    }
    std::string text;
    writer.GetText(text);
    return text;
}

// The two objects show and do the same: kind, id, flags, hint, scripts, placement, colour, picture,
// members and points. Editor flags and sound names are not compared: the quest cache leaves them out.
inline void ExpectSameObject(const CBaseSceneObject& a, const CBaseSceneObject& b, const std::string& where)
{
    const std::string at = where + "/" + a.GetId();
    EXPECT_EQ(typeid(a), typeid(b)) << at;
    EXPECT_EQ(a.GetId(), b.GetId()) << at;
    EXPECT_EQ(a.GetObjectFlags(), b.GetObjectFlags()) << at;
    EXPECT_EQ(a.GetHint(), b.GetHint()) << at;
    for (int i = 0; i < CBaseSceneObject::ScriptCount; ++i) {
        const auto kind = static_cast<CBaseSceneObject::Scripts>(i);
        EXPECT_EQ(a.GetLuaScript(kind), b.GetLuaScript(kind)) << at << " script " << i;
    }
    EXPECT_EQ(a.GetPos(), b.GetPos()) << at;
    EXPECT_EQ(a.GetSize(), b.GetSize()) << at;
    EXPECT_EQ(a.GetAngle(), b.GetAngle()) << at;
    EXPECT_EQ(a.GetColor(), b.GetColor()) << at;
    EXPECT_EQ(a.GetParentGroup() != nullptr, b.GetParentGroup() != nullptr) << at;
    if (typeid(a) != typeid(b))
        return;
    if (const auto* image = dynamic_cast<const qe::CImageObject*>(&a)) {
        const auto& other = static_cast<const qe::CImageObject&>(b);
        EXPECT_STREQ(image->GetTextureId().c_str(), other.GetTextureId().c_str()) << at;
        EXPECT_EQ(image->GetImage().GetTexture(), other.GetImage().GetTexture()) << at;
    } else if (const auto* clip = dynamic_cast<const qe::CClipObject*>(&a)) {
        const auto& other = static_cast<const qe::CClipObject&>(b);
        EXPECT_STREQ(clip->GetClipId().c_str(), other.GetClipId().c_str()) << at;
        EXPECT_EQ(clip->IsUsingAlpha(), other.IsUsingAlpha()) << at;
        EXPECT_EQ(clip->GetClip().GetObjects().size(), other.GetClip().GetObjects().size()) << at;
    } else if (const auto* group = dynamic_cast<const qe::CSceneGroup*>(&a)) {
        const auto& other = static_cast<const qe::CSceneGroup&>(b);
        ASSERT_EQ(group->EnumChilds(), other.EnumChilds()) << at;
        auto it = other.GetChilds().begin();
        for (const auto& member : group->GetChilds()) {
            EXPECT_EQ(member->GetParentGroup(), group) << at;
            EXPECT_EQ((*it)->GetParentGroup(), &other) << at;
            ExpectSameObject(*member, **it++, at);
        }
    } else if (const auto* area = dynamic_cast<const qe::CArea*>(&a)) {
        const auto& other = static_cast<const qe::CArea&>(b);
        ASSERT_EQ(area->EnumPoints(), other.EnumPoints()) << at;
        for (unsigned i = 0; i < area->EnumPoints(); ++i)
            EXPECT_EQ(area->GetPoints()[i]->GetPos(), other.GetPoints()[i]->GetPos()) << at << " point " << i;
    }
}

inline void ExpectSameList(const qe::CScene::ObjectList& a, const qe::CScene::ObjectList& b, const std::string& at)
{
    ASSERT_EQ(a.size(), b.size()) << at;
    auto it = b.begin();
    for (const auto& object : a)
        ExpectSameObject(*object, **it++, at);
}

// Level by level, scene by scene, object by object. The cache builds a level's scenes in the reverse
// order of the file; `reversed` compares b's scenes in that order.
inline void ExpectSameLevel(const qe::CLevel& a, const qe::CLevel& b, bool reversed)
{
    EXPECT_EQ(a.GetId(), b.GetId());
    EXPECT_EQ(a.GetLuaScript(qe::CLevel::ScriptLevel), b.GetLuaScript(qe::CLevel::ScriptLevel));
    EXPECT_EQ(a.GetLuaScript(qe::CLevel::ScriptStart), b.GetLuaScript(qe::CLevel::ScriptStart));
    std::vector<const qe::CScene*> theirs;
    for (const auto& scene : b.GetScenes())
        theirs.push_back(scene.get());
    if (reversed)
        std::reverse(theirs.begin(), theirs.end());
    ASSERT_EQ(a.EnumScenes(), theirs.size());
    std::size_t i = 0;
    for (const auto& scene : a.GetScenes()) {
        const qe::CScene& other = *theirs[i++];
        const std::string at = a.GetId() + "/" + scene->GetId();
        EXPECT_EQ(scene->GetId(), other.GetId()) << at;
        EXPECT_EQ(scene->GetFlags(), other.GetFlags()) << at;
        EXPECT_EQ(scene->GetSize(), other.GetSize()) << at;
        EXPECT_EQ(scene->GetOffset(), other.GetOffset()) << at;
        EXPECT_EQ(scene->GetScript(), other.GetScript()) << at;
        EXPECT_EQ(other.GetParentLevel(), &b) << at;
        ExpectSameList(scene->GetObjects(), other.GetObjects(), at + " objects");
        ExpectSameList(scene->GetChilds(), other.GetChilds(), at + " childs");
        ExpectSameList(scene->GetAreas(), other.GetAreas(), at + " areas");
    }
}

// A global of the host as text ("" when it is not a string or number).
inline std::string Global(zq::lua::CLua& lua, const char* name)
{
    lua_State* L = lua.GetLuaState();
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "";
    lua_pop(L, 1);
    return value;
}

// The engine object a Lua global (a dotted path) holds; null when it holds none.
template <typename T>
T* GlobalObject(zq::lua::CLua& lua, const char* path)
{
    return mluabind::GlobalHeld<T>(lua, path);
}

// The sample level as its quest.lua shows it: Lua that answers the scene shown and the box's item
// ids (comma-separated), and the states of its objects.
inline const char* const ShownSceneScript = "return quest.scene_widget.GetSceneId().c_str()";
inline const char* const BoxItemsScript =
    "local ids = {} for i = 0, quest.box.EnumObjects() - 1 do "
    "ids[#ids + 1] = quest.box.GetObject(i).Item.GetId().c_str() end return table.concat(ids, ',')";

inline bool HasObjectFlag(qe::CLevel& level, const char* id, int flag)
{
    CBaseSceneObject* object = level.FindObjectById(id, true, true);
    return object && object->ReadObjectFlag(static_cast<CBaseSceneObject::SceneObjectFlags>(flag));
}

inline bool IsCurrentState(qe::CLevel& level, const char* group, const char* state)
{
    auto* g = dynamic_cast<qe::CSceneGroup*>(level.FindObjectById(group, false, true));
    return g && g->IsCurrent(state);
}

// A level of the current folder's quest: made from the quest cache, or from the quest's XML into a
// quest the caller keeps (the level's scenes belong to it). Null when the quest does not load.
inline boost::intrusive_ptr<qe::CLevel> LoadLevel(const char* id, bool fromCache, std::unique_ptr<qe::CQuest>& quest)
{
    if (fromCache) {
        qe::CQuestData::Instance().Load();
        return qe::CQuestData::Instance().CreateLevel(id);
    }
    quest = std::make_unique<qe::CQuest>();
    if (!quest->Load())
        return nullptr;
    return quest->GetLevelById(id);
}

// A parent that notes what its children report, each action followed by ';'.
struct Ender : zq::gui::CWidget {
    void OnChildAction(const char* action, zq::gui::CWidget*) override { heard += std::string(action) + ";"; }
    // Takes the widget out of the parent it has (a widget has one), to hear what it reports.
    void Adopt(zq::gui::CWidget* widget)
    {
        if (zq::gui::CBaseWidget* parent = widget->GetParentWidget()) {
            parent->RemoveWidget(widget);
            parent->RemoveDeadWidgets();
        }
        widget->RemFlags(FlagDead);
        AddWidget(widget);
    }
    std::string heard;
};

} // namespace questtest
