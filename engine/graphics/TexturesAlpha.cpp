/*
 * Loads the opacity-mask file into a private, checked copy and answers per-pixel opacity from it,
 * through one lazily created instance. Load fetches the pack file and passes its bytes to
 * LoadFromMemory, which copies them and keeps the copy only if Check accepts it; every later read
 * goes to that copy. FindRecord binary-searches the records by name, and IsOpaqueAt walks the
 * found record's run list to the pixel.
 */
#include "engine/graphics/TexturesAlpha.h"

#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"

#include <cstdio>
#include <cstring>

namespace zq::graphics {

namespace {

const char kChannel[] = "textures_alpha";

CTexturesAlpha* g_Instance = nullptr;

// The records are read where they are in the copy, which is allocated aligned for any type.
static_assert(CTexturesAlpha::kHeaderSize % alignof(AlphaRecord) == 0, "records aligned after the header");

uint32_t Read32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// The refusal as it is logged.
bool Corrupted(std::string& reason, const char* what, uint32_t record)
{
    // Returns false so a check can refuse in one statement, naming the record.
    char line[160];
    std::snprintf(line, sizeof(line), "Textures alpha bindump is corrupted: %s (record %u)", what, record);
    reason = line;
    return false;
}

} // namespace

CTexturesAlpha& CTexturesAlpha::Instance()
{
    // The constructor loads the file, so a failed load still leaves an instance, holding no masks.
    if (!g_Instance)
        g_Instance = new CTexturesAlpha();
    return *g_Instance;
}

void CTexturesAlpha::DestroyInstance()
{
    delete g_Instance;
    g_Instance = nullptr;
}

CTexturesAlpha::CTexturesAlpha()
{
    Load();
}

CTexturesAlpha::~CTexturesAlpha()
{
    Release();
}

void CTexturesAlpha::Release()
{
    m_Image.Release();
}

bool CTexturesAlpha::Load()
{
    // Old masks go first, so any failure leaves nothing loaded; no result from ReadPackFile, as
    // for an absent file, counts as false.
    Release();
    return core::CDeclarationImage::ReadPackFile(kPath, [this](const uint8_t* data, std::size_t size) {
               return LoadFromMemory(data, size);
           }).value_or(false);
}

bool CTexturesAlpha::LoadFromMemory(const uint8_t* data, std::size_t size)
{
    Release();
    if (size > UINT32_MAX) {
        diag::CLog::Instance().Print(kChannel, diag::LogError,
                                     "Textures alpha bindump is corrupted: larger than 4 GiB");
        return false;
    }
    // The check's reason is the whole line.
    return m_Image.TakeCopy(data, data ? size : 0, Check, kChannel, "No memory for the textures alpha bindump",
                            "") == core::CDeclarationImage::CopyResult::Taken;
}

bool CTexturesAlpha::Check(uint8_t* data, std::size_t size, std::string& reason)
{
    // On a wrong tag, its top byte is logged as the file's revision.
    const uint32_t tag = core::CDeclarationImage::ReadTag(data, size);
    if (tag != kTag) {
        char line[160];
        std::snprintf(line, sizeof(line),
                      "Textures alpha bindump is corrupted or has another version. Current revision: %u, "
                      "bindump's revision%u",
                      kRevision, tag >> 24);
        reason = line;
        return false;
    }
    if (size < kHeaderSize)
        return Corrupted(reason, "shorter than its header", 0);
    const uint64_t count = Read32(data + 4);
    // In 64 bits a huge count cannot wrap; run lists may begin only after the header and all N
    // records.
    const uint64_t runsStart = kHeaderSize + count * sizeof(AlphaRecord);
    if (runsStart > size)
        return Corrupted(reason, "the records pass the end of the file", static_cast<uint32_t>(count));

    auto* records = reinterpret_cast<AlphaRecord*>(data + kHeaderSize);
    // The order test uses >= 0, so duplicate names are refused too.
    for (uint32_t i = 0; i < count; ++i) {
        AlphaRecord& record = records[i];
        if (!record.name.IsValid())
            return Corrupted(reason, "damaged name", i);
        if (!record.name.TakeStoredHash())
            return Corrupted(reason, "damaged name, which does not match the hash stored with it", i);
        // The lookup is a binary search: records out of order would be missed.
        if (i > 0 && records[i - 1].name.Compare(record.name) >= 0)
            return Corrupted(reason, "records not sorted by name", i);
        // An empty list needs no bounds; for such a record IsOpaqueAt answers the uniform value or
        // not opaque.
        if (record.runBytes == 0)
            continue;
        // Runs are two bytes each.
        if (record.runBytes % 2 != 0)
            return Corrupted(reason, "a run list of odd length", i);
        if (record.runs < runsStart || uint64_t(record.runs) + record.runBytes > size)
            return Corrupted(reason, "a run list outside the file", i);
    }
    return true;
}

uint32_t CTexturesAlpha::GetRecordCount() const
{
    return m_Image.Get() ? Read32(m_Image.Get() + 4) : 0;
}

const AlphaRecord* CTexturesAlpha::Records() const
{
    return m_Image.Get() ? reinterpret_cast<const AlphaRecord*>(m_Image.Get() + kHeaderSize) : nullptr;
}

const AlphaRecord* CTexturesAlpha::FindRecord(const String<char, 88>& name) const
{
    const AlphaRecord* records = Records();
    // Signed bounds let high drop to -1 without wrapping when the name sorts before every record;
    // the test after the loop checks the last candidate at low.
    const int64_t count = GetRecordCount();
    if (count == 0)
        return nullptr;
    int64_t low = 0;
    int64_t high = count - 1;
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        const AlphaRecord& record = records[middle];
        if (record.name == name)
            return &record;
        if (record.name.Compare(name) > 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    if (low >= 0 && low < count && records[low].name == name)
        return &records[low];
    return nullptr;
}

bool CTexturesAlpha::IsTextureOpaqueAt(const CTexture& texture, int x, int y) const
{
    const TextureInfo* info = texture.GetInfo();
    return info && IsOpaqueAt(info->name, x, y);
}

bool CTexturesAlpha::IsOpaqueAt(const String<char, 88>& name, int x, int y) const
{
    const AlphaRecord* record = FindRecord(name);
    if (!record)
        return false;
    if (record->uniform)
        return record->value != 0;
    if (x < 0 || y < 0 || x >= record->width || y >= record->height || record->runBytes == 0)
        return false;
    // Rows give x + y*width, so (3, 2) in a 10-wide mask is index 23; columns give y + x*height.
    const uint32_t index = record->order == AlphaRecord::OrderRows
                               ? uint32_t(x) + uint32_t(y) * record->width
                               : uint32_t(y) + uint32_t(x) * record->height;
    const uint8_t* run = m_Image.Get() + record->runs;
    const uint8_t* end = run + record->runBytes;
    uint64_t total = 0;
    // Run lengths (the kMaxRun bits) add up until the total passes the index, and that run's
    // kOpaqueBit answers: with runs of 5 clear then 3 opaque, the totals are 5 then 8, so index 6
    // is opaque.
    for (; run < end; run += 2) {
        uint16_t value;
        std::memcpy(&value, run, sizeof(value));
        total += value & AlphaRecord::kMaxRun;
        if (total > index)
            return (value & AlphaRecord::kOpaqueBit) != 0;
    }
    // An index past all runs is not opaque.
    return false;
}

} // namespace zq::graphics
