#include "engine/core/Checksum.h"

#include "engine/core/MapFile.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace zq::core {

uint32_t CalcCRC(const void* data, std::size_t size)
{
    // zlib's crc32 complements on the way in and out: starting from ~0 and complementing its
    // result gives the same table walk started from 0 and left as it is.
    uLong crc = 0xFFFFFFFFul;
    const auto* bytes = static_cast<const Bytef*>(data);
    while (size > 0) {
        const std::size_t chunk = std::min<std::size_t>(size, UINT_MAX);
        crc = crc32(crc, bytes, static_cast<uInt>(chunk));
        bytes += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(~crc);
}

int CalcFileCRC(const std::wstring& path)
{
    std::size_t size = 0;
    const uint8_t* data = MapFileW(path, &size);
    if (!data)
        return -1;
    const uint32_t crc = CalcCRC(data, size);
    UnmapFile(data);
    return static_cast<int>(crc);
}

} // namespace zq::core
