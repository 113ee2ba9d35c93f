#pragma once

#include "engine/platform/audio/AudioLibraryTypes.h"
#include "engine/platform/video/TheoraAudioInterface.h"
#include "engine/platform/video/TheoraTimer.h"

#include <cstdint>
#include <memory>

namespace zq::graphics {

// A video's sound: the kit's decoded samples go into a push stream of the audio library, whose
// playing position then clocks the video; once the clip's sound track has ended and played out, the
// clock goes on by the update steps, so pictures after the sound still come in time. Without a
// stream (no audio device) the clip keeps its own timer and plays silently. The kit's decoding
// thread inserts and asks what is unplayed; the main thread does the rest.
class CBassInterface : public platform::video::TheoraAudioInterface, public platform::video::TheoraTimer {
public:
    CBassInterface(platform::video::TheoraVideoClip* clip, int channels, int frequency);
    ~CBassInterface() override;
    CBassInterface(const CBassInterface&) = delete;
    CBassInterface& operator=(const CBassInterface&) = delete;

    // Interleaves the channels into a buffer of kBufferFrames frames, pushed whenever it fills and at
    // the end; a push the stream refuses as full ends the call there, and the frames pushed before it
    // are the ones taken.
    int InsertData(const float* const* channels, int frames) override;
    // What the stream has queued and not played; below 0 without a stream.
    double GetUnplayedSeconds() override;

    void Update(float seconds) override;
    void Pause() override;
    void Play() override;
    void Seek(float seconds) override;

    platform::audio::AudioHandle GetStream() const { return m_Stream; }
    uint32_t GetCapacity() const { return m_Capacity; }

    static constexpr uint32_t kBufferFrames = 4096;

private:
    uint32_t m_Capacity = 0;
    std::unique_ptr<float[]> m_Buffer;
    platform::audio::AudioHandle m_Stream = 0;
    float m_Volume = 0.0f;
    float m_Position = 0.0f; // the stream's position at the last update, in seconds
};

// Gives each clip with a sound track its CBassInterface.
class CBassInterfaceFactory : public platform::video::TheoraAudioInterfaceFactory {
public:
    platform::video::TheoraAudioInterface* CreateInstance(platform::video::TheoraVideoClip* clip, int channels,
                                                          int frequency) override;
};

} // namespace zq::graphics
