/*
 * Builds a clip from a ClipBlock found by name in the clips loader singleton, then plays, updates
 * and draws the objects it made. Paths are kept by value in a vector reserved up front, so their
 * addresses never move while it fills; objects, owned through raw pointers, and paths that follow
 * other paths point at those entries, found by id through PathResolver. Copying rebuilds the paths
 * and clones the objects, then repoints every path reference into the copy's own list. Play,
 * Pause, Stop, SetTime and MoveTime visit objects last to first; Update and Draw go first to last,
 * Draw inside the clip's own transform and clip polygon.
 */
#include "engine/anim/Clip.h"

#include "engine/anim/ClipViewObject.h"
#include "engine/anim/ClipsLoader.h"
#include "engine/anim/ImageObject.h"
#include "engine/anim/ParticleObject.h"
#include "engine/anim/TextObject.h"
#include "engine/graphics/Renderer.h"
#include "engine/misc/FloatMatrix.h"

#include <cstring>

namespace zq::misc::anim {

namespace {

// When false, Load skips every declaration whose visible flag is off; it is true until
// SetLoadAllClipObjects changes it.
bool g_LoadAllClipObjects = true;

// One shared empty name, built on first use, so m_ResourceName always has something to point at
// before any Load.
const String<char, 88>& EmptyName()
{
    static const String<char, 88> empty;
    return empty;
}

} // namespace

void SetLoadAllClipObjects(bool loadAll)
{
    g_LoadAllClipObjects = loadAll;
}

bool GetLoadAllClipObjects()
{
    return g_LoadAllClipObjects;
}

// Answers path ids from the clip's own path list.
class CClip::PathResolver : public CClipObject::LoadPathHelper
{
public:
    // Keeps only a reference: the resolver lives on Load's stack and is used only while that Load
    // runs.
    explicit PathResolver(const CClip& clip) : m_Clip(clip) {}

    CPathObject* GetPath(const CClipObject::Id& id) override
    {
        // Searches the clip's path list as it is at that moment. During Load a path is loaded
        // right after it is appended, so a path that follows one declared after it finds nothing
        // and gets null.
        return id.empty() ? nullptr : m_Clip.FindPath(id.c_str());
    }

private:
    const CClip& m_Clip;
};

CClip::CClip() : m_ResourceName(&EmptyName()) {}

CClip::CClip(const CClip& other) : m_ResourceName(&EmptyName())
{
    CopyFrom(other);
}

CClip& CClip::operator=(const CClip& other)
{
    // Without this check ClearAll would delete the very objects CopyFrom is about to clone.
    if (this != &other) {
        ClearAll();
        CopyFrom(other);
    }
    return *this;
}

CClip::~CClip()
{
    ClearAll();
}

void CClip::CopyFrom(const CClip& other)
{
    // Built in room reserved at once: the paths never move once made.
    m_Paths.clear();
    m_Paths.reserve(other.m_Paths.size());
    for (const CPathObject& path : other.m_Paths)
        m_Paths.push_back(path);
    m_Rect = other.m_Rect;
    // Shared, not copied: it points either at a loader block's name or at the static empty name.
    m_ResourceName = other.m_ResourceName;
    m_Position = other.m_Position;
    m_ViewSize = other.m_ViewSize;
    m_Angle = other.m_Angle;
    m_Color = other.m_Color;
    m_FlipFlags = other.m_FlipFlags;
    m_AdditiveBlend = other.m_AdditiveBlend;
    m_SoundsDisabled = other.m_SoundsDisabled;
    // Paths that follow paths would still point into the source's list.
    for (CPathObject& path : m_Paths) {
        // Looked up by id in this clip's list, which already holds every path, so a path that
        // follows one declared later is found here.
        if (path.GetPath())
            path.SetPath(FindPath(path.GetPath()->GetId().c_str()));
    }
    m_Objects.reserve(other.m_Objects.size());
    for (const CClipObject* object : other.m_Objects) {
        // A clone still points at the source's path, hence the lookup by id into this clip's own
        // paths.
        CClipObject* clone = object->Clone();
        if (clone->GetPath())
            clone->SetPath(FindPath(clone->GetPath()->GetId().c_str()));
        m_Objects.push_back(clone);
    }
}

void CClip::Clear()
{
    // The clip owns its objects; ClearAll deletes them before clearing the paths they point at.
    for (CClipObject* object : m_Objects)
        delete object;
    m_Objects.clear();
}

void CClip::ClearAll()
{
    Clear();
    m_Paths.clear();
}

bool CClip::Load(const String<char, 88>& name, bool resetView)
{
    ClearAll();
    // On a failed lookup the clip is left empty but keeps the previous name, rect and view.
    const ClipBlock* block = CClipsLoader::Instance()->FindClip(name);
    if (!block)
        return false;
    m_ResourceName = &block->name;
    m_Rect = Rect<float>(block->x, block->y, block->w, block->h);

    PathResolver resolver(*this);
    // Paths are made first, at addresses that never move: objects and paths point at them.
    size_t pathCount = 0;
    // Counting first lets the vector be reserved exactly, so no reallocation during emplace_back
    // moves paths that earlier paths already point at.
    for (const ClipObjectBase* d = block->GetFirstObject(); d; d = d->GetNext()) {
        if (d->kind == ClipObjectBase::KindPath)
            ++pathCount;
    }
    m_Paths.reserve(pathCount);
    for (const ClipObjectBase* d = block->GetFirstObject(); d; d = d->GetNext()) {
        if (d->kind != ClipObjectBase::KindPath)
            continue;
        m_Paths.emplace_back();
        m_Paths.back().Load(d, &resolver);
    }

    for (const ClipObjectBase* d = block->GetFirstObject(); d; d = d->GetNext()) {
        if (!g_LoadAllClipObjects && !d->visible)
            continue;
        CClipObject* object = nullptr;
        switch (d->kind) {
        case ClipObjectBase::KindImage:
            object = new CImageObject("");
            break;
        case ClipObjectBase::KindParticle:
            object = new CParticleObject("");
            break;
        case ClipObjectBase::KindClip:
            object = new CClipViewObject();
            break;
        case ClipObjectBase::KindText:
            object = new CTextObject();
            break;
        // Paths and any other kind make no object here.
        default:
            break;
        }
        if (!object)
            continue;
        object->Load(d, &resolver);
        m_Objects.push_back(object);
    }

    // With resetView false the position, size, angle, color, blend, flips and sound flag from
    // before survive the reload.
    if (resetView) {
        m_Position = Vector<float>(0.0f, 0.0f);
        // A view the size of the design rect gives a scale of 1 on both axes in Draw.
        m_ViewSize = Vector<float>(m_Rect.width, m_Rect.height);
        m_Angle = 0.0f;
        m_Color = graphics::Color();
        m_AdditiveBlend = false;
        m_FlipFlags = 0;
        m_SoundsDisabled = false;
    }
    Play();
    return true;
}

void CClip::Play()
{
    // Each of these five calls visits objects from the last to the first.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->Play();
}

void CClip::Pause()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->Pause();
}

void CClip::Stop()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->Stop();
}

void CClip::SetTime(int time)
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->SetTime(time, true);
}

void CClip::MoveTime(int time)
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->MoveTime(time, true);
}

void CClip::Update()
{
    for (CClipObject* object : m_Objects) {
        object->Update();
        object->UpdateAnimation();
    }
}

void CClip::Draw(graphics::CRenderer* renderer) const
{
    // A design rectangle without area has no finite scale, and nothing inside it to show.
    if (!renderer || m_Rect.width == 0.0f || m_Rect.height == 0.0f)
        return;
    renderer->PushState();
    // Example: a design rect 200 by 100 at (10, 20) with a view of 400 by 100 gives sx 2 and sy 1,
    // and the first translation is by (-110, -70), the rect's centre; a horizontal flip makes sx
    // -2.
    float sx = m_ViewSize.x / m_Rect.width;
    float sy = m_ViewSize.y / m_Rect.height;
    if (m_FlipFlags & FlipHorizontal)
        sx = -sx;
    if (m_FlipFlags & FlipVertical)
        sy = -sy;
    const FloatMatrix m = MatrixTranslation(-m_Rect.x - m_Rect.width / 2.0f, -m_Rect.y - m_Rect.height / 2.0f) *
                          MatrixScale(sx, sy) * MatrixRotation(m_Angle) *
                          MatrixTranslation(m_Position.x, m_Position.y);
    renderer->ApplyMatrix(m);
    renderer->SetClipPoly(Poly4FromRect(m_Rect));
    // Multiplies the color already set, so a tint from an enclosing draw combines with this
    // clip's.
    renderer->SetColor(renderer->GetColor() * m_Color);
    if (m_AdditiveBlend)
        renderer->SetBlendMode(graphics::BlendAdditive);
    for (const CClipObject* object : m_Objects)
        object->Draw(renderer);
    // Pairs with PushState; the early return above comes before the push, so nothing is left
    // unbalanced.
    renderer->PopState();
}

void CClip::DisableSounds(bool disable)
{
    m_SoundsDisabled = disable;
    for (CClipObject* object : m_Objects)
        object->DisableSounds(disable);
}

void CClip::StopAllSounds()
{
    for (CClipObject* object : m_Objects)
        object->StopAllSounds();
}

void CClip::Reload()
{
    for (CClipObject* object : m_Objects)
        object->Reload();
    for (CPathObject& path : m_Paths)
        path.Reload();
}

CClipObject* CClip::FindObject(const char* id) const
{
    if (!id)
        return nullptr;
    // Linear scan; the first object with that id wins.
    for (CClipObject* object : m_Objects) {
        if (std::strcmp(object->GetId().c_str(), id) == 0)
            return object;
    }
    return nullptr;
}

CPathObject* CClip::FindPath(const char* id) const
{
    if (!id)
        return nullptr;
    for (const CPathObject& path : m_Paths) {
        if (std::strcmp(path.GetId().c_str(), id) == 0)
            return const_cast<CPathObject*>(&path);
    }
    return nullptr;
}

} // namespace zq::misc::anim
