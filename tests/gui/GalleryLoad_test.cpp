// The sample gallery opened by the application's load, as zqrun opens it: the program opens no
// running call of its own, the engine's load is one.
#include "core/AppFixture.h"
#include "support/LogCapture.h"

#include "engine/core/ResourceDeclarations.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/gui/TreeWidget.h"
#include "engine/lua/Lua.h"
#include "engine/gui/Window.h"
#include "tools/zqrun/SampleGallery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// A tree shows rows in a font: the smallest one, on a declared texture.
const char kTemplates[] = R"(<?xml version="1.0"?><GUITemplates><tree_template id="t" font="main"/></GUITemplates>)";
const char kTextures[] = "<?xml version=\"1.0\"?><resources><surfaces><surface path=\"f.png\" width=\"64\" "
                         "height=\"64\"/></surfaces><group><image id=\"tex\" path=\"f.png\"><part rect_w=\"64\" "
                         "rect_h=\"64\"/></image></group></resources>";
const char kFontDescription[] = R"(<?xml version="1.0"?><Font Space="5" PixHeight="20" Baseline="15" SymbolGap="1"
LineGap="3"><Char Code="A" Width="10" Rect="0 0 10 20"/></Font>)";
const char kFonts[] = R"(<?xml version="1.0"?><fonts><font id="main" image="tex" file="fonts/main.xml"/></fonts>)";

// A tree whose nodes the program adds after the load, and two Lua widgets: the second one's Load,
// with the first already in the window, gives the tree its handler.
const char kGui[] = R"(<?xml version="1.0"?>
<gui>
  <window id="gallery" width="400" height="300">
    <tree_widget id="house_tree" tree_template="t" width="190" height="200">
      <named_object name="nodes">
        <nodes>
          <node text="House" group="true" expanded="true">
            <node text="Hall"/>
            <node text="Attic" group="true"><node text="Trunk"/></node>
          </node>
          <node text="Garden"/>
        </nodes>
      </named_object>
    </tree_widget>
    <lua_widget id="first" lua="main" lua_overload_table="First" width="10" height="10"/>
    <lua_widget id="second" lua="main" lua_overload_table="Second" width="10" height="10"/>
  </window>
</gui>)";

// Each node the program adds is removed by the handler, which also lets go of its handle and
// collects: the program's own code goes on with the node it was answered.
const char kScript[] = R"(
Added = 0
First = {}
function First.Load(widget)
    First.widget = widget
end
Second = {}
function Second.Load()
    local tree = __cast(First.widget.GetParentWidget().GetWidget("house_tree", true), zq.gui.CTreeWidget)
    tree.SetEventHandler(zq.lua.CLua.GetLua("main"), "OnTreeEvent")
end
function OnTreeEvent(tree, event, node)
    if event == zq.gui.CTreeWidget.EventNodeAdded then
        Added = Added + 1
        tree.RemoveNode(node)
        getmetatable(node).__gc(node)
        collectgarbage()
    end
    return true
end
)";

class GalleryLoadTest : public apptest::AppTest {
protected:
    ~GalleryLoadTest() override
    {
        zq::core::CFontManager::DestroyInstance();
        zq::core::CTextureManager::DestroyInstance();
    }

    void DeclareFont()
    {
        zq::graphics::CTexturesLoader textures;
        ASSERT_TRUE(textures.LoadXml(kTextures, std::strlen(kTextures)));
        zq::core::CTextureManager::Instance().BuildFromDump(textures);
        zq::core::CResourceDeclarations fonts;
        fonts.LoadText(kFonts, std::strlen(kFonts), nullptr);
        int count = 0;
        zq::core::CFontManager::Instance().LoadAll(fonts.GetRootGroup(), &count);
        ASSERT_NE(zq::core::CFontManager::Instance().GetItem("main"), nullptr);
    }
};

} // namespace

TEST_F(GalleryLoadTest, ATreeHandlerThatRemovesTheNodesItIsToldOfLeavesTheProgramsLoadWhole)
{
    for (const char* folder : {"properties", "scripts", "fonts"})
        std::filesystem::create_directories(m_Game.File(folder));
    WriteGameFile("fonts/main.xml", kFontDescription);
    WriteGameFile("properties/guitemplates.xml", kTemplates);
    WriteGameFile("properties/gui.xml", kGui);
    WriteGameFile("scripts/gallery.lua", kScript);
    apptest::TestApplication& app = MakeApp();
    DeclareFont();
    zqtest::LogCapture log;
    zq::tools::CSampleGallery gallery;
    bool opened = false;
    app.onLoad = [&] { opened = gallery.Open(app.GetSettings()); };
    app.Load();
    ASSERT_TRUE(opened) << log.Text();
    // Only the top nodes were added: each was removed at once, so nothing went under it.
    EXPECT_TRUE(gallery.GetLua()->Run(std::string("assert(Added == 2)"))) << log.Text();
    auto* tree = dynamic_cast<zq::gui::CTreeWidget*>(gallery.GetWindow()->GetWidget("house_tree", true).get());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetFirstNode(), nullptr);
}
