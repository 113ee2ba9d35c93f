#pragma once

#include "engine/core/TimerWrapper.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Image.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/Widget.h"
#include "engine/misc/EnumRange.h"

#include <string>

namespace zq::core {
class CTimer;
}

namespace zq::gui {

// The push button: one texture with four pictures side by side (normal, over, pressed, disabled),
// each in a child image widget drawn as a nine-slice box, cross-faded by a timer, with a caption whose
// colour follows the state. Reports "overed", "lost_over" and "pressed" to its parent. It sees every
// mouse move and release by broadcast, so leaving and releasing outside are noticed.
class CButtonWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CButtonWidget>;

    enum States : int32_t {
        StateNormal = 0,
        StateOver = 1,
        StatePressed = 2,
        StateDisabled = 3,
    };
    friend constexpr misc::EnumRange EnumRangeOf(States) { return misc::EnumRun(StateNormal, StateDisabled); }

    CButtonWidget(const graphics::CImage& strip, const CLabelWidget::Ptr& label, const Id& id, unsigned layer,
                  int broadcastMask);
    ~CButtonWidget() override;

    // Builds the four state pictures from the strip; false when the strip has no texture.
    bool SetImageStrip(const graphics::CImage& strip);
    // Picture a fades over picture b; both shown, the others hidden. The blend runs toward b.
    void ChangeState(int a, int b);
    void DisableButton(bool disable);
    States GetButtonState() const { return m_State; }
    int GetButtonStateInt() const { return m_State; }
    // The caption's text; the size stays.
    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    void SetLabelColor(States state, const graphics::Color& color);
    const graphics::Color& GetLabelColor(States state) const { return m_LabelColors[state & 3]; }
    CLabelWidget::Ptr GetLabel() const { return m_Label; }
    CImageWidget::Ptr GetStateImage(int state) const { return m_StateImages[state & 3]; }
    float GetImageFadeTime() const { return m_ImageFadeTime; }
    core::CTimer* GetBlendTimer() const;

    // Keeps the box centre a whole number of tile steps.
    void SetSize(float width, float height) override;
    // The caption's, at least one picture of the strip.
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    // Steps the cross-fade.
    void DoUpdate() override;

    // Plays the press sound and reports "pressed"; scripts press the button with it.
    virtual void OnButtonPressed();

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    bool IsInside(const misc::Vector<int>& pos) const;
    void SetBlendK(float k);
    void DropStateImages();

    States m_State = StateNormal;
    CImageWidget::Ptr m_StateImages[4];
    CLabelWidget::Ptr m_Label;
    graphics::Color m_LabelColors[4];
    float m_ImageFadeTime = 0;
    core::CTimerWrapper m_BlendTimer;
    int m_BlendTarget = 0;
    int m_BlendSource = 1;
    String<char, 88> m_SoundOnPress;
    String<char, 88> m_SoundOnOver;
    String<char, 88> m_SoundOnDisabledPress;
    int m_TileStepX = 0;
    int m_TileStepY = 0;
};

} // namespace zq::gui
