#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileStamp.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/GzipFile.h"
#include "engine/platform/sys/LogFile.h"
#include "engine/platform/sys/MappedFile.h"
#include "engine/platform/sys/ShellOpen.h"
#include "engine/platform/sys/SingleInstance.h"

#include "support/CurrentFolder.h"
#include "support/FolderListing.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zq::platform;
namespace fs = std::filesystem;

// A folder with a file "a", the temporary file a killed writer of it left, a folder "d" holding a
// file, and an empty folder "e". Each case runs in a fresh one.
struct Folder {
    Folder()
    {
        zqtest::WriteFile(dir.File("a"), "kept");
        zqtest::WriteFile(dir.File("a.0123456789abcdef.tmp"), "left");
        fs::create_directory(dir.File("d"));
        ::chmod(dir.File("d").c_str(), 0755);
        zqtest::WriteFile(dir.File("d/f"), "inside");
        fs::create_directory(dir.File("e"));
    }

    // Everything in it (names, kinds, bits, times, bytes), the current folder and what was opened.
    std::string Snapshot() const
    {
        return Listing(true, [](const fs::path& path) { return path.string(); });
    }

    // What the snapshot holds but the times, with paths relative to the folder: the same for two
    // folders where the same was done.
    std::string Shape() const
    {
        return Listing(false, [this](const fs::path& path) {
            const fs::path inside = path.lexically_normal().lexically_relative(dir.Path());
            return inside.empty() || *inside.begin() == ".." ? "outside" : inside.string();
        });
    }

    // The folder's listing, with the current folder and what was opened named by `where`.
    std::string Listing(bool withTimes, const std::function<std::string(const fs::path&)>& where) const
    {
        std::string text = where(fs::current_path()) + "\n";
        for (const auto& [path, entry] : zqtest::FolderListing(dir.Path(), withTimes))
            text += path + " " + entry + "\n";
        for (const std::string& path : opened)
            text += "opened " + where(path) + "\n";
        return text;
    }

    zqtest::TempDir dir;
    std::vector<std::string> opened;
};

// Each function of the layer that takes a path, called on the path of something in the folder (the
// case's name): true when it did what it does.
struct PathFunction {
    const char* function;
    const char* name;
    std::function<bool(Folder&, const std::string& path)> call;
};

bool Closed(std::FILE* file)
{
    return file && std::fclose(file) == 0;
}

std::vector<PathFunction> PathFunctions()
{
    return {
        {"PathExists", "a", [](Folder&, const std::string& p) { return PathExists(p); }},
        {"IsDirectory", "d", [](Folder&, const std::string& p) { return IsDirectory(p); }},
        {"IsNonEmptyFile", "a", [](Folder&, const std::string& p) { return IsNonEmptyFile(p); }},
        {"AccessPath", "a", [](Folder&, const std::string& p) { return AccessPath(p, 6) == 0; }},
        {"ReadWholeFile", "a",
         [](Folder&, const std::string& p) {
             std::string bytes;
             std::string reason;
             return ReadWholeFile(p, bytes, &reason) && bytes == "kept";
         }},
        {"OpenFile", "a", [](Folder&, const std::string& p) { return Closed(OpenFile(p, "wb")); }},
        {"CreateFileNoFollow", "a", [](Folder&, const std::string& p) { return Closed(CreateFileNoFollow(p)); }},
        {"CreateFolderTree", "n", [](Folder&, const std::string& p) { return CreateFolderTree(p); }},
        {"MakeFolderPrivate", "d", [](Folder&, const std::string& p) { return MakeFolderPrivate(p); }},
        {"RenameNoReplace (from)", "a",
         [](Folder& f, const std::string& p) { return RenameNoReplace(p, f.dir.File("b")); }},
        {"RenameNoReplace (to)", "b",
         [](Folder& f, const std::string& p) { return RenameNoReplace(f.dir.File("a"), p); }},
        {"ListFolder", "d",
         [](Folder&, const std::string& p) {
             std::vector<FolderEntry> entries;
             return ListFolder(p, entries) && entries.size() == 3;
         }},
        {"SetWorkingFolder", "d", [](Folder&, const std::string& p) { return SetWorkingFolder(p); }},
        {"MappedFile::Open", "a",
         [](Folder&, const std::string& p) {
             MappedFile file;
             return file.Open(p) && file.Size() == 4;
         }},
        {"AtomicFile::Open", "a",
         [](Folder&, const std::string& p) {
             AtomicFile file;
             return file.Open(p) && file.Write("new", 3) && file.Commit();
         }},
        {"AtomicFile::Remove", "a",
         [](Folder&, const std::string& p) {
             AtomicFile file;
             return file.Remove(p);
         }},
        {"AtomicFile::RemoveTemporaries", "a",
         [](Folder&, const std::string& p) {
             AtomicFile file;
             return file.RemoveTemporaries({p}) && file.GetError() == 0;
         }},
        {"GzipFile::Open", "a",
         [](Folder&, const std::string& p) {
             GzipFile file;
             return file.Open(p, "wb6") && file.Write("new", 3) && file.Close();
         }},
        {"OpenLogFile", "a", [](Folder&, const std::string& p) { return Closed(OpenLogFile(p)); }},
        {"GetFileStamp", "a",
         [](Folder& f, const std::string& p) {
             FileStamp stamp;
             FileStamp named;
             return GetFileStamp(p, stamp) && GetFileStamp(f.dir.File("a"), named) && stamp == named;
         }},
        {"ShellOpen::OpenForEditing", "a",
         [](Folder& f, const std::string& p) {
             ShellOpen::SetOpener([&f](const std::string& path) {
                 f.opened.push_back(path);
                 return true;
             });
             const bool opened = ShellOpen::OpenForEditing(p);
             ShellOpen::SetOpener(nullptr);
             return opened;
         }},
        {"CSingleInstance::Acquire", "d",
         [](Folder&, const std::string& p) {
             return CSingleInstance(p).Acquire(L"paths") == CSingleInstance::Acquired;
         }},
    };
}

// Each function given the path with "\0x" after it: cut at the NUL, it would act on the case's file.
// It is refused (false, errno EINVAL, a log line naming the path) and nothing changes; the path
// without the NUL works.
TEST(AcceptPathTest, EveryFunctionTakingAPathRefusesOneHoldingANul)
{
    for (const PathFunction& c : PathFunctions()) {
        SCOPED_TRACE(c.function);
        zqtest::CurrentFolder here(fs::current_path().string());
        {
            Folder folder;
            zqtest::LogCapture log;
            const std::string path = folder.dir.File(c.name) + std::string("\0x", 2);
            const std::string before = folder.Snapshot();
            errno = 0;
            EXPECT_FALSE(c.call(folder, path));
            EXPECT_EQ(errno, EINVAL);
            EXPECT_EQ(folder.Snapshot(), before);
            EXPECT_TRUE(log.Contains("[platform][3]: path refused, it holds a NUL character: " +
                                     folder.dir.File(c.name) + "\\0x\n"))
                << log.Text();
        }
        Folder folder;
        EXPECT_TRUE(c.call(folder, folder.dir.File(c.name)));
    }
}

// Each function given the path with '\' for its separators (game data may write them so) acts on
// the file the path names with '/': it does to the folder what it does given the '/' path, and makes
// no file whose name holds a '\'. The path goes into a folder and back out ("d\..\a"), so that every
// separator of it is read.
TEST(AcceptPathTest, EveryFunctionTakingAPathReadsABackslashAsASlash)
{
    const std::string start = fs::current_path().string();
    for (const PathFunction& c : PathFunctions()) {
        SCOPED_TRACE(c.function);
        std::string expected;
        {
            zqtest::CurrentFolder here(start);
            Folder slashed;
            EXPECT_TRUE(c.call(slashed, slashed.dir.File(c.name)));
            expected = slashed.Shape();
        }
        zqtest::CurrentFolder here(start);
        Folder folder;
        EXPECT_TRUE(c.call(folder, folder.dir.Path() + "\\d\\..\\" + c.name));
        EXPECT_EQ(folder.Shape(), expected);
    }
}

} // namespace
