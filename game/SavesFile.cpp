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

namespace tavo {

namespace {

constexpr const char* kChannel = "game";

void KeepDamagedCopy(const std::wstring& path, const uint8_t* data, std::size_t size)
{
    const std::wstring copyPath = CSavesFile::DamagedCopyPath(path);
    zq::platform::AtomicFile copy;
    if (copy.Open(zq::misc::WideToUtf8(copyPath)) && copy.Write(data, size) && copy.Commit()) {
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError,
                                          L"%ls is damaged, defaults are used; its content is kept in %ls",
                                          path.c_str(), copyPath.c_str());
        return;
    }
    zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError,
                                      L"%ls is damaged, defaults are used; its content could not be kept in %ls: %hs",
                                      path.c_str(), copyPath.c_str(), std::strerror(copy.GetError()));
}

} // namespace

void CSavesFile::EnsureFolder(const std::wstring& folder)
{
    if (folder.empty() || zq::core::PathExists(folder))
        return;
    if (!zq::core::CreateDirectoryTree(folder))
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError, L"cannot create the saves folder %ls",
                                          folder.c_str());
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
    if (!ok)
        KeepDamagedCopy(path, data, size);
    zq::core::UnmapFile(data);
    return ok ? Loaded : Damaged;
}

bool CSavesFile::Save(const zq::misc::CXmlWriter& writer, const std::wstring& path)
{
    const bool saved = writer.TrySaveToFile(path);
    if (saved)
        zq::core::SetNamedFullAccess(path, false);
    return saved;
}

std::wstring CSavesFile::DamagedCopyPath(const std::wstring& path)
{
    return path + L".damaged";
}

} // namespace tavo
