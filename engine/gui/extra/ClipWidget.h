#pragma once

#include "engine/anim/Clip.h"
#include "engine/gui/Widget.h"

namespace zq::gui {

// One animation clip in the widget tree, drawn from the widget's corner and restarted whenever the
// widget is attached to a parent. Children are not drawn.
class CClipWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CClipWidget>;

    explicit CClipWidget(const Id& id = Id(), unsigned layer = LayerTop, int broadcastMask = 0);
    ~CClipWidget() override;

    misc::anim::CClip& GetClip() { return m_Clip; }

    // The clip is shown at the widget's size.
    void SetSize(float width, float height) override;
    // The clip's own extent.
    misc::Vector<float> GetPreferredSize() const override;
    void DoDraw(graphics::CRenderer& renderer) override;
    void DoUpdate() override;
    void SetParentWidget(CBaseWidget* parent) override;

protected:
    // No template: "clip" names the clip; the widget takes the clip's size unless the common keys
    // size it.
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    misc::anim::CClip m_Clip;
};

} // namespace zq::gui
