/*
 * Chooses and shows the mouse pointer in one of two modes. In system mode UpdateShape asks the
 * platform for the system cursor of the current kind. In custom mode it hides the system cursor
 * and points m_CurrentImage at the kind's picture in m_Images, which Draw paints at the mouse
 * position. LoadCursors builds those pictures, and ReleaseCursors clears both the map and the
 * pointer into it.
 */
#include "engine/gui/Cursor.h"

#include "engine/core/Application.h"
#include "engine/core/SystemIntegration.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextureManager.h"

#include <algorithm>

namespace zq::gui {

namespace {

// Indexed by CursorType from pointer through custom; CursorNone has no entry.
const char* const kPictureNames[] = {"gui_cursors_pointer", "gui_cursors_hand", "gui_cursors_text",
                                     "gui_cursors_hourglass", ""};

core::CSystemIntegration* Platform()
{
    // Null without an application; every caller checks the result.
    return core::g_Application ? core::g_Application->GetSystemIntegration() : nullptr;
}

// The picture's centre is the hot spot.
void CentreOnPoint(graphics::CImage& image)
{
    const misc::Vector<int> size = image.GetTextureSize();
    image.SetTransformationMatrix(
        misc::MatrixTranslation(-static_cast<float>(size.x) / 2.0f, -static_cast<float>(size.y) / 2.0f));
}

} // namespace

CCursor& CCursor::Instance()
{
    // Never destroyed: the pictures must not go after the textures they point to at exit.
    static CCursor* cursor = new CCursor();
    return *cursor;
}

void CCursor::SetCustomCursor(const graphics::CTexture* texture)
{
    m_Kind = CursorCustom;
    // The image API takes a mutable texture; the cursor only draws it.
    m_CustomTexture = graphics::CTextureRef(const_cast<graphics::CTexture*>(texture));
}

void CCursor::EnableCustomCursors(bool enable)
{
    m_CustomCursors = enable;
    if (enable)
        LoadCursors();
}

void CCursor::SetPosition(const misc::Vector<int>& pos)
{
    if (!m_Hidden)
        m_Kind = CursorPointer;
    m_Position = pos;
}

void CCursor::LoadCursors()
{
    // The loop ends at CursorCustom, so CursorNone never gets a picture and draws nothing in
    // custom mode.
    for (int kind = CursorPointer; kind <= CursorCustom; ++kind) {
        const CursorType type = static_cast<CursorType>(kind);
        // Kinds that already have a picture are kept, so repeated calls only fill gaps.
        if (m_Images.count(type))
            continue;
        const char* name = kPictureNames[kind];
        graphics::CTexture* texture = *name ? core::CTextureManager::Instance().GetItem(name) : nullptr;
        if (texture) {
            // The picture lives in a map node, whose address stays fixed, so m_CurrentImage can
            // point to it until ReleaseCursors.
            graphics::CImage& image = m_Images.emplace(type, graphics::CImage(texture)).first->second;
            CentreOnPoint(image);
        } else if (type == CursorCustom) {
            // Gets its texture from UpdateShape.
            m_Images.emplace(type, graphics::CImage());
        }
    }
}

void CCursor::ReleaseCursors()
{
    m_CurrentImage = nullptr;
    m_Images.clear();
}

void CCursor::UpdateShape()
{
    core::CSystemIntegration* system = Platform();
    if (m_CustomCursors) {
        // While the application is inactive nothing changes, and the system cursor is not hidden.
        if (!core::g_Application || !core::g_Application->IsActive())
            return;
        if (system)
            system->ShowSystemCursor(false);
        const auto found = m_Images.find(m_Kind);
        m_CurrentImage = found != m_Images.end() ? &found->second : nullptr;
        if (m_CurrentImage && m_Kind == CursorCustom &&
            m_CurrentImage->GetTexture() != m_CustomTexture.Get()) {
            // The picture shares the cursor's copy, so it is the same texture from then on.
            m_CurrentImage->SetTexture(m_CustomTexture.Get(), true);
            CentreOnPoint(*m_CurrentImage);
        }
        return;
    }
    if (!system)
        return;
    // CursorCustom and CursorNone have no system cursor and fall back to 0, the pointer.
    const int kind = (m_Kind >= CursorPointer && m_Kind <= CursorHourglass) ? static_cast<int>(m_Kind) : 0;
    system->SetCursorKind(kind, true);
}

void CCursor::Draw(graphics::CRenderer& renderer)
{
    core::CSystemIntegration* system = Platform();
    if (!m_CustomCursors || !m_CurrentImage || m_Hidden || !system)
        return;
    misc::Vector<int> pos;
    system->GetMousePos(pos);
    system->ScreenToClientPoint(pos);
    const misc::Rect<float> area = renderer.GetActiveRect();
    const misc::Vector<float> scale = renderer.GetScale();
    // A zero scale would divide by zero below.
    if (scale.x == 0.0f || scale.y == 0.0f)
        return;
    // Client pixels are clamped into the active rect.
    const float x = std::min(std::max(static_cast<float>(pos.x), area.x), area.x + area.width);
    const float y = std::min(std::max(static_cast<float>(pos.y), area.y), area.y + area.height);
    const misc::Vector<int> clamped(static_cast<int>(x), static_cast<int>(y));
    // Then mapped to design units and truncated: area x 100, scale 2 and mouse x 300 give (300 -
    // 100) / 2 = 100.
    const float designX = static_cast<float>(static_cast<int>(
        static_cast<float>(clamped.x - static_cast<int>(area.x)) / scale.x));
    const float designY = static_cast<float>(static_cast<int>(
        static_cast<float>(clamped.y - static_cast<int>(area.y)) / scale.y));
    const misc::Vector<int> size = m_CurrentImage->GetTextureSize();
    // The centring matrix set on the picture makes this point its centre.
    m_CurrentImage->Draw(renderer, misc::Rect<float>(designX, designY, static_cast<float>(size.x),
                                                     static_cast<float>(size.y)));
}

} // namespace zq::gui
