#include "engine/anim/ClipsLoader.h"

#include "engine/anim/ClipsBuilder.h"
#include "engine/core/FileSearch.h"
#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/AtomicFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace zq::misc::anim {

namespace {

const char kChannel[] = "anim";

void ShowWrongCache(uint32_t tag)
{
    diag::message::ShowFormattedA("Error",
                                  "'properties/clips.bindump' has wrong format version or is corrupted.\n"
                                  "Supported format: %i, format in bindump: %i",
                                  static_cast<int>(CClipsImage::kRevision), static_cast<int>(tag >> 24));
}

} // namespace

CClipsLoader* CClipsLoader::Instance()
{
    static CClipsLoader loader;
    return &loader;
}

void CClipsLoader::Release()
{
    m_Image.reset();
    m_Size = 0;
    m_Owned = false;
}

bool CClipsLoader::Load()
{
    Release();
    core::CGamePack& pack = core::CGamePack::Instance();
    std::size_t size = 0;
    if (const uint8_t* data = pack.GetFileData(kCachePath, &size)) {
        const bool loaded = LoadDump(data, size);
        pack.ReleaseFileData(data);
        return loaded;
    }
    return LoadXml();
}

bool CClipsLoader::LoadDump(const uint8_t* data, std::size_t size)
{
    Release();
    const uint32_t tag = CClipsImage::ReadTag(data, size);
    if (tag != CClipsImage::kTag) {
        ShowWrongCache(tag);
        return false;
    }
    diag::CLog& log = diag::CLog::Instance();
    std::string reason;
    std::unique_ptr<uint8_t[]> copy;
    if (size <= UINT32_MAX) {
        copy.reset(new (std::nothrow) uint8_t[size]);
        if (!copy) {
            log.Print(kChannel, diag::LogError, "No memory for '%s'", kCachePath);
            return false;
        }
        std::memcpy(copy.get(), data, size);
    }
    if (!CClipsImage::Check(copy.get(), size, reason)) {
        log.Print(kChannel, diag::LogError, "'%s' is corrupted: %s", kCachePath,
                  copy ? reason.c_str() : "larger than 4 GiB");
        ShowWrongCache(tag);
        return false;
    }
    m_Image = std::move(copy);
    m_Size = static_cast<uint32_t>(size);
    m_Owned = false;
    return true;
}

bool CClipsLoader::LoadXml()
{
    Release();
    diag::CLog& log = diag::CLog::Instance();
    CClipsBuilder builder;
    // The declarations are loose files, never the resource pack's. Only a missing clips.xml falls
    // back to the folder; a damaged one is what there is.
    if (builder.ParseFile(kXmlPath) == CClipsBuilder::FileResult::CannotOpen) {
        std::vector<std::wstring> files;
        core::ListFiles(files, kClipsPattern);
        log.Print(kChannel, diag::LogTrace, "Found %i clips", static_cast<int>(files.size()));
        for (const std::wstring& file : files) {
            std::string path = misc::WideToUtf8(file);
            std::string slashed = path;
            std::replace(slashed.begin(), slashed.end(), '\\', '/');
            if (slashed == kGroupsPath)
                continue;
            builder.ParseFile(path.c_str());
        }
    }
    if (!builder.Finish(m_Image, m_Size)) {
        Release();
        return false;
    }
    m_Owned = true;
    log.Print(kChannel, diag::LogInfo, "Clips loaded");
    return true;
}

bool CClipsLoader::SaveDump() const
{
    if (!m_Owned || !m_Image)
        return false;
    platform::AtomicFile file;
    if (file.Open(kCachePath) && file.Write(m_Image.get(), m_Size) && file.Commit())
        return true;
    diag::CLog::Instance().Print(kChannel, diag::LogError, "Cannot write %s (error %d)", kCachePath,
                                 file.GetError());
    return false;
}

const CClipsLoader::ClipBlock* CClipsLoader::FindClip(const String<char, 88>& name) const
{
    return GetView().FindClip(name);
}

} // namespace zq::misc::anim
