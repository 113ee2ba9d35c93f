#pragma once

#include "engine/graphics/Image.h"
#include "engine/graphics/TextureRef.h"
#include "engine/misc/Vector.h"

#include <map>

namespace zq::graphics {
class CRenderer;
class CTexture;
}

namespace zq::gui {

// The engine's mouse pointer: widgets choose its kind while a mouse move is routed to them. In the
// system mode the platform shows the matching system cursor; in the custom mode the system cursor is
// hidden and the cursor draws the kind's picture every frame on top of the scene, centred on the
// pointer and kept inside the picture area. Made on first use, never destroyed; main thread only.
class CCursor {
public:
    enum CursorType : int {
        CursorPointer = 0,
        CursorHand = 1,
        CursorText = 2,
        CursorHourglass = 3,
        CursorCustom = 4,
        CursorNone = 5,
    };

    static CCursor& Instance();

    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    void SetCursor(CursorType kind) { m_Kind = kind; }
    CursorType GetCursor() const { return m_Kind; }
    // The CursorCustom kind with the texture as its picture; a texture that is not declared is kept
    // by a copy of the cursor's own (CTextureRef), whoever frees it.
    void SetCustomCursor(const graphics::CTexture* texture);
    // Switching it on loads the pictures; the next UpdateShape applies the mode.
    void EnableCustomCursors(bool enable);
    bool IsCustomCursorsEnabled() const { return m_CustomCursors; }
    void HideCursor(bool hide) { m_Hidden = hide; }
    bool IsHidden() const { return m_Hidden; }

    const misc::Vector<int>& GetPosition() const { return m_Position; }
    // On every mouse move: the kind goes back to the pointer unless the cursor is hidden.
    void SetPosition(const misc::Vector<int>& pos);

    // Re-applies the shape (every frame and when the system asks for the shape).
    void Update() { UpdateShape(); }
    // Custom mode (while the application is active): hides the system cursor and picks the kind's
    // picture. System mode: the system cursor of the kind, the arrow for kinds without one.
    void UpdateShape();
    // The custom picture at the pointer, in custom mode when there is one and the cursor is shown.
    void Draw(graphics::CRenderer& renderer);
    // Makes the pictures of the kinds that have none yet from their textures.
    void LoadCursors();
    // Drops the pictures (their textures are about to go); LoadCursors makes them again.
    void ReleaseCursors();

    // The picture drawn now (custom mode), or null.
    const graphics::CImage* GetCurrentImage() const { return m_CurrentImage; }

private:
    CCursor() = default;

    CursorType m_Kind = CursorNone;
    // Owned by m_Images.
    graphics::CImage* m_CurrentImage = nullptr;
    bool m_Hidden = false;
    bool m_CustomCursors = false;
    std::map<CursorType, graphics::CImage> m_Images;
    graphics::CTextureRef m_CustomTexture;
    misc::Vector<int> m_Position;
};

} // namespace zq::gui
