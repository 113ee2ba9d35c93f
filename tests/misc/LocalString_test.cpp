/*
 * Checks the localized string against a table loaded from a test pack that holds ids 1 and 2.
 * Construction, assignment and copying resolve each $n to table entry n and turn $$ into a literal
 * $, while GetSource keeps the unresolved text. Equality compares resolved text. A raw wide string
 * matches whether it is written as the reference or as its resolved text, and null equals only the
 * empty string.
 */
#include "engine/misc/LocalString.h"

#include "engine/misc/StringTable.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>

using zq::misc::CLocalString;
using zq::misc::CStringTable;

namespace {

// The game's table, loaded from a pack of its own for each test.
class LocalString : public ::testing::Test {
protected:
    // Fixture members are built before SetUp, so m_Pack is already in place when the table loads.
    void SetUp() override { CStringTable::Instance().Load(); }

    zqtest::ScopedPack m_Pack{{{"properties/strings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                          "<r><s id=\"1\">Start</s><s id=\"2\">Quit</s></r>"}}};
};

} // namespace

TEST_F(LocalString, ResolvesWhenMadeAndWhenAssigned)
{
    const CLocalString empty;
    EXPECT_STREQ(empty.c_str(), L"");

    CLocalString text(L"$1 / $2 $$1");
    EXPECT_STREQ(text.c_str(), L"Start / Quit $1");
    EXPECT_EQ(text.GetSource(), L"$1 / $2 $$1");

    text = std::wstring(L"[$2]");
    EXPECT_STREQ(text.c_str(), L"[Quit]");
    EXPECT_EQ(text.GetSource(), L"[$2]");

    const CLocalString copy(text);
    EXPECT_STREQ(copy.c_str(), L"[Quit]");
    EXPECT_EQ(copy.GetSource(), L"[$2]");
}

TEST_F(LocalString, EqualityComparesResolvedTexts)
{
    const CLocalString byId(L"$1");
    const CLocalString literal(L"Start");
    EXPECT_TRUE(byId == literal);
    EXPECT_FALSE(byId != literal);
    EXPECT_TRUE(byId == L"$1");
    EXPECT_TRUE(byId == L"Start");
    EXPECT_TRUE(byId != L"$2");
    EXPECT_TRUE(CLocalString() == static_cast<const wchar_t*>(nullptr));
    EXPECT_FALSE(byId == static_cast<const wchar_t*>(nullptr));
}
