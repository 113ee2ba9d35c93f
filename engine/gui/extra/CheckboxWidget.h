#pragma once

#include "engine/core/TimerWrapper.h"
#include "engine/graphics/Image.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/Widget.h"
#include "engine/misc/String.h"

#include <string>

namespace zq::core {
class CTimer;
}

namespace zq::gui {

// A box with a check mark over it, grey pictures for a third "unspecified" state and a caption beside
// the box. A click toggles it and reports "check_changed"; the mark may fade in and out over a time.
class CCheckboxWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CCheckboxWidget>;

    enum State : int32_t { StateUnchecked = 0, StateChecked = 1, StateUnspecified = 2 };

    CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check, graphics::CFont* font,
                    const std::wstring& text, const Id& id, unsigned layer, int broadcastMask);
    ~CCheckboxWidget() override;

    // Reports "check_changed" with notify, also when the state stays.
    void Check(bool checked, bool notify);
    // An unspecified box is not checked.
    bool IsChecked() const { return m_State == StateChecked; }
    int GetState() const { return m_State; }
    void SetUnspecifiedState();
    virtual void OnCheckChanged();

    // 0 puts the caption left of the box, 1 right of it; 2 and above are ignored.
    void SetTextLoc(int loc);
    int GetTextLoc() const { return m_TextLoc; }
    void SetIndent(float indent);
    void SetText(const std::wstring& text);
    // Milliseconds of the mark's fade; 0 shows and hides it at once.
    void SetCheckTime(float ms);
    int GetCheckTime() const { return m_CheckTime; }

    const CImageWidget::Ptr& GetBox() const { return m_Box; }
    const CImageWidget::Ptr& GetCheck() const { return m_Check; }
    const CImageWidget::Ptr& GetGrayBox() const { return m_GrayBox; }
    const CImageWidget::Ptr& GetGrayCheck() const { return m_GrayCheck; }
    const CLabelWidget::Ptr& GetCaption() const { return m_Caption; }

    // The box picture's size widened by the caption; the indent is not counted.
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    void DoUpdate() override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    void ArrangeChildren();
    // Null once the time manager has let its timers go (shutdown, tests).
    core::CTimer* GetCheckTimer() const;
    void SetCheckAlpha(int alpha);

    int m_Over = 0;
    int m_State = StateUnchecked;
    CImageWidget::Ptr m_Box;
    CImageWidget::Ptr m_Check;
    CImageWidget::Ptr m_GrayBox;
    CImageWidget::Ptr m_GrayCheck;
    CLabelWidget::Ptr m_Caption;
    int m_TextLoc = 1;
    float m_Indent = 0;
    String<char, 88> m_SoundOnCheck;
    String<char, 88> m_SoundOnCheckTrue;
    String<char, 88> m_SoundOnCheckFalse;
    core::CTimerWrapper m_CheckTimer;
    int m_CheckTime = 0;
};

} // namespace zq::gui
