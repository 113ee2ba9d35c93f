#include "support/TheoraHeader.h"

#include <ogg/ogg.h>

#include <cstring>

namespace zqtest {

namespace {

constexpr std::size_t kPageHeader = 27;

// The page at `at`: where its body starts and how long it is; false past the data or for no page.
bool PageAt(const std::string& ogg, std::size_t at, std::size_t& body, std::size_t& bodySize)
{
    // A 27-byte header, its segment table, then the body.
    if (ogg.size() < at + kPageHeader || ogg.compare(at, 4, "OggS") != 0)
        return false;
    const std::size_t segments = static_cast<unsigned char>(ogg[at + 26]);
    body = at + kPageHeader + segments;
    bodySize = 0;
    for (std::size_t i = 0; i < segments && at + kPageHeader + i < ogg.size(); ++i)
        bodySize += static_cast<unsigned char>(ogg[at + kPageHeader + i]);
    return body + bodySize <= ogg.size();
}

void SetChecksum(std::string& ogg, std::size_t at, std::size_t body, std::size_t bodySize)
{
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(&ogg[at]);
    page.header_len = static_cast<long>(body - at);
    page.body = reinterpret_cast<unsigned char*>(&ogg[body]);
    page.body_len = static_cast<long>(bodySize);
    ogg_page_checksum_set(&page);
}

} // namespace

bool SetTheoraFrameSize(std::string& ogg, uint32_t width, uint32_t height)
{
    // The identification packet on the first page.
    std::size_t body = 0;
    std::size_t bodySize = 0;
    // The packet: 0x80 "theora", three version bytes, then the frame's width and height in
    // macroblocks, 16 bits each, most significant byte first.
    if (!PageAt(ogg, 0, body, bodySize) || bodySize < 14 || ogg.compare(body, 7, "\x80theora") != 0)
        return false;
    const uint32_t columns = (width + 15) / 16;
    const uint32_t rows = (height + 15) / 16;
    if (columns > 0xFFFF || rows > 0xFFFF)
        return false;
    ogg[body + 10] = static_cast<char>(columns >> 8);
    ogg[body + 11] = static_cast<char>(columns);
    ogg[body + 12] = static_cast<char>(rows >> 8);
    ogg[body + 13] = static_cast<char>(rows);
    SetChecksum(ogg, 0, body, bodySize);
    return true;
}

bool SetVorbisRate(std::string& ogg, uint32_t rate)
{
    std::size_t body = 0;
    std::size_t bodySize = 0;
    for (std::size_t at = 0; PageAt(ogg, at, body, bodySize); at = body + bodySize) {
        // 0x01 "vorbis", a 32-bit version, the channels' byte, then the rate, least significant
        // byte first.
        if (bodySize < 16 || ogg.compare(body, 7, "\x01vorbis") != 0)
            continue;
        for (int i = 0; i < 4; ++i)
            ogg[body + 12 + i] = static_cast<char>(rate >> (8 * i));
        SetChecksum(ogg, at, body, bodySize);
        return true;
    }
    return false;
}

bool SetLastTheoraGranule(std::string& ogg, int64_t granule)
{
    std::size_t body = 0;
    std::size_t bodySize = 0;
    // The Theora stream's serial number is on its first page, beside "\x80theora"; a page gives
    // its granule position at byte 6 and its serial number at byte 14, least significant byte first.
    const auto field = [&](std::size_t at, int bytes) {
        uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(ogg[at + i]);
        return value;
    };
    bool found = false;
    uint64_t serial = 0;
    std::size_t last = 0;
    std::size_t lastBody = 0;
    std::size_t lastSize = 0;
    for (std::size_t at = 0; PageAt(ogg, at, body, bodySize); at = body + bodySize) {
        if (!found && bodySize >= 7 && ogg.compare(body, 7, "\x80theora") == 0) {
            found = true;
            serial = field(at + 14, 4);
        } else if (found && field(at + 14, 4) == serial) {
            last = at;
            lastBody = body;
            lastSize = bodySize;
        }
    }
    if (lastBody == 0)
        return false;
    for (int i = 0; i < 8; ++i)
        ogg[last + 6 + i] = static_cast<char>(static_cast<uint64_t>(granule) >> (8 * i));
    SetChecksum(ogg, last, lastBody, lastSize);
    return true;
}

} // namespace zqtest
