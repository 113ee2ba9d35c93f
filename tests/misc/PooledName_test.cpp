/*
 * Checks the interned name: a name built from a fixed string refers to one pooled copy per
 * distinct text, so equal texts share an address. The pooled copy is sized to its text and aligned
 * like the fixed string. It compares with other names and with fixed strings in unsigned byte
 * order. A default name equals the interned empty text, and earlier names keep their addresses
 * after many later insertions.
 */
#include "engine/misc/PooledName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using zq::misc::PooledName;
using PooledName88 = zq::String<char, 88>;

TEST(PooledName, OneTextIsInternedOnce)
{
    const PooledName a(PooledName88("button"));
    const PooledName b(PooledName88("button"));
    const PooledName c(PooledName88("buttons"));
    EXPECT_EQ(&a.Get(), &b.Get());
    EXPECT_TRUE(a == b);
    EXPECT_NE(&a.Get(), &c.Get());
    EXPECT_TRUE(a != c);
    // A name cut out of a larger buffer interns the same as the whole one.
    const char* tag = "button x=\"1\"";
    EXPECT_TRUE(PooledName(PooledName88(tag, 6)) == a);
    EXPECT_STREQ(a.c_str(), "button");
    EXPECT_EQ(a.length(), 6u);
}

TEST(PooledName, InternedStringHasItsExactCapacity)
{
    struct Case {
        const char* text;
        size_t capacity;
    };
    // The expected capacity is length plus one, with 2 as the least: '' and 'a' both get 2, 'ab'
    // gets 3, and the 26-character name gets 27.
    const Case cases[] = {{"", 2}, {"a", 2}, {"ab", 3}, {"pooled_name_capacity_check", 27}};
    for (const Case& c : cases) {
        const PooledName n{PooledName88(c.text)};
        EXPECT_EQ(n.Get().capacity(), c.capacity) << c.text;
        EXPECT_EQ(n.Get().length(), std::strlen(c.text));
        EXPECT_STREQ(n.Get().c_str(), c.text);
        // The pooled copy must start on an address aligned for the fixed string type it is read
        // as.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&n.Get()) % alignof(PooledName88), 0u);
    }
    EXPECT_TRUE(PooledName() == PooledName(PooledName88("")));
    EXPECT_TRUE(PooledName().empty());
}

TEST(PooledName, ComparesLikeFixedStrings)
{
    const PooledName id(PooledName88("id"));
    PooledName88 same("id");
    same.ComputeHash();
    EXPECT_TRUE(id == same);
    EXPECT_TRUE(id != PooledName88("ie"));
    EXPECT_TRUE(id > PooledName88("ic"));
    EXPECT_FALSE(id > PooledName88("id"));
    EXPECT_TRUE(PooledName(PooledName88("a")) < PooledName(PooledName88("b")));
    EXPECT_FALSE(PooledName(PooledName88("b")) < PooledName(PooledName88("a")));
    // Byte order: unsigned characters, a prefix first.
    EXPECT_TRUE(PooledName(PooledName88("z")) < PooledName(PooledName88("\xC3\xA9")));
    EXPECT_TRUE(PooledName(PooledName88("ab")) < PooledName(PooledName88("abc")));
    // Reading the whole fixed string from a pooled one stays inside the pool's memory.
    const PooledName88 copy = PooledName(PooledName88("last")).Get();
    EXPECT_TRUE(copy == PooledName88("last"));
}

TEST(PooledName, ManyNamesFillSeveralChunks)
{
    // About 100 bytes each, so that the names spread over several 64 KiB chunks.
    std::string base(80, 'n');
    const PooledName first(PooledName88((base + "0").c_str()));
    for (int i = 1; i < 2000; ++i)
        PooledName(PooledName88((base + std::to_string(i)).c_str()));
    // Every 97th name is looked up again: its text must come back whole, and a second lookup must
    // give the same pooled address.
    for (int i = 0; i < 2000; i += 97) {
        const std::string text = base + std::to_string(i);
        const PooledName n{PooledName88(text.c_str())};
        EXPECT_STREQ(n.c_str(), text.c_str());
        EXPECT_EQ(&n.Get(), &PooledName(PooledName88(text.c_str())).Get());
    }
    // The first name, interned before the other 1999, still resolves to its original address.
    EXPECT_EQ(&first.Get(), &PooledName(PooledName88((base + "0").c_str())).Get());
}
