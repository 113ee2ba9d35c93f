#pragma once

#include "engine/misc/Vector.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tavo {
class CApp;
}
namespace zq::gui {
class CWidgetManager;
}

namespace zq::tools {

// A player's session with the running game, as a list of steps. Each step waits for the game to be
// ready for it (a condition on the game, at most kPatience frames), then gives its input. Input goes
// to the widget manager's input entry points one call a frame, as a player's would, so the engine's
// recorder takes it as it takes real input. After a step's input the session lets kSettle frames
// pass before the next step looks at the game: window effects and animations finish, and a replay,
// which delivers each event a frame after its time, still finds the game where the step found it.
class CInputSession {
public:
    static constexpr int kSettle = 30;
    static constexpr int kPatience = 1500;

    using Ready = std::function<bool(tavo::CApp&)>;
    using Act = std::function<void(tavo::CApp&)>;

    void Add(std::string what, Ready ready, Act act, int settle = kSettle);

    // Input a step's Act gives: points are in the coordinates of the widget manager's input (the
    // main window's).
    void Click(const misc::Vector<int>& point);
    void Move(const misc::Vector<int>& point);
    // Characters, one a frame, as the keyboard's character messages bring them.
    void Type(const std::string& text);
    // A key (the engine's key code) down and up.
    void Key(int key);

    // A step's Act that cannot find what it is to click ends the session with this failure.
    void Fail(const std::string& why) { m_Failure = why; }

    // One frame of the game, after its update.
    void Frame(tavo::CApp& app);

    bool IsFinished() const { return m_Failure.empty() && m_Next == m_Steps.size() && m_Input.empty(); }
    // The step that was not ready in time, or empty.
    const std::string& GetFailure() const { return m_Failure; }
    // The step that runs or waits now, for reports.
    std::string GetCurrentStep() const;

private:
    struct Step {
        std::string what;
        Ready ready;
        Act act;
        int settle;
    };
    using Input = std::function<void(gui::CWidgetManager&)>;

    std::vector<Step> m_Steps;
    std::size_t m_Next = 0;
    std::deque<Input> m_Input;
    int m_Settle = 0;
    int m_Waited = 0;
    std::string m_Failure;
};

} // namespace zq::tools
