#pragma once

// One input of the string table fuzz target. Shared with the ordinary tests, which replay the inputs
// kept under tests/data/string_table/ through it.

#include "engine/misc/StringTable.h"
#include "engine/misc/StringTableImage.h"
#include "engine/misc/TextConvert.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zqfuzz {

inline volatile uint32_t g_StringTableSink = 0;

inline void TouchText(const wchar_t* text)
{
    uint32_t sum = 0;
    for (; *text; ++text)
        sum += static_cast<uint32_t>(*text);
    g_StringTableSink = g_StringTableSink + sum;
}

// A table that took the bytes must serve every entry's text as the image holds it, and its 32-bit
// image must have the same entries.
inline void CheckLoadedTable(const zq::misc::CStringTable& table)
{
    using zq::misc::CStringTableImage;
    const std::vector<uint8_t>& block = table.GetBlock();
    const uint32_t count = CStringTableImage::GetCount(block.data());
    if (count != table.GetCount())
        std::abort();
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t id = CStringTableImage::GetId(block.data(), i);
        const wchar_t* text = table.GetString(id);
        TouchText(text);
        // With equal ids the first is served; its text must then be the one at the first of them.
        uint32_t first = i;
        while (first > 0 && CStringTableImage::GetId(block.data(), first - 1) == id)
            --first;
        const uint32_t begin = CStringTableImage::GetOffset(block.data(), first);
        const uint32_t end = first + 1 < count ? CStringTableImage::GetOffset(block.data(), first + 1)
                                               : static_cast<uint32_t>(block.size());
        const std::wstring expected = zq::misc::Utf16LeToWide(
            std::string(reinterpret_cast<const char*>(block.data()) + begin, end - begin - 2));
        if (expected != text)
            std::abort();
    }
    std::vector<uint8_t> image;
    if (!CStringTableImage::ToUtf32(block.data(), block.size(), image))
        std::abort();
    if (CStringTableImage::GetCount(image.data()) != count || image.size() != 2 * block.size() - 8 - 8 * size_t(count))
        std::abort();
    TouchText(table.FormatByStringsID(std::wstring(L"$0 $1$2 $$ $99999999999 $")).c_str());
}

// Loads the bytes as an image under both accepted tags, then reads them as strings.xml. Returns the
// tag that took them, or 0. Any memory fault or broken promise aborts.
inline uint32_t CheckStringTableInput(const uint8_t* data, std::size_t size)
{
    using zq::misc::CStringTable;
    using zq::misc::CStringTableImage;
    const auto copy = ExactCopy<uint8_t>(data, size);

    uint32_t taken = 0;
    for (const uint32_t tag : {CStringTableImage::kTagUtf16, CStringTableImage::kTagBindump}) {
        CStringTable table;
        if (!table.LoadImage(copy.get(), size, tag))
            continue;
        if (taken || table.GetBlock() != std::vector<uint8_t>(copy.get(), copy.get() + size))
            std::abort();
        taken = tag;
        CheckLoadedTable(table);
    }

    // Whatever the XML gives, the table built from it is a well-formed image.
    CStringTable built;
    built.BuildFromXml(reinterpret_cast<const char*>(copy.get()), size);
    if (built.IsLoaded()) {
        const std::vector<uint8_t>& block = built.GetBlock();
        if (CStringTableImage::Check(block.data(), block.size(), CStringTableImage::kTagUtf16))
            std::abort();
        CheckLoadedTable(built);
    }
    return taken;
}

} // namespace zqfuzz
