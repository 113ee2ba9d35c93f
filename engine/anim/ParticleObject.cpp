/*
 * Wraps a particle system as a clip object. SetParticle loads a declaration and records its
 * emission, emitter size and location as a declared baseline. SetPoly, SetAngle and DoSetPos then
 * derive the system's emission, emitter size, particle scale, angle and location from that
 * baseline and the object's contour, angle and position. Custom flags from key points resume,
 * restart or stop the system while playing, and Play uses the key points to decide whether
 * emission waits for a start key. Draw adds a matrix from the declared position to the object's
 * position when emission is not fixed or the object is flipped.
 */
#include "engine/anim/ParticleObject.h"

#include "engine/anim/ClipTypeData.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/misc/FloatMatrix.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zq::misc::anim {

namespace {

// Milliseconds per fast-forward step. For example, an advance of 50 runs steps of 20 and 20, then
// a final step of 10.
constexpr uint32_t kFastForwardStep = 20;

uint32_t AdvanceOf(int32_t ms)
{
    // A zero or negative advance time fast-forwards by nothing, so a negative value is never
    // turned into a huge unsigned time.
    return ms > 0 ? static_cast<uint32_t>(ms) : 0u;
}

} // namespace

CParticleObject::CParticleObject(const char* particleId)
    : m_System(core::CTimeManager::Instance().AttachTimer(nullptr))
{
    SetParticle(particleId);
}

void CParticleObject::SetParticle(const char* particleId)
{
    // Reset rewinds the timer to 0 and drops the live particles. A null or empty id skips the
    // load, so the previous declaration stays.
    m_System.Reset();
    if (particleId && *particleId)
        m_System.LoadById(String<char, 88>(particleId));
    m_System.FastForward(AdvanceOf(m_AdvanceTime), kFastForwardStep);
    // The baseline is captured after the fast-forward. SetPoly scales from these values rather
    // than from the system's current ones, so repeated contour changes do not compound.
    m_DeclaredEmission = m_System.GetEmission();
    m_DeclaredSize = m_System.GetEmiterSize();
    m_DeclaredPosition = m_System.GetLocation();
}

void CParticleObject::Restart()
{
    m_System.Reset();
    m_System.FastForward(AdvanceOf(m_AdvanceTime), kFastForwardStep);
}

void CParticleObject::Update()
{
    if (!m_System.IsPaused())
        m_System.Update();
}

void CParticleObject::DoSetPos(const Vector<float>& pos)
{
    m_Position = pos;
    // Only fixed emission moves the emitter itself, which shifts birth points and, with the move
    // flag, the particles. Otherwise the system stays at its declared location and Draw translates
    // the rendered result.
    if (m_FixEmit)
        m_System.SetLocation(pos);
}

void CParticleObject::SetAngle(float angle)
{
    m_Angle = angle;
    // The rotation goes to the system only with fixed emission. Otherwise the system gets 0 and
    // Draw rotates by m_Angle.
    m_System.SetAngle(m_FixEmit ? angle : 0.0f);
}

Vector<float> CParticleObject::ScaleBase() const
{
    // Each axis is at least kMinEmitterSize, so a point emitter of size 0 still gives a finite
    // scale. For example, a 100-wide contour on a 0-wide emitter gives 100 / 50 = 2.
    return Vector<float>(std::max(m_DeclaredSize.x, kMinEmitterSize), std::max(m_DeclaredSize.y, kMinEmitterSize));
}

void CParticleObject::SetPoly(const Poly<4>& poly)
{
    const Vector<float> size = ScaleBase();
    // Points 0 and 2 are taken as opposite corners. The absolute difference gives a positive scale
    // whichever corner comes first.
    const Vector<float> d = poly.points[2] - poly.points[0];
    m_Scale = Vector<float>(std::fabs(d.x) / size.x, std::fabs(d.y) / size.y);
    if (!m_ScaleFlag) {
        // Without the scale flag the contour changes the emission area. Emission grows with the
        // area ratio, so a scale of 2 x 3 gives six times the declared rate, and particles stay at
        // texture size.
        m_System.SetEmission(m_DeclaredEmission * m_Scale.x * m_Scale.y);
        m_System.SetScale(Vector<float>(1.0f, 1.0f));
    } else if (!m_FixEmit) {
        // Drawing scales the whole system instead.
        m_System.SetScale(Vector<float>(1.0f, 1.0f));
        // With the scale flag and no fixed emission, the area stays at the declared size and the
        // line below is skipped.
        m_System.SetEmiterSize(m_DeclaredSize);
    } else {
        // With both flags the particles are drawn scaled, and the emitter area is scaled below as
        // well.
        m_System.SetScale(m_Scale);
    }
    // The emitter area follows the contour in every case except the scale flag without fixed
    // emission.
    if (m_FixEmit || !m_ScaleFlag)
        m_System.SetEmiterSize(m_DeclaredSize.x * m_Scale.x, m_DeclaredSize.y * m_Scale.y);
}

Poly<4> CParticleObject::GetPoly() const
{
    const Vector<float> size = ScaleBase();
    const Vector<float> extent(size.x * m_Scale.x, size.y * m_Scale.y);
    // The contour is centred on the origin at the scaled size. For example, a base of 50 x 80 at
    // scale 2 x 1 gives a 100 x 80 rectangle from (-50, -40), and SetPoly on it yields scale 2 x 1
    // again.
    return Poly4FromRect(Rect<float>(-extent.x / 2.0f, -extent.y / 2.0f, extent.x, extent.y));
}

void CParticleObject::ResetPoly()
{
    // Back to scale 1. SetPoly then restores the declared emission and emitter size.
    m_Scale = Vector<float>(1.0f, 1.0f);
    SetPoly(GetPoly());
}

void CParticleObject::SetAdditiveBlend(bool additive)
{
    const int32_t flags = m_System.GetFlags();
    m_System.SetFlags(additive ? flags | graphics::CParticleSystem::FlagAdditive
                               : flags & ~graphics::CParticleSystem::FlagAdditive);
}

bool CParticleObject::IsAdditiveBlend() const
{
    return (m_System.GetFlags() & graphics::CParticleSystem::FlagAdditive) != 0;
}

void CParticleObject::SetCustomFlags(uint32_t flags)
{
    // Flags act on the system only while playing. In any other state the system is resumed once
    // and the flags are only stored.
    if (GetAnimationState() == AnimationStatePlaying) {
        // The three checks run in order on the same flags. A key with both start and stop
        // therefore resumes the system, fast-forwards it, then resets and pauses it again.
        if (m_System.IsPaused() && (flags & StartEmission)) {
            m_System.Pause(false);
            m_System.FastForward(AdvanceOf(m_AdvanceTime), kFastForwardStep);
        }
        if (!m_System.IsPaused() && (flags & RestartEmission))
            Restart();
        // Stop drops the live particles and pauses; a later start key resumes the system.
        if (!m_System.IsPaused() && (flags & StopEmission)) {
            m_System.Reset();
            m_System.Pause(true);
        }
    } else {
        m_System.Pause(false);
    }
    m_CustomFlags = flags;
}

void CParticleObject::Play()
{
    // Only a start from a stop sets the system up. Play in any other state goes straight to the
    // clip.
    if (GetAnimationState() == AnimationStateStopped) {
        bool waitForStart = false;
        const KeyPoint* keys = GetKeyPoints();
        // keys is checked for null on every pass. Any key with the start flag makes emission wait.
        for (int i = 0; keys && i < GetKeyPointCount(); ++i)
            waitForStart = waitForStart || (keys[i].customFlags & StartEmission) != 0;
        m_System.Reset();
        // The system's pauses nest: hold at most one so that one start key resumes it.
        if (waitForStart) {
            if (!m_System.IsPaused())
                m_System.Pause(true);
        } else {
            // Every nested pause is released so emission runs immediately.
            while (m_System.IsPaused())
                m_System.Pause(false);
            m_System.FastForward(AdvanceOf(m_AdvanceTime), kFastForwardStep);
        }
    }
    CClipObject::Play();
}

void CParticleObject::SetFixEmit(bool fixEmit)
{
    m_FixEmit = fixEmit;
    // Reapplies position, angle and contour under the new mode. DropOldPos after the move keeps
    // the jump to the new position from spreading the next step's particles along a path.
    DoSetPos(GetPos());
    m_System.DropOldPos();
    SetAngle(GetAngle());
    SetPoly(GetPoly());
}

void CParticleObject::SetScaleEmitter(bool scale)
{
    m_ScaleFlag = scale;
    SetPoly(GetPoly());
}

void CParticleObject::Reload()
{
    // The name is copied first because SetTexture rewrites texId, which the returned pointer reads
    // from.
    const std::string name = m_System.GetTextureName();
    m_System.SetTexture(name.c_str());
}

void CParticleObject::Load(const ClipObjectBase* description, LoadPathHelper* paths)
{
    // Only particle descriptions configure the system; the base clip load runs for every
    // description. SetFixEmit and SetScaleEmitter come after SetParticle so they reapply the new
    // declared size and location.
    if (description && description->kind == ClipObjectBase::KindParticle) {
        const auto* data = static_cast<const ParticleTypeData*>(description->GetTypeData());
        SetParticle(data->declaration.c_str());
        m_AdvanceTime = data->advanceTime;
        SetFixEmit(data->fixedEmission != 0);
        SetScaleEmitter(data->scale != 0);
    }
    CClipObject::Load(description, paths);
}

void CParticleObject::Draw(graphics::CRenderer* renderer) const
{
    // Nothing is drawn while the system has no live particles.
    if (!renderer || !IsVisible() || m_System.GetLifeParticlesCount() == 0)
        return;
    // Any colour other than the default multiplies the renderer's colour, which is restored
    // afterwards.
    const bool tinted = m_Color != graphics::Color();
    if (tinted) {
        renderer->PushColor();
        renderer->SetColor(renderer->GetColor() * m_Color);
    }
    // The matrix is built as: translate by minus the declared position, then rotate (and scale
    // with flips under the scale flag) when emission is not fixed, or only flip when it is fixed,
    // then translate to the object's position.
    const bool transformed = !m_FixEmit || m_FlipFlags != 0;
    if (transformed) {
        const float fx = (m_FlipFlags & FlipHorizontal) ? -1.0f : 1.0f;
        const float fy = (m_FlipFlags & FlipVertical) ? -1.0f : 1.0f;
        FloatMatrix m = MatrixTranslation(-m_DeclaredPosition.x, -m_DeclaredPosition.y);
        if (!m_FixEmit) {
            m = m * MatrixRotation(m_Angle);
            if (m_ScaleFlag)
                m = m * MatrixScale(fx * m_Scale.x, fy * m_Scale.y);
        } else {
            m = m * MatrixScale(fx, fy);
        }
        m = m * MatrixTranslation(m_Position.x, m_Position.y);
        renderer->PushMatrix();
        renderer->ApplyMatrix(m);
    }
    m_System.Render(renderer);
    if (transformed)
        renderer->PopMatrix();
    if (tinted)
        renderer->PopColor();
}

} // namespace zq::misc::anim
