#pragma once

#include "engine/lua/binding/CallTypes.h"
#include "engine/lua/binding/DeclaratedClass.h"
#include "engine/lua/binding/GenericMethodPolicy.h"

#include <vector>

namespace mluabind {

// A free-function candidate. The records exported under one full name, by any registration, are
// the overloads of that name.
class GenericFunction : public DeclaratedClass {
public:
    GenericFunction(const char* name, MatcherFunction matcher, SignatureFunction signature,
                    GenericMethodPolicy* policy);
    ~GenericFunction() override;

    virtual int Perform(CHost* host, lua_State* L) = 0;
    // The same native function bound the same way: exporting it again (the same API bound twice
    // into one host) must not add an overload that would make every call ambiguous.
    virtual bool IsSameOverload(const GenericFunction& other) const = 0;

    int Match(lua_State* L) const { return m_Matcher(L, 1, 0, 1); }
    int Call(CHost* host, lua_State* L)
    {
        GenericMethodPolicy::RunBefore(m_Policy, host, L, nullptr, false);
        const int results = Perform(host, L);
        return GenericMethodPolicy::RunAfter(m_Policy, host, L, nullptr, false, results);
    }
    void SignatureText(SmallString& out, CHost* host) const { m_Signature(out, host); }
    // The whole call of a name whose only overload this is, guarded as Call is by the dispatcher:
    // false, with nothing done, when the arguments do not match; otherwise results is the count of
    // values pushed.
    virtual bool CallIfMatches(CHost* host, lua_State* L, int& results) = 0;
    // The C function of the closure exported for this record (upvalue 1 the full name, upvalue 2
    // the record): one that makes the common call itself and leaves the rest to
    // LuaGlobalFunctionDispatcher, which serves any record.
    virtual int (*GetEntry() const)(lua_State* L) = 0;

    // Set at export: the host whose registry now lists this record, and that list, which lives as
    // long as the host. Calls made while that host is current need no lookup.
    void SetExported(CHost* host, const std::vector<GenericFunction*>* overloads)
    {
        m_ExportHost = host;
        m_Overloads = overloads;
        m_AloneIn = overloads && overloads->size() == 1 && overloads->front() == this ? host : nullptr;
    }
    CHost* GetExportHost() const { return m_ExportHost; }
    const std::vector<GenericFunction*>* GetOverloads() const { return m_Overloads; }
    // The common call: host (null when none is current) is the exporting host and this record is
    // its name's only overload there.
    bool IsOnlyOverloadIn(const CHost* host) const { return m_AloneIn == host && host; }
    // Another overload joined a list that holds this record.
    void JoinedByAnother() { m_AloneIn = nullptr; }

protected:
    bool HasPolicy() const { return m_Policy != nullptr; }

private:
    MatcherFunction m_Matcher;
    SignatureFunction m_Signature;
    GenericMethodPolicy* m_Policy;
    CHost* m_ExportHost = nullptr;
    const std::vector<GenericFunction*>* m_Overloads = nullptr;
    // The export host while this record is its name's only overload there; null otherwise. Kept
    // apart from the list so that the common call tests it with one load.
    CHost* m_AloneIn = nullptr;
};

} // namespace mluabind
