#include "engine/luaapi/CoreDeclarations.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/Binding.h"
#include "engine/lua/binding/UserdataHolder.h"

#include <boost/shared_ptr.hpp>

#include <lua.hpp>

#include <string>
#include <typeinfo>
#include <utility>

namespace zq::lua {

namespace {

using namespace mluabind;
using core::CSettings;
using core::CSettingsGroup;
using Name = CSettingsGroup::Name;
using GroupPtr = boost::shared_ptr<CSettingsGroup>;

// SettingsGroupPtrT(group): one more owner of a group that shared pointers own, as every group the
// script makes is from its start and every node of a tree is. A group no shared pointer owns (the
// application's settings, which the application owns alone) would end up deleted twice or under its
// owner's feet: refused with a log line, giving an empty pointer.
void* CreateGroupPtr(CHost* host, lua_State* L, int first)
{
    UserdataHolder* holder = ToHolder(L, first);
    if (!holder || holder->IsGone())
        return new GroupPtr();
    auto* group = static_cast<CSettingsGroup*>(
        holder->genericClass->UpCastTo(host, typeid(CSettingsGroup), holder->object));
    GroupPtr share = group ? group->weak_from_this().lock() : GroupPtr();
    if (!share)
        diag::CLog::Instance().Print("lua", diag::LogError,
                                     "SettingsGroupPtrT takes only a group that shared pointers own (one the script "
                                     "made, or a node of a tree): the pointer stays empty");
    return new GroupPtr(std::move(share));
}

CSettingsGroup* GetHeld(const GroupPtr* pointer)
{
    return pointer->get();
}

// The engine adds under a name; a script that gives none indexes nothing.
void AddChild(CSettingsGroup* group, const GroupPtr& child, const Name& name)
{
    group->AddChild(child, name);
}
void RemoveChild(CSettingsGroup* group, const CSettingsGroup& child)
{
    group->RemoveChild(child);
}

// A copy: the node's text is pooled, and leaves the pool when the node's attributes are replaced
// (CopyTo onto it) or the node goes, while the script may still hold what it read.
std::string GetValue(const CSettingsGroup* group, const Name& name)
{
    return group->GetValue(name);
}

using G = CSettingsGroup;
using Ref = const G& (G::*)(const Name&, bool) const;
using Ptr = const G* (G::*)(const Name&, bool) const;
using Ref0 = const G& (G::*)() const;
using Ptr0 = const G* (G::*)() const;
using RefAttr = const G& (G::*)(const Name&, const Name&, const std::string&, bool) const;
using PtrAttr = const G* (G::*)(const Name&, const Name&, const std::string&, bool) const;

CCl<CSettingsGroup>& RegisterSettingsGroup()
{
    return MakeCCl<CSettingsGroup>("CSettingsGroup")
        .ExplicitConstructor<const Name&>()
        .Method("GetId", &G::GetId)
        .Method("AddChild", &AddChild)
        .Method("RemoveChild", &RemoveChild)
        .Method("EnumChildren", &G::EnumChildren)
        .Method("GetFirstChild", static_cast<Ref0>(&G::GetFirstChild))
        .Method("GetFirstChildRef", static_cast<Ptr0>(&G::GetFirstChildRef))
        .Method("GetChild", static_cast<Ref>(&G::GetChild))
        .Method("GetChildRef", static_cast<Ptr>(&G::GetChildRef))
        .Method("GetChildByAttribute", static_cast<RefAttr>(&G::GetChildByAttribute))
        .Method("GetChildByAttributeRef", static_cast<PtrAttr>(&G::GetChildByAttributeRef))
        .Method("GetNamedChild", static_cast<Ref>(&G::GetNamedChild))
        .Method("GetNamedChildRef", static_cast<Ptr>(&G::GetNamedChildRef))
        .Method("GetNextSibling", static_cast<Ref0>(&G::GetNextSibling))
        .Method("GetNextSiblingRef", static_cast<Ptr0>(&G::GetNextSiblingRef))
        .Method("AddValue", static_cast<void (G::*)(const Name&, const std::string&)>(&G::AddValue))
        .Method("AddValue", static_cast<void (G::*)(const char*, const char*)>(&G::AddValue))
        .Method("IsValue", &G::IsValue)
        .Method("GetValue", &GetValue)
        .Method("EnumAttributes", &G::EnumAttributes)
        .Method("GetAttribute", &G::GetAttribute)
        .Method("CopyTo", &G::CopyTo);
}

CCl<GroupPtr>& RegisterGroupPtr()
{
    using Args = ArgList<CSettingsGroup*>;
    CCl<GroupPtr>& cls = MakeCCl<GroupPtr>("SettingsGroupPtrT");
    cls.AddConstructor(NewBindingObject<ConstructorRecord>(typeid(GroupPtr), &Args::Match, &Args::Signature,
                                                           &CreateGroupPtr, nullptr, false, Args::kCount));
    return cls.Method("get", &GetHeld);
}

} // namespace

void DeclareSettingsClasses(NamespaceDeclaration* core)
{
    // A base goes before the classes that convert to it.
    core->AddClass(RegisterSettingsGroup())
        .AddClass(RegisterGroupPtr())
        .AddClass(MakeCCl<CSettings>("CSettings")
                      .Base<CSettingsGroup>()
                      .Constructor<>()
                      .Method("LoadXml", &CSettings::LoadXml)
                      .Method("LoadXmlDirect", &CSettings::LoadXmlDirect));
}

} // namespace zq::lua
