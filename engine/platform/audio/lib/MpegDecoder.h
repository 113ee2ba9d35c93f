#pragma once

#include "engine/platform/audio/lib/MemoryReader.h"

#include <mpg123.h>

#include <cstddef>
#include <cstdint>

namespace zq::platform::audio {

// Decodes an MPEG audio image in memory (MP3) to 32-bit float frames with libmpg123, the decoder
// libsndfile itself uses for it, set up as libsndfile sets it up, so the samples are the same. It is
// used directly because libsndfile ends every read at its length estimate: an MP3 without a
// Xing/Info frame (as encoders write it to a pipe) gets one from the size and the first frame's bit
// rate, and a variable bit rate file goes on far beyond it. Here the frames are counted at open,
// and reading goes on to the data's end. A LAME tag's encoder delay is cut at the start and its
// padding at the end, also when the data ends before the tag says (an interrupted copy).
// The image must stay valid while the decoder is open.
class CMpegDecoder {
public:
    CMpegDecoder() = default;
    ~CMpegDecoder();
    CMpegDecoder(const CMpegDecoder&) = delete;
    CMpegDecoder& operator=(const CMpegDecoder&) = delete;

    // False (nothing open) when libmpg123 finds no stream it can decode in the image.
    bool Open(const uint8_t* data, std::size_t size);
    void Close();
    bool IsOpen() const { return m_Handle != nullptr; }

    uint32_t GetChannels() const { return m_Channels; }
    uint32_t GetRate() const { return m_Rate; }
    // The stream's length, counted at open, less a LAME tag's delay and padding; libmpg123's
    // estimate where counting failed (see IsLengthExact); 0 when it has none.
    int64_t GetFrames() const { return m_Frames; }
    bool IsLengthExact() const { return m_Exact; }

    // Reads up to n interleaved frames at the read position; the count read, 0 at the end.
    int64_t Read(float* out, int64_t frames);
    bool Seek(int64_t frame);

private:
    static ssize_t IoRead(void* user, void* buffer, size_t bytes);
    static off_t IoSeek(void* user, off_t offset, int whence);

    mpg123_handle* m_Handle = nullptr;
    CMemoryReader m_Reader;
    uint32_t m_Channels = 0;
    uint32_t m_Rate = 0;
    int64_t m_Frames = 0;
    bool m_Exact = false;
};

} // namespace zq::platform::audio
