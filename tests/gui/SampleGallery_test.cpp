// The sample game's widget gallery as a player meets it: loaded from the sample's own gui.xml and
// guitemplates.xml in the built game folder, driven by SDL events through the platform translation
// into the application's widget manager, drawn on the offscreen GL driver and read back.

#include "GuiInput.h"
#include "core/ScopedEnv.h"
#include "graphics/GlTestSupport.h"
#include "support/CurrentFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Playback.h"
#include "engine/core/Settings.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/ButtonWidget.h"
#include "engine/gui/ComboBoxWidget.h"
#include "engine/gui/EditWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/ListWidget.h"
#include "engine/gui/LuaWidget.h"
#include "engine/gui/ScrollWidget.h"
#include "engine/gui/TreeWidget.h"
#include "engine/gui/Window.h"
#include "engine/gui/extra/CheckboxWidget.h"
#include "engine/anim/ClipObject.h"
#include "engine/gui/extra/ClipWidget.h"
#include "engine/gui/extra/FlashWidget.h"
#include "engine/gui/extra/ImageBoxWidget.h"
#include "engine/gui/extra/ProgressBarWidget.h"
#include "engine/gui/extra/RadioButtonGroupWidget.h"
#include "engine/gui/extra/SliderWidget.h"
#include "engine/gui/extra/TabWidget.h"
#include "engine/gui/extra/TableWidget.h"
#include "engine/gui/extra/ToolbarWidget.h"
#include "engine/gui/extra/ClipWidget.h"
#include "engine/gui/extra/TimeLineAnimationBarWidget.h"
#include "engine/gui/extra/TimeLineWidget.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "engine/platform/sys/Clock.h"
#include "tools/zqrun/GalleryArt.h"
#include "tools/zqrun/SampleGallery.h"
#include "support/SampleGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

using guitest::UserInput;
using namespace zq::gui;
using zq::misc::Vector;

namespace {

std::string GameFolder() { return zqtest::BuiltGameFolder(); }

int Channel(uint32_t c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

bool Near(uint32_t a, uint32_t b, int tolerance = 6) { return zqtest::NearRgb(a, b, tolerance); }

class SampleGalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string game = GameFolder();
        ASSERT_TRUE(std::filesystem::exists(game + "/properties/gui.xml"))
            << "the sample game folder " << game << " is built with the default target";
        m_Env.Set("XDG_DATA_HOME", m_Data.Path().c_str());
        const std::string opened = m_Window.Open(1024, 768, L"gallery");
        ASSERT_TRUE(opened.empty()) << opened;
        zq::core::CTimeManager::DestroyInstance();
        zq::core::CTimeManager::Instance();
        zq::replay::CPlayback::Instance().Stop();
        m_Folder = std::make_unique<zqtest::CurrentFolder>(game);
        m_App = std::make_unique<zq::core::CApplication>();
        zq::tools::LoadSampleDeclarations(*m_App);
        ASSERT_TRUE(m_Gallery.Open(m_App->GetSettings()));
        m_App->GetRenderer()->SetSourceResolution(1024, 768);
        m_Renderer = std::make_unique<zq::graphics::CRenderer>();
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        Manager().SetScreenArea(zq::misc::Rect<float>(0, 0, 1024, 768), Vector<float>(1, 1));
        Manager().SetMainWindow(m_Gallery.GetWindow());
        Frames(20);
        m_User = std::make_unique<UserInput>(Manager());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    }

    void TearDown() override
    {
        m_User.reset();
        if (m_App)
            Manager().Reset();
        m_Renderer.reset();
        m_Gallery.Close();
        m_App.reset();
        m_Folder.reset();
        zq::core::CFontManager::DestroyInstance();
        zq::core::CTimeManager::DestroyInstance();
        zq::diag::CLog::Instance().Close();
        m_Window.Close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    CWidgetManager& Manager() { return m_App->GetWidgetManager(); }
    UserInput& User() { return *m_User; }

    template <typename T>
    boost::intrusive_ptr<T> Find(const char* id)
    {
        boost::intrusive_ptr<T> widget(dynamic_cast<T*>(m_Gallery.GetWindow()->GetWidget(id, true).get()));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }

    // Frames over ms of application time.
    void Frames(int ms)
    {
        while (ms > 0) {
            const int step = ms < 20 ? ms : 20;
            m_Clock.Advance(step);
            zq::core::CTimeManager::Instance().Update();
            Manager().Update();
            ms -= step;
        }
    }

    // A frame drawn and read back.
    void Draw()
    {
        ASSERT_TRUE(m_Renderer->BeginScene());
        Manager().Draw(*m_Renderer);
        m_Renderer->Flush();
        ASSERT_TRUE(m_Window.ReadBackBuffer(m_Pixels));
        m_Renderer->EndScene();
    }
    uint32_t Pixel(int x, int y) const { return m_Pixels[static_cast<size_t>(y) * 1024 + x] | 0xFF000000u; }
    // The pixels of the rectangle near a colour.
    int CountNear(int x0, int y0, int w, int h, uint32_t color) const
    {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += Near(Pixel(x, y), color) ? 1 : 0;
        return n;
    }

    // The screen point of a widget's corner plus (dx, dy).
    Vector<int> At(const CWidget& widget, int dx, int dy)
    {
        const Vector<float> p = widget.GetAbsPos(true);
        return Vector<int>(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
    }
    void ClickAt(const Vector<int>& p) { User().Click(p.x, p.y); }
    // The white letters of a button's caption, as last drawn, lie around the button's middle.
    void ExpectCaptionCentred(const CWidget& button)
    {
        const Vector<int> at = At(button, 0, 0);
        const int w = static_cast<int>(button.GetSize().x), h = static_cast<int>(button.GetSize().y);
        int left = w, right = -1, top = h, bottom = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t c = Pixel(at.x + x, at.y + y);
                if (Channel(c, 16) > 200 && Channel(c, 8) > 200 && Channel(c, 0) > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(right, 0) << button.GetId().c_str() << ": no caption";
        EXPECT_NEAR((left + right) / 2.0, w / 2.0, 2.0) << button.GetId().c_str();
        EXPECT_NEAR((top + bottom) / 2.0, h / 2.0, 3.0) << button.GetId().c_str();
    }
    // Shows the tab's panel as a user would, pressing its tab.
    void ShowTab(int index)
    {
        const auto tabs = Find<CTabWidget>("extra_tabs");
        ClickAt(At(*tabs->GetPanelButton(index), 40, 14));
        Frames(200);
    }

    std::string Actions() { return mluabind::CallLuaFunction<std::string>(*m_Gallery.GetLua(), "Gallery.Actions"); }
    // The window's top-left corner on the screen.
    Vector<int> Origin() { return Vector<int>(m_Gallery.GetWindow()->GetAbsPos(true)); }

    zqtest::TempDir m_Data;
    zqtest::ScopedEnv m_Env;
    zqtest::GlWindow m_Window;
    zq::platform::FakeClock m_Clock{1000.0};
    std::unique_ptr<zqtest::CurrentFolder> m_Folder;
    std::unique_ptr<zq::core::CApplication> m_App;
    zq::tools::CSampleGallery m_Gallery;
    std::unique_ptr<zq::graphics::CRenderer> m_Renderer;
    std::unique_ptr<UserInput> m_User;
    std::vector<uint32_t> m_Pixels;
};

TEST_F(SampleGalleryTest, ButtonsShowTheirStateColours)
{
    const auto button = Find<CButtonWidget>("press_button");
    const auto disabled = Find<CButtonWidget>("disabled_button");
    ASSERT_TRUE(button && disabled);
    const Vector<int> o = Origin();
    // Away from the captions, inside the frames.
    const int bx = o.x + 20 + 10, by = o.y + 64 + 10;
    const int dx = o.x + 176 + 10;
    const unsigned* colors = zq::tools::CGalleryArt::kButtonColors;
    // A loaded button fades its normal picture in.
    Frames(200);
    Draw();
    EXPECT_TRUE(Near(Pixel(bx, by), colors[0])) << std::hex << Pixel(bx, by);
    EXPECT_TRUE(Near(Pixel(dx, by), colors[3])) << std::hex << Pixel(dx, by);

    User().Move(bx, by);
    Frames(200);
    Draw();
    EXPECT_TRUE(Near(Pixel(bx, by), colors[1])) << std::hex << Pixel(bx, by);
    User().Press();
    Frames(20);
    Draw();
    EXPECT_TRUE(Near(Pixel(bx, by), colors[2])) << std::hex << Pixel(bx, by);
    User().Release();
    Frames(20);
    Draw();
    EXPECT_TRUE(Near(Pixel(bx, by), colors[1])) << std::hex << Pixel(bx, by);
    EXPECT_EQ(Actions(), "pressed");

    // The disabled one reports nothing.
    User().Click(dx, by);
    EXPECT_EQ(Actions(), "pressed");

    // Resting on the button brings its tool tip.
    const zq::gui::CLabelWidget::Ptr tip = m_Gallery.GetWindow()->GetToolTipLabel();
    ASSERT_NE(tip, nullptr);
    User().Move(bx, by);
    Frames(300);
    EXPECT_TRUE(tip->GetFlags() & CWidget::FlagHidden);
    Frames(300);
    EXPECT_FALSE(tip->GetFlags() & CWidget::FlagHidden);
    EXPECT_EQ(tip->GetText(), L"Blue, green under the pointer, orange while pressed");
}

// With the pointer on none of them, every scroll bar (the gallery's own, the list's, the tree's two)
// shows its arrows and thumb in their normal colour, not in the one they take under the pointer.
TEST_F(SampleGalleryTest, ScrollBarsStartInTheirNormalColour)
{
    const auto list = Find<CListWidget>("fruit_list");
    const auto tree = Find<CTreeWidget>("house_tree");
    ASSERT_TRUE(list && tree);
    const CScrollWidget::Ptr bars[] = {Find<CScrollWidget>("volume_scroll"), list->GetScroll(),
                                       tree->GetVerticalScroll(), tree->GetHorizontalScroll()};
    Frames(200);
    Draw();
    const uint32_t normal = zq::tools::CGalleryArt::kButtonColors[0];
    // The thumb is a shade lighter.
    const uint32_t thumbNormal = normal + 0x141414u;
    for (std::size_t i = 0; i < std::size(bars); ++i) {
        const CScrollWidget::Ptr& bar = bars[i];
        ASSERT_NE(bar, nullptr) << i;
        ASSERT_FALSE(bar->GetFlags() & CWidget::FlagHidden) << i;
        // Inside the arrows' frames, clear of their triangles, and the middle of the thumb.
        for (const CButtonWidget::Ptr& arrow : {bar->GetTopArrow(), bar->GetBottomArrow()}) {
            const Vector<int> p = At(*arrow, 3, 3);
            EXPECT_TRUE(Near(Pixel(p.x, p.y), normal)) << i << std::hex << " " << Pixel(p.x, p.y);
        }
        const CButtonWidget::Ptr thumb = bar->GetThumb();
        const Vector<int> p =
            At(*thumb, static_cast<int>(thumb->GetSize().x / 2), static_cast<int>(thumb->GetSize().y / 2));
        EXPECT_TRUE(Near(Pixel(p.x, p.y), thumbNormal)) << i << std::hex << " " << Pixel(p.x, p.y);
    }
}

TEST_F(SampleGalleryTest, ListSelectsAndScrolls)
{
    const auto list = Find<CListWidget>("fruit_list");
    ASSERT_TRUE(list);
    ASSERT_NE(list->GetFont(), nullptr);
    EXPECT_EQ(list->EnumLines(), 8u);
    ASSERT_NE(list->GetScroll(), nullptr);
    EXPECT_FALSE(list->GetScroll()->GetFlags() & CWidget::FlagHidden);
    const Vector<int> o = Origin();
    const int top = o.y + 130 + 6;
    const int h = static_cast<int>(list->GetLineHeight());
    const int x = o.x + 20 + 20;

    User().Click(x, top + 2 * h + h / 2);
    EXPECT_EQ(list->GetSelectedLine(), 2);
    EXPECT_EQ(list->GetLine(2), L"Cherry");
    // The highlight fills the row right of the short text.
    User().Move(o.x + 600, o.y + 380);
    Draw();
    const uint32_t selection = 0xFF2860D0u;
    EXPECT_TRUE(Near(Pixel(o.x + 20 + 150, top + 2 * h + h / 2), selection)) << std::hex
                                                                              << Pixel(o.x + 170, top + 2 * h + h / 2);
    EXPECT_FALSE(Near(Pixel(o.x + 20 + 150, top + 1 * h + h / 2), selection));

    // A wheel notch toward the user scrolls one line: the first row now shows line 1.
    User().Move(x, top + h / 2);
    User().Wheel(-1);
    EXPECT_FLOAT_EQ(list->GetScroll()->GetValue(), 1);
    User().Click(x, top + h / 2);
    EXPECT_EQ(list->GetSelectedLine(), 1);
    EXPECT_EQ(Actions(), "line_selected,value_changed,line_selected");
}

TEST_F(SampleGalleryTest, ScrollComboEditAndLuaWidgetWork)
{
    const auto scroll = Find<CScrollWidget>("volume_scroll");
    const auto combo = Find<CComboBoxWidget>("colour_combo");
    const auto edit = Find<CEditWidget>("name_edit");
    ASSERT_TRUE(scroll && combo && edit);
    const Vector<int> o = Origin();

    // The bar's bottom arrow steps by 5.
    const Vector<float> arrow = scroll->GetBottomArrow()->GetAbsPos(true);
    User().Click(static_cast<int>(arrow.x) + 5, static_cast<int>(arrow.y) + 5);
    EXPECT_FLOAT_EQ(scroll->GetValue(), 5);

    // The combo box opens on its label and closes on a chosen line.
    EXPECT_EQ(combo->GetShownText(), L"Red");
    User().Click(o.x + 332 + 20, o.y + 64 + 8);
    ASSERT_TRUE(combo->IsListShown());
    const auto drop = combo->GetList();
    const Vector<float> dropAt = drop->GetAbsPos(true);
    const float h = drop->GetLineHeight();
    User().Click(static_cast<int>(dropAt.x) + 20, static_cast<int>(dropAt.y + drop->GetInsets().top + 2.5f * h));
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_EQ(combo->GetShownText(), L"Blue");

    // The edit takes focus, text in Cyrillic too, and draws its caret and selection.
    const int ex = o.x + 260, ey = o.y + 130;
    User().Click(ex + 200, ey + 8);
    ASSERT_TRUE(edit->IsFocused());
    User().Key(SDLK_a, KMOD_LCTRL);
    User().Type("Hi \xD0\x9C\xD0\xB8\xD1\x80");
    EXPECT_EQ(edit->GetText(), L"Hi \u041C\u0438\u0440");
    User().Move(o.x + 600, o.y + 380);
    Frames(20);
    Draw();
    const uint32_t caret = 0xFFFFE040u;
    const int w = static_cast<int>(edit->GetSize().x), eh = static_cast<int>(edit->GetSize().y);
    EXPECT_GT(CountNear(ex, ey, w, eh, caret), 12);
    User().Key(SDLK_HOME, KMOD_LSHIFT);
    EXPECT_EQ(edit->GetSelectionEnd() - edit->GetSelectionStart(), 6);
    Draw();
    EXPECT_GT(CountNear(ex, ey, w, eh, caret), 60); // the highlight is the caret's colour

    // Enter gives up the focus: no caret, no highlight.
    User().Key(SDLK_RETURN);
    Draw();
    EXPECT_EQ(CountNear(ex, ey, w, eh, caret), 0);

    // The Lua widget counts the clicks it takes; they start no drag.
    User().Click(o.x + 260 + 20, o.y + 190 + 20);
    User().Click(o.x + 260 + 20, o.y + 190 + 20);
    EXPECT_EQ(mluabind::CallLuaFunction<int>(*m_Gallery.GetLua(), "GalleryCounter.Clicks"), 2);
    EXPECT_EQ(Origin(), o);

    const std::string actions = Actions();
    for (const char* expected : {"value_changed", "list_showed", "line_selected", "got_focus", "text_changed",
                                 "lost_focus"})
        EXPECT_NE(actions.find(expected), std::string::npos) << expected << " in " << actions;
}

TEST_F(SampleGalleryTest, WindowFollowsThePointerWhenDraggedByItsTitle)
{
    const Vector<int> o = Origin();
    User().Move(o.x + 40, o.y + 30);
    User().Press();
    // The window is 24 short of the design width: moves within that.
    const struct {
        int dx, dy;
    } moves[] = {{10, 5}, {22, 30}, {-20, 12}};
    for (const auto& m : moves) {
        User().Move(o.x + 40 + m.dx, o.y + 30 + m.dy);
        EXPECT_EQ(Origin(), Vector<int>(o.x + m.dx, o.y + m.dy));
    }
    User().Release();
}

TEST_F(SampleGalleryTest, TreeShowsTheHouseAndRearrangesIt)
{
    const auto tree = Find<CTreeWidget>("house_tree");
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->IsUsable());
    using CNode = CTreeWidget::CNode;
    CNode* house = tree->GetFirstNode();
    ASSERT_NE(house, nullptr);
    const auto names = [](const CNode* first) {
        std::wstring out;
        for (const CNode* n = first; n; n = n->GetNextSibling())
            out += (out.empty() ? L"" : L" ") + n->GetText();
        return out;
    };
    EXPECT_EQ(names(house->GetFirstChild()), L"Hall Garden Chest");
    CNode* garden = house->GetFirstChild()->GetNextSibling();

    // Rows: House, Hall, Door, Lantern, Garden, Chest; 4 pixels of insets, 18 per level.
    const Vector<float> at = tree->GetAbsPos(true);
    const float h = static_cast<float>(tree->GetFont()->GetPixHeight());
    const auto rowTop = [&](int row) { return static_cast<int>(at.y + 4 + row * h); };
    const auto textPoint = [&](int row, int depth, int iconWidth) {
        return Vector<int>(static_cast<int>(at.x) + 4 + (depth + 1) * 18 + iconWidth + 6, rowTop(row) + static_cast<int>(h / 2));
    };
    const auto bright = [this](int x0, int y0, int w, int hh) {
        int n = 0;
        for (int y = y0; y < y0 + hh; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += Channel(Pixel(x, y), 16) > 200 && Channel(Pixel(x, y), 8) > 200 && Channel(Pixel(x, y), 0) > 200;
        return n;
    };
    User().Move(20, 20);
    Draw();
    // Expand boxes: the open Hall shows a minus, the closed Garden a plus (one more bar of white).
    const int boxX = static_cast<int>(at.x) + 4 + 18 + 3;
    const int hall = bright(boxX, rowTop(1), 12, static_cast<int>(h));
    const int closed = bright(boxX, rowTop(4), 12, static_cast<int>(h));
    EXPECT_GT(hall, 4);
    EXPECT_GT(closed, hall + 4) << hall << " " << closed;
    const uint32_t selection = 0xFF2860D0u;
    const int textX = static_cast<int>(at.x) + 4 + 3 * 18 + 12;
    EXPECT_EQ(CountNear(textX, rowTop(2), 60, static_cast<int>(h), selection), 0);

    // A click selects Door, drawn on the selection colour.
    const Vector<int> door = textPoint(2, 2, 12);
    User().Click(door.x, door.y);
    EXPECT_TRUE(house->GetFirstChild()->GetFirstChild()->ReadFlag(CNode::FlagSelected));
    User().Move(20, 20);
    Draw();
    EXPECT_GT(CountNear(textX, rowTop(2), 60, static_cast<int>(h), selection), 60);

    // Lantern dragged onto the middle of the closed Garden: the drop target is drawn in the drag
    // colour, and Lantern ends up last in Garden, which stays closed.
    const Vector<int> lantern = textPoint(3, 2, 12);
    const Vector<int> onGarden = textPoint(4, 1, 14);
    User().Move(lantern.x, lantern.y);
    User().Press();
    User().Move(onGarden.x, onGarden.y);
    EXPECT_EQ(tree->GetDropTarget(), garden);
    Draw();
    const uint32_t dragColour = 0xFFFFA020u;
    EXPECT_GT(CountNear(static_cast<int>(at.x) + 4 + 2 * 18 + 14, rowTop(4), 50, static_cast<int>(h), dragColour), 60);
    User().Release();
    EXPECT_EQ(names(garden->GetFirstChild()), L"Flowerbed Key Lantern");
    EXPECT_FALSE(garden->ReadFlag(CNode::FlagExpanded));
    EXPECT_EQ(names(house->GetFirstChild()->GetFirstChild()), L"Door");

    // A double click on Garden's text opens it.
    const Vector<int> gardenNow = textPoint(3, 1, 14);
    User().DoubleClick(gardenNow.x, gardenNow.y);
    EXPECT_TRUE(garden->ReadFlag(CNode::FlagExpanded));
    EXPECT_EQ(Origin(), Vector<int>(m_Gallery.GetWindow()->GetAbsPos(true)));

    const std::string actions = Actions();
    EXPECT_NE(actions.find("selection_changed"), std::string::npos) << actions;
}

// The six tabs lie inside the gallery window, which lies inside the design width: the last one,
// "Script", shows whole, caption and all.
TEST_F(SampleGalleryTest, TheTabStripFitsItsWindow)
{
    const auto tabs = Find<CTabWidget>("extra_tabs");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->EnumPanels(), 6u);
    const Vector<int> o = Origin();
    const Vector<float> window = m_Gallery.GetWindow()->GetSize();
    EXPECT_LE(o.x + window.x, 1024);
    const Vector<float> strip = tabs->GetAbsPos(true);
    EXPECT_LE(strip.x + tabs->GetSize().x, o.x + window.x);
    for (unsigned i = 0; i < tabs->EnumPanels(); ++i) {
        const Vector<float> at = tabs->GetPanelButton(i)->GetAbsPos(true);
        EXPECT_LE(at.x + tabs->GetPanelButton(i)->GetSize().x, o.x + window.x) << i;
    }

    User().Move(0, 0);
    Frames(200);
    Draw();
    const CButtonWidget& script = *tabs->GetPanelButton(5);
    const Vector<int> s = At(script, 0, 0);
    const int width = std::min(static_cast<int>(script.GetSize().x), 1024 - s.x);
    const uint32_t caption = 0xFFD2D6DEu;
    // "Script" in the 16-pixel font: its strokes, and nothing of it past the tab's right edge.
    EXPECT_GT(CountNear(s.x, s.y, width, static_cast<int>(script.GetSize().y), caption), 15);
    EXPECT_EQ(CountNear(s.x + static_cast<int>(script.GetSize().x), s.y, 8, static_cast<int>(script.GetSize().y),
                        caption),
              0);
}

TEST_F(SampleGalleryTest, ChoicesTabChecksChoosesAndSlides)
{
    const auto tabs = Find<CTabWidget>("extra_tabs");
    const auto check = Find<CCheckboxWidget>("sound_check");
    const auto radio = Find<CRadioButtonGroupWidget>("difficulty_radio");
    const auto slider = Find<CSliderWidget>("volume_slider");
    ASSERT_TRUE(tabs && check && radio && slider);
    ASSERT_EQ(tabs->EnumPanels(), 6u);
    EXPECT_EQ(tabs->GetSelectedPanel(), 0);
    EXPECT_EQ(tabs->GetPanelContent("choices_panel"), tabs->GetPanelContent(0));

    const Vector<int> box = At(*check, 10, 10);
    Draw();
    EXPECT_EQ(CountNear(box.x - 4, box.y - 4, 8, 8, zq::tools::CGalleryArt::kMarkColor), 0);
    ClickAt(box);
    EXPECT_TRUE(check->IsChecked());
    Frames(200);
    User().Move(0, 0);
    Draw();
    EXPECT_EQ(CountNear(box.x - 4, box.y - 4, 8, 8, zq::tools::CGalleryArt::kMarkColor), 64);

    ClickAt(At(*radio->GetButtons()[1], 10, 10));
    EXPECT_EQ(radio->GetChecked(), 1);
    ClickAt(At(*slider, 280, 12));
    EXPECT_GT(slider->GetValue(), 0.8f);

    const std::string actions = Actions();
    for (const char* expected : {"check_changed", "change_checked", "value_changed"})
        EXPECT_NE(actions.find(expected), std::string::npos) << expected << " in " << actions;
}

TEST_F(SampleGalleryTest, ProgressTabShowsTheRevealedShareAndThePlayingClip)
{
    const auto tabs = Find<CTabWidget>("extra_tabs");
    const auto bar = Find<CProgressBarWidget>("load_progress");
    const auto clip = Find<CClipWidget>("flame_clip");
    ASSERT_TRUE(tabs && bar && clip);
    // Hidden panels take no clicks: the bar is not reachable yet.
    EXPECT_TRUE(tabs->GetPanelContent(1)->GetFlags() & CWidget::FlagHidden);
    ShowTab(1);
    EXPECT_EQ(tabs->GetSelectedPanel(), 1);
    EXPECT_NE(Actions().find("pressed,panel_selected"), std::string::npos) << Actions();
    User().Move(0, 0);
    Draw();
    const uint32_t fill = zq::tools::CGalleryArt::kProgressColor;
    const Vector<int> b = At(*bar, 0, 12);
    EXPECT_TRUE(Near(Pixel(b.x + 90, b.y), fill)) << std::hex << Pixel(b.x + 90, b.y);
    EXPECT_TRUE(Near(Pixel(b.x + 170, b.y), fill));
    EXPECT_FALSE(Near(Pixel(b.x + 190, b.y), fill)) << "60 % of 300 ends at 180";
    EXPECT_FALSE(Near(Pixel(b.x + 270, b.y), fill));

    // The flame is drawn where the clip widget is.
    const Vector<int> c = At(*clip, 0, 0);
    const int panel = CountNear(c.x, c.y, 48, 48, zq::tools::CGalleryArt::kTabPanelColor);
    EXPECT_GT(48 * 48 - panel, 40);
}

TEST_F(SampleGalleryTest, RecordsTabDrawsTheGridSelectsAndScrolls)
{
    const auto table = Find<CTableWidget>("records_table");
    ASSERT_TRUE(table);
    ShowTab(2);
    ASSERT_EQ(table->GetCellsCount(), zq::misc::Vector<int>(3, 8));
    const auto bar = table->GetScroll();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->GetFlags() & CWidget::FlagHidden) << "five of the seven records show";
    const std::vector<float> widths = table->GetColumnWidths();
    const std::vector<float> heights = table->GetRowHeights();
    ASSERT_EQ(widths.size(), 3u);
    ASSERT_EQ(heights.size(), 8u);
    EXPECT_FLOAT_EQ(bar->GetPageSize(), heights[1] + heights[2] + heights[3] + heights[4] + heights[5]);
    EXPECT_FLOAT_EQ(table->GetSize().y, heights[0] + bar->GetPageSize());
    // The flex columns share the width left of the bar 2 : 1 : 1.
    EXPECT_FLOAT_EQ(widths[0] + widths[1] + widths[2], table->GetSize().x - bar->GetSize().x);
    EXPECT_FLOAT_EQ(widths[0], 2 * widths[1]);

    User().Move(0, 0);
    Draw();
    const uint32_t line = zq::tools::CGalleryArt::kLineColor;
    const Vector<int> t = At(*table, 0, 0);
    const int midRow2 = static_cast<int>(heights[0] + heights[1] + heights[2] / 2);
    const int edge1 = static_cast<int>(widths[0]);
    // The separator between the first two columns, four pixels wide on the edge; none mid-cell.
    EXPECT_EQ(CountNear(t.x + edge1 - 2, t.y + midRow2, 4, 1, line), 4) << std::hex << Pixel(t.x + edge1, t.y + midRow2);
    EXPECT_EQ(CountNear(t.x + edge1 - 12, t.y + midRow2, 4, 1, line), 0);
    const int edgeRow = static_cast<int>(heights[0]);
    EXPECT_EQ(CountNear(t.x + edge1 + 20, t.y + edgeRow - 1, 1, 2, line), 2) << "under the title row";
    // The text keeps clear of the lines: the first letters of a row ("Boris", "8450") begin a gap
    // past the line left of them (the border, 4 wide, and the separator, 2 each side of the edge).
    const auto firstInk = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = t.y + midRow2 - 6; y < t.y + midRow2 + 6; ++y)
                if (Channel(Pixel(x, y), 16) > 0xC0)
                    return x - t.x;
        return -1;
    };
    EXPECT_GE(firstInk(t.x, t.x + 40), 6);
    EXPECT_GE(firstInk(t.x + edge1, t.x + edge1 + 40), edge1 + 4);

    // A click on a row selects it: its cells show the selection colour, the others not.
    const int inCell2 = static_cast<int>(widths[0] + widths[1] - 8);
    User().Click(t.x + inCell2, t.y + midRow2);
    EXPECT_EQ(table->GetSelectedRow(), 2);
    User().Move(0, 0);
    Draw();
    const uint32_t selection = zq::tools::CGalleryArt::kSelectionColor;
    EXPECT_TRUE(Near(Pixel(t.x + inCell2, t.y + midRow2), selection)) << std::hex << Pixel(t.x + inCell2, t.y + midRow2);
    EXPECT_FALSE(Near(Pixel(t.x + inCell2, t.y + midRow2 + static_cast<int>(heights[2])), selection));

    // The wheel scrolls the rows under the title, which stays.
    User().Move(t.x + 20, t.y + midRow2);
    User().Wheel(-2);
    EXPECT_GT(bar->GetValue(), 0);
    EXPECT_EQ(table->GetCell(0, 0)->GetOffset().y, 0);
    EXPECT_FLOAT_EQ(table->GetCell(1, 0)->GetOffset().y, heights[0] - bar->GetValue());
    User().DoubleClick(t.x + 20, t.y + midRow2);

    const std::string actions = Actions();
    for (const char* expected : {"row_selected", "value_changed", "table_double_click"})
        EXPECT_NE(actions.find(expected), std::string::npos) << expected << " in " << actions;
}

TEST_F(SampleGalleryTest, BoxesTabReportsPressesDragsTheToolbarAndHasNoFlash)
{
    const auto box = Find<CImageBoxWidget>("photo_box");
    const auto toolbar = Find<CToolbarWidget>("tool_bar");
    const auto tool = Find<CButtonWidget>("tool_button");
    const auto flash = Find<CFlashWidget>("intro_flash");
    ASSERT_TRUE(box && toolbar && tool && flash);
    ShowTab(3);

    ClickAt(At(*box, 60, 50));
    EXPECT_NE(Actions().find("on_mouse_down"), std::string::npos) << Actions();

    // Dragged by its bare end, the toolbar follows; its button takes its own press.
    const Vector<float> before = toolbar->GetOffset();
    const Vector<int> grab = At(*toolbar, 180, 24);
    User().Move(grab.x, grab.y);
    User().Press();
    User().Move(grab.x - 30, grab.y + 40);
    User().Release();
    EXPECT_EQ(toolbar->GetOffset(), Vector<float>(before.x - 30, before.y + 40));
    ClickAt(At(*tool, 20, 10));
    EXPECT_EQ(toolbar->GetOffset(), Vector<float>(before.x - 30, before.y + 40));
    const std::string actions = Actions();
    EXPECT_EQ(actions.substr(actions.size() - 7), "pressed") << actions;

    // No Flash control here: the widget keeps its size and draws its caption only.
    EXPECT_FALSE(flash->GetFlash().HasControl());
    EXPECT_FALSE(flash->LoadMovie(L"intro.swf", 348, 40, ""));
    User().Move(0, 0);
    Draw();
    const Vector<int> f = At(*flash, 0, 0);
    EXPECT_GT(CountNear(f.x, f.y, 348, 40, 0xFFFFFFFFu), 100) << "the caption's text";
}

} // namespace

namespace {

// The editors' page: its script puts the flame clip's key frames on the timeline and the tool on the
// picture; scrubbing the ruler moves the clip, dragging the tool's corner resizes the picture.
TEST_F(SampleGalleryTest, EditorsPageIsFilledAndDrivenByItsScript)
{
    ShowTab(4);
    const auto timeline = Find<CTimeLineWidget>("editor_timeline");
    const auto clip = Find<zq::gui::CClipWidget>("editor_clip");
    const auto photo = Find<CImageWidget>("editor_photo");
    ASSERT_TRUE(timeline && clip && photo);
    // 20 frames a second: 0, 300 and 600 ms are frames 0, 6 and 12.
    const auto describe = [&] {
        return mluabind::CallLuaFunction<std::string>(*m_Gallery.GetLua(), "GalleryEditors.Describe");
    };
    EXPECT_EQ(describe(), "0 6 12,0 12;180 180 48 48");

    // The ruler: its frame 6 lies at the panel's x plus the frame's position.
    const auto scale = timeline->GetWidget("panel_scale", true);
    ClickAt(At(*scale, static_cast<int>(timeline->GetPosByFrame(6)) + 2, 10));
    EXPECT_EQ(timeline->GetCurrentFrame(), 6);
    const zq::misc::anim::CClipObject* flameObject = clip->GetClip().FindObject("flame");
    ASSERT_NE(flameObject, nullptr);
    EXPECT_EQ(flameObject->GetTime(), 300);
    Frames(20);

    // A key point dragged along its row reports through the window's handlers.
    const auto bars = timeline->GetAnimationBars();
    CTimeLineWidget::CAnimationBarWidget* flame = bars.Get().first.get();
    const Vector<int> key = At(*flame, static_cast<int>(timeline->GetPosByFrame(6)), 5);
    User().Move(key.x, key.y);
    User().Press();
    User().Move(key.x + 24, key.y);
    User().Release();
    Frames(40);
    EXPECT_EQ(describe().substr(0, 10), "0 8 12,0 1");
    EXPECT_NE(Actions().find("key_point_selected,key_point_changed"), std::string::npos) << Actions();

    // The tool's bottom-right corner pulled 20 right and 10 down: the picture follows.
    const Vector<int> corner = At(*photo, 48, 48);
    User().Move(corner.x, corner.y);
    User().Press();
    User().Move(corner.x + 20, corner.y + 10);
    User().Release();
    Frames(20);
    EXPECT_EQ(describe().substr(describe().find(';')), ";180 180 68 58");

    // Drawn: the selected key point in its pressed colour, the current-frame thumb on frame 6.
    Draw();
    const Vector<int> selected = At(*flame, static_cast<int>(timeline->GetPosByFrame(8)) - 2, 3);
    EXPECT_GT(CountNear(selected.x, selected.y, 4, 4, zq::tools::CGalleryArt::kKeyPointSelectedColor), 8);
    const Vector<int> thumb = At(*scale, static_cast<int>(timeline->GetPosByFrame(6)) - 1, 8);
    EXPECT_GT(CountNear(thumb.x, thumb.y, 2, 10, zq::tools::CGalleryArt::kThumbColor), 10);
}

// The script's page: its button opens the window GalleryScript builds from Lua, with a caption, a
// button whose presses the script writes to the application's settings and reads back, a swatch it
// fills through the renderer in the colour the tab's settings give, the flame clip it loads and plays,
// and a button that closes it.
TEST_F(SampleGalleryTest, ScriptPageOpensAWindowBuiltDrawnAndDrivenFromLua)
{
    const zqtest::LogCapture log;
    ShowTab(5);
    const auto open = Find<CButtonWidget>("script_open");
    ASSERT_TRUE(open);
    EXPECT_EQ(m_Gallery.GetWindow()->GetChildWindow(), nullptr);
    Draw();
    ExpectCaptionCentred(*open);
    ClickAt(At(*open, 60, 20));
    Frames(40);
    const CBaseWindow::Ptr window = m_Gallery.GetWindow()->GetChildWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetId(), "script_window");
    const auto find = [&](const char* id) { return window->GetWidget(id, true); };
    const auto caption = boost::dynamic_pointer_cast<CLabelWidget>(find("script_caption"));
    const auto button = boost::dynamic_pointer_cast<CButtonWidget>(find("script_button"));
    const auto count = boost::dynamic_pointer_cast<CLabelWidget>(find("script_count"));
    const auto canvas = boost::dynamic_pointer_cast<CLuaWidget>(find("script_canvas"));
    const auto clip = boost::dynamic_pointer_cast<zq::gui::CClipWidget>(find("script_clip"));
    const auto close = boost::dynamic_pointer_cast<CButtonWidget>(find("script_close"));
    ASSERT_TRUE(dynamic_cast<CWindow*>(window.get()) && caption && button && count && canvas && clip && close);
    EXPECT_EQ(caption->GetText(), L"Built from Lua");
    EXPECT_EQ(count->GetText(), L"Presses kept: 0");
    Draw();
    ExpectCaptionCentred(*button);
    ExpectCaptionCentred(*close);

    for (int i = 0; i < 2; ++i) {
        ClickAt(At(*button, 60, 20));
        Frames(40);
    }
    const zq::core::CSettingsGroup* state = m_App->GetSettings().GetChildRef("gallery_script");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetValue("presses"), "2");
    EXPECT_EQ(m_App->GetSettings().EnumChildren("gallery_script"), 1u) << "each press replaces the group";
    EXPECT_EQ(count->GetText(), L"Presses kept: 2");
    // The tool tip the script gave the button shows once the pointer has rested on it.
    const CLabelWidget::Ptr tip = static_cast<CWindow&>(*window).GetToolTipLabel();
    ASSERT_NE(tip, nullptr);
    User().Move(At(*button, 60, 20).x, At(*button, 60, 20).y);
    Frames(600);
    EXPECT_FALSE(tip->GetFlags() & CWidget::FlagHidden);
    EXPECT_EQ(tip->GetText(), L"Each press is kept in the settings");

    // The clip plays: its flame moves on with the frames.
    const zq::misc::anim::CClipObject* flame = clip->GetClip().FindObject("flame");
    ASSERT_NE(flame, nullptr);
    const int before = flame->GetTime();
    Frames(100);
    EXPECT_NE(flame->GetTime(), before);

    User().Move(0, 0);
    Draw();
    // The swatch is orange inside its white outline.
    const Vector<int> swatch = At(*canvas, 0, 0);
    EXPECT_GT(CountNear(swatch.x + 4, swatch.y + 4, 56, 56, 0xFFFF8000u), 56 * 56 - 20) << std::hex
        << Pixel(swatch.x + 30, swatch.y + 30);
    EXPECT_TRUE(Near(Pixel(swatch.x + 30, swatch.y), 0xFFFFFFFFu)) << std::hex << Pixel(swatch.x + 30, swatch.y);
    // The flame is drawn where the clip widget is, over the window's plain background.
    const Vector<int> c = At(*clip, 0, 0);
    const uint32_t background = Pixel(c.x + 100, c.y + 24);
    EXPECT_GT(48 * 48 - CountNear(c.x, c.y, 48, 48, background), 40);

    // Closed, the gallery takes the input again.
    ClickAt(At(*close, 60, 20));
    Frames(40);
    EXPECT_EQ(m_Gallery.GetWindow()->GetChildWindow(), nullptr);
    EXPECT_EQ(Actions().find("script"), std::string::npos);
    ClickAt(At(*open, 60, 20));
    Frames(40);
    ASSERT_NE(m_Gallery.GetWindow()->GetChildWindow(), nullptr) << "opened again";
    EXPECT_EQ(boost::dynamic_pointer_cast<CLabelWidget>(m_Gallery.GetWindow()->GetChildWindow()->GetWidget(
                  "script_count", true))
                  ->GetText(),
              L"Presses kept: 2")
        << "read back from the settings";
    EXPECT_FALSE(log.Contains("[lua][3]")) << log.Text();
}

// The gallery fills its trees from the window's element once the window is loaded. A Load handler
// that takes the element out of its settings and lets go of it leaves the trees read from it whole:
// the load keeps it until they are filled.
TEST_F(SampleGalleryTest, TheTreesAreReadFromAWindowElementAHandlerTookAway)
{
    zq::lua::CLua& lua = *m_Gallery.GetLua();
    ASSERT_TRUE(lua.Run("Taker = { __CreateInstance = function() return 'Taker' end }\n"
                        "function Taker.Keep(gui) Taker.gui = gui end\n"
                        "function Taker.Load()\n"
                        "  local window = Taker.gui.GetFirstChild()\n"
                        "  Taker.gui.RemoveChild(window)\n"
                        "  getmetatable(window).__gc(window)\n"
                        "  window = nil\n"
                        "  collectgarbage() collectgarbage()\n"
                        "end"));
    const boost::shared_ptr<zq::core::CSettings> settings(new zq::core::CSettings);
    ASSERT_TRUE(settings->ParseXml(
        "<?xml version=\"1.0\"?><gui><window id=\"gallery\">"
        "<lua_widget id=\"taker\" lua=\"main\" lua_overload_table=\"Taker\"/>"
        "<tree_widget id=\"kept_tree\" tree_template=\"gallery_tree\" width=\"100\" height=\"100\">"
        "<named_object name=\"nodes\"><nodes><node text=\"Kept\"/></nodes></named_object></tree_widget>"
        "</window></gui>"));
    mluabind::CallLuaFunction(lua, "Taker.Keep", &settings->GetChild("gui"));
    ASSERT_TRUE(m_Gallery.Open(*settings));
    EXPECT_EQ(settings->GetFirstChild().GetFirstChildRef(), nullptr) << "the handler took the element away";
    const auto tree = Find<CTreeWidget>("kept_tree");
    ASSERT_TRUE(tree);
    ASSERT_NE(tree->GetFirstNode(), nullptr);
    EXPECT_EQ(tree->GetFirstNode()->GetText(), L"Kept");
    lua.Run("Taker = nil");
}

} // namespace
