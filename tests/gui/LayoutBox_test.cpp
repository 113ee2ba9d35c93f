/*
 * These tests check the layout-box tree that places a window's widgets loaded from XML. They cover
 * flex shares, packing along and alignment across the main axis, nested rows and columns with
 * spacers, absolutely placed children, sizes computed from content and widget preferences, minimum
 * sizes and skipped unknown input. They also cover how the box tree follows widgets that are
 * removed, refused at the depth limit or loaded again, and how the widget factory handles
 * registration. The fixture registers two test widget kinds once per suite, loads XML into a
 * LogWindow through CWidgetLoad and then lays it out. Places snapshots the offset and size, by id,
 * of every widget in the window's widget list.
 */
#include "WidgetTestSupport.h"

#include "engine/gui/LayoutBox.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/misc/TreeDepth.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace guitest;
using zq::gui::CBaseWidget;
using zq::gui::CWidget;
using zq::gui::WidgetFactory;
using Box = CBaseWidget::CLayoutBox;

namespace {

// A widget that wants at least its preferred size when the layout computes sizes.
class SizedWidget : public CWidget {
public:
    // Returns the stored preference, which the suite's factory sets to 30 by 20.
    Vector<float> GetPreferredSize() const override { return preferred; }
    Vector<float> preferred;
};

// The tests compare with exact float equality; every expected value here is a whole number.
struct Place {
    float x, y, w, h;
    bool operator==(const Place& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Lets gtest print a Place in failure messages instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Place& p)
{
    return out << "(" << p.x << ", " << p.y << ", " << p.w << ", " << p.h << ")";
}

class LayoutBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The factory is a process-wide singleton, so these names stay registered for every later
        // test. A second registration under a name would be refused, as
        // TheFirstCreatorOfANameStays shows.
        WidgetFactory::Instance().Register("layout_test_widget", [] { return new CWidget(); });
        WidgetFactory::Instance().Register("sized_test_widget", [] {
            SizedWidget* w = new SizedWidget();
            w->preferred = Vector<float>(30, 20);
            return w;
        });
    }

    // Loads the window from the XML and lays it out.
    CBaseWidget& Load(const std::string& xml, bool layout = true)
    {
        // The parsed settings are kept in the fixture, so they live until the next Load or the end
        // of the test.
        m_Settings = ParseSettings(xml);
        const zq::gui::CWidgetLoad load(*m_Window, m_Settings->GetFirstChild(), zq::core::CSettingsGroup::Empty());
        // Passing false lets a test inspect sizes as loaded, before any layout has run.
        if (layout)
            m_Window->UpdateLayout();
        return *m_Window;
    }

    // Every widget by id: its offset and size.
    std::map<std::string, Place> Places() const
    {
        // Entries are keyed by id, so widgets sharing an id, or having none, overwrite one
        // another; the tests look up only unique ids.
        std::map<std::string, Place> out;
        for (const auto& w : m_Window->GetWidgetList())
            out[w->GetId().c_str()] = {w->GetOffset().x, w->GetOffset().y, w->GetSize().x, w->GetSize().y};
        return out;
    }

    std::unique_ptr<zq::core::CSettings> m_Settings;
    Log m_Log;
    // Tests replace this pointer to start over with a fresh, empty window.
    boost::intrusive_ptr<LogWindow> m_Window{new LogWindow("window", m_Log)};
};

} // namespace

TEST_F(LayoutBoxTest, FlexChildrenShareWhatTheFixedOnesLeave)
{
    Load("<window width='300' height='50'>"
         "<named_object name='insets'><insets left='10' right='10' top='5' bottom='5'/></named_object>"
         "<layout_test_widget id='fixed' width='40' height='7'/>"
         "<layout_test_widget id='one' flex='1'/>"
         "<layout_test_widget id='two' flex='2'/>"
         "</window>");
    // The inner width is 300 - 10 - 10 = 280. The fixed child takes 40, leaving 240 shared 1:2 as
    // 80 and 160, placed at 10, 50 and 130. The height is 50 - 5 - 5 = 40, because the default
    // alignment stretches.
    EXPECT_EQ(Places(), (std::map<std::string, Place>{
                            {"fixed", {10, 5, 40, 40}},
                            {"one", {50, 5, 80, 40}},
                            {"two", {130, 5, 160, 40}},
                        }));
    EXPECT_EQ(m_Window->GetInsets(), zq::gui::Insets<float>(10, 10, 5, 5));

    // A new size is handed out again.
    m_Window->SetSize(420, 50);
    EXPECT_EQ(Places().at("two"), (Place{170, 5, 240, 40}));
}

TEST_F(LayoutBoxTest, PackingAndAlignmentPlaceTheRow)
{
    struct Case {
        const char* keys;
        Place place;
    };
    // The inner span is 10..290. Centre packing puts x at 10 + (280 - 100) / 2 = 100 and end
    // packing at 290 - 100 = 190. Across, the centre is (50 - 20) / 2 = 15 and the end 30. The
    // unknown pack word falls back to start, and stretch gives the full 50.
    const Case cases[] = {
        {"pack='start' align='start'", {10, 0, 100, 20}},
        {"pack='center' align='center'", {100, 15, 100, 20}},
        {"pack='end' align='end'", {190, 30, 100, 20}},
        {"pack='sideways' align='stretch'", {10, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        Load(std::string("<window width='300' height='50' ") + c.keys + ">" +
             "<named_object name='insets'><insets left='10' right='10'/></named_object>"
             "<layout_test_widget id='only' width='100' height='20'/></window>");
        EXPECT_EQ(Places().at("only"), c.place) << c.keys;
        // A fresh window per case keeps the children of earlier loads out of this one.
        m_Window = new LogWindow("window", m_Log);
    }
}

TEST_F(LayoutBoxTest, VerticalBoxesStackAndSpacersPush)
{
    Load("<window width='300' height='200' orient='vertical' align='start'>"
         "<layout_test_widget id='top' width='10' height='30'/>"
         "<hbox height='40'>"
         "  <layout_test_widget id='left' width='50' height='10'/>"
         "  <spacer flex='1'/>"
         "  <layout_test_widget id='right' width='50' height='10'/>"
         "</hbox>"
         "<layout_test_widget id='bottom' width='10' height='30'/>"
         "</window>");
    // The row is as wide as its content (its parent aligns at the start); set it to the window's
    // width and the spacer takes the rest.
    const Box::Ptr row = m_Window->GetLayoutBox()->GetChildren().at(1);
    // The row's width is its two 50-wide children, 100; the spacer adds nothing while there is no
    // room to share.
    EXPECT_EQ(row->GetSize(), Vector<float>(100, 40));
    row->SetSize(300, 40);
    // Only the offsets are recomputed after the row is widened. The spacer then takes 300 - 100 =
    // 200, which puts "right" at 250, and the row's children stretch to its height of 40.
    m_Window->UpdateLayoutOffsets();
    EXPECT_EQ(Places(), (std::map<std::string, Place>{
                            {"top", {0, 0, 10, 30}},
                            {"left", {0, 30, 50, 40}},
                            {"right", {250, 30, 50, 40}},
                            {"bottom", {0, 70, 10, 30}},
                        }));
}

TEST_F(LayoutBoxTest, AbsoluteChildrenKeepTheirPlaceAndAreLeftOutOfTheSums)
{
    Load("<window orient='horizontal'>"
         "<layout_test_widget id='a' width='40' height='10'/>"
         "<layout_test_widget id='free' abs_pos='true' x='5' y='7' width='500' height='500'/>"
         "<layout_test_widget id='b' width='40' height='10'/>"
         "</window>");
    EXPECT_EQ(Places(), (std::map<std::string, Place>{
                            {"a", {0, 0, 40, 10}},
                            {"free", {5, 7, 500, 500}},
                            {"b", {40, 0, 40, 10}},
                        }));
    // The window's size comes from "a" and "b" alone, 40 + 40 by 10; the 500 by 500 absolute child
    // does not count.
    EXPECT_EQ(m_Window->GetSize(), Vector<float>(80, 10));
}

TEST_F(LayoutBoxTest, ComputedSizesComeFromTheContentAndTheWidgetsPreference)
{
    Load("<window orient='vertical'>"
         "<named_object name='insets'><insets left='1' right='2' top='3' bottom='4'/></named_object>"
         "<sized_test_widget id='s'/>"
         "<hbox flex='2'><layout_test_widget id='wide' width='70' height='6'/></hbox>"
         "</window>");
    // Main (vertical): the flex row needs 6 for 2 of 2 shares, the fixed child 20; across the
    // widest is 70. Stretching then gives every child the width inside the insets.
    EXPECT_EQ(m_Window->GetSize(), Vector<float>(1 + 2 + 70, 3 + 4 + 20 + 6));
    EXPECT_EQ(Places().at("s"), (Place{1, 3, 70, 20}));
    EXPECT_EQ(Places().at("wide"), (Place{1, 23, 70, 6}));
    // The root box's preferred size is the same 73 by 33 that the window was given.
    EXPECT_EQ(m_Window->GetLayoutBox()->GetPreferredSize(), m_Window->GetSize());
}

TEST_F(LayoutBoxTest, MinimumSizesOnlyGrow)
{
    Load("<window><layout_test_widget id='w' width='200'/></window>", false);
    const CBaseWidget::WidgetPtr w = m_Window->GetWidget("w");
    EXPECT_EQ(w->GetSize().x, 200);
    // A minimum below the width already held does not lower it; the minimum stays at 200.
    w->GetLayoutBox()->SetMinSize(100, 0);
    EXPECT_EQ(w->GetLayoutBox()->GetMinSize(), Vector<float>(200, 0));
    w->GetLayoutBox()->SetSize(50, 10);
    // The width is held up at the minimum 200, while the height takes 10 freely against a minimum
    // of 0.
    EXPECT_EQ(w->GetSize(), Vector<float>(200, 10));
}

TEST_F(LayoutBoxTest, AnEmptyBoxPrefersNothingButKeepsItsOwnWidth)
{
    Load("<window><vbox width='50'/></window>");
    const Box::Ptr empty = m_Window->GetLayoutBox()->GetChildren().at(0);
    // With no children the preferred size is 0,0, yet computing the size keeps the 50 read from
    // the element.
    EXPECT_EQ(empty->GetPreferredSize(), Vector<float>(0, 0));
    empty->ComputeSize();
    EXPECT_EQ(empty->GetSize().x, 50);
}

TEST_F(LayoutBoxTest, UnknownElementsAndValuesAreSkipped)
{
    Load("<window orient='diagonal' align='middle' pack='everywhere'>"
         "<unknown_widget id='x'/><layout_test_widget id='y'/></window>",
         false);
    const Box::Ptr box = m_Window->GetLayoutBox();
    // Unknown orient, align and pack words fall back to horizontal, stretch and start.
    EXPECT_TRUE(box->IsHorizontal());
    EXPECT_EQ(box->GetAlign(), static_cast<unsigned>(Box::AlignStretch));
    EXPECT_EQ(box->GetPack(), static_cast<unsigned>(Box::PackStart));
    // The unknown element makes no widget and no box, so only "y" has a place in the tree.
    EXPECT_EQ(box->GetChildren().size(), 1u);
    EXPECT_EQ(m_Window->GetWidget("x"), nullptr);
    EXPECT_NE(m_Window->GetWidget("y"), nullptr);
}

TEST_F(LayoutBoxTest, PurgedChildrenLeaveTheBoxTree)
{
    Load("<window><vbox><layout_test_widget id='inner'/></vbox><layout_test_widget id='outer'/></window>");
    const Box::Ptr box = m_Window->GetLayoutBox();
    const Box::Ptr column = box->GetChildren().at(0);
    ASSERT_EQ(column->GetChildren().size(), 1u);
    m_Window->RemoveWidget(m_Window->GetWidget("inner"));
    // The column is checked only after Update, which the test runs before expecting the removed
    // widget's box to be gone.
    m_Window->Update();
    EXPECT_TRUE(column->GetChildren().empty());
    // The outer box still holds the emptied column and "outer".
    EXPECT_EQ(box->GetChildren().size(), 2u);
}

TEST_F(LayoutBoxTest, AChildTheWidgetRefusesTakesNoPlaceInItsLayout)
{
    // The bottom of a chain as deep as trees may be: a child with a child of its own would go past it.
    CBaseWidget* bottom = m_Window.get();
    for (int i = 1; i < zq::misc::kMaxTreeDepth; ++i) {
        const CBaseWidget::WidgetPtr next(new CWidget());
        bottom->AddWidget(next);
        bottom = next.get();
    }
    m_Settings = ParseSettings("<panel><layout_test_widget id='leaf'/><layout_test_widget id='deep' width='10'>"
                               "<layout_test_widget id='deeper'/></layout_test_widget></panel>");
    const zq::gui::CWidgetLoad load(*bottom, m_Settings->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    EXPECT_NE(bottom->GetWidget("leaf"), nullptr);
    // "deep" has a child of its own, which would go past the depth limit, so the load refuses it
    // along with its child.
    EXPECT_EQ(bottom->GetWidget("deep"), nullptr);
    EXPECT_EQ(bottom->GetLayoutBox()->GetChildren().size(), 1u);
    // Laid out, the box reaches only widgets that are there (the sanitizer build sees the rest).
    bottom->SetSize(100, 100);
    bottom->UpdateLayout();
}

// A widget loaded again in its parent's layout keeps its place there, now laid out by its new box;
// the old box, let go of, keeps no owner and no children, and its children's widgets are not laid
// out by it any more.
TEST_F(LayoutBoxTest, AWidgetLoadedAgainKeepsItsPlaceInItsParentsLayout)
{
    Load("<window><layout_test_widget id='a' width='10' height='10'/>"
         "<layout_test_widget id='p'><layout_test_widget id='old' width='30' height='10'/></layout_test_widget>"
         "<layout_test_widget id='b' width='10' height='10'/></window>");
    CBaseWidget& p = *m_Window->GetWidget("p");
    // "a" takes 0..10 and "p" is as wide as its 30-wide content, so "b" starts at 40.
    EXPECT_EQ(Places()["b"], (Place{40, 0, 10, 10}));
    const Box::Ptr old = p.GetLayoutBox();

    const auto again = ParseSettings("<p><layout_test_widget id='new' width='80' height='10'/></p>");
    const zq::gui::CWidgetLoad load(p, again->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    m_Window->UpdateLayout();
    // "p" keeps its place after "a" and now sizes to the new 80-wide child, moving "b" to 90.
    EXPECT_EQ(Places()["p"], (Place{10, 0, 80, 10}));
    EXPECT_EQ(Places()["b"], (Place{90, 0, 10, 10}));
    EXPECT_EQ(old->GetOwner(), nullptr);
    EXPECT_TRUE(old->GetChildren().empty());

    // Emptied, it has no box, and its old one keeps its place in the layout without owner: the layout
    // reaches only widgets that are there. Loaded again, its new box takes that place.
    const Box::Ptr emptied = p.GetLayoutBox();
    p.RemoveAllWidgets();
    EXPECT_EQ(p.GetLayoutBox(), nullptr);
    EXPECT_EQ(emptied->GetOwner(), nullptr);
    m_Window->SetSize(300, 100);
    m_Window->UpdateLayout();
    // The window is now 100 high and stretches "b" to that height. Its x stays 90 because the
    // ownerless old box still holds p's 80.
    EXPECT_EQ(Places()["b"], (Place{90, 0, 10, 100}));

    const auto third = ParseSettings("<p><layout_test_widget id='new' width='50' height='10'/></p>");
    const zq::gui::CWidgetLoad reload(p, third->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    m_Window->UpdateLayout();
    EXPECT_EQ(Places()["p"], (Place{10, 0, 50, 100}));
    // The new 50-wide box takes that place, so "p" is 50 wide and "b" moves to 60.
    EXPECT_EQ(Places()["b"], (Place{60, 0, 10, 100}));
}

// A widget that leaves its parent leaves the parent's layout too, whatever box it had: its siblings
// close up behind it.
TEST_F(LayoutBoxTest, AWidgetLeavingItsParentLeavesItsLayoutWhateverBoxItHad)
{
    // Each row prepares "p" differently before it is removed from the window, and "b" must then
    // close up to x 10 right after "a".
    const struct {
        const char* what;
        std::function<void(CBaseWidget& p)> before;
    } rows[] = {
        {"with its box", [](CBaseWidget&) {}},
        {"emptied", [](CBaseWidget& p) { p.RemoveAllWidgets(); }},
        {"emptied and loaded again",
         [](CBaseWidget& p) {
             p.RemoveAllWidgets();
             const auto again = ParseSettings("<p><layout_test_widget width='50' height='10'/></p>");
             const zq::gui::CWidgetLoad load(p, again->GetFirstChild(), zq::core::CSettingsGroup::Empty());
         }},
    };
    for (const auto& row : rows) {
        // A fresh window per row keeps widgets from the previous row out of the layout.
        m_Window = new LogWindow("window", m_Log);
        Load("<window><layout_test_widget id='a' width='10' height='10'/>"
             "<layout_test_widget id='p'><layout_test_widget width='30' height='10'/></layout_test_widget>"
             "<layout_test_widget id='b' width='10' height='10'/></window>");
        ASSERT_EQ(Places()["b"], (Place{40, 0, 10, 10})) << row.what;
        const CBaseWidget::WidgetPtr p = m_Window->GetWidget("p");
        row.before(*p);
        m_Window->RemoveWidget(p);
        // Update comes before UpdateLayout here, as in the purge test, before the removal is
        // expected to show in the layout.
        m_Window->Update();
        m_Window->UpdateLayout();
        EXPECT_EQ(Places()["b"], (Place{10, 0, 10, 10})) << row.what;
    }
}

TEST_F(LayoutBoxTest, TheFirstCreatorOfANameStays)
{
    WidgetFactory& factory = WidgetFactory::Instance();
    // "window" is only an element name read by the loader, not a registered widget kind.
    EXPECT_FALSE(factory.IsRegistered("window"));
    EXPECT_TRUE(factory.Register("first_test_widget", [] { return new CWidget(); }));
    EXPECT_FALSE(factory.Register("first_test_widget", [] { return new SizedWidget(); }));
    // A null creator is refused and leaves the name unregistered.
    EXPECT_FALSE(factory.Register("empty_test_widget", nullptr));
    EXPECT_FALSE(factory.IsRegistered("empty_test_widget"));
    Load("<window><first_test_widget id='made'/></window>", false);
    EXPECT_EQ(dynamic_cast<SizedWidget*>(m_Window->GetWidget("made").get()), nullptr);
    EXPECT_EQ(factory.CreateObject("never_registered"), nullptr);
}
