/*
 * Tests the fixed-capacity string template. Its memory image holds a 16-bit length, capacity and
 * hash ahead of the characters. It uses a 16-bit hash in which a stored 0 means none has been
 * computed yet. Equality lets the hashes decide before the text is compared. Editing calls cut any
 * text to capacity minus one and mostly drop the stored hash. The tests also cover ordering by
 * unsigned characters, find, Fits and IsValid. Image copies an object's bytes so a test can read
 * or damage its fields directly.
 */
#include "engine/misc/String.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <new>
#include <string>

namespace {

using Name = zq::String<char, 24>;
using WName = zq::String<wchar_t, 28>;

template <typename S>
std::array<unsigned char, sizeof(S)> Image(const S& s)
{
    std::array<unsigned char, sizeof(S)> bytes{};
    std::memcpy(bytes.data(), &s, sizeof(S));
    return bytes;
}

// Reads a little-endian 16-bit field from the image.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

} // namespace

TEST(String, SizesOfTheInstances)
{
    // Each size is 8 bytes of fields plus the capacity in characters, with no padding.
    EXPECT_EQ(sizeof(zq::String<char, 24>), 32u);
    EXPECT_EQ(sizeof(zq::String<char, 32>), 40u);
    EXPECT_EQ(sizeof(zq::String<char, 40>), 48u);
    EXPECT_EQ(sizeof(zq::String<char, 56>), 64u);
    EXPECT_EQ(sizeof(zq::String<char, 88>), 96u);
    EXPECT_EQ(sizeof(zq::String<char, 112>), 120u);
    EXPECT_EQ(sizeof(zq::String<char, 120>), 128u);
    // wchar_t is four bytes here.
    EXPECT_EQ(sizeof(zq::String<wchar_t, 28>), 8u + 28u * 4u);
    EXPECT_EQ(sizeof(zq::String<wchar_t, 60>), 8u + 60u * 4u);
    EXPECT_EQ(sizeof(zq::String<wchar_t, 124>), 8u + 124u * 4u);
}

TEST(String, MemoryImageHasFieldsInOrderAndZerosBehindTheText)
{
    Name s("abcdef");
    s.Assign("abc"); // the old, longer text must not linger behind the terminator
    s.ComputeHash();
    const auto bytes = Image(s);
    // Bytes 0-1 hold the length, 2-3 the capacity, 4-5 the hash, and 6-7 stay zero. The text
    // starts at byte 8, and from byte 11 on, the terminator and every byte after it are zero.
    EXPECT_EQ(U16(&bytes[0]), 3);
    EXPECT_EQ(U16(&bytes[2]), 24);
    EXPECT_EQ(U16(&bytes[4]), 0xB193);
    EXPECT_EQ(U16(&bytes[6]), 0);
    EXPECT_EQ(std::memcmp(&bytes[8], "abc", 3), 0);
    for (size_t i = 11; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(s.capacity(), 24u);

    // Erase and Resize keep the tail clean too.
    Name t("abcdef");
    // Erase takes a start and an end index, so "abcdef" becomes "aef" and Resize then leaves "a";
    // every byte from 9 on must be zero.
    t.Erase(1, 4);
    t.Resize(1);
    const auto tail = Image(t);
    for (size_t i = 9; i < tail.size(); ++i)
        EXPECT_EQ(tail[i], 0) << "byte " << i;
}

TEST(String, HashVectors)
{
    struct Case {
        const char* text;
        uint16_t hash;
    };
    // The text is read as 16-bit little-endian units; each step rotates the hash right by one bit
    // and adds the unit. For "abc", rotr(0x6261) = 0xB130, and adding 0x0063 gives 0xB193. A
    // computed 0, as for the empty text, is stored as 1, since 0 means no hash.
    const Case narrow[] = {
        {"", 1},
        {"a", 0x0061},
        {"ab", 0x6261},
        {"abc", 0xB193},
        // Units 0x4241 then 0x5EE0: rotr(0x4241) + 0x5EE0 = 0x10000, a computed 0.
        {"AB\xE0^", 1},
    };
    for (const Case& c : narrow) {
        Name s(c.text);
        EXPECT_EQ(s.hash(), 0) << c.text;
        EXPECT_EQ(s.ComputeHash(), c.hash) << c.text;
        EXPECT_EQ(s.hash(), c.hash) << c.text;
    }

    struct WideCase {
        const wchar_t* text;
        uint16_t hash;
    };
    const wchar_t high[] = {static_cast<wchar_t>(0x10061), 0};
    // Wide characters are one unit each: 0x61 rotated is 0x8030, plus 0x62 is 0x8092, which
    // rotates to 0x4049, and plus 0x63 gives 0x40AC.
    const WideCase wide[] = {
        {L"", 1},
        {L"a", 0x0061},
        {L"abc", 0x40AC},
        {high, 0x0061},        // only the low 16 bits of a character count
        {L"\x0002\xFFFF", 1},  // rotr(2) + 0xFFFF = 0x10000
    };
    for (const WideCase& c : wide) {
        WName s(c.text);
        EXPECT_EQ(s.ComputeHash(), c.hash) << static_cast<uint32_t>(c.text[0]);
    }
}

TEST(String, EqualityComputesAndStoresBothHashes)
{
    Name a("abc"), b("abc");
    ASSERT_EQ(a.hash(), 0);
    ASSERT_EQ(b.hash(), 0);
    // Comparing fills in the hash on each side that lacked one.
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), 0xB193);
    EXPECT_EQ(b.hash(), 0xB193);

    // Works on const operands and across capacities.
    const Name c("abc");
    const zq::String<char, 88> d("abc");
    // Hashes are stored even through const operands and between strings of different capacities.
    EXPECT_TRUE(c == d);
    EXPECT_EQ(c.hash(), 0xB193);
    EXPECT_EQ(d.hash(), 0xB193);

    EXPECT_TRUE(Name() == Name());
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE(a != "abd");
    EXPECT_TRUE(a != Name("abcd"));
}

TEST(String, EqualityDecidesOnHashesBeforeText)
{
    Name abc("abc"), abd("abd");
    EXPECT_FALSE(abc == abd);
    EXPECT_NE(abc.hash(), abd.hash());

    // A stale stored hash decides even when the texts agree: why readers recompute hashes.
    Name stale("abc");
    stale.ComputeHash();
    auto bytes = Image(stale);
    // Bytes 4-5 get the hash 0x1234, which "abc" does not have.
    bytes[4] = 0x34;
    bytes[5] = 0x12;
    std::memcpy(static_cast<void*>(&stale), bytes.data(), bytes.size());
    EXPECT_FALSE(stale == abc);
    stale.ComputeHash();
    EXPECT_TRUE(stale == abc);

    // Equal lengths and hashes but different texts: the text comparison decides.
    Name x("abcd"), y("cbbd");
    // Both come to 0x1593: 0xB130 + 0x6463 and 0xB131 + 0x6462 each give 0x11593, which is cut to
    // 16 bits.
    ASSERT_EQ(x.ComputeHash(), y.ComputeHash());
    EXPECT_FALSE(x == y);
}

TEST(String, CompareIsStrcmpOnUnsignedCharacters)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    // 0xE9 sorts above 'z' (0x7A) only when characters compare as unsigned.
    const Case cases[] = {
        {"ab", "abc", -1}, {"abc", "ab", 1}, {"abc", "abc", 0}, {"abc", "b", -1},
        {"", "", 0},       {"", "a", -1},    {"\xE9", "z", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Name(c.a).Compare(c.b), c.result) << c.a << " vs " << c.b;
        EXPECT_EQ(Name(c.a).Compare(zq::String<char, 88>(c.b)), c.result) << c.a << " vs " << c.b;
    }

    // Wide characters compare unsigned as well, unlike wcscmp on a signed wchar_t.
    const wchar_t top[] = {static_cast<wchar_t>(0x80000000u), 0};
    // 0x80000000 would be negative as a signed wchar_t, yet here it sorts above 'z'.
    EXPECT_EQ(WName(top).Compare(L"z"), 1);
    EXPECT_EQ(WName(L"\xE9").Compare(L"z"), 1);
    EXPECT_EQ(WName(L"ab").Compare(WName(L"abc")), -1);

    Name ab("ab"), abc("abc"), b("b");
    EXPECT_TRUE(ab < abc && abc < b);
    EXPECT_TRUE(ab <= ab && ab <= abc);
    EXPECT_TRUE(b > abc && !(ab > ab));
}

TEST(String, AssignAndAppendHashRules)
{
    Name target("xyz");
    target.ComputeHash();
    Name unhashed("abc");
    // Assigning from another string copies its stored hash, which is 0 here since none was
    // computed; assigning a plain text or appending leaves the hash at 0.
    target.Assign(unhashed);
    EXPECT_STREQ(target.c_str(), "abc");
    EXPECT_EQ(target.hash(), 0);

    Name hashed("abc");
    hashed.ComputeHash();
    target.Assign(hashed);
    EXPECT_EQ(target.hash(), 0xB193);

    target.Assign("abc");
    EXPECT_EQ(target.hash(), 0);

    target.ComputeHash();
    target.Append(hashed);
    EXPECT_STREQ(target.c_str(), "abcabc");
    EXPECT_EQ(target.hash(), 0);

    // A hash copied from a longer string that had to be cut would be wrong.
    zq::String<char, 88> longName(std::string(40, 'n').c_str());
    longName.ComputeHash();
    target.Assign(longName);
    // The 40 characters are cut to 23, one below the capacity of 24, so the source's hash cannot
    // be copied.
    EXPECT_EQ(target.length(), 23u);
    EXPECT_EQ(target.hash(), 0);
}

TEST(String, EditingOperations)
{
    struct Case {
        const char* name;
        const char* start;
        std::function<void(Name&)> edit;
        const char* expected;
        bool keepsHash;
    };
    // Erase takes a start and an end, while Assign from a string takes a start and a count; both
    // are clamped to the source.
    const Name source("abcdef");
    const Case cases[] = {
        {"resize shrinks", "abcd", [](Name& s) { s.Resize(2); }, "ab", false},
        {"resize grows with fill", "ab", [](Name& s) { s.Resize(5, 'x'); }, "abxxx", false},
        {"resize to the length", "ab", [](Name& s) { s.Resize(2, 'x'); }, "ab", true},
        {"resize past the capacity", "ab", [](Name& s) { s.Resize(100, 'x'); }, "abxxxxxxxxxxxxxxxxxxxxx", false},
        {"erase", "abcde", [](Name& s) { s.Erase(1, 3); }, "ade", false},
        {"erase empty range", "abcde", [](Name& s) { s.Erase(2, 2); }, "abcde", true},
        {"erase reversed range", "abcde", [](Name& s) { s.Erase(3, 1); }, "abcde", true},
        {"erase to past the end", "abcde", [](Name& s) { s.Erase(2, 100); }, "ab", false},
        {"erase from past the end", "abcde", [](Name& s) { s.Erase(10, 12); }, "abcde", true},
        {"assign range", "", [&](Name& s) { s.Assign(source, 2, 3); }, "cde", false},
        {"assign range cut to the source", "", [&](Name& s) { s.Assign(source, 4, 10); }, "ef", false},
        {"assign range past the source", "xy", [&](Name& s) { s.Assign(source, 10, 2); }, "", false},
        {"assign range of itself", "abcdef", [](Name& s) { s.Assign(s, 1, 2); }, "bc", false},
        {"append own text", "abc", [](Name& s) { s.Append(s.c_str()); }, "abcabc", false},
        {"append null", "abc", [](Name& s) { s.Append(nullptr); }, "abc", false},
        {"clear", "abc", [](Name& s) { s.clear(); }, "", false},
    };
    for (const Case& c : cases) {
        Name s(c.start);
        // Each string starts with a hash, so the test can see whether the edit kept it or dropped
        // it.
        s.ComputeHash();
        c.edit(s);
        EXPECT_STREQ(s.c_str(), c.expected) << c.name;
        EXPECT_EQ(s.length(), std::strlen(c.expected)) << c.name;
        EXPECT_EQ(s.empty(), *c.expected == 0) << c.name;
        // Every edit drops the cached hash; a resize or erase that does nothing keeps it.
        EXPECT_EQ(s.hash() != 0, c.keepsHash) << c.name;
    }

    // Growing without a fill leaves NULs inside the length.
    Name grown("ab");
    // Resizing to 4 without a fill gives length 4 with a NUL right after "ab", so c_str() stops
    // early.
    grown.Resize(4);
    EXPECT_EQ(grown.length(), 4u);
    EXPECT_EQ(grown.c_str()[2], '\0');

    // Exactly count characters from a pointer.
    EXPECT_STREQ(Name("abcdef", 3).c_str(), "abc");
}

TEST(String, Find)
{
    struct Case {
        const char* text;
        const char* needle;
        size_t start;
        int result;
    };
    // find returns the index or -1. An empty needle matches at the length itself, but a start past
    // the length gives -1 even for an empty needle.
    const Case cases[] = {
        {"abcb", "b", 0, 1},  {"abcb", "b", 2, 3},  {"abcb", "x", 0, -1}, {"abcb", "cb", 0, 2},
        {"abcb", "b", 4, -1}, {"abcb", "", 4, 4},   {"abcb", "b", 10, -1}, {"abcb", "", 10, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(c.text).find(c.needle, c.start), c.result) << c.text << " " << c.needle << " " << c.start;
    EXPECT_EQ(Name("abc").find(nullptr), -1);
    EXPECT_EQ(WName(L"abcb").find(L"b", 2), 3);
    EXPECT_EQ(WName(L"abcb").find(L"x"), -1);
}

TEST(String, TextsLongerThanTheCapacityAreCutWithoutOverrun)
{
    // The string followed by guard bytes inside one object, so a write past the string shows.
    struct Guarded {
        Name s;
        unsigned char guard[32];
    };
    const std::string longText(100, 'q');
    const zq::String<char, 88> longName(longText.c_str());
    // The constructor cases rebuild the string in place with placement new over the existing
    // object.
    const struct {
        const char* name;
        std::function<void(Name*)> build;
    } cases[] = {
        {"constructor", [&](Name* s) { new (s) Name(longText.c_str()); }},
        {"constructor with count", [&](Name* s) { new (s) Name(longText.c_str(), 100); }},
        {"assign text", [&](Name* s) { s->Assign(longText.c_str()); }},
        {"assign string", [&](Name* s) { s->Assign(longName); }},
        {"assign range", [&](Name* s) { s->Assign(longName, 10, 70); }},
        {"append text", [&](Name* s) { s->Assign("qqqqqqqqqqqqqqqqqqqq"); s->Append(longText.c_str()); }},
        {"append string", [&](Name* s) { s->Assign("qqqqqqqqqqqqqqqqqqqq"); s->Append(longName); }},
        {"resize", [&](Name* s) { s->Assign("qqq"); s->Resize(1000, 'q'); }},
    };
    for (const auto& c : cases) {
        Guarded g;
        // Every guard byte is set to 0xA5, so any write past the 32 bytes of Name changes one.
        std::memset(g.guard, 0xA5, sizeof(g.guard));
        c.build(&g.s);
        // Every path cuts the text to 23 characters and puts the terminator at index 23.
        EXPECT_EQ(g.s.length(), 23u) << c.name;
        EXPECT_EQ(g.s.c_str()[23], '\0') << c.name;
        EXPECT_EQ(std::string(g.s.c_str()), longText.substr(0, 23)) << c.name;
        for (unsigned char b : g.guard)
            ASSERT_EQ(b, 0xA5) << c.name;
    }
}

TEST(String, FitsTellsWhetherATextIsStoredWhole)
{
    const std::string fits(23, 'k'), tooLong(24, 'k');
    // A text fits when it has at most 23 characters, one under the capacity. A null text fits, and
    // a count limits how many characters are measured.
    EXPECT_TRUE(Name::Fits(fits.c_str()));
    EXPECT_FALSE(Name::Fits(tooLong.c_str()));
    EXPECT_TRUE(Name::Fits(nullptr));
    EXPECT_TRUE(Name::Fits(tooLong.c_str(), 23));
    EXPECT_FALSE(Name::Fits(fits.c_str(), 24));

    const std::wstring wideFits(27, L'k'), wideTooLong(28, L'k');
    EXPECT_TRUE(WName::Fits(wideFits.c_str()));
    EXPECT_FALSE(WName::Fits(wideTooLong.c_str()));

    // Two keys that differ only past the capacity are cut to the same text.
    EXPECT_TRUE(Name((fits + "a").c_str()) == Name((fits + "b").c_str()));
}

TEST(String, IsValidChecksAnImageFromOutside)
{
    Name s("abc");
    EXPECT_TRUE(s.IsValid());
    auto bytes = Image(s);
    // IsValid refuses a length equal to the capacity, since that leaves no room for the
    // terminator.
    bytes[0] = 24; // length at the capacity
    std::memcpy(static_cast<void*>(&s), bytes.data(), bytes.size());
    EXPECT_FALSE(s.IsValid());
    // With a length of 2, the character at index 2 is 'c' rather than a terminator, so the image
    // is refused.
    bytes[0] = 2; // no terminator at the length
    std::memcpy(static_cast<void*>(&s), bytes.data(), bytes.size());
    EXPECT_FALSE(s.IsValid());
}
