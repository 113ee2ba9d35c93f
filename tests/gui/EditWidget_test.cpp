/*
 * Tests of CEditWidget driven through the shared GUI fixture. SetUp declares the generated test
 * font, and Place builds an edit from an XML element plus a template that names that font, adds it
 * to the main window, runs a frame, clicks it to give it focus and empties the action log. Each
 * test then types, presses keys or moves the mouse through User() and checks the text, caret,
 * selection, clipboard and the "<action> <id>" lines the main window writes. The
 * forbidden-character set is process-wide, so it is reset before and after every test.
 */
#include "GuiFixture.h"

#include "engine/core/Clipboard.h"
#include "engine/gui/EditWidget.h"
#include "engine/gui/UndoHistory.h"
#include "engine/misc/TextConvert.h"

using namespace guitest;
using zq::gui::CEditWidget;

namespace {

// Edits in DejaVu Sans 16 at (100, 100), focused by a click; the clipboard is SDL's.
class EditTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The clipboard goes through SDL, whose clipboard calls need the video subsystem; if it
        // fails to start, the assertion stops the test and shows SDL's error.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Clears any forbidden set an earlier test left, so only the tests that set one see one.
        zq::gui::SetEditForbiddenChars(nullptr);
        // No textures, only the font, so "test_font" exists before Place loads a template that
        // names it.
        Declare({}, true);
    }
    void TearDown() override
    {
        zq::gui::SetEditForbiddenChars(nullptr);
        GuiFixture::TearDown();
        // Quitting SDL video comes last, after the fixture has released the widgets and the
        // manager.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Loaded with the DejaVu template, 300 wide, at (100, 100), then clicked at its right end.
    CEditWidget::Ptr Place(const std::wstring& text, bool multiline = false, unsigned maxChars = 0)
    {
        // The text comes from the element, so it is not in the history.
        std::string attribute;
        // A raw newline in an XML attribute value is normalised to a space, so each '\n' is
        // written as the character reference &#xA; to reach a multiline edit intact.
        for (char c : zq::misc::WideToUtf8(text))
            attribute += c == '\n' ? std::string("&#xA;") : std::string(1, c);
        // For Place(L"ab") this gives <e id="edit" edit_template="t" x="100" y="100" width="300"
        // text="ab"/>, and multiline adds a height of 100.
        const std::string element = "<e id=\"edit\" edit_template=\"t\" x=\"100\" y=\"100\" width=\"300\" text=\"" +
                                    attribute + "\"" + (multiline ? " multiline=\"true\" height=\"100\"" : "") + "/>";
        // The left inset of 4 is where text starts: the mouse test puts the first character at x =
        // 100 + 4.
        const auto edit = LoadWidget<CEditWidget>(
            "edit_widget", element,
            "<GUITemplates><edit_template id=\"t\" font=\"test_font\" color_text=\"#255 255 255 255\">"
            "<named_object name=\"insets\"><insets left=\"4\" right=\"4\" top=\"2\" bottom=\"2\"/></named_object>"
            "</edit_template></GUITemplates>");
        // The default of 0 is what every test that types freely uses.
        edit->SetMaxChars(maxChars);
        m_Main->AddWidget(edit);
        Frame();
        // (395, 105) lies inside the 100..400 span, near its right end, so the click focuses the
        // edit with the caret after the text.
        User().Click(395, 105);
        // Drops the got_focus report, so each test starts from an empty log.
        TakeLog();
        return edit;
    }
};

TEST_F(EditTest, TypedCharactersPassTheFilter)
{
    // An array rather than a literal, so it can be changed after it is set: 'z' is still refused
    // and 'q' passes, and the cases also show '.' and '#' dropped although they are not in the
    // set.
    wchar_t refused[] = L"z";
    zq::gui::SetEditForbiddenChars(refused);
    refused[0] = L'q'; // the edit keeps its own copy
    const struct {
        const char* typed;
        const wchar_t* text;
    } cases[] = {
        {"a.b", L"ab"},
        {"a b", L"a b"},
        {"\xD0\x96\xD1\x83\xD0\xBA", L"\u0416\u0443\u043A"}, // Cyrillic
        {"zoo", L"oo"},
        {"q#1", L"q1"},
    };
    for (const auto& c : cases) {
        const CEditWidget::Ptr edit = Place(L"");
        ASSERT_TRUE(edit->IsFocused());
        User().Type(c.typed);
        EXPECT_EQ(edit->GetText(), c.text) << c.typed;
        // Removing the edit and running a frame lets the next Place click focus the new edit.
        m_Main->RemoveWidget(edit.get());
        Frame();
    }
}

TEST_F(EditTest, MaximumLengthRefusesTypingAndPasting)
{
    const CEditWidget::Ptr edit = Place(L"", false, 5);
    User().Type("hello");
    // Drops the reports for "hello", so the empty log at the next check shows the refused 'x'
    // reported nothing.
    TakeLog();
    User().Type("x");
    EXPECT_EQ(edit->GetText(), L"hello");
    EXPECT_TRUE(TakeLog().empty());
    ASSERT_TRUE(zq::core::WriteWindowsClipboardAsText(L"more"));
    User().Key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(edit->GetText(), L"hello");
    // Text set past the limit is cut to its first five characters.
    edit->SetText(L"abcdefghijk");
    EXPECT_EQ(edit->GetText(), L"abcde");

    // A lower limit set afterwards: a selection deleted for a refused character stays in the text.
    edit->SetMaxChars(2);
    // The text is five long against a limit of 2; typing over the selected "bc" is refused whole,
    // and the selection is not deleted.
    edit->SelectText(1, 3);
    TakeLog();
    User().Type("x");
    EXPECT_EQ(edit->GetText(), L"abcde");
    EXPECT_TRUE(TakeLog().empty());
    edit->SetMaxChars(0);
    User().Key(SDLK_z, KMOD_LCTRL);
    EXPECT_EQ(edit->GetText(), L"hello"); // the step before SetText's text: the refusal added none
}

TEST_F(EditTest, PastedTextIsTypedThroughTheSameFilter)
{
    // Typed and pasted text go through the same filter: '.' and '\n' are dropped here as well as
    // the forbidden '!', leaving "xyzw" in front of "ab", with the caret after the four inserted
    // characters.
    zq::gui::SetEditForbiddenChars(L"!");
    const CEditWidget::Ptr edit = Place(L"ab");
    ASSERT_TRUE(zq::core::WriteWindowsClipboardAsText(L"x.y!z\nw"));
    User().Key(SDLK_HOME);
    User().Key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(edit->GetText(), L"xyzwab");
    EXPECT_EQ(edit->GetCaret(), 4);
    EXPECT_EQ(TakeLog().back(), "text_changed edit");
}

TEST_F(EditTest, UndoAndRedoWalkTheHistory)
{
    const CEditWidget::Ptr edit = Place(L"start");
    User().Key(SDLK_a, KMOD_LCTRL);
    User().Key(SDLK_BACKSPACE);
    // Each character typed separately is its own undo step: undo gives "ab", redo "abc", two undos
    // "a".
    for (const char* c : {"a", "b", "c"})
        User().Type(c);
    User().Key(SDLK_z, KMOD_LCTRL);
    EXPECT_EQ(edit->GetText(), L"ab");
    User().Key(SDLK_y, KMOD_LCTRL);
    EXPECT_EQ(edit->GetText(), L"abc");
    User().Key(SDLK_z, KMOD_LCTRL);
    User().Key(SDLK_z, KMOD_LCTRL);
    // Typing after undo drops what could be redone, so the Ctrl+Y that follows leaves "ax".
    User().Type("x");
    EXPECT_EQ(edit->GetText(), L"ax");
    User().Key(SDLK_y, KMOD_LCTRL);
    EXPECT_EQ(edit->GetText(), L"ax");
    // The first text is not in the history: undo stops at the first edited one.
    for (int i = 0; i < 10; ++i)
        User().Key(SDLK_z, KMOD_LCTRL);
    EXPECT_EQ(edit->GetText(), L"");

    zq::gui::UndoHistory history;
    for (int i = 0; i < 50; ++i)
        history.Push(std::to_wstring(i));
    // Fifty-one pushes, the last repeating the newest "49", leave 41 entries, so undo can step 40
    // times from the newest to the oldest kept.
    history.Push(L"49");
    EXPECT_EQ(history.Size(), 41u);
    int undos = 0;
    while (history.CanUndo()) {
        history.Undo();
        ++undos;
    }
    EXPECT_EQ(undos, 40);
}

TEST_F(EditTest, KeysMoveTheCaretAndDeleteWords)
{
    const struct {
        const char* what;
        std::wstring text;
        int caret;
        SDL_Keycode key;
        uint16_t modifiers;
        std::wstring after;
        int caretAfter;
    } cases[] = {
        {"ctrl+backspace at the end", L"hello world", 11, SDLK_BACKSPACE, KMOD_LCTRL, L"hello", 5},
        {"ctrl+delete at the start", L"hello world", 0, SDLK_DELETE, KMOD_LCTRL, L" world", 0},
        {"backspace", L"abc", 2, SDLK_BACKSPACE, KMOD_NONE, L"ac", 1},
        {"delete at the end", L"abc", 3, SDLK_DELETE, KMOD_NONE, L"abc", 3},
        {"home on the second line", L"ab\ncd", 5, SDLK_HOME, KMOD_NONE, L"ab\ncd", 3},
        {"home on the first line", L"ab\ncd", 2, SDLK_HOME, KMOD_NONE, L"ab\ncd", 0},
        {"home after a leading line break", L"\nabc", 3, SDLK_HOME, KMOD_NONE, L"\nabc", 1},
        {"end", L"ab\ncd", 0, SDLK_END, KMOD_NONE, L"ab\ncd", 2},
        {"down on the last line", L"ab\ncd", 4, SDLK_DOWN, KMOD_NONE, L"ab\ncd", 5},
        {"up from the second line", L"ab\nab", 5, SDLK_UP, KMOD_NONE, L"ab\nab", 2},
        {"up on the first line", L"ab\nab", 1, SDLK_UP, KMOD_NONE, L"ab\nab", 0},
        {"page down", L"ab\ncd", 1, SDLK_PAGEDOWN, KMOD_NONE, L"ab\ncd", 5},
    };
    for (const auto& c : cases) {
        const CEditWidget::Ptr edit = Place(c.text, true);
        // Worked cases: caret 5 in "ab\ncd" with Home goes to 3, the start of the second line; Up
        // from column 2 of the second line of "ab\nab" goes to index 2; Ctrl+Backspace at the end
        // of "hello world" removes the space with the word, while Ctrl+Delete at the start leaves
        // it.
        edit->SetCaret(c.caret, true);
        User().Key(c.key, c.modifiers);
        EXPECT_EQ(edit->GetText(), c.after) << c.what;
        EXPECT_EQ(edit->GetCaret(), c.caretAfter) << c.what;
        m_Main->RemoveWidget(edit.get());
        Frame();
    }
    // Home and End are not taken in an empty edit.
    const CEditWidget::Ptr empty = Place(L"");
    // The return value tells whether the edit took the key; false leaves it to others.
    EXPECT_FALSE(empty->OnKeyDown(zq::gui::ZQ_HOME, 0, 0, false));
    EXPECT_FALSE(empty->OnKeyDown(zq::gui::ZQ_END, 0, 0, false));
}

TEST_F(EditTest, ShiftArrowsSelectAndDeleteCopiesTheSelection)
{
    const CEditWidget::Ptr edit = Place(L"abcdef");
    edit->SetCaret(4, true);
    // From caret 4, two Shift+Left give the selection 2..4; Shift+Right then moves its moving end
    // to 3, leaving only "d" selected.
    User().Key(SDLK_LEFT, KMOD_LSHIFT);
    User().Key(SDLK_LEFT, KMOD_LSHIFT);
    EXPECT_EQ(edit->GetSelectionStart(), 2);
    EXPECT_EQ(edit->GetSelectionEnd(), 4);
    User().Key(SDLK_RIGHT, KMOD_LSHIFT);
    EXPECT_EQ(edit->GetSelectionStart(), 3);
    // Delete removes the selected "d" and also puts it on the clipboard, which is read back below.
    User().Key(SDLK_DELETE);
    EXPECT_EQ(edit->GetText(), L"abcef");
    std::wstring clipboard;
    ASSERT_TRUE(zq::core::ReadWindowsClipboardAsText(clipboard));
    EXPECT_EQ(clipboard, L"d");

    // Enter gives up the focus of a single line, which clears the selection.
    User().Key(SDLK_a, KMOD_LCTRL);
    EXPECT_EQ(edit->GetSelectionEnd(), 5);
    // Enter in a single-line edit gives up the focus: the selection collapses and the caret image
    // gets FlagHidden.
    User().Key(SDLK_RETURN);
    EXPECT_FALSE(edit->IsFocused());
    EXPECT_EQ(edit->GetSelectionStart(), edit->GetSelectionEnd());
    EXPECT_TRUE(edit->GetCaretImage()->GetFlags() & CEditWidget::FlagHidden);
}

TEST_F(EditTest, MouseSelectsByDraggingAndFocusIsReported)
{
    const CEditWidget::Ptr edit = Place(L"");
    // Taking the focus away is reported as lost_focus, so the press below must report got_focus
    // anew.
    m_Main->SetChildFocused(nullptr);
    EXPECT_EQ(TakeLog(), Log({"lost_focus edit"}));
    edit->SetText(L"abcdef");
    TakeLog();
    // The trailing half of the first character puts the caret after it.
    const int x = 100 + 4;
    const int w = edit->GetFont()->GetStringWidth(L"a");
    // Three quarters across "a" falls in its trailing half, so the caret goes to 1, not 0.
    User().Move(x + w * 3 / 4, 110);
    User().Press();
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_EQ(TakeLog(), Log({"got_focus edit"}));
    EXPECT_EQ(edit->GetCaret(), 1);
    // x = 700 lies past the edit's right end at 400, yet the drag still selects up to the end of
    // the text, 6.
    User().Move(700, 110); // outside the edit the drag goes on
    User().Release();
    EXPECT_EQ(edit->GetSelectionStart(), 1);
    EXPECT_EQ(edit->GetSelectionEnd(), 6);
    EXPECT_FALSE(edit->GetCaretImage()->GetFlags() & CEditWidget::FlagHidden);
}

TEST_F(EditTest, FontlessEditShowsNothingAndTakesNoText)
{
    // With no template, the edit has no font: loading logs that, OnChar refuses the key and leaves
    // the text alone, and drawing records nothing.
    zqtest::LogCapture log;
    const auto edit = LoadWidget<CEditWidget>("edit_widget", "<e id=\"bare\" text=\"x\"/>");
    EXPECT_TRUE(log.Contains("edit 'bare': no font"));
    EXPECT_FALSE(edit->OnChar('a', 0, 0, false));
    EXPECT_EQ(edit->GetText(), L"x");
    // Empties the recording log so that only this Draw is checked.
    Calls().Clear();
    zq::graphics::CRenderer renderer;
    edit->Draw(renderer);
    renderer.Flush();
    EXPECT_TRUE(Calls().Draws().empty());
}

TEST_F(EditTest, AFocusedEditThatLeavesTheWindowLosesTheFocusAndTheKeys)
{
    const CEditWidget::Ptr edit = Place(L"kept");
    ASSERT_TRUE(edit->IsFocused());
    m_Main->RemoveWidget(edit.get());
    User().Type("x");
    EXPECT_EQ(edit->GetText(), L"kept"); // dropped at the next update, but no longer the window's
    Frame();
    EXPECT_EQ(m_Main->GetFocusedWidget(), nullptr);
    EXPECT_FALSE(edit->IsFocused());
    User().Type("y");
    EXPECT_EQ(edit->GetText(), L"kept");
}

} // namespace
