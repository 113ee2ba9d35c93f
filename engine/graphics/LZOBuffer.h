#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::misc::imagelib {

// The unpacked bytes of a ".pvrlzo" file: an LZO1X stream followed by two u32 values, the last one
// the unpacked size (the one before it is not read). Up to kStaticSize bytes go into one buffer
// shared by the process, so small pictures need no allocation; larger ones, or one unpacked while
// another still holds the shared buffer, get their own. Main thread only.
class CLZOBuffer
{
public:
    static constexpr uint32_t kStaticSize = 0x40000;
    // Larger stored sizes are refused rather than allocated: no picture the decoders accept needs
    // more (the largest 32-bit level with all its mip-maps is about 342 MiB).
    static constexpr uint32_t kMaxSize = 0x20000000;
    static constexpr uint32_t kTrailerSize = 8;
    // LZO1X writes at most 255 bytes per byte of stream (a match length grows by 255 per extra
    // byte); a stored size beyond that bound, with some slack, is refused before any allocation.
    static constexpr uint64_t kMaxRatio = 256;
    static constexpr uint64_t kRatioSlack = 1024;

    CLZOBuffer() = default;
    ~CLZOBuffer();
    CLZOBuffer(const CLZOBuffer&) = delete;
    CLZOBuffer& operator=(const CLZOBuffer&) = delete;

    // Unpacks with the bounds-checked decompressor, the stored size as the output bound. False,
    // with the reason in error, for a file without its trailer, a stored size of 0, above kMaxSize
    // or beyond what the stream can unpack to, or a damaged stream (any decompressor result but
    // success).
    bool Unpack(const uint8_t* file, std::size_t size, std::string& error);
    void Release();

    const uint8_t* GetData() const { return m_Data; }
    // The size the decompressor reported.
    std::size_t GetSize() const { return m_Size; }
    bool UsesStaticBuffer() const { return m_Static; }

private:
    uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
    bool m_Static = false;
};

} // namespace zq::misc::imagelib
