/*
 * Holds the base class's destructor and the frame step helpers; each helper does nothing while no
 * process-wide application exists.
 */
#include "engine/core/SystemIntegration.h"

#include "engine/core/Application.h"

namespace zq::core {

CSystemIntegration::~CSystemIntegration() = default;

void CSystemIntegration::TickApplication()
{
    if (g_Application)
        g_Application->Tick();
}

void CSystemIntegration::RenderApplication()
{
    if (g_Application)
        g_Application->Render();
}

} // namespace zq::core
