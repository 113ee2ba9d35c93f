#pragma once

#include "engine/misc/Vector.h"

namespace zq::core {

// The client size of a windowed main window asked for at a client size, so that the whole window,
// its frame included, lies within the desktop's work area (the screen less its panels and docks).
// The asked size and the frame are scaled by the display's DPI factor. A window that fits keeps the
// scaled size; one that does not is made as large as the work area allows less a margin of 15
// scaled pixels, and then narrowed or lowered to the aspect of the design resolution (source), so
// that the picture fills it. Never less than 1 x 1.
misc::Vector<int> FitClientToWorkArea(const misc::Vector<int>& asked, const misc::Vector<int>& frame,
                                      const misc::Vector<int>& workArea, const misc::Vector<float>& dpi,
                                      const misc::Vector<int>& source);

} // namespace zq::core
