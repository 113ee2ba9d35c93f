/*
 * Holds the one clips image of the process. Load tries the cached dump in the pack first and
 * builds from the XML files only when the pack has no such file. LoadDump checks the tag and size
 * of the cache, then copies it and runs CClipsImage::Check on the copy. LoadXml feeds the files to
 * a CClipsBuilder and adopts the image that Finish returns. Every loading path calls Release
 * first, so a failed load leaves no image.
 */
#include "engine/anim/ClipsLoader.h"

#include "engine/anim/ClipsBuilder.h"
#include "engine/core/FileSearch.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/misc/TextConvert.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zq::misc::anim {

namespace {

const char kChannel[] = "anim";

void ShowWrongCache(uint32_t tag)
{
    // The top byte of the tag is shown as the file's format number.
    diag::message::ShowFormattedA("Error",
                                  "'properties/clips.bindump' has wrong format version or is corrupted.\n"
                                  "Supported format: %i, format in bindump: %i",
                                  static_cast<int>(CClipsImage::kRevision), static_cast<int>(tag >> 24));
}

} // namespace

CClipsLoader* CClipsLoader::Instance()
{
    // Built on the first call and shared after that.
    static CClipsLoader loader;
    return &loader;
}

void CClipsLoader::Release()
{
    m_Image.Release();
}

bool CClipsLoader::Load()
{
    Release();
    // An empty optional means the pack has no cache. A value means the cache was tried, and that
    // result stands without the XML.
    if (const std::optional<bool> loaded = core::CDeclarationImage::ReadPackFile(
            kCachePath, [this](const uint8_t* data, std::size_t size) { return LoadDump(data, size); }))
        return *loaded;
    return LoadXml();
}

bool CClipsLoader::LoadDump(const uint8_t* data, std::size_t size)
{
    Release();
    // ReadTag pads short input with zeros, so bytes too short for a tag fail this comparison.
    const uint32_t tag = CClipsImage::ReadTag(data, size);
    if (tag != CClipsImage::kTag) {
        ShowWrongCache(tag);
        return false;
    }
    const std::string quoted = std::string("'") + kCachePath + "'";
    // The image size is kept as a u32.
    if (size > UINT32_MAX) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "%s is corrupted: larger than 4 GiB",
                                     quoted.c_str());
        ShowWrongCache(tag);
        return false;
    }
    // On NoMemory, TakeCopy has already logged the given message, so no box is shown.
    switch (m_Image.TakeCopy(data, size, CClipsImage::Check, kChannel, "No memory for " + quoted,
                             quoted + " is corrupted: ")) {
    case core::CDeclarationImage::CopyResult::Taken:
        return true;
    case core::CDeclarationImage::CopyResult::Refused:
        ShowWrongCache(tag);
        return false;
    case core::CDeclarationImage::CopyResult::NoMemory:
        break;
    }
    return false;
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
            // The separators are unified so the groups file is skipped however the listing spells
            // its path.
            std::replace(slashed.begin(), slashed.end(), '\\', '/');
            if (slashed == kGroupsPath)
                continue;
            // The result is not needed here; the builder logs its own failures.
            builder.ParseFile(path.c_str());
        }
    }
    std::unique_ptr<uint8_t[]> image;
    uint32_t imageSize = 0;
    if (!builder.Finish(image, imageSize))
        return false;
    // Adopting marks the image as owned, which lets SaveDump write it.
    m_Image.Adopt(std::move(image), imageSize);
    log.Print(kChannel, diag::LogInfo, "Clips loaded");
    return true;
}

bool CClipsLoader::SaveDump() const
{
    return m_Image.Save(kCachePath, kChannel);
}

const CClipsLoader::ClipBlock* CClipsLoader::FindClip(const String<char, 88>& name) const
{
    // A new view is built on each call; with no image it is empty and gives null.
    return GetView().FindClip(name);
}

} // namespace zq::misc::anim
