/*
 * Prepends a namespace to the dotted full name, e.g. "a" and "b.C" give "a.b.C".
 */
#include "engine/lua/binding/DeclaratedClass.h"

namespace mluabind {

void DeclaratedClass::AddPrefix(const SmallString& ns)
{
    if (ns.empty())
        return;
    SmallString full(ns);
    full += ".";
    full += m_FullName;
    m_FullName = full;
}

} // namespace mluabind
