#pragma once

#include "engine/luaapi/StdContainer.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace zq::lua {

// The script form of a std::vector instance (the engine binds vectors of object pointers, such as
// a tree's selected nodes). Every operation is the standard one of the same name; those that need
// an element where there is none (front, back, at, pop_back on an empty vector or past the end)
// are refused and reported to the script instead.
template <typename Vec>
struct StdVectorOps {
    using Element = ScriptElement<typename Vec::value_type>;
    using V = typename Element::Type;
    using It = typename StdIterators<Vec>::It;

    static void CheckNotEmpty(const Vec* v)
    {
        if (v->empty())
            throw std::out_of_range("the vector is empty");
    }
    static V Front(Vec* v) { return CheckNotEmpty(v), Element::Out(v->front()); }
    static V ConstFront(const Vec* v) { return CheckNotEmpty(v), Element::Out(v->front()); }
    static V Back(Vec* v) { return CheckNotEmpty(v), Element::Out(v->back()); }
    static V ConstBack(const Vec* v) { return CheckNotEmpty(v), Element::Out(v->back()); }
    static V At(Vec* v, unsigned i) { return Element::Out(v->at(i)); }
    static V ConstAt(const Vec* v, unsigned i) { return Element::Out(v->at(i)); }
    static unsigned Capacity(const Vec* v) { return static_cast<unsigned>(v->capacity()); }
    // The largest size a script may ask for.
    static unsigned MaxSize(const Vec* v)
    {
        return static_cast<unsigned>(std::min<std::size_t>(v->max_size(), MaxScriptElements<Vec>()));
    }
    static void PushBack(Vec* v, V value) { CheckScriptGrowth(*v, 1), v->push_back(value); }
    static void PopBack(Vec* v)
    {
        CheckNotEmpty(v);
        v->pop_back();
    }
    static void Reserve(Vec* v, unsigned n) { CheckScriptSize<Vec>(n), v->reserve(n); }
    static void Resize(Vec* v, unsigned n, V value) { CheckScriptSize<Vec>(n), v->resize(n, value); }
    static void AssignFill(Vec* v, unsigned n, V value) { CheckScriptSize<Vec>(n), v->assign(n, value); }
    // The source range is copied first: it may be this vector's own.
    template <typename SrcIt>
    static void AssignRange(Vec* v, SrcIt first, SrcIt last)
    {
        Vec copy = CopyRange(first, last);
        v->swap(copy);
    }
    static It InsertValue(Vec* v, It at, V value)
    {
        const std::size_t index = at.IndexIn(*v, true);
        CheckScriptGrowth(*v, 1);
        v->insert(v->begin() + static_cast<std::ptrdiff_t>(index), value);
        return It(v, index);
    }
    static void InsertFill(Vec* v, It at, unsigned n, V value)
    {
        const std::size_t index = at.IndexIn(*v, true);
        CheckScriptGrowth(*v, n);
        v->insert(v->begin() + static_cast<std::ptrdiff_t>(index), n, value);
    }
    // The sized constructors, whose count is checked first.
    static void* CreateSized(mluabind::CHost*, lua_State* L, int first)
    {
        const unsigned n = mluabind::ParamTraits<unsigned>::Extract(L, first);
        CheckScriptSize<Vec>(n);
        return new Vec(n);
    }
    static void* CreateFilled(mluabind::CHost*, lua_State* L, int first)
    {
        using Param = mluabind::ParamTraits<V>;
        const unsigned n = mluabind::ParamTraits<unsigned>::Extract(L, first);
        auto value = Param::Extract(L, first + 1);
        if (!Param::Valid(value))
            return nullptr;
        CheckScriptSize<Vec>(n);
        return new Vec(n, Param::Pass(value));
    }
};

// The vector class with its container operations and, in a namespace of the same name, its four
// iterator classes, into ns.
template <typename Vec>
void RegisterStdVector(mluabind::NamespaceDeclaration* ns, const char* luaName)
{
    using Ops = StdVectorOps<Vec>;
    using V = typename Ops::V;
    using C = StdContainerOps<Vec>;
    using Sized = mluabind::ArgList<unsigned>;
    using Filled = mluabind::ArgList<unsigned, V>;
    mluabind::CCl<Vec>& cls = mluabind::MakeCCl<Vec>(luaName);
    // (count) is explicit: a number must never turn into a vector of that size on its own.
    cls.AddConstructor(mluabind::NewBindingObject<mluabind::ConstructorRecord>(
        typeid(Vec), &Sized::Match, &Sized::Signature, &Ops::CreateSized,
        mluabind::KeepPolicy(mluabind::GenericMethodPolicy()), true, Sized::kCount));
    cls.AddConstructor(mluabind::NewBindingObject<mluabind::ConstructorRecord>(
        typeid(Vec), &Filled::Match, &Filled::Signature, &Ops::CreateFilled,
        mluabind::KeepPolicy(mluabind::GenericMethodPolicy()), false, Filled::kCount));
    RegisterStdContainer(cls)
        .Method("front", &Ops::Front)
        .Method("front", &Ops::ConstFront)
        .Method("back", &Ops::Back)
        .Method("back", &Ops::ConstBack)
        .Method("at", &Ops::At)
        .Method("at", &Ops::ConstAt)
        .Method("capacity", &Ops::Capacity)
        .Method("max_size", &Ops::MaxSize)
        .Method("push_back", &Ops::PushBack)
        .Method("pop_back", &Ops::PopBack)
        .Method("reserve", &Ops::Reserve)
        .Method("resize", &Ops::Resize)
        .Method("assign", &Ops::AssignFill)
        .Method("assign", &Ops::template AssignRange<typename C::It>)
        .Method("assign", &Ops::template AssignRange<typename C::CIt>)
        .Method("assign", &Ops::template AssignRange<typename C::RIt>)
        .Method("assign", &Ops::template AssignRange<typename C::CRIt>)
        .Method("insert", &Ops::InsertValue)
        .Method("insert", &Ops::InsertFill);
    ns->AddClass(cls).AddNamespace(RegisterStdIterators<Vec>(luaName));
}

} // namespace zq::lua
