#include "engine/luaapi/CoreDeclarations.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/GroupTimerWrapper.h"
#include "engine/core/Log.h"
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
using Id = String<char, 24>;

// A script keeps its timer objects after Destroy (or after the wrapper holding them is collected);
// every call first asks the time manager whether the object still exists, so a stale one is
// reported and answers a default instead of touching freed memory.
bool IsLive(const CTimer* timer)
{
    return CTimeManager::Instance().HoldsTimer(timer);
}
bool IsLive(const CGroupTimer* group)
{
    return CTimeManager::Instance().HoldsGroupTimer(group);
}

template <typename C>
bool CheckLive(const C* object)
{
    if (IsLive(object))
        return true;
    diag::CLog::Instance().Print("lua", diag::LogError, "The timer was destroyed: the call is ignored");
    return false;
}

template <auto M, typename F = decltype(M)>
struct LiveCall;
template <auto M, typename C, typename R, typename... A>
struct LiveCall<M, R (C::*)(A...)> {
    static R Call(C* object, A... args) { return CheckLive(object) ? (object->*M)(args...) : R(); }
};
template <auto M, typename C, typename R, typename... A>
struct LiveCall<M, R (C::*)(A...) const> {
    static R Call(const C* object, A... args) { return CheckLive(object) ? (object->*M)(args...) : R(); }
};

struct GroupOps {
    // A stale group has no id worth showing; an empty one stands in.
    static const Id& GetId(const CGroupTimer* group)
    {
        static const Id kNone;
        return CheckLive(group) ? group->GetId() : kNone;
    }
};

CCl<CTimer>& RegisterTimer()
{
    return MakeCCl<CTimer>("CTimer")
        .Method("SetK", &LiveCall<&CTimer::SetK>::Call)
        .Method("GetK", &LiveCall<&CTimer::GetK>::Call)
        .Method("GetTime", &LiveCall<&CTimer::GetTime>::Call)
        .Method("SetTime", &LiveCall<&CTimer::SetTime>::Call)
        .Method("GetFrameDelta", &LiveCall<&CTimer::GetFrameDelta>::Call)
        .Method("Pause", &LiveCall<&CTimer::Pause>::Call)
        .Method("IsPaused", &LiveCall<&CTimer::IsPaused>::Call)
        .Method("Destroy", &LiveCall<&CTimer::Destroy>::Call);
}

CCl<CGroupTimer>& RegisterGroupTimer()
{
    return MakeCCl<CGroupTimer>("CGroupTimer")
        .Method("GetId", &GroupOps::GetId)
        .Method("AttachTimer", &LiveCall<&CGroupTimer::AttachTimer>::Call)
        .Method("AttachGroupTimer", &LiveCall<&CGroupTimer::AttachGroupTimer>::Call)
        .Method("GetChildGroupTimer", &LiveCall<&CGroupTimer::GetChildGroupTimer>::Call)
        .Method("SetK", &LiveCall<&CGroupTimer::SetK>::Call)
        .Method("GetK", &LiveCall<&CGroupTimer::GetK>::Call)
        .Method("GetTime", &LiveCall<&CGroupTimer::GetTime>::Call)
        .Method("SetTime", &LiveCall<&CGroupTimer::SetTime>::Call)
        .Method("GetFrameDelta", &LiveCall<&CGroupTimer::GetFrameDelta>::Call)
        .Method("Pause", &LiveCall<&CGroupTimer::Pause>::Call)
        .Method("IsPaused", &LiveCall<&CGroupTimer::IsPaused>::Call)
        .Method("Destroy", &LiveCall<&CGroupTimer::Destroy>::Call);
}

CCl<CTimeManager>& RegisterTimeManager()
{
    // Pointers the manager does not hold are ignored by it, so removal needs no check of its own.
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
