#pragma once

#include "engine/lua/binding/DeclaratedClass.h"
#include "engine/lua/binding/UserdataHolder.h"
#include "engine/misc/CallScope.h"

#include <cstdint>
#include <map>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace mluabind {

class CHost;
class ClassConvertAdapter;
class GenericConstant;
class GenericMember;
class GenericMethod;
struct ConstructorRecord;

// Operator ids, in the order of the metamethod names they are installed under.
enum OperatorId {
    OperatorAdd = 0,
    OperatorSub,
    OperatorMul,
    OperatorDiv,
    OperatorMod,
    OperatorUnm,
    OperatorEq,
    OperatorLt,
    OperatorLe,
    OperatorToString,
    OperatorConcat,
    OperatorCall,
    OperatorCount
};
// "__add" ... "__call"; null for an id out of range.
const char* MetamethodName(int id);

// The record of one bound class in one host: its methods, constructors, members, constants,
// operators and bases, and the metamethods through which Lua reaches objects of the class.
// Built in the host's arena while a binding phase is open, exported once, destroyed by the host
// after its state is closed.
class GenericClass : public DeclaratedClass {
public:
    // A method under its name, or an operator under its id (named after its metamethod).
    struct MethodEntry {
        const char* name;
        int id;
        GenericMethod* method;
    };

    // luaName empty: the class is named after its native type.
    GenericClass(const char* luaName, lua_CFunction gc, const std::type_info& type);
    ~GenericClass() override;

    // Deletes an object of this class as its own type (a derived record knows the type).
    virtual void DeleteObject(void* object) const = 0;
    // Classes derived from the engine's reference-counted base: every userdata that points at an
    // object of them holds one counted reference instead of owning it.
    virtual bool IsRefCounted() const { return false; }
    virtual void AddObjectRef(void*) const {}
    virtual void ReleaseObjectRef(void*) const {}
    // A reference-counted object whose last holder let go while a call was running, which reads as
    // gone until that call ends and deletes it (zq::misc::CCallScope): scripts are given nil for it.
    virtual bool IsRetired(void*) const { return false; }
    // As plain functions, for a deletion or release that waits for the running calls to end (the
    // record itself may be gone by then, with its host): how an object Lua owns is deleted (null: by
    // DeleteObject at once, for a class whose objects Lua cannot delete or that waits by a rule of
    // its own), and how a counted reference is released (null where the object's own count retires
    // it).
    virtual zq::misc::CCallScope::Action OwnedDeleter() const = 0;
    virtual zq::misc::CCallScope::Action CountedReleaser() const { return nullptr; }
    // For a pointer to a counted object (a ...PtrT) a script owns and lets go of: its reference goes
    // at once, as a handle's does, so that the object reads as gone alike; the pointer's own memory
    // waits with the OwnedDeleter, which then leaves the count alone. born is the holder's.
    virtual void ReleasePointee(void*, uint64_t) const {}
    // Classes whose objects shared pointers own and can name (boost::enable_shared_from_this): a
    // shared owner of the object, empty when no shared pointer owns it.
    virtual boost::shared_ptr<const void> SharedOwnerOf(void*) const { return {}; }
    // For those classes: a new shared owner of an object no shared pointer owns yet, which deletes it
    // as Lua would delete it; empty for other classes. An object Lua takes over (made by a script,
    // a copy it is given) is owned this way, so that every share taken of it later (a tree it joins,
    // another host's handle, a load reading it) keeps it whole, whoever lets go first.
    virtual boost::shared_ptr<const void> AdoptShared(void*) const { return {}; }
    // Objects of classes derived from zq::misc::CTrackedObj, which their owner deletes while
    // scripts may still hold them: the object's life, empty for other classes.
    virtual boost::weak_ptr<zq::misc::CLife> LifeOf(void*) const { return {}; }
    // A userdata of the class keeps its object alive itself: the class is reference counted, or
    // shared pointers own its objects.
    virtual bool HoldsItsObjects() const { return false; }
    // Stores the object in a holder of this class; a reference-counted object gets the holder's
    // counted reference, one that shared pointers own (or may own: see AdoptShared, for a holder
    // that owns its object) gets a shared owner, and a tracked one, with takesLife (a holder that is
    // not a view), its life: the holder reads as gone once the object is deleted, also when a new
    // object stands at its address. Calls on it and calls given it are then refused like those of
    // any object that is gone. Userdata get their object through an ObjectHold, which holds it this
    // way before the userdata is made.
    void HoldObject(UserdataHolder* holder, void* object, bool takesLife) const;
    // Lua takes over the object of the holder: a shared owner of its own for a class whose objects
    // shared pointers own, the holder's ownership otherwise.
    void TakeOver(UserdataHolder* holder) const;
    // __gc of the userdata (explicit or by the collector): releases its counted reference or its
    // shared owner, or deletes the object it owns, as the type of the holder's own record. The holder
    // is cleared, so that the object reads as gone at once and a second __gc does nothing. While a
    // call is running, what would be deleted waits for the outermost call to end
    // (zq::misc::CCallScope): a call below may still read it. A view or member reference lets go of
    // the holder it depends on and reads as gone.
    static void LetGoOfHeldObject(lua_State* L, UserdataHolder* holder);

    // Builder side.
    void AddMethod(const char* name, GenericMethod* method);
    void AddMember(const char* name, GenericMember* member);
    void AddConstructor(ConstructorRecord* constructor);
    void AddOperator(int id, GenericMethod* method);
    void AddStatic(const char* name, GenericConstant* constant);
    // A base type that is present already keeps its first adapter.
    void AddBase(ClassConvertAdapter* adapter);
    // For a class registered again under its name (a smaller set bound over the whole one, or the
    // same set twice): takes over from other the methods, members, constants and operators of names
    // (ids) this record lacks, its bases of other types and, when this record has none, its
    // constructors; what this record has stays as it is. Other keeps the rest.
    void TakeMissingFrom(GenericClass& other);
    // Installs the operators into the metatable of the class's objects when that was made already.
    void RefreshOperators(lua_State* L);

    const std::type_info& GetType() const { return m_Type; }
    bool HasBases() const { return !m_Bases.empty(); }
    bool HasConstructors() const { return !m_Constructors.empty(); }
    // The methods in the order of their names, overloads side by side.
    const std::vector<MethodEntry>& GetMethods() const { return m_Methods; }
    lua_CFunction GetGcFunction() const { return m_GcFunction; }
    // Index of the first operator entry with the id, or -1.
    int FindOperator(int id) const;

    // A new userdata of this class on the top of the stack (owned, not const, metatable set); the
    // caller stores the object.
    UserdataHolder* NewUserdata(lua_State* L);
    // Gives the userdata on the top of the stack the class's metatable, built on first use and kept
    // in the global "__MLUABIND_LUAOPERATORCLOSURESSTORAGE" under the class's full name.
    void SetMetatable(lua_State* L);
    // The class constants, then those of the declared bases, into the table on the top of the stack.
    void ExportStatics(CHost* host, lua_State* L);

    // Pushes the method closure for name on the object at objectIndex seen through view (the
    // object's own holder, or a view through a base); false when no class in the hierarchy has it.
    bool FindMethod(CHost* host, lua_State* L, UserdataHolder* view, int objectIndex, const char* name);
    // Pushes a member's or class constant's value; false when the hierarchy has none of that name.
    bool FindMember(CHost* host, lua_State* L, UserdataHolder* view, int objectIndex, const char* name, int& results);
    bool FindMemberForAssignment(CHost* host, lua_State* L, UserdataHolder* view, const char* name,
                                 int valueIndex);

    // Conversion to ancestors, computed at export from the bases' paths as they stand then.
    void BuildConversionPaths(CHost* host);
    bool IsConvertibleTo(CHost* host, const std::type_info& type) const;
    void* UpCastTo(CHost* host, const std::type_info& type, void* object);
    // Up, down and across the declared bases; null when the object is not of the type.
    void* CastTo(CHost* host, const std::type_info& type, void* object);
    // For a smart pointer's userdata (holder, of this class, not gone) that holds an object: a
    // userdata of that object's own on the top of the stack, as the pointer's get gives it (see
    // PushPointee). Null, pushing nothing, for other classes and an empty pointer.
    UserdataHolder* PushPointeeOf(CHost* host, lua_State* L, UserdataHolder* holder);
    bool CanConstructFrom(CHost* host, lua_State* L, int index);
    // A temporary built by the first implicit constructor that accepts the value; the caller owns it.
    void* ConstructObjectFrom(CHost* host, lua_State* L, int index);
    // The path to an ancestor, or null.
    const std::vector<GenericClass*>* GetConversionPath(const std::type_info& type) const;

    // Lua functions of the class machinery.
    static int MetaOperatorIndex(lua_State* L);
    static int MetaOperatorNewIndex(lua_State* L);
    static int LuaMethodCallProxieFunction(lua_State* L);
    static int LuaOperatorCallProxieFunction(lua_State* L);
    static int LuaConstructorCallback(lua_State* L);
    // objectIndex: where the object's userdata is (an upvalue or an operand), for results that refer
    // into it.
    static int MethodCallDispatcher(GenericClass* cls, CHost* host, lua_State* L, UserdataHolder* holder,
                                    int objectIndex, const char* name, const MethodEntry* candidates, int count);
    static int ConstructorCallDispatcher(GenericClass* cls, CHost* host, lua_State* L);

private:
    // A hold never given to a userdata lets go of what it took as __gc does.
    friend class ObjectHold;

    // LetGoOfHeldObject's part for the object itself.
    static void ReleaseHeldObject(UserdataHolder* holder);
    // The run of methods named name, as [first, first + count).
    std::pair<const MethodEntry*, int> FindMethodRun(const char* name) const;
    void PushMethodClosure(lua_State* L, const MethodEntry& entry, UserdataHolder* view, int objectIndex, bool isView);
    // The view of the object seen through view as the base the adapter leads to; without converts,
    // one of no object.
    static UserdataHolder BaseView(const ClassConvertAdapter& adapter, GenericClass* record, UserdataHolder* view,
                                   bool converts = true);
    // The adapter leads from a smart pointer to the object it holds (a conversion, not a declared base,
    // to a class whose userdata hold their objects themselves), and the pointer holds one.
    static bool LeadsToPointee(const ClassConvertAdapter& adapter, const GenericClass* record,
                               const UserdataHolder& baseView);
    // The object a smart pointer holds, seen through baseView, gets a userdata of its own, as the
    // pointer's get gives it; returns its index. What a lookup through the pointer takes (a method
    // closure, a member, what a method gives) depends on that userdata: it keeps the object the
    // pointer held when it was taken, whatever the pointer holds later.
    static int PushPointee(lua_State* L, const UserdataHolder& baseView);
    // The hierarchy has a method (a data member or property) of that name.
    bool HasMethod(CHost* host, const char* name);
    bool HasMember(CHost* host, const char* name);
    static int ReportNullObject(CHost* host, const char* where, const char* name);

    std::map<std::type_index, ClassConvertAdapter*> m_Bases;
    const std::type_info& m_Type;
    lua_CFunction m_GcFunction;
    std::vector<MethodEntry> m_Methods;
    std::vector<ConstructorRecord*> m_Constructors;
    std::vector<std::pair<const char*, GenericMember*>> m_Members;
    std::vector<std::pair<const char*, GenericConstant*>> m_Constants;
    std::vector<MethodEntry> m_Operators;
    std::map<std::type_index, std::vector<GenericClass*>> m_ConversionPaths;
};

} // namespace mluabind
