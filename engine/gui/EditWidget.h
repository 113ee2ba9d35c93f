#pragma once

#include "engine/graphics/Color.h"
#include "engine/graphics/Image.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/Insets.h"
#include "engine/gui/ScrollWidget.h"
#include "engine/gui/UndoHistory.h"
#include "engine/gui/Widget.h"
#include "engine/misc/Rect.h"
#include "engine/misc/EnumRange.h"

#include <string>

namespace zq::graphics {
class CFont;
}

namespace zq::gui {

// The set of characters no edit widget takes, for the whole program (the game sets it at start).
// The text is copied.
void SetEditForbiddenChars(const wchar_t* characters);
const std::wstring& GetEditForbiddenChars();

// The text input: one line or several, a caret picture, selection by mouse and keys with a
// highlight, the clipboard keys, select-all, undo and redo, word-wise deletion, a character filter,
// a maximum length and optional scroll bars (whose values are pixel offsets). Reports "text_changed"
// after every change of its text and "got_focus" and "lost_focus". Typed and pasted text pass the
// same filter: letters and digits, spaces, newlines in multi-line fields only, none of the refused
// characters, and only characters the font has. Without a font it shows nothing and takes no text.
class CEditWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CEditWidget>;

    enum EditColors : int32_t {
        EditColorText = 0,
        EditColorSelectedText = 1,
        EditColorSelection = 2,
    };
    friend constexpr misc::EnumRange EnumRangeOf(EditColors)
    {
        return misc::EnumRun(EditColorText, EditColorSelection);
    }

    CEditWidget(const graphics::CImage& background, const graphics::CImage& caret, const std::wstring& text,
                graphics::CFont* font, const Insets<float>& insets, const Id& id, unsigned layer, int broadcastMask);
    ~CEditWidget() override;

    // Cut at max chars, entered in the history, the caret kept in range, the layout and the scroll
    // bars updated, "text_changed" reported.
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_Text; }
    // 0 is no limit; the text is cut at the next SetText.
    void SetMaxChars(unsigned maxChars) { m_MaxChars = maxChars; }
    unsigned GetMaxChars() const { return m_MaxChars; }
    void SetTextJustification(JustificationH h);
    void SetEditColors(EditColors slot, const graphics::Color& color);
    // Clamped to the text and ordered; the caret moves to the second end unless it stands at one.
    void SelectText(int first, int second);
    int GetSelectionStart() const { return m_SelectionStart; }
    int GetSelectionEnd() const { return m_SelectionEnd; }
    void SetCaret(int position, bool scrollToCaret);
    int GetCaret() const { return m_Caret; }
    // The caret position nearest the point (widget coordinates).
    int CharIndexAt(int x, int y);
    bool IsMultiline() const { return m_Multiline; }
    graphics::CFont* GetFont() const { return m_Font; }
    CImageWidget::Ptr GetCaretImage() const { return m_CaretImage; }
    CScrollWidget::Ptr GetHorizontalScroll() const { return m_HorizontalScroll; }
    CScrollWidget::Ptr GetVerticalScroll() const { return m_VerticalScroll; }
    // The rectangle the text is laid out in (scrolled) and the one it shows in.
    misc::Rect<int> GetTextBox() const;
    misc::Rect<int> GetVisibleArea() const;

    // Reports "text_changed"; scripts may call or override it.
    virtual void OnTextChanged();

    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    void DoDraw(graphics::CRenderer& renderer) override;
    void SetFocused(bool focused) override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    uint32_t Justification() const { return m_JustifyH | m_JustifyV; }
    // Whether typing or pasting may put the character into the text.
    bool Accepts(wchar_t c) const;
    // Measures the character the caret follows (the start of the next line after a newline).
    misc::Rect<int> CaretCharRect(bool& afterNewline);
    int Anchor(int caretBefore) const;
    // With Shift the selection runs from the anchor to the caret, otherwise it collapses there.
    void SelectOrCollapse(bool shift, int caretBefore);
    bool HasSelection() const { return m_SelectionStart < m_SelectionEnd; }
    // Takes the selection out of the text; the caret goes to its start.
    void DeleteSelection();
    void Paste();
    void UpdateTextLayout();
    float ScrollValue(const CScrollWidget::Ptr& bar) const { return bar ? bar->GetValue() : 0.0f; }

    UndoHistory m_History;
    graphics::CFont* m_Font; // not owned: fonts live in the font manager
    std::wstring m_Text;
    uint32_t m_JustifyH = 32;
    uint32_t m_JustifyV = 512;
    unsigned m_MaxChars = 0;
    graphics::Color m_Colors[3];
    CImageWidget::Ptr m_Background;
    CImageWidget::Ptr m_CaretImage;
    CScrollWidget::Ptr m_HorizontalScroll;
    CScrollWidget::Ptr m_VerticalScroll;
    bool m_Multiline = false;
    int m_Caret = 0;
    int m_SelectionStart = 0;
    int m_SelectionEnd = 0;
    bool m_MouseSelecting = false;
};

} // namespace zq::gui
