/*
 * Implements a single- or multi-line text field: m_Text with a caret index and a selection range
 * kept inside it. Key, character and mouse handlers edit these fields and then pass the text
 * through SetText, which applies the limit, clamps the selection, pushes to m_History and updates
 * the layout, reporting text_changed. Screen positions come from one shared CTextRender measuring
 * within GetTextBox, the visible area shifted by the scroll bars. SetCaret places the caret
 * picture and scrolls it into view, and Load rebuilds the pictures and optional bars from the
 * template.
 */
#include "engine/gui/EditWidget.h"

#include "engine/core/Clipboard.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextRender.h"
#include "engine/gui/Cursor.h"
#include "engine/gui/TemplateImage.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/WidgetManager.h"

#include <strings.h>

#include <algorithm>
#include <locale>

namespace zq::gui {

namespace {

using misc::Rect;
using misc::Vector;

constexpr unsigned kAllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;

std::wstring& ForbiddenChars()
{
    static std::wstring chars;
    return chars;
}

graphics::CTextRender& MeasureRender()
{
    static graphics::CTextRender render;
    return render;
}

// The user's locale classifies letters and digits; a bare "C" locale knows no letters beyond ASCII,
// so the UTF-8 variant of it stands in.
const std::locale& ClassifyingLocale()
{
    // Made once, on first call; std::locale throws for a name it cannot make, and the classic
    // locale is the last resort.
    static const std::locale locale = [] {
        try {
            std::locale user("");
            if (user.name() != "C" && user.name() != "POSIX")
                return user;
        } catch (const std::exception&) {
        }
        try {
            return std::locale("C.UTF-8");
        } catch (const std::exception&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

bool IsAlnum(wchar_t c)
{
    return std::isalnum(c, ClassifyingLocale());
}

bool IsWordSeparator(wchar_t c)
{
    // Word boundaries for Ctrl+Backspace and Ctrl+Delete: a space or any punctuation character.
    return c == L' ' || std::ispunct(c, ClassifyingLocale());
}

} // namespace

void SetEditForbiddenChars(const wchar_t* characters)
{
    ForbiddenChars() = characters ? characters : L"";
}

const std::wstring& GetEditForbiddenChars()
{
    return ForbiddenChars();
}

// Mouse move and up also come by broadcast, so a drag selection keeps following the pointer
// outside the field and ends wherever the button is released.
CEditWidget::CEditWidget(const graphics::CImage& background, const graphics::CImage& caret, const std::wstring& text,
                         graphics::CFont* font, const Insets<float>& insets, const Id& id, unsigned layer,
                         int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_Font(font),
      m_Text(text),
      m_Colors{graphics::Color(0xFFFFFFFFu), graphics::Color(255, 64, 64, 64), graphics::Color(255, 192, 192, 192)},
      m_Background(new CImageWidget(background, Id(), 0, 0)),
      m_CaretImage(new CImageWidget(caret, Id(), 0, 0))
{
    SetInsets(insets);
    // The field is at least the background's size and large enough for the text plus insets: text
    // 150 wide with insets of 4 and 4 needs at least 158.
    Vector<float> size = m_Background->GetSize();
    if (m_Font) {
        size.x = std::max(size.x, static_cast<float>(m_Font->GetStringWidth(m_Text)) + insets.left + insets.right);
        size.y = std::max(size.y, static_cast<float>(m_Font->GetPixHeight()) + insets.top + insets.bottom);
    }
    graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    m_Background->SetSize(0, 0);
    m_Background->SetAnchors(kAllAnchors);
    AddWidget(m_Background);
    SetSize(size.x, size.y);
    AddWidget(m_CaretImage);
    // The caret starts at index 0 and stays hidden until SetFocused shows it.
    SetCaret(0, true);
    m_CaretImage->AddFlags(FlagHidden);
}

CEditWidget::~CEditWidget() = default;

// Inside the insets, less any scroll bars: 200 by 40 with insets of 4 and a 12 wide vertical bar
// gives 4, 4, 180, 32.
misc::Rect<int> CEditWidget::GetVisibleArea() const
{
    const Insets<float>& in = GetInsets();
    const float barWidth = m_VerticalScroll ? m_VerticalScroll->GetSize().x : 0.0f;
    const float barHeight = m_HorizontalScroll ? m_HorizontalScroll->GetSize().y : 0.0f;
    return Rect<int>(static_cast<int>(in.left), static_cast<int>(in.top),
                     static_cast<int>(GetSize().x - in.right - in.left - barWidth),
                     static_cast<int>(GetSize().y - in.bottom - in.top - barHeight));
}

// Same size as the visible area, but its origin moves back by the scroll values, so scrolling
// shifts the text while the visible area stays.
misc::Rect<int> CEditWidget::GetTextBox() const
{
    Rect<int> box = GetVisibleArea();
    box.x = static_cast<int>(GetInsets().left - ScrollValue(m_HorizontalScroll));
    box.y = static_cast<int>(GetInsets().top - ScrollValue(m_VerticalScroll));
    return box;
}

void CEditWidget::SetText(const std::wstring& text)
{
    m_Text = text;
    // A max_chars of 0 means no limit.
    if (m_MaxChars != 0 && m_Text.size() > m_MaxChars)
        m_Text.resize(m_MaxChars);
    const int length = static_cast<int>(m_Text.size());
    m_SelectionStart = std::min(m_SelectionStart, length);
    m_SelectionEnd = std::min(m_SelectionEnd, length);
    // Each call pushes the text onto m_History, which feeds undo and redo.
    m_History.Push(m_Text);
    SetCaret(m_Caret, true);
    UpdateTextLayout();
}

// The JustificationH values map to the same m_JustifyH codes that Load reads from the template.
void CEditWidget::SetTextJustification(JustificationH h)
{
    switch (h) {
    case JustifyLeft: m_JustifyH = 32; break;
    case JustifyCenterH: m_JustifyH = 64; break;
    case JustifyRight: m_JustifyH = 128; break;
    }
}

void CEditWidget::SetEditColors(EditColors slot, const graphics::Color& color)
{
    if (slot >= 0 && slot < 3)
        m_Colors[slot] = color;
}

// Both ends are clamped to the text and ordered. A caret already at either end stays put, keeping
// the side it extends from; otherwise it moves to the later end.
void CEditWidget::SelectText(int first, int second)
{
    const int length = static_cast<int>(m_Text.size());
    first = std::clamp(first, 0, length);
    second = std::clamp(second, 0, length);
    if (second < first)
        std::swap(first, second);
    m_SelectionStart = first;
    m_SelectionEnd = second;
    if (m_Caret != first && m_Caret != second)
        SetCaret(second, true);
}

void CEditWidget::OnTextChanged()
{
    CWidget::OnChildAction("text_changed", this);
}

void CEditWidget::UpdateTextLayout()
{
    // The text_changed report goes out first, even when there is no font or bar to update.
    OnTextChanged();
    if (!m_Font || (!m_HorizontalScroll && !m_VerticalScroll))
        return;
    const Rect<int> box = GetTextBox();
    Vector<int> size;
    // Measured in the text box so the scroll maximum and page size match what is drawn; the
    // current value is set again once its range has changed.
    MeasureRender().CalcTextSize(m_Font, m_Text.c_str(), box, Justification(), 0, size);
    if (m_HorizontalScroll) {
        m_HorizontalScroll->SetMaxValue(static_cast<float>(size.x));
        m_HorizontalScroll->SetPageSize(static_cast<float>(box.width));
        m_HorizontalScroll->SetValue(m_HorizontalScroll->GetValue());
    }
    if (m_VerticalScroll) {
        m_VerticalScroll->SetMaxValue(static_cast<float>(size.y));
        m_VerticalScroll->SetPageSize(static_cast<float>(box.height));
        m_VerticalScroll->SetValue(m_VerticalScroll->GetValue());
    }
}

// The caret sits on the right edge of the character before it; after a newline, the character at
// the caret is measured instead, whose left edge starts the line. Not const: m_Text briefly gains
// a newline, removed before returning.
misc::Rect<int> CEditWidget::CaretCharRect(bool& afterNewline)
{
    const int length = static_cast<int>(m_Text.size());
    afterNewline = m_Caret >= 1 && m_Text[m_Caret - 1] == L'\n';
    int measured = m_Caret >= 1 ? m_Caret - 1 : 0;
    bool appended = false;
    if (afterNewline) {
        measured = m_Caret;
        // The caret stands on the empty line after a final newline: a second one gives it a cell.
        if (measured == length) {
            m_Text.push_back(L'\n');
            appended = true;
        }
    }
    Rect<int> rect(GetTextBox().x, GetTextBox().y, 0, 0);
    MeasureRender().GetCharRect(m_Font, m_Text.c_str(), GetTextBox(), Justification(), 0, measured, rect);
    if (appended)
        m_Text.pop_back();
    return rect;
}

void CEditWidget::SetCaret(int position, bool scrollToCaret)
{
    m_Caret = std::clamp(position, 0, static_cast<int>(m_Text.size()));
    const Vector<float> caretSize = m_CaretImage->GetSize();
    // Without a font nothing can be measured, so the caret goes to the corner.
    if (!m_Font) {
        m_CaretImage->SetOffset(0, 0);
        return;
    }
    // Centres the caret picture on x and on the middle of the character's line.
    const auto place = [&](int x, const Rect<int>& rect) {
        m_CaretImage->SetOffset(static_cast<float>(x) - caretSize.x / 2,
                                static_cast<float>(rect.y + rect.height / 2) - caretSize.y / 2);
    };
    // An empty text has no character to measure, so a space at index 0 gives the line's place.
    if (m_Text.empty()) {
        Rect<int> rect(GetTextBox().x, GetTextBox().y, 0, 0);
        MeasureRender().GetCharRect(m_Font, L" ", GetTextBox(), Justification(), 0, 0, rect);
        place(rect.x, rect);
        return;
    }
    bool afterNewline = false;
    Rect<int> rect = CaretCharRect(afterNewline);
    // Scrolling moves by just the amount the caret's character lies outside the visible area: a
    // character 95 in, 10 wide, in a 100 wide area adds 5. Caret 0 always scrolls back to 0.
    if (scrollToCaret && (m_HorizontalScroll || m_VerticalScroll)) {
        // The caret's character is brought into the visible area.
        const Rect<int> visible = GetVisibleArea();
        if (m_HorizontalScroll) {
            const int x = rect.x - visible.x;
            if (m_Caret == 0)
                m_HorizontalScroll->SetValue(0);
            else if (x < 0)
                m_HorizontalScroll->SetValue(m_HorizontalScroll->GetValue() + static_cast<float>(x));
            else if (x + rect.width > visible.width)
                m_HorizontalScroll->SetValue(m_HorizontalScroll->GetValue() +
                                             static_cast<float>(x + rect.width - visible.width));
        }
        if (m_VerticalScroll) {
            const int y = rect.y - visible.y;
            if (m_Caret == 0)
                m_VerticalScroll->SetValue(0);
            else if (y < 0)
                m_VerticalScroll->SetValue(m_VerticalScroll->GetValue() + static_cast<float>(y));
            else if (y + rect.height > visible.height)
                m_VerticalScroll->SetValue(m_VerticalScroll->GetValue() +
                                           static_cast<float>(y + rect.height - visible.height));
        }
        // Measured again because the scroll moved the text box.
        rect = CaretCharRect(afterNewline);
    }
    // Right edge of the preceding character, or the left edge of the measured one at caret 0 or
    // after a newline.
    const int x = rect.x + (m_Caret >= 1 && !afterNewline ? rect.width : 0);
    place(x, rect);
}

// Turns a point into a caret index by hit-testing the text; a miss or a negative index gives 0.
int CEditWidget::CharIndexAt(int x, int y)
{
    if (!m_Font)
        return 0;
    const Insets<float>& in = GetInsets();
    const Vector<int> point(static_cast<int>(static_cast<float>(x) + ScrollValue(m_HorizontalScroll) - in.left),
                            static_cast<int>(static_cast<float>(y) + ScrollValue(m_VerticalScroll) - in.top));
    int32_t index = -1;
    bool leading = false;
    bool upper = false;
    if (!MeasureRender().HitTest(m_Font, m_Text.c_str(), GetTextBox(), Justification(), 0, point, false, index,
                                 leading, upper) ||
        index < 0)
        return 0;
    // A hit on a character's leading half puts the caret before it, on the trailing half after it.
    // In multiline text a hit on a newline stays before it, keeping the caret on that newline's
    // line.
    if (leading || (m_Multiline && index < static_cast<int>(m_Text.size()) && m_Text[index] == L'\n'))
        return index;
    return index + 1;
}

// Only letters, digits, spaces and, in multiline fields, line breaks can be entered; punctuation
// never can. The character must also not be forbidden and, when the font has a glyph table, must
// have a glyph.
bool CEditWidget::Accepts(wchar_t c) const
{
    if (!m_Font)
        return false;
    if (c == L'\n') {
        // A single line has no place for a line break, typed (Ctrl+J) or pasted.
        if (!m_Multiline)
            return false;
    } else if (c != L' ' && !IsAlnum(c)) {
        return false;
    }
    if (ForbiddenChars().find(c) != std::wstring::npos)
        return false;
    if (m_Font->GetGlyphTable() && !m_Font->FindGlyph(static_cast<uint32_t>(c)))
        return false;
    return true;
}

// Needs start not above end, both within the text, as SelectText keeps them; leaves the caret
// collapsed at the start.
void CEditWidget::DeleteSelection()
{
    m_Text.erase(static_cast<size_t>(m_SelectionStart), static_cast<size_t>(m_SelectionEnd - m_SelectionStart));
    m_Caret = m_SelectionStart;
    m_SelectionEnd = m_SelectionStart;
}

bool CEditWidget::OnChar(uint16_t character, unsigned, int, bool)
{
    const wchar_t c = static_cast<wchar_t>(character);
    if (!Accepts(c))
        return false;
    // Worked on a copy: a character refused by the limit leaves the text, selection included, as it was.
    const std::wstring before = m_Text;
    const int caret = m_Caret, start = m_SelectionStart, end = m_SelectionEnd;
    // Replacing a selection frees room first: with max_chars 5, abcde with cd selected and x typed
    // becomes abxe.
    if (HasSelection())
        DeleteSelection();
    if (m_MaxChars != 0 && m_Text.size() >= m_MaxChars) {
        m_Text = before;
        m_Caret = caret;
        m_SelectionStart = start;
        m_SelectionEnd = end;
        return false;
    }
    m_Text.insert(static_cast<size_t>(m_Caret), 1, c);
    ++m_Caret;
    m_SelectionStart = m_SelectionEnd = m_Caret;
    SetText(m_Text);
    SetCaret(m_Caret, true);
    return true;
}

// The end of the selection away from the caret before the move: the end when the caret was at the
// start, otherwise the start.
int CEditWidget::Anchor(int caretBefore) const
{
    return caretBefore == m_SelectionStart ? m_SelectionEnd : m_SelectionStart;
}

// With shift the selection runs from that anchor to the new caret; without, it collapses onto the
// caret.
void CEditWidget::SelectOrCollapse(bool shift, int caretBefore)
{
    if (shift)
        SelectText(Anchor(caretBefore), m_Caret);
    else
        SelectText(m_Caret, m_Caret);
}

void CEditWidget::Paste()
{
    std::wstring clipboard;
    // A clipboard that cannot be read pastes nothing.
    if (!core::ReadWindowsClipboardAsText(clipboard))
        return;
    // Pasting is typing many characters at once: the same filter applies.
    std::wstring pasted;
    for (wchar_t c : clipboard) {
        if (Accepts(c))
            pasted.push_back(c);
    }
    if (pasted.empty())
        return;
    // With no selection a full field takes nothing; with one, its removal makes room.
    if (HasSelection())
        DeleteSelection();
    else if (m_MaxChars != 0 && m_Text.size() >= m_MaxChars)
        return;
    // The insert can still pass max_chars; SetText then cuts the text and SetCaret clamps the
    // caret, so 8 of 10 characters plus 5 pasted leave 10 with the caret at 10.
    m_Text.insert(static_cast<size_t>(m_Caret), pasted);
    SelectText(m_Caret, m_Caret);
    SetText(m_Text);
    SetCaret(m_Caret + static_cast<int>(pasted.size()), true);
    m_SelectionStart = m_SelectionEnd = m_Caret;
}

bool CEditWidget::OnKeyDown(int key, unsigned modifiers, int keyData, bool)
{
    const bool shift = (modifiers & ShiftPressed) != 0;
    const bool control = (modifiers & ControlPressed) != 0;
    const int length = static_cast<int>(m_Text.size());
    const int before = m_Caret;
    switch (key) {
    case ZQ_LEFT:
    case ZQ_RIGHT:
        // With no selection both ends are set to the caret, so Anchor below finds the caret at the
        // start.
        if (!HasSelection())
            m_SelectionStart = m_SelectionEnd = m_Caret;
        SetCaret(m_Caret + (key == ZQ_LEFT ? -1 : 1), true);
        SelectOrCollapse(shift, before);
        return true;
    case ZQ_UP:
    case ZQ_DOWN: {
        if (!m_Font)
            return true;
        bool afterNewline = false;
        const Rect<int> rect = CaretCharRect(afterNewline);
        // Moves a line by hit-testing a point one line away at the caret's x: with pixel height
        // 20, spacing 4 and the caret's line at y 50, up probes y 36 and down y 84.
        const int pix = m_Font->GetPixHeight();
        const int spacing = m_Font->GetLineSpacing();
        // Character rectangles are widget coordinates, as CharIndexAt takes them.
        const int x = rect.x + rect.width / 2;
        if (key == ZQ_UP) {
            SetCaret(CharIndexAt(x, rect.y - spacing - pix / 2), true);
        } else {
            const Rect<int> box = GetTextBox();
            Rect<int> last(box.x, box.y, 0, 0);
            MeasureRender().GetCharRect(m_Font, m_Text.c_str(), box, Justification(), 0, std::max(length - 1, 0),
                                        last);
            if (last.y == rect.y)
                SetCaret(length, true);
            else
                SetCaret(CharIndexAt(x, rect.y + pix + spacing + pix / 2), true);
        }
        SelectOrCollapse(shift, before);
        return true;
    }
    // Home goes to just after the nearest newline before the caret; an empty text returns false.
    case ZQ_HOME: {
        if (m_Text.empty())
            return false;
        // Down to index 0: a text may begin with a line break.
        int position = 0;
        for (int i = m_Caret - 1; i >= 0; --i) {
            if (m_Text[i] == L'\n') {
                position = i + 1;
                break;
            }
        }
        SetCaret(position, true);
        SelectOrCollapse(shift, before);
        return true;
    }
    case ZQ_END: {
        if (m_Text.empty())
            return false;
        // End stops before the next newline at or after the caret, or at the text's end.
        size_t next = m_Text.find(L'\n', static_cast<size_t>(m_Caret));
        SetCaret(next == std::wstring::npos ? length : static_cast<int>(next), true);
        SelectOrCollapse(shift, before);
        return true;
    }
    case ZQ_PGUP:
    case ZQ_PGDOWN:
        SetCaret(key == ZQ_PGUP ? 0 : length, true);
        SelectOrCollapse(shift, before);
        return true;
    case ZQ_BACK:
        if (HasSelection()) {
            DeleteSelection();
        } else {
            if (m_Caret == 0 || m_Text.empty())
                return true;
            int from = m_Caret - 1;
            // Ctrl extends the erase back to the nearest word separator, which goes too: ab cd
            // with the caret at 5 leaves ab.
            if (control) {
                while (from > 0 && !IsWordSeparator(m_Text[from]))
                    --from;
            }
            m_Text.erase(static_cast<size_t>(from), static_cast<size_t>(m_Caret - from));
            m_Caret = from;
            m_SelectionStart = m_SelectionEnd = m_Caret;
        }
        // SetText clamps the selection and caret and records the change in the history.
        SetText(m_Text);
        return true;
    case ZQ_DELETE:
        if (HasSelection()) {
            // Delete with a selection copies it to the clipboard before removing it, as Ctrl+X
            // does.
            core::WriteWindowsClipboardAsText(m_Text.substr(m_SelectionStart, m_SelectionEnd - m_SelectionStart));
            DeleteSelection();
        } else {
            if (m_Caret >= length)
                return true;
            int to = m_Caret + 1;
            // Ctrl extends the erase forward up to, but not including, the next word separator.
            if (control) {
                while (to < length && !IsWordSeparator(m_Text[to]))
                    ++to;
            }
            m_Text.erase(static_cast<size_t>(m_Caret), static_cast<size_t>(to - m_Caret));
        }
        SetText(m_Text);
        return true;
    case ZQ_RETURN:
        // Return types a line break in multiline fields; in a single line it clears the parent's
        // focus.
        if (m_Multiline)
            OnChar(L'\n', modifiers, keyData, false);
        else if (CBaseWidget* parent = GetParentWidget())
            parent->SetChildFocused(nullptr);
        return true;
    default:
        break;
    }
    if (!control)
        return false;
    switch (key) {
    case 'C':
        core::WriteWindowsClipboardAsText(
            HasSelection() ? m_Text.substr(m_SelectionStart, m_SelectionEnd - m_SelectionStart) : m_Text);
        return true;
    case 'V':
        Paste();
        return true;
    case 'X':
        if (HasSelection()) {
            core::WriteWindowsClipboardAsText(m_Text.substr(m_SelectionStart, m_SelectionEnd - m_SelectionStart));
            DeleteSelection();
        } else {
            core::WriteWindowsClipboardAsText(m_Text);
            m_Text.clear();
            m_Caret = m_SelectionStart = m_SelectionEnd = 0;
        }
        SetText(m_Text);
        return true;
    case 'A':
        if (!m_Text.empty()) {
            m_SelectionStart = 0;
            m_SelectionEnd = length;
            SetCaret(length, true);
        }
        return true;
    case 'Z':
        // Undone and redone texts go through SetText like any edit, so the limit and clamping
        // apply.
        if (m_History.CanUndo())
            SetText(std::wstring(m_History.Undo()));
        return true;
    case 'Y':
        if (m_History.CanRedo())
            SetText(std::wstring(m_History.Redo()));
        return true;
    default:
        return false;
    }
}

bool CEditWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // When the base handling takes the press, the field does nothing more.
    if (CWidget::OnMouseDown(pos, button, modifiers, broadcast))
        return true;
    if (!IsFocused()) {
        if (CBaseWidget* parent = GetParentWidget())
            parent->SetChildFocused(this);
    }
    // Starts a drag selection that OnMouseMove extends until OnMouseUp or loss of focus.
    m_MouseSelecting = true;
    if (!HasSelection())
        m_SelectionStart = m_SelectionEnd = m_Caret;
    const int before = m_Caret;
    // The anchor is taken before the caret moves, so shift-click extends the existing selection
    // from its fixed end.
    const int anchor = Anchor(before);
    SetCaret(CharIndexAt(pos.x, pos.y), true);
    if (modifiers & ShiftPressed)
        SelectText(anchor, m_Caret);
    else
        SelectText(m_Caret, m_Caret);
    return true;
}

bool CEditWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    if (CWidget::OnMouseMove(pos, modifiers, broadcast))
        return true;
    // Only direct moves set the text cursor; broadcast ones still extend a drag.
    if (!broadcast)
        CCursor::Instance().SetCursor(CCursor::CursorText);
    if (m_MouseSelecting) {
        const int anchor = Anchor(m_Caret);
        SetCaret(CharIndexAt(pos.x, pos.y), true);
        SelectText(anchor, m_Caret);
    }
    return false;
}

bool CEditWidget::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    if (CWidget::OnMouseUp(pos, button, modifiers, broadcast))
        return true;
    m_MouseSelecting = false;
    return false;
}

void CEditWidget::SetFocused(bool focused)
{
    CWidget::SetFocused(focused);
    // The caret shows only while focused; losing focus also ends a drag and collapses the
    // selection at the caret.
    if (focused) {
        m_CaretImage->RemFlags(FlagHidden);
    } else {
        m_CaretImage->AddFlags(FlagHidden);
        m_MouseSelecting = false;
        SelectText(m_Caret, m_Caret);
    }
    CWidget::OnChildAction(focused ? "got_focus" : "lost_focus", this);
}

void CEditWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    const bool ownBar = sender && (sender == m_HorizontalScroll.get() || sender == m_VerticalScroll.get());
    // A bar's value change moves the caret picture without scrolling, which would otherwise pull
    // the view back to the caret.
    if (ownBar && strcasecmp(action, "value_changed") == 0)
        SetCaret(m_Caret, false);
}

void CEditWidget::DoDraw(graphics::CRenderer& renderer)
{
    if (!m_Font)
        return;
    // Children are clipped to the field, the text to the visible area inside insets and bars.
    renderer.SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(0, 0, GetSize().x, GetSize().y)));
    CBaseWidget::DoDraw(renderer);
    const Rect<int> visible = GetVisibleArea();
    renderer.SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(visible)));
    Rect<int> box = GetTextBox();
    const graphics::Color none(0u);
    // Selection colours are used only while the field is focused and has a selection.
    if (IsFocused() && HasSelection()) {
        renderer.RenderText(*m_Font, m_Text, box, Justification(), 0, m_Colors[EditColorText], none,
                            m_Colors[EditColorSelectedText], m_Colors[EditColorSelection], m_SelectionStart,
                            m_SelectionEnd - 1);
    } else {
        renderer.RenderText(*m_Font, m_Text, box, Justification(), 0, m_Colors[EditColorText], none, none, none, -1,
                            -1);
    }
}

void CEditWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // Base settings load first; a missing font leaves the field unable to show or accept text, as
    // Accepts and DoDraw check it.
    CWidget::Load(element, templates);
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "edit_template");
    m_Font = core::CFontManager::Instance().GetItem(tmpl.GetValue("font").c_str());
    if (!m_Font) {
        diag::CLog::Instance().Print("gui", diag::LogError, "edit '%s': no font '%s'; it shows nothing and takes no text",
                                     GetId().c_str(), tmpl.GetValue("font").c_str());
    }
    element.ReadValue("text", m_Text);
    element.ReadValue("max_chars", m_MaxChars);
    element.ReadValue("multiline", m_Multiline);
    // Vertical justification follows multiline; an unknown horizontal justification keeps the
    // earlier value.
    m_JustifyV = m_Multiline ? 256 : 512;
    const std::string& justification = tmpl.GetValue("justification");
    if (justification == "left")
        m_JustifyH = 32;
    else if (justification == "right")
        m_JustifyH = 128;
    else if (justification == "center")
        m_JustifyH = 64;
    m_Colors[EditColorText] = tmpl.GetValueAs<graphics::Color>("color_text");
    m_Colors[EditColorSelectedText] = tmpl.GetValueAs<graphics::Color>("color_selected_text");
    m_Colors[EditColorSelection] = tmpl.GetValueAs<graphics::Color>("color_selection");
    if (const core::CSettingsGroup* insets = tmpl.GetNamedChildRef("insets"))
        SetInsets(ReadInsets(*insets));

    // The pictures and bars of the constructor (or of an earlier load) make way for the template's.
    for (const CWidget::Ptr& child : {CWidget::Ptr(m_Background), CWidget::Ptr(m_CaretImage),
                                      CWidget::Ptr(m_HorizontalScroll), CWidget::Ptr(m_VerticalScroll)})
        RemoveWidget(child.get());
    RemoveDeadWidgets();
    m_HorizontalScroll.reset();
    m_VerticalScroll.reset();
    m_CaretImage.reset(new CImageWidget(TemplateImage(tmpl, "cursor_image"), Id(), 0, 0));
    m_Background.reset(new CImageWidget(TemplateImage(tmpl, "back_image"), Id(), 0, 0));

    const Insets<float>& in = GetInsets();
    // Load never shrinks the field: it keeps at least its current size, the background's, and the
    // text's plus insets.
    Vector<float> size(std::max(GetSize().x, m_Background->GetSize().x), std::max(GetSize().y, m_Background->GetSize().y));
    if (m_Font) {
        size.x = std::max(size.x, static_cast<float>(m_Font->GetStringWidth(m_Text)) + in.left + in.right);
        size.y = std::max(size.y, static_cast<float>(m_Font->GetPixHeight()) + in.top + in.bottom);
    }
    SetSize(size.x, size.y);
    graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    m_Background->SetSize(GetSize().x, GetSize().y);
    m_Background->SetAnchors(kAllAnchors);
    AddWidget(m_Background);
    AddWidget(m_CaretImage);

    // Each bar starts at value 0 and takes its look and size from the named template child.
    const auto makeBar = [&](const char* child, unsigned anchors) {
        const graphics::CImage none;
        CScrollWidget::Ptr bar(new CScrollWidget(none, none, none, none, true, Id(), 0, 0));
        const CWidgetLoad load(*bar, tmpl.GetNamedChild(child), templates);
        bar->SetValue(0);
        bar->SetButtonValue(20);
        bar->SetAnchors(anchors);
        return bar;
    };
    if (element.GetValueAs<bool>("horz_scroll"))
        m_HorizontalScroll = makeBar("horizontal_scroll", AnchorLeft | AnchorRight | AnchorBottom);
    if (element.GetValueAs<bool>("vert_scroll"))
        m_VerticalScroll = makeBar("vertical_scroll", AnchorRight | AnchorTop | AnchorBottom);
    const float barWidth = m_VerticalScroll ? m_VerticalScroll->GetSize().x : 0.0f;
    const float barHeight = m_HorizontalScroll ? m_HorizontalScroll->GetSize().y : 0.0f;
    // Horizontal bar along the bottom, vertical along the right, each leaving the corner: 200 by
    // 40 with 12 wide bars puts the first at y 28, 188 wide, and the second at x 188, 28 high.
    if (m_HorizontalScroll) {
        m_HorizontalScroll->SetOffset(0, GetSize().y - barHeight);
        m_HorizontalScroll->SetSize(GetSize().x - barWidth, barHeight);
        AddWidget(m_HorizontalScroll);
    }
    if (m_VerticalScroll) {
        m_VerticalScroll->SetOffset(GetSize().x - barWidth, 0);
        m_VerticalScroll->SetSize(barWidth, GetSize().y - barHeight);
        AddWidget(m_VerticalScroll);
    }
    SetCaret(0, true);
    m_CaretImage->AddFlags(FlagHidden);
}

} // namespace zq::gui
