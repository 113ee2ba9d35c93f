/*
 * Looks up the class record of the target type on first use and caches it.
 */
#include "engine/lua/binding/ClassUpCastConvertAdapter.h"

#include "engine/lua/Host.h"
#include "engine/lua/binding/TypeName.h"

namespace mluabind {

GenericClass* ClassUpCastConvertAdapter::GetTargetGenericClass(CHost* host)
{
    if (m_TargetClass)
        return m_TargetClass;
    // A failed lookup leaves the cache null, so every later call looks up and reports again; a
    // found record is kept.
    m_TargetClass = host->FindClassByTypeName(m_TargetType.name());
    if (!m_TargetClass)
        host->ReportError("ClassUpCastConvertAdapter::GetTargetGenericClass: panic - can't find generic class for %s!\n",
                          NativeTypeName(m_TargetType).c_str());
    return m_TargetClass;
}

} // namespace mluabind
