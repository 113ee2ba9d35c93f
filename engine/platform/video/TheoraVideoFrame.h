#pragma once

#include <cstdint>
#include <memory>

namespace zq::platform::video {

// One decoded picture: width x height pixels 0xAARRGGBB with alpha 255, and when it is due.
class TheoraVideoFrame {
public:
    TheoraVideoFrame(int width, int height)
        : m_Buffer(new uint32_t[static_cast<size_t>(width) * height]), m_Width(width), m_Height(height)
    {
    }

    uint32_t* GetBuffer() { return m_Buffer.get(); }
    const uint32_t* GetBuffer() const { return m_Buffer.get(); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // Seconds from the start of the clip.
    float GetTimeToDisplay() const { return m_Time; }
    int64_t GetFrameNumber() const { return m_Number; }

    void SetTime(float seconds, int64_t number)
    {
        m_Time = seconds;
        m_Number = number;
    }

private:
    std::unique_ptr<uint32_t[]> m_Buffer;
    int m_Width;
    int m_Height;
    float m_Time = 0.0f;
    int64_t m_Number = 0;
};

} // namespace zq::platform::video
