/*
 * Builds, copies and frees variable-size description blocks whose rectangles follow the 220-byte
 * header, and sums frame-map delays into the block's 16-bit total.
 */
#include "engine/graphics/TextureInfo.h"

#include "engine/core/Log.h"

#include <cstring>
#include <new>

namespace zq::graphics {

int32_t TextureInfo::MapDelay(uint32_t i) const
{
    // The signed map entry is read as unsigned, so a -1 terminator becomes 255, fails the bound
    // and counts as 0 ms.
    const uint8_t frame = static_cast<uint8_t>(frameMap[i]);
    return frame < kMaxFrames ? delays[frame] : 0;
}

void TextureInfo::UpdateTotalTime()
{
    int32_t sum = 0;
    const uint32_t length = mapLength < kMaxFrames ? mapLength : kMaxFrames;
    for (uint32_t i = 0; i < length; ++i)
        sum += MapDelay(i);
    if (sum > kMaxTotalTime || sum < 0) {
        const int32_t clamped = sum < 0 ? 0 : kMaxTotalTime;
        diag::CLog::Instance().Print("texman", diag::LogWarning,
                                     "texture %s: animation time of %d ms does not fit, %d ms kept", name.c_str(), sum,
                                     clamped);
        sum = clamped;
    }
    totalTime = static_cast<int16_t>(sum);
}

TextureInfo* TextureInfo::Allocate(uint16_t rectCount)
{
    const size_t size = kHeaderSize + sizeof(UVRect) * rectCount;
    // Raw storage is sized for the header plus the rectangles and gives null on failure instead of
    // throwing; Free releases it with the matching operator delete.
    void* memory = ::operator new(size, std::nothrow);
    if (!memory)
        return nullptr;
    std::memset(memory, 0, size);
    TextureInfo* info = new (memory) TextureInfo();
    info->rectCount = rectCount;
    return info;
}

TextureInfo* TextureInfo::Clone(const TextureInfo& info)
{
    const size_t size = info.GetByteSize();
    void* memory = ::operator new(size, std::nothrow);
    if (!memory)
        return nullptr;
    // A byte copy, rectangles included, so the clone keeps the source's flags.
    std::memcpy(memory, &info, size);
    return static_cast<TextureInfo*>(memory);
}

void TextureInfo::Free(TextureInfo* info)
{
    ::operator delete(static_cast<void*>(info));
}

} // namespace zq::graphics
