/*
 * A key point widget holds its frame, which a lock freezes, and draws the texture mapped to its
 * current state centred over its base picture. State textures come from the texture manager and
 * are not owned.
 */
#include "engine/gui/extra/TimeLineKeyPointWidget.h"

#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"

namespace zq::gui {

CTimeLineWidget::CKeyPointWidget::CKeyPointWidget(const graphics::CImage& image) : CSelectable(image, "keypoint") {}

CTimeLineWidget::CKeyPointWidget::~CKeyPointWidget() = default;

void CTimeLineWidget::CKeyPointWidget::SetFrame(int frame, bool notify)
{
    // Locked: neither the frame nor a notification changes.
    if (m_Lock)
        return;
    m_Frame = frame;
    if (notify)
        CWidget::OnChildAction("value_changed", this);
}

void CTimeLineWidget::CKeyPointWidget::AddStateImage(int state, const std::string& texture)
{
    if (graphics::CTexture* t = core::CTextureManager::Instance().GetItem(texture.c_str()))
        m_StateImages[state] = t;
}

void CTimeLineWidget::CKeyPointWidget::SetOffset(float x, float)
{
    // y is ignored; the key point stays at 0.
    CSelectable::SetOffset(x - GetSize().x / 2, 0);
}

void CTimeLineWidget::CKeyPointWidget::DoDraw(graphics::CRenderer& renderer)
{
    CSelectable::DoDraw(renderer);
    const auto found = m_StateImages.find(m_State);
    if (found == m_StateImages.end())
        return;
    const graphics::CTexture* texture = found->second;
    // Centred: a key point 16 wide and a texture 10 wide give x 3.
    const float x = (GetSize().x - static_cast<float>(texture->GetWidth())) / 2;
    const float y = (GetSize().y - static_cast<float>(texture->GetHeight())) / 2;
    renderer.RenderTexture(texture, x, y, static_cast<uint32_t>(-1), graphics::Color());
}

} // namespace zq::gui
