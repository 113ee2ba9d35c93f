/*
 * CImage pairs a texture reference with drawing state and an optional timer that picks animation
 * frames. Init and SetTexture give an animated texture a timer whenever it lacks one. Every Draw
 * overload funnels into DrawStep. DrawStep scales the rectangle and may truncate it. It then
 * chooses the source (an explicit rectangle, the current animation frame or the texture's own
 * rectangle) and renders inside a pushed matrix.
 */
#include "engine/graphics/Image.h"

#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/misc/TruncClamped.h"

#include <cmath>

namespace zq::graphics {

CImage::CImage(CTexture* texture) : m_Texture(texture), m_Matrix(misc::MatrixIdentity())
{
    Init();
}

CImage::CImage(const String<char, 88>& name)
    : m_Texture(core::CTextureManager::Instance().GetItem(name.c_str())), m_Matrix(misc::MatrixIdentity())
{
    Init();
}

CImage::CImage(const CImage& other)
    : m_Timer(other.m_Timer), m_Texture(other.m_Texture), m_Rect(other.m_Rect),
      m_SourceRect(other.m_SourceRect ? std::make_unique<misc::Rect<short>>(*other.m_SourceRect) : nullptr),
      m_Matrix(other.m_Matrix), m_Scale(other.m_Scale), m_Color(other.m_Color), m_Flags(other.m_Flags)
{
}

CImage& CImage::operator=(const CImage& other)
{
    if (this == &other)
        return *this;
    m_Timer = other.m_Timer;
    m_Texture = other.m_Texture;
    m_Rect = other.m_Rect;
    // Reuses the existing allocation when both images have a source rectangle, and allocates only
    // when this one had none.
    if (!other.m_SourceRect)
        m_SourceRect.reset();
    else if (m_SourceRect)
        *m_SourceRect = *other.m_SourceRect;
    else
        m_SourceRect = std::make_unique<misc::Rect<short>>(*other.m_SourceRect);
    m_Matrix = other.m_Matrix;
    m_Scale = other.m_Scale;
    m_Color = other.m_Color;
    m_Flags = other.m_Flags;
    return *this;
}

CImage::~CImage() = default;

void CImage::Init()
{
    // An existing timer is rewound and set back to speed 1 instead of a new one being attached.
    if (IsAnimated()) {
        if (core::CTimer* timer = m_Timer.Get()) {
            timer->SetTime(0);
            timer->SetK(1.0f);
        } else {
            m_Timer.Reset(core::CTimeManager::Instance().AttachTimer(nullptr));
        }
    } else {
        m_Timer.Reset();
    }
    // Without a texture only the timer is settled; matrix, scale, colour, rectangle and flags keep
    // their values.
    if (!m_Texture)
        return;
    m_Matrix = misc::MatrixIdentity();
    m_Scale = 1.0f;
    m_Color = Color(0xFFFFFFFFu);
    // A zero rectangle makes SetRect take the texture's size, so a 64x32 texture gives (0, 0, 64,
    // 32).
    SetRect(misc::Rect<float>(0.0f, 0.0f, 0.0f, 0.0f));
    m_Flags = 0;
}

void CImage::SetTexture(CTexture* texture, bool reset)
{
    m_Texture = CTextureRef(texture);
    // Without reset, the drawing state survives and a timer is only ever added. Switching to a
    // still texture therefore keeps the timer of an earlier animated one.
    if (reset)
        Init();
    else if (IsAnimated() && !m_Timer.Get())
        m_Timer.Reset(core::CTimeManager::Instance().AttachTimer(nullptr));
}

void CImage::SetTexture(const String<char, 88>& name, bool reset)
{
    SetTexture(core::CTextureManager::Instance().GetItem(name.c_str()), reset);
}

misc::Vector<int> CImage::GetTextureSize() const
{
    if (!m_Texture)
        return misc::Vector<int>(0, 0);
    return misc::Vector<int>(m_Texture->GetWidth(), m_Texture->GetHeight());
}

bool CImage::IsAnimated() const
{
    return m_Texture && m_Texture->IsAnimated();
}

uint32_t CImage::GetFrameCount() const
{
    return m_Texture ? m_Texture->EnumFrames() : 0;
}

void CImage::SetRect(const misc::Rect<float>& rect)
{
    m_Rect = rect;
    if (!m_Texture)
        return;
    // Only an exact zero counts as unset; other sizes, negative ones included, are kept as given.
    if (m_Rect.width == 0.0f)
        m_Rect.width = static_cast<float>(m_Texture->GetWidth());
    if (m_Rect.height == 0.0f)
        m_Rect.height = static_cast<float>(m_Texture->GetHeight());
}

void CImage::SetSourceRect(const misc::Rect<int>& rect)
{
    if (IsAnimated())
        return;
    // Either dimension at -1 clears the whole rectangle, so draws go back to the texture's own
    // rectangle or frame.
    if (rect.width == -1 || rect.height == -1) {
        m_SourceRect.reset();
        return;
    }
    // Narrowed to 16-bit values by Rect's converting constructor.
    const misc::Rect<short> source(rect);
    if (m_SourceRect)
        *m_SourceRect = source;
    else
        m_SourceRect = std::make_unique<misc::Rect<short>>(source);
}

misc::Rect<short> CImage::GetSourceRect() const
{
    if (m_SourceRect)
        return *m_SourceRect;
    if (!m_Texture)
        return misc::Rect<short>();
    // Converts the texture's UV rectangle to surface pixels. For example, a 256x128 surface with
    // u1 0.25, u2 0.5, v1 0 and v2 1 gives (64, 0, 64, 128). A missing surface makes every value
    // 0.
    const CSurface* surface = m_Texture->GetSurface();
    const float w = surface ? static_cast<float>(surface->GetWidth()) : 0.0f;
    const float h = surface ? static_cast<float>(surface->GetHeight()) : 0.0f;
    const UVRect uv = m_Texture->GetSurfaceRect();
    return misc::Rect<short>(misc::TruncClamped<short>(w * uv.u1), misc::TruncClamped<short>(h * uv.v1),
                             misc::TruncClamped<short>(w * (uv.u2 - uv.u1)),
                             misc::TruncClamped<short>(h * (uv.v2 - uv.v1)));
}

void CImage::SetTime(int ms)
{
    if (core::CTimer* timer = m_Timer.Get())
        timer->SetTime(ms);
}

int CImage::GetTime() const
{
    const core::CTimer* timer = m_Timer.Get();
    return timer ? timer->GetTime() : 0;
}

void CImage::SetFrame(uint32_t n)
{
    // A timer may outlive its texture when the texture was swapped without a reset.
    if (m_Timer.Get() && m_Texture)
        SetTime(m_Texture->GetTimeByFrame(n));
}

void CImage::PauseAnimation(bool pause)
{
    if (core::CTimer* timer = m_Timer.Get())
        timer->Pause(pause);
}

void CImage::SetAnimationK(float k)
{
    if (core::CTimer* timer = m_Timer.Get())
        timer->SetK(k);
}

float CImage::GetAnimationK() const
{
    const core::CTimer* timer = m_Timer.Get();
    return timer ? timer->GetK() : 1.0f;
}

void CImage::Draw(CRenderer& renderer) const
{
    DrawStep(renderer, m_Rect, m_Matrix);
}

void CImage::Draw(CRenderer& renderer, float x, float y) const
{
    // Takes the texture's size instead of m_Rect, though DrawStep still applies m_Scale to it.
    const misc::Vector<int> size = GetTextureSize();
    DrawStep(renderer, misc::Rect<float>(x, y, static_cast<float>(size.x), static_cast<float>(size.y)),
             m_Matrix);
}

void CImage::Draw(CRenderer& renderer, const misc::Rect<float>& rect) const
{
    DrawStep(renderer, rect, m_Matrix);
}

void CImage::DrawTransformed(CRenderer& renderer, const misc::FloatMatrix& matrix) const
{
    DrawStep(renderer, m_Rect, matrix);
}

void CImage::DrawTransformed(CRenderer& renderer, const misc::Rect<float>& rect,
                             const misc::FloatMatrix& matrix) const
{
    DrawStep(renderer, rect, matrix);
}

void CImage::DrawStep(CRenderer& renderer, const misc::Rect<float>& rect,
                      const misc::FloatMatrix& matrix) const
{
    if (!m_Texture)
        return;
    // Scale multiplies only the size, so the rectangle grows from its top-left corner. A
    // zero-sized result draws nothing and pushes no matrix.
    misc::Rect<float> dest(rect.x, rect.y, rect.width * m_Scale, rect.height * m_Scale);
    if (dest.width == 0.0f || dest.height == 0.0f)
        return;

    // Pushed here and popped at the end, so the given matrix does not carry over into later draws.
    renderer.PushMatrix();
    renderer.ApplyMatrix(matrix);
    // Truncation comes after scaling, so width 10.4 at scale 1.5 becomes 15.6 and then 15.
    if (m_Flags & FlagIntDest) {
        dest.x = std::trunc(dest.x);
        dest.y = std::trunc(dest.y);
        dest.width = std::trunc(dest.width);
        dest.height = std::trunc(dest.height);
    }
    const bool box = (m_Flags & FlagBoxImage) != 0;
    // An explicit source rectangle wins over animation frames. SetSourceRect refuses one for an
    // animated texture, but a rectangle set earlier survives SetTexture and Init.
    if (m_SourceRect) {
        if (box)
            renderer.RenderTextureBox(m_Texture.Get(), dest, *m_SourceRect, m_Color);
        else
            renderer.RenderTexture(m_Texture.Get(), dest, *m_SourceRect, m_Color);
    } else {
        // Past the end of a loop the frame lookup gives -1, which picks the first frame.
        const UVRect uv =
            m_Texture->IsAnimated()
                ? m_Texture->GetFrameSurfaceRect(static_cast<uint32_t>(m_Texture->GetFrameByTime(GetTime())))
                : m_Texture->GetSurfaceRect();
        if (box)
            renderer.RenderTextureBox(m_Texture.Get(), dest, uv, m_Color);
        else
            renderer.RenderTexture(m_Texture.Get(), dest, uv, m_Color);
    }
    renderer.PopMatrix();
}

} // namespace zq::graphics
