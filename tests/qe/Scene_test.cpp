/*
 * Checks how a scene keeps its objects and areas: the order of its object list, how rebuilding
 * turns groups into a flat child list, which objects game updates and drawing skip, how a scene
 * saves and loads back (including the state-only form and cloning), how it runs its script in a
 * Lua host, and where editor drawing puts the frame. Each test builds scenes directly. Results are
 * checked through getters or through the vertices captured from the fixture's renderer.
 */
#include "QuestTestSupport.h"

#include "engine/lua/Lua.h"
#include "qe/Scene.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

using namespace questtest;
using qe::CScene;

namespace {

using SceneTest = QuestTest;

// Ids keeps list order, so each comparison checks order as well as membership; an object with no
// id shows up as an empty string.
std::vector<std::string> Ids(const CScene::ObjectList& list)
{
    std::vector<std::string> ids;
    for (const auto& o : list)
        ids.push_back(o->GetId());
    return ids;
}

} // namespace

TEST_F(SceneTest, ChildListHoldsObjectsAndGroupMembersOnceRebuilt)
{
    CScene scene;
    boost::intrusive_ptr<MarkObject> lamp(new MarkObject("lamp"));
    boost::intrusive_ptr<qe::CSceneGroup> door(new qe::CSceneGroup);
    door->SetId("door");
    door->InsertChild(new MarkObject("open"), nullptr);
    door->InsertChild(new MarkObject("closed"), nullptr);
    boost::intrusive_ptr<qe::CSceneGroup> inner(new qe::CSceneGroup);
    inner->InsertChild(new MarkObject("deep"), nullptr);
    // The nested group goes after "open", so the door's own order is closed, open, then the nested
    // group.
    door->InsertChild(inner, door->GetStateById("open"));

    // A nullptr anchor inserts at the front and an object anchor inserts right after that object,
    // so door and then lamp, both with nullptr, give lamp before door.
    scene.InsertObject(door, nullptr);
    scene.InsertObject(lamp, nullptr);
    EXPECT_EQ(Ids(scene.GetObjects()), (std::vector<std::string>{"lamp", "door"}));
    EXPECT_EQ(scene.EnumChilds(), 0u); // stale until rebuilt
    scene.UpdateTotalChildList();
    // Rebuilding replaces the door group by its direct members in their own order; the nested
    // group stays one entry with an empty id, and its "deep" member is not listed.
    EXPECT_EQ(Ids(scene.GetChilds()), (std::vector<std::string>{"lamp", "closed", "open", ""}));

    boost::intrusive_ptr<MarkObject> cup(new MarkObject("cup"));
    scene.InsertObject(cup, lamp.get());
    scene.UpdateTotalChildList();
    EXPECT_EQ(Ids(scene.GetChilds()), (std::vector<std::string>{"lamp", "cup", "closed", "open", ""}));

    boost::intrusive_ptr<MarkObject> twin(new MarkObject("lamp"));
    scene.InsertObject(twin, door.get());
    // The list is now lamp, cup, door, twin, and of the two objects named "lamp" the lookup
    // returns the later one; once twin is removed, the earlier lamp is found again.
    EXPECT_EQ(scene.IsContentObject("lamp"), twin.get());
    EXPECT_EQ(scene.IsContentObject("open"), nullptr); // members are not searched
    scene.RemoveObject(*twin);
    EXPECT_EQ(scene.IsContentObject("lamp"), lamp.get());

    lamp->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
    scene.UpdateGame();
    scene.Update();
    EXPECT_EQ(lamp->updates, 1); // the game update skips removed objects, the editor's does not
    EXPECT_EQ(cup->updates, 2);
}

TEST_F(SceneTest, GameDrawingSkipsHiddenUnlessFadingAndRemovedAlways)
{
    boost::intrusive_ptr<qe::CLevel> level(new qe::CLevel);
    boost::intrusive_ptr<CScene> scene(new CScene);
    // The scene sits in a level because the level's show-areas setting, toggled per case below,
    // decides whether the area is drawn.
    level->InsertScene(scene, nullptr);
    boost::intrusive_ptr<MarkObject> o(new MarkObject("o"));
    boost::intrusive_ptr<qe::CArea> area(new qe::CArea);
    // Each point is anchored after the current last point, with nullptr for the first, which gives
    // a three-point triangle.
    for (Vector<float> p : {Vector<float>(0, 0), Vector<float>(10, 0), Vector<float>(10, 10)})
        area->InsertPoint(new qe::CAreaPoint(p), area->EnumPoints() ? area->GetPoints().back().get() : nullptr);
    scene->InsertObject(o, nullptr);
    scene->InsertArea(area, nullptr);
    struct Case {
        int flags;
        float factor;
        bool showAreas;
        bool objectDrawn;
    };
    // A hidden object is drawn with alpha factor 0.3 but not with -1; a removed object is never
    // drawn, whatever its factor.
    const Case cases[] = {
        {0, -1.0f, true, true},
        {CBaseSceneObject::ObjectFlagHidden, 0.3f, true, true},
        {CBaseSceneObject::ObjectFlagHidden, -1.0f, false, false},
        {CBaseSceneObject::ObjectFlagRemoved, 0.3f, true, false},
        {CBaseSceneObject::ObjectFlagRemoved, -1.0f, false, false},
    };
    for (const Case& c : cases) {
        o->SetObjectFlags(c.flags);
        o->SetAlphaFactor(c.factor);
        level->SetShowChildSceneAreas(c.showAreas);
        o->draws.clear();
        // This drains the vertices captured so far, so the check after drawing sees only this
        // case's draw.
        Vertices();
        scene->DrawGame(m_Renderer.get());
        EXPECT_EQ(o->draws.size(), c.objectDrawn ? 1u : 0u) << c.flags << " " << c.factor;
        // The area's yellow contour and white vertex squares are the only geometry drawn.
        EXPECT_EQ(!Vertices().empty(), c.showAreas) << c.flags << " " << c.factor;
    }
}

TEST_F(SceneTest, SavedSceneLoadsBackAndStateOnlyLoadKeepsTheRest)
{
    CScene scene;
    scene.SetId("hall");
    scene.SetSize(Vector<float>(800, 600));
    scene.SetOffset(Vector<float>(12.5f, 4));
    scene.SetFlags(CScene::FlagSceneInNewWindow);
    // The script holds quotes, an ampersand and a less-than sign, so it must survive escaping
    // through the XML text.
    const std::string script = "say(\"a & b\") if x < 2 then y = 'q' end";
    scene.SetScript(script);
    scene.InsertObject(Image("cup"), nullptr);
    boost::intrusive_ptr<qe::CArea> area(new qe::CArea);
    area->SetId("rug");
    scene.InsertArea(area, nullptr);
    const std::string xml = SavedText("scene", [&](zq::misc::CXmlElement& e) { scene.Save(e, false); });

    zq::core::CSettings settings;
    ASSERT_TRUE(Parse(settings, xml)) << xml;
    CScene loaded;
    loaded.Load(settings.GetFirstChildRef(), false);
    EXPECT_EQ(loaded.GetId(), "hall");
    EXPECT_EQ(loaded.GetScript(), script);
    EXPECT_EQ(loaded.GetSize(), Vector<float>(800, 600));
    EXPECT_EQ(loaded.GetOffset(), Vector<float>(12.5f, 4));
    EXPECT_TRUE(loaded.ReadFlag(CScene::FlagSceneInNewWindow));
    // The full load rebuilds the child list itself, so no call to UpdateTotalChildList is needed
    // before this check.
    EXPECT_EQ(Ids(loaded.GetChilds()), (std::vector<std::string>{"cup"}));
    EXPECT_EQ(Ids(loaded.GetAreas()), (std::vector<std::string>{"rug"}));

    // The state-only form takes id and flags alone and leaves the child list as it was.
    zq::core::CSettings state;
    ASSERT_TRUE(Parse(state, "<scene id=\"hall2\" flags=\"1\" script=\"x\" size=\"1 1\"><objects>"
                             "<object type=\"text\" id=\"skip\"/><object type=\"image\" id=\"plate\"/>"
                             "</objects></scene>"));
    // The state-only load ignores script and size, appends the image "plate" after cup, adds no
    // object for the text entry "skip", and does not rebuild the child list.
    loaded.Load(state.GetFirstChildRef(), true);
    EXPECT_EQ(loaded.GetId(), "hall2");
    EXPECT_EQ(loaded.GetFlags(), 1);
    EXPECT_EQ(loaded.GetScript(), script);
    EXPECT_EQ(loaded.GetSize(), Vector<float>(800, 600));
    EXPECT_EQ(Ids(loaded.GetObjects()), (std::vector<std::string>{"cup", "plate"}));
    EXPECT_EQ(Ids(loaded.GetChilds()), (std::vector<std::string>{"cup"}));

    // Clone copies each object (the first pointers differ) and rebuilds its child list, so "plate"
    // appears there as well.
    boost::intrusive_ptr<CScene> copy(loaded.Clone());
    EXPECT_EQ(Ids(copy->GetObjects()), (std::vector<std::string>{"cup", "plate"}));
    EXPECT_NE(copy->GetObjects().front(), loaded.GetObjects().front());
    EXPECT_EQ(Ids(copy->GetChilds()), (std::vector<std::string>{"cup", "plate"}));
}

TEST_F(SceneTest, SceneScriptRunsInTheLevelHostWithTheScene)
{
    CScene scene;
    scene.RunSceneScript(); // no host, no script: nothing
    // Once a Lua host under this name exists, RunSceneScript runs in it; the quest table is made
    // first because a run is expected to set quest.on_show_scene.
    zq::lua::CLua lua("qe_level", false);
    ASSERT_TRUE(lua.Run("quest = {} shown = ''"));
    scene.RunSceneScript();
    EXPECT_FALSE(lua.HasGlobal("quest.on_show_scene"));
    scene.SetScript("shown = shown .. 'hall;'");
    scene.RunSceneScript();
    scene.RunSceneScript();
    // The script runs on every call, not only the first.
    EXPECT_EQ(Global(lua, "shown"), "hall;hall;");
    EXPECT_TRUE(lua.HasGlobal("quest.on_show_scene"));
}

TEST_F(SceneTest, EditorDrawingFramesTheSceneAtItsOffsetWithAreasInPlace)
{
    CScene scene;
    scene.SetSize(Vector<float>(200, 100));
    scene.SetOffset(Vector<float>(100, 50));
    boost::intrusive_ptr<qe::CArea> area(new qe::CArea);
    qe::CAreaPoint* last = nullptr;
    for (Vector<float> p : {Vector<float>(10, 10), Vector<float>(30, 10), Vector<float>(30, 30)}) {
        boost::intrusive_ptr<qe::CAreaPoint> point(new qe::CAreaPoint(p));
        area->InsertPoint(point, last);
        last = point.get();
    }
    scene.InsertArea(area, nullptr);
    Vertices();
    scene.DrawInEditor(m_Renderer.get());
    const auto drawn = Vertices();
    const cliptest::Extent e = cliptest::ExtentOf(drawn);
    // The frame spans from the offset to offset plus size: 100 to 300 across and 50 to 150 down,
    // within 1.5.
    EXPECT_NEAR(e.left, 100.0f, 1.5f);
    EXPECT_NEAR(e.right, 300.0f, 1.5f);
    EXPECT_NEAR(e.top, 50.0f, 1.5f);
    EXPECT_NEAR(e.bottom, 150.0f, 1.5f);
    // The first vertex square of the area, at its scene position shifted by the offset only.
    const auto near = [&](float x, float y) {
        return std::any_of(drawn.begin(), drawn.end(),
                           [&](const auto& v) { return std::fabs(v.x - x) < 0.6f && std::fabs(v.y - y) < 0.6f; });
    };
    // Point (10, 10) plus offset (100, 50) is (110, 60); corners at 107 and 113 show a square
    // reaching 3 units each way.
    EXPECT_TRUE(near(107, 57));
    EXPECT_TRUE(near(113, 63));
}
