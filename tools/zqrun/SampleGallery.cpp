#include "tools/zqrun/SampleGallery.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceDeclarations.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesAlpha.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/lua/Lua.h"
#include "engine/luaapi/BindZQ.h"

namespace zq::tools {

void LoadSampleDeclarations(core::CApplication& app)
{
    app.GetResourceDeclarations().LoadFile("properties/fonts.xml", nullptr);
    graphics::CTexturesLoader& textures = graphics::CTexturesLoader::Instance();
    if (textures.Load())
        core::CTextureManager::Instance().BuildFromDump(textures);
    // Creating the holder loads the opacity masks; loading again would read the file twice.
    graphics::CTexturesAlpha::Instance();
    int fonts = 0;
    core::CFontManager::Instance().LoadAll(app.GetResourceDeclarations().GetRootGroup(), &fonts);
}

CSampleGallery::CSampleGallery() = default;

CSampleGallery::~CSampleGallery()
{
    Close();
}

void CSampleGallery::Close()
{
    m_Window.reset();
    m_Lua.reset();
}

bool CSampleGallery::Open(core::CSettings& settings)
{
    settings.LoadXml("properties/guitemplates.xml");
    settings.LoadXml("properties/gui.xml");
    if (!m_Lua) {
        m_Lua = std::make_unique<lua::CLua>("main", false);
        lua::BindZQ(*m_Lua);
        m_Lua->LoadScript("scripts/gallery.lua");
    }
    const core::CSettingsGroup& templates = settings.GetChild("GUITemplates");
    const core::CSettingsGroup* element =
        settings.GetChild("gui").GetChildByAttributeRef("window", "id", "gallery", false);
    if (!element) {
        diag::CLog::Instance().Print("gui", diag::LogError, "the sample's gui.xml declares no window 'gallery'");
        return false;
    }
    m_Window.reset(new gui::CWindow());
    m_Window->Load(*element, templates);
    return true;
}

} // namespace zq::tools
