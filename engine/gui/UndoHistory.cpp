/*
 * Keeps a list of edited texts with a position one past the current text. Undo steps the position
 * back and returns the new current text, while Redo returns the next text and steps forward.
 */
#include "engine/gui/UndoHistory.h"

namespace zq::gui {

void UndoHistory::Push(const std::wstring& text)
{
    if (!m_Texts.empty() && m_Position >= 1 && m_Texts[m_Position - 1] == text)
        return;
    if (m_Texts.size() > kCapacity) {
        m_Texts.pop_front();
        if (m_Position > 0)
            --m_Position;
    }
    while (m_Texts.size() > m_Position)
        m_Texts.pop_back();
    m_Texts.push_back(text);
    m_Position = m_Texts.size();
}

const std::wstring& UndoHistory::Undo()
{
    --m_Position;
    return m_Texts[m_Position - 1];
}

const std::wstring& UndoHistory::Redo()
{
    return m_Texts[m_Position++];
}

} // namespace zq::gui
