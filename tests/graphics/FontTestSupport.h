#pragma once

#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInfo.h"
#include "engine/graphics/FontManager.h"

#include <memory>
#include <string>

namespace zqtest {

// One texture named "tex" for the font manager to find, and a fresh manager per test.
class FontTextures {
public:
    // rects > 1: a texture cut into that many frames.
    FontTextures(uint16_t width, uint16_t height, uint16_t rects = 1)
        : m_Surface(width, height, 0),
          m_Texture(rects > 1 ? zq::graphics::CTexture(&m_Surface, zq::graphics::TextureInfo::Allocate(rects))
                              : zq::graphics::CTexture(&m_Surface))
    {
        s_Texture = &m_Texture;
        zq::core::CFontManager::Instance().SetTextureLookup(&Lookup);
    }
    ~FontTextures()
    {
        zq::core::CFontManager::DestroyInstance();
        s_Texture = nullptr;
    }

private:
    static zq::graphics::CTexture* Lookup(const char* name)
    {
        return std::string(name) == "tex" ? s_Texture : nullptr;
    }

    inline static zq::graphics::CTexture* s_Texture = nullptr;
    zq::graphics::CSurface m_Surface;
    zq::graphics::CTexture m_Texture;
};

} // namespace zqtest
