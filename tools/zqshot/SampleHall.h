#pragma once

#include "engine/core/Application.h"
#include "engine/core/StandaloneApplicationWindows.h"
#include "engine/lua/Lua.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qe {
class CLevel;
}
namespace zq::gui {
class CWindow;
}

namespace zq::tools {

// The engine's application on a game folder (the working folder) playing one level of its quest in a
// 1024 x 768 window through the OpenGL device: the sample's declarations, the level host "qe_level"
// with the engine's API, the level from the quest cache (or the quest XML) started by the level
// scripts; every frame runs the scripts' threads and the effects, as the game does. Frames are run
// by the caller (Tick, Render), so they can be timed or captured.
class CSampleHall : public core::CApplication {
public:
    explicit CSampleHall(std::string level);
    ~CSampleHall() override;

    // The window, the device and the level: false, with the reason in error, when any is missing.
    bool Start(std::string& error);
    // One frame: the tick (update) and the render (draw, present).
    void Frame();
    // The next frame's picture is read back before it is presented (0xAARRGGBB, top row first).
    bool Capture(std::vector<uint32_t>& pixels);

    void Update() override;
    void DoLoad() override;
    void Draw(graphics::CRenderer& renderer) override;

private:
    bool StartLevel();

    core::CStandaloneApplicationWindows m_Windows{false};
    std::string m_LevelId;
    bool m_Started = false;
    boost::intrusive_ptr<qe::CLevel> m_Level;
    boost::intrusive_ptr<gui::CWindow> m_Window;
    std::unique_ptr<lua::CLua> m_LevelLua;
    bool m_Capture = false;
    bool m_Captured = false;
    std::vector<uint32_t> m_Pixels;
};

// The frame buffer's pixels (0xAARRGGBB, top row first) of the current scene, read before it is
// presented; false without a device or a back buffer of that size.
bool ReadFrame(int width, int height, std::vector<uint32_t>& pixels);

// Writes pixels (0xAARRGGBB, top row first) as an opaque PNG file; false with the reason in error.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels,
              std::string& error);

} // namespace zq::tools
