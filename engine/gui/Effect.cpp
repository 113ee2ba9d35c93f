/*
 * Default effect hooks: init and update do nothing, and both draw hooks only report the dead flag.
 */
#include "engine/gui/Effect.h"

namespace zq::gui {

CEffect::~CEffect() = default;

void CEffect::InitWidget(CBaseWidget&) {}
void CEffect::UpdateWidget(CBaseWidget&) {}

bool CEffect::BeforeDrawWidget(CBaseWidget&, graphics::CRenderer&)
{
    return m_Dead;
}

bool CEffect::AfterDrawWidget(CBaseWidget&, graphics::CRenderer&)
{
    return m_Dead;
}

} // namespace zq::gui
