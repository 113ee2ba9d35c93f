#include "engine/misc/PooledName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using zq::misc::PooledName;
using Name = zq::String<char, 88>;

TEST(PooledName, OneTextIsInternedOnce)
{
    const PooledName a(Name("button"));
    const PooledName b(Name("button"));
    const PooledName c(Name("buttons"));
    EXPECT_EQ(&a.Get(), &b.Get());
    EXPECT_TRUE(a == b);
    EXPECT_NE(&a.Get(), &c.Get());
    EXPECT_TRUE(a != c);
    // A name cut out of a larger buffer interns the same as the whole one.
    const char* tag = "button x=\"1\"";
    EXPECT_TRUE(PooledName(Name(tag, 6)) == a);
    EXPECT_STREQ(a.c_str(), "button");
    EXPECT_EQ(a.length(), 6u);
}

TEST(PooledName, InternedStringHasItsExactCapacity)
{
    struct Case {
        const char* text;
        size_t capacity;
    };
    const Case cases[] = {{"", 2}, {"a", 2}, {"ab", 3}, {"pooled_name_capacity_check", 27}};
    for (const Case& c : cases) {
        const PooledName n{Name(c.text)};
        EXPECT_EQ(n.Get().capacity(), c.capacity) << c.text;
        EXPECT_EQ(n.Get().length(), std::strlen(c.text));
        EXPECT_STREQ(n.Get().c_str(), c.text);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&n.Get()) % alignof(Name), 0u);
    }
    EXPECT_TRUE(PooledName() == PooledName(Name("")));
    EXPECT_TRUE(PooledName().empty());
}

TEST(PooledName, ComparesLikeFixedStrings)
{
    const PooledName id(Name("id"));
    Name same("id");
    same.ComputeHash();
    EXPECT_TRUE(id == same);
    EXPECT_TRUE(id != Name("ie"));
    EXPECT_TRUE(id > Name("ic"));
    EXPECT_FALSE(id > Name("id"));
    EXPECT_TRUE(PooledName(Name("a")) < PooledName(Name("b")));
    EXPECT_FALSE(PooledName(Name("b")) < PooledName(Name("a")));
    // Byte order: unsigned characters, a prefix first.
    EXPECT_TRUE(PooledName(Name("z")) < PooledName(Name("\xC3\xA9")));
    EXPECT_TRUE(PooledName(Name("ab")) < PooledName(Name("abc")));
    // Reading the whole fixed string from a pooled one stays inside the pool's memory.
    const Name copy = PooledName(Name("last")).Get();
    EXPECT_TRUE(copy == Name("last"));
}

TEST(PooledName, ManyNamesFillSeveralChunks)
{
    // About 100 bytes each, so that the names spread over several 64 KiB chunks.
    std::string base(80, 'n');
    const PooledName first(Name((base + "0").c_str()));
    for (int i = 1; i < 2000; ++i)
        PooledName(Name((base + std::to_string(i)).c_str()));
    for (int i = 0; i < 2000; i += 97) {
        const std::string text = base + std::to_string(i);
        const PooledName n{Name(text.c_str())};
        EXPECT_STREQ(n.c_str(), text.c_str());
        EXPECT_EQ(&n.Get(), &PooledName(Name(text.c_str())).Get());
    }
    EXPECT_EQ(&first.Get(), &PooledName(Name((base + "0").c_str())).Get());
}
