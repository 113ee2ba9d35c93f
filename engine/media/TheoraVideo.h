#pragma once

#include "engine/graphics/Texture.h"
#include "engine/media/TheoraStream.h"
#include "engine/media/YuvConversion.h"

#include <cstdint>
#include <memory>

namespace zq::graphics {

class CRenderer;
class CSurface;

// What the opaque and the translucent video share: Ogg/Theora files held in memory and decoded on
// the main thread as play time advances, into one surface drawn as a stretched rectangle. Time
// advances only through Update, by the time manager's frame delta; a frame is converted and
// uploaded in the Draw after it became due. No virtual operations.
class CTheoraVideo {
public:
    CTexture& GetTexture() { return m_Texture; }
    // The surface's size; 0 without one.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;

    // A negative width or height is the surface's.
    void Draw(CRenderer* renderer, float x, float y, float width, float height);
    void Draw(CRenderer* renderer, float x, float y) { Draw(renderer, x, y, -1.0f, -1.0f); }
    void Update();
    uint32_t GetTime() const { return m_Playback->currentTime; }
    uint32_t GetDuration() const { return m_Playback->duration; }
    uint32_t GetFrameCount() const { return m_Playback->frameCount; }
    // Nested, with the sound; Resume without Pause holds the video too until the count is back at 0.
    void Pause();
    void Resume();
    // Plays the declared sound with the video (looping with it); only when loaded. False when no
    // sound plays.
    bool AttachSound(const char* id);
    uint32_t GetSound() const { return m_Playback->sound; }
    int GetPauseCount() const { return m_Playback->pauseCount; }
    // Nothing when not loaded, beyond the duration or at the current time.
    void MoveToTime(uint32_t t);
    void CycleAfterEnd(bool loop);
    bool IsLoaded() const { return m_Playback->loaded; }
    bool HasEnded() const { return m_Playback->end; }
    // The decoded picture of the last due draw (null before the first conversion).
    const uint32_t* GetPixels() const { return m_Playback->pixels.get(); }
    void Release();

protected:
    // The playback block.
    struct Playback {
        std::unique_ptr<uint32_t[]> pixels;
        uint32_t currentTime = 0;
        uint32_t duration = 0;
        uint32_t frameCount = 0;
        int32_t pauseCount = 0;
        bool frameDue = false;
        bool end = false;
        bool loaded = false;
        bool loop = false;
        uint32_t sound = 0;
    };

    explicit CTheoraVideo(int streams);
    ~CTheoraVideo();
    CTheoraVideo(const CTheoraVideo&) = delete;
    CTheoraVideo& operator=(const CTheoraVideo&) = delete;

    // Loads one file per stream, colour first.
    bool LoadStreams(const char* const* names);
    // Converts the current frame into the pixels; false when there is none to convert.
    bool ConvertFrame();

private:
    // The next packet of every stream; false when one was rejected or the data has ended.
    bool NextPackets();
    // Decodes until the colour stream's frame ends at or after the time (or the data ends).
    void DecodeUntil(uint32_t t);
    void ReleaseStreams();
    // Streams and playback block; the surface stays.
    void ReleaseDecoder();

    std::unique_ptr<Playback> m_Playback;
    CSurface* m_Surface = nullptr;
    CTexture m_Texture;
    std::unique_ptr<CTheoraStream> m_Streams[2];
    int m_StreamCount;
};

} // namespace zq::graphics
