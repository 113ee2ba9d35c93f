#include "engine/platform/audio/lib/MpegDecoder.h"

#include <cstdio>
#include <limits>

namespace zq::platform::audio {

CMpegDecoder::~CMpegDecoder()
{
    Close();
}

bool CMpegDecoder::Open(const uint8_t* data, std::size_t size)
{
    Close();
    if (!data || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<off_t>::max()))
        return false;
    m_Reader.Reset(data, static_cast<int64_t>(size));
    int error = MPG123_OK;
    m_Handle = mpg123_new(nullptr, &error);
    if (!m_Handle)
        return false;
    // libsndfile's settings: float output at the stream's own rate, encoder delay and padding cut
    // where a LAME tag gives them, no frames of another stream glued on; and nothing on stderr.
    mpg123_param(m_Handle, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
    mpg123_param(m_Handle, MPG123_ADD_FLAGS,
                 MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN | MPG123_QUIET, 0.0);
    // A seek decodes a few frames before its target for the bit reservoir, 4 by default; a variable
    // bit rate stream's reservoir reaches back over more of its small frames, and the first hundreds
    // of samples after a seek were noise (lame -V9 or ffmpeg -q:a 4 needed up to 24). Each frame more
    // costs some microseconds per seek.
    mpg123_param(m_Handle, MPG123_PREFRAMES, 32, 0.0);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_replace_reader_handle(m_Handle, &IoRead, &IoSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(m_Handle, this) != MPG123_OK ||
        mpg123_getformat(m_Handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0 ||
        encoding != MPG123_ENC_FLOAT_32) {
        Close();
        return false;
    }
    // The first frame's format holds for the stream: a later frame of another rate or channel count
    // ends it rather than changing the sound's shape halfway.
    mpg123_format_none(m_Handle);
    mpg123_format(m_Handle, rate, channels, encoding);
    m_Channels = static_cast<uint32_t>(channels);
    m_Rate = static_cast<uint32_t>(rate);
    // Without a Xing/Info frame libmpg123's length comes from the size and the first frame's bit
    // rate, far off for a variable bit rate or data after the stream. A pass over the frame headers
    // (no decoding; about a millisecond for minutes of sound) counts them, and leaves the seek index
    // filled. The scan runs with gapless decoding off: with it on, a count short of what a LAME tag
    // promises (an interrupted copy) turns the tag's trimming off, and the whole sound, seeks
    // included, would come the encoder's delay late. With it back on, the tag's delay is cut at the
    // start and its padding where the data still reaches it, and the length is the counted frames
    // less both. The seek to the start sets the first frame's cut again.
    mpg123_param(m_Handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    const bool counted = mpg123_scan(m_Handle) == MPG123_OK;
    mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0.0);
    if (mpg123_seek(m_Handle, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    m_Exact = counted;
    const off_t length = mpg123_length(m_Handle);
    m_Frames = length > 0 ? static_cast<int64_t>(length) : 0;
    m_Exact = m_Exact && m_Frames > 0;
    return true;
}

void CMpegDecoder::Close()
{
    if (m_Handle) {
        mpg123_close(m_Handle);
        mpg123_delete(m_Handle);
    }
    m_Handle = nullptr;
    m_Channels = 0;
    m_Rate = 0;
    m_Frames = 0;
    m_Exact = false;
}

int64_t CMpegDecoder::Read(float* out, int64_t frames)
{
    if (!m_Handle || frames <= 0)
        return 0;
    const std::size_t frameBytes = sizeof(float) * m_Channels;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    const std::size_t wanted = static_cast<std::size_t>(frames) * frameBytes;
    std::size_t filled = 0;
    while (filled < wanted) {
        std::size_t done = 0;
        const int result = mpg123_read(m_Handle, bytes + filled, wanted - filled, &done);
        filled += done;
        // A new format is the first frame's, announced again; anything else but OK is the end (or
        // data past repair, which ends it too).
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
        if (done == 0 && result == MPG123_OK)
            break;
    }
    return static_cast<int64_t>(filled / frameBytes);
}

bool CMpegDecoder::Seek(int64_t frame)
{
    return m_Handle && frame >= 0 && frame <= std::numeric_limits<off_t>::max() &&
           mpg123_seek(m_Handle, static_cast<off_t>(frame), SEEK_SET) == static_cast<off_t>(frame);
}

ssize_t CMpegDecoder::IoRead(void* user, void* buffer, size_t bytes)
{
    const int64_t count = bytes > static_cast<size_t>(std::numeric_limits<int64_t>::max())
                              ? std::numeric_limits<int64_t>::max()
                              : static_cast<int64_t>(bytes);
    return static_cast<ssize_t>(static_cast<CMpegDecoder*>(user)->m_Reader.Read(buffer, count));
}

off_t CMpegDecoder::IoSeek(void* user, off_t offset, int whence)
{
    return static_cast<off_t>(static_cast<CMpegDecoder*>(user)->m_Reader.Seek(offset, whence));
}

} // namespace zq::platform::audio
