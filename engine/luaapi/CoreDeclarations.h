#pragma once

namespace mluabind {
struct NamespaceDeclaration;
}

namespace zq::lua {

// The parts of zq.core that BindCoreModule puts together, each in its own unit.

// CTimeManager, the two timer wrappers, CGroupTimer and CTimer.
void DeclareTimeClasses(mluabind::NamespaceDeclaration* core);
// CSettings, SettingsGroupPtrT and CSettingsGroup.
void DeclareSettingsClasses(mluabind::NamespaceDeclaration* core);

} // namespace zq::lua
