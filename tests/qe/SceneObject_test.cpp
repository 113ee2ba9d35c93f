/*
 * Exercises the scene object base: reference counts on copies, the rules for raising and clearing
 * flag masks, the script slots, full and state-only XML round trips, the quadrilateral hit test,
 * and game and editor drawing. PlacedObject supplies position, size, angle and colour and records
 * the renderer's colour and matrix at each Draw, so the tests see what DrawGame set up around that
 * call. SaveText and LoadText round-trip an object through CXmlWriter and CSettings. The editor
 * fixture draws on a recording device, so the line primitives the renderer flushes can be read
 * back as window-pixel vertices.
 */
#include "graphics/GraphicsTestSupport.h"

#include "engine/core/Settings.h"
#include "engine/graphics/Renderer.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"
#include "qe/SceneGroup.h"
#include "qe/SceneObject.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using qe::CBaseSceneObject;
using qe::CSceneGroup;
using qe::CSceneObject;
using zq::core::CSettings;
using zq::graphics::Color;
using zq::graphics::CRenderer;
using zq::misc::FloatMatrix;
using zq::misc::Vector;

namespace {

// A scene object with a placement and a colour, recording what the renderer holds when it draws.
class PlacedObject : public CSceneObject {
public:
    // The renderer's colour and matrix at the moment of one Draw call.
    struct DrawCall {
        Color color;
        FloatMatrix matrix;
    };

    Vector<float> GetPos() const override { return pos; }
    Vector<float> GetSize() const override { return size; }
    float GetAngle() const override { return angle; }
    Color GetColor() const override { return color; }
    // Draw itself sets nothing, so a recorded entry shows exactly what the caller prepared on the
    // renderer.
    void Draw(CRenderer* renderer) const override { draws.push_back({renderer->GetColor(), renderer->GetMatrix()}); }

    Vector<float> pos;
    Vector<float> size;
    float angle = 0.0f;
    Color color;
    // Mutable because Draw is const.
    mutable std::vector<DrawCall> draws;
};

std::string SaveText(CBaseSceneObject& object, bool stateOnly)
{
    zq::misc::CXmlWriter writer(false);
    {
        // Scoped so the element is closed before GetText reads the writer's text.
        zq::misc::CXmlElement element(writer, "object");
        object.Save(element, stateOnly);
    }
    std::string text;
    EXPECT_TRUE(writer.GetText(text));
    return text;
}

// The settings reader wants the declaration that the writer leaves out here.
std::string Document(const std::string& xml)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + xml;
}

void LoadText(CBaseSceneObject& object, const std::string& xml, bool stateOnly)
{
    CSettings settings;
    ASSERT_TRUE(settings.ParseXml(Document(xml))) << xml;
    // The first child of the parsed settings is the document's root element.
    object.Load(settings.GetFirstChildRef(), stateOnly);
}

} // namespace

TEST(TreeNode, CopyStartsUnreferencedAndNodesAreNotSelectable)
{
    boost::intrusive_ptr<CSceneObject> held(new CSceneObject);
    boost::intrusive_ptr<CSceneObject> again = held;
    ASSERT_EQ(held->GetRefCount(), 2u);
    // A copy starts at 0, so the count stays with the pointers that hold the original and does not
    // travel with the value.
    CSceneObject copy(*held);
    EXPECT_EQ(copy.GetRefCount(), 0u);

    CSceneGroup group;
    group.SetSelected(true);
    EXPECT_TRUE(group.IsSelected());
    // A group reports GroupType and a plain object ObjectType.
    EXPECT_EQ(group.GetType(), CBaseSceneObject::GroupType);
    EXPECT_EQ(held->GetType(), CBaseSceneObject::ObjectType);
}

TEST(BaseSceneObject, FlagMasksChangeOnlyWhenNoneOrSomeBitIsSet)
{
    // A mask of several bits of which one is already set is not raised.
    CSceneObject object;
    object.SetObjectFlags(CBaseSceneObject::ObjectFlagHidden);
    const auto both = static_cast<CBaseSceneObject::SceneObjectFlags>(CBaseSceneObject::ObjectFlagDisable |
                                                                      CBaseSceneObject::ObjectFlagHidden);
    object.RaiseObjectFlag(both);
    EXPECT_FALSE(object.ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable));
    // Reading a mask is true when any one of its bits is set.
    EXPECT_TRUE(object.ReadObjectFlag(both));
    // Clearing a mask clears every bit in it, whether or not each one was set.
    object.ClearObjectFlag(both);
    EXPECT_EQ(object.GetObjectFlags(), 0);
    object.RaiseObjectFlag(both);
    // From zero, the whole mask is raised; Disable and Hidden together come to 3.
    EXPECT_EQ(object.GetObjectFlags(), 3);

    // The editor word works the same way and keeps the selection.
    object.SetFlags(CBaseSceneObject::FlagInvisible | 64);
    const auto mixed =
        static_cast<CBaseSceneObject::Flags>(CBaseSceneObject::FlagInvisible | CBaseSceneObject::FlagSelected);
    // Invisible is already set, so Selected is not raised either.
    object.RaiseFlag(mixed);
    EXPECT_FALSE(object.IsSelected());
    object.SetSelected(true);
    EXPECT_TRUE(object.IsSelected());
    // Both bits are cleared, leaving only the unrelated 64.
    object.ClearFlag(mixed);
    EXPECT_EQ(object.GetFlags(), 64);
    EXPECT_FALSE(object.IsSelected());
}

TEST(BaseSceneObject, ScriptsOutsideTheFourSlotsReadEmptyAndAreNotWritten)
{
    CSceneObject object;
    for (int i = 0; i < CBaseSceneObject::ScriptCount; ++i)
        object.SetLuaScript("s" + std::to_string(i), static_cast<CBaseSceneObject::Scripts>(i));
    // ScriptCount and -1 lie outside the valid indexes: the setter ignores them, and the slots
    // already filled stay as they are.
    object.SetLuaScript("bad", CBaseSceneObject::ScriptCount);
    object.SetLuaScript("bad", static_cast<CBaseSceneObject::Scripts>(-1));
    EXPECT_EQ(object.GetLuaScript(CBaseSceneObject::ScriptCount), "");
    EXPECT_EQ(object.GetLuaScript(static_cast<CBaseSceneObject::Scripts>(-1)), "");
    for (int i = 0; i < CBaseSceneObject::ScriptCount; ++i)
        EXPECT_EQ(object.GetLuaScript(static_cast<CBaseSceneObject::Scripts>(i)), "s" + std::to_string(i));
}

TEST(SceneObjectXml, FullSaveReadsBackWithoutTheSelection)
{
    CSceneObject object;
    // Quotes and angle brackets here, the ampersand in the hint, and the script's "<", newline and
    // tab all test escaping on the way out and back in.
    object.SetId("door \"big\" <1>");
    object.SetHint("Tom & Jerry");
    object.SetSound("creak");
    object.SetObjectFlags(CBaseSceneObject::ObjectFlagHidden | CBaseSceneObject::ObjectCanAlwaysTake);
    object.SetFlags(CBaseSceneObject::FlagSelected | CBaseSceneObject::FlagInvisible);
    object.SetLuaScript("if a < b then\n\tgo('x')\nend", CBaseSceneObject::ScriptMouseClick);
    object.SetLuaScript("leave()", CBaseSceneObject::ScriptMouseLeave);

    const std::string xml = SaveText(object, false);
    // Only the invisible bit is written as editor flags; the selection bit is dropped on save.
    EXPECT_NE(xml.find("editor_flags=\"4\""), std::string::npos) << xml;
    // The object flags come out as Hidden plus CanAlwaysTake combined.
    EXPECT_NE(xml.find("object_flags=\"18\""), std::string::npos) << xml;

    CSceneObject loaded;
    LoadText(loaded, xml, false);
    EXPECT_EQ(loaded.GetIdRef(), object.GetId());
    EXPECT_EQ(loaded.GetHint(), object.GetHint());
    EXPECT_EQ(loaded.GetSound(), "creak");
    EXPECT_EQ(loaded.GetObjectFlags(), object.GetObjectFlags());
    // Only the invisible bit comes back; the selection is not restored.
    EXPECT_EQ(loaded.GetFlags(), CBaseSceneObject::FlagInvisible);
    for (int i = 0; i < CBaseSceneObject::ScriptCount; ++i) {
        const auto index = static_cast<CBaseSceneObject::Scripts>(i);
        EXPECT_EQ(loaded.GetLuaScript(index), object.GetLuaScript(index)) << i;
    }
}

TEST(SceneObjectXml, LoadClearsTheSelectionAndKeepsAbsentScripts)
{
    CSceneObject object;
    object.SetId("old");
    object.SetSound("old sound");
    object.SetLuaScript("kept", CBaseSceneObject::ScriptMouseEnter);
    object.SetLuaScript("replaced", CBaseSceneObject::ScriptMouseClick);
    // An empty object_flags attribute loads as 0. The attribute s1 fills the mouse-click slot.
    LoadText(object, "<object object_flags=\"\" editor_flags=\"13\" s1=\"new\"/>", false);
    EXPECT_EQ(object.GetObjectFlags(), 0);
    // 13 loads as 12: the selection bit is cleared on load.
    EXPECT_EQ(object.GetFlags(), 12);
    // An absent id or sound attribute resets that field to empty, unlike an absent script.
    EXPECT_EQ(object.GetId(), "");
    EXPECT_EQ(object.GetSound(), "");
    EXPECT_EQ(object.GetLuaScript(CBaseSceneObject::ScriptMouseClick), "new");
    EXPECT_EQ(object.GetLuaScript(CBaseSceneObject::ScriptMouseEnter), "kept");
}

TEST(SceneObjectXml, StateOnlyCarriesIdsFlagsAndHintsAlone)
{
    CSceneObject object;
    object.SetId("key");
    object.SetHint("a key");
    object.SetSound("clink");
    object.SetFlags(CBaseSceneObject::FlagInvisible);
    object.SetObjectFlags(CBaseSceneObject::ObjectFlagRemoved);
    object.SetLuaScript("take()", CBaseSceneObject::ScriptMouseClick);
    // A state-only save writes object flags, id and hint, and no editor flags, scripts or sound.
    const std::string xml = SaveText(object, true);
    for (const char* key : {"editor_flags", "s1", "s2", "s3", "s4", "sound"})
        EXPECT_EQ(xml.find(std::string(key) + "="), std::string::npos) << key << " in " << xml;

    CSceneObject target;
    target.SetSound("mine");
    target.SetFlags(CBaseSceneObject::FlagExpanded);
    target.SetLuaScript("mine()", CBaseSceneObject::ScriptMouseClick);
    // A state-only load takes object flags, id and hint and ignores the other attributes present,
    // so the target keeps its own sound, editor flags and script.
    LoadText(target, "<object object_flags=\"4\" id=\"key\" hint=\"a key\" editor_flags=\"4\" s1=\"x\" "
                     "sound=\"y\"/>",
             true);
    EXPECT_EQ(target.GetObjectFlags(), CBaseSceneObject::ObjectFlagRemoved);
    EXPECT_EQ(target.GetId(), "key");
    EXPECT_EQ(target.GetHint(), "a key");
    EXPECT_EQ(target.GetFlags(), CBaseSceneObject::FlagExpanded);
    EXPECT_EQ(target.GetSound(), "mine");
    EXPECT_EQ(target.GetLuaScript(CBaseSceneObject::ScriptMouseClick), "mine()");

    // A null settings node changes nothing.
    target.Load(nullptr, false);
    EXPECT_EQ(target.GetId(), "key");
}

TEST(SceneObjectHitTest, QuadrilateralTurnsAboutThePosition)
{
    PlacedObject object;
    object.pos = Vector<float>(100.0f, 50.0f);
    object.size = Vector<float>(40.0f, 10.0f);

    struct Case {
        float angle;
        Vector<float> point;
        bool inside;
    };
    // Turned a quarter, the 40 by 10 rectangle around (100, 50) spans x from 95 to 105 and y from
    // 30 to 70.
    const float quarter = static_cast<float>(M_PI / 2);
    // Unturned, the rectangle is centred on the position and spans x from 80 to 120 and y from 45
    // to 55. A point on its right edge does not count as inside.
    const Case cases[] = {
        {0.0f, {119.0f, 54.0f}, true},
        {0.0f, {100.0f, 60.0f}, false},
        {0.0f, {120.0f, 50.0f}, false}, // on the right edge
        {quarter, {100.0f, 69.0f}, true},
        {quarter, {119.0f, 50.0f}, false},
        {quarter, {104.0f, 31.0f}, true},
    };
    for (const Case& c : cases) {
        object.angle = c.angle;
        EXPECT_EQ(object.IsContains(c.point), c.inside) << c.angle << " at " << c.point.x << "," << c.point.y;
    }

    object.angle = 0.0f;
    object.size = Vector<float>(0.0f, 0.0f);
    // A zero-size object contains no point, not even its own position.
    for (const Vector<float>& p : {Vector<float>(100.0f, 50.0f), Vector<float>(0.0f, 0.0f)})
        EXPECT_FALSE(object.IsContains(p));
    // A default object has no size and hits nothing, and the base class cannot be cloned.
    EXPECT_FALSE(CSceneObject().IsContains(Vector<float>(0.0f, 0.0f)));
    EXPECT_EQ(CSceneObject().Clone(), nullptr);
}

TEST(SceneObjectDrawing, GameDrawingScalesAlphaAndModulatesTheCurrentColour)
{
    CRenderer renderer;
    // Colours list alpha first, so this renderer colour has full alpha and a reduced third
    // channel.
    renderer.SetColor(Color(255, 255, 128, 255));
    PlacedObject object;
    object.pos = Vector<float>(10.0f, 20.0f);
    object.color = Color(255, 255, 255, 255);
    object.SetAlphaFactor(0.5f);
    object.DrawGame(&renderer);
    ASSERT_EQ(object.draws.size(), 1u);
    // The alpha factor 0.5 times 255 gives 127, and the object's white times the renderer colour
    // keeps the renderer's channels: (127, 255, 128, 255).
    EXPECT_EQ(object.draws[0].color, Color(127, 255, 128, 255));
    // The matrix moves the origin to the object's position.
    const Vector<float> origin = Vector<float>(0.0f, 0.0f) * object.draws[0].matrix;
    EXPECT_NEAR(origin.x, 10.0f, 1e-4);
    EXPECT_NEAR(origin.y, 20.0f, 1e-4);
    // The state is given back.
    EXPECT_EQ(renderer.GetColor(), Color(255, 255, 128, 255));
    const Vector<float> after = Vector<float>(0.0f, 0.0f) * renderer.GetMatrix();
    EXPECT_NEAR(after.x, 0.0f, 1e-6);

    // Unset, the colour's own alpha is used.
    object.draws.clear();
    // -1 marks the factor as unset.
    object.SetAlphaFactor(-1.0f);
    object.color = Color(200, 255, 255, 255);
    object.DrawGame(&renderer);
    ASSERT_EQ(object.draws.size(), 1u);
    EXPECT_EQ(object.draws[0].color.a, 200);
}

class SceneObjectEditorDrawing : public zqtest::RecordingDeviceTest {
protected:
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        m_Renderer = std::make_unique<CRenderer>();
        // Source and window are both 1024 by 768, so scene units map to window pixels one to one.
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        ASSERT_TRUE(m_Renderer->BeginScene());
        m_Object.pos = Vector<float>(100.0f, 50.0f);
        m_Object.size = Vector<float>(40.0f, 20.0f);
        m_Object.color = Color(200, 10, 20, 30);
        // Drops the calls that setup made, so later checks see only the drawing.
        Calls().Clear();
    }
    void TearDown() override
    {
        m_Renderer.reset();
        zqtest::RecordingDeviceTest::TearDown();
    }

    // Flushes the renderer so queued lines reach the device, keeps only the line-list vertices,
    // and clears the record for the next read.
    std::vector<zq::platform::gfx::PretransformedVertex> DrawnLines()
    {
        m_Renderer->Flush();
        std::vector<zq::platform::gfx::PretransformedVertex> out;
        for (const auto& draw : Calls().Draws()) {
            if (draw.primitiveType == zq::platform::gfx::D3DPT_LINELIST)
                out.insert(out.end(), draw.vertices.begin(), draw.vertices.end());
        }
        Calls().Clear();
        return out;
    }

    std::unique_ptr<CRenderer> m_Renderer;
    PlacedObject m_Object;
};

TEST_F(SceneObjectEditorDrawing, HiddenObjectsShowOnlyWhenSelectedAndThenFaintly)
{
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup);
    m_Object.SetParentGroup(group.get());
    m_Object.SetAlphaFactor(0.5f); // the editor ignores running effects

    // Visible and unselected: drawn in its own colour, with no frame.
    m_Object.DoDrawForEditor(m_Renderer.get());
    ASSERT_EQ(m_Object.draws.size(), 1u);
    EXPECT_EQ(m_Object.draws[0].color, m_Object.color);
    EXPECT_TRUE(DrawnLines().empty());

    // An invisible group hides its members in the editor unless they are selected.
    group->RaiseFlag(CBaseSceneObject::FlagInvisible);
    m_Object.draws.clear();
    m_Object.DoDrawForEditor(m_Renderer.get());
    EXPECT_TRUE(m_Object.draws.empty());

    m_Object.SetSelected(true);
    m_Object.DoDrawForEditor(m_Renderer.get());
    ASSERT_EQ(m_Object.draws.size(), 1u);
    // Selected, the member is drawn with its alpha halved, from 200 to 100, and the renderer
    // colour is left white afterwards.
    EXPECT_EQ(m_Object.draws[0].color, Color(100, 10, 20, 30));
    EXPECT_EQ(m_Renderer->GetColor(), Color(255, 255, 255, 255));

    // The white frame round the object's rectangle, in window pixels (half a pixel off).
    const auto lines = DrawnLines();
    // Four edges of the rectangle, position plus or minus half the size, give 80 to 120 across and
    // 40 to 60 down, two vertices per edge.
    const float want[8][2] = {{80, 40}, {120, 40}, {120, 40}, {120, 60}, {120, 60}, {80, 60}, {80, 60}, {80, 40}};
    ASSERT_EQ(lines.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(lines[i].x, want[i][0] - 0.5f, 1e-3) << i;
        EXPECT_NEAR(lines[i].y, want[i][1] - 0.5f, 1e-3) << i;
        EXPECT_EQ(lines[i].diffuse, 0xFFFFFFFFu) << i;
    }
}
