/*
 * Tests how the user's language code is chosen. IsValidLanguageCode accepts only two or three
 * lower-case ASCII letters. SetForcedLanguage overrides the system language when it is given such
 * a code. Otherwise GetUserLanguageCode takes the code from LANGUAGE, LC_ALL, LC_MESSAGES or LANG,
 * with the earlier ones winning, and ignores LANGUAGE in the C and POSIX locales. The fixture
 * clears the locale variables and the forced language before each test and clears the forced
 * language again after, so no case leaks into the next.
 */
#include "engine/core/Language.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"
#include "tests/core/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

using zq::core::GetUserLanguageCode;
using zq::core::IsValidLanguageCode;
using zq::core::SetForcedLanguage;

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Env.ClearLocale();
        SetForcedLanguage(nullptr);
    }
    void TearDown() override { SetForcedLanguage(nullptr); }

    // Folds the return value and the output into one string: a false return shows as "<false:...>"
    // around whatever the call left in code, so a test also sees whether a failing call touched
    // it.
    static std::string Code()
    {
        std::string code = "<unchanged>";
        return GetUserLanguageCode(code) ? code : "<false:" + code + ">";
    }

    zqtest::ScopedEnv m_Env;
};

} // namespace

TEST(LanguageCode, OnlyTwoOrThreeLowerCaseLettersAreCodes)
{
    for (const char* good : {"ru", "de", "fil", "zz"})
        EXPECT_TRUE(IsValidLanguageCode(good)) << good;
    // The rejected cases cover wrong lengths, upper case, digits, path pieces, spaces, locale
    // suffixes, a trailing newline and non-ASCII bytes.
    for (const char* bad : {"", "e", "engl", "EN", "Ru", "r1", "..", "../x", "ru/", "r/", "ru ", " ru", "\xD1\x80\xD1\x83",
                            "ru_RU", "ru\n"})
        EXPECT_FALSE(IsValidLanguageCode(bad)) << ::testing::PrintToString(bad);
    EXPECT_FALSE(IsValidLanguageCode(nullptr));
}

TEST_F(LanguageTest, TheForcedLanguageWinsOverTheSystemsWhenItIsACode)
{
    m_Env.Set("LANG", "fr_FR.UTF-8");
    SetForcedLanguage("de");
    EXPECT_EQ(Code(), "de");

    // Runs the same query into a fixed char buffer, whose old text must be replaced rather than
    // added to.
    char buffer[64] = "x";
    EXPECT_TRUE(GetUserLanguageCode(buffer));
    EXPECT_STREQ(buffer, "de");

    // Text from the language file that is no code is dropped, with a log line, and the system's
    // language is used instead.
    zqtest::TempDir dir;
    // The log is opened only so the warning about the bad code can be read back, and the Flush
    // makes sure the line is on disk before the read.
    zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(dir.File("log.zqlog")));
    SetForcedLanguage("../../x");
    zq::diag::CLog::Instance().Flush();
    EXPECT_NE(zqtest::ReadFile(dir.File("log.zqlog")).find("[core][2]: Language code ignored"), std::string::npos);
    zq::diag::CLog::Instance().Close();
    EXPECT_EQ(Code(), "fr");

    // An empty string forces nothing either, so the system language still answers.
    SetForcedLanguage("");
    EXPECT_EQ(Code(), "fr");
}

TEST_F(LanguageTest, TheSystemLanguageComesFromTheLocaleEnvironment)
{
    struct Case {
        const char* language;  // LANGUAGE
        const char* all;       // LC_ALL
        const char* messages;  // LC_MESSAGES
        const char* lang;      // LANG
        const char* code;
    };
    // This is the expected text when GetUserLanguageCode returns false and leaves its argument as
    // it was.
    const char* none = "<false:<unchanged>>";
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", "ru"},
        {nullptr, nullptr, nullptr, "de", "de"},
        {nullptr, nullptr, nullptr, "sr_RS@latin", "sr"},
        {nullptr, nullptr, nullptr, "fil_PH.UTF-8", "fil"},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de"},
        {nullptr, nullptr, "fr_FR.UTF-8", "ru_RU.UTF-8", "fr"},
        {nullptr, "", "", "ru_RU.UTF-8", "ru"},
        {"pt_BR:en", nullptr, nullptr, "en_US.UTF-8", "pt"},
        {":en", nullptr, nullptr, "ru_RU.UTF-8", "ru"},
        // In the "C" locale the language list does not count.
        {"de", nullptr, nullptr, "C", none},
        {nullptr, nullptr, nullptr, "C.UTF-8", none},
        {nullptr, nullptr, nullptr, "POSIX", none},
        {nullptr, nullptr, nullptr, nullptr, none},
        // Not codes: never handed on.
        {nullptr, nullptr, nullptr, "../../etc", none},
        {nullptr, nullptr, nullptr, "EN_us", none},
        {"x/y", nullptr, nullptr, "ru_RU", none},
    };
    // Every case writes all four variables, a null entry standing for an absent one, so no value
    // carries over from the previous case.
    for (const Case& c : cases) {
        m_Env.Set("LANGUAGE", c.language);
        m_Env.Set("LC_ALL", c.all);
        m_Env.Set("LC_MESSAGES", c.messages);
        m_Env.Set("LANG", c.lang);
        EXPECT_EQ(Code(), c.code) << (c.lang ? c.lang : "-") << " " << (c.language ? c.language : "-");
    }
}
