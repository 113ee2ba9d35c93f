#pragma once

namespace zq::platform::video {

class TheoraVideoClip;

// Receives a clip's decoded sound: per-channel float arrays of n sample frames. Called on the
// thread that decodes the clip (the kit's worker, or the main thread without workers). The clip
// deletes its interface when it is destroyed.
class TheoraAudioInterface {
public:
    TheoraAudioInterface(TheoraVideoClip* clip, int channels, int frequency)
        : m_Clip(clip), m_Channels(channels), m_Frequency(frequency)
    {
    }
    virtual ~TheoraAudioInterface() = default;

    // Takes the frames it can and answers how many (0 to frames): the clip gives the rest again later,
    // so an output that is full waits instead of losing sound.
    virtual int InsertData(const float* const* channels, int frames) = 0;
    // Seconds of the sound given that have not played yet, by which the clip decodes ahead; below 0
    // when the interface cannot tell, and the clip's clock is followed instead.
    virtual double GetUnplayedSeconds() { return -1.0; }

    TheoraVideoClip* GetClip() const { return m_Clip; }
    int GetChannels() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }

protected:
    TheoraVideoClip* m_Clip;
    int m_Channels;
    int m_Frequency;
};

// Makes the audio interface of each clip that has a sound track.
class TheoraAudioInterfaceFactory {
public:
    virtual ~TheoraAudioInterfaceFactory() = default;
    virtual TheoraAudioInterface* CreateInstance(TheoraVideoClip* clip, int channels, int frequency) = 0;
};

} // namespace zq::platform::video
