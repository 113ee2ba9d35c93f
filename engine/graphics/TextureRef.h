#pragma once

#include <boost/shared_ptr.hpp>

namespace zq::graphics {

class CTexture;

// The texture an image (or the cursor) draws. A declared texture of the texture manager lives for
// the whole run and is pointed at. Any other (a script's, a video's) can be freed by its owner
// at any moment, so the holder keeps a copy of its own (a copy of the handle: one more use of the
// same surface), shared by the holder's copies and alive as long as the last of them. A texture
// that already is such a copy is shared, not copied again.
class CTextureRef {
public:
    CTextureRef() = default;
    explicit CTextureRef(CTexture* texture);

    CTexture* Get() const { return m_Texture; }
    CTexture* operator->() const { return m_Texture; }
    explicit operator bool() const { return m_Texture != nullptr; }

private:
    CTexture* m_Texture = nullptr;
    boost::shared_ptr<CTexture> m_Own; // null for none or a declared texture
};

} // namespace zq::graphics
