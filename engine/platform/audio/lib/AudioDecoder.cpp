/*
 * Opens a sound image in memory through libsndfile, whose virtual I/O callbacks receive this
 * decoder as their user pointer and read through m_Reader; an MP3 is handed to m_Mpeg instead, and
 * Read and Seek then go to whichever of the two is open. Open checks channels and rate, counts
 * frames when the header leaves the length open, applies the sample limit and sets the downmix.
 * Failure paths call Close, which resets every field but m_TooLong.
 */
#include "engine/platform/audio/lib/AudioDecoder.h"

#include "engine/platform/audio/AudioLibraryTypes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace zq::platform::audio {

CAudioDecoder::~CAudioDecoder()
{
    Close();
}

bool CAudioDecoder::Open(const void* data, std::size_t size, int64_t maxSamples)
{
    Close();
    m_TooLong = false;
    // sf_count_t is signed, so a larger size could not be reported by VioLength.
    if (!data || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<sf_count_t>::max()))
        return false;
    // The reader must hold the image before sf_open_virtual, which reads the header through it.
    m_Reader.Reset(static_cast<const uint8_t*>(data), static_cast<int64_t>(size));

    SF_VIRTUAL_IO io{};
    io.get_filelen = &VioLength;
    io.seek = &VioSeek;
    io.read = &VioRead;
    io.write = &VioWrite;
    io.tell = &VioTell;
    SF_INFO info{};
    m_File = sf_open_virtual(&io, SFM_READ, &info, this);
    if (!m_File)
        return false;
    const int type = info.format & SF_FORMAT_TYPEMASK;
    if (type == SF_FORMAT_MPEG) {
        // libsndfile found an MP3; it is read to its end by the decoder libsndfile would use.
        sf_close(m_File);
        m_File = nullptr;
        if (!m_Mpeg.Open(static_cast<const uint8_t*>(data), size)) {
            Close();
            return false;
        }
        info.channels = static_cast<int>(m_Mpeg.GetChannels());
        info.samplerate = static_cast<int>(m_Mpeg.GetRate());
        // Without a length the stream is counted through below.
        info.frames = m_Mpeg.GetFrames() > 0 ? m_Mpeg.GetFrames() : SF_COUNT_MAX;
    }
    // Limits keep the arithmetic of frame counts and byte lengths far from overflow.
    constexpr int64_t kMaxFrames = int64_t(1) << 40;
    // Checked before anything is sized by the channel count, such as CountFrames' scratch buffer
    // and positions below.
    if (!IsPlayableShape(info.channels, info.samplerate) || info.frames <= 0) {
        Close();
        return false;
    }
    m_Channels = static_cast<uint32_t>(info.channels);
    m_Rate = static_cast<uint32_t>(info.samplerate);
    m_Frames = info.frames;
    // Example: a limit of kMaxSampleSamples, 17280000 samples, on stereo gives 8640000 frames;
    // without a limit the cap is 2^40.
    const int64_t maxFrames = maxSamples > 0 ? std::min(kMaxFrames, maxSamples / info.channels) : kMaxFrames;
    // libsndfile answers the largest count for a length the header leaves open.
    if (m_Frames > kMaxFrames) {
        // Counting reads the whole stream, or stops just past the limit, so Seek(0) must rewind
        // before playback.
        m_Frames = CountFrames(maxFrames);
        if (m_Frames > maxFrames)
            m_TooLong = true;
        if (m_Frames <= 0 || m_Frames > maxFrames || !Seek(0)) {
            Close();
            return false;
        }
    }
    // An MP3 whose frames could not be counted has only an estimate, and reading decides.
    m_Exact = type != SF_FORMAT_MPEG || m_Mpeg.IsLengthExact();
    if (m_Exact && m_Frames > maxFrames) {
        Close();
        m_TooLong = true;
        return false;
    }

    int positions[32] = {};
    // The 32 slots match the largest channel count IsPlayableShape lets through; an MP3 has no
    // m_File and so takes the fixed order.
    const bool named = m_File && sf_command(m_File, SFC_GET_CHANNEL_MAP_INFO, positions,
                                            info.channels * sizeof(int)) == SF_TRUE;
    if (!named || !m_Downmix.SetPositions(positions, m_Channels))
        m_Downmix.SetOrder(type == SF_FORMAT_OGG ? CChannelDownmix::VorbisOrder : CChannelDownmix::WaveOrder,
                           m_Channels);
    return true;
}

int64_t CAudioDecoder::CountFrames(int64_t limit)
{
    std::vector<float> scratch(static_cast<std::size_t>(4096) * m_Channels);
    int64_t frames = 0;
    int64_t got;
    // Example: with a limit of 8640000, counting stops once a 4096-frame chunk takes the total
    // past it, so at most 8644096 frames are read.
    while (frames <= limit && (got = Read(scratch.data(), 4096)) > 0)
        frames += got;
    return frames;
}

void CAudioDecoder::Close()
{
    if (m_File)
        sf_close(m_File);
    m_File = nullptr;
    m_Mpeg.Close();
    m_Channels = 0;
    m_Rate = 0;
    m_Frames = 0;
    m_Exact = true;
    m_Downmix = CChannelDownmix();
}

int64_t CAudioDecoder::Read(float* out, int64_t frames)
{
    if (frames <= 0)
        return 0;
    if (m_Mpeg.IsOpen())
        return m_Mpeg.Read(out, frames);
    if (!m_File)
        return 0;
    const sf_count_t got = sf_readf_float(m_File, out, frames);
    // A negative result from libsndfile is reported as 0 frames, the same as the end.
    return got > 0 ? got : 0;
}

bool CAudioDecoder::Seek(int64_t frame)
{
    if (m_Mpeg.IsOpen())
        return m_Mpeg.Seek(frame);
    // sf_seek returns the new position, so equality with frame means the seek worked.
    return m_File && frame >= 0 && sf_seek(m_File, frame, SEEK_SET) == frame;
}

sf_count_t CAudioDecoder::VioLength(void* user)
{
    return static_cast<CAudioDecoder*>(user)->m_Reader.GetSize();
}

sf_count_t CAudioDecoder::VioSeek(sf_count_t offset, int whence, void* user)
{
    return static_cast<CAudioDecoder*>(user)->m_Reader.Seek(offset, whence);
}

sf_count_t CAudioDecoder::VioRead(void* ptr, sf_count_t count, void* user)
{
    return static_cast<CAudioDecoder*>(user)->m_Reader.Read(ptr, count);
}

sf_count_t CAudioDecoder::VioWrite(const void*, sf_count_t, void*)
{
    return 0; // images are read-only
}

sf_count_t CAudioDecoder::VioTell(void* user)
{
    return static_cast<CAudioDecoder*>(user)->m_Reader.Tell();
}

} // namespace zq::platform::audio
