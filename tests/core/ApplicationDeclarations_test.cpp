/*
 * Checks that the application owns its resource declaration tree, reachable through const and
 * non-const access, while its font manager is the process-wide singleton.
 */
#include "AppFixture.h"

#include "engine/core/ResourceDeclarations.h"
#include "engine/graphics/FontManager.h"

#include <cstring>

using apptest::AppTest;
using apptest::TestApplication;

// Each application has its own declaration tree; the font manager is the process's one.
TEST_F(AppTest, ApplicationHoldsTheDeclarationTree)
{
    TestApplication& app = MakeApp();
    zq::core::CResourceDeclarations& declarations = app.GetResourceDeclarations();
    const char* xml = "<?xml version=\"1.0\"?><fonts><font id=\"a\"/></fonts>";
    ASSERT_TRUE(declarations.LoadText(xml, std::strlen(xml), nullptr));
    const zq::core::CApplication& constApp = app;
    EXPECT_EQ(&constApp.GetResourceDeclarations(), &declarations);
    EXPECT_EQ(constApp.GetResourceDeclarations().GetRootGroup().GetFontDeclarations().size(), 1u);
    EXPECT_EQ(&app.GetFontManager(), &zq::core::CFontManager::Instance());
    // Destroying the singleton keeps the font manager from carrying state into later tests.
    zq::core::CFontManager::DestroyInstance();
}
