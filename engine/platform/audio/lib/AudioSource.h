#pragma once

#include "engine/platform/audio/lib/AudioDecoder.h"
#include "engine/platform/audio/lib/ChannelDownmix.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace zq::platform::audio {

// Decoded data may hold anything a float file can: NaN, infinities, huge values. They are made safe
// once, where data enters the library, so that interpolation and mixing stay finite.
void SanitizeSamples(float* samples, std::size_t count);

// A sample's decoded frames, interleaved; shared by the sample and its channels so that a channel
// never reads freed memory.
struct SampleData {
    std::vector<float> pcm;
    uint32_t channels = 0;
    uint32_t rate = 0;
    int64_t frames = 0;
    CChannelDownmix downmix;
};

// What a channel plays: frames numbered from 0, read at random positions (mostly in order).
class CAudioSource {
public:
    virtual ~CAudioSource() = default;

    uint32_t GetChannels() const { return m_Channels; }
    uint32_t GetRate() const { return m_Rate; }
    const CChannelDownmix& GetDownmix() const { return m_Downmix; }
    // Frames in the sound; for a push stream, the frames put so far. While the length is not
    // known, an estimate: the data may end before it or go on after it.
    virtual int64_t GetFrames() const = 0;
    virtual bool IsLengthKnown() const { return true; }
    // Copies frame i (GetChannels floats); false when there is no such frame (yet).
    virtual bool GetFrame(int64_t i, float* out) = 0;
    virtual bool IsPush() const { return false; }

protected:
    uint32_t m_Channels = 0;
    uint32_t m_Rate = 0;
    CChannelDownmix m_Downmix;
};

class CSampleSource : public CAudioSource {
public:
    explicit CSampleSource(std::shared_ptr<const SampleData> data);
    int64_t GetFrames() const override { return m_Data->frames; }
    bool GetFrame(int64_t i, float* out) override;

private:
    std::shared_ptr<const SampleData> m_Data;
};

// Decodes as it plays, through a window of frames that slides forward with the position and keeps
// the frame before it, so that interpolation across the window's edge reads no frame twice. A length
// that is only an estimate becomes the decoded one when reading in order meets the end of the data.
class CFileStreamSource : public CAudioSource {
public:
    // False when the image is not a sound libsndfile decodes.
    bool Open(const void* data, std::size_t size);
    int64_t GetFrames() const override { return m_Frames; }
    bool IsLengthKnown() const override { return m_Exact; }
    bool GetFrame(int64_t i, float* out) override;

private:
    bool Fill(int64_t i);
    // Reads frames at the decoder's position into the window from `at` on; the count read. Fewer
    // than asked means the data has ended there.
    int64_t Decode(int64_t at, int64_t frames);

    static constexpr int64_t kWindow = 4096;
    CAudioDecoder m_Decoder;
    std::vector<float> m_Window;
    int64_t m_WindowStart = 0;
    int64_t m_WindowFrames = 0;
    int64_t m_DecoderPos = 0;
    int64_t m_Frames = 0;
    bool m_Exact = true;
};

// Interleaved float frames queued by the caller; frames before the playing position are dropped.
// The queue holds a few seconds and no more: a caller that gives faster than it plays is refused
// and gives the rest again once some has played.
class CPushSource : public CAudioSource {
public:
    // What the queue holds at most: kQueueSeconds of the stream, kept between kMinQueueSamples (room
    // for the largest push the engine makes, 4096 frames of 32 channels) and kMaxQueueSamples,
    // whatever the rate.
    static constexpr uint32_t kQueueSeconds = 4;
    static constexpr std::size_t kMinQueueSamples = std::size_t(1) << 17; // 512 KiB
    static constexpr std::size_t kMaxQueueSamples = std::size_t(1) << 21; // 8 MiB

    CPushSource(uint32_t channels, uint32_t rate);
    int64_t GetFrames() const override { return m_Base + static_cast<int64_t>(m_Queue.size() / m_Channels); }
    bool GetFrame(int64_t i, float* out) override;
    bool IsPush() const override { return true; }

    enum PutResult {
        PutTaken,
        PutFull,     // taken later: the queue would pass its limit now
        PutTooLarge, // never taken: more than the queue holds at all
    };
    // Whole frames only; a trailing partial frame is kept until it completes. All or nothing.
    PutResult Put(const float* samples, std::size_t count);
    void Discard(int64_t upTo);
    void Clear();
    std::size_t GetQueuedSamples() const { return m_Queue.size(); }

private:
    std::deque<float> m_Queue;
    std::vector<float> m_Partial;
    int64_t m_Base = 0; // frame number of the queue's first frame
    std::size_t m_Limit = 0;
};

} // namespace zq::platform::audio
