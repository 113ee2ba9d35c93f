/*
 * Keeps samples and channels in two maps keyed by handles from one counter, so a handle names at
 * most one of them, and carries out the library's operations on them. A sample is decoded once
 * into shared float frames. Each of its channels, and each push or file stream, is a Channel
 * wrapping a CAudioChannel over a source. Most operations look the handle up, act, and leave the
 * outcome in m_Error, going through Fail on their failure paths. Render zeroes the stereo output,
 * lets every listed channel mix into it at the output rate, then clips the result.
 */
#include "engine/platform/audio/lib/AudioMixer.h"

#include "engine/platform/audio/lib/AudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace zq::platform::audio {

// Steps past 0, which the creating calls return on failure, and past any handle a sample or
// channel still holds, so a live handle is never given out twice.
AudioHandle CAudioMixer::NextHandle()
{
    do {
        ++m_Last;
    } while (m_Last == 0 || m_Samples.count(m_Last) || m_Channels.count(m_Last));
    return m_Last;
}

// Sets the error to kErrorOk, so callers that end with AddChannel need not set it themselves.
AudioHandle CAudioMixer::AddChannel(Channel channel)
{
    const AudioHandle handle = NextHandle();
    m_Channels.emplace(handle, std::move(channel));
    m_Error = kErrorOk;
    return handle;
}

CAudioMixer::Channel* CAudioMixer::FindChannel(AudioHandle handle)
{
    const auto it = m_Channels.find(handle);
    return it != m_Channels.end() ? &it->second : nullptr;
}

// Sample handles are checked first because they never appear in m_Channels. Samples count 2 bytes
// per value, since byte positions for them are in 16-bit terms: a stereo sample gives 4 bytes per
// frame. Channels ask their CAudioChannel instead.
bool CAudioMixer::Measure(AudioHandle handle, uint32_t* rate, uint32_t* bytesPerFrame)
{
    if (const auto it = m_Samples.find(handle); it != m_Samples.end()) {
        *rate = it->second.data->rate;
        *bytesPerFrame = it->second.data->channels * 2;
        return true;
    }
    if (Channel* c = FindChannel(handle)) {
        *rate = c->channel->GetSource().GetRate();
        *bytesPerFrame = c->channel->GetBytesPerFrame();
        return true;
    }
    m_Error = kErrorHandle;
    return false;
}

// Decoding and listing are separate steps. A failed decode returns 0 with the decoder's error and
// lists nothing.
AudioHandle CAudioMixer::SampleLoad(const void* data, std::size_t size, uint32_t max)
{
    int error = kErrorOk;
    std::shared_ptr<const SampleData> pcm = DecodeSample(data, size, &error);
    if (!pcm)
        return Fail(error, AudioHandle(0));
    return SampleAdd(std::move(pcm), max);
}

std::shared_ptr<const SampleData> CAudioMixer::DecodeSample(const void* data, std::size_t size, int* error,
                                                            int64_t maxSamples)
{
    *error = kErrorIllegalParam;
    // The error stays kErrorIllegalParam for null or empty data or a limit that is not positive.
    if (!data || size == 0 || maxSamples <= 0)
        return nullptr;
    // The info record gives the length in bytes of 16-bit samples, in 32 bits.
    maxSamples = std::min<int64_t>(maxSamples, 0x7FFFFFFF);
    try {
        CAudioDecoder decoder;
        if (!decoder.Open(data, size, maxSamples)) {
            *error = decoder.IsTooLong() ? kErrorTooLong : kErrorFileFormat;
            return nullptr;
        }
        auto pcm = std::make_shared<SampleData>();
        pcm->channels = decoder.GetChannels();
        pcm->rate = decoder.GetRate();
        pcm->downmix = decoder.GetDownmix();
        // Read in chunks as far as the data really goes, up to a frame past the limit: a header's
        // frame count is a promise only, and sizes no allocation. The memory grows by doubling, up
        // to the count an exact length gives (or the limit), so that it stays within twice what the
        // data read needs.
        const std::size_t channels = pcm->channels;
        // The limit is in frames: 1,000,000 samples of stereo allow 500,000 frames.
        const int64_t limit = maxSamples / static_cast<int64_t>(channels);
        const int64_t expected = decoder.IsLengthExact() ? std::min(decoder.GetFrames(), limit) : limit;
        constexpr int64_t kChunk = 65536;
        std::vector<float> decoded;
        int64_t frames = 0;
        for (;;) {
            // Asking for up to limit + 1 frames lets one frame past the limit show that the sound
            // is too long, without decoding any further.
            const int64_t want = std::min(kChunk, limit + 1 - frames);
            if (want <= 0)
                break;
            const std::size_t needed = static_cast<std::size_t>(frames + want) * channels;
            if (needed > decoded.capacity()) {
                // Growth doubles, capped at one frame past the exact length while still below it,
                // and otherwise at one frame past the limit; needed always wins. For stereo with
                // an exact 100,000 frames, the first reserve is 131,072 floats. Then needed,
                // 262,144, beats the cap of 200,002. The read then returns 34,464 frames and the
                // vector is cut to 200,000.
                const int64_t ceiling = (frames < expected ? expected : limit) + 1;
                decoded.reserve(std::max(
                    needed, std::min(decoded.capacity() * 2, static_cast<std::size_t>(ceiling) * channels)));
            }
            decoded.resize(needed);
            const int64_t got = decoder.Read(decoded.data() + frames * channels, want);
            frames += got;
            // A short read means the data has ended.
            if (got < want)
                break;
        }
        // This is reached only when limit + 1 frames were read.
        if (frames > limit) {
            *error = kErrorTooLong;
            return nullptr;
        }
        // Drops the unread tail that the last resize added.
        decoded.resize(static_cast<std::size_t>(frames) * channels);
        SanitizeSamples(decoded.data(), decoded.size());
        pcm->pcm = std::move(decoded);
        pcm->frames = frames;
        // Data that decodes to no frame at all counts as no sound.
        if (pcm->frames <= 0) {
            *error = kErrorFileFormat;
            return nullptr;
        }
        *error = kErrorOk;
        return pcm;
    } catch (const std::bad_alloc&) {
        *error = kErrorMemory;
        return nullptr;
    }
}

AudioHandle CAudioMixer::SampleAdd(std::shared_ptr<const SampleData> pcm, uint32_t max)
{
    // max bounds how many channels SampleGetChannel may create for this sample.
    if (!pcm || max < 1 || max > 65535)
        return Fail(kErrorIllegalParam, AudioHandle(0));
    const AudioHandle handle = NextHandle();
    Sample& sample = m_Samples[handle];
    sample.data = std::move(pcm);
    sample.max = max;
    m_Error = kErrorOk;
    return handle;
}

bool CAudioMixer::SampleFree(AudioHandle handle)
{
    const auto it = m_Samples.find(handle);
    if (it == m_Samples.end())
        return Fail(kErrorHandle, false);
    // The sample's channels are removed with it, so their handles go dead at once.
    for (AudioHandle channel : it->second.channels)
        m_Channels.erase(channel);
    m_Samples.erase(it);
    m_Error = kErrorOk;
    return true;
}

AudioHandle CAudioMixer::SampleGetChannel(AudioHandle handle, bool onlyNew)
{
    const auto it = m_Samples.find(handle);
    if (it == m_Samples.end())
        return Fail(kErrorHandle, AudioHandle(0));
    Sample& sample = it->second;
    // Reuse takes the first stopped channel in list order. Entries whose channel is no longer
    // listed are passed over.
    if (!onlyNew) {
        for (AudioHandle& old : sample.channels) {
            Channel* c = FindChannel(old);
            if (!c || c->channel->GetState() != CAudioChannel::Stopped)
                continue;
            // The new CAudioChannel is built before anything is erased, so running out of memory
            // here leaves the old channel listed.
            auto channel = std::make_unique<CAudioChannel>(std::make_unique<CSampleSource>(sample.data), 0);
            // Keeps the Channel's sample and kind and replaces only the player. The new handle is
            // written into the sample's list in place, so the list's count stays the same.
            Channel moved = std::move(*c);
            m_Channels.erase(old);
            moved.channel = std::move(channel);
            old = AddChannel(std::move(moved));
            return old;
        }
    }
    // Counts every listed handle, stopped ones included. A sample with max 1 whose only channel
    // has stopped still refuses an onlyNew request.
    if (sample.channels.size() >= sample.max)
        return Fail(kErrorNoChannel, AudioHandle(0));
    Channel c;
    c.channel = std::make_unique<CAudioChannel>(std::make_unique<CSampleSource>(sample.data), 0);
    c.sample = handle;
    c.kind = kKindChannel;
    // Reserving first means the push_back after AddChannel cannot fail, so a listed channel is
    // never missing from the sample's list.
    sample.channels.reserve(sample.channels.size() + 1);
    const AudioHandle fresh = AddChannel(std::move(c));
    sample.channels.push_back(fresh);
    return fresh;
}

bool CAudioMixer::SampleGetInfo(AudioHandle handle, AudioSampleInfo* info)
{
    const auto it = m_Samples.find(handle);
    if (it == m_Samples.end())
        return Fail(kErrorHandle, false);
    if (!info)
        return Fail(kErrorIllegalParam, false);
    const SampleData& data = *it->second.data;
    info->freq = data.rate;
    info->chans = data.channels;
    info->flags = 0;
    // Length in 16-bit bytes: 1,000 stereo frames give 4,000.
    info->length = static_cast<uint32_t>(data.frames * data.channels * 2);
    info->max = it->second.max;
    m_Error = kErrorOk;
    return true;
}

AudioHandle CAudioMixer::StreamCreatePush(uint32_t freq, uint32_t chans, uint32_t flags)
{
    if (!IsPlayableShape(chans, freq))
        return Fail(kErrorIllegalParam, AudioHandle(0));
    if (!(flags & kFlagFloat))
        return Fail(kErrorNotAvailable, AudioHandle(0)); // only float data is taken
    Channel c;
    c.channel = std::make_unique<CAudioChannel>(std::make_unique<CPushSource>(chans, freq),
                                                flags & (kFlagFloat | kFlagLoop));
    c.kind = kKindPushStream;
    return AddChannel(std::move(c));
}

uint32_t CAudioMixer::StreamPutData(AudioHandle handle, const void* buffer, uint32_t length)
{
    Channel* c = FindChannel(handle);
    if (!c || c->kind != kKindPushStream)
        return Fail(kErrorHandle, kFailed32);
    // A zero length with a null buffer is allowed and queues nothing.
    if (length > 0 && !buffer)
        return Fail(kErrorIllegalParam, kFailed32);
    auto& source = static_cast<CPushSource&>(c->channel->GetSource());
    // Trailing bytes short of a whole float are ignored: 10 bytes give 2 floats. Copying out
    // avoids reading floats through a buffer that may not be float-aligned.
    std::vector<float> samples(length / sizeof(float));
    if (!samples.empty())
        std::memcpy(samples.data(), buffer, samples.size() * sizeof(float));
    const CPushSource::PutResult put = source.Put(samples.data(), samples.size());
    if (put == CPushSource::PutFull)
        return Fail(kErrorFull, kFailed32);
    if (put == CPushSource::PutTooLarge)
        return Fail(kErrorIllegalParam, kFailed32);
    c->channel->Wake();
    m_Error = kErrorOk;
    const uint64_t queued = uint64_t(source.GetQueuedSamples()) * sizeof(float);
    // Capped one below kFailed32, so a large queue is never read as failure.
    return queued < kFailed32 ? static_cast<uint32_t>(queued) : kFailed32 - 1;
}

AudioHandle CAudioMixer::StreamCreateFile(const void* data, std::size_t size, uint32_t flags)
{
    if (!data || size == 0)
        return Fail(kErrorIllegalParam, AudioHandle(0));
    auto source = std::make_unique<CFileStreamSource>();
    if (!source->Open(data, size))
        return Fail(kErrorFileFormat, AudioHandle(0));
    Channel c;
    // Only the loop bit of the flags reaches the channel.
    c.channel = std::make_unique<CAudioChannel>(std::move(source), flags & kFlagLoop);
    c.kind = kKindFileStream;
    return AddChannel(std::move(c));
}

bool CAudioMixer::StreamFree(AudioHandle handle)
{
    Channel* c = FindChannel(handle);
    // Sample channels are refused here; they go with SampleFree.
    if (!c || c->kind == kKindChannel)
        return Fail(kErrorHandle, false);
    m_Channels.erase(handle);
    m_Error = kErrorOk;
    return true;
}

bool CAudioMixer::ChannelGetInfo(AudioHandle handle, AudioChannelInfo* info)
{
    if (!info)
        return Fail(kErrorIllegalParam, false);
    // A sample handle reports kKindSample with flags 0.
    if (const auto it = m_Samples.find(handle); it != m_Samples.end()) {
        *info = AudioChannelInfo{it->second.data->rate, it->second.data->channels, 0, kKindSample};
        m_Error = kErrorOk;
        return true;
    }
    Channel* c = FindChannel(handle);
    if (!c)
        return Fail(kErrorHandle, false);
    const CAudioSource& source = c->channel->GetSource();
    *info = AudioChannelInfo{source.GetRate(), source.GetChannels(), c->channel->GetFlags(), c->kind};
    m_Error = kErrorOk;
    return true;
}

double CAudioMixer::Bytes2Seconds(AudioHandle handle, uint64_t bytes)
{
    uint32_t rate = 0;
    uint32_t bpf = 0;
    if (!Measure(handle, &rate, &bpf))
        return -1.0;
    // kFailed64 is refused, so a failed byte query passed straight on does not turn into a time.
    if (bytes == kFailed64 || rate == 0 || bpf == 0)
        return Fail(kErrorIllegalParam, -1.0);
    m_Error = kErrorOk;
    // Counts whole frames only. With 4 bytes per frame at 44,100 Hz, 176,402 bytes give 44,100
    // frames, which is 1.0 s.
    return static_cast<double>(bytes / bpf) / rate;
}

uint64_t CAudioMixer::Seconds2Bytes(AudioHandle handle, double seconds)
{
    uint32_t rate = 0;
    uint32_t bpf = 0;
    if (!Measure(handle, &rate, &bpf))
        return kFailed64;
    // The negated test also refuses NaN. For example, 1.5 s at 44,100 Hz with 4 bytes per frame
    // gives 66,150 frames, which is 264,600 bytes.
    if (!(seconds >= 0.0) || seconds > 1e9)
        return Fail(kErrorIllegalParam, kFailed64);
    m_Error = kErrorOk;
    // The small bias keeps a time made from a whole frame count on that frame.
    return static_cast<uint64_t>(std::floor(seconds * rate + 1e-6)) * bpf;
}

uint64_t CAudioMixer::GetLength(AudioHandle handle, uint32_t mode)
{
    // Only byte mode is served.
    if (mode != kPosByte)
        return Fail(kErrorNotAvailable, kFailed64);
    if (const auto it = m_Samples.find(handle); it != m_Samples.end()) {
        m_Error = kErrorOk;
        return static_cast<uint64_t>(it->second.data->frames) * it->second.data->channels * 2;
    }
    Channel* c = FindChannel(handle);
    if (!c)
        return Fail(kErrorHandle, kFailed64);
    m_Error = kErrorOk;
    // For a file stream whose length is not yet known, this is the current estimate.
    return static_cast<uint64_t>(c->channel->GetSource().GetFrames()) * c->channel->GetBytesPerFrame();
}

bool CAudioMixer::ChannelStop(AudioHandle handle)
{
    Channel* c = FindChannel(handle);
    if (!c)
        return Fail(kErrorHandle, false);
    c->channel->Stop();
    m_Error = kErrorOk;
    return true;
}

bool CAudioMixer::GetAttribute(AudioHandle handle, uint32_t attrib, float* value)
{
    Channel* c = FindChannel(handle);
    if (!c)
        return Fail(kErrorHandle, false);
    if (!value)
        return Fail(kErrorIllegalParam, false);
    switch (attrib) {
    // A frequency of 0 or less reports the source's own rate.
    case kAttribFreq:
        *value = c->channel->GetFreq() > 0.0f ? c->channel->GetFreq()
                                              : static_cast<float>(c->channel->GetSource().GetRate());
        break;
    case kAttribVolume:
        *value = c->channel->GetVolume();
        break;
    case kAttribPan:
        *value = c->channel->GetPan();
        break;
    default:
        return Fail(kErrorIllegalType, false);
    }
    m_Error = kErrorOk;
    return true;
}

bool CAudioMixer::SetAttribute(AudioHandle handle, uint32_t attrib, float value)
{
    Channel* c = FindChannel(handle);
    if (!c)
        return Fail(kErrorHandle, false);
    switch (attrib) {
    case kAttribFreq:
        c->channel->SetFreq(value);
        break;
    case kAttribVolume:
        c->channel->SetVolume(value);
        break;
    case kAttribPan:
        c->channel->SetPan(value);
        break;
    default:
        return Fail(kErrorIllegalType, false);
    }
    m_Error = kErrorOk;
    return true;
}

bool CAudioMixer::Play(AudioHandle handle, bool restart)
{
    Channel* c = FindChannel(handle);
    if (!c)
        return Fail(kErrorHandle, false);
    c->channel->Play(restart);
    m_Error = kErrorOk;
    return true;
}

bool CAudioMixer::Pause(AudioHandle handle)
{
    Channel* c = FindChannel(handle);
    if (!c)
        return Fail(kErrorHandle, false);
    // A pause the channel refuses is reported as kErrorNotPlaying.
    if (!c->channel->Pause())
        return Fail(kErrorNotPlaying, false);
    m_Error = kErrorOk;
    return true;
}

uint32_t CAudioMixer::IsActive(AudioHandle handle)
{
    Channel* c = FindChannel(handle);
    // An unknown handle reads as stopped, with kErrorHandle set.
    if (!c)
        return Fail(kErrorHandle, kActiveStopped);
    m_Error = kErrorOk;
    switch (c->channel->GetState()) {
    case CAudioChannel::Playing:
        return kActivePlaying;
    case CAudioChannel::Stalled:
        return kActiveStalled;
    case CAudioChannel::Paused:
        return kActivePaused;
    // Any other state, Stopped included, reads as stopped.
    default:
        return kActiveStopped;
    }
}

uint64_t CAudioMixer::GetPosition(AudioHandle handle, uint32_t mode)
{
    if (mode != kPosByte)
        return Fail(kErrorNotAvailable, kFailed64);
    Channel* c = FindChannel(handle);
    if (!c)
        return Fail(kErrorHandle, kFailed64);
    m_Error = kErrorOk;
    return static_cast<uint64_t>(c->channel->GetPosition()) * c->channel->GetBytesPerFrame();
}

bool CAudioMixer::SetPosition(AudioHandle handle, uint64_t pos, uint32_t mode)
{
    if (mode != kPosByte)
        return Fail(kErrorNotAvailable, false);
    Channel* c = FindChannel(handle);
    if (!c)
        return Fail(kErrorHandle, false);
    if (c->kind == kKindPushStream)
        return Fail(kErrorNotAvailable, false); // pushed data has no place to seek to
    // Partial frames round down: 10 bytes at 4 per frame go to frame 2.
    const uint64_t frame = pos / c->channel->GetBytesPerFrame();
    // The range check keeps the cast to int64_t from wrapping to a negative value.
    if (frame > uint64_t(INT64_MAX) || !c->channel->SetPosition(static_cast<int64_t>(frame)))
        return Fail(kErrorPosition, false);
    m_Error = kErrorOk;
    return true;
}

uint32_t CAudioMixer::Flags(AudioHandle handle, uint32_t flags, uint32_t mask)
{
    Channel* c = FindChannel(handle);
    if (!c)
        return Fail(kErrorHandle, kFailed32);
    m_Error = kErrorOk;
    return c->channel->SetFlags(flags, mask);
}

void CAudioMixer::StopAll()
{
    // Leaves m_Error untouched, as Render does.
    for (auto& entry : m_Channels)
        entry.second.channel->Stop();
}

void CAudioMixer::Render(float* out, uint32_t frames)
{
    // Output is interleaved stereo, 2 floats per frame, whatever each channel's own layout is.
    std::fill(out, out + std::size_t(frames) * 2, 0.0f);
    for (auto& entry : m_Channels)
        entry.second.channel->Mix(out, frames, m_OutRate);
    for (std::size_t i = 0; i < std::size_t(frames) * 2; ++i)
        out[i] = out[i] >= -1.0f ? (out[i] <= 1.0f ? out[i] : 1.0f) : (out[i] < -1.0f ? -1.0f : 0.0f);
}

} // namespace zq::platform::audio
