#include "engine/misc/RefCountedObj.h"

#include "engine/misc/CallScope.h"

#include <cassert>

namespace zq::misc {

CRefCountedObj::~CRefCountedObj()
{
    // Only the end of the outermost call deletes what waits there; anything else deleting it would
    // leave the list a freed object.
    assert(!m_Waiting && "a retired object deleted before the call ended");
}

void intrusive_ptr_add_ref(const CRefCountedObj* obj)
{
    ++obj->m_RefCount;
}

void intrusive_ptr_release(const CRefCountedObj* obj)
{
    assert(obj->m_RefCount > 0 && "released more often than held");
    if (--obj->m_RefCount != 0)
        return;
    if (CCallScope::IsOpen())
        RetireObject(const_cast<CRefCountedObj*>(obj));
    else
        delete obj;
}

} // namespace zq::misc
