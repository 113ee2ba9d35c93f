#include "GuiFixture.h"

#include "engine/gui/WidgetLoad.h"
#include "engine/gui/extra/ToolbarWidget.h"

using namespace guitest;
using zq::gui::CToolbarWidget;

namespace {

class ToolbarTest : public GuiFixture {
protected:
    // A 200 x 40 toolbar at (100, 100) with a button-like child over (150..190, 110..130).
    CToolbarWidget::Ptr Place(const char* draggable)
    {
        Declare({{"tb_back", 200, 40, 0xFF404040u}});
        std::string element = "<t id='tb' x='100' y='100' back_image='tb_back'";
        if (draggable)
            element += std::string(" draggable='") + draggable + "'";
        element += "/>";
        const auto bar = LoadWidget<CToolbarWidget>("toolbar_widget", element);
        m_Main->AddWidget(bar);
        m_Tool.reset(new LogWidget("tool", m_Log));
        m_Tool->SetOffset(50, 10);
        m_Tool->SetSize(40, 20);
        bar->AddWidget(m_Tool);
        Frame();
        TakeLog();
        return bar;
    }

    boost::intrusive_ptr<LogWidget> m_Tool;
};

TEST_F(ToolbarTest, TheBareToolbarFollowsThePointerUntilReleased)
{
    const struct {
        const char* draggable;
        int pressX, pressY;        // on the screen
        Vector<float> after;       // the toolbar's offset after the drag
        bool toolPressed;
    } cases[] = {
        {nullptr, 110, 105, {130, 80}, false},  // grabbed at (10, 5), moved by (+30, -20)
        {"true", 295, 135, {130, 80}, false},   // grabbed near the far corner
        {"false", 110, 105, {100, 100}, false}, // not draggable: stays
        {nullptr, 160, 115, {100, 100}, true},  // on the tool: the tool takes the press
    };
    for (const auto& c : cases) {
        const auto bar = Place(c.draggable);
        EXPECT_EQ(bar->GetSize(), Vector<float>(200, 40));
        EXPECT_EQ(bar->GetBack()->GetImage().GetFlags(), zq::graphics::CImage::FlagBoxImage);
        User().Move(c.pressX, c.pressY);
        User().Press();
        // The pointer runs off the toolbar in between: moves still come by broadcast.
        User().Move(c.pressX + 400, c.pressY + 300);
        User().Move(c.pressX + 30, c.pressY - 20);
        User().Release();
        EXPECT_EQ(bar->GetOffset(), c.after) << c.pressX << "," << c.pressY;
        EXPECT_FALSE(bar->IsDragging());
        const Log log = TakeLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "tool down " + std::to_string(c.pressX - 150) + "," +
                                                         std::to_string(c.pressY - 110) + " 0"),
                  c.toolPressed ? 1 : 0)
            << c.pressX;
        // Once released, further moves leave it where it is.
        User().Move(c.pressX + 80, c.pressY + 80);
        EXPECT_EQ(bar->GetOffset(), c.after);
        m_Main->RemoveWidget(bar);
        Frame();
    }
}

TEST_F(ToolbarTest, LayoutKeysResizeAndTheBackgroundFollows)
{
    Declare({{"tb_back", 200, 40, 0xFF404040u}});
    const auto bar = LoadWidget<CToolbarWidget>("toolbar_widget", "<t back_image='tb_back' width='320' height='64'/>");
    m_Main->AddWidget(bar);
    Frame();
    EXPECT_EQ(bar->GetSize(), Vector<float>(320, 64));
    EXPECT_EQ(bar->GetBack()->GetSize(), Vector<float>(320, 64));
    // Reloading replaces the background rather than stacking another.
    const auto again = ParseSettings("<t back_image='tb_back'/>");
    const zq::gui::CWidgetLoad load(*bar, again->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    Frame();
    int backs = 0;
    for (const auto& child : bar->GetWidgetList())
        backs += dynamic_cast<zq::gui::CImageWidget*>(child.get()) ? 1 : 0;
    EXPECT_EQ(backs, 1);
}

} // namespace
