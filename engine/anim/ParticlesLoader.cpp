#include "engine/anim/ParticlesLoader.h"

#include "engine/anim/ParticlesBuilder.h"
#include "engine/core/FileSearch.h"
#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/MapFile.h"
#include "engine/core/MessageBox.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/AtomicFile.h"

#include <cstdio>
#include <cstring>
#include <new>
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

// What a format check needs beyond the tag and the count: every record's names usable, and the
// records in id order so that the binary search finds each one. Hashes are computed again in place.
bool CheckRecords(uint8_t* data, uint32_t count, std::string& reason)
{
    auto* records = reinterpret_cast<ParticleRecord*>(data + CParticlesLoader::kHeaderSize);
    for (uint32_t i = 0; i < count; ++i) {
        ParticleRecord& record = records[i];
        if (!IsSoundName(record.id) || !IsSoundName(record.texId)) {
            reason = Text("record %llu has a damaged id or texture name", i);
            return false;
        }
        if (i > 0 && records[i - 1].id.Compare(record.id) > 0) {
            reason = Text("the records are not sorted by id at record %llu", i);
            return false;
        }
        record.id.ComputeHash();
        record.texId.ComputeHash();
    }
    return true;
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
    return m_Data ? Read32(m_Data.get() + 4) : 0;
}

const ParticleRecord* CParticlesLoader::GetRecords() const
{
    return m_Data ? reinterpret_cast<const ParticleRecord*>(m_Data.get() + kHeaderSize) : nullptr;
}

void CParticlesLoader::Release()
{
    m_Data.reset();
    m_Size = 0;
    m_Owned = false;
}

bool CParticlesLoader::Load()
{
    Release();
    core::CGamePack& pack = core::CGamePack::Instance();
    std::size_t size = 0;
    if (const uint8_t* data = pack.GetFileData(kCachePath, &size)) {
        // A refused cache leaves no declarations: the XML beside it may be older than the cache.
        LoadDump(data, size);
        pack.ReleaseFileData(data);
        return true;
    }
    LoadXml();
    return true;
}

bool CParticlesLoader::LoadDump(const uint8_t* data, std::size_t size)
{
    Release();
    diag::CLog& log = diag::CLog::Instance();
    if (!data || size < kHeaderSize) {
        log.Print(kChannel, diag::LogError, "%s is corrupted and refused: shorter than its 8-byte header",
                  kCachePath);
        ShowFormatError(0);
        return false;
    }
    const uint32_t tag = Read32(data);
    const uint32_t count = Read32(data + 4);
    // Bytes after the last whole record are allowed: they are never read.
    if (tag != kTag || (size - kHeaderSize) / sizeof(ParticleRecord) != count || size > UINT32_MAX) {
        log.Print(kChannel, diag::LogError, "%s is refused: tag 0x%08x, %u records in %zu bytes", kCachePath, tag,
                  count, size);
        ShowFormatError(tag);
        return false;
    }
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
    if (!copy) {
        log.Print(kChannel, diag::LogError, "No memory for %s", kCachePath);
        return false;
    }
    std::memcpy(copy.get(), data, size);
    std::string reason;
    if (!CheckRecords(copy.get(), count, reason)) {
        log.Print(kChannel, diag::LogError, "%s is corrupted and refused: %s", kCachePath, reason.c_str());
        ShowFormatError(tag);
        return false;
    }
    m_Data = std::move(copy);
    m_Size = static_cast<uint32_t>(size);
    m_Owned = false;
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
    if (builder.Finish(m_Data, m_Size))
        m_Owned = true;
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
    if (!m_Owned || !m_Data)
        return false;
    platform::AtomicFile file;
    if (file.Open(kCachePath) && file.Write(m_Data.get(), m_Size) && file.Commit())
        return true;
    diag::CLog::Instance().Print(kChannel, diag::LogError, "Cannot write %s (error %d)", kCachePath,
                                 file.GetError());
    return false;
}

} // namespace zq::graphics
