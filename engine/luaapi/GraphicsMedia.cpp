/*
 * Registers the media classes of zq.graphics with the script binding: the translucent and opaque
 * videos, the video player, Flash movies and particle systems. Each Register helper builds a class
 * description with MakeCCl by chaining constructors and named methods. DeclareMediaClasses adds
 * those descriptions to the graphics namespace declaration it is given. Overloaded members are
 * picked by static_cast to an exact member-pointer type, so several entries under one script name,
 * such as "Draw", register each native form.
 */
#include "engine/luaapi/GraphicsDeclarations.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GroupTimer.h"
#include "engine/core/Timer.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/lua/binding/Binding.h"
#include "engine/media/Flash.h"
#include "engine/media/OpaqueVideo.h"
#include "engine/media/TranslucentVideo.h"
#include "engine/media/VideoPlayer.h"

#include <string>

namespace zq::lua {

namespace {

using namespace mluabind;
using graphics::CFlash;
using graphics::COpaqueVideo;
using graphics::CParticleSystem;
using graphics::CRenderer;
using graphics::CTheoraVideo;
using graphics::CTranslucentVideo;
using graphics::CVideoPlayer;
using FloatVector = misc::Vector<float>;

// The two video kinds share their whole vocabulary but for LoadFromFile.
template <typename V>
CCl<V>& RegisterVideo(const char* name)
{
    using D4 = void (CTheoraVideo::*)(CRenderer*, float, float, float, float);
    using D2 = void (CTheoraVideo::*)(CRenderer*, float, float);
    // Only LoadFromFile is taken from V itself. Every other entry is a CTheoraVideo member
    // pointer, so CTranslucentVideo and COpaqueVideo are both registered with this same list of
    // methods.
    return MakeCCl<V>(name)
        .template Constructor<>()
        .Method("LoadFromFile", &V::LoadFromFile)
        .Method("AttachSound", &CTheoraVideo::AttachSound)
        .Method("GetTexture", &CTheoraVideo::GetTexture)
        .Method("GetWidth", &CTheoraVideo::GetWidth)
        .Method("GetHeight", &CTheoraVideo::GetHeight)
        .Method("GetDuration", &CTheoraVideo::GetDuration)
        .Method("GetTime", &CTheoraVideo::GetTime)
        .Method("Draw", static_cast<D2>(&CTheoraVideo::Draw))
        .Method("Draw", static_cast<D4>(&CTheoraVideo::Draw))
        .Method("Update", &CTheoraVideo::Update)
        .Method("Pause", &CTheoraVideo::Pause)
        .Method("Resume", &CTheoraVideo::Resume)
        .Method("Release", &CTheoraVideo::Release)
        .Method("MoveToTime", &CTheoraVideo::MoveToTime)
        .Method("CycleAfterEnd", &CTheoraVideo::CycleAfterEnd);
}

CCl<CVideoPlayer>& RegisterVideoPlayer()
{
    using P = CVideoPlayer;
    // The player is built from a group timer pointer through an explicit constructor. LoadFromFile
    // is registered twice, with one or two C-string arguments. Draw is registered with either two
    // or four floats after the renderer.
    return MakeCCl<CVideoPlayer>("CVideoPlayer")
        .ExplicitConstructor<core::CGroupTimer*>()
        .Method("LoadFromFile", static_cast<bool (P::*)(const char*)>(&P::LoadFromFile))
        .Method("LoadFromFile", static_cast<bool (P::*)(const char*, const char*)>(&P::LoadFromFile))
        .Method("LoadFromFileAlpha", &P::LoadFromFileAlpha)
        .Method("IsTransparent", &P::IsTransparent)
        .Method("GetWidth", &P::GetWidth)
        .Method("GetHeight", &P::GetHeight)
        .Method("Draw", static_cast<void (P::*)(CRenderer*, float, float)>(&P::Draw))
        .Method("Draw", static_cast<void (P::*)(CRenderer*, float, float, float, float)>(&P::Draw))
        .Method("Update", &P::Update)
        .Method("GetDuration", &P::GetDuration)
        .Method("GetTime", &P::GetTime);
}

CCl<CParticleSystem>& RegisterParticleSystem()
{
    using P = CParticleSystem;
    // Scripts can construct a particle system from a timer pointer or copy an existing one.
    // SetEmiterSize is fixed by cast to its FloatVector form and SetLocation to its two-float
    // form, and only these forms are registered.
    return MakeCCl<CParticleSystem>("CParticleSystem")
        .ExplicitConstructor<core::CTimer*>()
        .Constructor<const CParticleSystem&>()
        .Method("LoadById", &P::LoadById)
        .Method("Reset", &P::Reset)
        .Method("Update", &P::Update)
        .Method("DropOldPos", &P::DropOldPos)
        .Method("Render", &P::Render)
        .Method("GetLifeParticlesCount", &P::GetLifeParticlesCount)
        .Method("IsDead", &P::IsDead)
        .Method("GetFlags", &P::GetFlags)
        .Method("SetFlags", &P::SetFlags)
        .Method("GetEmission", &P::GetEmission)
        .Method("SetEmission", &P::SetEmission)
        .Method("GetEmiterSize", &P::GetEmiterSize)
        .Method("SetEmiterSize", static_cast<void (P::*)(const FloatVector&)>(&P::SetEmiterSize))
        .Method("SetTimer", &P::SetTimer)
        .Method("SetLocation", static_cast<void (P::*)(float, float)>(&P::SetLocation));
}

} // namespace

// Each AddClass returns the declaration, so the five classes chain onto it in this order. CFlash
// is described inline with no constructor entry, only its four methods.
void DeclareMediaClasses(NamespaceDeclaration* graphics)
{
    graphics->AddClass(RegisterVideo<CTranslucentVideo>("CTranslucentVideo"))
        .AddClass(RegisterVideo<COpaqueVideo>("COpaqueVideo"))
        .AddClass(RegisterVideoPlayer())
        .AddClass(MakeCCl<CFlash>("CFlash")
                      .Method("Play", &CFlash::Play)
                      .Method("Stop", &CFlash::Stop)
                      .Method("SetVariable", &CFlash::SetVariable)
                      .Method("GetVariable", &CFlash::GetVariable))
        .AddClass(RegisterParticleSystem());
}

} // namespace zq::lua
