#include "engine/lua/binding/ObjectHold.h"

#include "engine/lua/binding/ClassParams.h"
#include "engine/lua/binding/GenericClass.h"

#include <lua.hpp>

#include <utility>

namespace mluabind {

ObjectHold::ObjectHold(const GenericClass* cls, void* object, Kind kind, bool isConst) : m_Pushes(true)
{
    m_Held.genericClass = const_cast<GenericClass*>(cls);
    m_Held.isConst = isConst ? 1 : 0;
    m_Held.owned = kind == kOwn ? 1 : 0;
    if (cls && object)
        cls->HoldObject(&m_Held, object, kind == kRefer);
}

ObjectHold::ObjectHold(ObjectHold&& other) noexcept : m_Pushes(other.m_Pushes)
{
    m_Held.genericClass = other.m_Held.genericClass;
    m_Held.isConst = other.m_Held.isConst;
    other.GiveTo(&m_Held);
}

ObjectHold::~ObjectHold()
{
    // Never given: let go of as the userdata's __gc would.
    GenericClass::ReleaseHeldObject(&m_Held);
}

void ObjectHold::GiveTo(UserdataHolder* holder)
{
    holder->object = m_Held.object;
    holder->owned = m_Held.owned;
    holder->counted = m_Held.counted;
    holder->tracked = m_Held.tracked;
    holder->sharedOwner = std::move(m_Held.sharedOwner);
    holder->life = std::move(m_Held.life);
    // What it lets go of was taken when the hold was.
    holder->born = m_Held.born;
    m_Held.object = nullptr;
    m_Held.owned = 0;
    m_Held.counted = 0;
    m_Held.tracked = 0;
    m_Held.sharedOwner.reset();
    m_Held.life.reset();
}

int ObjectHold::Push(lua_State* L)
{
    GenericClass* cls = m_Held.genericClass;
    if (!m_Pushes)
        return 0;
    if (!m_Held.object) {
        lua_pushnil(L);
        return 1;
    }
    UserdataHolder* holder = PushHolderUserdata(L);
    holder->genericClass = cls;
    holder->isConst = m_Held.isConst;
    cls->SetMetatable(L);
    // After the metatable: what the hold took is given only once __gc will let go of it.
    GiveTo(holder);
    return 1;
}

ObjectHold TakeObjectByPtr(const std::type_info& type, void* object, bool isConst)
{
    if (!object)
        return ObjectHold(nullptr, nullptr, ObjectHold::kRefer);
    GenericClass* cls = FindClassForPush(type, false);
    if (!cls)
        return ObjectHold();
    // An object let go of while a call runs is gone to scripts, although it is deleted only later.
    if (cls->IsRetired(object))
        return ObjectHold(cls, nullptr, ObjectHold::kRefer);
    return ObjectHold(cls, object, ObjectHold::kRefer, isConst);
}

} // namespace mluabind
