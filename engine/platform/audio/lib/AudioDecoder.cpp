#include "engine/platform/audio/lib/AudioDecoder.h"

#include <cstring>
#include <limits>
#include <vector>

namespace zq::platform::audio {

CAudioDecoder::~CAudioDecoder()
{
    Close();
}

bool CAudioDecoder::Open(const void* data, std::size_t size)
{
    Close();
    if (!data || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<sf_count_t>::max()))
        return false;
    m_Data = static_cast<const uint8_t*>(data);
    m_Size = static_cast<sf_count_t>(size);
    m_Pos = 0;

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
    // Limits keep the arithmetic of frame counts and byte lengths far from overflow.
    constexpr int64_t kMaxFrames = int64_t(1) << 40;
    if (info.channels <= 0 || info.channels > 32 || info.samplerate <= 0 || info.samplerate > 1000000 ||
        info.frames <= 0) {
        Close();
        return false;
    }
    m_Channels = static_cast<uint32_t>(info.channels);
    m_Rate = static_cast<uint32_t>(info.samplerate);
    m_Frames = info.frames;
    // libsndfile answers the largest count for a length the header leaves open.
    if (m_Frames > kMaxFrames) {
        m_Frames = CountFrames(kMaxFrames);
        if (m_Frames <= 0 || m_Frames > kMaxFrames || !Seek(0)) {
            Close();
            return false;
        }
    }
    m_Exact = (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;

    int positions[32] = {};
    const bool named = sf_command(m_File, SFC_GET_CHANNEL_MAP_INFO, positions, info.channels * sizeof(int)) == SF_TRUE;
    if (!named || !m_Downmix.SetPositions(positions, m_Channels))
        m_Downmix.SetOrder((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG ? CChannelDownmix::VorbisOrder
                                                                               : CChannelDownmix::WaveOrder,
                           m_Channels);
    return true;
}

int64_t CAudioDecoder::CountFrames(int64_t limit)
{
    std::vector<float> scratch(static_cast<std::size_t>(4096) * m_Channels);
    int64_t frames = 0;
    sf_count_t got;
    while (frames <= limit && (got = sf_readf_float(m_File, scratch.data(), 4096)) > 0)
        frames += got;
    return frames;
}

void CAudioDecoder::Close()
{
    if (m_File)
        sf_close(m_File);
    m_File = nullptr;
    m_Channels = 0;
    m_Rate = 0;
    m_Frames = 0;
    m_Exact = true;
    m_Downmix = CChannelDownmix();
}

int64_t CAudioDecoder::Read(float* out, int64_t frames)
{
    if (!m_File || frames <= 0)
        return 0;
    const sf_count_t got = sf_readf_float(m_File, out, frames);
    return got > 0 ? got : 0;
}

bool CAudioDecoder::Seek(int64_t frame)
{
    return m_File && frame >= 0 && sf_seek(m_File, frame, SEEK_SET) == frame;
}

sf_count_t CAudioDecoder::VioLength(void* user)
{
    return static_cast<CAudioDecoder*>(user)->m_Size;
}

sf_count_t CAudioDecoder::VioSeek(sf_count_t offset, int whence, void* user)
{
    auto* self = static_cast<CAudioDecoder*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = self->m_Pos;
    else if (whence == SEEK_END)
        base = self->m_Size;
    else if (whence != SEEK_SET)
        return -1;
    // Out-of-range requests are refused rather than wrapped: the image's bounds hold.
    if ((offset < 0 && base < -offset) || (offset > 0 && offset > self->m_Size - base))
        return -1;
    self->m_Pos = base + offset;
    return self->m_Pos;
}

sf_count_t CAudioDecoder::VioRead(void* ptr, sf_count_t count, void* user)
{
    auto* self = static_cast<CAudioDecoder*>(user);
    if (count <= 0 || self->m_Pos >= self->m_Size)
        return 0;
    const sf_count_t n = count < self->m_Size - self->m_Pos ? count : self->m_Size - self->m_Pos;
    std::memcpy(ptr, self->m_Data + self->m_Pos, static_cast<std::size_t>(n));
    self->m_Pos += n;
    return n;
}

sf_count_t CAudioDecoder::VioWrite(const void*, sf_count_t, void*)
{
    return 0; // images are read-only
}

sf_count_t CAudioDecoder::VioTell(void* user)
{
    return static_cast<CAudioDecoder*>(user)->m_Pos;
}

} // namespace zq::platform::audio
