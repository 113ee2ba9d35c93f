#pragma once

#include "engine/graphics/Image.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/Widget.h"

#include <list>
#include <string>
#include <vector>

namespace zq::graphics {
class CSurface;
}

namespace tavo {

// One logo of the slideshow: how long it shows and fades, and its picture.
struct SlideTiming {
    int displayTime = 1000;
    int fadeTime = 200;
    zq::graphics::CSurface* surface = nullptr;
    zq::graphics::CTexture texture;
    zq::graphics::CImage image;
};

// The logo slideshow of the loading window: logos fade in and out one after another over the whole
// window, centred on the design resolution; a click skips the logo showing. Logos that cannot be read
// are left out.
class CBranch : public zq::gui::CWidget {
public:
    using Ptr = boost::intrusive_ptr<CBranch>;
    using SlideList = std::list<SlideTiming>;

    static constexpr int kDisplayTime = 4000;
    static constexpr int kFadeTime = 1000;

    // The five logos "branch/logo1.jpg" to "branch/logo5.jpg".
    CBranch();
    explicit CBranch(const std::vector<std::string>& logos);
    ~CBranch() override;

    bool IsFinished() const { return m_Finished; }
    const SlideList& GetSlides() const { return m_Slides; }
    zq::gui::CImageWidget::Ptr GetImageWidget() const { return m_Image; }

    bool OnMouseDown(const zq::misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    void DoDraw(zq::graphics::CRenderer& renderer) override;
    void DoUpdate() override;
    void SetParentWidget(zq::gui::CBaseWidget* parent) override;

private:
    void AddSlide(const std::string& path);
    void ShowCurrentSlide();
    void Finish();

    SlideList m_Slides;
    zq::gui::CImageWidget::Ptr m_Image;
    float m_StartTime = 0;
    bool m_Finished = false;
};

} // namespace tavo
