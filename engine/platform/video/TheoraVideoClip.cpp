/*
 * Plays an Ogg file that holds one Theora video stream and at most one Vorbis track, read through
 * a TheoraDataSource. Open must succeed before any decoding: it reads the headers, makes the
 * decoder, sets up the sound and measures the duration. DecodeAhead, on the decoding thread, fills
 * a bounded queue of ARGB frames and feeds the audio interface. The reading side takes frames with
 * GetNextFrame and PopFrame, and PopFrame returns them to a free list for reuse, with m_QueueMutex
 * guarding both lists. Video and sound are read by two separate Ogg sync states, each with its own
 * file position over the same source.
 */
#include "engine/platform/video/TheoraVideoClip.h"

#include "engine/platform/audio/AudioLibraryTypes.h"
#include "engine/platform/video/TheoraAudioInterface.h"
#include "engine/platform/video/TheoraFrameSize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace zq::platform::video {

namespace {

// Bytes asked of the source on each read, whenever a sync state has no complete page left.
constexpr int kReadChunk = 4096;

inline uint32_t Clamp255(int v)
{
    // Limits a fixed-point colour result to one byte.
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

TheoraVideoClip::TheoraVideoClip(TheoraDataSource* source) : m_Source(source)
{
    // A null source is kept here and reported only by Open.
    m_Name = m_Source ? m_Source->Repr() : std::string();
    // Both sync states are made here so the destructor can clear them unconditionally, even after
    // a failed Open.
    ogg_sync_init(&m_Sync);
    ogg_sync_init(&m_AudioSync);
    th_info_init(&m_Info);
    th_comment_init(&m_Comment);
    vorbis_info_init(&m_VorbisInfo);
    vorbis_comment_init(&m_VorbisComment);
}

TheoraVideoClip::~TheoraVideoClip()
{
    // The clip owns the audio interface that the factory made in Open.
    delete m_Audio;
    // Block and DSP state exist only once vorbis_synthesis_init succeeded; info and comment were
    // made in the constructor and are cleared in every case.
    if (m_VorbisReady) {
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_VorbisDsp);
    }
    vorbis_comment_clear(&m_VorbisComment);
    vorbis_info_clear(&m_VorbisInfo);
    if (m_Decoder)
        th_decode_free(m_Decoder);
    if (m_Setup)
        th_setup_free(m_Setup);
    th_comment_clear(&m_Comment);
    th_info_clear(&m_Info);
    // A stream state is filled only when its first header was recognised, so the flags decide
    // whether it needs clearing.
    if (m_HasTheora)
        ogg_stream_clear(&m_TheoraStream);
    if (m_HasVorbis)
        ogg_stream_clear(&m_VorbisStream);
    ogg_sync_clear(&m_Sync);
    ogg_sync_clear(&m_AudioSync);
}

// Gives the next complete page from sync, reading more from the source at position and advancing
// position by the bytes read; false at the end of the data or when no buffer is given. Each reader
// passes its own position, and every read seeks there first if another reader moved the source.
bool TheoraVideoClip::NextPage(ogg_sync_state& sync, ogg_page& page, uint64_t& position)
{
    for (;;) {
        const int result = ogg_sync_pageout(&sync, &page);
        if (result > 0)
            return true;
        if (result < 0) {
            // Bytes skipped to find the next page: the data has a hole or garbage.
            m_Damaged = true;
            continue;
        }
        char* buffer = ogg_sync_buffer(&sync, kReadChunk);
        if (!buffer)
            return false;
        if (m_Source->Tell() != position)
            m_Source->Seek(position);
        const int read = m_Source->Read(buffer, kReadChunk);
        if (read <= 0)
            return false;
        // A source that reports more than kReadChunk is counted as kReadChunk, so neither the sync
        // state nor position goes past the buffer.
        ogg_sync_wrote(&sync, std::min(read, kReadChunk));
        position += static_cast<uint64_t>(std::min(read, kReadChunk));
    }
}

// The order matters: th_decode_alloc needs the info and setup that the headers fill in, and the
// duration scan needs the decoder for th_granule_frame. On failure error holds the reason.
bool TheoraVideoClip::Open(TheoraAudioInterfaceFactory* factory, std::string& error)
{
    if (!m_Source) {
        error = "no data source";
        return false;
    }
    if (!ReadHeaders(error))
        return false;

    m_Decoder = th_decode_alloc(&m_Info, m_Setup);
    if (!m_Decoder) {
        error = "the Theora decoder refuses the headers";
        return false;
    }
    m_Width = static_cast<int>(m_Info.pic_width);
    m_Height = static_cast<int>(m_Info.pic_height);
    // ReadHeaders has already refused a zero rate, so the division is defined; 30000/1001 gives
    // about 29.97.
    m_Fps = static_cast<float>(static_cast<double>(m_Info.fps_numerator) / m_Info.fps_denominator);

    // A sound track of a shape the audio library does not play is not decoded: the decoder's memory
    // and the sound's buffers are sized by what its header claims.
    if (m_HasVorbis && !audio::IsPlayableShape(m_VorbisInfo.channels, m_VorbisInfo.rate)) {
        // The video still opens: the refusal is kept as text, no audio interface is made, and
        // m_AudioReader stays false, so FeedAudio returns at once.
        m_SoundRefusal = "its sound track of " + std::to_string(m_VorbisInfo.channels) + " channels at " +
                         std::to_string(m_VorbisInfo.rate) + " Hz is not played: sound plays with 1 to " +
                         std::to_string(audio::kMaxSoundChannels) + " channels at 1 to " +
                         std::to_string(audio::kMaxSoundRate) + " Hz";
    } else if (m_HasVorbis) {
        // If synthesis cannot start, the track is skipped without an interface or a sound reader.
        if (vorbis_synthesis_init(&m_VorbisDsp, &m_VorbisInfo) == 0) {
            vorbis_block_init(&m_VorbisDsp, &m_VorbisBlock);
            m_VorbisReady = true;
        }
        if (m_VorbisReady && factory && m_VorbisInfo.channels > 0 && m_VorbisInfo.rate > 0)
            m_Audio = factory->CreateInstance(this, m_VorbisInfo.channels, static_cast<int>(m_VorbisInfo.rate));
    }
    if (m_Audio) {
        // The sound reader starts at the first page the headers left unread.
        const uint64_t unread = static_cast<uint64_t>(m_Sync.fill - m_Sync.returned);
        // m_Sync still holds fill minus returned bytes that the headers left unused, so the first
        // unread page starts that far before m_VideoPos. For example, m_VideoPos 8192 with 1000
        // bytes unread puts the sound reader at 7192.
        m_AudioPos = m_VideoPos >= unread ? m_VideoPos - unread : 0;
        // From here the sound reader has its own sync state and position, so each stream is read
        // at its own pace.
        m_AudioReader = true;
    }

    FindDuration();
    return true;
}

// First reads beginning-of-stream pages, keeping the first Theora stream and the first Vorbis
// stream and dropping any others. It then feeds data pages until three Theora headers, and three
// Vorbis headers when there is a track, are taken. A data page arriving before any Theora stream
// was found fails the clip.
bool TheoraVideoClip::ReadHeaders(std::string& error)
{
    int theoraHeaders = 0;
    int vorbisHeaders = 0;
    ogg_page page;
    ogg_packet packet;
    for (;;) {
        if (!NextPage(m_Sync, page, m_VideoPos)) {
            error = m_HasTheora ? "the Theora headers are incomplete" : "no Theora stream";
            return false;
        }
        if (ogg_page_bos(&page)) {
            ogg_stream_state test;
            // A stream whose state cannot be made, or whose first page yields no packet, is
            // skipped.
            if (ogg_stream_init(&test, ogg_page_serialno(&page)) != 0)
                continue;
            if (ogg_stream_pagein(&test, &page) != 0 || ogg_stream_packetpeek(&test, &packet) != 1) {
                ogg_stream_clear(&test);
                continue;
            }
            // Theora is tried first, and each kind only until one is found. The first header
            // packet is taken out here, so the count starts at one.
            if (!m_HasTheora && th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &packet) > 0) {
                // The stream state is copied as a struct and its buffers go with it, so test is
                // not cleared on this path.
                m_TheoraStream = test;
                m_HasTheora = true;
                ogg_stream_packetout(&m_TheoraStream, &packet);
                theoraHeaders = 1;
            } else if (!m_HasVorbis && vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) == 0) {
                m_VorbisStream = test;
                m_HasVorbis = true;
                ogg_stream_packetout(&m_VorbisStream, &packet);
                vorbisHeaders = 1;
            } else {
                ogg_stream_clear(&test);
            }
            continue;
        }
        if (!m_HasTheora) {
            error = "no Theora stream";
            return false;
        }
        // Each page goes to the chosen stream whose serial number it carries; pages of other
        // streams are dropped.
        PageIn(page);

        while (theoraHeaders < 3 && ogg_stream_packetpeek(&m_TheoraStream, &packet) == 1) {
            // A return of 0, meaning a data packet, before the third header is refused as well.
            if (th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &packet) <= 0) {
                error = "bad Theora header";
                return false;
            }
            ogg_stream_packetout(&m_TheoraStream, &packet);
            ++theoraHeaders;
        }
        while (m_HasVorbis && vorbisHeaders < 3 && ogg_stream_packetpeek(&m_VorbisStream, &packet) == 1) {
            if (vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) != 0) {
                // A broken sound track: the video plays without it.
                ogg_stream_clear(&m_VorbisStream);
                m_HasVorbis = false;
                m_Damaged = true;
                break;
            }
            ogg_stream_packetout(&m_VorbisStream, &packet);
            ++vorbisHeaders;
        }
        // Pages are read only while some header is still missing.
        if (theoraHeaders == 3 && (!m_HasVorbis || vorbisHeaders == 3))
            break;
    }

    // Sizes and rate are checked here because th_info is complete only after all three headers.
    if (!IsTheoraFrameAllowed(m_Info, error))
        return false;
    if (m_Info.fps_numerator == 0 || m_Info.fps_denominator == 0) {
        error = "no frame rate";
        return false;
    }
    return true;
}

void TheoraVideoClip::PageIn(ogg_page& page)
{
    const int serial = ogg_page_serialno(&page);
    if (m_HasTheora && serial == m_TheoraStream.serialno)
        ogg_stream_pagein(&m_TheoraStream, &page);
    else if (m_HasVorbis && serial == m_VorbisStream.serialno)
        ogg_stream_pagein(&m_VorbisStream, &page);
}

// Windows of 16 KiB, 64 KiB, 256 KiB and so on are scanned until a Theora granule is found or a
// window reaches the start of the file. For a 100 000-byte file with no such page near its end,
// the scan tries 16384 and 65536 bytes, then 262144, which starts at 0 and is the last window.
void TheoraVideoClip::FindDuration()
{
    // The last Theora page's granule position numbers the last frame; look for it in growing
    // windows at the end of the data.
    const uint64_t size = m_Source->Size();
    int64_t lastFrame = -1;
    for (uint64_t window = 16384; lastFrame < 0; window *= 4) {
        const uint64_t start = size > window ? size - window : 0;
        uint64_t position = start;
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        ogg_page page;
        // The scan's holes say nothing about the data: it starts mid-page.
        const bool damaged = m_Damaged;
        while (NextPage(sync, page, position)) {
            // Every Theora page that has a granule raises the highest frame number seen.
            if (ogg_page_serialno(&page) == m_TheoraStream.serialno && ogg_page_granulepos(&page) >= 0)
                lastFrame = std::max<int64_t>(lastFrame, th_granule_frame(m_Decoder, ogg_page_granulepos(&page)));
        }
        m_Damaged = damaged;
        ogg_sync_clear(&sync);
        if (start == 0)
            break;
    }
    // Frames count from 0, so a last frame N means N+1 frames: at 25/1 fps a last frame of 249
    // gives 10 seconds. Without any granule the duration stays unchanged.
    if (lastFrame >= 0)
        m_Duration = static_cast<float>(static_cast<double>(lastFrame + 1) * m_Info.fps_denominator /
                                        m_Info.fps_numerator);
}

// Hands decoded sound to the interface until untilFrame frames have been given in all, the
// interface refuses some, or the stream has no complete packet left. Samples already decoded are
// offered before the next packet is decoded, so frames left over from a refused call go first.
TheoraVideoClip::SoundStep TheoraVideoClip::DecodeAudio(int64_t untilFrame)
{
    ogg_packet packet;
    for (;;) {
        float** pcm = nullptr;
        int frames;
        while ((frames = vorbis_synthesis_pcmout(&m_VorbisDsp, &pcm)) > 0) {
            // What the interface does not take stays in the decoder, given again next time.
            const int taken = std::clamp(m_Audio->InsertData(pcm, frames), 0, frames);
            if (taken > 0) {
                vorbis_synthesis_read(&m_VorbisDsp, taken);
                m_AudioFrames += taken;
            }
            // The interface is full, so the call stops and leaves the rest in the decoder.
            if (taken < frames)
                return SoundStep::Refused;
        }
        // One packet at a time: a page of quiet sound may hold minutes.
        if (m_AudioFrames >= untilFrame)
            return SoundStep::Reached;
        const int result = ogg_stream_packetout(&m_VorbisStream, &packet);
        if (result == 0)
            return SoundStep::NeedsData;
        // A negative result marks a gap in the packets, and the loop goes on with the next one.
        if (result < 0) {
            m_Damaged = true;
            continue;
        }
        if (vorbis_synthesis(&m_VorbisBlock, &packet) == 0)
            vorbis_synthesis_blockin(&m_VorbisDsp, &m_VorbisBlock);
        else
            m_Damaged = true;
    }
}

// Keeps the sound about kSoundLead seconds ahead of playback. The lead comes from the interface's
// unplayed seconds or, if it cannot tell, from the frames given minus the clock. Returns true when
// frames were given or the end was just reached.
bool TheoraVideoClip::FeedAudio()
{
    if (!m_AudioReader || m_AudioEnded)
        return false;
    const double rate = static_cast<double>(m_VorbisInfo.rate);
    const double unplayed = m_Audio->GetUnplayedSeconds();
    const double ahead = unplayed >= 0.0 ? unplayed : static_cast<double>(m_AudioFrames) / rate - m_Clock;
    if (ahead >= kSoundLead)
        return false;
    // When the sound has fallen behind, ahead is negative, and min limits the request to one lead.
    // For a lead of 0.5 s, 0.2 s ahead and 44100 Hz, wanted is 0.3 s and until lies 13230 frames
    // past what was given.
    const double wanted = std::min(kSoundLead - ahead, kSoundLead);
    const int64_t until = m_AudioFrames + static_cast<int64_t>(std::ceil(wanted * rate));
    const int64_t given = m_AudioFrames;
    ogg_page page;
    for (;;) {
        // Reached and Refused both end the call; the result tells whether any frames moved.
        if (DecodeAudio(until) != SoundStep::NeedsData)
            return m_AudioFrames != given;
        if (!NextPage(m_AudioSync, page, m_AudioPos)) {
            // Told only once the last frames have reached the interface.
            m_AudioEnded = true;
            return true;
        }
        // Video pages met by the sound reader are skipped; the video reader reads them through
        // m_Sync.
        if (ogg_page_serialno(&page) == m_VorbisStream.serialno)
            ogg_stream_pagein(&m_VorbisStream, &page);
    }
}

// One step of the decoding thread: at most one frame when the queue has room, then sound. Returns
// true when either made progress.
bool TheoraVideoClip::DecodeAhead()
{
    const bool picture = WantsFrame();
    if (picture)
        DecodeNextFrame();
    const bool sound = FeedAudio();
    return picture || sound;
}

// False at the end of the data, or when kQueueSize frames are already waiting.
bool TheoraVideoClip::WantsFrame()
{
    if (m_EndOfData)
        return false;
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_Ready.size() < kQueueSize;
}

bool TheoraVideoClip::DecodeNextFrame()
{
    if (m_EndOfData)
        return false;
    // A frame of the largest picture is 64 MiB, and the queue holds several: memory running out
    // here, on the kit's worker thread, would end the process. The clip ends instead, and says so.
    try {
        return DecodeFrame();
    } catch (const std::bad_alloc&) {
        // Once m_EndOfData is set, IsDone becomes true as soon as the queue drains, and
        // m_OutOfMemory records why the clip ended.
        m_OutOfMemory = true;
        m_EndOfData = true;
        return false;
    }
}

bool TheoraVideoClip::DecodeFrame()
{
    ogg_packet packet;
    for (;;) {
        // Takes packets until one decodes to a picture, reading more pages when the stream runs
        // dry. Damaged packets are skipped with m_Damaged set, and the end of the data returns
        // false.
        const int out = ogg_stream_packetout(&m_TheoraStream, &packet);
        if (out < 0) {
            m_Damaged = true;
            continue;
        }
        if (out == 0) {
            ogg_page page;
            if (!NextPage(m_Sync, page, m_VideoPos)) {
                m_EndOfData = true;
                return false;
            }
            if (ogg_page_serialno(&page) == m_TheoraStream.serialno)
                ogg_stream_pagein(&m_TheoraStream, &page);
            continue;
        }
        ogg_int64_t granule = -1;
        const int result = th_decode_packetin(m_Decoder, &packet, &granule);
        // TH_DUPFRAME repeats the previous picture, and it is still queued as a frame of its own
        // with the new granule.
        if (result != 0 && result != TH_DUPFRAME) {
            m_Damaged = true;
            continue;
        }
        th_ycbcr_buffer yuv;
        if (th_decode_ycbcr_out(m_Decoder, yuv) != 0) {
            m_Damaged = true;
            continue;
        }
        // A frame from the free list is reused when there is one, and the lock is released during
        // conversion so the reading side is not held up.
        std::unique_ptr<TheoraVideoFrame> frame;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            if (!m_Free.empty()) {
                frame = std::move(m_Free.back());
                m_Free.pop_back();
            }
        }
        if (!frame)
            frame = std::make_unique<TheoraVideoFrame>(m_Width, m_Height);
        Convert(yuv, *frame);
        // A packet without a granule gets frame 0. The time is the frame times the denominator
        // over the numerator: frame 50 at 25/1 fps shows at 2.0 s.
        const int64_t number = granule >= 0 ? th_granule_frame(m_Decoder, granule) : 0;
        const double time = static_cast<double>(number) * m_Info.fps_denominator / m_Info.fps_numerator;
        frame->SetTime(static_cast<float>(time), number);
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_Ready.push_back(std::move(frame));
        }
        return true;
    }
}

// Writes the picture region of the decoded planes, starting at pic_x and pic_y and m_Width by
// m_Height in size, row by row into the frame's buffer as 0xAARRGGBB pixels with full alpha.
void TheoraVideoClip::Convert(const th_ycbcr_buffer& yuv, TheoraVideoFrame& frame) const
{
    // Chroma planes are subsampled per the pixel format: 4:2:0 halves both ways, 4:2:2 across.
    const int xShift = m_Info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int yShift = m_Info.pixel_fmt == TH_PF_420 ? 1 : 0;
    uint32_t* out = frame.GetBuffer();
    for (int row = 0; row < m_Height; ++row) {
        const int y = row + static_cast<int>(m_Info.pic_y);
        const unsigned char* luma = yuv[0].data + static_cast<ptrdiff_t>(y) * yuv[0].stride;
        // y >> yShift picks the chroma row: in 4:2:0, picture rows 10 and 11 share chroma row 5.
        const unsigned char* cb = yuv[1].data + static_cast<ptrdiff_t>(y >> yShift) * yuv[1].stride;
        const unsigned char* cr = yuv[2].data + static_cast<ptrdiff_t>(y >> yShift) * yuv[2].stride;
        for (int col = 0; col < m_Width; ++col) {
            const int x = col + static_cast<int>(m_Info.pic_x);
            // Video-range BT.601 in 8.8 fixed point, where +128 rounds: luma 16 with both chroma
            // at 128 gives black, and luma 235 gives 255 white.
            const int c = 298 * (luma[x] - 16);
            const int d = cb[x >> xShift] - 128;
            const int e = cr[x >> xShift] - 128;
            const uint32_t r = Clamp255((c + 409 * e + 128) >> 8);
            const uint32_t g = Clamp255((c - 100 * d - 208 * e + 128) >> 8);
            const uint32_t b = Clamp255((c + 516 * d + 128) >> 8);
            *out++ = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
}

// Returns the front frame, without removing it, only once the timer has reached its display time.
// The caller calls PopFrame after using it, and from then on the decoder may reuse and overwrite
// the frame.
TheoraVideoFrame* TheoraVideoClip::GetNextFrame()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    if (m_Ready.empty() || m_Ready.front()->GetTimeToDisplay() > m_Timer->GetTime())
        return nullptr;
    return m_Ready.front().get();
}

// Nothing happens on an empty queue; a popped frame goes to the free list for DecodeFrame to
// reuse.
void TheoraVideoClip::PopFrame()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    if (m_Ready.empty())
        return;
    m_Free.push_back(std::move(m_Ready.front()));
    m_Ready.pop_front();
}

size_t TheoraVideoClip::GetNumReadyFrames()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_Ready.size();
}

// Done only when decoding has reached the end and every decoded frame has been popped.
bool TheoraVideoClip::IsDone()
{
    if (!m_EndOfData)
        return false;
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_Ready.empty();
}

} // namespace zq::platform::video
