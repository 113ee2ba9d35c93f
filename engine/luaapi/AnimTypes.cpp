#include "engine/luaapi/MiscDeclarations.h"

#include "engine/anim/ClipObject.h"
#include "engine/anim/ClipObjectBase.h"
#include "engine/anim/PathObject.h"
#include "engine/lua/binding/Binding.h"

namespace zq::lua {

namespace {

using namespace mluabind;
using misc::anim::ClipObjectBase;
using misc::anim::CClipObject;
using misc::anim::CPathObject;
using KeyPoint = ClipObjectBase::KeyPoint;

struct KeyPointOps {
    static int GetFlip(const KeyPoint* k) { return static_cast<int>(k->flip); }
    static void SetFlip(KeyPoint* k, int flip) { k->flip = static_cast<uint32_t>(flip); }
    static int GetCustomFlags(const KeyPoint* k) { return static_cast<int>(k->customFlags); }
    static void SetCustomFlags(KeyPoint* k, int flags) { k->customFlags = static_cast<uint32_t>(flags); }
    static bool GetInterpolate(const KeyPoint* k) { return k->interpolate != 0; }
    static void SetInterpolate(KeyPoint* k, bool on) { k->interpolate = on ? 1 : 0; }
};

} // namespace

void DeclareAnimTypes(NamespaceDeclaration* misc)
{
    // Another declaration "anim": its entries land in the same table as the clip classes.
    NamespaceDeclaration* anim = MakeNamespaceDeclaration("anim");
    // A path comes from its clip, which owns it; scripts hand it from one object to another.
    anim->AddClass(MakeCCl<CPathObject>("CPathObject").Base<CClipObject>());
    // A clip object's description as loaded: read-only for scripts, which only pass it to Load.
    anim->AddClass(MakeCCl<ClipObjectBase>("ClipObjectBase"));
    // The state of an object at one moment, as GetState gives it: a copy the script may change.
    NamespaceDeclaration* base = MakeNamespaceDeclaration("ClipObjectBase");
    base->AddClass(MakeCCl<KeyPoint>("KeyPoint")
                       .Constructor<>()
                       .Constructor<const KeyPoint&>()
                       .Member("time", &KeyPoint::time)
                       .Member("x", &KeyPoint::x)
                       .Member("y", &KeyPoint::y)
                       .Member("pathParameter", &KeyPoint::pathParameter)
                       .Member("angle", &KeyPoint::angle)
                       .Member("color", &KeyPoint::color)
                       .Property("flip", &KeyPointOps::GetFlip, &KeyPointOps::SetFlip)
                       .Property("customFlags", &KeyPointOps::GetCustomFlags, &KeyPointOps::SetCustomFlags)
                       .Property("interpolate", &KeyPointOps::GetInterpolate, &KeyPointOps::SetInterpolate));
    anim->AddNamespace(base);
    misc->AddNamespace(anim);
}

} // namespace zq::lua
