/*
 * Plays one quest level inside the engine application so that frames can be stepped and captured
 * by the caller. Start initialises the engine, sets a 1024 x 768 mode and runs frames until the
 * load finishes. DoLoad, reached during that load, adds the sample declarations and starts the
 * level through StartLevel. Frame ticks and renders. Capture raises a flag so that Draw reads the
 * back buffer after the scene is flushed, before it is presented. ReadFrame and WritePng are
 * shared helpers for reading back a frame and saving it as PNG.
 */
#include "tools/zqshot/SampleHall.h"

#include "engine/graphics/Direct3D.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/Window.h"
#include "engine/lua/binding/UserdataHolder.h"
#include "engine/luaapi/BindZQ.h"
#include "engine/platform/gfx/GfxDevice.h"
#include "qe/EffectsList.h"
#include "qe/Level.h"
#include "qe/LevelStart.h"
#include "qe/LuaThreadManager.h"
#include "qe/QuestData.h"
#include "qe/SceneWidget.h"
#include "tools/common/FileOutput.h"
#include "tools/zqfontgen/PngEncoder.h"
#include "tools/zqrun/SampleGallery.h"

#include <lua.hpp>

#include <cstdio>
#include <typeinfo>

namespace zq::tools {

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

} // namespace

CSampleHall::CSampleHall(std::string level) : m_LevelId(std::move(level))
{
    // The member platform object is registered before Init, which Start calls.
    SetSystemIntegration(&m_Windows);
}

CSampleHall::~CSampleHall()
{
    // The shutdown still talks to the platform object, which goes with this object.
    DoShutdown();
    // The thread manager is cleared while the level's Lua state still exists, then that state is
    // released.
    qe::CLuaThreadManager::Instance().Clear();
    m_LevelLua.reset();
}

bool CSampleHall::Start(std::string& error)
{
    if (!Init()) {
        error = "not started: another copy runs, or no window can be made";
        return false;
    }
    GetRenderer()->SetSourceResolution(kWidth, kHeight);
    ChangeScreenMode(false, true, kWidth, kHeight);
    if (m_Windows.GetWindowHandle() == 0) {
        error = "the window could not be made";
        return false;
    }
    Load();
    // Up to 100 frames for the load to reach StateLoaded. If the load never runs DoLoad, m_Started
    // stays false and Start fails.
    for (int i = 0; i < 100 && GetState() != StateLoaded; ++i)
        Frame();
    if (!m_Started) {
        error = "the level " + m_LevelId + " did not start";
        return false;
    }
    return true;
}

void CSampleHall::Frame()
{
    Tick();
    Render();
}

bool CSampleHall::Capture(std::vector<uint32_t>& pixels)
{
    m_Capture = true;
    m_Captured = false;
    // Draw sees m_Capture only during this one frame. m_Captured stays false if Draw did not run
    // or the read failed.
    Frame();
    m_Capture = false;
    // The swap hands over the read pixels, and m_Pixels takes the caller's old vector.
    pixels.swap(m_Pixels);
    return m_Captured;
}

void CSampleHall::Update()
{
    // There is no script or effect work until StartLevel has made the level's Lua state.
    if (m_LevelLua) {
        qe::CLuaThreadManager::Instance().ManageThreads();
        qe::CEffectsList::Instance().Update();
    }
}

void CSampleHall::DoLoad()
{
    CApplication::DoLoad();
    LoadSampleDeclarations(*this);
    // This runs inside the load that Start triggers, so m_Started is set before the frame loop
    // checks it.
    m_Started = StartLevel();
}

void CSampleHall::Draw(graphics::CRenderer& renderer)
{
    CApplication::Draw(renderer);
    if (m_Capture) {
        renderer.Flush();
        m_Captured = ReadFrame(kWidth, kHeight, m_Pixels);
    }
}

bool CSampleHall::StartLevel()
{
    qe::CQuestData& data = qe::CQuestData::Instance();
    data.Load();
    m_Level = data.CreateLevel(m_LevelId.c_str());
    if (!m_Level)
        return false;
    m_Window.reset(new gui::CWindow);
    m_Window->SetSize(kWidth, kHeight);
    SetMainWindow(m_Window);
    m_LevelLua = std::make_unique<lua::CLua>("qe_level", false);
    lua::BindZQ(*m_LevelLua);
    // The window is handed to the scripts only when the binding knows its class. Otherwise nullptr
    // is passed and the code below attaches the scene.
    gui::CWindow* window = m_LevelLua->FindClassByTypeName(typeid(gui::CWindow).name()) ? m_Window.get() : nullptr;
    // Only a return value of 1 counts as a started level.
    if (qe::StartLevel(m_LevelLua.get(), window, m_Level.get(), "", nullptr, "", L"", "", false) != 1)
        return false;
    // Scripts that cannot reach the window's class leave the scene widget to this program.
    // Whatever they left in the global: only a scene widget is taken as one.
    qe::CSceneWidget* scene = mluabind::GlobalHeld<qe::CSceneWidget>(*m_LevelLua, "quest.scene_widget");
    // A scene that the scripts already attached has a parent and is not added a second time.
    if (scene && !scene->GetParentWidget())
        m_Window->AddWidget(gui::CWidget::Ptr(scene));
    // The level counts as started only if a scene widget was found, attached or not.
    return scene != nullptr;
}

bool ReadFrame(int width, int height, std::vector<uint32_t>& pixels)
{
    graphics::CDirect3D& d3d = graphics::CDirect3D::Instance();
    // Fails without a device, on a failed read, or on a size mismatch. For example, 1024 x 768
    // must give exactly 786432 pixels.
    return d3d.GetDevice() && d3d.GetDevice()->ReadSurfacePixels(d3d.GetBackBuffer(), pixels) == platform::gfx::D3D_OK &&
           pixels.size() == static_cast<size_t>(width) * height;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels,
              std::string& error)
{
    std::vector<uint8_t> rgba(pixels.size() * 4);
    // The alpha byte is dropped and the colour bytes reordered, e.g. 0x80FF4020 becomes FF 40 20
    // FF.
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgba[i * 4 + 0] = static_cast<uint8_t>(pixels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(pixels[i]);
        rgba[i * 4 + 3] = 0xFF;
    }
    std::string png;
    // Nothing is written if encoding fails.
    return CPngEncoder::Encode(width, height, rgba, png, error) && WriteWholeFile(path, png, error);
}

} // namespace zq::tools
