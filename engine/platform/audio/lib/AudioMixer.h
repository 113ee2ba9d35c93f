#pragma once

#include "engine/platform/audio/AudioLibraryTypes.h"
#include "engine/platform/audio/lib/AudioChannel.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zq::platform::audio {

// The library's samples, streams and channels with their operations, and the mix of everything
// playing into a stereo float buffer. No device and no lock: the library's entry points serialise
// calls, and tests drive it directly. Each operation sets GetError (kErrorOk on success).
class CAudioMixer {
public:
    explicit CAudioMixer(uint32_t outRate) : m_OutRate(outRate) {}

    int GetError() const { return m_Error; }
    uint32_t GetOutRate() const { return m_OutRate; }

    // Decodes the whole image (it may be released afterwards); max channels 1..65535.
    AudioHandle SampleLoad(const void* data, std::size_t size, uint32_t max);
    // The two halves of SampleLoad, so that decoding can run without holding the library's lock.
    // Decode gives null, with the error in *error, for bytes that are no sound (kErrorFileFormat),
    // a sound of more than maxSamples (kErrorTooLong: refused by the length its header gives before
    // anything is decoded, else once the data read reaches it), and when memory runs out
    // (kErrorMemory): a sound that cannot be kept is one that does not play.
    static std::shared_ptr<const SampleData> DecodeSample(const void* data, std::size_t size, int* error,
                                                          int64_t maxSamples = kMaxSampleSamples);
    AudioHandle SampleAdd(std::shared_ptr<const SampleData> pcm, uint32_t max);
    bool SampleFree(AudioHandle sample);
    // A stopped channel of the sample is taken again (under a new handle, so the old one goes dead)
    // unless onlyNew; else a new one while fewer than the sample's max exist.
    AudioHandle SampleGetChannel(AudioHandle sample, bool onlyNew);
    bool SampleGetInfo(AudioHandle sample, AudioSampleInfo* info);

    AudioHandle StreamCreatePush(uint32_t freq, uint32_t chans, uint32_t flags);
    // Length in bytes of 32-bit floats; the bytes queued after, kFailed32 on failure. Refused
    // whole, with kErrorFull, when the stream's queue would pass its limit (put it again once some
    // has played), and with kErrorIllegalParam when it is more than the queue ever holds.
    uint32_t StreamPutData(AudioHandle stream, const void* buffer, uint32_t length);
    // Reads the image while it plays: it must outlive the stream.
    AudioHandle StreamCreateFile(const void* data, std::size_t size, uint32_t flags);
    bool StreamFree(AudioHandle stream);

    bool ChannelGetInfo(AudioHandle handle, AudioChannelInfo* info);
    double Bytes2Seconds(AudioHandle handle, uint64_t bytes);
    uint64_t Seconds2Bytes(AudioHandle handle, double seconds);
    uint64_t GetLength(AudioHandle handle, uint32_t mode);
    bool ChannelStop(AudioHandle handle);
    bool GetAttribute(AudioHandle handle, uint32_t attrib, float* value);
    bool SetAttribute(AudioHandle handle, uint32_t attrib, float value);
    bool Play(AudioHandle handle, bool restart);
    bool Pause(AudioHandle handle);
    uint32_t IsActive(AudioHandle handle);
    uint64_t GetPosition(AudioHandle handle, uint32_t mode);
    bool SetPosition(AudioHandle handle, uint64_t pos, uint32_t mode);
    uint32_t Flags(AudioHandle handle, uint32_t flags, uint32_t mask);

    void StopAll();
    // Overwrites `frames` stereo frames with the mix, clipped to -1..1.
    void Render(float* out, uint32_t frames);

private:
    struct Sample {
        std::shared_ptr<const SampleData> data;
        uint32_t max = 0;
        std::vector<AudioHandle> channels;
    };
    struct Channel {
        std::unique_ptr<CAudioChannel> channel;
        AudioHandle sample = 0; // 0 for streams
        AudioKind kind = kKindChannel;
    };

    AudioHandle NextHandle();
    // Lists a channel made whole beforehand under a new handle: memory running out meanwhile leaves
    // no channel half made in the list.
    AudioHandle AddChannel(Channel channel);
    Channel* FindChannel(AudioHandle handle);
    // Rate and bytes per frame of any handle; false (error set) for an unknown one.
    bool Measure(AudioHandle handle, uint32_t* rate, uint32_t* bytesPerFrame);
    template <typename T> T Fail(int error, T result)
    {
        m_Error = error;
        return result;
    }

    uint32_t m_OutRate;
    int m_Error = kErrorOk;
    AudioHandle m_Last = 0;
    std::map<AudioHandle, Sample> m_Samples;
    std::map<AudioHandle, Channel> m_Channels;
};

} // namespace zq::platform::audio
