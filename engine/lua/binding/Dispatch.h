#pragma once

#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/binding/CallTypes.h"
#include "engine/misc/CallScope.h"

#include <exception>
#include <utility>

namespace mluabind {

// The overload choice: the cheapest candidate wins; candidates of equal cost are kept up to a cap
// (for the report). A call happens only when exactly one candidate is kept below NoMatchCost.
class CandidateChoice {
public:
    static constexpr int kMethodCap = 49;
    static constexpr int kFunctionCap = 19;

    explicit CandidateChoice(int cap) : m_Cap(cap < kMethodCap ? cap : kMethodCap) {}

    void Offer(int index, int cost)
    {
        if (cost < m_Best) {
            m_Best = cost;
            m_Kept[0] = index;
            m_Count = 1;
        } else if (cost == m_Best && m_Count < m_Cap) {
            m_Kept[m_Count++] = index;
        }
    }
    bool IsChosen() const { return m_Best < NoMatchCost && m_Count == 1; }
    int GetChosen() const { return m_Kept[0]; }
    int GetCount() const { return m_Count; }
    int GetKept(int i) const { return m_Kept[i]; }
    const char* GetCause() const { return m_Best >= NoMatchCost ? "no one can be used" : "ambiguity"; }

private:
    int m_Cap;
    int m_Best = NoMatchCost;
    int m_Count = 0;
    int m_Kept[kMethodCap];
};

// The host binding operations work for; null (logged) when no host is current, which means Lua
// code runs without its host having been pushed.
void ReportNoCurrentHost();
inline CHost* CurrentHostForCall()
{
    CHost* host = GetCurrentLua();
    if (!host)
        ReportNoCurrentHost();
    return host;
}

// A C++ exception thrown by bound code must not cross Lua's frames: it is reported through the
// host and the call gives no values. Lua's own errors pass through.
void ReportCppException(CHost* host, const char* what);

// Inlined: a call's own frame would cost as much as the rest of a small bound call. A bound call is
// a running call (zq::misc::CCallScope): what its handlers let go of lives until the outermost call
// returns.
template <typename F>
__attribute__((always_inline)) inline int CallGuarded(CHost* host, F&& call)
{
    zq::misc::CCallScope scope;
    try {
        return call();
    } catch (const std::exception& e) {
        ReportCppException(host, e.what());
    }
    return 0;
}

} // namespace mluabind
