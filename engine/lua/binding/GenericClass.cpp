/*
 * Implements the per-host record of a bound class and the lookups its metamethods run. Methods
 * stay sorted by name and operators by id, so a lookup binary-searches one run of overloads. All
 * userdata of a class share one metatable, built on first use in a global storage table under the
 * class's full name. Lookups search the record, then each base through a converted view of the
 * object, or through the pointee's own userdata for a smart-pointer conversion. Conversion paths
 * built at export drive the casts; a holder's object is released by count, shared owner or
 * ownership, deferred while calls run.
 */
#include "engine/lua/binding/GenericClass.h"

#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/Host.h"
#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/ClassConvertAdapter.h"
#include "engine/lua/binding/ConstructorRecord.h"
#include "engine/lua/binding/GenericConstant.h"
#include "engine/lua/binding/GenericMember.h"
#include "engine/lua/binding/GenericMethod.h"
#include "engine/lua/binding/ObjectHold.h"
#include "engine/lua/binding/TypeName.h"
#include "engine/lua/binding/UserdataHolder.h"
#include "engine/misc/CallScope.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string>

namespace mluabind {

namespace {

// Indexed by OperatorId, so its order must follow the enum's: AddOperator stores these names and
// the metatable is filled under them.
const char* const kMetamethodNames[OperatorCount] = {"__add", "__sub", "__mul",      "__div",    "__mod",
                                                     "__unm", "__eq",  "__lt",       "__le",     "__tostring",
                                                     "__concat", "__call"};

// Global table of every class's metatable, keyed by full name; SetMetatable creates it on first
// use, RefreshOperators only writes into it when present.
const char kStorageGlobal[] = "__MLUABIND_LUAOPERATORCLOSURESSTORAGE";

std::string NameOf(const char* luaName, const std::type_info& type)
{
    return luaName && *luaName ? std::string(luaName) : NativeTypeName(type);
}

bool NameLess(const GenericClass::MethodEntry& a, const GenericClass::MethodEntry& b)
{
    // Compares names only, so stable_sort keeps overloads of one name in the order they were
    // added.
    return std::strcmp(a.name, b.name) < 0;
}

} // namespace

const char* MetamethodName(int id)
{
    // Negative ids and ids from OperatorCount up give null, which AddOperator takes as a refusal.
    return id >= 0 && id < OperatorCount ? kMetamethodNames[id] : nullptr;
}

GenericClass::GenericClass(const char* luaName, lua_CFunction gc, const std::type_info& type)
    : DeclaratedClass(NameOf(luaName, type).c_str()), m_Type(type), m_GcFunction(gc)
{
}

GenericClass::~GenericClass()
{
    for (MethodEntry& entry : m_Methods)
        DestroyBindingObject(entry.method);
    for (MethodEntry& entry : m_Operators)
        DestroyBindingObject(entry.method);
    for (ConstructorRecord* constructor : m_Constructors)
        DestroyBindingObject(constructor);
    for (auto& member : m_Members)
        DestroyBindingObject(member.second);
    // Class constants are records of their own, which the host destroys.
    for (auto& base : m_Bases)
        DestroyBindingObject(base.second);
}

void GenericClass::AddMethod(const char* name, GenericMethod* method)
{
    if (!name || !method)
        return;
    // Id -1 marks a named method; re-sorting after each add keeps the order FindMethodRun
    // binary-searches.
    m_Methods.push_back({name, -1, method});
    std::stable_sort(m_Methods.begin(), m_Methods.end(), &NameLess);
}

void GenericClass::AddMember(const char* name, GenericMember* member)
{
    if (name && member)
        m_Members.emplace_back(name, member);
}

void GenericClass::AddConstructor(ConstructorRecord* constructor)
{
    if (constructor)
        m_Constructors.push_back(constructor);
}

void GenericClass::AddOperator(int id, GenericMethod* method)
{
    if (!method || !MetamethodName(id))
        return;
    m_Operators.push_back({MetamethodName(id), id, method});
    std::stable_sort(m_Operators.begin(), m_Operators.end(),
                     [](const MethodEntry& a, const MethodEntry& b) { return a.id < b.id; });
}

void GenericClass::AddStatic(const char* name, GenericConstant* constant)
{
    if (name && constant)
        m_Constants.emplace_back(name, constant);
}

void GenericClass::AddBase(ClassConvertAdapter* adapter)
{
    if (!adapter)
        return;
    // Keyed by the base's type: an adapter to a type present already is destroyed here, since the
    // record keeps only the first.
    if (!m_Bases.emplace(std::type_index(adapter->GetTargetType()), adapter).second)
        DestroyBindingObject(adapter);
}

void GenericClass::TakeMissingFrom(GenericClass& other)
{
    if (&other == this)
        return;
    // Looked up in this record as it was: every overload of a name (id) it lacks is taken.
    std::vector<MethodEntry> taken;
    std::vector<MethodEntry> kept;
    for (const MethodEntry& entry : other.m_Methods)
        (FindMethodRun(entry.name).second == 0 ? taken : kept).push_back(entry);
    m_Methods.insert(m_Methods.end(), taken.begin(), taken.end());
    std::stable_sort(m_Methods.begin(), m_Methods.end(), &NameLess);
    // Other keeps only what was not taken, so each moved part is destroyed once, by its new
    // record.
    other.m_Methods.swap(kept);

    taken.clear();
    kept.clear();
    for (const MethodEntry& entry : other.m_Operators)
        (FindOperator(entry.id) < 0 ? taken : kept).push_back(entry);
    // All operators are sorted out before any is added, so every entry of an id this record lacks
    // moves; AddOperator keeps the id order.
    for (const MethodEntry& entry : taken)
        AddOperator(entry.id, entry.method);
    other.m_Operators.swap(kept);

    // Unlike methods, the check sees items moved already: of two members named 'x' in other, only
    // the first moves.
    auto takeNamed = [](auto& mine, auto& theirs) {
        std::remove_reference_t<decltype(theirs)> rest;
        for (auto& item : theirs) {
            const bool present = std::any_of(mine.begin(), mine.end(), [&](const auto& own) {
                return std::strcmp(own.first, item.first) == 0;
            });
            (present ? rest : mine).push_back(item);
        }
        theirs.swap(rest);
    };
    takeNamed(m_Members, other.m_Members);
    // Constants are host records, not parts: only the list entries move.
    takeNamed(m_Constants, other.m_Constants);

    for (auto it = other.m_Bases.begin(); it != other.m_Bases.end();) {
        // A base of a type this record lacks moves with its adapter; one it has stays with other,
        // whose destructor destroys it.
        if (m_Bases.emplace(it->first, it->second).second)
            it = other.m_Bases.erase(it);
        else
            ++it;
    }
    // Constructors move only as a whole, and only into a record that has none.
    if (m_Constructors.empty())
        m_Constructors.swap(other.m_Constructors);
}

void GenericClass::RefreshOperators(lua_State* L)
{
    // Without the storage table or the class's entry nothing is made; each branch pops what it
    // pushed, leaving the stack as it was.
    lua_getglobal(L, kStorageGlobal);
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, GetFullName().c_str(), GetFullName().length());
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            for (const MethodEntry& entry : m_Operators) {
                lua_pushinteger(L, entry.id);
                // Each closure carries the operator id as its only upvalue; a metamethod set
                // before under the same name is replaced.
                lua_pushcclosure(L, &GenericClass::LuaOperatorCallProxieFunction, 1);
                lua_setfield(L, -2, entry.name);
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

int GenericClass::FindOperator(int id) const
{
    // Lower bound on id, so the first of a run of equal ids: ids {0, 6, 6} give 1 for id 6 and -1
    // for id 3.
    auto it = std::lower_bound(m_Operators.begin(), m_Operators.end(), id,
                               [](const MethodEntry& entry, int value) { return entry.id < value; });
    return it != m_Operators.end() && it->id == id ? static_cast<int>(it - m_Operators.begin()) : -1;
}

std::pair<const GenericClass::MethodEntry*, int> GenericClass::FindMethodRun(const char* name) const
{
    auto less = [](const MethodEntry& entry, const char* value) { return std::strcmp(entry.name, value) < 0; };
    // E.g. names {a, f, f, g} and 'f': lower_bound stops at index 1 and the scan ends at 'g',
    // giving count 2; a missing name gives null and 0.
    auto first = std::lower_bound(m_Methods.begin(), m_Methods.end(), name, less);
    auto last = first;
    while (last != m_Methods.end() && std::strcmp(last->name, name) == 0)
        ++last;
    return {first == last ? nullptr : &*first, static_cast<int>(last - first)};
}

void GenericClass::HoldObject(UserdataHolder* holder, void* object, bool takesLife) const
{
    holder->object = object;
    if (!object)
        return;
    // The first case that applies wins: a counted reference, a shared owner (owned cleared), a
    // share adopted for an owned holder, then, only with takesLife, a tracked life.
    if (IsRefCounted()) {
        AddObjectRef(object);
        holder->counted = 1;
    } else if ((holder->sharedOwner = SharedOwnerOf(object))) {
        holder->owned = 0;
    } else if (holder->owned) {
        TakeOver(holder);
    } else if (takesLife) {
        holder->life = LifeOf(object);
        // An empty weak_ptr reads as expired, so a class with no life stays untracked.
        holder->tracked = !holder->life.expired();
    }
}

void GenericClass::TakeOver(UserdataHolder* holder) const
{
    if (!holder->object || holder->sharedOwner)
        return;
    // A shared owner that cannot be made (no memory) deletes the object as it fails: meanwhile the
    // holder holds nothing, so that it reads as gone rather than deleting the object again.
    void* object = holder->object;
    holder->object = nullptr;
    holder->owned = 0;
    holder->sharedOwner = AdoptShared(object);
    holder->object = object;
    // An empty share, as from a class whose AdoptShared gives none, leaves owned 1, so the
    // holder's __gc deletes the object itself.
    holder->owned = holder->sharedOwner ? 0 : 1;
}

void GenericClass::LetGoOfHeldObject(lua_State* L, UserdataHolder* holder)
{
    if (!holder)
        return;
    // The holder's memory is Lua's, and its destructor never runs: the weak reference to a tracked
    // object's life is let go of here (the holder reads as gone from now on).
    holder->life.reset();
    ReleaseHeldObject(holder);
    // Calls and views that count themselves in the holder read it until they end: it stays until
    // then (CallKeepAlive and the views' own finalisation let it go).
    UnlinkHolder(L, holder, 1);
}

void GenericClass::ReleaseHeldObject(UserdataHolder* holder)
{
    // HoldObject and TakeOver clear owned for a holder with a shared owner, so dropping the share
    // is its whole release.
    if (holder->sharedOwner) {
        holder->object = nullptr;
        // The last share deletes the object: while a call runs, the share waits for its end.
        zq::misc::CCallScope::DeferRelease(std::move(holder->sharedOwner), holder->born);
        return;
    }
    // Nothing to release: no object, no record to say how, or a holder that neither owns nor
    // counts its object.
    if (!holder->object || !holder->genericClass || (!holder->owned && !holder->counted))
        return;
    void* object = holder->object;
    const GenericClass* cls = holder->genericClass;
    const bool counted = holder->counted != 0;
    holder->object = nullptr;
    holder->owned = 0;
    holder->counted = 0;
    if (counted) {
        // The engine's own count retires the object itself when this was its last holder.
        if (zq::misc::CCallScope::Action release = cls->CountedReleaser())
            zq::misc::CCallScope::Defer(release, object, holder->born);
        else
            cls->ReleaseObjectRef(object);
    } else if (zq::misc::CCallScope::Action destroy = cls->OwnedDeleter()) {
        cls->ReleasePointee(object, holder->born);
        zq::misc::CCallScope::Defer(destroy, object, holder->born);
    } else {
        cls->DeleteObject(object);
    }
}

UserdataHolder* GenericClass::NewUserdata(lua_State* L)
{
    UserdataHolder* holder = PushHolderUserdata(L);
    holder->genericClass = this;
    holder->owned = 1;
    SetMetatable(L);
    return holder;
}

void GenericClass::SetMetatable(lua_State* L)
{
    // Stack: [..., userdata] gets the storage table (made and set as the global when missing),
    // then the class's metatable looked up by full name.
    lua_getglobal(L, kStorageGlobal);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, kStorageGlobal);
    }
    const SmallString& fullName = GetFullName();
    lua_pushlstring(L, fullName.c_str(), fullName.length());
    lua_rawget(L, -2);
    // Built once per class and state and shared by its userdata; operators added after this reach
    // it only through RefreshOperators.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushcfunction(L, m_GcFunction);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, &GenericClass::MetaOperatorIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &GenericClass::MetaOperatorNewIndex);
        lua_setfield(L, -2, "__newindex");
        for (const MethodEntry& entry : m_Operators) {
            lua_pushinteger(L, entry.id);
            lua_pushcclosure(L, &GenericClass::LuaOperatorCallProxieFunction, 1);
            lua_setfield(L, -2, entry.name);
        }
        // Stores the new metatable under the full name: after the key and a copy of the table are
        // pushed, the storage sits at -4.
        lua_pushlstring(L, fullName.c_str(), fullName.length());
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    // [..., userdata, storage, metatable]
    if (!lua_setmetatable(L, -3)) {
        lua_pop(L, 1);
        if (CHost* host = GetCurrentLua())
            host->ReportError("can't set metatable!\n");
        return;
    }
    lua_pop(L, 1);
}

void GenericClass::ExportStatics(CHost* host, lua_State* L)
{
    // Written by rawset, so the table's own __newindex never runs.
    for (auto& constant : m_Constants) {
        lua_pushstring(L, constant.first);
        constant.second->Push(L);
        lua_rawset(L, -3);
    }
    // Only declared bases add theirs, after the class's own: class X = 1 and base X = 2 leave 2 in
    // the table.
    for (auto& base : m_Bases) {
        if (!base.second->IsInheritance())
            continue;
        if (GenericClass* record = base.second->GetTargetGenericClass(host))
            record->ExportStatics(host, L);
    }
}

void GenericClass::PushMethodClosure(lua_State* L, const MethodEntry& entry, UserdataHolder* view, int objectIndex,
                                     bool isView)
{
    // The closure holds the object's userdata, so the object lives as long as the closure. A method
    // found in a base class also holds the view it was found through: a holder of the base's class
    // with the converted pointer, counted when the base is reference counted.
    if (!isView) {
        lua_pushvalue(L, objectIndex);
        lua_pushlightuserdata(L, const_cast<char*>(entry.name));
        // Two upvalues: the object's userdata and the entry's name as a light userdata, a pointer
        // to the record's string rather than a copy.
        lua_pushcclosure(L, &GenericClass::LuaMethodCallProxieFunction, 2);
        return;
    }
    // The view's reference is taken before anything is allocated.
    ObjectHold hold(view->genericClass, view->object, ObjectHold::kView, view->isConst != 0);
    lua_pushvalue(L, objectIndex);
    lua_pushlightuserdata(L, const_cast<char*>(entry.name));
    UserdataHolder* closureView = PushHolderUserdata(L);
    UserdataHolder* object = ToHolder(L, objectIndex);
    closureView->origin = object ? object->Owner() : nullptr;
    // The view is linked to the object's holder and given its base class's metatable; the hold's
    // reference passes to it only once it exists.
    LinkHolder(closureView, object);
    closureView->genericClass = view->genericClass;
    closureView->isConst = view->isConst;
    view->genericClass->SetMetatable(L);
    hold.GiveTo(closureView);
    lua_pushcclosure(L, &GenericClass::LuaMethodCallProxieFunction, 3);
}

bool GenericClass::LeadsToPointee(const ClassConvertAdapter& adapter, const GenericClass* record,
                                  const UserdataHolder& baseView)
{
    return !adapter.IsInheritance() && baseView.object && record->HoldsItsObjects();
}

int GenericClass::PushPointee(lua_State* L, const UserdataHolder& baseView)
{
    ObjectHold hold(baseView.genericClass, baseView.object, ObjectHold::kRefer, baseView.isConst != 0);
    hold.Push(L);
    return lua_gettop(L);
}

UserdataHolder* GenericClass::PushPointeeOf(CHost* host, lua_State* L, UserdataHolder* holder)
{
    // Bases in type order; the first conversion that leads to a held object wins, and declared
    // bases never do.
    for (auto& base : m_Bases) {
        GenericClass* record = base.second->GetTargetGenericClass(host);
        if (!record)
            continue;
        const UserdataHolder baseView = BaseView(*base.second, record, holder);
        if (LeadsToPointee(*base.second, record, baseView))
            return ToHolder(L, PushPointee(L, baseView));
    }
    return nullptr;
}

bool GenericClass::HasMethod(CHost* host, const char* name)
{
    // Searches depth first without touching the object, so it also answers for an object that is
    // gone or null.
    if (FindMethodRun(name).first)
        return true;
    for (auto& base : m_Bases) {
        GenericClass* record = base.second->GetTargetGenericClass(host);
        if (record && record->HasMethod(host, name))
            return true;
    }
    return false;
}

bool GenericClass::HasMember(CHost* host, const char* name)
{
    for (auto& member : m_Members) {
        if (std::strcmp(member.first, name) == 0)
            return true;
    }
    for (auto& base : m_Bases) {
        GenericClass* record = base.second->GetTargetGenericClass(host);
        if (record && record->HasMember(host, name))
            return true;
    }
    return false;
}

bool GenericClass::FindMethod(CHost* host, lua_State* L, UserdataHolder* view, int objectIndex, const char* name)
{
    auto run = FindMethodRun(name);
    if (run.first) {
        // At the top call view is the object's own holder; in a recursion it is a BaseView local
        // to the caller, so the closure keeps a view of its own.
        PushMethodClosure(L, *run.first, view, objectIndex, view != ToHolder(L, objectIndex));
        return true;
    }
    // A conversion reads the object (the object a smart pointer holds): not one that is gone. The
    // closure found then reports it gone when called.
    const UserdataHolder* object = ToHolder(L, objectIndex);
    const bool objectGone = object && object->IsGone();
    for (auto& base : m_Bases) {
        GenericClass* record = base.second->GetTargetGenericClass(host);
        if (!record)
            continue;
        // Declared bases still convert a gone object; a conversion gets a view of no object
        // instead.
        const bool converts = base.second->IsInheritance() || !objectGone;
        UserdataHolder baseView = BaseView(*base.second, record, view, converts);
        // The search goes on from the pointee's own userdata, left on the stack, so the closure
        // holds that object, not the pointer.
        if (LeadsToPointee(*base.second, record, baseView) && record->HasMethod(host, name)) {
            const int pointee = PushPointee(L, baseView);
            return record->FindMethod(host, L, ToHolder(L, pointee), pointee, name);
        }
        // Otherwise the base is searched at the same object index; the first base in type order
        // that has the name wins.
        if (record->FindMethod(host, L, &baseView, objectIndex, name))
            return true;
    }
    return false;
}

bool GenericClass::FindMember(CHost* host, lua_State* L, UserdataHolder* view, int objectIndex, const char* name,
                              int& results)
{
    for (auto& member : m_Members) {
        if (std::strcmp(member.first, name) == 0) {
            // A null view (an empty smart pointer) reports and gives 0 results, yet counts as
            // found, so no base is searched.
            results = view->object ? member.second->Get(L, view, objectIndex)
                                   : ReportNullObject(host, "MetaOperatorIndex", name);
            return true;
        }
    }
    // Constants come after all own members and before any base, so an own constant hides a base's
    // member of its name.
    for (auto& constant : m_Constants) {
        if (std::strcmp(constant.first, name) == 0) {
            constant.second->Push(L);
            results = 1;
            return true;
        }
    }
    for (auto& base : m_Bases) {
        GenericClass* record = base.second->GetTargetGenericClass(host);
        if (!record)
            continue;
        UserdataHolder baseView = BaseView(*base.second, record, view);
        // A class constant reads no object.
        if (LeadsToPointee(*base.second, record, baseView) && record->HasMember(host, name)) {
            const int pointee = PushPointee(L, baseView);
            return record->FindMember(host, L, ToHolder(L, pointee), pointee, name, results);
        }
        if (record->FindMember(host, L, &baseView, objectIndex, name, results))
            return true;
    }
    return false;
}

bool GenericClass::FindMemberForAssignment(CHost* host, lua_State* L, UserdataHolder* view, const char* name,
                                           int valueIndex)
{
    // Only members are matched, and unlike reading no pointee userdata is made: the value is set
    // through the converted view.
    for (auto& member : m_Members) {
        if (std::strcmp(member.first, name) == 0) {
            if (view->object)
                member.second->Set(L, view, valueIndex);
            else
                ReportNullObject(host, "MetaOperatorNewIndex", name);
            return true;
        }
    }
    for (auto& base : m_Bases) {
        GenericClass* record = base.second->GetTargetGenericClass(host);
        if (!record)
            continue;
        UserdataHolder baseView = BaseView(*base.second, record, view);
        if (record->FindMemberForAssignment(host, L, &baseView, name, valueIndex))
            return true;
    }
    return false;
}

UserdataHolder GenericClass::BaseView(const ClassConvertAdapter& adapter, GenericClass* record, UserdataHolder* view,
                                      bool converts)
{
    UserdataHolder baseView;
    // An empty smart pointer converts to null; so does an object that is gone.
    baseView.object = converts && view->object ? adapter.UpCast(view->object) : nullptr;
    // The view never owns its object and is as const as the view it came from; origin is the owner
    // of that view.
    baseView.genericClass = record;
    baseView.owned = 0;
    baseView.isConst = view->isConst;
    baseView.origin = view->Owner();
    return baseView;
}

int GenericClass::ReportNullObject(CHost* host, const char* where, const char* name)
{
    // A member reached through an empty smart pointer.
    host->ReportError("%s: panic - member '%s' of a null object.\n", where, name);
    return 0;
}

void GenericClass::BuildConversionPaths(CHost* host)
{
    // Paths list records from the ancestor's side and end with this one: C: B and B: A, with B's
    // paths {A: {B}}, give C {B: {C}, A: {B, C}}. Bases must have built theirs first.
    m_ConversionPaths.clear();
    for (auto& base : m_Bases)
        m_ConversionPaths[base.first] = {this};
    for (auto& base : m_Bases) {
        GenericClass* record = base.second->GetTargetGenericClass(host);
        if (!record || record == this)
            continue;
        for (auto& ancestor : record->m_ConversionPaths) {
            auto current = m_ConversionPaths.find(ancestor.first);
            // 10000 stands for an ancestor not reached yet, so any path beats it; a direct base's
            // path of one is never beaten.
            const std::size_t length = current == m_ConversionPaths.end() ? 10000 : current->second.size();
            if (ancestor.second.size() + 1 < length) {
                std::vector<GenericClass*> path = ancestor.second;
                path.push_back(this);
                m_ConversionPaths[ancestor.first] = std::move(path);
            }
        }
    }
}

const std::vector<GenericClass*>* GenericClass::GetConversionPath(const std::type_info& type) const
{
    auto it = m_ConversionPaths.find(std::type_index(type));
    return it == m_ConversionPaths.end() ? nullptr : &it->second;
}

bool GenericClass::IsConvertibleTo(CHost*, const std::type_info& type) const
{
    // Only the type itself or an ancestor known at the last BuildConversionPaths; down and across
    // casts are not counted.
    return type == m_Type || m_ConversionPaths.count(std::type_index(type)) != 0;
}

void* GenericClass::UpCastTo(CHost* host, const std::type_info& type, void* object)
{
    // Each step converts to the path's second-to-last record: on C with path {A, B, C} it steps to
    // B, then to A, whose path {A} uses A's adapter.
    GenericClass* cls = this;
    // Walks the path one base at a time; the path's length bounds the walk.
    for (int guard = 0; guard < 10000; ++guard) {
        if (type == cls->m_Type)
            return object;
        const std::vector<GenericClass*>* path = cls->GetConversionPath(type);
        if (!path || path->empty())
            return nullptr;
        if (path->size() == 1) {
            auto adapter = cls->m_Bases.find(std::type_index(type));
            return adapter == cls->m_Bases.end() ? nullptr : adapter->second->UpCast(object);
        }
        const std::type_info& next = (*path)[path->size() - 2]->m_Type;
        auto adapter = cls->m_Bases.find(std::type_index(next));
        if (adapter == cls->m_Bases.end())
            return nullptr;
        GenericClass* base = adapter->second->GetTargetGenericClass(host);
        if (!base)
            return nullptr;
        object = adapter->second->UpCast(object);
        cls = base;
    }
    return nullptr;
}

void* GenericClass::CastTo(CHost* host, const std::type_info& type, void* object)
{
    // Tried in order: same type, an upcast to an ancestor, a downcast when the type's record has
    // this class as ancestor, then across through each base.
    if (!object)
        return nullptr;
    if (type == m_Type)
        return object;
    if (GetConversionPath(type))
        return UpCastTo(host, type, object);
    if (GenericClass* target = host->FindClassByTypeName(type.name())) {
        if (const std::vector<GenericClass*>* path = target->GetConversionPath(m_Type)) {
            void* result = object;
            const std::type_info* previous = &m_Type;
            // For target D with D: C: B on a B, the path {C, D} downcasts B to C, then C to D; a
            // missing adapter, no downcast or a null result gives up.
            for (GenericClass* record : *path) {
                auto adapter = record->m_Bases.find(std::type_index(*previous));
                if (adapter == record->m_Bases.end() || !adapter->second->CanDownCast()) {
                    result = nullptr;
                    break;
                }
                result = adapter->second->DownCast(result);
                if (!result)
                    break;
                previous = &record->m_Type;
            }
            if (result)
                return result;
        }
    }
    for (auto& base : m_Bases) {
        // The object is seen as each base in turn and that base's record tries all these steps
        // from the upcast pointer.
        void* up = base.second->UpCast(object);
        GenericClass* record = host->FindClassByTypeName(base.second->GetTargetType().name());
        if (!record || record == this)
            continue;
        if (void* result = record->CastTo(host, type, up))
            return result;
    }
    return nullptr;
}

bool GenericClass::CanConstructFrom(CHost* host, lua_State* L, int index)
{
    for (ConstructorRecord* constructor : m_Constructors) {
        if (constructor->CanConstructFrom(host, L, index))
            return true;
    }
    return false;
}

void* GenericClass::ConstructObjectFrom(CHost* host, lua_State* L, int index)
{
    for (ConstructorRecord* constructor : m_Constructors) {
        // Same order as CanConstructFrom, so the constructor that answered there is the one that
        // builds.
        if (constructor->CanConstructFrom(host, L, index))
            return constructor->Construct(host, L, index);
    }
    // No constructor accepts the value: it reports and gives null, which the caller must handle.
    host->ReportError("GenericClass::ConstructObjectFrom: panic - can't find constructor to impicity create object '%s'",
                      GetFullName().c_str());
    return nullptr;
}

} // namespace mluabind
