#pragma once

#include "engine/platform/audio/lib/ChannelDownmix.h"
#include "engine/platform/audio/lib/MemoryReader.h"
#include "engine/platform/audio/lib/MpegDecoder.h"

#include <sndfile.h>

#include <cstddef>
#include <cstdint>

namespace zq::platform::audio {

// Decodes a sound file image in memory to 32-bit float frames through libsndfile's virtual I/O; the
// format (WAV, Ogg Vorbis, FLAC, MP3, ...) is found from the content. An MP3 is then decoded by
// CMpegDecoder, which reads on past libsndfile's length estimate. The image is only read, and must
// stay valid while the decoder is open.
class CAudioDecoder {
public:
    CAudioDecoder() = default;
    ~CAudioDecoder();
    CAudioDecoder(const CAudioDecoder&) = delete;
    CAudioDecoder& operator=(const CAudioDecoder&) = delete;

    // False (nothing open) for bytes libsndfile does not recognise, or a sound without frames,
    // channels or rate. A sound whose header gives no length (a FLAC written to a pipe) is counted
    // through once. With a limit, also false (IsTooLong) for a sound of more than that many samples
    // (frames times channels) by its exact length, which is then counted no further than just past
    // the limit; an estimated length (an MP3's) is left for reading to find.
    bool Open(const void* data, std::size_t size, int64_t maxSamples = 0);
    // Whether the last Open refused the sound for its length.
    bool IsTooLong() const { return m_TooLong; }
    void Close();
    bool IsOpen() const { return m_File != nullptr || m_Mpeg.IsOpen(); }

    uint32_t GetChannels() const { return m_Channels; }
    uint32_t GetRate() const { return m_Rate; }
    int64_t GetFrames() const { return m_Frames; }
    // False for an MP3 whose frames could not be counted at open: its length is then libmpg123's
    // estimate (from the size and the first frame's bit rate), and the data may end before it or go
    // on after it.
    bool IsLengthExact() const { return m_Exact; }
    const CChannelDownmix& GetDownmix() const { return m_Downmix; }

    // Reads up to n interleaved frames at the read position; the count read, 0 at the end.
    int64_t Read(float* out, int64_t frames);
    bool Seek(int64_t frame);

private:
    // Reads to the end (or past the limit); the frames read.
    int64_t CountFrames(int64_t limit);

    static sf_count_t VioLength(void* user);
    static sf_count_t VioSeek(sf_count_t offset, int whence, void* user);
    static sf_count_t VioRead(void* ptr, sf_count_t count, void* user);
    static sf_count_t VioWrite(const void* ptr, sf_count_t count, void* user);
    static sf_count_t VioTell(void* user);

    SNDFILE* m_File = nullptr;
    CMpegDecoder m_Mpeg;
    CMemoryReader m_Reader;
    uint32_t m_Channels = 0;
    uint32_t m_Rate = 0;
    int64_t m_Frames = 0;
    bool m_Exact = true;
    bool m_TooLong = false;
    CChannelDownmix m_Downmix;
};

} // namespace zq::platform::audio
