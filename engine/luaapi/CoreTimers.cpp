/*
 * Declares zq.core's timing classes: the time manager, the two wrappers, group timers and plain
 * timers, each built as a chain of members bound directly, with no adapter functions.
 * BindCoreModule calls DeclareTimeClasses inside its binding bracket. The classes are added in a
 * set order: the manager, the two wrappers, then CGroupTimer and CTimer. Each wrapper is made from
 * a raw timer or group pointer or copied from another wrapper, and its Get comes in const and
 * non-const forms registered under one name.
 */
#include "engine/luaapi/CoreDeclarations.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/GroupTimerWrapper.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerWrapper.h"
#include "engine/lua/binding/Binding.h"

namespace zq::lua {

namespace {

using namespace mluabind;
using core::CGroupTimer;
using core::CGroupTimerWrapper;
using core::CTimeManager;
using core::CTimer;
using core::CTimerWrapper;

// Timers and groups are tracked objects: a script keeps its handles after Destroy (or after the
// wrapper or group holding them went) and the time manager may make a new one at the same address;
// such a handle is refused as gone, as a call on it or as an argument.
CCl<CTimer>& RegisterTimer()
{
    // SetK, GetK, GetTime, SetTime, GetFrameDelta, Pause, IsPaused and Destroy are the same eight
    // names CGroupTimer gets, so a script can drive either one through these calls.
    return MakeCCl<CTimer>("CTimer")
        .Method("SetK", &CTimer::SetK)
        .Method("GetK", &CTimer::GetK)
        .Method("GetTime", &CTimer::GetTime)
        .Method("SetTime", &CTimer::SetTime)
        .Method("GetFrameDelta", &CTimer::GetFrameDelta)
        .Method("Pause", &CTimer::Pause)
        .Method("IsPaused", &CTimer::IsPaused)
        .Method("Destroy", &CTimer::Destroy);
}

CCl<CGroupTimer>& RegisterGroupTimer()
{
    // On top of the eight calls shared with CTimer, a group has an id and builds a tree: it
    // attaches timers and child groups and can find a child group again.
    return MakeCCl<CGroupTimer>("CGroupTimer")
        .Method("GetId", &CGroupTimer::GetId)
        .Method("AttachTimer", &CGroupTimer::AttachTimer)
        .Method("AttachGroupTimer", &CGroupTimer::AttachGroupTimer)
        .Method("GetChildGroupTimer", &CGroupTimer::GetChildGroupTimer)
        .Method("SetK", &CGroupTimer::SetK)
        .Method("GetK", &CGroupTimer::GetK)
        .Method("GetTime", &CGroupTimer::GetTime)
        .Method("SetTime", &CGroupTimer::SetTime)
        .Method("GetFrameDelta", &CGroupTimer::GetFrameDelta)
        .Method("Pause", &CGroupTimer::Pause)
        .Method("IsPaused", &CGroupTimer::IsPaused)
        .Method("Destroy", &CGroupTimer::Destroy);
}

CCl<CTimeManager>& RegisterTimeManager()
{
    // Timers and groups are attached to the manager and removed from it through these calls, and
    // GetAppTime is bound beside GetTime.
    return MakeCCl<CTimeManager>("CTimeManager")
        .Method("Pause", &CTimeManager::Pause)
        .Method("GetTime", &CTimeManager::GetTime)
        .Method("GetAppTime", &CTimeManager::GetAppTime)
        .Method("AttachTimer", &CTimeManager::AttachTimer)
        .Method("AttachGroupTimer", &CTimeManager::AttachGroupTimer)
        .Method("GetTimer", &CTimeManager::GetTimer)
        .Method("RemoveTimer", &CTimeManager::RemoveTimer)
        .Method("RemoveGroupTimer", &CTimeManager::RemoveGroupTimer);
}

} // namespace

void DeclareTimeClasses(NamespaceDeclaration* core)
{
    // The wrappers sit between the manager and the two timer classes they hold.
    core->AddClass(RegisterTimeManager())
        .AddClass(MakeCCl<CGroupTimerWrapper>("CGroupTimerWrapper")
                      .ExplicitConstructor<CGroupTimer*>()
                      .Constructor<const CGroupTimerWrapper&>()
                      .Method("Get", static_cast<CGroupTimer* (CGroupTimerWrapper::*)()>(&CGroupTimerWrapper::Get))
                      .Method("Get", static_cast<const CGroupTimer* (CGroupTimerWrapper::*)() const>(
                                         &CGroupTimerWrapper::Get)))
        .AddClass(MakeCCl<CTimerWrapper>("CTimerWrapper")
                      .ExplicitConstructor<CTimer*>()
                      .Constructor<const CTimerWrapper&>()
                      .Method("Get", static_cast<CTimer* (CTimerWrapper::*)()>(&CTimerWrapper::Get))
                      .Method("Get", static_cast<const CTimer* (CTimerWrapper::*)() const>(&CTimerWrapper::Get)))
        .AddClass(RegisterGroupTimer())
        .AddClass(RegisterTimer());
}

} // namespace zq::lua
