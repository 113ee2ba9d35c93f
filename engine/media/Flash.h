#pragma once

#include "engine/misc/String.h"
#include "engine/misc/Vector.h"
#include "engine/platform/flash/FlashControl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zq::graphics {

class CControlSite;
class CFlashSink;
class CTexture;

// Hosts one Flash control without a window: loads a movie of a given pixel size, plays, pauses
// and stops it with its declared sound, and renders it into a texture on request. Without a
// control (none could be created) every operation that needs one does nothing. Main thread only.
class CFlash {
public:
    enum State : int32_t {
        StatePaused = 0,
        StatePlaying = 1,
        StateStopped = 2,
    };

    // Ends with LoadMovie of the arguments; an empty file name loads nothing.
    CFlash(const std::wstring& file, int width, int height, const zq::String<char, 88>& sound);
    virtual ~CFlash();
    CFlash(const CFlash&) = delete;
    CFlash& operator=(const CFlash&) = delete;

    // False without a control, for an empty name, a path too long, a size the texture cannot
    // have, or a movie the control refuses (the previous movie is then stopped).
    bool LoadMovie(const std::wstring& file, int width, int height, const zq::String<char, 88>& sound);
    void Play();
    void Stop();
    // Nested: Resume undoes one Pause.
    void Pause();
    void Resume();
    // Stops a playing movie that has come to its end.
    void Update();
    // With redraw the control draws into the texture first. Null until a movie is loaded.
    CTexture* GetTexture(bool redraw);
    const misc::Vector<int>& GetSize() const { return m_Size; }
    void SetVariable(const std::wstring& name, const std::wstring& value);
    std::wstring GetVariable(const std::wstring& name);
    int GetState() const { return m_State; }
    void SetMute(bool mute);
    bool IsMuted() const { return m_Muted; }
    int GetTotalFrames();
    int GetCurrentFrame();
    // 0 "Low", 1 "Medium", 2 "High"; other indices are ignored.
    void SetQuality(int index);
    bool HasControl() const { return m_Control != nullptr; }

    // Pauses (or resumes) every live movie and counts it in the movie variable "pause_count".
    static void PauseAll(bool pause);
    // The registered control's version as major.minor; 0 when there is none.
    static float GetFlashVersion();
    // How many objects live, and whether the control module is loaded (for tests).
    static size_t LiveCount();
    static bool IsModuleLoaded();
    int GetSoundHandle() const { return m_SoundHandle; }
    float GetSoundVolume() const { return m_SoundVolume; }

private:
    void ApplySoundVolume();

    CControlSite* m_Site = nullptr;
    CFlashSink* m_Sink = nullptr;
    std::unique_ptr<platform::flash::CFlashControl> m_Control;
    int32_t m_State = StateStopped;
    misc::Vector<int> m_Size{0, 0};
    int32_t m_PauseCount = 0;
    CTexture* m_Texture = nullptr;
    zq::String<char, 88> m_Sound;
    int32_t m_SoundHandle = -1;
    float m_SoundVolume = 100.0f;
    bool m_Muted = false;
};

} // namespace zq::graphics
