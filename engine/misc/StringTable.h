#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zq::misc {

// The localized texts, looked up by numeric id. Texts refer to them as a dollar sign and decimal
// digits ("$123"); "$$" stands for one dollar sign.
//
// The table is a block in the layout of CStringTableImage, loaded from the pack's binary images or
// built from "properties/strings.xml". The block is kept byte for byte (SaveBinaryImages writes it
// back as it is); the texts are served from a wide copy made when it is loaded. Main thread only.
class CStringTable {
public:
    // The table of the game, empty until Load.
    static CStringTable& Instance();

    CStringTable() = default;
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // "properties/strings.bindump", else "properties/strings.xml.bin_utf16le", else
    // "properties/strings.xml", through the resource pack. An image that fails its checks gives the
    // "Error" box and the XML is used instead. Replaces what was loaded before.
    void Load();

    // Takes a copy of a block in the 16-bit layout when it passes the checks with that tag; otherwise
    // logs why and leaves the table empty.
    bool LoadImage(const uint8_t* data, std::size_t size, uint32_t tag);
    // For tests: called in LoadImage between taking the lent bytes and checking what was taken, where
    // another writer of the file may change them. Null for none.
    static void SetTakenHookForTests(std::function<void()> hook);
    // Builds the table from a strings.xml text: every element with an "id" attribute (any case) and
    // text of its own gives one string. False, keeping the strings read before the fault, when the
    // XML parser refuses the text.
    bool BuildFromXml(const char* text, std::size_t length);

    // The string with that id, or "String \"$<id>\" has not found!" in a buffer the next miss reuses.
    const wchar_t* GetString(int id) const;

    // The text with every reference replaced by its string. A '$' that no digit follows refers to
    // string 0; a number too large for an int reads as the largest int.
    std::wstring FormatByStringsID(const std::wstring& text) const;
    // From the ANSI code page.
    std::wstring FormatByStringsID(const std::string& text) const;
    // Null gives the empty text.
    std::wstring FormatByStringsID(const char* text) const;

    // Writes the block unchanged to "strings.xml.bin_utf16le" and its 32-bit image to
    // "strings.xml.bin_utf32le" in the current folder. False when nothing is loaded or a file could
    // not be written (logged).
    bool SaveBinaryImages() const;

    bool IsLoaded() const { return !m_Block.empty(); }
    // Built from XML rather than loaded from an image.
    bool IsBuilt() const { return m_Built; }
    uint32_t GetCount() const { return static_cast<uint32_t>(m_Index.size()); }
    const std::vector<uint8_t>& GetBlock() const { return m_Block; }

private:
    void Clear();
    // Takes the checked block and makes the wide copy of its texts.
    void Adopt(std::vector<uint8_t> block, bool built);

    std::vector<uint8_t> m_Block;
    bool m_Built = false;
    // (id, index of the text in m_Texts), in the block's order.
    std::vector<std::pair<int32_t, uint32_t>> m_Index;
    std::vector<wchar_t> m_Texts;
};

} // namespace zq::misc
