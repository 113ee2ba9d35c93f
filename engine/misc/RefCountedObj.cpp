#include "engine/misc/RefCountedObj.h"

#include "engine/misc/CallScope.h"

#include <cassert>
#include <thread>

namespace zq::misc {

namespace {

// The thread that runs the static initialisers, which is the program's main thread.
const std::thread::id g_MainThread = std::this_thread::get_id();

} // namespace

CRefCountedObj::~CRefCountedObj()
{
    // Only the end of the outermost call deletes what waits there; anything else deleting it would
    // leave the list a freed object.
    assert(!m_Waiting && "a retired object deleted before the call ended");
}

void intrusive_ptr_add_ref(const CRefCountedObj* obj)
{
    ++obj->m_RefCount;
    // Whoever holds it again keeps it: it is live, and its last holder deletes or retires it anew.
    obj->m_Retired = false;
}

void intrusive_ptr_release(const CRefCountedObj* obj)
{
    assert(obj->m_RefCount > 0 && "released more often than held");
    assert(std::this_thread::get_id() == g_MainThread && "a counted object let go of off the main thread");
    if (--obj->m_RefCount != 0)
        return;
    if (CCallScope::IsOpen())
        RetireObject(const_cast<CRefCountedObj*>(obj));
    else
        delete obj;
}

void ReleaseHeldSince(const CRefCountedObj* obj, uint64_t born)
{
    if (born < obj->m_Born)
        obj->m_Born = born;
    intrusive_ptr_release(obj);
}

} // namespace zq::misc
