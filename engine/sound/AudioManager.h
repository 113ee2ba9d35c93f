#pragma once

namespace zq::core {

// The single entry point to sound.
//
// So far it is the part the application calls: the on-demand loading default, the per-frame update
// and pausing. Sounds, the audio library and the declarations arrive with the audio subsystem;
// until then there is no instance to update or pause.
class CAudioManager {
public:
    static CAudioManager& Instance();

    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    // Whether declared samples are read when first played rather than when declared.
    void SetLoadOnDemand(bool onDemand) { m_LoadOnDemand = onDemand; }
    bool IsLoadOnDemand() const { return m_LoadOnDemand; }

    // Steps every playing instance once per frame.
    void Update();
    // Pauses (nested) or resumes every playing instance.
    void PauseAll(bool pause);

private:
    CAudioManager() = default;

    bool m_LoadOnDemand = true;
};

} // namespace zq::core
