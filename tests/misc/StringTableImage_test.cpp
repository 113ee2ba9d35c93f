/*
 * Exercises the string table image's static checker, builder and 32-bit converter against blocks
 * laid out by hand. Block writes the little-endian layout byte by byte. Check runs the checker
 * over an exact-length copy. With32 overwrites one 32-bit field, so each refusal case damages one
 * rule of an otherwise good block. A null result from Check means the block was accepted; anything
 * else means it was refused.
 */
#include "engine/misc/StringTableImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using zq::misc::CStringTableImage;

namespace {

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// A block laid out by hand: header, entries, texts of 16-bit units each with its terminator.
std::string Block(uint32_t tag, const std::vector<std::pair<int32_t, std::u16string>>& strings)
{
    std::string out;
    Put32(out, tag);
    Put32(out, static_cast<uint32_t>(strings.size()));
    // Texts start right after the 8-byte header and the 8-byte entries. For the four kStrings
    // entries that is offset 40, then 52, 54 and 66, since each text takes two bytes per unit plus
    // a two-byte terminator.
    uint32_t offset = 8 + 8 * static_cast<uint32_t>(strings.size());
    for (const auto& [id, text] : strings) {
        Put32(out, static_cast<uint32_t>(id));
        Put32(out, offset);
        offset += 2 * static_cast<uint32_t>(text.size()) + 2;
    }
    for (const auto& [id, text] : strings) {
        for (char16_t unit : text)
            Put16(out, unit);
        Put16(out, 0);
    }
    return out;
}

const char* Check(const std::string& bytes, uint32_t tag = CStringTableImage::kTagUtf16)
{
    // Exactly as long as the bytes, so that a read past the end is caught by the sanitizer build.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    // An empty vector is passed as a null pointer with size 0, so the checker is also tried on
    // null input.
    return CStringTableImage::Check(copy.empty() ? nullptr : copy.data(), copy.size(), tag);
}

std::string With32(std::string bytes, size_t at, uint32_t v)
{
    std::string field;
    Put32(field, v);
    bytes.replace(at, 4, field);
    return bytes;
}

// The ids are already ascending, with a duplicate id 1 and an empty text, so the good block passes
// while each damaged one below breaks a single rule.
const std::vector<std::pair<int32_t, std::u16string>> kStrings = {{-4, u"minus"}, {1, u""}, {1, u"again"}, {30, u"ab"}};

} // namespace

TEST(StringTableImage, WellFormedBlocksPass)
{
    EXPECT_EQ(Check(Block(CStringTableImage::kTagUtf16, {})), nullptr);
    EXPECT_EQ(Check(Block(CStringTableImage::kTagUtf16, kStrings)), nullptr);
    EXPECT_EQ(Check(Block(CStringTableImage::kTagBindump, kStrings), CStringTableImage::kTagBindump), nullptr);
}

TEST(StringTableImage, DamagedBlocksAreRefused)
{
    const std::string good = Block(CStringTableImage::kTagUtf16, kStrings);
    // Texts begin at 40 for four entries. In the cases, offset 4 is the count, 12 + 8k is the
    // offset field of entry k, and 8 + 8*3 is the last entry's id. A count of 0x20000001 makes 8 +
    // 8 * count wrap round to 16 in 32 bits, and all ones wraps it to 0.
    const uint32_t texts = 8 + 8 * 4;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 7)},
        {"other tag", Block(CStringTableImage::kTagBindump, kStrings)},
        {"32-bit tag", Block(CStringTableImage::kTagUtf32, kStrings)},
        {"count past the end", With32(good, 4, 5)},
        {"count that wraps", With32(good, 4, 0x20000001)},
        {"count of all ones", With32(good, 4, 0xFFFFFFFF)},
        {"unsorted ids", With32(good, 8 + 8 * 3, 0)},
        {"first offset inside the entries", With32(good, 12, 8)},
        {"offset past the end", With32(good, 12 + 8, 0xFFFFFFF0)},
        {"odd offset", With32(good, 12 + 8, texts + 13)},
        {"overlapping texts", With32(good, 12 + 8 * 2, texts + 12)},
        {"truncated last text", good.substr(0, good.size() - 2)},
        {"odd trailing byte", good + std::string(1, '\0')},
        {"trailing unit", good + std::string(2, '\0')},
        {"count too small for the texts", With32(good, 4, 3)},
    };
    for (const auto& c : cases)
        EXPECT_NE(Check(c.bytes), nullptr) << c.what;
}

TEST(StringTableImage, BuildSortsStablyAndLaysTextsOutInEntryOrder)
{
    // The texts are already UTF-16LE bytes. Build must sort by id while keeping x ahead of y, and
    // must give the empty text a lone terminator.
    std::vector<CStringTableImage::Entry> entries = {
        {30, std::string("a\0b\0", 4)},
        {1, std::string("x\0", 2)},
        {-4, std::string()},
        {1, std::string("y\0", 2)},
    };
    std::vector<uint8_t> block;
    ASSERT_TRUE(CStringTableImage::Build(entries, block));
    const std::string expected = Block(CStringTableImage::kTagUtf16, {{-4, u""}, {1, u"x"}, {1, u"y"}, {30, u"ab"}});
    EXPECT_EQ(std::string(block.begin(), block.end()), expected);
    EXPECT_EQ(Check(expected), nullptr);
}

TEST(StringTableImage, Utf32ImageWidensEveryUnitOnItsOwn)
{
    // U+1F3B2 is the surrogate pair D83C DFB2: two 32-bit units, not combined.
    const std::string block = Block(CStringTableImage::kTagUtf16, {{2, u"A\U0001F3B2"}, {9, u"z"}});
    std::vector<uint8_t> image;
    ASSERT_TRUE(CStringTableImage::ToUtf32(reinterpret_cast<const uint8_t*>(block.data()), block.size(), image));

    std::string expected;
    Put32(expected, CStringTableImage::kTagUtf32);
    Put32(expected, 2);
    Put32(expected, 2);
    // In the 32-bit image each unit takes four bytes, so texts begin at 8 + 2*8 = 24. The first
    // text's three units plus its terminator take 16 bytes, so the second text starts at 40.
    Put32(expected, 24);
    Put32(expected, 9);
    Put32(expected, 24 + 16);
    for (uint32_t unit : {0x41u, 0xD83Cu, 0xDFB2u, 0u, 0x7Au, 0u})
        Put32(expected, unit);
    EXPECT_EQ(std::string(image.begin(), image.end()), expected);
}
