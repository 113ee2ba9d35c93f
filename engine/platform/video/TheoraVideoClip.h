#pragma once

#include "engine/platform/video/TheoraDataSource.h"
#include "engine/platform/video/TheoraTimer.h"
#include "engine/platform/video/TheoraVideoFrame.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zq::platform::video {

class TheoraAudioInterface;
class TheoraAudioInterfaceFactory;

// One Ogg/Theora video with an optional Vorbis sound track, decoded ahead into a small queue of
// frames, and its sound a little ahead of what has played, pictures or not. Made and destroyed by
// the video manager. The queue and the done/damaged flags may be used from the main thread while the
// manager's worker decodes.
class TheoraVideoClip {
public:
    // Frames decoded ahead of the one shown.
    static constexpr size_t kQueueSize = 4;
    // Seconds of sound decoded ahead of what has played (by the audio interface, or else by the
    // clock); a step decodes no more than this either, so a clock that jumps is caught up in steps.
    static constexpr double kSoundLead = 1.0;

    ~TheoraVideoClip();
    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    // The picture size in pixels.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    float GetFps() const { return m_Fps; }
    // Seconds, from the last frame's number.
    float GetDuration() const { return m_Duration; }
    float GetTimePosition() const { return m_Timer->GetTime(); }
    TheoraTimer* GetTimer() const { return m_Timer; }
    // Null gives the clip its own timer back.
    void SetTimer(TheoraTimer* timer) { m_Timer = timer ? timer : &m_OwnTimer; }
    TheoraAudioInterface* GetAudioInterface() const { return m_Audio; }
    bool HasAudio() const { return m_HasVorbis; }
    // Every sound frame of the data has gone to the audio interface: its sound will get no more.
    bool IsAudioEnded() const { return m_AudioEnded; }
    const std::string& GetName() const { return m_Name; }
    // Why the sound track is not played (a shape the audio library does not play), empty when it is.
    const std::string& GetSoundRefusal() const { return m_SoundRefusal; }

    // The oldest decoded frame whose time has come, or null.
    TheoraVideoFrame* GetNextFrame();
    // Discards the oldest decoded frame.
    void PopFrame();
    size_t GetNumReadyFrames();
    // The data has ended and every frame has been popped.
    bool IsDone();
    // Whether undecodable data was met (and skipped) since the last call.
    bool TakeDamaged() { return m_Damaged.exchange(false); }
    // Whether memory ran out for a frame since the last call (the clip then ends there).
    bool TakeOutOfMemory() { return m_OutOfMemory.exchange(false); }

private:
    friend class TheoraVideoManager;

    explicit TheoraVideoClip(TheoraDataSource* source);

    // Reads the headers and sets up the decoders; false (with the reason) when the data is not a
    // usable Theora video.
    bool Open(TheoraAudioInterfaceFactory* factory, std::string& error);
    bool ReadHeaders(std::string& error);
    void FindDuration();
    // A page from the data read from position on (which moves on); false at its end.
    bool NextPage(ogg_sync_state& sync, ogg_page& page, uint64_t& position);
    void PageIn(ogg_page& page);

    enum class SoundStep {
        Reached,   // the frames asked for are given
        Refused,   // the audio interface takes no more for now
        NeedsData, // every packet read so far is given
    };
    SoundStep DecodeAudio(int64_t untilFrame);
    // Decodes sound until it is kSoundLead ahead of what has played, the interface refuses more, or
    // its data ends; whether it gave any or ended (decoding thread).
    bool FeedAudio();

    // The clock as the main thread last stepped it, for the decoding thread.
    void NoteClock() { m_Clock = static_cast<double>(m_Timer->GetTime()); }
    // A picture into the queue if it has room, then sound as far as it is wanted; whether anything
    // moved on (decoding thread).
    bool DecodeAhead();
    // Whether the queue has room and the data has not ended (decoding thread).
    bool WantsFrame();
    // Decodes the next picture into the queue; false when the data has ended, or memory ran out,
    // which ends it too (decoding thread).
    bool DecodeNextFrame();
    bool DecodeFrame();
    void Convert(const th_ycbcr_buffer& yuv, TheoraVideoFrame& frame) const;

    std::unique_ptr<TheoraDataSource> m_Source;
    std::string m_Name;
    std::string m_SoundRefusal;

    ogg_sync_state m_Sync;
    ogg_stream_state m_TheoraStream;
    ogg_stream_state m_VorbisStream;
    bool m_HasTheora = false;
    bool m_HasVorbis = false;
    th_info m_Info;
    th_comment m_Comment;
    th_setup_info* m_Setup = nullptr;
    th_dec_ctx* m_Decoder = nullptr;
    vorbis_info m_VorbisInfo;
    vorbis_comment m_VorbisComment;
    vorbis_dsp_state m_VorbisDsp;
    vorbis_block m_VorbisBlock;
    bool m_VorbisReady = false;

    int m_Width = 0;
    int m_Height = 0;
    float m_Fps = 0.0f;
    float m_Duration = 0.0f;

    TheoraTimer m_OwnTimer;
    TheoraTimer* m_Timer = &m_OwnTimer;
    TheoraAudioInterface* m_Audio = nullptr;

    // The pictures and the sound are read by two readers, each at its own place in the data, so
    // that no interleaving of their pages can leave one stream waiting for the other: the sound is
    // the clock, and pictures read ahead for it would fill the frame queue first.
    uint64_t m_VideoPos = 0;
    ogg_sync_state m_AudioSync;
    uint64_t m_AudioPos = 0;
    bool m_AudioReader = false;
    std::atomic<bool> m_AudioEnded{false}; // set by the decoding thread
    int64_t m_AudioFrames = 0;             // given to the audio interface
    std::atomic<double> m_Clock{0.0};

    std::mutex m_QueueMutex;
    std::deque<std::unique_ptr<TheoraVideoFrame>> m_Ready;
    std::vector<std::unique_ptr<TheoraVideoFrame>> m_Free;
    std::atomic<bool> m_EndOfData{false};
    std::atomic<bool> m_Damaged{false};
    std::atomic<bool> m_OutOfMemory{false};
};

} // namespace zq::platform::video
