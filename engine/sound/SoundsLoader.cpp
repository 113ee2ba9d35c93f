/*
 * Loads the sounds image in one of two ways. Load first tries the pack's cache through LoadDump,
 * which copies the bytes into a CDeclarationImage only when Check accepts them. If the cache is
 * not used, Load reads the XML through LoadXml, which builds the image with a CSoundsBuilder and
 * adopts it. Every entry point first calls Release, so a failed load leaves nothing held. GetCount
 * and GetRecords read the header and records of whatever image is held at that moment.
 */
#include "engine/sound/SoundsLoader.h"

#include "engine/core/Log.h"
#include "engine/sound/SoundsBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace zq::core {

namespace {

const char kChannel[] = "sound";

uint32_t Read32(const uint8_t* p)
{
    uint32_t value;
    // memcpy reads the four bytes whatever their alignment in the buffer.
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// Terminated within its capacity, with no NUL inside its length: a name found by its text.
template <std::size_t N> bool IsSoundName(const String<char, N>& name)
{
    // A strlen equal to the length means there is no NUL inside the text.
    return name.capacity() == N && name.IsValid() && std::strlen(name.c_str()) == name.length();
}

std::string Text(const char* format, unsigned long long a, unsigned long long b = 0)
{
    char buffer[160];
    // Each format takes at most two values, and a message longer than the buffer is cut to fit it.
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
    // The count is widened to 64 bits, so the product cannot overflow. For example, 2 records need
    // 8 + 2 × 352 = 712 bytes.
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
        // Load on demand is stored as a number, and only 0 or 1 is accepted.
        if (record.loadOnDemand > 1) {
            reason = Text("record %llu has load on demand %llu", i, record.loadOnDemand);
            return false;
        }
        // Each name is stored with its hash: one that is not the text's tells of a damaged name.
        if (!record.file.TakeStoredHash() || !record.id.TakeStoredHash() || !record.group.TakeStoredHash()) {
            reason = Text("record %llu has a damaged file, id or group: it does not match the hash stored with it", i);
            return false;
        }
    }
    return true;
}

} // namespace

uint32_t CSoundsLoader::GetCount() const
{
    // The record count sits right after the four-byte tag; it is 0 when nothing is held.
    return m_Image.Get() ? Read32(m_Image.Get() + 4) : 0;
}

const SoundRecord* CSoundsLoader::GetRecords() const
{
    return m_Image.Get() ? reinterpret_cast<const SoundRecord*>(m_Image.Get() + kHeaderSize) : nullptr;
}

void CSoundsLoader::Release()
{
    m_Image.Release();
}

bool CSoundsLoader::Load()
{
    Release();
    const std::optional<bool> loaded = CDeclarationImage::ReadPackFile(
        kCachePath, [this](const uint8_t* data, std::size_t size) { return LoadDump(data, size); });
    if (loaded.value_or(false))
        return true;
    // A value of false here means the cache was read but refused, so the switch to XML is logged.
    // When there is no value at all, nothing is logged.
    if (loaded)
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Sound declarations are read from %s instead",
                                     kXmlPath);
    return CDeclarationImage::ReadPackFile(kXmlPath, [this](const uint8_t* xml, std::size_t size) {
               return LoadXml(reinterpret_cast<const char*>(xml), size);
           }).value_or(false);
}

bool CSoundsLoader::LoadDump(const uint8_t* data, std::size_t size)
{
    Release();
    diag::CLog& log = diag::CLog::Instance();
    // Sizes are held as 32 bits, so anything larger is refused before it is copied.
    if (!data || size > UINT32_MAX) {
        log.Print(kChannel, diag::LogError, "%s is refused: %s", kCachePath, data ? "larger than 4 GiB" : "no data");
        return false;
    }
    // Check validates the copy and computes its hashes again. Only a copy that was actually taken
    // counts as loaded.
    return m_Image.TakeCopy(data, size, Check, kChannel, std::string("No memory for ") + kCachePath,
                            std::string(kCachePath) + " is corrupted and refused: ") ==
           CDeclarationImage::CopyResult::Taken;
}

bool CSoundsLoader::LoadXml(const char* text, std::size_t size)
{
    Release();
    CSoundsBuilder builder;
    std::unique_ptr<uint8_t[]> image;
    uint32_t imageSize = 0;
    // Release above has already emptied the image, so a refused text leaves nothing held.
    if (!builder.Build(text, size, image, imageSize))
        return false;
    m_Image.Adopt(std::move(image), imageSize);
    return true;
}

bool CSoundsLoader::SaveDump() const
{
    return m_Image.Save(kCachePath, kChannel);
}

} // namespace zq::core
