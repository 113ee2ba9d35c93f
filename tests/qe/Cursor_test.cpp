/*
 * Checks the game cursor qe::CCursor. It covers which state of a scene group the cursor draws,
 * which state FindObjectInventCondition picks for the inventory box, how an object is scaled and
 * placed at the pointer, what ClearCursor resets and where the hint text lands. Each SizedMark
 * records the matrix of every draw it receives, so a test learns what was drawn from which mark
 * holds a matrix. A second fixture draws hints with a real font and reads the x span of the
 * recorded vertices.
 */
#include "QuestTestSupport.h"
#include "gui/GuiFixture.h"

#include "engine/graphics/FontManager.h"
#include "engine/gui/Cursor.h"
#include "qe/Cursor.h"
#include "qe/ObjectsBox.h"

#include <gtest/gtest.h>

using qe::CBaseSceneObject;
using qe::CCursor;
using zq::misc::Vector;
using zq::misc::FloatMatrix;

namespace {

// A state of a given width that notes the transform it is drawn with.
class SizedMark : public questtest::MarkObject {
public:
    // A mark is `width` wide and half that high, so the cursor's scaling can be checked against a
    // known width. The flags let a state start hidden.
    SizedMark(const char* id, float width, int flags = 0) : MarkObject(id), m_Width(width) { SetObjectFlags(flags); }
    Vector<float> GetSize() const override { return Vector<float>(m_Width, m_Width / 2); }
    // Draw is const, so the matrix list is mutable; each draw adds one entry.
    void Draw(zq::graphics::CRenderer* renderer) const override { matrices.push_back(renderer->GetMatrix()); }

    float m_Width;
    mutable std::vector<FloatMatrix> matrices;
};

using MarkPtr = boost::intrusive_ptr<SizedMark>;

class GameCursorTest : public questtest::QuestTest {
protected:
    // A group of states; each id gets a state 50 wide, hidden when its flag says so.
    boost::intrusive_ptr<qe::CSceneGroup> Group(std::vector<std::pair<const char*, bool>> states)
    {
        boost::intrusive_ptr<qe::CSceneGroup> group(new qe::CSceneGroup);
        group->SetId("thing");
        CBaseSceneObject* last = nullptr;
        for (const auto& s : states) {
            // Each state goes in after the previous one, so the group's child order follows the
            // list.
            MarkPtr mark(new SizedMark(s.first, 50.0f, s.second ? CBaseSceneObject::ObjectFlagHidden : 0));
            group->InsertChild(mark, last);
            last = mark.get();
        }
        return group;
    }

    // The id of the state the cursor draws, "" when nothing is drawn.
    std::string DrawnState(CBaseSceneObject& object)
    {
        // The matrices are cleared first so that only the draw below counts. The first child that
        // then holds a matrix is the drawn state.
        for (const auto& child : static_cast<qe::CSceneGroup&>(object).GetChilds())
            static_cast<SizedMark&>(*child).matrices.clear();
        CCursor::Instance().Draw(m_Renderer.get());
        for (const auto& child : static_cast<qe::CSceneGroup&>(object).GetChilds()) {
            if (!static_cast<SizedMark&>(*child).matrices.empty())
                return child->GetId();
        }
        return "";
    }
};

TEST_F(GameCursorTest, GroupStatesChosenForCursorAndBox)
{
    // When both are visible, "__cur" is drawn and "__inv" goes to the box. Without them, the first
    // visible state serves both, or the first state if all are hidden. A hidden "__cur" or "__inv"
    // is still picked for both ahead of a visible "b".
    struct Case {
        std::vector<std::pair<const char*, bool>> states;
        std::string cursor, box;
    } cases[] = {
        {{{"a", false}, {"__inv", false}, {"__cur", false}}, "__cur", "__inv"},
        {{{"a", true}, {"b", false}, {"c", false}}, "b", "b"},
        {{{"a", true}, {"b", true}}, "a", "a"},
        {{{"__cur", true}, {"b", false}}, "__cur", "__cur"},
        {{{"__inv", true}, {"b", false}}, "__inv", "__inv"},
    };
    for (const Case& c : cases) {
        const auto group = Group(c.states);
        CCursor::Instance().SetCursorObject(group.get());
        EXPECT_EQ(CCursor::Instance().GetCursorObject(), group.get());
        EXPECT_EQ(DrawnState(*group), c.cursor) << c.cursor;
        qe::CSceneObject* box = qe::FindObjectInventCondition(group.get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetId(), c.box);
    }
}

TEST_F(GameCursorTest, EmptyGroupKeepsTheLookDrawnSoFar)
{
    const auto group = Group({{"a", false}});
    boost::intrusive_ptr<qe::CSceneGroup> empty(new qe::CSceneGroup);
    CCursor::Instance().SetCursorObject(group.get());
    CCursor::Instance().SetCursorObject(empty.get());
    EXPECT_EQ(CCursor::Instance().GetCursorObject(), empty.get());
    // The empty group becomes the cursor object, yet drawing still shows state "a" of the group
    // set before it. The box finds nothing in an empty group.
    EXPECT_EQ(DrawnState(*group), "a");
    EXPECT_EQ(qe::FindObjectInventCondition(empty.get()), nullptr);
}

TEST_F(GameCursorTest, ObjectIsScaledToTheCursorWidthAtThePointer)
{
    zq::gui::CCursor::Instance().SetPosition(zq::misc::Vector<int>(300, 200));
    MarkPtr mark(new SizedMark("key", 50.0f));
    CCursor& cursor = CCursor::Instance();
    cursor.SetObjectOffset(Vector<float>(5.0f, -5.0f));
    cursor.SetCursorObject(mark.get());
    cursor.Draw(m_Renderer.get());
    ASSERT_EQ(mark->matrices.size(), 1u);
    const FloatMatrix& m = mark->matrices[0];
    // The 50-wide mark is drawn at scale 2, that is 100 wide. It is moved to the pointer (300,
    // 200) plus the offset (5, -5), giving (305, 195).
    EXPECT_FLOAT_EQ(m.m00, 2.0f);
    EXPECT_FLOAT_EQ(m.m11, 2.0f);
    EXPECT_FLOAT_EQ(m.m20, 305.0f);
    EXPECT_FLOAT_EQ(m.m21, 195.0f);
}

TEST_F(GameCursorTest, ObjectWithoutWidthIsNotDrawn)
{
    MarkPtr flat(new SizedMark("flat", 0.0f));
    CCursor::Instance().SetCursorObject(flat.get());
    CCursor::Instance().Draw(m_Renderer.get());
    EXPECT_TRUE(flat->matrices.empty());
}

TEST_F(GameCursorTest, ClearCursorResetsHintsOnlyWhenAsked)
{
    CCursor& cursor = CCursor::Instance();
    MarkPtr mark(new SizedMark("key", 50.0f));
    for (bool reset : {false, true}) {
        cursor.SetCursorObject(mark.get());
        cursor.SetHintText("Door", false);
        cursor.SetShowHints(false);
        cursor.SetDisableHints(true);
        // ClearCursor(false) drops the object but keeps the hint text and the show and disable
        // flags. ClearCursor(true) also resets them: empty text, show on, disable off.
        cursor.ClearCursor(reset);
        EXPECT_EQ(cursor.GetCursorObject(), nullptr);
        cursor.Draw(m_Renderer.get());
        EXPECT_EQ(cursor.GetHintText(), reset ? L"" : L"Door");
        EXPECT_EQ(cursor.GetShowHints(), reset);
        EXPECT_EQ(cursor.GetDisableHints(), !reset);
    }
    EXPECT_TRUE(mark->matrices.empty()) << "a cleared cursor draws no object";
}

TEST_F(GameCursorTest, HintIsPushedLeftToEndInsideTheWorkArea)
{
    CCursor& cursor = CCursor::Instance();
    struct Case {
        int x;
        float width, offsetX, expectedX;
    } cases[] = {{950, 200, 0, 824}, {100, 200, 0, 110}, {814, 200, 0, 824}, {950, 200, 100, 924}};
    for (const Case& c : cases) {
        cursor.SetWorkAreaOffset(Vector<float>(c.offsetX, 0.0f));
        const Vector<float> at = cursor.GetHintPos(zq::misc::Vector<int>(c.x, 700), c.width);
        EXPECT_FLOAT_EQ(at.x, c.expectedX) << c.x;
        EXPECT_FLOAT_EQ(at.y, 710.0f) << "never moved vertically";
    }
}

// The hint drawn with a real font.
class GameCursorHintTest : public guitest::GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The cursor singleton is destroyed before and after each test, so hint settings never
        // carry over between tests.
        qe::CCursor::DestroyInstance();
        Declare({}, true);
        m_Renderer = std::make_unique<zq::graphics::CRenderer>();
        m_Renderer->SetSourceResolution(1024, 768);
        // A 1024 x 768 window with an open scene lets the cursor's draws be recorded.
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        ASSERT_TRUE(m_Renderer->BeginScene());
    }
    void TearDown() override
    {
        qe::CCursor::DestroyInstance();
        m_Renderer.reset();
        GuiFixture::TearDown();
    }

    // The left- and right-most x of what the cursor draws; nothing drawn gives an empty list.
    std::vector<float> DrawnSpan()
    {
        // Flushing before the clear keeps earlier batched draws out of the span. Flushing after
        // the draw pushes the cursor's own batches into the recorded calls.
        m_Renderer->Flush();
        Calls().Clear();
        CCursor::Instance().Draw(m_Renderer.get());
        m_Renderer->Flush();
        std::vector<float> xs;
        for (const auto& draw : Calls().Draws())
            for (const auto& v : draw.vertices)
                xs.push_back(v.x);
        if (xs.empty())
            return xs;
        // Only the two extremes are returned whenever anything was drawn.
        return {*std::min_element(xs.begin(), xs.end()), *std::max_element(xs.begin(), xs.end())};
    }

    std::unique_ptr<zq::graphics::CRenderer> m_Renderer;
};

TEST_F(GameCursorHintTest, HintDrawnBesideThePointerOnlyWhenWantedAndNotDisabled)
{
    CCursor& cursor = CCursor::Instance();
    // At x 1000 the hint would pass the right edge, so it is pushed left to end near 1024.
    zq::gui::CCursor::Instance().SetPosition(zq::misc::Vector<int>(1000, 100));
    cursor.SetHintText("Garden door", false);
    // Hint text alone draws nothing until a font is set.
    EXPECT_TRUE(DrawnSpan().empty()) << "no font, no hint";
    cursor.SetHintFont("test_font");
    const float width = static_cast<float>(
        zq::core::CFontManager::Instance().GetItem("test_font")->GetStringWidth(L"Garden door"));
    ASSERT_GT(width, 0.0f);
    const std::vector<float> span = DrawnSpan();
    ASSERT_EQ(span.size(), 2u);
    // Glyph cells reach a pixel or two past the text's advance.
    EXPECT_NEAR(span[0], 1024.0f - width, 3.0f);
    EXPECT_LE(span[1], 1024.0f + 3.0f) << "pushed left to end at the work area's edge";
    // The hint is drawn only with show on and disable off; each other setting hides it.
    struct Case {
        bool show, disable, drawn;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
    for (const Case& c : cases) {
        cursor.SetShowHints(c.show);
        cursor.SetDisableHints(c.disable);
        EXPECT_EQ(!DrawnSpan().empty(), c.drawn) << c.show << c.disable;
    }
}

} // namespace
