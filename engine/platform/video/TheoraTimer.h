#pragma once

namespace zq::platform::video {

// A clip's clock in seconds: advanced by the kit's update steps unless paused. A clip may be given
// another timer (the sound's playing position, for one) in place of its own.
class TheoraTimer {
public:
    virtual ~TheoraTimer() = default;

    virtual void Update(float seconds);
    virtual void Pause() { m_Paused = true; }
    virtual void Play() { m_Paused = false; }
    bool IsPaused() const { return m_Paused; }
    float GetTime() const { return m_Time; }
    virtual void Seek(float seconds) { m_Time = seconds; }

protected:
    float m_Time = 0.0f;
    bool m_Paused = false;
};

} // namespace zq::platform::video
