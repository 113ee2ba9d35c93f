#include "engine/anim/ParticlesLoader.h"

#include "engine/anim/ParticlesBuilder.h"
#include "engine/core/FileSearch.h"
#include "engine/core/Log.h"
#include "engine/core/MapFile.h"
#include "engine/core/MessageBox.h"
#include "engine/misc/TextConvert.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zq::graphics {

namespace {

const char kChannel[] = "particles";

uint32_t Read32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// Terminated within its capacity, with no NUL inside its length: a name found by its text.
bool IsSoundName(const String<char, 88>& name)
{
    return name.capacity() == 88 && name.IsValid() && std::strlen(name.c_str()) == name.length();
}

std::string Text(const char* format, unsigned long long a, unsigned long long b = 0)
{
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}

void ShowFormatError(uint32_t tag)
{
    diag::message::ShowFormattedA("Error",
                                  "'properties/particles.bindump' has wrong format version or is corrupted.\n"
                                  "Supported format: %i, format in bindump: %i",
                                  static_cast<int>(CParticlesLoader::kRevision), static_cast<int>(tag >> 24));
}

} // namespace

CParticlesLoader& CParticlesLoader::Instance()
{
    static CParticlesLoader* loader = new CParticlesLoader();
    return *loader;
}

uint32_t CParticlesLoader::GetCount() const
{
    return m_Image.Get() ? Read32(m_Image.Get() + 4) : 0;
}

const ParticleRecord* CParticlesLoader::GetRecords() const
{
    return m_Image.Get() ? reinterpret_cast<const ParticleRecord*>(m_Image.Get() + kHeaderSize) : nullptr;
}

void CParticlesLoader::Release()
{
    m_Image.Release();
}

bool CParticlesLoader::Load()
{
    Release();
    // A refused cache leaves no declarations: the XML beside it may be older than the cache.
    if (!core::CDeclarationImage::ReadPackFile(
            kCachePath, [this](const uint8_t* data, std::size_t size) { return LoadDump(data, size); }))
        LoadXml();
    return true;
}

bool CParticlesLoader::LoadDump(const uint8_t* data, std::size_t size)
{
    Release();
    if (!data)
        size = 0;
    if (size > UINT32_MAX) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "%s is corrupted and refused: larger than 4 GiB",
                                     kCachePath);
        ShowFormatError(core::CDeclarationImage::ReadTag(data, size));
        return false;
    }
    switch (m_Image.TakeCopy(data, size, CheckImage, kChannel, std::string("No memory for ") + kCachePath,
                             std::string(kCachePath) + " is corrupted and refused: ")) {
    case core::CDeclarationImage::CopyResult::Taken:
        return true;
    case core::CDeclarationImage::CopyResult::Refused:
        // The format the file names, for the message only.
        ShowFormatError(core::CDeclarationImage::ReadTag(data, size));
        return false;
    case core::CDeclarationImage::CopyResult::NoMemory:
        break;
    }
    return false;
}

// Hashes are computed again in place; a stored one that is not its text's (0 is none) marks a name
// damaged in the file. Records in id order let the binary search find each one.
bool CParticlesLoader::CheckImage(uint8_t* data, std::size_t size, std::string& reason)
{
    if (!data || size < kHeaderSize) {
        reason = Text("shorter than its %llu-byte header", kHeaderSize);
        return false;
    }
    if (Read32(data) != kTag) {
        reason = "not a particles cache of this revision";
        return false;
    }
    const uint32_t count = Read32(data + 4);
    // Bytes after the last whole record are allowed: they are never read.
    if ((size - kHeaderSize) / sizeof(ParticleRecord) != count) {
        reason = Text("%llu records do not fill %llu bytes", count, size);
        return false;
    }
    auto* records = reinterpret_cast<ParticleRecord*>(data + kHeaderSize);
    for (uint32_t i = 0; i < count; ++i) {
        ParticleRecord& record = records[i];
        if (!IsSoundName(record.id) || !IsSoundName(record.texId)) {
            reason = Text("record %llu has a damaged id or texture name", i);
            return false;
        }
        if (!record.id.TakeStoredHash() || !record.texId.TakeStoredHash()) {
            reason = Text("record %llu has a damaged id or texture name: it does not match the hash stored with it", i);
            return false;
        }
        if (i > 0 && records[i - 1].id.Compare(record.id) > 0) {
            reason = Text("the records are not sorted by id at record %llu", i);
            return false;
        }
    }
    return true;
}

void CParticlesLoader::LoadXml()
{
    CParticlesBuilder builder;
    std::size_t size = 0;
    // Loose files only: the declarations are the developers' sources, the pack carries the cache.
    if (const uint8_t* xml = core::MapFileA(kXmlPath, &size)) {
        builder.Parse(reinterpret_cast<const char*>(xml), size, kXmlPath);
        core::UnmapFile(xml);
    } else {
        std::vector<std::wstring> files;
        core::ListFiles(files, kXmlPattern);
        for (const std::wstring& file : files) {
            const std::string path = misc::WideToUtf8(file);
            if (const uint8_t* text = core::MapFileA(path.c_str(), &size)) {
                builder.Parse(reinterpret_cast<const char*>(text), size, path.c_str());
                core::UnmapFile(text);
            }
        }
    }
    std::unique_ptr<uint8_t[]> image;
    uint32_t imageSize = 0;
    if (builder.Finish(image, imageSize))
        m_Image.Adopt(std::move(image), imageSize);
    else
        Release();
}

const ParticleRecord* CParticlesLoader::FindParticle(const String<char, 88>& id) const
{
    const uint32_t count = GetCount();
    const ParticleRecord* records = GetRecords();
    if (!records)
        return nullptr;
    // Lower bound, ending early on equality (with the hashes in place usually two integer compares).
    uint32_t low = 0;
    uint32_t high = count;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (records[middle].id == id)
            return &records[middle];
        if (records[middle].id.Compare(id) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low < count && records[low].id == id ? &records[low] : nullptr;
}

bool CParticlesLoader::SaveDump() const
{
    return m_Image.Save(kCachePath, kChannel);
}

} // namespace zq::graphics
