#pragma once

#include "engine/media/YuvConversion.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>

namespace zq::graphics {

// One Ogg/Theora file held whole in memory, decoded packet by packet on the calling thread: the
// stream part of the video objects. Other streams in the file are ignored.
class CTheoraStream {
public:
    enum PacketResult {
        PacketDecoded,
        PacketRejected, // the decoder refused it as a bad packet
        PacketEnded,    // the data has run out
    };

    CTheoraStream();
    ~CTheoraStream();
    CTheoraStream(const CTheoraStream&) = delete;
    CTheoraStream& operator=(const CTheoraStream&) = delete;

    // Bytes read at a time: an eighth of the smallest power of two not below the size up to 65535
    // bytes, 32768 above.
    static uint32_t ReadChunk(uint32_t size);

    // Takes the file from the resource pack and reads its headers; with findDuration also the
    // duration. False for a missing or empty file, and (logged) for data without a usable Theora
    // stream.
    bool Load(const char* name, bool findDuration);
    // The same over bytes the caller keeps alive until Release; the name is for log lines.
    bool LoadMemory(const uint8_t* data, uint32_t size, const char* name, bool findDuration);
    // Gives everything back; loadable again afterwards.
    void Release();
    bool IsLoaded() const { return m_Image != nullptr; }

    PacketResult NextPacket();
    // The end time of the last decoded frame in ms (0 before the first).
    double GranuleTimeMs() const;
    // Back to the first frame: decoder, sync layer and stream reset, reading from the start; the
    // next packet is the first frame's.
    void Rewind();
    bool GetYuv(th_ycbcr_buffer yuv);

    uint32_t GetDuration() const { return m_Duration; }
    uint32_t GetFrameCount() const { return m_FrameCount; }
    uint32_t GetLumaWidth() const { return m_Info.frame_width; }
    uint32_t GetLumaHeight() const { return m_Info.frame_height; }
    // What of the coded frame is shown: encoders pad a 640 x 360 picture to 640 x 368.
    YuvPicture GetPicture() const;
    uint32_t GetChunk() const { return m_Chunk; }

private:
    uint32_t Read();
    bool Open(bool findDuration);
    bool FindStream();
    bool ReadHeaders();
    void FindDuration();
    void Fail(const char* what);

    ogg_stream_state m_Stream;
    ogg_sync_state m_Sync;
    ogg_page m_Page;
    ogg_packet m_Packet;
    th_comment m_Comment;
    th_info m_Info;
    th_setup_info* m_Setup = nullptr;
    th_dec_ctx* m_Decoder = nullptr;
    bool m_StreamOpen = false;
    const uint8_t* m_Image = nullptr;
    bool m_FromPack = false;
    uint32_t m_Position = 0;
    uint32_t m_Size = 0;
    uint32_t m_Chunk = 0;
    int64_t m_Granule = 0;
    uint32_t m_Duration = 0;
    uint32_t m_FrameCount = 0;
    const char* m_Name = "";
};

} // namespace zq::graphics
