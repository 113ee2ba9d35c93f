#pragma once

#include "engine/misc/String.h"

namespace zq::misc {

// A handle (one pointer) to a name interned for the whole process. Settings nodes, attributes and
// widgets keep their names this way: each distinct text is stored once and never freed, and equal
// handles point to the same string.
//
// The interned string has the memory layout of a String<char, 88> with a capacity field of exactly
// max(length, 1) + 1; it is read as a String<char, 88> and never written, except for the hash that
// equality computes lazily. Main thread only.
class PooledName {
public:
    using Text = String<char, 88>;

    // The empty name.
    PooledName();
    PooledName(const Text& text);

    const Text& Get() const { return *m_String; }
    operator const Text&() const { return *m_String; }
    const char* c_str() const { return m_String->c_str(); }
    size_t length() const { return m_String->length(); }
    bool empty() const { return m_String->empty(); }

    // Handles of one text point to one string.
    bool operator==(const PooledName& other) const { return m_String == other.m_String; }
    bool operator!=(const PooledName& other) const { return m_String != other.m_String; }
    // Byte order of the texts.
    bool operator<(const PooledName& other) const { return *m_String < *other.m_String; }

    // Equality of fixed strings: length, hash, then text.
    template <size_t M>
    bool operator==(const String<char, M>& other) const { return *m_String == other; }
    template <size_t M>
    bool operator!=(const String<char, M>& other) const { return !(*m_String == other); }
    template <size_t M>
    bool operator>(const String<char, M>& other) const { return *m_String > other; }
    template <size_t M>
    bool operator<(const String<char, M>& other) const { return *m_String < other; }

    // Chunk size of the pool that holds the interned strings.
    static constexpr size_t kChunkSize = 65536;

private:
    const Text* m_String;
};

} // namespace zq::misc
