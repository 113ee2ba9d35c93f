#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zq::core {

// A handle to an attribute value interned for the whole process, holding one reference. Equal texts
// share one pooled std::string. An entry whose last reference goes stays pooled, so getting it back
// costs nothing, until a release finds more than 10 percent of a pool of over 4096 bytes
// unreferenced; that release sweeps every unreferenced entry. Main thread only.
class CSettingsRefCountedConstString {
public:
    // The empty text.
    CSettingsRefCountedConstString();
    CSettingsRefCountedConstString(const std::string& text);
    CSettingsRefCountedConstString(const char* text);
    CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other);
    ~CSettingsRefCountedConstString();

    CSettingsRefCountedConstString& operator=(const std::string& text);
    CSettingsRefCountedConstString& operator=(const char* text);
    CSettingsRefCountedConstString& operator=(const CSettingsRefCountedConstString& other);

    const std::string& Get() const { return m_Entry->first; }
    operator const std::string&() const { return m_Entry->first; }
    const char* c_str() const { return m_Entry->first.c_str(); }

    bool operator==(const CSettingsRefCountedConstString& other) const { return m_Entry == other.m_Entry; }
    bool operator!=(const CSettingsRefCountedConstString& other) const { return m_Entry != other.m_Entry; }
    bool operator<(const CSettingsRefCountedConstString& other) const { return Get() < other.Get(); }
    bool operator==(const std::string& text) const { return Get() == text; }
    bool operator!=(const std::string& text) const { return Get() != text; }
    bool operator<(const std::string& text) const { return Get() < text; }

    // Pool figures: the sum of length + 1 over all pooled entries, and over the referenced ones.
    static uint32_t GetTotalBytes();
    static uint32_t GetLiveBytes();

    using Map = std::map<std::string, uint32_t>;

private:
    static Map::iterator Find(const std::string& text);
    static Map::iterator FindText(const char* text);
    static void Acquire(Map::iterator entry);
    static void Release(Map::iterator entry);

    Map::iterator m_Entry;
};

} // namespace zq::core
