#pragma once

#include "engine/gui/extra/TimeLineWidget.h"

#include <string>

namespace zq::gui {

// The ruler's painting: a tick for every visible frame and a time label at whole-second steps at
// least a label's width apart. Its x 0 is frame 0.
class CTimeLineWidget::CScaleDrawerWidget : public CWidget {
public:
    explicit CScaleDrawerWidget(CTimeLineWidget* timeLine);
    ~CScaleDrawerWidget() override;

    void SetRange(int first, int last);
    int GetFirst() const { return m_First; }
    int GetLast() const { return m_Last; }
    void ResetTimeLine() { m_TimeLine = nullptr; }

    // Frames between two labels: whole seconds, and at least one label width apart. Fewer than one
    // pixel per second still counts as one, so the step stays defined.
    static int LabelStep(int labelWidth, int framesPerSecond, float pixelsPerFrame);
    // "mm:ss" of the seconds.
    static std::wstring FormatTimeLabel(float seconds);

    void DoDraw(graphics::CRenderer& renderer) override;

private:
    CTimeLineWidget* m_TimeLine; // not owned: the scale bar holds the drawer and resets this when it lets go
    int m_First = -1;
    int m_Last = -1;
};

} // namespace zq::gui
