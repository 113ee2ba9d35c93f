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

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace tavo {

namespace {

constexpr const char* kChannel = "game";
// Copies of damage found again and again are not made without end.
constexpr int kMaxDamagedCopies = 100;

// The damaged files of this run whose content is not kept aside yet, with the root they lacked.
std::map<std::wstring, std::string>& UnkeptDamage()
{
    static std::map<std::wstring, std::string> files;
    return files;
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

// Keeps the bytes in the first free copy name; a copy that holds them already is enough (the same
// damaged file loaded on every start makes one copy).
bool KeepDamagedCopy(const std::wstring& path, const uint8_t* data, std::size_t size)
{
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
        const std::wstring copyPath = CSavesFile::DamagedCopyPath(path, number);
        if (zq::core::PathExists(copyPath)) {
            if (!HoldsBytes(copyPath, data, size))
                continue;
            log.PrintW(kChannel, zq::diag::LogError, L"%ls is damaged, defaults are used; its content is kept in %ls",
                       path.c_str(), copyPath.c_str());
            return true;
        }
        zq::platform::AtomicFile copy;
        if (copy.Open(zq::misc::WideToUtf8(copyPath), zq::platform::AtomicFile::OwnerOnly) && copy.Write(data, size) &&
            copy.Commit()) {
            log.PrintW(kChannel, zq::diag::LogError, L"%ls is damaged, defaults are used; its content is kept in %ls",
                       path.c_str(), copyPath.c_str());
            return true;
        }
        log.PrintW(kChannel, zq::diag::LogError,
                   L"%ls is damaged, defaults are used; its content could not be kept in %ls: %hs", path.c_str(),
                   copyPath.c_str(), std::strerror(copy.GetError()));
        return false;
    }
    log.PrintW(kChannel, zq::diag::LogError,
               L"%ls is damaged, defaults are used; its content could not be kept: %d copies exist already",
               path.c_str(), kMaxDamagedCopies);
    return false;
}

// Tries again to keep the damaged file that is still at the path. True when nothing is left to keep:
// the copy is written, or the file is gone or was mended meanwhile.
bool KeepUnkeptDamage(const std::wstring& path, const std::string& root)
{
    std::size_t size = 0;
    const uint8_t* data = zq::core::MapFileW(path, &size);
    if (!data)
        return true;
    zq::core::CSettings document;
    const bool kept = CSavesFile::Parse(reinterpret_cast<const char*>(data), size, root.c_str(), document) ||
                      KeepDamagedCopy(path, data, size);
    zq::core::UnmapFile(data);
    return kept;
}

} // namespace

void CSavesFile::EnsureFolder(const std::wstring& folder)
{
    if (folder.empty())
        return;
    if (!zq::core::PathExists(folder) && !zq::core::CreateDirectoryTree(folder)) {
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError, L"cannot create the saves folder %ls",
                                          folder.c_str());
        return;
    }
    // A folder made earlier, or by hand, may be open to other users.
    if (!zq::platform::MakeFolderPrivate(zq::misc::WideToUtf8(folder)))
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogWarning,
                                          L"cannot make the saves folder %ls the user's alone", folder.c_str());
}

bool CSavesFile::Parse(const char* text, std::size_t size, const char* root, zq::core::CSettings& document)
{
    while (zq::core::CSettingsGroup* child = document.GetFirstChildRef())
        document.RemoveChild(*child);
    if (!text)
        return false;
    return document.ParseXml(text, size) && document.GetChildRef(root) != nullptr;
}

CSavesFile::LoadResult CSavesFile::Load(const std::wstring& path, const char* root, zq::core::CSettings& document)
{
    std::size_t size = 0;
    const uint8_t* data = zq::core::MapFileW(path, &size);
    if (!data) {
        Parse(nullptr, 0, root, document);
        if (zq::core::FileAccessW(path, 0) == 0 && zq::platform::IsNonEmptyFile(zq::misc::WideToUtf8(path))) {
            // There is something that cannot be read (no permission): it is left as it is.
            zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError, L"cannot read %ls, defaults are used",
                                              path.c_str());
            return Damaged;
        }
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogInfo, L"no %ls yet, defaults are used", path.c_str());
        return Missing;
    }
    const bool ok = Parse(reinterpret_cast<const char*>(data), size, root, document);
    if (ok || KeepDamagedCopy(path, data, size))
        UnkeptDamage().erase(path);
    else
        UnkeptDamage()[path] = root;
    zq::core::UnmapFile(data);
    return ok ? Loaded : Damaged;
}

bool CSavesFile::Save(const zq::misc::CXmlWriter& writer, const std::wstring& path)
{
    const auto unkept = UnkeptDamage().find(path);
    if (unkept != UnkeptDamage().end()) {
        if (!KeepUnkeptDamage(path, unkept->second)) {
            zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError,
                                              L"%ls is not saved: the damaged file there is not kept aside yet",
                                              path.c_str());
            return false;
        }
        UnkeptDamage().erase(unkept);
    }
    const bool saved = writer.TrySaveToFile(path, true);
    if (saved)
        zq::core::SetNamedFullAccess(path, false);
    return saved;
}

std::wstring CSavesFile::DamagedCopyPath(const std::wstring& path, int number)
{
    if (number <= 1)
        return path + L".damaged";
    return path + L".damaged." + std::to_wstring(number);
}

} // namespace tavo
