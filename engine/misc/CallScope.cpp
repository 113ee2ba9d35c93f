#include "engine/misc/CallScope.h"

#include "engine/misc/RefCountedObj.h"

#include <vector>

namespace zq::misc {

namespace {

struct Deferred {
    CCallScope::Action action;
    void* object;
    uint64_t born;
};

// The barrier of the frames nested in the call open at depth.
struct Barrier {
    uint32_t depth;
    uint64_t serial;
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

std::vector<Barrier>& Barriers()
{
    static auto* list = new std::vector<Barrier>;
    return *list;
}

uint64_t BornOf(const CRefCountedObj* object)
{
    return object->GetBirthSerial();
}

uint64_t BornOf(const Deferred& deferred)
{
    return deferred.born;
}

// Moves what was born after bornAfter (everything for 0) from list to taken; the rest stays, in order.
template <typename T>
void TakeBornAfter(std::vector<T>& list, std::vector<T>& taken, uint64_t bornAfter)
{
    if (bornAfter == 0) {
        taken.swap(list);
        return;
    }
    std::size_t kept = 0;
    for (T& entry : list) {
        if (BornOf(entry) > bornAfter)
            taken.push_back(entry);
        else
            list[kept++] = entry;
    }
    list.resize(kept);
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
    CCallScope::s_Fresh = true;
}

void CCallScope::Defer(Action action, void* object, uint64_t born)
{
    if (!IsOpen()) {
        action(object);
        return;
    }
    DeferredActions().push_back({action, object, born});
    s_Pending = true;
    s_Fresh = true;
}

std::size_t CCallScope::GetRetiredCount()
{
    return Retired().size() + DeferredActions().size();
}

void CCallScope::DeleteRetired(uint64_t bornAfter)
{
    // Open while it deletes: what a destructor lets go of joins the lists and goes in a later round
    // of this loop, rather than in a recursion as deep as the chain of owners.
    ++s_Depth;
    std::vector<CRefCountedObj*> objects;
    std::vector<Deferred> actions;
    do {
        s_Fresh = false;
        TakeBornAfter(Retired(), objects, bornAfter);
        TakeBornAfter(DeferredActions(), actions, bornAfter);
        // The deferred actions first: what a script owned may point at a counted object of the same
        // round (a view of it, a pointer to it) and read it as it goes.
        for (const Deferred& deferred : actions)
            deferred.action(deferred.object);
        for (CRefCountedObj* object : objects) {
            object->m_Waiting = false;
            // Held again meanwhile (engine code that keeps it by its address): its holders delete it.
            if (object->m_RefCount == 0)
                delete object;
        }
        objects.clear();
        actions.clear();
    } while (s_Fresh);
    s_Pending = !Retired().empty() || !DeferredActions().empty();
    --s_Depth;
    if (s_Depth < s_BarrierDepth)
        DropBarriers();
}

void CCallScope::DropBarriers()
{
    std::vector<Barrier>& barriers = Barriers();
    while (!barriers.empty() && barriers.back().depth > s_Depth)
        barriers.pop_back();
    s_BarrierDepth = barriers.empty() ? 0 : barriers.back().depth;
    // What the frames of the call that ended kept for it may be younger than the barrier of the
    // frames around that call: their next end looks again.
    s_Fresh = s_Pending;
}

CFrameScope::CFrameScope()
{
    if (CCallScope::IsOpen()) {
        std::vector<Barrier>& barriers = Barriers();
        if (CCallScope::s_BarrierDepth != CCallScope::s_Depth) {
            barriers.push_back({CCallScope::s_Depth, CCallScope::s_Serial});
            CCallScope::s_BarrierDepth = CCallScope::s_Depth;
        }
        m_Barrier = barriers.back().serial;
    }
    CCallScope::Enter();
}

CFrameScope::~CFrameScope()
{
    if (m_Barrier == 0) {
        CCallScope::Leave();
        return;
    }
    // Back in the call this frame is nested in, whose barrier stays for its next frame.
    --CCallScope::s_Depth;
    if (CCallScope::s_Depth < CCallScope::s_BarrierDepth)
        CCallScope::DropBarriers();
    if (CCallScope::s_Fresh)
        CCallScope::DeleteRetired(m_Barrier);
}

} // namespace zq::misc
