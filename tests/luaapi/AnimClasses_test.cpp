/*
 * Checks the Lua bindings of the animation classes (CImageObject, CClipViewObject, CClipObject,
 * CClip) against two clip declarations loaded from an XML string. The fixture creates the time
 * manager singleton and loads the declarations before each test. It tears the Lua host down first,
 * then the declarations, then the time manager. Each test is a table of cases: a script and the
 * text its returned value must show, checked by ExpectCases. The cases cover the class tables'
 * constants, CClip.Load and its view, and the per-object accessors.
 */
#include "LuaApiFixture.h"

#include "engine/core/TimeManager.h"
#include "support/ScopedClips.h"

#include <memory>
#include <string>

using namespace luaapitest;

namespace {

// "door": design size 40 x 20 with one image object "knob"; "frame" holds "door" as a nested clip.
const char kClips[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Clips>\n"
                      "<Clip id=\"door\" x=\"0\" y=\"0\" w=\"40\" h=\"20\">"
                      "  <image id=\"knob\" p=\"5 6\" vis=\"true\"/>"
                      "</Clip>"
                      "<Clip id=\"frame\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
                      "  <clip id=\"inner\" clip_id=\"door\" vis=\"true\"/>"
                      "</Clip>"
                      "</Clips>\n";

// Owns the loaded declarations for the length of one test, so every case can load "door" or
// "frame" by id.
class AnimClassesTest : public LuaApiTest {
protected:
    void SetUp() override
    {
        LuaApiTest::SetUp();
        // Made here, so that its start-up log line is not taken for a report of the cases.
        zq::core::CTimeManager::Instance();
        // "door" is declared 40 x 20, so a clip that loads it reports a view size of "40,20".
        m_Clips = std::make_unique<zqtest::ScopedClips>(kClips);
        // A fatal failure here stops SetUp, and gtest then skips the test body, so no case runs
        // without the declarations.
        ASSERT_TRUE(m_Clips->IsLoaded());
    }
    void TearDown() override
    {
        // The objects Lua owns go before the declarations and the timers they use.
        LuaApiTest::TearDown();
        // Released in the reverse of the order SetUp made it, after the host whose objects were
        // built from it.
        m_Clips.reset();
        // The time manager goes last because it was made first in SetUp, before the host's objects
        // could use it.
        zq::core::CTimeManager::DestroyInstance();
    }

    // Null until SetUp and after TearDown.
    std::unique_ptr<zqtest::ScopedClips> m_Clips;
};

TEST_F(AnimClassesTest, ClassTablesHoldConstantsKindNamesAndNestedClass)
{
    // GetClassType gives the kind name ("image", "clip") that GetType reports for an instance. The
    // animation and flip constants read through derived tables, and ReloadClips returns nothing,
    // shown as "none".
    const Case cases[] = {
        {"return zq.misc.anim.CImageObject.GetClassType()", "image"},
        {"return zq.misc.anim.CImageObject().GetType() == zq.misc.anim.CImageObject.GetClassType()", "true"},
        {"return zq.misc.anim.CClipViewObject.GetClassType()", "clip"},
        {"return zq.misc.anim.CClipViewObject().GetType() == zq.misc.anim.CClipViewObject.GetClassType()", "true"},
        // The base's constants are visible on the derived class tables.
        {"return zq.misc.anim.CImageObject.AnimationTypeLoop", "1"},
        {"return zq.misc.anim.CClipViewObject.AnimationDirectionBackward", "1"},
        {"return zq.misc.anim.CClipObject.AnimationStateStopped", "2"},
        {"return zq.misc.anim.CClipObject.AnimationTypePingPong", "2"},
        {"return zq.misc.anim.CClipObject.FlipVertical", "2"},
        {"return zq.misc.anim.CClip.FlipHorizontal", "1"},
        {"return zq.misc.anim.CClipObject.LoadPathHelper ~= nil", "true"},
        {"return zq.misc.anim.CClip.ReloadClips()", "none"},
    };
    ExpectCases(cases);
}

TEST_F(AnimClassesTest, ClipLoadResetsTheViewOnlyWhenAsked)
{
    // The one-argument Load resets the view: SetPos(5, 6) followed by Load('door') reads back
    // "0,0", while Load('door', false) keeps "5,6". Only the two-argument form returns whether the
    // id was found. In the copy case, b keeps the position (1, 2) it had when copied, after a
    // moves to (3, 3). "frame" nests "door" as "inner", whose resource id is "door".
    const Case cases[] = {
        {"local c = zq.misc.anim.CClip() c.SetPos(zq.misc.FloatVector(5, 6)) c.Load('door') "
         "local p = c.GetPos() return p.X .. ',' .. p.Y",
         "0,0"},
        {"local c = zq.misc.anim.CClip() c.SetPos(zq.misc.FloatVector(5, 6)) c.Load('door', false) "
         "local p = c.GetPos() return p.X .. ',' .. p.Y",
         "5,6"},
        {"local c = zq.misc.anim.CClip() return c.Load('door', true)", "true"},
        {"local c = zq.misc.anim.CClip() c.Load('door') local s = c.GetViewSize() return s.X .. ',' .. s.Y", "40,20"},
        // The one-argument form answers nothing, even for a name that no clip has.
        {"local c = zq.misc.anim.CClip() return c.Load('missing')", "none"},
        {"local c = zq.misc.anim.CClip() c.Load('missing') return c.FindObject('knob')", "nil"},
        {"local c = zq.misc.anim.CClip() return c.Load('missing', true)", "false"},
        {"local c = zq.misc.anim.CClip() c.Load('door') return c.FindObject('knob').GetType()", "image"},
        {"local c = zq.misc.anim.CClip() c.Load('door') return c.FindObject('knob').GetId().c_str()", "knob"},
        {"local c = zq.misc.anim.CClip() c.Load('door') return c.FindObject('nobody')", "nil"},
        {"local c = zq.misc.anim.CClip() c.Load('door') c.SetSize(zq.misc.FloatVector(8, 9)) return c.GetSize().Y", "9"},
        {"local c = zq.misc.anim.CClip() c.SetAngle(0.5) return c.GetAngle()", "0.5"},
        // A copy has the view and objects of its own.
        {"local a = zq.misc.anim.CClip() a.Load('door') a.SetPos(zq.misc.FloatVector(1, 2)) "
         "local b = zq.misc.anim.CClip(a) a.SetPos(zq.misc.FloatVector(3, 3)) "
         "return b.GetPos().X .. ',' .. tostring(b.FindObject('knob') ~= nil)",
         "1,true"},
        {"local c = zq.misc.anim.CClip() c.Load('frame') return c.FindObject('inner').GetResourceId().c_str()", "door"},
    };
    ExpectCases(cases);
}

TEST_F(AnimClassesTest, ObjectMethodsReachTheObjectsOwnState)
{
    // SetAnimationDirection(7) leaves the earlier value 1 in place. AddFlipFlags(1) and
    // AddFlipFlags(2) give 3, and RemFlipFlags(1) leaves 2. After Stop the state is 2, the value
    // of AnimationStateStopped above. A fresh object has no path, so GetPath returns nil and
    // IsSnapToPath returns false.
    const Case cases[] = {
        {"local o = zq.misc.anim.CImageObject() o.SetUserFlags(5) return o.GetUserFlags()", "5"},
        {"local o = zq.misc.anim.CImageObject() o.SetVisible(false) return o.IsVisible()", "false"},
        {"local o = zq.misc.anim.CImageObject() o.SetAnimationDirection(1) return o.GetAnimationDirection()", "1"},
        // Only the two directions are taken.
        {"local o = zq.misc.anim.CImageObject() o.SetAnimationDirection(1) o.SetAnimationDirection(7) "
         "return o.GetAnimationDirection()",
         "1"},
        {"local o = zq.misc.anim.CImageObject() o.AddFlipFlags(1) o.AddFlipFlags(2) o.RemFlipFlags(1) "
         "return o.GetFlipFlags()",
         "2"},
        {"local o = zq.misc.anim.CImageObject() o.SetPos(zq.misc.FloatVector(3, 4)) return o.GetPos().Y", "4"},
        {"local o = zq.misc.anim.CImageObject() o.SetAngle(0.25) return o.GetAngle()", "0.25"},
        {"local o = zq.misc.anim.CImageObject() o.SetAdditiveBlend(true) return o.IsAdditiveBlend()", "true"},
        {"local o = zq.misc.anim.CImageObject() return o.GetPath()", "nil"},
        {"local o = zq.misc.anim.CImageObject() o.Stop() return o.GetAnimationState()", "2"},
        {"local o = zq.misc.anim.CImageObject() return o.IsSnapToPath()", "false"},
        // The nested clip takes the clip view object's position.
        {"local o = zq.misc.anim.CClipViewObject('door') o.SetPos(zq.misc.FloatVector(7, 8)) return o.GetPos().X", "7"},
        {"local o = zq.misc.anim.CClipViewObject() o.SetClip('door') return o.GetClipId().c_str()", "door"},
        {"local o = zq.misc.anim.CClipViewObject('door') return o.GetResourceId().c_str()", "door"},
    };
    ExpectCases(cases);
}

} // namespace
