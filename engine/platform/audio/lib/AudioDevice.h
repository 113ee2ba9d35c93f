#pragma once

#include <SDL.h>

#include <cstdint>

namespace zq::platform::audio {

// An SDL audio output of 32-bit float stereo frames at a fixed rate; SDL converts to what the
// hardware takes. The callback runs on SDL's audio thread.
class CAudioDevice {
public:
    using Callback = void (*)(void* user, float* stereoOut, uint32_t frames);

    CAudioDevice() = default;
    ~CAudioDevice() { Close(); }
    CAudioDevice(const CAudioDevice&) = delete;
    CAudioDevice& operator=(const CAudioDevice&) = delete;

    // device 1 or -1: the default output; n > 1: SDL's output device n - 1. False when SDL has no
    // audio driver or the device cannot be opened.
    bool Open(int device, uint32_t rate, Callback callback, void* user);
    // Waits for a running callback to return.
    void Close();
    bool IsOpen() const { return m_Device != 0; }

private:
    static void SDLCALL Feed(void* user, Uint8* stream, int len);

    SDL_AudioDeviceID m_Device = 0;
    bool m_SubsystemUp = false;
    Callback m_Callback = nullptr;
    void* m_User = nullptr;
};

} // namespace zq::platform::audio
