#pragma once

#include "engine/anim/ClipBlock.h"
#include "engine/anim/ClipObject.h"
#include "engine/anim/PathObject.h"
#include "engine/graphics/Color.h"
#include "engine/misc/Rect.h"
#include "engine/misc/String.h"
#include "engine/misc/Vector.h"

#include <cstdint>
#include <vector>

namespace zq::graphics {
class CRenderer;
}

namespace zq::misc::anim {

// Whether Load creates objects whose description is not marked visible (initially true). The game
// turns it off at start-up, so objects declared invisible are never made there.
void SetLoadAllClipObjects(bool loadAll);
bool GetLoadAllClipObjects();

// One playing instance of a declared clip: its objects in declaration order, its paths apart, and
// the view that maps the clip's design rectangle onto a position, size, angle and flips. Held by
// value by its users; copies clone every object. Object pointers and path addresses stay valid
// until the next Load, ClearAll or destruction. Main thread only.
class CClip
{
public:
    enum FlipFlags
    {
        FlipHorizontal = 1,
        FlipVertical = 2,
    };

    CClip();
    CClip(const CClip& other);
    CClip& operator=(const CClip& other);
    ~CClip();

    // Rebuilds the clip from the declared clip of that name and plays it; false, with the clip
    // left empty and its view kept, when there is no such clip. resetView returns the view to the
    // design size at (0, 0), unturned, white, without flips or blending.
    bool Load(const String<char, 88>& name, bool resetView = true);
    void ClearAll();
    // Deletes the objects; the paths stay.
    void Clear();

    // Playback reaches the objects last to first.
    void Play();
    void Pause();
    void Stop();
    void SetTime(int time);
    void MoveTime(int time);
    // Every object's Update, then its timeline, first to last.
    void Update();
    // The objects through the clip's view, clipped to its design rectangle.
    void Draw(graphics::CRenderer* renderer) const;

    void SetPos(const Vector<float>& pos) { m_Position = pos; }
    Vector<float> GetPos() const { return m_Position; }
    void SetSize(const Vector<float>& size) { m_ViewSize = size; }
    const Vector<float>& GetSize() const { return m_ViewSize; }
    // The design size of the loaded clip, whatever size it is shown at.
    Vector<float> GetViewSize() const { return Vector<float>(m_Rect.width, m_Rect.height); }
    void SetAngle(float angle) { m_Angle = angle; }
    float GetAngle() const { return m_Angle; }
    void SetColor(const graphics::Color& color) { m_Color = color; }
    const graphics::Color& GetColor() const { return m_Color; }
    void SetAdditiveBlend(bool additive) { m_AdditiveBlend = additive; }
    bool IsAdditiveBlend() const { return m_AdditiveBlend; }
    void SetFlipFlags(uint32_t flags) { m_FlipFlags = flags; }
    uint32_t GetFlipFlags() const { return m_FlipFlags; }
    void AddFlipFlags(uint32_t flags) { m_FlipFlags |= flags; }
    void RemFlipFlags(uint32_t flags) { m_FlipFlags &= ~flags; }

    void DisableSounds(bool disable);
    bool IsSoundsDisabled() const { return m_SoundsDisabled; }
    void StopAllSounds();
    void Reload();

    // The first object (path) with that id, null when none.
    CClipObject* FindObject(const char* id) const;
    CPathObject* FindPath(const char* id) const;

    const String<char, 88>& GetResourceName() const { return *m_ResourceName; }
    const Rect<float>& GetRect() const { return m_Rect; }
    const std::vector<CClipObject*>& GetObjects() const { return m_Objects; }
    const std::vector<CPathObject>& GetPaths() const { return m_Paths; }

private:
    class PathResolver;

    void CopyFrom(const CClip& other);

    std::vector<CClipObject*> m_Objects;
    std::vector<CPathObject> m_Paths;
    Rect<float> m_Rect;
    const String<char, 88>* m_ResourceName;
    Vector<float> m_Position;
    Vector<float> m_ViewSize;
    float m_Angle = 0.0f;
    graphics::Color m_Color;
    uint32_t m_FlipFlags = 0;
    bool m_AdditiveBlend = false;
    bool m_SoundsDisabled = false;
};

} // namespace zq::misc::anim
