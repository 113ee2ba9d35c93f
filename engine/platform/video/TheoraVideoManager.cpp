/*
 * Keeps the live clips and moves them on. Update steps each clip's timer on the calling thread,
 * hands the new time to the clip's decoder and logs what decoding met, then decodes at once when
 * there are no workers or wakes the workers. Each decode step runs in DecodeOne under m_Mutex, the
 * same lock that guards the clip list.
 */
#include "engine/platform/video/TheoraVideoManager.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <chrono>

namespace zq::platform::video {

namespace {

TheoraVideoManager* g_Instance = nullptr;

} // namespace

TheoraVideoManager::TheoraVideoManager(int workerThreads)
{
    g_Instance = this;
    for (int i = 0; i < workerThreads; ++i)
        m_Workers.emplace_back([this] { WorkerLoop(); });
}

TheoraVideoManager::~TheoraVideoManager()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set under the lock the workers check it under, then notified, so no worker sleeps
        // through it.
        m_Stop = true;
    }
    m_Wake.notify_all();
    // Joined before the clips are deleted, so no worker is in the middle of a step on one.
    for (std::thread& worker : m_Workers)
        worker.join();
    for (TheoraVideoClip* clip : m_Clips)
        delete clip;
    if (g_Instance == this)
        g_Instance = nullptr;
}

TheoraVideoManager* TheoraVideoManager::Instance()
{
    return g_Instance;
}

TheoraVideoClip* TheoraVideoManager::CreateVideoClip(TheoraDataSource* source, int outputMode, int, bool)
{
    TheoraVideoClip* clip = new TheoraVideoClip(source);
    std::string error;
    // Any mode but TH_BGRX is refused before the headers are read. The clip is still deleted
    // below, which frees the source it took.
    if (outputMode != TH_BGRX)
        error = "unsupported output mode";
    if (!error.empty() || !clip->Open(m_AudioFactory, error)) {
        diag::CLog::Instance().Print("video", diag::LogError, "video %s: %s", clip->GetName().c_str(), error.c_str());
        delete clip;
        return nullptr;
    }
    if (!clip->GetSoundRefusal().empty())
        diag::CLog::Instance().Print("video", diag::LogWarning, "video %s: %s", clip->GetName().c_str(),
                                     clip->GetSoundRefusal().c_str());
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Clips.push_back(clip);
    }
    m_Wake.notify_all();
    return clip;
}

void TheoraVideoManager::DestroyVideoClip(TheoraVideoClip* clip)
{
    if (!clip)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = std::find(m_Clips.begin(), m_Clips.end(), clip);
        if (it == m_Clips.end())
            return;
        // Once it is out of the list under the lock, no decode step can reach it, so it is deleted
        // after unlocking.
        m_Clips.erase(it);
    }
    // What its last decoding met, which no update has told yet.
    Report(clip);
    delete clip;
}

size_t TheoraVideoManager::GetClipCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Clips.size();
}

void TheoraVideoManager::Update(float seconds)
{
    std::vector<TheoraVideoClip*> clips;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Copied so the timers are stepped without holding the lock the workers keep while they
        // decode.
        clips = m_Clips;
    }
    for (TheoraVideoClip* clip : clips)
        Step(clip, seconds);
    Decode();
}

void TheoraVideoManager::UpdateClip(TheoraVideoClip* clip, float seconds)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (std::find(m_Clips.begin(), m_Clips.end(), clip) == m_Clips.end())
            return;
    }
    Step(clip, seconds);
    Decode();
}

void TheoraVideoManager::Step(TheoraVideoClip* clip, float seconds)
{
    clip->GetTimer()->Update(seconds);
    clip->NoteClock();
    Report(clip);
}

void TheoraVideoManager::Report(TheoraVideoClip* clip)
{
    if (clip->TakeDamaged())
        diag::CLog::Instance().Print("video", diag::LogWarning, "video %s: damaged data skipped",
                                     clip->GetName().c_str());
    if (clip->TakeOutOfMemory())
        diag::CLog::Instance().Print("video", diag::LogError,
                                     "video %s: out of memory for a frame of %d x %d, the video ends here",
                                     clip->GetName().c_str(), clip->GetWidth(), clip->GetHeight());
}

void TheoraVideoManager::Decode()
{
    if (m_Workers.empty()) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // With no workers, the clips are decoded ahead within this call until none has a step to
        // take.
        while (DecodeOne()) {
        }
    } else {
        m_Wake.notify_all();
    }
}

bool TheoraVideoManager::DecodeOne()
{
    // Round robin, so that one clip cannot starve the others.
    const size_t count = m_Clips.size();
    for (size_t i = 0; i < count; ++i) {
        // Starts after the last clip that moved on. With 3 clips and m_NextClip 2 it tries 2, 0,
        // 1; if clip 0 steps, the next call starts at 1. The modulo keeps a stale m_NextClip in
        // range after a removal, and with no clips the loop does not run.
        const size_t at = (m_NextClip + i) % count;
        if (m_Clips[at]->DecodeAhead()) {
            m_NextClip = (at + 1) % count;
            return true;
        }
    }
    return false;
}

void TheoraVideoManager::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Stop) {
        // The wait releases the lock, so clip creation and destruction can get in; it ends on a
        // notify or after 10 ms.
        if (!DecodeOne())
            m_Wake.wait_for(lock, std::chrono::milliseconds(10));
    }
}

} // namespace zq::platform::video
