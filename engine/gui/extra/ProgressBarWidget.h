#pragma once

#include "engine/graphics/Image.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/Widget.h"

namespace zq::gui {

// A frame with a fill over it, revealed from the left for a value in [0, 1]: the fill is cut at the
// value's share of the width rather than squeezed into it.
class CProgressBarWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CProgressBarWidget>;

    explicit CProgressBarWidget(const Id& id = Id(), unsigned layer = LayerTop, int broadcastMask = 0);
    ~CProgressBarWidget() override;

    void SetImages(const graphics::CImage& frame, const graphics::CImage& progress);
    // Clamped into [0, 1]; NaN is refused (reported).
    void SetValue(float value);
    float GetValue() const { return m_Value; }
    const CImageWidget::Ptr& GetFrame() const { return m_Frame; }
    const CImageWidget::Ptr& GetProgress() const { return m_Progress; }

    void SetSize(float width, float height) override;

protected:
    // No template: "frame" and "progress" come from the element; without a size the fill's picture
    // gives it.
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    void UpdateProgress();

    CImageWidget::Ptr m_Frame;
    CImageWidget::Ptr m_Progress;
    float m_Value = 0;
};

} // namespace zq::gui
