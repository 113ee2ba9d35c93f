/*
 * Loads the wide texts the game shows, numbered by integer id. Load tries the pack's binary images
 * (bindump, then the UTF-16 image), each checked as a private copy, and otherwise parses
 * strings.xml: its id attributes and element texts become entries that CStringTableImage::Build
 * turns into an image. Either path ends in Adopt, which keeps the image block and decodes every
 * entry into one NUL-separated wide buffer with an id/offset index that GetString searches.
 * FormatByStringsID expands $id references through GetString, and SaveBinaryImages writes the held
 * block as it stands plus a UTF-32 conversion.
 */
#include "engine/misc/StringTable.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/misc/FormatWide.h"
#include "engine/misc/StringTableImage.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlParser.h"
#include "engine/platform/sys/AtomicFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace zq::misc {

namespace {

constexpr const char* kChannel = "StringTable";
constexpr const char* kBindumpPath = "properties/strings.bindump";
constexpr const char* kUtf16Path = "properties/strings.xml.bin_utf16le";
constexpr const char* kXmlPath = "properties/strings.xml";
constexpr std::size_t kMaxIdText = 88;
// Size of the not-found message buffer, its terminator included.
constexpr std::size_t kNotFoundCapacity = 255;

// State carried across parser callbacks: an id attribute sets pending, and the next element text
// takes that id.
struct XmlReader {
    std::vector<CStringTableImage::Entry> entries;
    bool pending = false;
    int32_t id = 0;
};

void OnAttribute(void* user, XmlElementRecord*, int, const XmlSlice& name, const XmlSlice& value, bool)
{
    // Only an attribute named id, in any letter case, is read; all others are ignored.
    if (name.length != 2 || strncasecmp(name.data, "id", 2) != 0)
        return;
    XmlReader& reader = *static_cast<XmlReader*>(user);
    // As atoi reads the first 88 characters: digits after white space and a sign, the rest ignored.
    // A number out of range gives the nearest int, as a too long reference in a text does.
    char digits[kMaxIdText + 1];
    // The value is not terminated, so at most 88 characters are copied into a terminated buffer
    // for strtol.
    const std::size_t length = std::min(static_cast<std::size_t>(value.length), kMaxIdText);
    std::memcpy(digits, value.data, length);
    digits[length] = '\0';
    // Whether long is 32 or 64 bits, a number such as 99999999999 ends as INT32_MAX.
    reader.id = static_cast<int32_t>(std::clamp<long>(std::strtol(digits, nullptr, 10), INT32_MIN, INT32_MAX));
    reader.pending = true;
}

void OnText(void* user, XmlElementRecord* records, int depth, bool)
{
    XmlReader& reader = *static_cast<XmlReader*>(user);
    // Text with no id before it is skipped; an id with no text stays pending for the next text.
    if (!reader.pending)
        return;
    const XmlElementRecord& record = records[depth];
    // UTF-8 goes to wide, then to UTF-16LE bytes, the form the image stores.
    const std::string utf8(record.text, static_cast<std::size_t>(record.textLength));
    reader.entries.push_back({reader.id, WideToUtf16Le(Utf8ToWide(utf8))});
    reader.pending = false;
}

bool WriteImage(const char* path, const std::vector<uint8_t>& bytes)
{
    // WriteWhole returns an error code that is 0 on success, or one that strerror describes.
    const int error = platform::AtomicFile::WriteWhole(path, bytes.data(), bytes.size());
    if (error == 0)
        return true;
    diag::CLog::Instance().Print(kChannel, diag::LogError, "Cannot write %s: %s", path, std::strerror(error));
    return false;
}

std::function<void()>& TakenHook()
{
    // Empty unless a test sets it.
    static std::function<void()> hook;
    return hook;
}

} // namespace

CStringTable& CStringTable::Instance()
{
    // Texts handed out stay valid to the end of the process.
    static CStringTable* table = new CStringTable;
    return *table;
}

void CStringTable::Clear()
{
    m_Block.clear();
    m_Built = false;
    m_Index.clear();
    m_Texts.clear();
}

void CStringTable::Adopt(std::vector<uint8_t> block, bool built)
{
    // Every loader clears first, so a failed load leaves an empty table rather than a mix.
    Clear();
    // The block is already checked (LoadImage) or built (BuildFromXml), so its count and offsets
    // are taken as they stand.
    const uint32_t count = CStringTableImage::GetCount(block.data());
    m_Index.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t begin = CStringTableImage::GetOffset(block.data(), i);
        // An entry ends where the next begins; the last one ends at the end of the block.
        const uint32_t end = i + 1 < count ? CStringTableImage::GetOffset(block.data(), i + 1)
                                           : static_cast<uint32_t>(block.size());
        // Without the terminator; the wide copy gets its own.
        const std::wstring text =
            Utf16LeToWide(std::string(reinterpret_cast<const char*>(block.data()) + begin, end - begin - 2));
        // The offset is taken before the text is appended, so it points at this text's first
        // character.
        m_Index.emplace_back(CStringTableImage::GetId(block.data(), i), static_cast<uint32_t>(m_Texts.size()));
        m_Texts.insert(m_Texts.end(), text.begin(), text.end());
        m_Texts.push_back(L'\0');
    }
    // The block is kept so SaveBinaryImages can write it again.
    m_Block = std::move(block);
    m_Built = built;
}

void CStringTable::SetTakenHookForTests(std::function<void()> hook)
{
    TakenHook() = std::move(hook);
}

bool CStringTable::LoadImage(const uint8_t* data, std::size_t size, uint32_t tag)
{
    Clear();
    // Copied, then the copy checked: the bytes lent may change after a check of them, the copy not.
    std::vector<uint8_t> block(data, data + (data ? size : 0));
    // The hook runs between the copy and the check, so a test can alter the lent bytes and see
    // that the copy is unaffected.
    if (const std::function<void()>& hook = TakenHook())
        hook();
    // Check returns a description of the fault, or null for a usable image.
    if (const char* fault = CStringTableImage::Check(block.data(), block.size(), tag)) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "String table image refused: %s", fault);
        return false;
    }
    Adopt(std::move(block), false);
    return true;
}

bool CStringTable::BuildFromXml(const char* text, std::size_t length)
{
    Clear();
    XmlReader reader;
    // The parse result is kept and building goes on, so entries read before a parse error are
    // still adopted; false then reports a partial table.
    const bool parsed = CXmlParser::Parse(text, length, &reader, nullptr, OnAttribute, nullptr, nullptr, OnText);
    std::vector<uint8_t> block;
    // On failure the table stays cleared.
    if (!CStringTableImage::Build(reader.entries, block)) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "String table of %zu strings is too large",
                                     reader.entries.size());
        return false;
    }
    Adopt(std::move(block), true);
    return parsed;
}

void CStringTable::Load()
{
    Clear();
    core::CGamePack& pack = core::CGamePack::Instance();
    std::size_t size = 0;
    const char* path = kBindumpPath;
    uint32_t tag = CStringTableImage::kTagBindump;
    const uint8_t* data = pack.GetFileData(path, &size);
    if (!data) {
        path = kUtf16Path;
        tag = CStringTableImage::kTagUtf16;
        data = pack.GetFileData(path, &size);
    }
    if (data) {
        // A copy is kept, so the pack's bytes go back at once.
        const bool loaded = LoadImage(data, size, tag);
        // The pack's bytes go back whether or not the image was taken.
        pack.ReleaseFileData(data);
        if (loaded)
            return;
        diag::CLog::Instance().Print(kChannel, diag::LogError, "%s is not used", path);
        // After a refused image, loading falls through to the XML.
        diag::message::ShowA("Error", "strings.bindump is corrupted or contains wrong encoding.");
    }

    data = pack.GetFileData(kXmlPath, &size);
    if (!data) {
        // With no source at all, the table stays empty.
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Failed to load StringTable data");
        return;
    }
    if (!BuildFromXml(reinterpret_cast<const char*>(data), size)) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "%s is malformed: %u strings read", kXmlPath,
                                     GetCount());
    }
    pack.ReleaseFileData(data);
}

const wchar_t* CStringTable::GetString(int id) const
{
    // lower_bound relies on m_Index ascending by id, in the order Adopt copied from the image.
    const auto at = std::lower_bound(m_Index.begin(), m_Index.end(), id,
                                     [](const std::pair<int32_t, uint32_t>& entry, int key) { return entry.first < key; });
    if (at != m_Index.end() && at->first == id)
        return m_Texts.data() + at->second;
    // One static buffer, overwritten for the next missing id: a returned pointer stays valid, but
    // its text can change.
    static wchar_t notFound[kNotFoundCapacity];
    FormatWide(notFound, kNotFoundCapacity, L"String \"$%i\" has not found!", id);
    return notFound;
}

std::wstring CStringTable::FormatByStringsID(const std::wstring& text) const
{
    std::wstring out;
    out.reserve(text.size());
    bool reading = false;
    int value = 0;
    // A $ starts a reference and its digits run until a non-digit, while $$ is a literal $. So
    // "a$12b" gives "a", the text of 12, then "b", and "$x" gives the text of 0, then "x".
    for (std::size_t i = 0; i < text.size();) {
        const wchar_t c = text[i];
        if (reading) {
            if (c >= L'0' && c <= L'9') {
                const int digit = static_cast<int>(c - L'0');
                // A run of digits too long for an int would overflow; it names no string anyway.
                value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
                ++i;
                continue;
            }
            out += GetString(value);
            reading = false;
            // i is not advanced, so the character that ended the digits is handled as plain text,
            // or as a new $.
            continue; // the character is looked at again
        }
        if (c != L'$') {
            out += c;
            ++i;
        } else if (i + 1 < text.size() && text[i + 1] == L'$') {
            out += L'$';
            i += 2;
        } else {
            reading = true;
            value = 0;
            ++i;
        }
    }
    // A reference at the very end of the text is still expanded.
    if (reading)
        out += GetString(value);
    return out;
}

std::wstring CStringTable::FormatByStringsID(const std::string& text) const
{
    return FormatByStringsID(AnsiToWide(text));
}

std::wstring CStringTable::FormatByStringsID(const char* text) const
{
    // A null text gives an empty result.
    return text ? FormatByStringsID(std::string(text)) : std::wstring();
}

bool CStringTable::SaveBinaryImages() const
{
    if (!IsLoaded())
        return false;
    // Bare file names, without the properties/ directory of the pack paths.
    bool ok = WriteImage("strings.xml.bin_utf16le", m_Block);
    std::vector<uint8_t> image;
    if (CStringTableImage::ToUtf32(m_Block.data(), m_Block.size(), image)) {
        // The write is evaluated before ok, so the second file is attempted even when the first
        // failed.
        ok = WriteImage("strings.xml.bin_utf32le", image) && ok;
    } else {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "strings.xml.bin_utf32le would be too large");
        ok = false;
    }
    return ok;
}

} // namespace zq::misc
