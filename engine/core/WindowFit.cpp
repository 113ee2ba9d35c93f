#include "engine/core/WindowFit.h"

namespace zq::core {

misc::Vector<int> FitClientToWorkArea(const misc::Vector<int>& asked, const misc::Vector<int>& frame,
                                      const misc::Vector<int>& workArea, const misc::Vector<float>& dpi,
                                      const misc::Vector<int>& source)
{
    const auto scaled = [](int size, float k) { return static_cast<int>(static_cast<float>(size) * k); };
    int w = scaled(asked.x, dpi.x);
    int h = scaled(asked.y, dpi.y);
    const int windowWidth = scaled(asked.x + frame.x, dpi.x);
    const int windowHeight = scaled(asked.y + frame.y, dpi.y);
    if (windowWidth <= workArea.x && windowHeight <= workArea.y)
        return misc::Vector<int>(w, h);

    const int frameWidth = windowWidth - w;
    const int frameHeight = windowHeight - h;
    w = static_cast<int>(static_cast<float>(workArea.x - frameWidth) - 15.0f * dpi.x);
    h = static_cast<int>(static_cast<float>(workArea.y - frameHeight) - 15.0f * dpi.y);
    if (w > 0 && h > 0 && source.x > 0 && source.y > 0) {
        const float a = static_cast<float>(w) / static_cast<float>(h);
        const float s = static_cast<float>(source.x) / static_cast<float>(source.y);
        const float d = a - s;
        // Only ever shrink to the design aspect: a nearly right aspect (d up to 0.01) stays as it is,
        // since correcting it would make the window taller than the work area.
        if (d > 0.01f)
            w = static_cast<int>(static_cast<float>(w) * s / a);
        else if (d < 0.0f)
            h = static_cast<int>(static_cast<float>(h) * a / s);
    }
    return misc::Vector<int>(w < 1 ? 1 : w, h < 1 ? 1 : h);
}

} // namespace zq::core
