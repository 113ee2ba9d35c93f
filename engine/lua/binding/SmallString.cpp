/*
 * Stores and edits SmallString text: each change copies the new text aside, releases the old
 * storage and assigns afresh.
 */
#include "engine/lua/binding/SmallString.h"

#include <cstring>
#include <string>

namespace mluabind {

void SmallString::Assign(std::string_view text)
{
    // Longer texts are cut, e.g. 70000 characters keep only the first 65535.
    const std::size_t length = text.size() < kMaxLength ? text.size() : kMaxLength;
    m_Length = static_cast<uint16_t>(length);
    char* target = m_Inline;
    // IsHeap reads m_Length, so the length is set first; 13 characters plus the terminator fit the
    // 14 inline bytes, while 14 characters take a 15-byte heap block.
    if (IsHeap()) {
        m_Heap = new char[length + 1];
        target = m_Heap;
    }
    if (length)
        std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

void SmallString::Release()
{
    if (IsHeap())
        delete[] m_Heap;
    m_Length = 0;
    m_Inline[0] = '\0';
}

SmallString& SmallString::operator=(const SmallString& other)
{
    if (this != &other) {
        // The other text may be part of this one only when both are the same object.
        std::string copy(other.View());
        Release();
        Assign(copy);
    }
    return *this;
}

SmallString& SmallString::operator=(const char* text)
{
    // A null text is stored as the empty text.
    std::string copy(text ? text : "");
    Release();
    Assign(copy);
    return *this;
}

void SmallString::clear()
{
    Release();
}

SmallString& SmallString::Append(std::string_view text)
{
    if (text.empty())
        return *this;
    // The joined copy is built before Release, which frees the storage View points into.
    std::string joined(View());
    joined.append(text.data(), text.size());
    Release();
    Assign(joined);
    return *this;
}

int SmallString::Compare(std::string_view a, std::string_view b)
{
    // Shorter texts order first, so "zz" is less than "abc"; only equal lengths compare bytes.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // memcmp compares as unsigned char.
    return a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size());
}

} // namespace mluabind
