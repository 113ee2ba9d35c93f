#include "engine/misc/CallScope.h"

#include "engine/misc/RefCountedObj.h"

#include <utility>
#include <vector>

namespace zq::misc {

namespace {

struct Deferred {
    CCallScope::Action action;
    const void* context;
    void* object;
};

// Never destroyed: objects may be let go of while the process ends.
std::vector<CRefCountedObj*>& Retired()
{
    static auto* list = new std::vector<CRefCountedObj*>;
    return *list;
}

std::vector<Deferred>& DeferredActions()
{
    static auto* list = new std::vector<Deferred>;
    return *list;
}

} // namespace

void RetireObject(CRefCountedObj* object)
{
    object->m_Retired = true;
    if (object->m_Waiting)
        return;
    object->m_Waiting = true;
    Retired().push_back(object);
    CCallScope::s_Pending = true;
}

void CCallScope::Defer(Action action, const void* context, void* object)
{
    if (!IsOpen()) {
        action(context, object);
        return;
    }
    DeferredActions().push_back({action, context, object});
    s_Pending = true;
}

std::size_t CCallScope::GetRetiredCount()
{
    return Retired().size() + DeferredActions().size();
}

void CCallScope::DeleteRetired()
{
    // Open while it deletes: what a destructor lets go of joins the lists and goes in a later round
    // of this loop, rather than in a recursion as deep as the chain of owners.
    ++s_Depth;
    std::vector<CRefCountedObj*> objects;
    std::vector<Deferred> actions;
    while (s_Pending) {
        s_Pending = false;
        objects.swap(Retired());
        actions.swap(DeferredActions());
        for (CRefCountedObj* object : objects) {
            object->m_Waiting = false;
            // Held again meanwhile (engine code that keeps it by its address): its holders delete it.
            if (object->m_RefCount == 0)
                delete object;
        }
        for (const Deferred& deferred : actions)
            deferred.action(deferred.context, deferred.object);
        objects.clear();
        actions.clear();
    }
    --s_Depth;
}

} // namespace zq::misc
