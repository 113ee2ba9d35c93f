#include "support/TheoraHeader.h"

#include <ogg/ogg.h>

#include <cstring>

namespace zqtest {

bool SetTheoraFrameSize(std::string& ogg, uint32_t width, uint32_t height)
{
    // The first page: a 27-byte header, its segment table, then the identification packet.
    constexpr std::size_t kPageHeader = 27;
    if (ogg.size() < kPageHeader || ogg.compare(0, 4, "OggS") != 0)
        return false;
    const std::size_t segments = static_cast<unsigned char>(ogg[26]);
    const std::size_t body = kPageHeader + segments;
    std::size_t bodySize = 0;
    for (std::size_t i = 0; i < segments && kPageHeader + i < ogg.size(); ++i)
        bodySize += static_cast<unsigned char>(ogg[kPageHeader + i]);
    // The packet: 0x80 "theora", three version bytes, then the frame's width and height in
    // macroblocks, 16 bits each, most significant byte first.
    if (body + bodySize > ogg.size() || bodySize < 14 || ogg.compare(body, 7, "\x80theora") != 0)
        return false;
    const uint32_t columns = (width + 15) / 16;
    const uint32_t rows = (height + 15) / 16;
    if (columns > 0xFFFF || rows > 0xFFFF)
        return false;
    ogg[body + 10] = static_cast<char>(columns >> 8);
    ogg[body + 11] = static_cast<char>(columns);
    ogg[body + 12] = static_cast<char>(rows >> 8);
    ogg[body + 13] = static_cast<char>(rows);
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(&ogg[0]);
    page.header_len = static_cast<long>(body);
    page.body = reinterpret_cast<unsigned char*>(&ogg[body]);
    page.body_len = static_cast<long>(bodySize);
    ogg_page_checksum_set(&page);
    return true;
}

} // namespace zqtest
