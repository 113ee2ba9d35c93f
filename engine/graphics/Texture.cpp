/*
 * Pairs a counted use of a surface with a frame description, and answers frame, timing and pixel
 * queries from them. Take acquires both and Drop releases both: constructors go through Take, the
 * destructor through Drop, and assignment swaps with a temporary copy whose destructor releases
 * the old pair. Owned decides, for each description, whether Drop frees it. Buffer calls are
 * passed to the surface and do nothing without one.
 */
#include "engine/graphics/Texture.h"

#include <utility>

namespace zq::graphics {

namespace {

// True only for a description this handle must free: a null one is never freed, and one carrying
// FlagShared stays with its holder.
bool Owned(const TextureInfo* info)
{
    return info && !(info->flags & TextureInfo::FlagShared);
}

} // namespace

CTexture::CTexture(CSurface* surface)
{
    // If allocation fails, the handle still takes the surface but has no description, so it
    // reports no frames and zero size.
    TextureInfo* info = TextureInfo::Allocate(1);
    if (info) {
        info->Rects()[0] = UVRect(0.0f, 0.0f, 1.0f, 1.0f);
        info->frameCount = 1;
        info->delays[0] = 0;
        info->frameWidth = surface ? surface->GetWidth() : 0;
        info->frameHeight = surface ? surface->GetHeight() : 0;
    }
    Take(surface, info);
}

CTexture::CTexture(CSurface* surface, TextureInfo* info)
{
    Take(surface, info);
}

// A copy is a handle of its own: the other's owners do not own it.
CTexture::CTexture(const CTexture& other) : boost::enable_shared_from_this<CTexture>()
{
    // A shared description is pointed at by both handles, while an owned one is cloned; if Clone
    // fails, the copy has no description.
    Take(other.m_Surface, Owned(other.m_Info) ? TextureInfo::Clone(*other.m_Info) : other.m_Info);
}

CTexture& CTexture::operator=(const CTexture& other)
{
    // Through a copy, so that assigning a handle to itself never reads a freed description.
    CTexture copy(other);
    // The temporary leaves with the old surface and description, and its destructor releases them.
    std::swap(m_Surface, copy.m_Surface);
    std::swap(m_Info, copy.m_Info);
    return *this;
}

CTexture::~CTexture()
{
    Drop();
}

void CTexture::Take(CSurface* surface, TextureInfo* info)
{
    m_Surface = surface;
    if (m_Surface)
        m_Surface->AddRef();
    m_Info = info;
}

void CTexture::Drop()
{
    if (m_Surface)
        m_Surface->RemoveRef();
    m_Surface = nullptr;
    if (Owned(m_Info))
        TextureInfo::Free(m_Info);
    m_Info = nullptr;
}

void CTexture::SetSurface(CSurface* surface)
{
    // The new use is added before the old one is dropped, so passing the current surface again
    // never lets its count reach zero in between.
    if (surface)
        surface->AddRef();
    if (m_Surface)
        m_Surface->RemoveRef();
    m_Surface = surface;
}

UVRect CTexture::GetFrameSurfaceRect(uint32_t n) const
{
    if (!m_Info || m_Info->rectCount == 0)
        return UVRect();
    return m_Info->Rects()[n < m_Info->rectCount ? n : 0];
}

UVRect CTexture::GetSurfaceRect() const
{
    return GetFrameSurfaceRect(0);
}

int CTexture::GetFrameByTime(int t) const
{
    if (!m_Info || m_Info->frameCount == 0)
        return -1;
    if (m_Info->frameCount == 1)
        return 0;
    const uint32_t length = m_Info->mapLength < TextureInfo::kMaxFrames ? m_Info->mapLength : TextureInfo::kMaxFrames;
    if (length == 0)
        return -1;
    if (length == 1)
        return m_Info->frameMap[0];
    const int total = m_Info->totalTime;
    if (m_Info->animType == TextureInfo::AnimOnce && t >= total)
        return m_Info->frameMap[length - 1];
    // Without time there is nothing to walk: the first frame stands.
    if (total <= 0)
        return 0;
    // Times past the end wrap: delays {100, 200} with map {0, 1, 0} give a total of 400, so t =
    // 450 becomes 50.
    if (t > total)
        t %= total;
    // Each map entry's delay is subtracted until t goes negative. For example, t = 250 leaves 150
    // after entry 0 and -50 after entry 1, so frame 1 is shown.
    for (uint32_t i = 0; i < length; ++i) {
        t -= m_Info->MapDelay(i);
        if (t < 0)
            return m_Info->frameMap[i];
    }
    return -1;
}

int16_t CTexture::GetTimeByFrame(uint32_t n) const
{
    if (!m_Info || n >= m_Info->mapLength || n >= TextureInfo::kMaxFrames)
        return 0;
    int32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i)
        sum += m_Info->MapDelay(i);
    if (sum > TextureInfo::kMaxTotalTime)
        sum = TextureInfo::kMaxTotalTime;
    // The sum is capped at kMaxTotalTime above and at the int16_t minimum below, so the narrowing
    // cast keeps its value.
    return static_cast<int16_t>(sum < -32768 ? -32768 : sum);
}

uint32_t* CTexture::Pixel(uint32_t x, uint32_t y, int frame) const
{
    if (!m_Surface || !m_Surface->GetBuffer() || !m_Info)
        return nullptr;
    if (x >= m_Info->frameWidth || y >= m_Info->frameHeight)
        return nullptr;
    const UVRect r = frame == -1 ? GetSurfaceRect() : GetFrameSurfaceRect(static_cast<uint32_t>(frame));
    const uint32_t w = m_Surface->GetWidth();
    const uint32_t h = m_Surface->GetHeight();
    // A frame described beyond its surface (a description meant for another picture size, or a
    // damaged one) must not reach past the buffer.
    const float left = static_cast<float>(w) * r.u1;
    const float top = static_cast<float>(h) * r.v1;
    if (!(left >= 0.0f && left < static_cast<float>(w)) || !(top >= 0.0f && top < static_cast<float>(h)))
        return nullptr;
    // Worked case: a 256x128 surface with u1 = 0.5 and v1 = 0.25 gives left 128 and top 32. Pixel
    // (3, 4) is then column 131, row 36, at offset 36 * 256 + 131; the 64-bit sums cannot wrap
    // before the bounds check.
    const uint64_t column = static_cast<uint64_t>(left) + x;
    const uint64_t row = static_cast<uint64_t>(top) + y;
    if (column >= w || row >= h)
        return nullptr;
    return m_Surface->GetBuffer() + row * w + column;
}

void CTexture::CreateBuffer() const
{
    if (m_Surface && !m_Surface->GetBuffer())
        m_Surface->CreateBuffer();
}

bool CTexture::LoadBuffer() const
{
    return m_Surface && m_Surface->LoadBuffer();
}

void CTexture::DropBuffer() const
{
    if (m_Surface)
        m_Surface->DropBuffer();
}

bool CTexture::CommitBits() const
{
    return m_Surface && m_Surface->CommitBits();
}

} // namespace zq::graphics
