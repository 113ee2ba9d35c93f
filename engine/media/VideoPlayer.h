#pragma once

#include "engine/core/TimerWrapper.h"
#include "engine/graphics/Texture.h"

#include <cstdint>

namespace zq::core {
class CGroupTimer;
}

namespace zq::platform::video {
class TheoraVideoClip;
class TheoraVideoManager;
}

namespace zq::graphics {

class CRenderer;
class CSurface;

// Plays an Ogg/Theora video through the video kit into a texture: a plain video, a video with a
// second video as its alpha mask, or one whose frames carry the colour above the alpha mask.
// The kit decodes on its worker thread; everything here runs on the main thread.
class CVideoPlayer {
public:
    // The player's timer lives in the group (the root when null); its step drives the video. When
    // the group goes, the timer goes with it and the video stands still.
    explicit CVideoPlayer(core::CGroupTimer* group = nullptr);
    ~CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    bool LoadFromFile(const char* name);
    // The colour video with a second one whose luma is the alpha mask.
    bool LoadFromFile(const char* colour, const char* alpha);
    // Frames hold the colour picture in their upper half and the alpha mask in their lower half.
    bool LoadFromFileAlpha(const char* name);
    void Release();

    void Update();
    void Draw(CRenderer* renderer, float x, float y, float width, float height);
    void Draw(CRenderer* renderer, float x, float y);

    int GetWidth() const;
    int GetHeight() const;
    // Only a video with alpha has transparent pixels: those whose alpha is 0.
    bool IsTransparent(int x, int y) const;
    // Milliseconds.
    float GetTime() const;
    float GetDuration() const;

    const CTexture& GetTexture() const { return m_Texture; }
    // Null once the timer is gone.
    const core::CTimer* GetTimer() const { return m_Timer.Get(); }

    // Pause and resume the most recently constructed player's video.
    static void PauseActive();
    static void ResumeActive();
    static CVideoPlayer* GetActive();

private:
    bool Load(const char* name, bool packedAlpha);
    static platform::video::TheoraVideoClip* CreateClip(const char* name);

    core::CTimerWrapper m_Timer;
    platform::video::TheoraVideoManager* m_Kit = nullptr;
    CSurface* m_Surface = nullptr;
    CTexture m_Texture;
    platform::video::TheoraVideoClip* m_Clip = nullptr;
    bool m_PackedAlpha = false;
    platform::video::TheoraVideoClip* m_AlphaClip = nullptr;
};

// The volume of videos' sound, 0 to 100 (initially 0).
void SetVideoVolume(float volume);
float GetVideoVolume();

} // namespace zq::graphics
