#pragma once

#include "engine/gui/Effect.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Vector.h"

namespace tavo {

// Scales a widget from a begin to an end scale over duration ms while its centre moves toward a
// target point (reached at scale 0). A target with both coordinates below -500 stands for the point
// (width, height) of the widget. The widget takes no input meanwhile.
class CSimpleSceneEffect : public zq::gui::CEffect {
public:
    CSimpleSceneEffect(float duration, const zq::misc::Vector<float>& target,
                       const zq::misc::Vector<float>& beginScale, const zq::misc::Vector<float>& endScale);

    void InitWidget(zq::gui::CBaseWidget& widget) override;
    void UpdateWidget(zq::gui::CBaseWidget& widget) override;

private:
    zq::misc::Vector<float> m_BeginScale;
    zq::misc::Vector<float> m_EndScale;
    zq::misc::FloatMatrix m_StartMatrix;
    float m_StartTime = 0.0f;
    float m_Duration;
    zq::misc::Vector<float> m_StartSize;
    zq::misc::Vector<float> m_StartOffset;
    zq::misc::Vector<float> m_Target;
};

} // namespace tavo
