#pragma once

// One input of the video file fuzz target: the bytes as an Ogg/Theora file, read by the video kit
// (as the video player does) and by the video objects' stream reader. Shared with the ordinary
// tests, which replay the inputs kept under tests/data/video_file/ through it.

#include "engine/media/TheoraStream.h"
#include "engine/media/YuvConversion.h"
#include "engine/platform/video/TheoraVideoManager.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zqfuzz {

inline volatile uint32_t g_VideoSink = 0;

// Bytes read in the pieces the kit asks for, from an exact-size copy.
class VideoBytesSource : public zq::platform::video::TheoraDataSource {
public:
    VideoBytesSource(const uint8_t* data, std::size_t size) : m_Bytes(data, data + size) {}
    int Read(void* destination, int n) override
    {
        if (n <= 0 || m_Position >= m_Bytes.size())
            return 0;
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), m_Bytes.size() - m_Position);
        std::memcpy(destination, m_Bytes.data() + m_Position, count);
        m_Position += count;
        return static_cast<int>(count);
    }
    std::string Repr() override { return "fuzz"; }
    void Seek(uint64_t position) override { m_Position = static_cast<std::size_t>(position); }
    uint64_t Size() override { return m_Bytes.size(); }
    uint64_t Tell() override { return m_Position; }

private:
    std::vector<uint8_t> m_Bytes;
    std::size_t m_Position = 0;
};

// Plays the bytes through the kit (every frame must have the clip's size) and through the stream
// reader with the table conversion. Returns whether both accepted the file; a memory fault or a
// broken promise aborts.
inline bool CheckVideoFileInput(const uint8_t* data, std::size_t size)
{
    using namespace zq::platform::video;
    bool accepted = true;
    {
        TheoraVideoManager kit(0);
        TheoraVideoClip* clip = kit.CreateVideoClip(new VideoBytesSource(data, size), TH_BGRX);
        if (!clip) {
            accepted = false;
        } else {
            if (clip->GetWidth() <= 0 || clip->GetHeight() <= 0)
                std::abort();
            for (int step = 0; step < 2000 && !clip->IsDone(); ++step) {
                kit.Update(1.0f);
                while (TheoraVideoFrame* frame = clip->GetNextFrame()) {
                    if (frame->GetWidth() != clip->GetWidth() || frame->GetHeight() != clip->GetHeight())
                        std::abort();
                    const std::size_t n = static_cast<std::size_t>(frame->GetWidth()) * frame->GetHeight();
                    g_VideoSink = g_VideoSink + frame->GetBuffer()[0] + frame->GetBuffer()[n - 1];
                    clip->PopFrame();
                }
            }
            kit.DestroyVideoClip(clip);
        }
    }
    {
        const auto copy = ExactCopy<uint8_t>(data, size);
        zq::graphics::CTheoraStream stream;
        if (size > 0xFFFFFFFFu ||
            !stream.LoadMemory(copy.get(), static_cast<uint32_t>(size), "fuzz", true)) {
            accepted = false;
        } else {
            const zq::graphics::CYuvConversion conversion;
            const zq::graphics::YuvPicture picture = stream.GetPicture();
            std::vector<uint32_t> pixels(static_cast<std::size_t>(picture.width) * picture.height);
            for (int packets = 0; packets < 2000; ++packets) {
                if (stream.NextPacket() == zq::graphics::CTheoraStream::PacketEnded)
                    break;
                th_ycbcr_buffer yuv;
                if (stream.GetYuv(yuv)) {
                    if (static_cast<uint32_t>(yuv[0].width) != stream.GetLumaWidth() ||
                        static_cast<uint32_t>(yuv[0].height) != stream.GetLumaHeight())
                        std::abort();
                    conversion.Convert(yuv, picture, pixels.data());
                    g_VideoSink = g_VideoSink + pixels[0];
                }
            }
        }
    }
    return accepted;
}

} // namespace zqfuzz
