#pragma once

#include "engine/gui/extra/TimeLineSelectable.h"

#include <map>
#include <string>

namespace zq::graphics {
class CTexture;
}

namespace zq::gui {

// A key point on an animation bar: a frame number, whether it interpolates towards the next key
// point, a lock that keeps it where it is, a caller's tag and pictures per state drawn over it.
class CTimeLineWidget::CKeyPointWidget : public CTimeLineWidget::CSelectable {
public:
    explicit CKeyPointWidget(const graphics::CImage& image);
    ~CKeyPointWidget() override;

    void SetInterpolate(bool interpolate) { m_Interpolate = interpolate; }
    bool IsInterpolate() const { return m_Interpolate; }
    // Ignored when locked; with notify the bar hears "value_changed".
    void SetFrame(int frame, bool notify);
    int GetFrame() const { return m_Frame; }
    void SetLock(bool lock) { m_Lock = lock; }
    bool IsLock() const { return m_Lock; }
    void SetState(int state) { m_State = state; }
    int GetState() const { return m_State; }
    // Ignored for a texture that is not declared.
    void AddStateImage(int state, const std::string& texture);
    void ClearStates() { m_StateImages.clear(); }
    void SetTag(int tag) { m_Tag = tag; }
    int GetTag() const { return m_Tag; }

    // x is the key point's centre; it stays on the top of the bar.
    void SetOffset(float x, float y) override;
    void DoDraw(graphics::CRenderer& renderer) override;

private:
    int m_Tag = 0;
    bool m_Interpolate = false;
    int m_Frame = 0;
    bool m_Lock = false;
    int m_State = -1;
    std::map<int, graphics::CTexture*> m_StateImages; // not owned: textures live in the texture manager
};

} // namespace zq::gui
