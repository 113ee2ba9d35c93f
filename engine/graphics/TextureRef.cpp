/*
 * Picks how a reference holds its texture: a plain pointer for null or declared ones, shared
 * ownership for any other.
 */
#include "engine/graphics/TextureRef.h"

#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"

#include <boost/make_shared.hpp>

namespace zq::graphics {

CTextureRef::CTextureRef(CTexture* texture)
{
    if (!texture || core::CTextureManager::IsDeclaredTexture(texture)) {
        m_Texture = texture;
        return;
    }
    // An existing shared owner is reused rather than copied again.
    m_Own = texture->weak_from_this().lock();
    if (!m_Own)
        m_Own = boost::make_shared<CTexture>(*texture);
    m_Texture = m_Own.get();
}

} // namespace zq::graphics
