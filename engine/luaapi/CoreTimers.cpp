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

// A script keeps its timer objects after Destroy (or after the wrapper or group holding them went),
// and the time manager may make a new one at the same address. Each script handle carries the serial
// of the object it was given, so the binding refuses a handle whose object is gone, as a call on it
// or as an argument, instead of letting it act on whatever object took its place.
template <typename C>
uint64_t SerialOf(const C* object)
{
    return object->GetSerial();
}
bool Holds(const CTimer* timer, uint64_t serial)
{
    return CTimeManager::Instance().HoldsTimer(timer, serial);
}
bool Holds(const CGroupTimer* group, uint64_t serial)
{
    return CTimeManager::Instance().HoldsGroupTimer(group, serial);
}

CCl<CTimer>& RegisterTimer()
{
    return MakeCCl<CTimer>("CTimer")
        .SerialCheck<&SerialOf<CTimer>, &Holds>()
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
    return MakeCCl<CGroupTimer>("CGroupTimer")
        .SerialCheck<&SerialOf<CGroupTimer>, &Holds>()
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
