/*
 * Shows a Flash movie as a widget. The constructor builds an empty movie object and then loads the
 * named movie. Each update advances the movie after the base update. Each draw paints the
 * children, then the movie's current texture over them.
 */
#include "engine/gui/extra/FlashWidget.h"

#include "engine/graphics/Color.h"
#include "engine/graphics/Renderer.h"

namespace zq::gui {

CFlashWidget::CFlashWidget(const std::wstring& file, unsigned width, unsigned height, const String<char, 88>& sound,
                           const Id& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Flash(std::wstring(), 0, 0, String<char, 88>())
{
    LoadMovie(file, width, height, sound);
}

CFlashWidget::~CFlashWidget() = default;

bool CFlashWidget::LoadMovie(const std::wstring& file, unsigned width, unsigned height,
                             const String<char, 88>& sound)
{
    const bool loaded = m_Flash.LoadMovie(file, static_cast<int>(width), static_cast<int>(height), sound);
    // The widget takes the requested size even when the movie fails to load.
    SetSize(static_cast<float>(width), static_cast<float>(height));
    return loaded;
}

void CFlashWidget::DoUpdate()
{
    CWidget::DoUpdate();
    m_Flash.Update();
}

void CFlashWidget::DoDraw(graphics::CRenderer& renderer)
{
    CBaseWidget::DoDraw(renderer);
    graphics::CTexture* texture = m_Flash.GetTexture(true);
    if (!texture)
        return;
    const misc::Vector<int>& movie = m_Flash.GetSize();
    // The source is the movie's pixel size and the destination is the widget's rectangle, so a 320
    // by 240 movie in a 640 by 480 widget is drawn at double scale.
    renderer.RenderTexture(texture, misc::Rect<float>(0, 0, GetSize().x, GetSize().y),
                           misc::Rect<short>(0, 0, static_cast<short>(movie.x), static_cast<short>(movie.y)),
                           graphics::Color(0xFFFFFFFFu));
}

} // namespace zq::gui
