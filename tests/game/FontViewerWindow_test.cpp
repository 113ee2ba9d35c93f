#include "game/FontViewerWindow.h"

#include "gui/GuiFixture.h"
#include "support/TempDir.h"

#include "engine/core/ResourceDeclarations.h"
#include "engine/gui/ComboBoxWidget.h"
#include "engine/gui/EditWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/WidgetManager.h"
#include "engine/misc/FileWatcher.h"

#include <cstdio>
#include <cstring>
#include <thread>

using namespace guitest;
using tavo::CFontViewerWindow;
using zq::gui::CComboBoxWidget;
using zq::gui::CEditWidget;
using zq::gui::CLabelWidget;

namespace {

const char* const kTemplates =
    "<GUITemplates>"
    "<window_template id=\"w\"/>"
    "<combobox_template id=\"c\" button_template=\"opener\" label_template=\"caption\" list_template=\"drop\" "
    "back_image=\"comboback\"/>"
    "<button_template id=\"opener\" image=\"opener\"/>"
    "<label_template id=\"caption\" font=\"test_font\"/>"
    "<list_template id=\"drop\" font=\"test_font\"/>"
    "<edit_template id=\"e\" font=\"test_font\"/>"
    "</GUITemplates>";

const char* const kWindow =
    "<window id=\"fonts\" window_template=\"w\">"
    "<combobox_widget id=\"combobox_fonts\" combobox_template=\"c\" x=\"10\" y=\"10\" list_height=\"3\"/>"
    "<edit_widget id=\"edit_text\" edit_template=\"e\" x=\"40\" y=\"60\" width=\"300\" height=\"30\"/>"
    "</window>";

class FontViewerTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        zq::misc::SetFileWatchingDisabled(true);
        Declare({{"opener", 80, 20, 0xFF8080FFu}, {"comboback", 90, 20, 0xFF404040u}}, true);
    }
    void TearDown() override
    {
        m_Viewer.reset();
        zq::misc::SetFileWatchingDisabled(false);
        GuiFixture::TearDown();
    }

    // The viewer over the fonts of the declarations text, loaded and shown as a child window.
    void Open(const std::string& fonts, uint32_t pollMs = zq::misc::CFileWatcher::kThreadPollMs)
    {
        const std::string text = "<?xml version=\"1.0\"?>" + fonts;
        ASSERT_TRUE(m_Fonts.LoadText(text.data(), text.size(), nullptr));
        m_Viewer.reset(new CFontViewerWindow(m_Fonts.GetRootGroup(), pollMs));
        const auto e = ParseSettings(kWindow);
        const auto t = ParseSettings(kTemplates);
        const zq::gui::CWidgetLoad load(*m_Viewer, e->GetFirstChild(), t->GetFirstChild());
        m_Main->AddChildWindow(m_Viewer);
        Frame();
    }
    CComboBoxWidget* Combo() const
    {
        return dynamic_cast<CComboBoxWidget*>(m_Viewer->GetWidget("combobox_fonts").get());
    }
    CEditWidget* Edit() const { return dynamic_cast<CEditWidget*>(m_Viewer->GetWidget("edit_text").get()); }
    CLabelWidget* Label() const { return dynamic_cast<CLabelWidget*>(m_Viewer->GetWidget("label_text").get()); }
    int Labels() const
    {
        int n = 0;
        for (const auto& child : m_Viewer->GetWidgetList())
            n += child->GetId() == "label_text" && !(child->GetFlags() & CFontViewerWindow::FlagDead) ? 1 : 0;
        return n;
    }

    zq::core::CResourceDeclarations m_Fonts;
    CFontViewerWindow::Ptr m_Viewer;
};

TEST_F(FontViewerTest, ListsTheDeclaredFontsAndShowsTheSampleInTheChosenOne)
{
    // test_font was made by the font manager; plain_font was declared but never made.
    Open("<fonts><font id=\"test_font\" image=\"test_font_tex\" file=\"fonts/test_font.xml\"/>"
         "<font id=\"plain_font\" image=\"none\" file=\"fonts/plain.xml\"/></fonts>");
    EXPECT_TRUE(zq::misc::IsFileWatchingDisabled() == false);
    ASSERT_EQ(m_Viewer->GetEntries().size(), 2u);
    EXPECT_EQ(m_Viewer->GetEntries().front().path, L"fonts/test_font.xml");
    EXPECT_NE(m_Viewer->GetEntries().front().font.GetImage(), nullptr);
    EXPECT_EQ(m_Viewer->GetEntries().back().font.GetImage(), nullptr);
    ASSERT_NE(Combo(), nullptr);
    ASSERT_EQ(Combo()->EnumLines(), 2u);
    EXPECT_EQ(Combo()->GetLine(0), L"test_font");
    EXPECT_EQ(Combo()->GetLine(1), L"plain_font");
    EXPECT_EQ(Combo()->GetSelectedLine(), 0);

    // The first line is chosen quietly, and its sample shows at once, below the edit field.
    ASSERT_EQ(Labels(), 1);
    EXPECT_STREQ(Label()->GetFont()->GetName().c_str(), "test_font");
    EXPECT_EQ(Label()->GetFont()->GetImage(), m_Viewer->GetEntries().front().font.GetImage());
    EXPECT_EQ(Label()->GetOffset(), Edit()->GetOffset() + Vector<float>(0, Edit()->GetSize().y + 10));
    Edit()->SetText(L"Quick");
    Frame();
    EXPECT_EQ(Label()->GetText(), L"Quick");

    Combo()->SelectLine(0, true);
    Frame();
    ASSERT_EQ(Labels(), 1);
    EXPECT_STREQ(Label()->GetFont()->GetName().c_str(), "test_font");
    EXPECT_EQ(Label()->GetFont()->GetImage(), m_Viewer->GetEntries().front().font.GetImage());
    EXPECT_EQ(Label()->GetText(), L"Quick");

    // Choosing again replaces the sample; there is only ever one.
    Combo()->SelectLine(1, true);
    Combo()->SelectLine(1, true);
    Frame();
    ASSERT_EQ(Labels(), 1);
    EXPECT_STREQ(Label()->GetFont()->GetName().c_str(), "plain_font");

    Edit()->SetText(L"Brown fox");
    EXPECT_EQ(Label()->GetText(), L"Brown fox");
}

// The sample label may outlive the viewer (a script that took it keeps it, and may show it in another
// window): it keeps the font it shows, not the address of the viewer's list entry.
TEST_F(FontViewerTest, TheSampleLabelKeepsItsFontWhenTheViewerIsGone)
{
    Open("<fonts><font id=\"test_font\" image=\"test_font_tex\" file=\"fonts/test_font.xml\"/></fonts>");
    Edit()->SetText(L"Kept");
    const CLabelWidget::Ptr label(Label());
    ASSERT_NE(label, nullptr);
    const Vector<float> size = label->GetPreferredSize();
    EXPECT_GT(size.x, 0.0f);
    m_Main->RemoveChildWindow();
    Frame();
    m_Viewer.reset();
    ASSERT_NE(label->GetFont(), nullptr);
    EXPECT_STREQ(label->GetFont()->GetName().c_str(), "test_font");
    EXPECT_EQ(label->GetPreferredSize(), size);
    m_Main->AddWidget(label);
    Frame();
    EXPECT_EQ(label->GetPreferredSize(), size);
}

TEST_F(FontViewerTest, WithoutDeclaredFontsTheListStaysEmpty)
{
    Open("<fonts/>");
    EXPECT_TRUE(m_Viewer->GetEntries().empty());
    EXPECT_EQ(Combo()->EnumLines(), 0u);
    EXPECT_EQ(Combo()->GetSelectedLine(), -1);
    Edit()->SetText(L"x");
    EXPECT_EQ(Labels(), 0);
}

TEST_F(FontViewerTest, EscapeEndsTheWindowOtherKeysGoToTheWindow)
{
    Open("<fonts/>");
    EXPECT_TRUE(m_Viewer->OnKeyDown(27, 0, 0, false));
    EXPECT_EQ(m_Viewer->GetModalResult(), 0);
    // What the widget manager makes of the Escape key.
    EXPECT_TRUE(m_Viewer->OnKeyDown(zq::gui::ZQ_ESC, 0, 0, false));
    EXPECT_FALSE(m_Viewer->OnKeyDown('A', 0, 0, false));
}

TEST_F(FontViewerTest, ARewrittenFileOfTheChosenFontRenewsTheSample)
{
    zqtest::TempDir dir;
    const std::string chosen = dir.File("chosen.xml"), other = dir.File("other.xml");
    ASSERT_TRUE(zqtest::WriteFile(chosen, "<font/>"));
    ASSERT_TRUE(zqtest::WriteFile(other, "<font/>"));
    Open("<fonts><font id=\"a\" image=\"none\" file=\"" + other + "\"/><font id=\"b\" image=\"none\" file=\"" +
             chosen + "\"/></fonts>",
         5);
    Combo()->SelectLine(1, true);
    Frame();
    // Held, so that a new label cannot take its address once the window lets go of it.
    const boost::intrusive_ptr<CLabelWidget> first(Label());
    ASSERT_NE(first, nullptr);

    // A change to the other font's file leaves the sample alone.
    // Rewritten by rename, as editors save; then frames until the sample changes or long enough.
    const auto rewrite = [&](const std::string& path, int frames) {
        ASSERT_TRUE(zqtest::WriteFile(path + ".new", "<font size=\"2\"/>"));
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
        for (int i = 0; i < frames && Label() == first; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Frame();
        }
    };
    rewrite(other, 60);
    EXPECT_EQ(Label(), first);
    rewrite(chosen, 6000); // up to half a minute of frames: the watcher's thread may be slow to run
    EXPECT_NE(Label(), first);
    EXPECT_EQ(Labels(), 1);
}

} // namespace
