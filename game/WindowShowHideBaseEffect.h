#pragma once

#include "engine/gui/Effect.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Vector.h"

namespace tavo {

// Scales a window about its centre from a begin scale to an end scale, after a shift, with the
// parameters of the "gui_effect" of the given id. The window takes no input meanwhile.
class CWindowShowHideBaseEffect : public zq::gui::CEffect {
public:
    explicit CWindowShowHideBaseEffect(const char* effectId);

    void InitWidget(zq::gui::CBaseWidget& widget) override;
    void UpdateWidget(zq::gui::CBaseWidget& widget) override;

protected:
    float GetStartTime() const { return m_StartTime; }
    float GetDuration() const { return m_Duration; }

private:
    void ApplyScale(zq::gui::CBaseWidget& widget, const zq::misc::Vector<float>& s) const;

    zq::misc::Vector<float> m_BeginScale{1.0f, 1.0f};
    zq::misc::Vector<float> m_EndScale{1.0f, 1.0f};
    zq::misc::FloatMatrix m_StartMatrix;
    // The shift until started.
    float m_StartTime = 0.0f;
    float m_Duration = 0.0f;
    zq::misc::Vector<float> m_StartSize;
    zq::misc::Vector<float> m_StartOffset;
};

} // namespace tavo
