#pragma once

#include "engine/platform/video/TheoraAudioInterface.h"
#include "engine/platform/video/TheoraDataSource.h"
#include "engine/platform/video/TheoraVideoClip.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zq::platform::video {

// Pixel layouts a clip can be asked for; only 32-bit pixels 0xAARRGGBB are made here.
enum TheoraOutputMode {
    TH_BGRX = 2,
};

// Owns the clips and decodes them ahead on worker threads, or, made with no worker, on the main
// thread inside Update (deterministic, for tests). One manager at a time; it is reached through
// Instance once made. Clip creation, destruction and Update belong to the main thread; problems
// found while decoding are logged there.
class TheoraVideoManager {
public:
    explicit TheoraVideoManager(int workerThreads);
    ~TheoraVideoManager();
    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // The manager made last and not yet deleted, or null.
    static TheoraVideoManager* Instance();

    // Not owned; the factory must outlive the manager's clips.
    void SetAudioInterfaceFactory(TheoraAudioInterfaceFactory* factory) { m_AudioFactory = factory; }
    TheoraAudioInterfaceFactory* GetAudioInterfaceFactory() const { return m_AudioFactory; }

    // Takes ownership of the source (also on failure). Null, with a log line, when the data is not a
    // usable Theora video or the mode is not TH_BGRX.
    TheoraVideoClip* CreateVideoClip(TheoraDataSource* source, int outputMode, int precached = 0,
                                     bool powerOfTwo = false);
    void DestroyVideoClip(TheoraVideoClip* clip);

    // Advances every clip's timer by the step in seconds.
    void Update(float seconds);
    // Advances only the clip's timer; decoding goes on for every clip.
    void UpdateClip(TheoraVideoClip* clip, float seconds);

    int GetWorkerCount() const { return static_cast<int>(m_Workers.size()); }
    size_t GetClipCount();

private:
    void Step(TheoraVideoClip* clip, float seconds);
    // Logs what the clip's decoding met since the last report: damaged data, memory running out.
    void Report(TheoraVideoClip* clip);
    // Decodes ahead on the calling thread when there are no workers, else wakes them.
    void Decode();
    void WorkerLoop();
    // A step of decoding for the next clip that has one to take (a picture, sound); false when none
    // had.
    bool DecodeOne();

    TheoraAudioInterfaceFactory* m_AudioFactory = nullptr;
    std::mutex m_Mutex; // the clip list, and a clip while a worker decodes it
    std::condition_variable m_Wake;
    std::vector<TheoraVideoClip*> m_Clips;
    size_t m_NextClip = 0;
    std::vector<std::thread> m_Workers;
    bool m_Stop = false;
};

} // namespace zq::platform::video
