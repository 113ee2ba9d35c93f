#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zq {

namespace detail {

// The core shared by every String instance. Texts travel as raw memory plus the character size
// (1 for char, sizeof(wchar_t) for wide) so that one compiled copy serves all instances.
// `max` is the longest text a buffer holds (its capacity minus the terminator); nothing is ever
// written past it.
struct StringCore {
    // Characters before the first NUL, counting no further than limit; a null text is empty.
    static size_t Count(size_t size, const void* text, size_t limit);

    // Writes count characters of source at index at, cut to max; terminates the text and zeroes
    // what is left of the old one behind it. Returns the new length. Source may overlap text.
    static size_t Store(size_t size, void* text, size_t length, size_t at, const void* source,
                        size_t count, size_t max);

    // Grows the text to n characters with fill, or shrinks it; n is cut to max. Returns n.
    static size_t Resize(size_t size, void* text, size_t length, size_t n, uint32_t fill, size_t max);

    // Removes [from, to), to cut to the length; nothing when from >= to. Returns the new length.
    static size_t Erase(size_t size, void* text, size_t length, size_t from, size_t to, size_t max);

    // Index of the first occurrence of needle at or after start, or -1.
    static int Find(size_t size, const void* text, size_t length, const void* needle, size_t start);

    // strcmp order on unsigned characters: -1, 0 or 1. A null text is empty.
    static int Compare(size_t size, const void* a, const void* b);

    // 16-bit rotate-and-add hash over little-endian 16-bit units; never 0.
    static uint16_t Hash(size_t size, const void* text, size_t length);

    // Lengths, then hashes (computed into either side that has none yet), then the text.
    static bool Equal(size_t size, size_t lengthA, uint16_t& hashA, const void* a,
                      size_t lengthB, uint16_t& hashB, const void* b);
};

} // namespace detail

// A string stored inside the object: no heap, copyable as plain memory, so it can sit in the records
// of binary caches, which are written and read as memory images. The image is, in order: u16 length,
// u16 capacity (N), u16 hash (0 = not computed yet), u16 unused (0), then N characters of C holding
// the text and its NUL. Constructors zero every byte after the text, so written images are stable.
//
// The cached hash makes equality of equally long names usually end after two integer comparisons.
// Equality stores the hash it computes into both operands (the hash is a mutable cache), so a
// string in read-only memory must carry its hash already. Hashes read from a file are not to be
// trusted: call TakeStoredHash on every string read from an image, which computes the hash again and
// tells whether the stored one was the text's.
//
// Texts longer than N - 1 characters are cut to N - 1 wherever they are stored, and out-of-range
// indices are clamped. A cut key would match the wrong entry, so lookups check Fits first and
// refuse a key that does not fit.
template <typename C, size_t N>
class String {
    static_assert(std::is_same_v<C, char> || std::is_same_v<C, wchar_t>, "char or wchar_t only");
    static_assert(N >= 1 && N <= 0xFFFF, "the capacity is a 16-bit field");

    using Core = detail::StringCore;
    static constexpr size_t kSize = sizeof(C);
    static constexpr size_t kMax = N - 1;

public:
    String() { Init(); }
    String(const C* text) { Init(); Assign(text); }
    // Exactly count characters (names inside a larger buffer are not terminated).
    String(const C* text, size_t count)
    {
        Init();
        m_Length = Narrow(Core::Store(kSize, m_Text, 0, 0, text, count, kMax));
    }
    String(const String&) = default;
    String& operator=(const String&) = default;

    // True when the text is stored without being cut (at most N - 1 characters).
    static bool Fits(const C* text) { return Core::Count(kSize, text, N) < N; }
    static bool Fits(const C* /*text*/, size_t count) { return count < N; }

    // True when an image read from outside is usable: the length is within the capacity and the
    // text is terminated there.
    bool IsValid() const { return m_Length < N && m_Text[m_Length] == C(); }

    void clear() { m_Length = Narrow(Core::Store(kSize, m_Text, m_Length, 0, nullptr, 0, kMax)); m_Hash = 0; }
    size_t length() const { return m_Length; }
    bool empty() const { return m_Length == 0; }
    const C* c_str() const { return m_Text; }
    size_t capacity() const { return m_Capacity; }
    uint16_t hash() const { return m_Hash; }

    void Assign(const C* text)
    {
        const size_t count = Core::Count(kSize, text, kMax);
        m_Length = Narrow(Core::Store(kSize, m_Text, m_Length, 0, text, count, kMax));
        m_Hash = 0;
    }

    // Takes the other's cached hash too, unless the text had to be cut.
    template <size_t M>
    void Assign(const String<C, M>& other)
    {
        const size_t count = other.Length();
        m_Length = Narrow(Core::Store(kSize, m_Text, m_Length, 0, other.m_Text, count, kMax));
        m_Hash = m_Length == count ? other.m_Hash : 0;
    }

    template <size_t M>
    void Assign(const String<C, M>& source, size_t start, size_t count)
    {
        const size_t length = source.Length();
        start = start < length ? start : length;
        count = count < length - start ? count : length - start;
        m_Length = Narrow(Core::Store(kSize, m_Text, m_Length, 0, source.m_Text + start, count, kMax));
        m_Hash = 0;
    }

    void Append(const C* text)
    {
        const size_t count = Core::Count(kSize, text, kMax - Length());
        m_Length = Narrow(Core::Store(kSize, m_Text, m_Length, Length(), text, count, kMax));
        m_Hash = 0;
    }

    template <size_t M>
    void Append(const String<C, M>& other)
    {
        m_Length = Narrow(Core::Store(kSize, m_Text, m_Length, Length(), other.m_Text, other.Length(), kMax));
        m_Hash = 0;
    }

    void Resize(size_t n, C fill = C())
    {
        n = n < kMax ? n : kMax;
        if (n == m_Length)
            return;
        m_Length = Narrow(Core::Resize(kSize, m_Text, m_Length, n, static_cast<uint32_t>(fill), kMax));
        m_Hash = 0;
    }

    void Erase(size_t from, size_t to)
    {
        const size_t length = Core::Erase(kSize, m_Text, m_Length, from, to, kMax);
        if (length != m_Length) {
            m_Length = Narrow(length);
            m_Hash = 0;
        }
    }

    int find(const C* text, size_t start = 0) const { return Core::Find(kSize, m_Text, Length(), text, start); }

    int Compare(const C* text) const { return Core::Compare(kSize, m_Text, text); }
    template <size_t M>
    int Compare(const String<C, M>& other) const { return Core::Compare(kSize, m_Text, other.m_Text); }

    uint16_t ComputeHash()
    {
        m_Hash = Core::Hash(kSize, m_Text, Length());
        return m_Hash;
    }

    // For a string read from a cache image: computes its hash in place (the stored one is never used)
    // and tells whether the hash stored with it, which its writer computed from the text, is that
    // hash, or 0 for none stored. A text damaged in the file after it was written no longer matches:
    // a name whose bytes changed would otherwise be read as another, well-formed name.
    bool TakeStoredHash() { return TakeStoredHash(m_Hash); }
    // The same for a hash stored apart from the string.
    bool TakeStoredHash(uint16_t stored) { return ComputeHash() == stored || stored == 0; }

    template <size_t M>
    bool operator==(const String<C, M>& other) const
    {
        // Inline, because names are compared in every lookup: with both hashes cached, a test ends
        // at the lengths or the hashes, or compares the bytes of known length.
        const size_t length = Length();
        if (length != other.Length())
            return false;
        if (m_Hash && other.m_Hash) {
            if (m_Hash != other.m_Hash)
                return false;
            // Different bytes may still be equal texts when one holds a NUL: Compare settles that.
            return std::memcmp(m_Text, other.m_Text, length * kSize) == 0 ||
                   Core::Compare(kSize, m_Text, other.m_Text) == 0;
        }
        return Core::Equal(kSize, length, m_Hash, m_Text, length, other.m_Hash, other.m_Text);
    }
    template <size_t M>
    bool operator!=(const String<C, M>& other) const { return !(*this == other); }
    bool operator==(const C* text) const { return Compare(text) == 0; }
    bool operator!=(const C* text) const { return Compare(text) != 0; }

    template <size_t M>
    bool operator<(const String<C, M>& other) const { return Compare(other) < 0; }
    template <size_t M>
    bool operator<=(const String<C, M>& other) const { return Compare(other) <= 0; }
    template <size_t M>
    bool operator>(const String<C, M>& other) const { return Compare(other) > 0; }

private:
    template <typename, size_t>
    friend class String;

    void Init()
    {
        static_assert(sizeof(String) == 8 + N * sizeof(C), "the memory image has no padding");
        static_assert(std::is_standard_layout_v<String> && std::is_trivially_copyable_v<String>,
                      "strings are copied and stored as plain memory");
        m_Length = 0;
        m_Capacity = static_cast<uint16_t>(N);
        m_Hash = 0;
        m_Unused = 0;
        std::memset(m_Text, 0, sizeof(m_Text));
    }

    // The length, kept within the buffer even for a damaged image.
    size_t Length() const { return m_Length < kMax ? m_Length : kMax; }

    static uint16_t Narrow(size_t length) { return static_cast<uint16_t>(length); }

    uint16_t m_Length;
    uint16_t m_Capacity;
    mutable uint16_t m_Hash;
    uint16_t m_Unused;
    C m_Text[N];
};

} // namespace zq
