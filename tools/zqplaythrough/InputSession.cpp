/*
 * Queues a scripted session and plays it out one frame at a time. Add stores steps, and a step's
 * Act calls Move, Click, Type or Key, which only push calls onto m_Input. Frame then does one
 * thing per frame in a fixed order: it delivers one queued call, otherwise it counts down the
 * settle frames, otherwise it checks whether the next step is ready and acts. A failure stops
 * everything from then on.
 */
#include "tools/zqplaythrough/InputSession.h"

#include "game/App.h"

#include "engine/gui/WidgetManager.h"

namespace zq::tools {

void CInputSession::Add(std::string what, Ready ready, Act act, int settle)
{
    m_Steps.push_back({std::move(what), std::move(ready), std::move(act), settle});
}

void CInputSession::Move(const misc::Vector<int>& point)
{
    m_Input.push_back([point](gui::CWidgetManager& widgets) { widgets.OnMouseMove(point, 0); });
}

void CInputSession::Click(const misc::Vector<int>& point)
{
    // A click is three queued calls, one a frame: the move to the point, the press and the
    // release.
    Move(point);
    m_Input.push_back([point](gui::CWidgetManager& widgets) { widgets.OnMouseDown(point, 0, 0); });
    m_Input.push_back([point](gui::CWidgetManager& widgets) { widgets.OnMouseUp(point, 0, 0); });
}

void CInputSession::Type(const std::string& text)
{
    // The character message's lParam: a repeat count of 1.
    for (unsigned char c : text)
        m_Input.push_back([c](gui::CWidgetManager& widgets) { widgets.OnChar(c, 0, 1); });
}

void CInputSession::Key(int key)
{
    m_Input.push_back([key](gui::CWidgetManager& widgets) { widgets.OnKeyDown(key, 0, 1); });
    m_Input.push_back([key](gui::CWidgetManager& widgets) { widgets.OnKeyUp(key, 0, 1); });
}

std::string CInputSession::GetCurrentStep() const
{
    // Once every step has run, the last step's name is reported; an empty session gives an empty
    // string.
    if (m_Next < m_Steps.size())
        return m_Steps[m_Next].what;
    return m_Steps.empty() ? std::string() : m_Steps.back().what;
}

void CInputSession::Frame(tavo::CApp& app)
{
    if (!m_Failure.empty())
        return;
    // Queued input drains before the settle countdown, so the settle frames count from the step's
    // last delivered call and not from its Act.
    if (!m_Input.empty()) {
        const Input input = m_Input.front();
        m_Input.pop_front();
        input(app.GetWidgetManager());
        return;
    }
    if (m_Settle > 0) {
        --m_Settle;
        return;
    }
    if (m_Next >= m_Steps.size())
        return;
    Step& step = m_Steps[m_Next];
    if (!step.ready(app)) {
        // With kPatience 1500, the 1501st frame in a row that finds the step not ready records the
        // failure.
        if (++m_Waited > kPatience)
            m_Failure = step.what;
        return;
    }
    m_Waited = 0;
    ++m_Next;
    step.act(app);
    // Set after act, so the input the act queued is delivered first and the countdown follows it.
    m_Settle = step.settle;
}

} // namespace zq::tools
