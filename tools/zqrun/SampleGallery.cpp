#include "tools/zqrun/SampleGallery.h"

#include "engine/anim/ClipsLoader.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceDeclarations.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesAlpha.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/gui/TreeWidget.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/extra/ProgressBarWidget.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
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
    misc::anim::CClipsLoader::Instance()->Load();
}

namespace {

void AddTreeNodes(gui::CTreeWidget& tree, const core::CSettingsGroup& group, gui::CTreeWidget::CNode* parent)
{
    for (const core::CSettingsGroup* n = group.GetFirstChildRef(); n; n = n->GetNextSiblingRef()) {
        if (n->GetId() != "node")
            continue;
        const graphics::CImage icon(String<char, 88>(n->GetValue("icon").c_str()));
        gui::CTreeWidget::CNode* node = tree.AddNode(icon, n->GetValueAs<std::wstring>("text"), parent, 0, 0);
        if (!node)
            continue;
        if (n->GetValueAs<bool>("group"))
            node->RaiseFlag(gui::CTreeWidget::CNode::FlagGroup);
        if (n->GetValueAs<bool>("expanded"))
            node->RaiseFlag(gui::CTreeWidget::CNode::FlagExpanded);
        AddTreeNodes(tree, *n, node);
    }
}

// A tree reads no nodes from its layout element; the gallery's trees carry theirs as named data.
void FillTrees(const core::CSettingsGroup& element, gui::CWindow& window)
{
    for (const core::CSettingsGroup* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
        const core::CSettingsGroup* nodes = child->GetNamedChildRef("nodes");
        if (child->GetId() != "tree_widget" || !nodes)
            continue;
        const gui::CWidget::Ptr widget = window.GetWidget(child->GetValue("id").c_str(), true);
        if (auto* tree = dynamic_cast<gui::CTreeWidget*>(widget.get()))
            AddTreeNodes(*tree, *nodes, nullptr);
    }
}

} // namespace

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
    {
        // The trees are read from the element after the load, whose handlers may take it out of the
        // settings: the load keeps it meanwhile.
        const gui::CWidgetLoad load(*m_Window, *element, templates);
        FillTrees(*element, *m_Window);
    }
    // Scripts cannot reach the bar yet: it shows a loading under way.
    if (auto* progress = dynamic_cast<gui::CProgressBarWidget*>(m_Window->GetWidget("load_progress", true).get()))
        progress->SetValue(0.6f);
    // The editors' page is filled by its script, and the script's page is built by it.
    mluabind::CallLuaFunction(*m_Lua, "GalleryEditors.Open", static_cast<gui::CBaseWidget*>(m_Window.get()));
    mluabind::CallLuaFunction(*m_Lua, "GalleryScript.Open", static_cast<gui::CBaseWidget*>(m_Window.get()));
    return true;
}

} // namespace zq::tools
