#pragma once

#include "engine/gui/Window.h"

#include <memory>

namespace zq::core {
class CApplication;
class CSettings;
}

namespace zq::lua {
class CLua;
}

namespace zq::tools {

// The sample game's declarations as the game loads them before its first frame: the fonts of
// "properties/fonts.xml", the textures of "properties/resources.xml" (or their cache), the texture
// alpha cache, then the fonts themselves, and the clips. Needs the application's device for the textures.
void LoadSampleDeclarations(core::CApplication& app);

// The sample's widget gallery: the window "gallery" of "properties/gui.xml" with its templates from
// "properties/guitemplates.xml", scripted by "scripts/gallery.lua" in the Lua host "main"; its trees
// get the nodes their elements carry as named data "nodes".
class CSampleGallery {
public:
    CSampleGallery();
    ~CSampleGallery();
    CSampleGallery(const CSampleGallery&) = delete;
    CSampleGallery& operator=(const CSampleGallery&) = delete;

    // Merges the two property files into the settings, runs the script and loads the window; false
    // (with a log line) when the window is not declared.
    bool Open(core::CSettings& settings);
    // Lets go of the window, then of the host its handlers run in.
    void Close();
    gui::CWindow::Ptr GetWindow() const { return m_Window; }
    lua::CLua* GetLua() const { return m_Lua.get(); }

private:
    std::unique_ptr<lua::CLua> m_Lua;
    gui::CWindow::Ptr m_Window;
};

} // namespace zq::tools
