/*
 * Decodes a Theora stream out of an Ogg image held in memory, taken either from the pack or from a
 * caller's buffer. Load and LoadMemory first reset everything, and then Open finds the Theora
 * stream among the beginning pages, reads its three headers, builds the decoder and can look up
 * the duration in the last pages. Read feeds the shared sync layer in chunks sized by ReadChunk.
 * NextPacket pulls pages and decodes one packet at a time, keeping the last granule position for
 * GranuleTimeMs. Rewind restarts decoding from the first byte, and Release gives back every
 * library state and the pack image.
 */
#include "engine/media/TheoraStream.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/platform/video/TheoraFrameSize.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace zq::graphics {

CTheoraStream::CTheoraStream()
{
    // The raw Ogg structures start zeroed. Release clears m_Stream only while m_StreamOpen says it
    // was initialized.
    std::memset(&m_Stream, 0, sizeof(m_Stream));
    std::memset(&m_Sync, 0, sizeof(m_Sync));
    std::memset(&m_Page, 0, sizeof(m_Page));
    std::memset(&m_Packet, 0, sizeof(m_Packet));
    th_comment_init(&m_Comment);
    th_info_init(&m_Info);
    ogg_sync_init(&m_Sync);
}

CTheoraStream::~CTheoraStream()
{
    Release();
    th_comment_clear(&m_Comment);
    th_info_clear(&m_Info);
    ogg_sync_clear(&m_Sync);
}

uint32_t CTheoraStream::ReadChunk(uint32_t size)
{
    // The chunk is an eighth of the next power of two at or above the image size, and 32768 for
    // images over 65535 bytes. So 5000 bytes gives 8192 / 8 = 1024, and 65535 bytes gives 8192.
    if (size > 65535)
        return 32768;
    uint32_t power = 1;
    while (power < size)
        power <<= 1;
    return power / 8;
}

void CTheoraStream::Release()
{
    // Returns to the state of a fresh object, apart from the name. Comment and info are cleared
    // and then initialized again for the next headers, and the sync layer is reset rather than
    // cleared, so it stays usable.
    if (m_StreamOpen)
        ogg_stream_clear(&m_Stream);
    m_StreamOpen = false;
    if (m_Decoder)
        th_decode_free(m_Decoder);
    m_Decoder = nullptr;
    if (m_Setup)
        th_setup_free(m_Setup);
    m_Setup = nullptr;
    th_comment_clear(&m_Comment);
    th_info_clear(&m_Info);
    th_comment_init(&m_Comment);
    th_info_init(&m_Info);
    ogg_sync_reset(&m_Sync);
    // Only a pack image is handed back; the buffer given to LoadMemory belongs to its caller.
    if (m_Image && m_FromPack)
        core::CGamePack::Instance().ReleaseFileData(m_Image);
    m_Image = nullptr;
    m_FromPack = false;
    m_Position = m_Size = m_Chunk = 0;
    m_Granule = 0;
    m_Duration = m_FrameCount = 0;
}

void CTheoraStream::Fail(const char* what)
{
    diag::CLog::Instance().Print("video", diag::LogError, "video %s: %s", m_Name, what);
}

uint32_t CTheoraStream::Read()
{
    // m_Position never passes m_Size, so the difference can't wrap around. A result of 0 means the
    // image is used up.
    const uint32_t count = std::min(m_Chunk, m_Size - m_Position);
    if (count == 0)
        return 0;
    char* buffer = ogg_sync_buffer(&m_Sync, static_cast<long>(count));
    if (!buffer)
        return 0;
    std::memcpy(buffer, m_Image + m_Position, count);
    ogg_sync_wrote(&m_Sync, static_cast<long>(count));
    m_Position += count;
    return count;
}

bool CTheoraStream::Load(const char* name, bool findDuration)
{
    Release();
    // Set before anything can fail, so that Fail can name the file in its messages.
    m_Name = name ? name : "";
    std::size_t size = 0;
    const uint8_t* image = name ? core::CGamePack::Instance().GetFileData(name, &size) : nullptr;
    if (!image)
        return false;
    // An empty image, or one too large for the 32-bit size fields, is handed back at once.
    if (size == 0 || size > 0xFFFFFFFFu) {
        core::CGamePack::Instance().ReleaseFileData(image);
        return false;
    }
    m_Image = image;
    m_FromPack = true;
    m_Size = static_cast<uint32_t>(size);
    return Open(findDuration);
}

bool CTheoraStream::LoadMemory(const uint8_t* data, uint32_t size, const char* name, bool findDuration)
{
    Release();
    m_Name = name ? name : "";
    if (!data || size == 0)
        return false;
    m_Image = data;
    m_Size = size;
    return Open(findDuration);
}

bool CTheoraStream::Open(bool findDuration)
{
    // Any failure from here on runs Release, so a failed load holds nothing.
    m_Chunk = ReadChunk(m_Size);
    if (!FindStream() || !ReadHeaders()) {
        Release();
        return false;
    }
    m_Decoder = th_decode_alloc(&m_Info, m_Setup);
    if (!m_Decoder) {
        Fail("the Theora decoder refuses the headers");
        Release();
        return false;
    }
    // Duration and frame count stay 0 unless they are asked for and found.
    if (findDuration)
        FindDuration();
    return true;
}

bool CTheoraStream::FindStream()
{
    // Each beginning-of-stream page is tried as a Theora header. The first one the decoder takes
    // becomes m_Stream, and the others are dropped. The first page that does not begin a stream
    // ends the search and is fed to the Theora stream, since it may carry the remaining headers.
    for (;;) {
        if (Read() == 0) {
            Fail(m_StreamOpen ? "the Theora headers are incomplete" : "no Theora stream");
            return false;
        }
        int result;
        while ((result = ogg_sync_pageout(&m_Sync, &m_Page)) != 0) {
            if (result < 0)
                continue; // bytes skipped to the next page
            if (!ogg_page_bos(&m_Page)) {
                if (!m_StreamOpen) {
                    Fail("no Theora stream");
                    return false;
                }
                ogg_stream_pagein(&m_Stream, &m_Page);
                return true;
            }
            ogg_stream_state test;
            if (ogg_stream_init(&test, ogg_page_serialno(&m_Page)) != 0) {
                Fail("damaged Ogg data");
                return false;
            }
            // Only the first packet on the page is tested.
            if (ogg_stream_pagein(&test, &m_Page) != 0 || ogg_stream_packetout(&test, &m_Packet) != 1) {
                ogg_stream_clear(&test);
                Fail("damaged Ogg data");
                return false;
            }
            // Once a Theora stream is found, later beginning pages, such as a sound stream's, are
            // checked and then dropped.
            if (!m_StreamOpen && th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &m_Packet) > 0) {
                m_Stream = test;
                m_StreamOpen = true;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }
}

bool CTheoraStream::ReadHeaders()
{
    // Starts at 1 because FindStream has already taken the first header; a Theora stream has
    // three.
    int headers = 1;
    while (headers < 3) {
        const int result = ogg_stream_packetout(&m_Stream, &m_Packet);
        if (result < 0) {
            Fail("damaged Ogg data in the headers");
            return false;
        }
        if (result > 0) {
            // headerin returns 0 for the first data packet, so an early data packet and an error
            // alike mean the headers are short or broken.
            if (th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &m_Packet) <= 0) {
                Fail("bad Theora header");
                return false;
            }
            ++headers;
            continue;
        }
        // With no packet ready, the next whole page is taken from the sync layer. Only when no
        // whole page is left is more of the image read. A page of another stream is refused by
        // pagein and so skipped.
        const int page = ogg_sync_pageout(&m_Sync, &m_Page);
        if (page > 0) {
            ogg_stream_pagein(&m_Stream, &m_Page);
        } else if (page == 0 && Read() == 0) {
            Fail("the Theora headers are incomplete");
            return false;
        }
    }
    std::string reason;
    // The frame description must pass IsTheoraFrameAllowed, and the reason it gives becomes the
    // logged error.
    if (!platform::video::IsTheoraFrameAllowed(m_Info, reason)) {
        Fail(reason.c_str());
        return false;
    }
    return true;
}

YuvPicture CTheoraStream::GetPicture() const
{
    YuvPicture picture;
    // The visible picture inside the coded frame, given as offset and size from the info header.
    picture.x = static_cast<int>(m_Info.pic_x);
    picture.y = static_cast<int>(m_Info.pic_y);
    picture.width = static_cast<int>(m_Info.pic_width);
    picture.height = static_cast<int>(m_Info.pic_height);
    return picture;
}

void CTheoraStream::FindDuration()
{
    // The last Theora page that carries a granule position: its granule is the end of the last
    // frame. Other streams' pages may follow it for a long way (a sound running past the last
    // picture), so the window at the end of the data doubles until one is found or the window is
    // the whole image. A sync layer of its own, so that the reading goes on where the headers
    // left it.
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_page page;
    int64_t last = -1;
    uint32_t window = std::min<uint32_t>(4096u, m_Size);
    for (;;) {
        ogg_sync_reset(&sync);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(window));
        if (!buffer)
            break;
        // The window is always the last bytes of the image.
        std::memcpy(buffer, m_Image + (m_Size - window), window);
        ogg_sync_wrote(&sync, static_cast<long>(window));
        int result;
        while ((result = ogg_sync_pageout(&sync, &page)) != 0) {
            // Only pages of the Theora stream with a positive granule count, and the last one
            // found in the window wins.
            if (result > 0 && ogg_page_serialno(&page) == m_Stream.serialno && ogg_page_granulepos(&page) > 0)
                last = ogg_page_granulepos(&page);
        }
        if (last > 0 || window == m_Size)
            break;
        // A 10000-byte image is searched with windows of 4096, then 8192, then all 10000 bytes.
        window = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(window) * 2, m_Size));
    }
    ogg_sync_clear(&sync);
    if (last > 0) {
        const double seconds = th_granule_time(m_Decoder, last);
        const int64_t frame = th_granule_frame(m_Decoder, last);
        // A duration is kept only when it is positive and fits in 32-bit milliseconds. The frame
        // count is the last frame's index plus one.
        if (seconds > 0.0 && seconds * 1000.0 < 4294967295.0) {
            m_Duration = static_cast<uint32_t>(seconds * 1000.0);
            m_FrameCount = static_cast<uint32_t>(frame + 1);
        }
    }
}

CTheoraStream::PacketResult CTheoraStream::NextPacket()
{
    if (!m_Decoder)
        return PacketEnded;
    for (;;) {
        const int result = ogg_stream_packetout(&m_Stream, &m_Packet);
        if (result < 0)
            continue; // a hole in the data: the next packet follows it
        if (result == 0) {
            // Pages read along with the headers come first.
            bool paged = false;
            int page;
            while ((page = ogg_sync_pageout(&m_Sync, &m_Page)) != 0) {
                if (page > 0 && ogg_stream_pagein(&m_Stream, &m_Page) == 0)
                    paged = true;
            }
            // The image is read only when the buffered data gave this stream no page. Once the
            // image is used up, decoding ends.
            if (!paged && Read() == 0)
                return PacketEnded;
            continue;
        }
        // Header packets come round again after a rewind; the decoder has them already.
        if (m_Packet.bytes > 0 && (m_Packet.packet[0] & 0x80))
            continue;
        ogg_int64_t granule = -1;
        // The granule changes only when the decoder reports one, so GranuleTimeMs holds the last
        // known time. Only TH_EBADPACKET counts as rejected.
        const int decoded = th_decode_packetin(m_Decoder, &m_Packet, &granule);
        if (granule >= 0)
            m_Granule = granule;
        return decoded == TH_EBADPACKET ? PacketRejected : PacketDecoded;
    }
}

double CTheoraStream::GranuleTimeMs() const
{
    if (!m_Decoder)
        return 0.0;
    const double seconds = th_granule_time(m_Decoder, m_Granule);
    // A negative time from the library is reported as 0.
    return seconds < 0.0 ? 0.0 : seconds * 1000.0;
}

void CTheoraStream::Rewind()
{
    if (!m_Decoder)
        return;
    // A fresh decoder built from the kept info and setup starts with no earlier frames, so
    // decoding can begin again at the first page.
    th_decode_free(m_Decoder);
    m_Decoder = th_decode_alloc(&m_Info, m_Setup);
    ogg_sync_reset(&m_Sync);
    ogg_stream_reset(&m_Stream);
    // Reading restarts at byte 0 with the sync layer emptied, so pages buffered before the rewind
    // are never decoded.
    m_Position = 0;
    m_Granule = 0;
}

bool CTheoraStream::GetYuv(th_ycbcr_buffer yuv)
{
    // False without a decoder or when the library gives no frame.
    return m_Decoder && th_decode_ycbcr_out(m_Decoder, yuv) == 0;
}

} // namespace zq::graphics
