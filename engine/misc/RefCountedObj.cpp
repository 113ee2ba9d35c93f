#include "engine/misc/RefCountedObj.h"

#include <cassert>

namespace zq::misc {

CRefCountedObj::~CRefCountedObj() = default;

void intrusive_ptr_add_ref(const CRefCountedObj* obj)
{
    ++obj->m_RefCount;
}

void intrusive_ptr_release(const CRefCountedObj* obj)
{
    assert(obj->m_RefCount > 0 && "released more often than held");
    if (--obj->m_RefCount == 0)
        delete obj;
}

} // namespace zq::misc
