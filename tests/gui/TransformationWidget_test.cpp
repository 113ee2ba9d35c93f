/*
 * Drives a full-screen transformation tool through the GUI fixture's simulated pointer and
 * modifier keys, then checks the shape it holds. Each test calls Place to get a tool holding a 100
 * x 50 rectangle at (300, 300) with its pivot at the centre. It then drags handles or calls the
 * tool's methods directly. The results checked are the contour as rounded text, the position, the
 * pivot, the handle offsets, the cursor choice and the events the fixture logs ("changed",
 * "transform_ended", "pivot_moved").
 */
#include "GuiFixture.h"

#include "engine/gui/extra/TransformationWidget.h"
#include "engine/misc/FloatMatrix.h"

#include <cmath>

using namespace guitest;
using zq::gui::CTransformationWidget;
using zq::misc::Location;
using zq::misc::Poly4FromPoints;

namespace {

// The 100 x 50 rectangle centred on (300, 300): corners (250, 275), (350, 275), (350, 325), (250, 325).
Location Rectangle()
{
    // The contour is relative to the position, so local (50, 25) is screen (350, 325). With angle
    // 0 the screen corners are just the position plus each point.
    return Location(Vector<float>(300, 300),
                    Poly4FromPoints(Vector<float>(-50, -25), Vector<float>(50, -25), Vector<float>(50, 25),
                                    Vector<float>(-50, 25)),
                    0);
}

// Rounds each point with lround so float noise cannot break string comparisons: (69.6, -25.2)
// prints as "(70,-25)".
std::string Text(const zq::misc::Poly<4>& p)
{
    std::string out;
    for (const auto& v : p.points)
        out += "(" + std::to_string(int(std::lround(v.x))) + "," + std::to_string(int(std::lround(v.y))) + ")";
    return out;
}

class TransformationTest : public GuiFixture {
protected:
    // The tool over the whole screen, so widget and screen coordinates agree; handles 8 x 8, the pivot
    // 10 x 10, rotate handles 16 x 16.
    CTransformationWidget::Ptr Place(int flags = 7)
    {
        // The template below names these images. The 8 x 8 point image is why handle centres are
        // found later by adding (4, 4) to a handle's offset.
        Declare({{"tr_point", 8, 8, 0xFFFFFFFFu},
                 {"tr_pivot", 10, 10, 0xFFFF0000u},
                 {"tr_resize", 16, 16, 0xFF00FF00u},
                 {"tr_rotate", 16, 16, 0xFF0000FFu},
                 {"tr_distort", 16, 16, 0xFFFFFF00u}});
        // Covering the 1024 x 768 screen with abs_pos makes widget coordinates equal screen
        // coordinates, so a drag at (350, 325) lands on corner 2's handle.
        auto tool = LoadWidget<CTransformationWidget>(
            "transformation_widget",
            "<t id=\"tool\" abs_pos=\"true\" width=\"1024\" height=\"768\" transformation_template=\"tr\"/>",
            "<GUITemplates><transformation_template id=\"tr\" resize_point_image=\"tr_point\" "
            "pivot_point_image=\"tr_pivot\" resize_cursor_image=\"tr_resize\" rotate_cursor_image=\"tr_rotate\" "
            "distort_cursor_image=\"tr_distort\" color_lines=\"#255 0 255 0\"/></GUITemplates>");
        // From the tables below: bit 1 shows the resize handles and bit 2 the rotate and pivot
        // handles. Without bit 4 (flags 3), Ctrl acts as a plain resize. Bit 8 keeps the ratio and
        // hides the edge handles.
        tool->SetTransformFlags(flags);
        tool->SetLocation(Rectangle());
        // Runs after SetLocation so the pivot lands on (300, 300), the point the pivot-drag test
        // presses on.
        tool->PivotToCenter();
        m_Main->AddWidget(tool);
        Frame();
        return tool;
    }

    void Drag(int fromX, int fromY, int toX, int toY, uint16_t modifiers = KMOD_NONE)
    {
        User().Move(fromX, fromY);
        // Set before the press because the press chooses the kind of drag. They are cleared after
        // the release so the next case starts without them.
        User().SetModifiers(modifiers);
        User().Press();
        User().Move(toX, toY);
        User().Release();
        User().SetModifiers(KMOD_NONE);
    }
};

// Each case drags a handle by (+20, +30). Plainly, corner 2 goes from (50, 25) to (70, 55) while
// corner 0 stays. Shift keeps 2:1, giving 128 x 64, so the corner ends at (78, 39). Alt grows both
// sides about the middle to (-70, -55)..(70, 55).
TEST_F(TransformationTest, ResizeHandlesWithShiftCtrlAndAlt)
{
    const struct {
        const char* what;
        int flags;
        int fromX, fromY; // a handle's centre
        uint16_t modifiers;
        const char* contour;
    } cases[] = {
        {"corner: the opposite corner stays", 7, 350, 325, KMOD_NONE, "(-50,-25)(70,-25)(70,55)(-50,55)"},
        {"corner with Shift keeps 2:1", 7, 350, 325, KMOD_LSHIFT, "(-50,-25)(78,-25)(78,39)(-50,39)"},
        {"corner with Ctrl moves alone", 7, 350, 325, KMOD_LCTRL, "(-50,-25)(50,-25)(70,55)(-50,25)"},
        {"Ctrl without distortion is a plain resize", 3, 350, 325, KMOD_LCTRL, "(-50,-25)(70,-25)(70,55)(-50,55)"},
        {"kept ratio moves along the diagonal", 15, 350, 325, KMOD_NONE, "(-50,-25)(78,-25)(78,39)(-50,39)"},
        {"corner with Alt about the middle", 7, 350, 325, KMOD_LALT, "(-70,-55)(70,-55)(70,55)(-70,55)"},
        {"right edge", 7, 350, 300, KMOD_NONE, "(-50,-25)(70,-25)(70,25)(-50,25)"},
        {"right edge with Alt", 7, 350, 300, KMOD_LALT, "(-70,-25)(70,-25)(70,25)(-70,25)"},
        {"right edge with Ctrl moves freely", 7, 350, 300, KMOD_LCTRL, "(-50,-25)(70,5)(70,55)(-50,25)"},
        {"right edge with Ctrl and Shift slides along itself", 7, 350, 300, KMOD_LCTRL | KMOD_LSHIFT,
         "(-50,-25)(50,5)(50,55)(-50,25)"},
    };
    for (const auto& c : cases) {
        const auto tool = Place(c.flags);
        Drag(c.fromX, c.fromY, c.fromX + 20, c.fromY + 30, c.modifiers);
        // The contour is compared before the position because an uneven resize changes only
        // contour points. The position stays at (300, 300) in every case.
        EXPECT_EQ(Text(tool->GetLocation().contour), c.contour) << c.what;
        // The position and the angle stay; the handles follow the corners.
        EXPECT_EQ(tool->GetLocation().position, Vector<float>(300, 300)) << c.what;
        // Even resize handles sit on corners: handle 2k is on contour point k, so handle 4 follows
        // point 2. Handle 3, an odd handle, sits on an edge.
        const Vector<float> handle = tool->GetResizeHandle(4)->GetOffset() + Vector<float>(4, 4);
        EXPECT_EQ(handle, tool->LocalToWidget(tool->GetLocation().contour.points[2])) << c.what;
        // A single move gives a single "changed"; the release adds "transform_ended".
        EXPECT_EQ(TakeLog(), Log({"changed tool", "transform_ended tool"})) << c.what;
        // Removed so that the next case's tool is the only one under the pointer.
        m_Main->RemoveWidget(tool.get());
        Frame();
    }
}

TEST_F(TransformationTest, RatioHidesTheEdgeHandlesAndFlagsChooseTheHandles)
{
    const struct {
        int flags;
        bool corners, edges, rotate;
    } cases[] = {{7, true, true, true}, {15, true, false, true}, {1, true, true, false},
                 {2, false, false, true}, {4, false, false, false}, {9, true, false, false}};
    for (const auto& c : cases) {
        const auto tool = Place(c.flags);
        // A handle counts as shown only when both of its low two flag bits are clear.
        const auto shown = [](const zq::gui::CImageWidget::Ptr& h) { return (h->GetFlags() & 3u) == 0; };
        EXPECT_EQ(shown(tool->GetResizeHandle(2)), c.corners) << c.flags;
        EXPECT_EQ(shown(tool->GetResizeHandle(3)), c.edges) << c.flags;
        EXPECT_EQ(shown(tool->GetRotateHandle(1)), c.rotate) << c.flags;
        EXPECT_EQ(shown(tool->GetPivotHandle()), c.rotate) << c.flags;
        // A hidden edge handle takes no press.
        Drag(350, 300, 370, 330);
        const bool moved = tool->GetLocation().contour != Rectangle().contour;
        EXPECT_EQ(moved, c.edges) << c.flags;
        m_Main->RemoveWidget(tool.get());
        Frame();
        TakeLog();
    }
}

TEST_F(TransformationTest, ACornerPulledAcrossTheOtherDiagonalIsRefusedAndThePreviousShapeStays)
{
    const auto tool = Place();
    User().Move(350, 325);
    User().SetModifiers(KMOD_LCTRL);
    User().Press();
    // The first Ctrl move is accepted: corner 2 alone goes to (40, 20).
    User().Move(340, 320);
    const std::string accepted = Text(tool->GetLocation().contour);
    EXPECT_EQ(accepted, "(-50,-25)(50,-25)(40,20)(-50,25)");
    EXPECT_EQ(TakeLog(), Log({"changed tool"}));
    // This move would pull corner 2 to local (-100, -65), across the other diagonal. The contour
    // keeps the accepted shape and nothing is logged.
    User().Move(200, 235);
    EXPECT_EQ(Text(tool->GetLocation().contour), accepted);
    EXPECT_TRUE(TakeLog().empty());
    User().Release();
    User().SetModifiers(KMOD_NONE);
    EXPECT_EQ(TakeLog(), Log({"transform_ended tool"}));
}

TEST_F(TransformationTest, RotationTurnsThePositionAboutThePivotAndNothingOnThePivotItself)
{
    const auto tool = Place();
    tool->SetPivot(Vector<float>(250, 275));
    // Beside corner 1, on its rotate handle but off its resize handle.
    User().Move(356, 281);
    User().Press();
    User().Move(352, 300);
    const Location& after = tool->GetLocation();
    EXPECT_GT(after.angle, 0.01f); // clockwise on screen
    EXPECT_EQ(Text(after.contour), Text(Rectangle().contour));
    // Only the angle and the position change. The old centre (300, 300) turns about the pivot
    // (250, 275), and the contour text stays the same.
    const Vector<float> expected = Vector<float>(300, 300) * zq::misc::MatrixRotation(after.angle, 250, 275);
    EXPECT_NEAR(after.position.x, expected.x, 0.01);
    EXPECT_NEAR(after.position.y, expected.y, 0.01);
    EXPECT_EQ(tool->GetPivot(), Vector<float>(250, 275));
    // Handle 2 follows corner 1, now rotated into widget space.
    const Vector<float> corner = tool->GetResizeHandle(2)->GetOffset() + Vector<float>(4, 4);
    EXPECT_NEAR(corner.x, tool->LocalToWidget(after.contour.points[1]).x, 0.01);
    EXPECT_EQ(tool->GetCursorIndex(), CTransformationWidget::CursorRotate);
    EXPECT_EQ(TakeLog(), Log({"changed tool"}));

    const float angle = after.angle;
    // With the pointer on the pivot itself there is no direction to turn toward, so the angle
    // stays and nothing is logged.
    User().Move(250, 275);
    EXPECT_FLOAT_EQ(tool->GetLocation().angle, angle);
    EXPECT_TRUE(TakeLog().empty());
    User().Release();
    EXPECT_EQ(TakeLog(), Log({"transform_ended tool"}));
}

TEST_F(TransformationTest, PivotDragsReportPivotMovedAndNoEnd)
{
    const auto tool = Place();
    // A press on the centre grabs the pivot. Only the pivot moves, to (320, 290); the position
    // stays.
    Drag(300, 300, 320, 290);
    EXPECT_EQ(tool->GetPivot(), Vector<float>(320, 290));
    EXPECT_EQ(tool->GetLocation().position, Vector<float>(300, 300));
    EXPECT_EQ(TakeLog(), Log({"pivot_moved tool"}));
    EXPECT_EQ(tool->GetDragType(), CTransformationWidget::NoDrag);

    // Moving the whole shape, as scripts start it.
    tool->BeginMoving(Vector<float>(500, 500));
    // The pointer moved by (10, 20) from where BeginMoving started. The position goes from (300,
    // 300) to (310, 320), and the pivot moves with it from (320, 290) to (330, 310).
    User().Move(510, 520);
    EXPECT_EQ(tool->GetLocation().position, Vector<float>(310, 320));
    EXPECT_EQ(tool->GetPivot(), Vector<float>(330, 310));
    tool->EndMoving();
    User().Release();
    EXPECT_EQ(TakeLog(), Log({"changed tool"}));
}

TEST_F(TransformationTest, AModifierChangedDuringADragContinuesFromThePresentShape)
{
    const auto tool = Place();
    User().Move(350, 325);
    User().Press();
    User().Move(370, 355);
    EXPECT_EQ(Text(tool->GetLocation().contour), "(-50,-25)(70,-25)(70,55)(-50,55)");
    User().SetModifiers(KMOD_LSHIFT);
    // The same point under Shift leaves (70, 55) where it is. The ratio is taken from the present
    // 120 x 80 shape, not from the 100 x 50 start.
    User().Move(370, 355);
    EXPECT_EQ(Text(tool->GetLocation().contour), "(-50,-25)(70,-25)(70,55)(-50,55)");
    User().Release();
    User().SetModifiers(KMOD_NONE);
}

TEST_F(TransformationTest, ADegenerateShapeIsNotResizedAndStaysFinite)
{
    const Location collapsed(Vector<float>(300, 300),
                             Poly4FromPoints(Vector<float>(-50, 0), Vector<float>(50, 0), Vector<float>(50, 0),
                                             Vector<float>(-50, 0)),
                             0);
    const struct {
        const char* what;
        Location location;
        int x, y;
    } shapes[] = {{"zero size", Location(), 0, 0}, {"no height", collapsed, 350, 300}};
    for (const auto& shape : shapes) {
        // Each value is cast to int so that the braced list has one element type; the combined
        // flags are already int.
        for (int modifiers : {int(KMOD_NONE), int(KMOD_LSHIFT), int(KMOD_LALT), KMOD_LSHIFT | KMOD_LALT, KMOD_LCTRL | KMOD_LALT}) {
            const auto tool = Place();
            tool->SetLocation(shape.location);
            tool->PivotToCenter();
            Drag(shape.x, shape.y, shape.x + 30, shape.y + 20, static_cast<uint16_t>(modifiers));
            // Only finiteness is checked: a zero width or height must not give infinities or NaN,
            // whatever the modifiers.
            for (const auto& p : tool->GetLocation().contour.points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << shape.what << " " << modifiers;
            EXPECT_TRUE(std::isfinite(tool->GetPivot().x) && std::isfinite(tool->GetPivot().y)) << shape.what;
            m_Main->RemoveWidget(tool.get());
            Frame();
            TakeLog();
        }
    }
}

TEST_F(TransformationTest, CarriedLocationsComeBackTransformedLikeTheTool)
{
    const auto tool = Place();
    Location out;
    // With no carried locations there is nothing to hand back.
    EXPECT_FALSE(tool->GetFirstTransformingLocation(out));

    const Location one(Vector<float>(100, 100),
                       Poly4FromPoints(Vector<float>(-10, -5), Vector<float>(10, -5), Vector<float>(10, 5),
                                       Vector<float>(-10, 5)),
                       0.5f);
    tool->AddTransformingLocation(one);
    // Fitting one location copies its position, contour and angle, and puts the pivot at its
    // centre (100, 100).
    tool->FitLocation(false);
    EXPECT_EQ(tool->GetLocation().position, one.position);
    EXPECT_EQ(tool->GetLocation().contour, one.contour);
    EXPECT_FLOAT_EQ(tool->GetLocation().angle, 0.5f);
    EXPECT_NEAR(tool->GetPivot().x, 100, 0.01);
    EXPECT_NEAR(tool->GetPivot().y, 100, 0.01);

    // Moving the tool moves the carried location by the same (10, 20). Its contour and 0.5 angle
    // stay.
    tool->Move(Vector<float>(10, 20));
    ASSERT_TRUE(tool->GetFirstTransformingLocation(out));
    EXPECT_NEAR(out.position.x, 110, 0.01);
    EXPECT_NEAR(out.position.y, 120, 0.01);
    EXPECT_EQ(out.contour, one.contour);
    EXPECT_FLOAT_EQ(out.angle, 0.5f);
    EXPECT_FALSE(tool->GetNextTransformingLocation(out));

    // Two locations: the tool takes their bounding box and hands both back.
    tool->ResetTransformingLocations();
    tool->AddTransformingLocation(Rectangle());
    Location right = Rectangle();
    right.position = Vector<float>(500, 300);
    tool->AddTransformingLocation(right);
    tool->FitLocation(false);
    // The two rectangles' centres are 300 and 500, so the bounding box runs from x 250 to 550, and
    // the pivot goes to its centre (400, 300).
    EXPECT_EQ(Text(tool->GetLocation().GetPoly()), "(250,275)(550,275)(550,325)(250,325)");
    EXPECT_EQ(tool->GetPivot(), Vector<float>(400, 300));
    tool->Move(Vector<float>(0, 100));
    ASSERT_TRUE(tool->GetFirstTransformingLocation(out));
    EXPECT_EQ(Text(out.GetPoly()), "(250,375)(350,375)(350,425)(250,425)");
    ASSERT_TRUE(tool->GetNextTransformingLocation(out));
    EXPECT_EQ(Text(out.GetPoly()), "(450,375)(550,375)(550,425)(450,425)");
    EXPECT_FALSE(tool->GetNextTransformingLocation(out));
    // After a reset, iteration ends at once.
    tool->ResetTransformingLocations();
    EXPECT_FALSE(tool->GetNextTransformingLocation(out));
}

TEST_F(TransformationTest, HoveringAHandleShowsTheToolsOwnCursorTurnedToIt)
{
    const auto tool = Place();
    User().Move(350, 325);
    EXPECT_EQ(tool->GetCursorIndex(), CTransformationWidget::CursorResize);
    // While the tool shows its own cursor, the shared cursor is set to none.
    EXPECT_EQ(zq::gui::CCursor::Instance().GetCursor(), zq::gui::CCursor::CursorNone);
    User().SetModifiers(KMOD_LCTRL);
    // Moved by one pixel so the tool rechecks the hover under Ctrl, where a corner offers
    // distortion.
    User().Move(351, 325);
    EXPECT_EQ(tool->GetCursorIndex(), CTransformationWidget::CursorDistort);
    User().SetModifiers(KMOD_NONE);
    User().Move(356, 281);
    EXPECT_EQ(tool->GetCursorIndex(), CTransformationWidget::CursorRotate);
    User().Move(600, 600);
    EXPECT_EQ(tool->GetCursorIndex(), CTransformationWidget::CursorNoneIndex);
    // The resize cursor at a corner points along the diagonal (45 degrees on an axis-aligned shape).
    User().Move(350, 325);
    const zq::misc::FloatMatrix& m = tool->GetCursorImage(CTransformationWidget::CursorResize).GetTransformationMatrix();
    // The expected angle is 0.785 plus atan2(25, 50), about 0.464, so about 1.249 radians, within
    // 0.05.
    EXPECT_NEAR(std::atan2(m.m01, m.m00), 0.785375 + std::atan2(25, 50), 0.05);
}

} // namespace
