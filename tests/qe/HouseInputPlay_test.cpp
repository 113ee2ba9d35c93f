// The sample level "house" played as a player plays it: the game folder's data and scripts, the
// level started in a game window by scripts/game_engine/quest.lua, and nothing but SDL mouse events
// through the platform's translation into the application's widget manager, drawn on the offscreen
// GL driver and read back. Where to click is worked out from the quest data (object positions, area
// points), the script's own layout (inventory slots, lamp cells) and the back arrow's opaque pixels,
// so a moved object moves the click with it. Both the quest XML and the quest cache are played.

#include "QuestTestSupport.h"

#include "core/ScopedEnv.h"
#include "graphics/GlTestSupport.h"
#include "gui/GuiInput.h"
#include "support/CurrentFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "engine/core/Application.h"
#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/Playback.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesAlpha.h"
#include "engine/gui/Cursor.h"
#include "engine/gui/Window.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/luaapi/BindZQ.h"
#include "engine/platform/sys/Clock.h"
#include "qe/AlphaImageWidget.h"
#include "qe/LevelStart.h"
#include "qe/ObjectsBoxWidget.h"
#include "qe/Quest.h"
#include "qe/QuestData.h"
#include "qe/SceneWidget.h"
#include "qe/minigames/MiniGameWidget.h"
#include "tools/zqrun/SampleGallery.h"
#include "support/SampleGame.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using namespace questtest;
using zq::misc::Vector;

namespace {

bool Near(uint32_t a, uint32_t b, int tolerance = 12) { return zqtest::NearRgb(a, b, tolerance); }

class HouseInputPlayTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        zq::diag::message::Supress(true);
        const std::string game = zqtest::BuiltGameFolder();
        ASSERT_TRUE(std::filesystem::exists(game + "/properties/quest.bindump"))
            << "the sample game folder " << game << " is built with the default target";
        m_Env.Set("XDG_DATA_HOME", m_Data.Path().c_str());
        const std::string opened = m_Window.Open(1024, 768, L"house");
        ASSERT_TRUE(opened.empty()) << opened;
        zq::core::CTimeManager::DestroyInstance();
        zq::core::CTimeManager::Instance();
        zq::replay::CPlayback::Instance().Stop();
        ResetQuestSingletons();
        m_Folder = std::make_unique<zqtest::CurrentFolder>(game);
        // The game folder's pack, textures and opacity masks, not an earlier test's.
        zq::core::CGamePack::Reopen("");
        zq::core::CTextureManager::DestroyInstance();
        zq::graphics::CTexturesAlpha::DestroyInstance();
        m_App = std::make_unique<zq::core::CApplication>();
        zq::tools::LoadSampleDeclarations(*m_App);
        m_App->GetRenderer()->SetSourceResolution(1024, 768);
        m_Renderer = std::make_unique<zq::graphics::CRenderer>();
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        Manager().SetScreenArea(zq::misc::Rect<float>(0, 0, 1024, 768), Vector<float>(1, 1));
        m_GameWindow.reset(new zq::gui::CWindow);
        m_GameWindow->SetSize(1024, 768);
        Manager().SetMainWindow(m_GameWindow);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        m_User = std::make_unique<guitest::UserInput>(Manager());
        m_Log = std::make_unique<zqtest::LogCapture>();
    }

    void TearDown() override
    {
        if (m_Lua)
            qe::OnClose(m_Lua.get());
        qe::CLuaThreadManager::Instance().Clear();
        m_User.reset();
        if (m_App)
            Manager().Reset();
        m_GameWindow.reset();
        m_MainLua.reset();
        m_Lua.reset();
        m_Level.reset();
        m_Quest.reset();
        qe::CQuestData::DestroyInstance();
        qe::CSceneWidget::ClearScriptCache();
        ResetQuestSingletons();
        m_Log.reset();
        m_Renderer.reset();
        m_App.reset();
        m_Folder.reset();
        zq::core::CGamePack::Reopen("");
        zq::core::CFontManager::DestroyInstance();
        zq::core::CTimeManager::DestroyInstance();
        // The next test loads the masks of its own pack.
        zq::graphics::CTexturesAlpha::DestroyInstance();
        zq::diag::CLog::Instance().Close();
        m_Window.Close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    static void ResetQuestSingletons()
    {
        qe::CEffectsList::DestroyInstance();
        qe::CLuaThreadManager::DestroyInstance();
        qe::CCursor::DestroyInstance();
    }

    // The level from the quest's XML or from the quest cache, started in the game window.
    void Start(bool fromCache)
    {
        m_Level = LoadLevel("house", fromCache, m_Quest);
        ASSERT_NE(m_Level, nullptr);
        m_Lua = std::make_unique<zq::lua::CLua>("qe_level", false);
        zq::lua::BindZQ(*m_Lua);
        ASSERT_EQ(qe::StartLevel(m_Lua.get(), m_GameWindow.get(), m_Level.get(), "", nullptr, "", L"", "", false), 1);
        Frames(40);
    }

    zq::gui::CWidgetManager& Manager() { return m_App->GetWidgetManager(); }

    // The game window as the sample's menus make it (properties/menus.xml): its Menu button lies
    // above the level started in it. The handlers of the menus' host "main" stand in for the
    // sample's: they note the widgets whose presses reach the window (in pressed).
    void LoadSampleGameWindow()
    {
        m_MainLua = std::make_unique<zq::lua::CLua>("main", false);
        zq::lua::BindZQ(*m_MainLua);
        ASSERT_TRUE(m_MainLua->Run("Game = {} pressed = ''\n"
                                   "function Game.OnChildAction(window, action, sender)\n"
                                   "  if action == 'pressed' then pressed = pressed .. sender.GetId().c_str() .. ' ' end\n"
                                   "  return true\n"
                                   "end"));
        zq::core::CSettings& settings = m_App->GetSettings();
        ASSERT_TRUE(settings.LoadXml("properties/guitemplates.xml"));
        ASSERT_TRUE(settings.LoadXml("properties/menus.xml"));
        const zq::core::CSettingsGroup* game =
            settings.GetChild("menus").GetChildByAttributeRef("window", "id", "game", false);
        ASSERT_NE(game, nullptr);
        zq::gui::CWidgetLoad load(*m_GameWindow, *game, settings.GetChild("GUITemplates"));
        ASSERT_TRUE(load.Loaded());
        ASSERT_NE(m_GameWindow->GetWidget("menu"), nullptr);
    }

    // Frames of the game over ms: time, the script threads, the effects, the widgets.
    void Frames(int ms)
    {
        for (; ms > 0; ms -= 20) {
            m_Clock.Advance(20);
            zq::core::CTimeManager::Instance().Update();
            qe::CLuaThreadManager::Instance().ManageThreads();
            qe::CEffectsList::Instance().Update();
            Manager().Update();
        }
    }
    void Draw()
    {
        ASSERT_TRUE(m_Renderer->BeginScene());
        Manager().Draw(*m_Renderer);
        m_Renderer->Flush();
        ASSERT_TRUE(m_Window.ReadBackBuffer(m_Pixels));
        m_Renderer->EndScene();
    }
    uint32_t Pixel(const Vector<int>& p) const { return m_Pixels[static_cast<size_t>(p.y) * 1024 + p.x] | 0xFF000000u; }
    // The pixels of the place where the cursor layer writes the hint, right of and below the pointer,
    // that pass the test.
    template <typename Test>
    static int CountHintPlace(const Vector<int>& pointer, Test test)
    {
        int n = 0;
        for (int y = pointer.y + 10; y < pointer.y + 40; ++y)
            for (int x = pointer.x + 10; x < pointer.x + 130; ++x)
                n += test(static_cast<size_t>(y) * 1024 + x) ? 1 : 0;
        return n;
    }
    // The white ones.
    int HintPixels(const Vector<int>& pointer) const
    {
        return CountHintPlace(pointer, [this](size_t i) { return Near(m_Pixels[i], 0xFFFFFFFFu, 40); });
    }
    // Draws the frame as it is, and again with the hints off: the first frame is returned, the
    // second is left in m_Pixels.
    std::vector<uint32_t> DrawWithAndWithoutHints()
    {
        Draw();
        std::vector<uint32_t> hinted = m_Pixels;
        qe::CCursor::Instance().SetShowHints(false);
        Draw();
        qe::CCursor::Instance().SetShowHints(true);
        return hinted;
    }
    static int Brightest(uint32_t argb) { return std::max({(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF}); }

    // A click as the player makes it, then time for the scripts.
    void ClickAt(const Vector<int>& p, int ms = 100)
    {
        m_User->Click(p.x, p.y);
        Frames(ms);
    }

    std::string Eval(const std::string& code)
    {
        EXPECT_TRUE(m_Lua->Run("__out = tostring((function() " + code + "\nend)())")) << code;
        return Global(*m_Lua, "__out");
    }
    int Number(const std::string& expression) { return std::atoi(Eval("return " + expression).c_str()); }
    template <typename T>
    T* Object(const char* path)
    {
        return questtest::GlobalObject<T>(*m_Lua, path);
    }
    static Vector<int> Screen(const zq::gui::CWidget& widget, float x, float y)
    {
        const Vector<float> p = widget.GetAbsPos(true);
        return Vector<int>(static_cast<int>(p.x + x), static_cast<int>(p.y + y));
    }

    // The on-screen centre of an object shown by a scene widget: a group's shown state, or the
    // middle of an area's points.
    Vector<int> AtObject(const char* id, const char* widgetPath = "quest.scene_widget")
    {
        const qe::CSceneWidget* widget = Object<qe::CSceneWidget>(widgetPath);
        EXPECT_NE(widget, nullptr) << widgetPath;
        if (!widget || !widget->GetScene())
            return Vector<int>(-1, -1);
        qe::CScene* scene = widget->GetScene();
        if (CBaseSceneObject* area = scene->IsContentArea(id)) {
            Vector<float> sum(0, 0);
            const auto& points = static_cast<qe::CArea*>(area)->GetPoints();
            for (const auto& point : points)
                sum = sum + point->GetPos();
            const float n = static_cast<float>(points.size());
            return Screen(*widget, sum.x / n, sum.y / n);
        }
        CBaseSceneObject* object = m_Level->FindObjectById(id, true, false);
        EXPECT_NE(object, nullptr) << id;
        if (!object)
            return Vector<int>(-1, -1);
        if (auto* group = dynamic_cast<qe::CSceneGroup*>(object)) {
            for (const auto& state : group->GetChilds()) {
                if (!state->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden)) {
                    object = state.get();
                    break;
                }
            }
        }
        const Vector<float> pos = object->GetPos();
        return Screen(*widget, pos.x, pos.y);
    }
    // The middle of an inventory slot.
    Vector<int> AtSlot(int index)
    {
        const zq::gui::CWidget* box = Object<qe::CObjectsBoxWidget>("quest.inventory");
        EXPECT_NE(box, nullptr);
        const float slot = static_cast<float>(Number("inventory_box.slot"));
        return box ? Screen(*box, (index + 0.5f) * slot, box->GetSize().y / 2) : Vector<int>(-1, -1);
    }
    // The middle of a lamp of the lights-out board.
    Vector<int> AtLamp(int x, int y)
    {
        const zq::gui::CWidget* game = Object<vminigames::CMiniGameWidget>("quest.minigame");
        EXPECT_NE(game, nullptr);
        const float cell = static_cast<float>(Number("lights.cell"));
        return game ? Screen(*game, (x + 0.5f) * cell, (y + 0.5f) * cell) : Vector<int>(-1, -1);
    }
    qe::CAlphaImageWidget* Arrow() { return Object<qe::CAlphaImageWidget>("quest.back_arrow"); }
    // The middle of the opaque run of the arrow's middle row; its top-left pixel is transparent.
    Vector<int> AtArrow(bool opaque)
    {
        const qe::CAlphaImageWidget* arrow = Arrow();
        EXPECT_NE(arrow, nullptr);
        if (!arrow)
            return Vector<int>(-1, -1);
        if (!opaque) {
            EXPECT_FALSE(arrow->IsOpaqueAt(Vector<int>(0, 0)));
            return Screen(*arrow, 0, 0);
        }
        const int y = static_cast<int>(arrow->GetSize().y / 2);
        int first = -1, last = -1;
        for (int x = 0; x < static_cast<int>(arrow->GetSize().x); ++x) {
            if (arrow->IsOpaqueAt(Vector<int>(x, y))) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        EXPECT_GE(first, 0) << "the arrow has opaque pixels";
        return Screen(*arrow, static_cast<float>((first + last) / 2), static_cast<float>(y));
    }
    // The pointer on an object, then at once (one move, as a quick flick gives) on the arrow: the
    // arrow hides the scene under it, so the object's focus and hint go, as over the inventory strip.
    void FlickOntoArrow(const char* id, const char* widgetPath, const wchar_t* hint)
    {
        const Vector<int> from = AtObject(id, widgetPath);
        m_User->Move(from.x, from.y);
        Frames(20);
        ASSERT_EQ(qe::CCursor::Instance().GetHintText(), hint);
        const Vector<int> arrow = AtArrow(true);
        m_User->Move(arrow.x, arrow.y);
        Frames(20);
        EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"") << id;
        EXPECT_EQ(m_Level->GetFocusedObject(), nullptr) << id;
        EXPECT_EQ(Eval("return quest.pointer"), std::to_string(zq::gui::CCursor::CursorHand));
        EXPECT_TRUE(DrawWithAndWithoutHints() == m_Pixels) << "a hint is drawn beside the arrow";
    }
    bool ArrowShown()
    {
        const qe::CAlphaImageWidget* arrow = Arrow();
        return arrow && !(arrow->GetFlags() & zq::gui::CWidget::FlagHidden);
    }

    // The colour of a texture's middle pixel, as its picture has it.
    uint32_t TexelColor(const char* image)
    {
        const zq::graphics::CTexture* texture = zq::core::CTextureManager::Instance().GetItem(image);
        EXPECT_NE(texture, nullptr) << image;
        if (!texture)
            return 0;
        texture->CreateBuffer();
        texture->LoadBuffer();
        const uint32_t* pixel = texture->Pixel(texture->GetWidth() / 2, texture->GetHeight() / 2, -1);
        EXPECT_NE(pixel, nullptr) << image;
        return pixel ? (*pixel | 0xFF000000u) : 0;
    }

    std::string Scene() { return Eval(ShownSceneScript); }
    std::string Box() { return Eval(BoxItemsScript); }
    bool Flag(const char* id, int flag) { return HasObjectFlag(*m_Level, id, flag); }
    bool IsCurrent(const char* group, const char* state) { return IsCurrentState(*m_Level, group, state); }
    std::string Carried()
    {
        const CBaseSceneObject* object = qe::CCursor::Instance().GetCursorObject();
        return object ? object->GetId() : "";
    }

    zqtest::TempDir m_Data;
    zqtest::ScopedEnv m_Env;
    zqtest::GlWindow m_Window;
    zq::platform::FakeClock m_Clock{1000.0};
    std::unique_ptr<zqtest::CurrentFolder> m_Folder;
    std::unique_ptr<zq::core::CApplication> m_App;
    std::unique_ptr<zq::graphics::CRenderer> m_Renderer;
    boost::intrusive_ptr<zq::gui::CWindow> m_GameWindow;
    std::unique_ptr<guitest::UserInput> m_User;
    std::unique_ptr<zqtest::LogCapture> m_Log;
    std::unique_ptr<qe::CQuest> m_Quest;
    boost::intrusive_ptr<qe::CLevel> m_Level;
    std::unique_ptr<zq::lua::CLua> m_Lua;
    std::unique_ptr<zq::lua::CLua> m_MainLua;
    std::vector<uint32_t> m_Pixels;
};

} // namespace

TEST_P(HouseInputPlayTest, SolvedByMouseAlone)
{
    Start(GetParam());
    // Started again in the same host, the level replaces its widgets.
    ASSERT_EQ(qe::StartLevel(m_Lua.get(), m_GameWindow.get(), m_Level.get(), "", nullptr, "", L"", "", false), 1);
    Frames(20);
    int roots = 0;
    for (const auto& child : m_GameWindow->GetWidgetList())
        roots += child->GetId() == "quest_root" ? 1 : 0;
    EXPECT_EQ(roots, 1);
    ASSERT_EQ(Scene(), "hall");
    EXPECT_FALSE(ArrowShown()) << "nowhere to go back to";
    EXPECT_EQ(Box(), "");

    // Over the chest: its hint drawn by the cursor layer beside the pointer, and the hand pointer;
    // over the bare wall neither. The chest is locked.
    const Vector<int> wall(300, 450);
    m_User->Move(AtObject("chest").x, AtObject("chest").y);
    Frames(20);
    EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"An old chest");
    EXPECT_EQ(Eval("return quest.pointer"), std::to_string(zq::gui::CCursor::CursorHand));
    Draw();
    EXPECT_GT(HintPixels(AtObject("chest")), 20);
    // The hint reads on light objects too: its letters lie in a dark outline, where it makes the
    // scene darker (white letters alone only ever lighten it).
    {
        const std::vector<uint32_t> hinted = DrawWithAndWithoutHints();
        const int darkened = CountHintPlace(AtObject("chest"), [&](size_t i) {
            return Brightest(hinted[i]) < 64 && Brightest(m_Pixels[i]) >= Brightest(hinted[i]) + 40;
        });
        EXPECT_GT(darkened, 20);
    }
    m_User->Move(wall.x, wall.y);
    Frames(20);
    EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"");
    EXPECT_EQ(Eval("return quest.pointer"), std::to_string(zq::gui::CCursor::CursorPointer));
    Draw();
    EXPECT_EQ(HintPixels(wall), 0);
    // The window is an area: a hot spot, drawn by the hall's picture, not by its editor outline.
    int outline = 0;
    for (int y = 112; y <= 308; ++y)
        for (int x = 412; x <= 608; ++x)
            outline += Near(Pixel(Vector<int>(x, y)), 0xFFFFFF00u, 60) ? 1 : 0;
    EXPECT_EQ(outline, 0);
    // Nor over the inventory box, whichever object the pointer comes from.
    m_User->Move(AtObject("chest").x, AtObject("chest").y);
    m_User->Move(AtSlot(0).x, AtSlot(0).y);
    Frames(20);
    EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"");
    ClickAt(AtObject("chest"));
    EXPECT_EQ(Eval("return quest.messages[#quest.messages]"), "locked");

    // The door opens (a cross-fade), then leads to the garden; the way back shows.
    ClickAt(AtObject("door"), 400);
    EXPECT_TRUE(IsCurrent("door", "door_open"));
    const Vector<int> door = AtObject("door");
    m_User->Move(door.x, door.y);
    Frames(20);
    ASSERT_EQ(qe::CCursor::Instance().GetHintText(), L"The way to the garden");
    ClickAt(door);
    ASSERT_EQ(Scene(), "garden");
    EXPECT_TRUE(ArrowShown());
    // The door's focus and hint went with the hall, with the pointer still where it was.
    EXPECT_EQ(m_Level->GetFocusedObject(), nullptr);
    EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"");
    EXPECT_TRUE(DrawWithAndWithoutHints() == m_Pixels) << "a hint is drawn";
    // The arrow reports the pointer moving over its opaque part, which shows the hand.
    const Vector<int> bare(600, 300);
    m_User->Move(AtObject("shovel").x, AtObject("shovel").y);
    m_User->Move(bare.x, bare.y);
    Frames(20);
    EXPECT_EQ(Eval("return quest.pointer"), std::to_string(zq::gui::CCursor::CursorPointer));
    m_User->Move(AtArrow(true).x, AtArrow(true).y);
    Frames(20);
    EXPECT_EQ(Eval("return quest.pointer"), std::to_string(zq::gui::CCursor::CursorHand));

    // The key and the shovel go into the box, which shows the key's inventory picture.
    ClickAt(AtObject("key"));
    ClickAt(AtObject("shovel"));
    EXPECT_EQ(Box(), "key,shovel");
    EXPECT_TRUE(Flag("key", CBaseSceneObject::ObjectFlagRemoved));
    EXPECT_TRUE(Flag("gem", CBaseSceneObject::ObjectFlagHidden));
    Draw();
    EXPECT_TRUE(Near(Pixel(AtSlot(0)), TexelColor("quest_key_inv"))) << std::hex << Pixel(AtSlot(0));
    EXPECT_TRUE(Near(Pixel(AtSlot(1)), TexelColor("quest_shovel"))) << std::hex << Pixel(AtSlot(1));
    // The strip: gold slot frames on a dark backing through which the scene shows at 95/255.
    {
        const zq::gui::CWidget* box = Object<qe::CObjectsBoxWidget>("quest.inventory");
        ASSERT_NE(box, nullptr);
        const float slot = static_cast<float>(Number("inventory_box.slot"));
        int top = 0, left = 0;
        for (int d = 0; d < 6; ++d) {
            top += Near(Pixel(Screen(*box, 5.5f * slot, static_cast<float>(d))), 0xFFC8AA5Au, 12) ? 1 : 0;
            left += Near(Pixel(Screen(*box, 5 * slot + d, box->GetSize().y / 2)), 0xFFC8AA5Au, 12) ? 1 : 0;
        }
        EXPECT_GE(top, 1) << "no gold frame above an empty slot";
        EXPECT_GE(left, 1) << "no gold frame left of an empty slot";
        const uint32_t backed = Pixel(AtSlot(5));
        EXPECT_TRUE(m_Lua->Run("quest.inventory.AddFlags(zq.gui.CBaseWidget.FlagHidden)"));
        Draw();
        const uint32_t scene = Pixel(AtSlot(5));
        EXPECT_TRUE(m_Lua->Run("quest.inventory.RemFlags(zq.gui.CBaseWidget.FlagHidden)"));
        ASSERT_GT(Brightest(scene), 60) << "the probe needs a lit scene under the strip";
        uint32_t dimmed = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            dimmed |= static_cast<uint32_t>(((scene >> shift) & 0xFF) * 95 / 255) << shift;
        EXPECT_TRUE(Near(backed, dimmed, 6)) << std::hex << backed << " over " << scene;
    }

    // The shovel taken from the box rides on the cursor layer under the pointer.
    ClickAt(AtSlot(1));
    EXPECT_EQ(Carried(), "shovel");
    const Vector<int> away = bare;
    m_User->Move(away.x, away.y);
    Frames(20);
    Draw();
    EXPECT_TRUE(Near(Pixel(away), TexelColor("quest_shovel"))) << std::hex << Pixel(away);

    // Digging: the dug state fades in and the gem shows when the fade is over.
    ClickAt(AtObject("flowerbed"), 500);
    EXPECT_TRUE(IsCurrent("flowerbed", "flowerbed_dug"));
    EXPECT_FALSE(Flag("gem", CBaseSceneObject::ObjectFlagHidden));
    EXPECT_EQ(Carried(), "");
    FlickOntoArrow("gem", "quest.scene_widget", L"A green gem");
    ClickAt(AtObject("gem"));
    EXPECT_EQ(Box(), "key,gem");

    // A press on the arrow's transparent corner reaches the scene behind it; one on the arrow goes back.
    const int wrong = Number("quest.wrong_clicks or 0");
    ClickAt(AtArrow(false));
    EXPECT_EQ(Number("quest.wrong_clicks or 0"), wrong + 1);
    EXPECT_EQ(Scene(), "garden");
    ClickAt(AtArrow(true));
    ASSERT_EQ(Scene(), "hall");
    EXPECT_FALSE(ArrowShown());

    // The key opens the chest's close-up; the arrow leaves it again.
    ClickAt(AtSlot(0));
    EXPECT_EQ(Carried(), "key");
    ClickAt(AtObject("chest"));
    ASSERT_EQ(Eval("return quest.closeup and quest.closeup.GetSceneId().c_str()"), "chest_closeup");
    EXPECT_EQ(Box(), "gem");
    EXPECT_TRUE(ArrowShown());
    ClickAt(AtObject("chest_gleam", "quest.closeup"));
    EXPECT_EQ(Eval("return quest.messages[#quest.messages]"), "chest_empty");
    FlickOntoArrow("chest_gleam", "quest.closeup", L"The chest is empty");
    ClickAt(AtArrow(true));
    EXPECT_EQ(Eval("return quest.closeup"), "nil");
    EXPECT_FALSE(ArrowShown());

    // The gem on the pedestal starts the lights; the corners put them out and the level ends.
    ClickAt(AtSlot(0));
    ClickAt(AtObject("pedestal"));
    EXPECT_EQ(Box(), "");
    EXPECT_TRUE(IsCurrent("pedestal", "pedestal_gem"));
    ASSERT_NE(Object<vminigames::CMiniGameWidget>("quest.minigame"), nullptr);
    EXPECT_EQ(Number("lights.Lit()"), 6);
    // Lit lamps yellow, dark ones grey, both opaque, on a near-black board.
    Draw();
    EXPECT_EQ(Eval("return lights.on[0]"), "true");
    EXPECT_TRUE(Near(Pixel(AtLamp(0, 0)), 0xFFFFDC3Cu, 6)) << std::hex << Pixel(AtLamp(0, 0));
    EXPECT_EQ(Eval("return lights.on[4]"), "false");
    EXPECT_TRUE(Near(Pixel(AtLamp(1, 1)), 0xFF3C3C46u, 6)) << std::hex << Pixel(AtLamp(1, 1));
    const Vector<int> board = AtLamp(0, 0) - Vector<int>(Number("lights.cell") / 2 - 3, Number("lights.cell") / 2 - 3);
    EXPECT_TRUE(Near(Pixel(board), 0xFF141418u, 6)) << std::hex << Pixel(board);
    ClickAt(AtLamp(0, 0));
    EXPECT_EQ(Number("lights.Lit()"), 3);
    EXPECT_EQ(Eval("return quest.finished"), "false");
    ClickAt(AtLamp(2, 2));
    EXPECT_EQ(Number("lights.Lit()"), 0);
    EXPECT_EQ(Eval("return quest.finished"), "true");
    EXPECT_EQ(Number("quest.result"), 1);

    // Closing takes the level out of the window and its clock from the thread manager before the
    // clock goes.
    EXPECT_GT(qe::CLuaThreadManager::Instance().GetElapsedTime(), 0.0f);
    EXPECT_TRUE(qe::OnClose(m_Lua.get()));
    EXPECT_EQ(qe::CLuaThreadManager::Instance().GetElapsedTime(), 0.0f);
    Frames(20);
    EXPECT_EQ(m_GameWindow->GetWidget("quest_root"), nullptr);

    EXPECT_FALSE(m_Log->Contains("[lua][3]")) << m_Log->Text();
    EXPECT_FALSE(m_Log->Contains("Lua Error")) << m_Log->Text();
}

// The lights-out board holds the player: with the back arrow shown (the hall reached again by the
// garden's path), a press anywhere off the board (the arrow, the hall's objects and hot spots, an
// item in the box, the bare wall) does nothing, and the pointer over the scene, beside the board or
// through it, finds no object and shows no hint. The board itself still takes its presses, and so
// does the game window's Menu button, which the level does not see.
TEST_P(HouseInputPlayTest, TheLightsBoardHoldsThePlayer)
{
    LoadSampleGameWindow();
    Start(GetParam());
    ClickAt(AtObject("door"), 400);
    ClickAt(AtObject("door"));
    ClickAt(AtObject("key"));
    ClickAt(AtObject("shovel"));
    ClickAt(AtSlot(1));
    ClickAt(AtObject("flowerbed"), 500);
    ClickAt(AtObject("gem"));
    ClickAt(AtObject("garden_path"));
    ASSERT_EQ(Scene(), "hall");
    ASSERT_TRUE(ArrowShown());
    ClickAt(AtSlot(1));
    ASSERT_EQ(Carried(), "gem");
    ClickAt(AtObject("pedestal"));
    ASSERT_NE(Object<vminigames::CMiniGameWidget>("quest.minigame"), nullptr);
    ASSERT_EQ(Box(), "key");
    ASSERT_EQ(Number("lights.Lit()"), 6);

    // What the level looks like to the player, and the clicks its scripts saw.
    const auto state = [this] {
        return Scene() + " closeup:" + Eval("return quest.closeup and 'open' or 'none'") + " arrow:" +
               (ArrowShown() ? "shown" : "hidden") + " box:" + Box() + " carried:" + Carried() +
               " lit:" + Eval("return lights.Lit()") + " clicks:" + Eval("return quest.clicks or 0") + " wrong:" +
               Eval("return quest.wrong_clicks or 0") + " said:" + Eval("return #quest.messages");
    };
    const std::string held = state();
    const struct {
        const char* what;
        Vector<int> at;
    } presses[] = {
        {"the back arrow", AtArrow(true)},   {"the chest", AtObject("chest")},
        {"the door", AtObject("door")},      {"the pedestal", AtObject("pedestal")},
        {"the window", AtObject("hall_window")}, {"the key in the box", AtSlot(0)},
        {"the bare wall", Vector<int>(300, 450)},
    };
    for (const auto& press : presses) {
        ClickAt(press.at, 400);
        EXPECT_EQ(state(), held) << press.what;
        m_User->DoubleClick(press.at.x, press.at.y);
        Frames(400);
        EXPECT_EQ(state(), held) << press.what << ", twice";
    }
    EXPECT_EQ(Global(*m_MainLua, "pressed"), "");
    const zq::gui::CWidget* menu = dynamic_cast<const zq::gui::CWidget*>(m_GameWindow->GetWidget("menu").get());
    ASSERT_NE(menu, nullptr);
    ClickAt(Screen(*menu, menu->GetSize().x / 2, menu->GetSize().y / 2), 400);
    EXPECT_EQ(Global(*m_MainLua, "pressed"), "menu ");
    EXPECT_EQ(state(), held) << "Menu";

    // The window's hot spot, beside the board and where the board covers it.
    const zq::gui::CWidget* board = Object<vminigames::CMiniGameWidget>("quest.minigame");
    ASSERT_NE(board, nullptr);
    const Vector<int> under = Screen(*board, 0, 0) + Vector<int>(120, 10);
    for (const Vector<int>& at : {AtObject("chest"), AtObject("hall_window"), under}) {
        m_User->Move(at.x, at.y);
        Frames(20);
        EXPECT_EQ(m_Level->GetFocusedObject(), nullptr) << at.x << "," << at.y;
        EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"") << at.x << "," << at.y;
        EXPECT_EQ(Eval("return quest.pointer"), std::to_string(zq::gui::CCursor::CursorPointer));
    }

    ClickAt(AtLamp(0, 0));
    EXPECT_EQ(Number("lights.Lit()"), 3);
    EXPECT_FALSE(m_Log->Contains("[lua][3]")) << m_Log->Text();
}

INSTANTIATE_TEST_SUITE_P(FromXml, HouseInputPlayTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(FromCache, HouseInputPlayTest, ::testing::Values(true));
