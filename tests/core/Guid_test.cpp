/*
 * Checks the GUID text helpers. CreateGUIDString must give 32 lower-case hex digits that carry the
 * version and variant bits of a random version-4 GUID, stay distinct over 2000 calls and live in
 * one reused buffer. GUIDToString must zero-pad every field, so that different GUIDs never give
 * the same text.
 */
#include "engine/core/Guid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using namespace zq::core;

TEST(Guid, TextsAreThirtyTwoLowerCaseHexDigitsOfARandomGuid)
{
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string text = CreateGUIDString();
        ASSERT_EQ(text.size(), 32u) << text;
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        // Index 12 is the first digit of the third field, after 8 + 4 digits, which is where the
        // version nibble sits.
        EXPECT_EQ(text[12], '4') << text;                                     // version 4
        // Index 16 is the high nibble of the first byte of the last field; 8, 9, a or b means its
        // top two bits are 10.
        EXPECT_NE(std::string("89ab").find(text[16]), std::string::npos) << text;  // standard variant
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 2000u);

    // One buffer, overwritten by the next call.
    const char* first = CreateGUIDString();
    const std::string kept = first;
    // This compares pointers: the second call returns the same address, and the text behind it has
    // now changed.
    EXPECT_EQ(CreateGUIDString(), first);
    EXPECT_NE(std::string(first), kept);
}

TEST(Guid, LeadingZerosAreWrittenSoThatTextsNeverCollide)
{
    struct Case {
        GUID guid;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}, "00000000000000000000000000000000"},
        {{0x1, 0x23, 0x4, {0x5, 0, 0, 0, 0, 0, 0, 0xa}}, "0000000100230004050000000000000a"},
        {{0xdeadbeef, 0xcafe, 0x4abc, {0x8f, 0xff, 1, 2, 3, 4, 5, 0xa6}}, "deadbeefcafe4abc8fff0102030405a6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUIDToString(c.guid), c.text);

    // Without the zeros both of these would read "123" followed by the same digits.
    const GUID a = {0x1, 0x23, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    const GUID b = {0x12, 0x3, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    EXPECT_NE(GUIDToString(a), GUIDToString(b));
}
