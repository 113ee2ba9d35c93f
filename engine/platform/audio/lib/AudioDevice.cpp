/*
 * Starts SDL's audio subsystem and opens one device asking for float stereo, then unpauses it so
 * SDL calls Feed, which turns the byte length into frames for the stored callback. Close undoes
 * both steps, and m_SubsystemUp keeps the quit paired with a successful init.
 */
#include "engine/platform/audio/lib/AudioDevice.h"

namespace zq::platform::audio {

bool CAudioDevice::Open(int device, uint32_t rate, Callback callback, void* user)
{
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    m_SubsystemUp = true;
    m_Callback = callback;
    m_User = user;

    const char* name = nullptr;
    if (device > 1) {
        // Example: device 2 names SDL's output 1; a null name opens the default.
        name = SDL_GetAudioDeviceName(device - 1, 0);
        if (!name) {
            Close();
            return false;
        }
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &CAudioDevice::Feed;
    want.userdata = this;
    SDL_AudioSpec have{};
    // With no allowed changes SDL converts to the requested format, so Feed can count 8 bytes a
    // frame.
    m_Device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (m_Device == 0) {
        Close();
        return false;
    }
    SDL_PauseAudioDevice(m_Device, 0);
    return true;
}

void CAudioDevice::Close()
{
    if (m_Device != 0)
        SDL_CloseAudioDevice(m_Device);
    m_Device = 0;
    if (m_SubsystemUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_SubsystemUp = false;
}

void SDLCALL CAudioDevice::Feed(void* user, Uint8* stream, int len)
{
    auto* self = static_cast<CAudioDevice*>(user);
    // Example: 8192 bytes are 8192 / 8 = 1024 frames.
    const uint32_t frames = static_cast<uint32_t>(len) / (2 * sizeof(float));
    self->m_Callback(self->m_User, reinterpret_cast<float*>(stream), frames);
}

} // namespace zq::platform::audio
