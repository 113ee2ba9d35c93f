#pragma once

#include "engine/gui/Widget.h"
#include "engine/media/Flash.h"

#include <string>

namespace zq::gui {

// One Flash movie in the widget tree: the movie renders into a texture that is drawn stretched over
// the widget every frame. Without a movie (none named, none found, no Flash control on this
// platform) the widget draws only its children.
class CFlashWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CFlashWidget>;

    CFlashWidget(const std::wstring& file = std::wstring(), unsigned width = 0, unsigned height = 0,
                 const String<char, 88>& sound = String<char, 88>(), const Id& id = Id(), unsigned layer = LayerTop,
                 int broadcastMask = 0);
    ~CFlashWidget() override;

    // Starts the movie at its pixel size with its declared sound and sizes the widget to it; false
    // when the movie did not load, the size is taken all the same.
    virtual bool LoadMovie(const std::wstring& file, unsigned width, unsigned height, const String<char, 88>& sound);
    graphics::CFlash& GetFlash() { return m_Flash; }
    const graphics::CFlash& GetFlash() const { return m_Flash; }

    // The children, then the movie's frame over the widget's rectangle.
    void DoDraw(graphics::CRenderer& renderer) override;
    void DoUpdate() override;

private:
    graphics::CFlash m_Flash;
};

} // namespace zq::gui
