/*
 * Tests two folder listers. ListFiles matches a wide pattern of '*' and '?' against the names in
 * one folder and appends each hit, prefixed with the pattern's folder. ListFolderFiles hands each
 * regular file of a folder to a callback. The fixture builds a data folder of five files plus a
 * subfolder named like an XML file, so the tests can tell folders that match a pattern apart from
 * files one level down.
 */
#include "engine/core/FileSearch.h"

#include "engine/core/Paths.h"
#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace zq::core;
using zq::misc::Utf8ToWide;

namespace {

class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.xml", "b.xml", "c.txt", "noext", "\u0444.xml"})
            ASSERT_TRUE(Make(name));
        // sub.xml is a folder, and its deep.xml must never be listed, since neither lister
        // descends.
        std::filesystem::create_directories(m_Dir.File("data/sub.xml"));
        ASSERT_TRUE(zqtest::WriteFile(m_Dir.File("data/sub.xml/deep.xml"), "x"));
    }

    bool Make(const char* name)
    {
        std::filesystem::create_directories(m_Dir.File("data"));
        return zqtest::WriteFile(m_Dir.File("data/" + std::string(name)), "x");
    }

    std::vector<std::wstring> List(const std::wstring& pattern) const
    {
        std::vector<std::wstring> files;
        ListFiles(files, pattern);
        return files;
    }

    std::wstring Data() const { return Utf8ToWide(m_Dir.File("data")); }

    zqtest::TempDir m_Dir;
};

// Callback for ListFolderFiles. user is the vector that each reported path is appended to.
void Collect(void* user, const char* path)
{
    static_cast<std::vector<std::string>*>(user)->push_back(path);
}

} // namespace

TEST_F(FileSearchTest, ListFilesMatchesOneFolderAndPrefixesTheFolder)
{
    const std::wstring d = Data();
    // Expected in byte order of the UTF-8 names, so the two-byte non-ASCII name comes after the
    // ASCII ones. The folder sub.xml matches like a file.
    const std::vector<std::wstring> xml = {d + L"/a.xml", d + L"/b.xml", d + L"/sub.xml", d + L"/\u0444.xml"};
    EXPECT_EQ(List(d + L"/*.xml"), xml);
    // Back-slashes list the same, with '/' in the results.
    std::wstring backslashed = d + L"\\*.xml";
    EXPECT_EQ(List(backslashed), xml);
    EXPECT_EQ(List(d + L"//*.xml"), xml);
    EXPECT_EQ(List(d + L"/?.txt"), (std::vector<std::wstring>{d + L"/c.txt"}));
    // "*.*" is every name, with a dot or without; "*" includes "." and "..".
    EXPECT_EQ(List(d + L"/*.*").size(), 8u);
    // The "*.*" count of 8 above is ".", "..", the five files and the folder sub.xml; "*" lists
    // the same eight in byte order.
    EXPECT_EQ(List(d + L"/*"), (std::vector<std::wstring>{d + L"/.", d + L"/..", d + L"/a.xml", d + L"/b.xml",
                                                          d + L"/c.txt", d + L"/noext", d + L"/sub.xml",
                                                          d + L"/\u0444.xml"}));
    EXPECT_TRUE(List(d + L"/*.png").empty());
    // A pattern with nothing after the separator matches no name.
    EXPECT_TRUE(List(d + L"/").empty());
    // A missing folder yields an empty list rather than a failure.
    EXPECT_TRUE(List(d + L"/none/*.xml").empty());

    // Appends, it does not replace.
    std::vector<std::wstring> files = {L"kept"};
    ListFiles(files, d + L"/c.*");
    EXPECT_EQ(files, (std::vector<std::wstring>{L"kept", d + L"/c.txt"}));
}

TEST_F(FileSearchTest, APatternWithoutAFolderSearchesTheCurrentOne)
{
    std::wstring before;
    // The current folder is restored right after the two listings, before any check, so later
    // tests do not run in the data folder.
    ASSERT_TRUE(GetCurrentDirectoryPath(before));
    ASSERT_TRUE(SetCurrentDirectoryPath(Data()));
    const std::vector<std::wstring> here = List(L"*.txt");
    const std::vector<std::wstring> relative = List(L"../data/?.xml");
    ASSERT_TRUE(SetCurrentDirectoryPath(before));
    EXPECT_EQ(here, (std::vector<std::wstring>{L"c.txt"}));
    // A relative folder is kept in each result as written. sub.xml has three characters before the
    // dot, so "?.xml" leaves it out.
    EXPECT_EQ(relative, (std::vector<std::wstring>{L"../data/a.xml", L"../data/b.xml", L"../data/\u0444.xml"}));
}

TEST_F(FileSearchTest, ListFolderFilesReportsOnlyTheFilesDirectlyInTheFolder)
{
    const std::string d = m_Dir.File("data");
    const std::vector<std::string> expected = {d + "/a.xml", d + "/b.xml", d + "/c.txt", d + "/noext",
                                               d + "/\u0444.xml"};
    // Without a separator, with a trailing '/' or with a trailing '\', the same five regular files
    // are reported; sub.xml, "." and ".." are not.
    for (const std::string& folder : {d, d + "/", d + "\\"}) {
        std::vector<std::string> paths;
        ListFolderFiles(folder.c_str(), Collect, &paths);
        EXPECT_EQ(paths, expected) << folder;
    }
    std::vector<std::string> none;
    // An empty name, a null pointer and a missing folder call back nothing.
    ListFolderFiles("", Collect, &none);
    ListFolderFiles(nullptr, Collect, &none);
    ListFolderFiles((d + "/missing").c_str(), Collect, &none);
    EXPECT_TRUE(none.empty());
}

TEST(FileSearch, WildcardsAreStarAndQuestionMarkOnly)
{
    zqtest::TempDir dir;
    for (const char* name : {"[1].xml", "1.xml", "ab.xml", "abab", "\u0444.xml", "x.xml.bak"})
        ASSERT_TRUE(zqtest::WriteFile(dir.File(name), "x"));
    const std::wstring d = Utf8ToWide(dir.Path());
    struct Case {
        const wchar_t* pattern;
        std::vector<std::wstring> names;
    };
    // '*' matches any run, including an empty one, so "a*b" needs a name that starts with a and
    // ends with b. "**" acts as one star, and "abab?" needs a fifth character.
    const Case cases[] = {
        {L"[1].xml", {L"[1].xml"}},                  // brackets are plain characters
        {L"?.xml", {L"1.xml", L"\u0444.xml"}},         // one character, not one byte
        {L"*b*", {L"ab.xml", L"abab", L"x.xml.bak"}},
        {L"a*b", {L"abab"}},
        {L"*.xml", {L"1.xml", L"[1].xml", L"ab.xml", L"\u0444.xml"}},
        {L"*.XML", {}},                               // case-sensitive
        {L"**.bak", {L"x.xml.bak"}},
        {L"abab?", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> expected;
        for (const std::wstring& name : c.names)
            expected.push_back(d + L"/" + name);
        std::vector<std::wstring> files;
        ListFiles(files, d + L"/" + c.pattern);
        EXPECT_EQ(files, expected) << c.pattern;
    }
}
