#include "game/SavesFile.h"

#include "engine/core/FileAccess.h"
#include "engine/core/Log.h"
#include "engine/core/MapFile.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlWriter.h"
#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tavo {

namespace {

constexpr const char* kChannel = "game";
// Copies of damage found again and again are not made without end.
constexpr int kMaxDamagedCopies = 100;

// The damaged files of this run whose content is not kept aside yet. With a root, the file lacked
// it, and is kept only while it still does; without one, the file could not be read or was refused
// by its reader, and whatever it holds is kept, with what happened to it (what) in the log line.
struct UnkeptFile {
    std::string root;
    std::wstring what;
};

std::map<std::wstring, UnkeptFile>& UnkeptDamage()
{
    static std::map<std::wstring, UnkeptFile> files;
    return files;
}

// Where each saves file that Load found damaged, or that its reader refused, is kept, by the file's
// path, until the player is told (TakeKeptAside).
std::map<std::wstring, std::wstring>& UntoldKeptAside()
{
    static std::map<std::wstring, std::wstring> kept;
    return kept;
}

// Why the first save that failed since the player was last told did not reach the disk; empty when
// every save did.
std::wstring& UntoldFailure()
{
    static std::wstring why;
    return why;
}

void NoteFailure(const std::wstring& why)
{
    if (UntoldFailure().empty())
        UntoldFailure() = why;
}

std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// A file where the saves folder should be: what is in the way, in words for the player; empty when
// nothing is.
std::wstring FileInPlaceOf(const std::wstring& folder)
{
    if (folder.empty() || !zq::core::PathExists(folder) ||
        zq::platform::IsDirectory(zq::misc::WideToUtf8(folder)))
        return std::wstring();
    return L"a file is where the saves folder " + folder + L" should be";
}

// The same for a file of the saves folder, or a folder where the file should be.
std::wstring WhatIsInTheWay(const std::wstring& path)
{
    const std::wstring file = FileInPlaceOf(FolderOf(path));
    if (!file.empty())
        return file;
    if (zq::platform::IsDirectory(zq::misc::WideToUtf8(path)))
        return L"a folder is where " + path + L" should be";
    return std::wstring();
}

bool HoldsBytes(const std::wstring& path, const uint8_t* data, std::size_t size)
{
    std::size_t held = 0;
    const uint8_t* bytes = zq::core::MapFileW(path, &held);
    if (!bytes)
        return false;
    const bool same = held == size && std::memcmp(bytes, data, size) == 0;
    zq::core::UnmapFile(bytes);
    return same;
}

// A file with bytes in it that cannot be mapped: no permission to read it, or a failing disk.
bool IsUnreadable(const std::wstring& path)
{
    return zq::core::FileAccessW(path, 0) == 0 && zq::platform::IsNonEmptyFile(zq::misc::WideToUtf8(path));
}

// Keeps the bytes in the first free copy name; a copy that holds them already is enough (the same
// damaged file loaded on every start makes one copy). The copy's name, empty when none could be kept.
std::wstring KeepDamagedCopy(const std::wstring& path, const uint8_t* data, std::size_t size, const wchar_t* what)
{
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
        const std::wstring copyPath = CSavesFile::DamagedCopyPath(path, number);
        if (zq::core::PathExists(copyPath)) {
            if (!HoldsBytes(copyPath, data, size))
                continue;
            log.PrintW(kChannel, zq::diag::LogError, L"%ls %ls; its content is kept in %ls", path.c_str(), what,
                       copyPath.c_str());
            return copyPath;
        }
        zq::platform::AtomicFile copy;
        if (copy.Open(zq::misc::WideToUtf8(copyPath), zq::platform::AtomicFile::OwnerOnly) && copy.Write(data, size) &&
            copy.Commit()) {
            log.PrintW(kChannel, zq::diag::LogError, L"%ls %ls; its content is kept in %ls", path.c_str(), what,
                       copyPath.c_str());
            return copyPath;
        }
        log.PrintW(kChannel, zq::diag::LogError, L"%ls %ls; its content could not be kept in %ls: %hs", path.c_str(),
                   what, copyPath.c_str(), std::strerror(copy.GetError()));
        return std::wstring();
    }
    log.PrintW(kChannel, zq::diag::LogError, L"%ls %ls; its content could not be kept: %d copies exist already",
               path.c_str(), what, kMaxDamagedCopies);
    return std::wstring();
}

// A file that cannot be read cannot be copied: it is kept whole under the first free copy name, as
// it is, owner and bits included. The copy's name, empty when it could not be kept.
std::wstring MoveUnreadableAside(const std::wstring& path)
{
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    const std::string from = zq::misc::WideToUtf8(path);
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
        const std::wstring copyPath = CSavesFile::DamagedCopyPath(path, number);
        if (zq::platform::RenameNoReplace(from, zq::misc::WideToUtf8(copyPath))) {
            log.PrintW(kChannel, zq::diag::LogError, L"%ls cannot be read; it is kept as %ls", path.c_str(),
                       copyPath.c_str());
            return copyPath;
        }
        if (errno != EEXIST) {
            log.PrintW(kChannel, zq::diag::LogError, L"%ls cannot be read and cannot be kept as %ls: %hs", path.c_str(),
                       copyPath.c_str(), std::strerror(errno));
            return std::wstring();
        }
    }
    log.PrintW(kChannel, zq::diag::LogError, L"%ls cannot be read and cannot be kept: %d copies exist already",
               path.c_str(), kMaxDamagedCopies);
    return std::wstring();
}

// Tries again to keep the damaged file that is still at the path. True when nothing is left to keep:
// the copy is written (its name in keptIn, when given), the file is gone, or it was mended meanwhile.
// A file that could not be read or was refused when it was loaded is kept whatever it holds now: what
// the game would save did not come from it.
bool KeepUnkeptDamage(const std::wstring& path, const UnkeptFile& unkept, std::wstring* keptIn = nullptr)
{
    std::wstring copy;
    std::size_t size = 0;
    const uint8_t* data = zq::core::MapFileW(path, &size);
    bool kept = false;
    if (!data) {
        kept = !IsUnreadable(path) || !(copy = MoveUnreadableAside(path)).empty();
    } else {
        zq::core::CSettings document;
        kept = (!unkept.root.empty() && CSavesFile::Parse(reinterpret_cast<const char*>(data), size,
                                                          unkept.root.c_str(), document)) ||
               !(copy = KeepDamagedCopy(path, data, size,
                                        unkept.root.empty() ? unkept.what.c_str()
                                                            : L"is damaged, defaults are used"))
                    .empty();
        zq::core::UnmapFile(data);
    }
    if (keptIn)
        *keptIn = copy;
    return kept;
}

// The writers put U+FFFD in place of every byte that is not UTF-8 (see zq::misc::AnsiToXmlText), so
// the text is read with the same replacement: what is read is what a save writes and reads back, and
// two values that differ only in such bytes are one value already when they are read.
bool ParseAsWritten(const char* text, std::size_t size, const char* root, zq::core::CSettings& document,
                    bool& repaired)
{
    while (zq::core::CSettingsGroup* child = document.GetFirstChildRef())
        document.RemoveChild(*child);
    repaired = false;
    if (!text)
        return false;
    const std::string read(text, size);
    const std::string asWritten = zq::misc::Utf8ToAnsi(read);
    repaired = asWritten != read;
    return document.ParseXml(asWritten) && document.GetChildRef(root) != nullptr;
}

// As durably as Save replaces a file; a file that is not there is no failure, and neither is a name
// the system refuses as one (longer than a file name may be): no file can be at it. Nor is a folder
// at the name: the game never makes one there, so it is no file of the game's, and it stays. Each
// file removed, and each name passed over, is logged, so that nothing leaves the saves folder unsaid.
bool RemoveFile(const std::wstring& path)
{
    zq::platform::AtomicFile file;
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    bool removed = false;
    if (!file.Remove(zq::misc::WideToUtf8(path), &removed)) {
        if (file.GetError() == ENAMETOOLONG || file.GetError() == EILSEQ) {
            log.PrintW(kChannel, zq::diag::LogInfo, L"nothing to remove at %ls: %hs", path.c_str(),
                       std::strerror(file.GetError()));
            return true;
        }
        if (file.GetError() == EISDIR) {
            log.PrintW(kChannel, zq::diag::LogWarning,
                       L"nothing to remove at %ls: a folder is there, which no save makes; it stays", path.c_str());
            return true;
        }
        log.PrintW(kChannel, zq::diag::LogError, L"cannot remove %ls: %hs", path.c_str(), std::strerror(file.GetError()));
        return false;
    }
    if (removed)
        log.PrintW(kChannel, zq::diag::LogInfo, L"removed %ls", path.c_str());
    if (!file.IsSynced())
        log.PrintW(kChannel, zq::diag::LogWarning, L"%ls is removed, but not synced: %hs", path.c_str(),
                   std::strerror(file.GetError()));
    return true;
}

} // namespace

void CSavesFile::EnsureFolder(const std::wstring& folder)
{
    if (folder.empty())
        return;
    const std::wstring inTheWay = FileInPlaceOf(folder);
    if (!inTheWay.empty()) {
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError,
                                          L"%ls: nothing can be saved until it is moved", inTheWay.c_str());
        NoteFailure(inTheWay);
        return;
    }
    if (!zq::core::PathExists(folder) && !zq::core::CreateDirectoryTree(folder)) {
        const int error = errno;
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError,
                                          L"cannot create the saves folder %ls: %hs", folder.c_str(),
                                          std::strerror(error));
        NoteFailure(L"the saves folder " + folder + L" cannot be made: " +
                    zq::misc::Utf8ToWide(std::strerror(error)));
        return;
    }
    // A folder made earlier, or by hand, may be open to other users.
    if (!zq::platform::MakeFolderPrivate(zq::misc::WideToUtf8(folder)))
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogWarning,
                                          L"cannot make the saves folder %ls the user's alone", folder.c_str());
}

bool CSavesFile::Parse(const char* text, std::size_t size, const char* root, zq::core::CSettings& document)
{
    bool repaired = false;
    return ParseAsWritten(text, size, root, document, repaired);
}

CSavesFile::LoadResult CSavesFile::Load(const std::wstring& path, const char* root,
                                        zq::core::CSettings& document)
{
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    UntoldKeptAside().erase(path);
    std::size_t size = 0;
    const uint8_t* data = zq::core::MapFileW(path, &size);
    if (!data) {
        const int error = errno;
        Parse(nullptr, 0, root, document);
        if (IsUnreadable(path)) {
            // Left as it is for now; the first save keeps it aside before it takes the name.
            log.PrintW(kChannel, zq::diag::LogError, L"cannot read %ls: %hs; defaults are used", path.c_str(),
                       std::strerror(error));
            UnkeptDamage()[path] = UnkeptFile{"", L"could not be read when it was loaded"};
            UntoldKeptAside()[path] = path;
            return Damaged;
        }
        const std::wstring inTheWay = WhatIsInTheWay(path);
        if (!inTheWay.empty()) {
            // Nothing the game made: it stays, and no save can take its place.
            log.PrintW(kChannel, zq::diag::LogError,
                       L"%ls: defaults are used, and nothing is saved there until it is moved",
                       inTheWay.c_str());
            NoteFailure(inTheWay);
            return Missing;
        }
        log.PrintW(kChannel, zq::diag::LogInfo, L"no %ls yet, defaults are used", path.c_str());
        return Missing;
    }
    bool repaired = false;
    const bool ok = ParseAsWritten(reinterpret_cast<const char*>(data), size, root, document, repaired);
    if (ok && repaired)
        log.PrintW(kChannel, zq::diag::LogWarning,
                   L"%ls holds bytes that are not UTF-8: they are read as U+FFFD, as a save writes them", path.c_str());
    const std::wstring copy = ok ? std::wstring() : KeepDamagedCopy(path, data, size, L"is damaged, defaults are used");
    if (ok || !copy.empty())
        UnkeptDamage().erase(path);
    else
        UnkeptDamage()[path] = UnkeptFile{root, L""};
    zq::core::UnmapFile(data);
    // Not kept aside, the damaged file stays where it is, and saves refuse to replace it.
    if (!ok)
        UntoldKeptAside()[path] = copy.empty() ? path : copy;
    return ok ? Loaded : Damaged;
}

void CSavesFile::KeepRefused(const std::wstring& path, const std::string& reason)
{
    const UnkeptFile refused{"", L"is refused (" + zq::misc::Utf8ToWide(reason) + L"), defaults are used"};
    std::wstring copy;
    if (KeepUnkeptDamage(path, refused, &copy))
        UnkeptDamage().erase(path);
    else
        UnkeptDamage()[path] = refused;
    UntoldKeptAside()[path] = copy.empty() ? path : copy;
}

std::wstring CSavesFile::TakeKeptAside(const std::wstring& path)
{
    const auto kept = UntoldKeptAside().find(path);
    if (kept == UntoldKeptAside().end())
        return std::wstring();
    const std::wstring where = kept->second;
    UntoldKeptAside().erase(kept);
    return where;
}

bool CSavesFile::Save(const zq::misc::CXmlWriter& writer, const std::wstring& path)
{
    // A saves folder gone since the start (or a file in its place moved away) is made again: the
    // save need not wait for the next start.
    const std::wstring folder = FolderOf(path);
    if (!folder.empty() && !zq::core::PathExists(folder))
        EnsureFolder(folder);
    const auto unkept = UnkeptDamage().find(path);
    if (unkept != UnkeptDamage().end()) {
        if (!KeepUnkeptDamage(path, unkept->second)) {
            zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError,
                                              L"%ls is not saved: the damaged file there is not kept aside yet",
                                              path.c_str());
            NoteFailure(L"the damaged " + path + L" cannot be kept aside");
            return false;
        }
        UnkeptDamage().erase(unkept);
    }
    int error = 0;
    const bool saved = writer.TrySaveToFile(path, true, &error);
    if (saved) {
        zq::core::SetNamedFullAccess(path, false);
        return true;
    }
    NoteUnwritten(path, error);
    return false;
}

void CSavesFile::NoteUnwritten(const std::wstring& path, int error)
{
    const std::wstring inTheWay = WhatIsInTheWay(path);
    NoteFailure(inTheWay.empty() ? zq::misc::Utf8ToWide(std::strerror(error)) : inTheWay);
}

std::wstring CSavesFile::TakeFailure()
{
    std::wstring why;
    why.swap(UntoldFailure());
    return why;
}

bool CSavesFile::RemoveWithCopies(const std::wstring& path)
{
    bool removed = RemoveFile(path);
    // Copies are numbered in the order damage was found; one removed by hand leaves a gap. A save of
    // a copy killed before its end leaves a temporary file whether or not the copy is there.
    std::vector<std::string> targets{zq::misc::WideToUtf8(path)};
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
        const std::wstring copyPath = DamagedCopyPath(path, number);
        if (zq::core::PathExists(copyPath))
            removed = RemoveFile(copyPath) && removed;
        targets.push_back(zq::misc::WideToUtf8(copyPath));
    }
    zq::platform::AtomicFile temporaries;
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    std::vector<std::string> swept;
    const bool whole = temporaries.RemoveTemporaries(targets, &swept);
    for (const std::string& gone : swept)
        log.PrintW(kChannel, zq::diag::LogInfo, L"removed %ls", zq::misc::Utf8ToWide(gone).c_str());
    if (!whole) {
        log.PrintW(kChannel, zq::diag::LogError, L"cannot remove the temporary files of %ls: %hs", path.c_str(),
                   std::strerror(temporaries.GetError()));
        return false;
    }
    if (!temporaries.IsSynced())
        log.PrintW(kChannel, zq::diag::LogWarning, L"the temporary files of %ls are removed, but not synced: %hs",
                   path.c_str(), std::strerror(temporaries.GetError()));
    return removed;
}

std::wstring CSavesFile::DamagedCopyPath(const std::wstring& path, int number)
{
    if (number <= 1)
        return path + L".damaged";
    return path + L".damaged." + std::to_wstring(number);
}

} // namespace tavo
