#pragma once

#include "engine/core/TimerWrapper.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/TextureRef.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Rect.h"
#include "engine/misc/String.h"
#include "engine/misc/Vector.h"

#include <cstdint>
#include <memory>

namespace zq::graphics {

class CRenderer;
class CTexture;

// A sprite drawn from a texture: a destination rectangle, an optional source rectangle in texture
// pixels, its own transform, scale, colour and flags. An image of an animated texture runs a timer
// on the time tree, so its animation follows application time, pauses and speed factors. A
// declared texture is pointed at; any other is kept by a copy the image and its copies share
// (CTextureRef), so the image outlives whoever made it. Main thread only.
class CImage
{
public:
    // Draw as a nine-slice box.
    static constexpr uint32_t FlagBoxImage = 1;
    // Truncate the scaled destination rectangle to whole units before it is drawn.
    static constexpr uint32_t FlagIntDest = 2;

    explicit CImage(CTexture* texture = nullptr);
    // The declared texture of that name; none when it is not declared.
    explicit CImage(const String<char, 88>& name);
    // Copies run their own clone of the timer and their own source rectangle.
    CImage(const CImage& other);
    CImage& operator=(const CImage& other);
    ~CImage();

    // Gives an animated texture a timer from time 0 at speed 1 (drops it otherwise); with a texture
    // also restores identity matrix, scale 1, white, flags 0 and the frame-sized rectangle at (0, 0).
    void Init();
    // reset: Init; otherwise only an animated texture without a timer gets one.
    void SetTexture(CTexture* texture, bool reset);
    void SetTexture(const String<char, 88>& name, bool reset);
    // The declared texture, or the image's own copy of the texture it was given.
    CTexture* GetTexture() const { return m_Texture.Get(); }
    // The frame size; (0, 0) without a texture.
    misc::Vector<int> GetTextureSize() const;
    bool IsAnimated() const;
    uint32_t GetFrameCount() const;

    // A width or height of 0 takes the texture's frame width or height.
    void SetRect(const misc::Rect<float>& rect);
    const misc::Rect<float>& GetRect() const { return m_Rect; }

    // Ignored for an animated texture, whose frames choose the source. A width or height of -1
    // removes the source rectangle; otherwise it is kept as 16-bit values.
    void SetSourceRect(const misc::Rect<int>& rect);
    // The source rectangle, or the first frame's pixels when there is none, as the 16-bit values
    // it is kept in.
    misc::Rect<short> GetSourceRect() const;

    void SetTransformationMatrix(const misc::FloatMatrix& matrix) { m_Matrix = matrix; }
    const misc::FloatMatrix& GetTransformationMatrix() const { return m_Matrix; }
    void SetScale(float scale) { m_Scale = scale; }
    float GetScale() const { return m_Scale; }
    void SetColor(const Color& color) { m_Color = color; }
    const Color& GetColor() const { return m_Color; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    uint32_t GetFlags() const { return m_Flags; }

    // Animation: all do nothing without a timer.
    void SetTime(int ms);
    // 0 without a timer.
    int GetTime() const;
    // Jumps to where frame map entry n starts.
    void SetFrame(uint32_t n);
    // Nested: every pause needs its resume.
    void PauseAnimation(bool pause);
    void SetAnimationK(float k);
    // 1 without a timer.
    float GetAnimationK() const;

    // Own rectangle, own matrix.
    void Draw(CRenderer& renderer) const;
    // The frame at its size with its top-left corner at (x, y), own matrix.
    void Draw(CRenderer& renderer, float x, float y) const;
    void Draw(CRenderer& renderer, const misc::Rect<float>& rect) const;
    // Own rectangle under the given matrix instead of the own one.
    void DrawTransformed(CRenderer& renderer, const misc::FloatMatrix& matrix) const;
    void DrawTransformed(CRenderer& renderer, const misc::Rect<float>& rect,
                         const misc::FloatMatrix& matrix) const;

private:
    void DrawStep(CRenderer& renderer, const misc::Rect<float>& rect, const misc::FloatMatrix& matrix) const;

    core::CTimerWrapper m_Timer; // empty unless the texture is animated
    CTextureRef m_Texture;
    misc::Rect<float> m_Rect;
    std::unique_ptr<misc::Rect<short>> m_SourceRect; // null when unset
    misc::FloatMatrix m_Matrix;
    float m_Scale = 1.0f;
    Color m_Color;
    uint32_t m_Flags = 0;
};

} // namespace zq::graphics
