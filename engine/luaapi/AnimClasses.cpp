/*
 * Declares the animation classes to the Lua binding: a clip object with its states, flags and
 * drawing methods, image and clip-view objects derived from it, and the clip that holds and plays
 * them. Each class is built by a chain of Constant and Method calls on MakeCCl, some pointing at
 * small static adapters where the native signature does not suit a script. DeclareAnimClasses then
 * gathers them in an anim namespace under misc, with separate namespaces of the class names
 * carrying static functions and a nested class.
 */
#include "engine/luaapi/MiscDeclarations.h"

#include "engine/anim/Clip.h"
#include "engine/anim/ClipObject.h"
#include "engine/anim/ClipObjectBase.h"
#include "engine/anim/ClipViewObject.h"
#include "engine/anim/ImageObject.h"
#include "engine/anim/PathObject.h"
#include "engine/graphics/Renderer.h"
#include "engine/lua/binding/Binding.h"

namespace zq::lua {

namespace {

using namespace mluabind;
using misc::anim::CClip;
using misc::anim::CClipObject;
using misc::anim::CClipViewObject;
using misc::anim::CImageObject;
using Id = String<char, 88>;
using FloatVector = misc::Vector<float>;

// Static adapters for CClip: FindObject and LoadReset are registered as its methods, taking the
// clip as first argument, and ReloadClips as a function of the CClip namespace.
struct ClipOps {
    // The one-argument form resets the view and drops the result: scripts that load by name do not
    // ask whether the clip exists.
    static void LoadReset(CClip* clip, const Id& name) { clip->Load(name, true); }
    static void ReloadClips() {}
    // Takes the id as a plain C text and passes the clip's answer through unchanged.
    static const CClipObject* FindObject(const CClip* clip, const char* id) { return clip->FindObject(id); }
};

// Flag sets cross as int, the number type scripts pass, and the setters cast them to uint32_t
// before calling; a script's -1 becomes 0xFFFFFFFF, every one of the 32 bits set.
struct ClipObjectOps {
    static int GetFlipFlags(const CClipObject* object) { return static_cast<int>(object->GetFlipFlags()); }
    static int GetCustomFlags(const CClipObject* object) { return static_cast<int>(object->GetCustomFlags()); }
    static int GetUserFlags(const CClipObject* object) { return static_cast<int>(object->GetUserFlags()); }
    static void AddFlipFlags(CClipObject* object, int flags) { object->AddFlipFlags(static_cast<uint32_t>(flags)); }
    static void RemFlipFlags(CClipObject* object, int flags) { object->RemFlipFlags(static_cast<uint32_t>(flags)); }
    static void SetFlipFlags(CClipObject* object, int flags) { object->SetFlipFlags(static_cast<uint32_t>(flags)); }
    static void AddCustomFlags(CClipObject* object, int flags) { object->AddCustomFlags(static_cast<uint32_t>(flags)); }
    static void RemCustomFlags(CClipObject* object, int flags) { object->RemCustomFlags(static_cast<uint32_t>(flags)); }
    static void SetCustomFlags(CClipObject* object, int flags) { object->SetCustomFlags(static_cast<uint32_t>(flags)); }
    static void SetUserFlags(CClipObject* object, int flags) { object->SetUserFlags(static_cast<uint32_t>(flags)); }
};

// The kind names that GetType answers, without an object.
const char* ImageClassType()
{
    // Answered as a fixed text, while the clip view asks its class for its own.
    return "image";
}
const char* ClipViewClassType()
{
    return CClipViewObject::GetClassType();
}

// Builds the CClipObject record that the image and clip-view classes name as their base; the
// returned builder is added to the anim namespace.
CCl<CClipObject>& RegisterClipObject()
{
    using O = ClipObjectOps;
    // Most methods bind CClipObject members directly; the flag accessors go through ClipObjectOps
    // for their int conversion.
    return MakeCCl<CClipObject>("CClipObject")
        .Constant("AnimationStatePlaying", CClipObject::AnimationStatePlaying)
        .Constant("AnimationStatePaused", CClipObject::AnimationStatePaused)
        .Constant("AnimationStateStopped", CClipObject::AnimationStateStopped)
        .Constant("AnimationTypeOnce", CClipObject::AnimationTypeOnce)
        .Constant("AnimationTypeLoop", CClipObject::AnimationTypeLoop)
        .Constant("AnimationTypePingPong", CClipObject::AnimationTypePingPong)
        .Constant("AnimationDirectionForward", CClipObject::AnimationDirectionForward)
        .Constant("AnimationDirectionBackward", CClipObject::AnimationDirectionBackward)
        .Constant("FlipHorizontal", CClipObject::FlipHorizontal)
        .Constant("FlipVertical", CClipObject::FlipVertical)
        .Method("Play", &CClipObject::Play)
        .Method("Pause", &CClipObject::Pause)
        .Method("Stop", &CClipObject::Stop)
        .Method("Reload", &CClipObject::Reload)
        .Method("ResetPoly", &CClipObject::ResetPoly)
        .Method("Update", &CClipObject::Update)
        .Method("StopAllSounds", &CClipObject::StopAllSounds)
        .Method("SetTime", &CClipObject::SetTime)
        .Method("Load", &CClipObject::Load)
        .Method("Draw", &CClipObject::Draw)
        .Method("GetPos", &CClipObject::GetPos)
        .Method("SetPos", &CClipObject::SetPos)
        .Method("GetPoly", &CClipObject::GetPoly)
        .Method("SetPoly", &CClipObject::SetPoly)
        .Method("SetAngle", &CClipObject::SetAngle)
        .Method("GetAngle", &CClipObject::GetAngle)
        .Method("SetColor", &CClipObject::SetColor)
        .Method("GetColor", &CClipObject::GetColor)
        .Method("SetAdditiveBlend", &CClipObject::SetAdditiveBlend)
        .Method("IsAdditiveBlend", &CClipObject::IsAdditiveBlend)
        .Method("SnapToPath", &CClipObject::SnapToPath)
        .Method("DisableSounds", &CClipObject::DisableSounds)
        .Method("SetVisible", &CClipObject::SetVisible)
        .Method("IsVisible", &CClipObject::IsVisible)
        .Method("IsSnapToPath", &CClipObject::IsSnapToPath)
        .Method("GetFlipFlags", &O::GetFlipFlags)
        .Method("GetCustomFlags", &O::GetCustomFlags)
        .Method("AddFlipFlags", &O::AddFlipFlags)
        .Method("RemFlipFlags", &O::RemFlipFlags)
        .Method("SetFlipFlags", &O::SetFlipFlags)
        .Method("AddCustomFlags", &O::AddCustomFlags)
        .Method("RemCustomFlags", &O::RemCustomFlags)
        .Method("SetCustomFlags", &O::SetCustomFlags)
        .Method("SetUserFlags", &O::SetUserFlags)
        .Method("GetUserFlags", &O::GetUserFlags)
        .Method("GetTime", &CClipObject::GetTime)
        .Method("GetPeriodTime", &CClipObject::GetPeriodTime)
        .Method("SetAnimationType", &CClipObject::SetAnimationType)
        .Method("GetAnimationState", &CClipObject::GetAnimationState)
        .Method("SetAnimationDirection", &CClipObject::SetAnimationDirection)
        .Method("GetAnimationDirection", &CClipObject::GetAnimationDirection)
        .Method("GetSound", &CClipObject::GetSound)
        .Method("GetId", &CClipObject::GetId)
        .Method("GetResourceId", &CClipObject::GetResourceId)
        .Method("GetType", &CClipObject::GetType)
        .Method("GetLocation", &CClipObject::GetLocation)
        .Method("IsContains", &CClipObject::IsContains)
        .Method("SetPath", &CClipObject::SetPath)
        .Method("GetPath", &CClipObject::GetPath)
        .Method("GetState", &CClipObject::GetState);
}

// Builds the CClip record, constructible from scripts with no arguments or as a copy of another
// clip.
CCl<CClip>& RegisterClip()
{
    // Load is entered twice, once as the member and once as ClipOps::LoadReset, so both argument
    // forms reach a script under the one name.
    return MakeCCl<CClip>("CClip")
        .Constructor<>()
        .Constructor<const CClip&>()
        .Constant("FlipHorizontal", CClip::FlipHorizontal)
        .Constant("FlipVertical", CClip::FlipVertical)
        .Method("Update", &CClip::Update)
        .Method("Draw", &CClip::Draw)
        .Method("GetViewSize", &CClip::GetViewSize)
        .Method("SetPos", &CClip::SetPos)
        .Method("GetPos", &CClip::GetPos)
        .Method("SetSize", &CClip::SetSize)
        .Method("GetSize", &CClip::GetSize)
        .Method("SetAngle", &CClip::SetAngle)
        .Method("GetAngle", &CClip::GetAngle)
        .Method("SetColor", &CClip::SetColor)
        .Method("GetColor", &CClip::GetColor)
        .Method("DisableSounds", &CClip::DisableSounds)
        .Method("Play", &CClip::Play)
        .Method("Stop", &CClip::Stop)
        .Method("Pause", &CClip::Pause)
        .Method("SetTime", &CClip::SetTime)
        .Method("MoveTime", &CClip::MoveTime)
        .Method("FindObject", &ClipOps::FindObject)
        .Method("Load", &CClip::Load)
        .Method("Load", &ClipOps::LoadReset);
}

} // namespace

// Adds an anim namespace to the given misc namespace, holding the four clip classes and four
// namespaces named after classes.
void DeclareAnimClasses(NamespaceDeclaration* misc)
{
    NamespaceDeclaration* anim = MakeNamespaceDeclaration("anim");
    // AddClass returns the namespace, so the classes chain; the image and clip-view classes
    // declare CClipObject as their base, so the binding can convert either to CClipObject along
    // that declared base.
    anim->AddClass(RegisterClipObject())
        .AddClass(MakeCCl<CImageObject>("CImageObject")
                      .Base<CClipObject>()
                      .Constructor<>()
                      .ExplicitConstructor<const char*>()
                      .Method("SetImage", &CImageObject::SetImage)
                      .Method("GetImageId", &CImageObject::GetImageId))
        .AddClass(MakeCCl<CClipViewObject>("CClipViewObject")
                      .Base<CClipObject>()
                      .Constructor<>()
                      .ExplicitConstructor<const Id&>()
                      .Method("SetClip", &CClipViewObject::SetClip)
                      .Method("GetClipId", &CClipViewObject::GetClipId))
        .AddClass(RegisterClip());

    // Functions and the nested class land in the class tables of the same names.
    NamespaceDeclaration* clipObject = MakeNamespaceDeclaration("CClipObject");
    // LoadPathHelper is declared with no methods or constants, only as a class under CClipObject.
    clipObject->AddClass(MakeCCl<CClipObject::LoadPathHelper>("LoadPathHelper"));
    NamespaceDeclaration* image = MakeNamespaceDeclaration("CImageObject");
    image->AddFunction(MakeFunctionClass("GetClassType", &ImageClassType));
    NamespaceDeclaration* clipView = MakeNamespaceDeclaration("CClipViewObject");
    clipView->AddFunction(MakeFunctionClass("GetClassType", &ClipViewClassType));
    NamespaceDeclaration* clip = MakeNamespaceDeclaration("CClip");
    clip->AddFunction(MakeFunctionClass("ReloadClips", &ClipOps::ReloadClips));
    anim->AddNamespace(clipObject).AddNamespace(image).AddNamespace(clipView).AddNamespace(clip);

    // The anim namespace joins misc only after all its classes and namespaces are in it.
    misc->AddNamespace(anim);
}

} // namespace zq::lua
