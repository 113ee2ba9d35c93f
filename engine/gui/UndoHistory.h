#pragma once

#include <deque>
#include <string>

namespace zq::gui {

// The texts an edit widget can go back and forth between. Push adds the text after the current
// one (dropping the texts that could be redone) unless it equals the current one; the oldest text
// goes once more than 40 are held, so 40 undo steps stay possible.
class UndoHistory {
public:
    static constexpr size_t kCapacity = 40;

    void Push(const std::wstring& text);
    bool CanUndo() const { return !m_Texts.empty() && m_Position >= 2; }
    bool CanRedo() const { return !m_Texts.empty() && m_Position < m_Texts.size(); }
    // The text before the current one, which becomes current; only when CanUndo.
    const std::wstring& Undo();
    // The text after the current one, which becomes current; only when CanRedo.
    const std::wstring& Redo();
    size_t Size() const { return m_Texts.size(); }

private:
    std::deque<std::wstring> m_Texts;
    size_t m_Position = 0; // one past the current text
};

} // namespace zq::gui
