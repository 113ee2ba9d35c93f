#pragma once

#include "engine/misc/RefCountedObj.h"

#include <boost/intrusive_ptr.hpp>

namespace zq::graphics {
class CRenderer;
}

namespace zq::gui {

class CBaseWidget;

// Something attached to a widget that changes it over time (UpdateWidget, every frame) or around its
// drawing (BeforeDrawWidget and AfterDrawWidget, inside the widget's render state). The widget drops
// an effect at its next Update once the effect is dead.
class CEffect : public misc::CRefCountedObj {
public:
    using Ptr = boost::intrusive_ptr<CEffect>;

    CEffect() = default;
    ~CEffect() override;

    // Once, when the effect is added to the widget.
    virtual void InitWidget(CBaseWidget& widget);
    // Every Update of the widget, before its children are updated.
    virtual void UpdateWidget(CBaseWidget& widget);
    // Around DoDraw; both answer the dead flag (the widget does not use it).
    virtual bool BeforeDrawWidget(CBaseWidget& widget, graphics::CRenderer& renderer);
    virtual bool AfterDrawWidget(CBaseWidget& widget, graphics::CRenderer& renderer);

    void SetDead(bool dead) { m_Dead = dead; }
    bool IsDead() const { return m_Dead; }

private:
    bool m_Dead = false;
};

} // namespace zq::gui
