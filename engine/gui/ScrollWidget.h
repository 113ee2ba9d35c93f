#pragma once

#include "engine/graphics/Image.h"
#include "engine/gui/ButtonWidget.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/Widget.h"

namespace zq::gui {

// The scroll bar: a track, a thumb button whose length is the visible share, and an arrow button at
// each end. Its value lies in [0, max value - page size]; a track click moves it by a page, an arrow
// click by the button value, a wheel notch by the wheel factor, and dragging the thumb follows the
// pointer (also outside the bar: moves and releases come by broadcast). Reports "value_changed"
// after every setting of the value.
class CScrollWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CScrollWidget>;

    CScrollWidget(const graphics::CImage& back, const graphics::CImage& thumb, const graphics::CImage& topArrow,
                  const graphics::CImage& bottomArrow, bool vertical, const Id& id, unsigned layer,
                  int broadcastMask);
    ~CScrollWidget() override;

    // Clamped into [0, max value - page size]; reports also when nothing changed. Each setter
    // refuses NaN (reported).
    void SetValue(float value);
    float GetValue() const { return m_Value; }
    // At least 1 and finite; the value is scaled with it, not clamped (beyond the new max value).
    void SetMaxValue(float maxValue);
    float GetMaxValue() const { return m_MaxValue; }
    // Between 1 and the max value; the value is not clamped again.
    void SetPageSize(float pageSize);
    float GetPageSize() const { return m_PageSize; }
    void SetButtonValue(float value) { m_ButtonValue = value; }
    float GetButtonValue() const { return m_ButtonValue; }
    void SetMouseWheelK(float k) { m_MouseWheelK = k; }
    float GetMouseWheelK() const { return m_MouseWheelK; }
    bool IsVertical() const { return m_Vertical; }
    CButtonWidget::Ptr GetThumb() const { return m_Thumb; }
    CButtonWidget::Ptr GetTopArrow() const { return m_TopArrow; }
    CButtonWidget::Ptr GetBottomArrow() const { return m_BottomArrow; }
    CImageWidget::Ptr GetTrack() const { return m_Track; }

    // Reports "value_changed"; scripts may call or override it.
    virtual void OnValueChanged();

    // A vertical bar keeps a width it has, a horizontal one its height.
    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast) override;
    void DoDraw(graphics::CRenderer& renderer) override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    void MakeChildren(const graphics::CImage& back, const graphics::CImage& thumb, const graphics::CImage& topArrow,
                      const graphics::CImage& bottomArrow);
    // Places the children for a bar of the size.
    void LayOut(float width, float height);
    void AddChildren();
    void UpdateThumbSize();
    void UpdateThumbPos();
    // Along the bar: y for a vertical bar, x for a horizontal one.
    float Along(const misc::Vector<float>& v) const { return m_Vertical ? v.y : v.x; }
    float AlongInt(const misc::Vector<int>& v) const { return static_cast<float>(m_Vertical ? v.y : v.x); }

    CButtonWidget::Ptr m_Thumb;
    CButtonWidget::Ptr m_TopArrow;
    CButtonWidget::Ptr m_BottomArrow;
    CImageWidget::Ptr m_Track;
    float m_DragOffset = 0;
    float m_Value = 0;
    float m_MaxValue = 1;
    float m_PageSize = 1;
    float m_ButtonValue = 1;
    float m_MouseWheelK = 1;
    bool m_Vertical;
    String<char, 88> m_SoundOnDragAndDrop;
    String<char, 88> m_SoundOnButtonPress;
    String<char, 88> m_SoundOnSetValue;
};

} // namespace zq::gui
