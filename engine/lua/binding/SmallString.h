#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mluabind {

// The binding's name text. Names of up to 13 characters live inline; longer ones in a heap copy
// whose pointer takes the inline buffer's place. Ordered shorter first, then by unsigned bytes.
// Texts are cut at 65535 characters, the most the length field holds.
class SmallString {
public:
    static constexpr std::size_t kInline = 14;
    static constexpr std::size_t kMaxLength = 0xFFFF;

    SmallString() { m_Inline[0] = '\0'; }
    SmallString(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }
    explicit SmallString(std::string_view text) { Assign(text); }
    SmallString(const SmallString& other) { Assign(other.View()); }
    SmallString& operator=(const SmallString& other);
    SmallString& operator=(const char* text);
    ~SmallString() { Release(); }

    const char* c_str() const { return IsHeap() ? m_Heap : m_Inline; }
    std::size_t length() const { return m_Length; }
    bool empty() const { return m_Length == 0; }
    std::string_view View() const { return std::string_view(c_str(), m_Length); }
    void clear();

    SmallString& Append(std::string_view text);
    SmallString& operator+=(const char* text) { return Append(text ? std::string_view(text) : std::string_view()); }
    SmallString& operator+=(const SmallString& other) { return Append(other.View()); }
    SmallString operator+(const SmallString& other) const { return SmallString(*this).Append(other.View()); }
    SmallString operator+(const char* text) const { return SmallString(*this) += text; }

    bool operator==(const SmallString& other) const { return View() == other.View(); }
    bool operator!=(const SmallString& other) const { return !(*this == other); }

    // Length first, then bytes as unsigned values.
    static int Compare(std::string_view a, std::string_view b);

    // Map ordering; also finds a key by a plain text without building a SmallString.
    struct Less {
        using is_transparent = void;
        bool operator()(const SmallString& a, const SmallString& b) const { return Compare(a.View(), b.View()) < 0; }
        bool operator()(const SmallString& a, std::string_view b) const { return Compare(a.View(), b) < 0; }
        bool operator()(std::string_view a, const SmallString& b) const { return Compare(a, b.View()) < 0; }
    };
    bool operator<(const SmallString& other) const { return Compare(View(), other.View()) < 0; }

private:
    bool IsHeap() const { return m_Length >= kInline; }
    void Assign(std::string_view text);
    void Release();

    uint16_t m_Length = 0;
    union {
        char m_Inline[kInline];
        char* m_Heap;
    };
};

} // namespace mluabind
