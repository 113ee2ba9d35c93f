#pragma once

#include "engine/graphics/Image.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/Widget.h"
#include "engine/misc/String.h"

namespace zq::gui {

// A horizontal slider: a track stretched to the widget's width and a thumb moved along it for a value
// in [0, 1]. A press on the track jumps, a press on the thumb drags; every change made by the pointer
// reports "value_changed". The insets' left and right narrow the thumb's travel.
class CSliderWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CSliderWidget>;

    CSliderWidget(const graphics::CImage& track, const graphics::CImage& thumb, const Id& id, unsigned layer,
                  int broadcastMask);
    ~CSliderWidget() override;

    // Clamped into [0, 1]; NaN is refused (reported).
    void SetValue(float value, bool notify);
    float GetValue() const { return m_Value; }
    virtual void OnValueChanged();
    bool IsDragging() const { return m_Dragging != 0; }
    const CImageWidget::Ptr& GetThumb() const { return m_Thumb; }
    const CImageWidget::Ptr& GetTrack() const { return m_Slider; }

    // The height is always the preferred one.
    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    // Makes the track and thumb children from the pictures, in place of any earlier ones.
    void BuildParts(const graphics::CImage& track, const graphics::CImage& thumb);
    float Travel() const;
    void UpdateThumb();
    void SetValueByPos(int x);

    float m_Value = 0;
    CImageWidget::Ptr m_Thumb;
    CImageWidget::Ptr m_Slider;
    uint8_t m_Dragging = 0;
    String<char, 88> m_Sound;
};

} // namespace zq::gui
