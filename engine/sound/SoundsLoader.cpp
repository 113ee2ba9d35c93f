#include "engine/sound/SoundsLoader.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/platform/sys/AtomicFile.h"
#include "engine/sound/SoundsBuilder.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace zq::core {

namespace {

const char kChannel[] = "sound";

uint32_t Read32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// Terminated within its capacity, with no NUL inside its length: a name found by its text.
template <std::size_t N> bool IsSoundName(const String<char, N>& name)
{
    return name.capacity() == N && name.IsValid() && std::strlen(name.c_str()) == name.length();
}

std::string Text(const char* format, unsigned long long a, unsigned long long b = 0)
{
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}

// Whether the bytes are a sounds image that can be used as it is; the hashes are computed again in
// place. False with the reason.
bool Check(uint8_t* data, std::size_t size, std::string& reason)
{
    if (size < CSoundsLoader::kHeaderSize) {
        reason = Text("shorter than its %llu-byte header", CSoundsLoader::kHeaderSize);
        return false;
    }
    if (Read32(data) != CSoundsLoader::kTag) {
        reason = Text("wrong tag 0x%08llx", Read32(data));
        return false;
    }
    const uint64_t count = Read32(data + 4);
    const uint64_t expected = CSoundsLoader::kHeaderSize + sizeof(SoundRecord) * count;
    if (size != expected) {
        reason = Text("%llu records need %llu bytes", count, expected) + Text(", it has %llu", size);
        return false;
    }
    auto* records = reinterpret_cast<SoundRecord*>(data + CSoundsLoader::kHeaderSize);
    for (uint64_t i = 0; i < count; ++i) {
        SoundRecord& record = records[i];
        if (!IsSoundName(record.file) || !IsSoundName(record.id) || !IsSoundName(record.group)) {
            reason = Text("record %llu has a damaged file, id or group", i);
            return false;
        }
        if (record.loadOnDemand > 1) {
            reason = Text("record %llu has load on demand %llu", i, record.loadOnDemand);
            return false;
        }
        record.file.ComputeHash();
        record.id.ComputeHash();
        record.group.ComputeHash();
    }
    return true;
}

} // namespace

uint32_t CSoundsLoader::GetCount() const
{
    return m_Data ? Read32(m_Data.get() + 4) : 0;
}

const SoundRecord* CSoundsLoader::GetRecords() const
{
    return m_Data ? reinterpret_cast<const SoundRecord*>(m_Data.get() + kHeaderSize) : nullptr;
}

void CSoundsLoader::Release()
{
    m_Data.reset();
    m_Size = 0;
    m_Owned = false;
}

bool CSoundsLoader::Load()
{
    Release();
    CGamePack& pack = CGamePack::Instance();
    std::size_t size = 0;
    if (const uint8_t* data = pack.GetFileData(kCachePath, &size)) {
        const bool loaded = LoadDump(data, size);
        pack.ReleaseFileData(data);
        if (loaded)
            return true;
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Sound declarations are read from %s instead",
                                     kXmlPath);
    }
    const uint8_t* xml = pack.GetFileData(kXmlPath, &size);
    if (!xml)
        return false;
    const bool built = LoadXml(reinterpret_cast<const char*>(xml), size);
    pack.ReleaseFileData(xml);
    return built;
}

bool CSoundsLoader::LoadDump(const uint8_t* data, std::size_t size)
{
    Release();
    diag::CLog& log = diag::CLog::Instance();
    if (!data || size > UINT32_MAX) {
        log.Print(kChannel, diag::LogError, "%s is refused: %s", kCachePath, data ? "larger than 4 GiB" : "no data");
        return false;
    }
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!copy) {
        log.Print(kChannel, diag::LogError, "No memory for %s", kCachePath);
        return false;
    }
    if (size)
        std::memcpy(copy.get(), data, size);
    std::string reason;
    if (!Check(copy.get(), size, reason)) {
        log.Print(kChannel, diag::LogError, "%s is corrupted and refused: %s", kCachePath, reason.c_str());
        return false;
    }
    m_Data = std::move(copy);
    m_Size = static_cast<uint32_t>(size);
    m_Owned = false;
    return true;
}

bool CSoundsLoader::LoadXml(const char* text, std::size_t size)
{
    Release();
    CSoundsBuilder builder;
    if (!builder.Build(text, size, m_Data, m_Size)) {
        Release();
        return false;
    }
    m_Owned = true;
    return true;
}

bool CSoundsLoader::SaveDump() const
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

} // namespace zq::core
