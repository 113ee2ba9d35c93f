#include "engine/graphics/TexturesAlpha.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"

#include <cstring>

namespace zq::graphics {

namespace {

const char kChannel[] = "textures_alpha";

CTexturesAlpha* g_Instance = nullptr;

uint32_t Read32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

} // namespace

CTexturesAlpha& CTexturesAlpha::Instance()
{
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
    if (m_Data && m_FromPack)
        core::CGamePack::Instance().ReleaseFileData(m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_FromPack = false;
    m_Records.clear();
}

bool CTexturesAlpha::Load()
{
    Release();
    core::CGamePack& pack = core::CGamePack::Instance();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(kPath, &size);
    if (!data)
        return false;
    if (!LoadFromMemory(data, size)) {
        pack.ReleaseFileData(data);
        return false;
    }
    m_FromPack = true;
    return true;
}

bool CTexturesAlpha::Refuse(const char* reason, uint32_t record)
{
    diag::CLog::Instance().Print(kChannel, diag::LogError,
                                 "Textures alpha bindump is corrupted: %s (record %u)", reason, record);
    Release();
    return false;
}

bool CTexturesAlpha::LoadFromMemory(const uint8_t* data, std::size_t size)
{
    Release();
    uint8_t head[kHeaderSize] = {};
    if (data)
        std::memcpy(head, data, size < kHeaderSize ? size : kHeaderSize);
    const uint32_t tag = Read32(head);
    if (tag != kTag) {
        diag::CLog::Instance().Print(kChannel, diag::LogError,
                                     "Textures alpha bindump is corrupted or has another version. Current "
                                     "revision: %u, bindump's revision%u",
                                     kRevision, tag >> 24);
        return false;
    }
    if (size < kHeaderSize)
        return Refuse("shorter than its header", 0);
    const uint64_t count = Read32(head + 4);
    const uint64_t runsStart = kHeaderSize + count * sizeof(AlphaRecord);
    if (runsStart > size)
        return Refuse("the records pass the end of the file", static_cast<uint32_t>(count));

    m_Records.resize(static_cast<std::size_t>(count));
    // An empty cache has no records to copy, and no storage to copy them to.
    if (count != 0)
        std::memcpy(static_cast<void*>(m_Records.data()), data + kHeaderSize, count * sizeof(AlphaRecord));
    for (uint32_t i = 0; i < count; ++i) {
        AlphaRecord& record = m_Records[i];
        if (!record.name.IsValid())
            return Refuse("damaged name", i);
        if (!record.name.TakeStoredHash())
            return Refuse("damaged name, which does not match the hash stored with it", i);
        // The lookup is a binary search: records out of order would be missed.
        if (i > 0 && m_Records[i - 1].name.Compare(record.name) >= 0)
            return Refuse("records not sorted by name", i);
        if (record.runBytes == 0)
            continue;
        if (record.runBytes % 2 != 0)
            return Refuse("a run list of odd length", i);
        if (record.runs < runsStart || uint64_t(record.runs) + record.runBytes > size)
            return Refuse("a run list outside the file", i);
    }
    m_Data = data;
    m_Size = size;
    return true;
}

const AlphaRecord* CTexturesAlpha::FindRecord(const String<char, 88>& name) const
{
    if (m_Records.empty())
        return nullptr;
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(m_Records.size()) - 1;
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        const AlphaRecord& record = m_Records[middle];
        if (record.name == name)
            return &record;
        if (record.name.Compare(name) > 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    if (low >= 0 && low < static_cast<int64_t>(m_Records.size()) && m_Records[low].name == name)
        return &m_Records[low];
    return nullptr;
}

bool CTexturesAlpha::IsTextureOpaqueAt(const CTexture& texture, int x, int y) const
{
    const TextureInfo* info = texture.GetInfo();
    return info && IsOpaqueAt(info->name, x, y);
}

bool CTexturesAlpha::IsOpaqueAt(const String<char, 88>& name, int x, int y) const
{
    if (!m_Data)
        return false;
    const AlphaRecord* record = FindRecord(name);
    if (!record)
        return false;
    if (record->uniform)
        return record->value != 0;
    if (x < 0 || y < 0 || x >= record->width || y >= record->height || record->runBytes == 0)
        return false;
    const uint32_t index = record->order == AlphaRecord::OrderRows
                               ? uint32_t(x) + uint32_t(y) * record->width
                               : uint32_t(y) + uint32_t(x) * record->height;
    const uint8_t* run = m_Data + record->runs;
    const uint8_t* end = run + record->runBytes;
    uint64_t total = 0;
    for (; run < end; run += 2) {
        uint16_t value;
        std::memcpy(&value, run, sizeof(value));
        total += value & AlphaRecord::kMaxRun;
        if (total > index)
            return (value & AlphaRecord::kOpaqueBit) != 0;
    }
    return false;
}

} // namespace zq::graphics
