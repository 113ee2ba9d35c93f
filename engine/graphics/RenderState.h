#pragma once

#include "engine/graphics/BlendModes.h"
#include "engine/graphics/ClipPoly.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/FixedStack.h"
#include "engine/graphics/Vertex.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Poly.h"
#include "engine/misc/Vector.h"

#include <cstddef>
#include <cstdint>

namespace zq::graphics {

// The shader stack holds null unless game code makes a shader current.
class CPixelShader;

// The renderer's current drawing state: transform, colour, blend mode, clip region and pixel
// shader, each on a stack of 32 so nested drawing can change and restore them, plus the aspect
// matrix from design units to window pixels. It turns the vertices of every draw into window
// pixels: transform, clip against the clip region, shift by half a pixel.
//
// A 33rd push, or a pop that would remove the entry Reset put at the base of a stack, is refused
// with a log line (the clip stack may be popped empty: no clip region). Clipping never writes past
// its buffers: a clip region that would need more than 12 points loses its flattest corners (so it
// only gets smaller), and a draw whose clipped triangles do not fit the caller's array keeps the
// ones that do. Main thread only.
class CRenderState {
public:
    // The renderer's working arrays of one draw.
    static constexpr uint32_t kDrawVertices = 64;
    // What a draw of up to 12 vertices (4 triangles) can become when clipped by a region of 12
    // points: each triangle becomes a fan of at most 15 points. Arrays of this size lose nothing.
    static constexpr uint32_t kMaxClippedVertices = 156;
    // The largest draw ClipPolygon takes at once.
    static constexpr uint32_t kMaxClipInput = 192;

    // Working polygons of one clipping step; larger than a clip region, as an intersection can have
    // as many points as both polygons together.
    using WorkPoly = PolyPoints<32>;

    CRenderState();

    // Empties every stack, then identity, opaque white, BlendNormal and no shader; no clip region.
    void Reset();

    // Copies of every top (of the clip stack only when it has one); PopState removes them.
    void PushState();
    void PopState();
    void PushMatrix();
    void PopMatrix();
    void PushColor();
    void PopColor();
    void PushBlendMode();
    void PopBlendMode();

    const misc::FloatMatrix& GetMatrix() const { return m_Matrices.Top(); }
    void SetMatrix(const misc::FloatMatrix& m) { m_Matrices.Top() = m; }
    // The top becomes m x top: m acts first, then the transforms applied before.
    const misc::FloatMatrix& ApplyMatrix(const misc::FloatMatrix& m);
    const Color& GetColor() const { return m_Colors.Top(); }
    void SetColor(const Color& c) { m_Colors.Top() = c; }
    BlendModes GetBlendMode() const { return m_Blends.Top(); }
    void SetBlendMode(BlendModes mode) { m_Blends.Top() = mode; }
    CPixelShader* GetPixelShader() const { return m_Shaders.Top(); }
    void SetPixelShader(CPixelShader* shader) { m_Shaders.Top() = shader; }

    // Scale by k, then move by offset. Identity until first set.
    void SetAspect(const misc::Vector<float>& k, const misc::Vector<float>& offset);
    const misc::FloatMatrix& GetAspect() const { return m_Aspect; }

    // Narrows the clip region to the quadrilateral (given in the drawer's coordinates).
    void SetClipPoly(const misc::Poly<4>& q);
    // The current clip region in window pixels; null when there is none (no clipping).
    const ClipPoly* GetClipPoly() const { return m_Clips.IsEmpty() ? nullptr : &m_Clips.Top(); }
    int32_t GetClipDepth() const { return m_Clips.Size(); }

    // Transforms the vertices to window pixels, clips them unless noClip (a triangle list, or one
    // line as two vertices) and shifts them by half a pixel. The array holds `capacity` vertices.
    void TransformAndClip(Vertex* vertices, uint32_t& count, uint32_t capacity, bool noClip);
    template <size_t N>
    void TransformAndClip(Vertex (&vertices)[N], uint32_t& count, bool noClip)
    {
        TransformAndClip(vertices, count, static_cast<uint32_t>(N), noClip);
    }

    // Clips a triangle list, or one line (two vertices), against the current clip region.
    void ClipPolygon(Vertex* vertices, uint32_t& count, uint32_t capacity);
    template <size_t N>
    void ClipPolygon(Vertex (&vertices)[N], uint32_t& count)
    {
        ClipPolygon(vertices, count, static_cast<uint32_t>(N));
    }

    // The part of the subject inside the convex clip polygon (empty when the clip polygon has no
    // area); clip and result must be different objects.
    static void IntersectConvex(const WorkPoly& clip, const WorkPoly& subject, WorkPoly& result);
    // The part of the polygon on the positive side of the edge's line.
    static void ClipByLine(const WorkPoly& polygon, const ClipEdge& edge, WorkPoly& result);

private:
    void StoreClip(const WorkPoly& polygon, ClipPoly& clip);
    bool ClipRectFastPath(const ClipPoly& c, const Vertex* vertices, uint32_t& count) const;
    void ClipGeneral(const ClipPoly& c, Vertex* vertices, uint32_t& count, uint32_t capacity);

    FixedStack<misc::FloatMatrix> m_Matrices;
    FixedStack<Color> m_Colors;
    FixedStack<ClipPoly> m_Clips;
    FixedStack<BlendModes> m_Blends;
    FixedStack<CPixelShader*> m_Shaders;
    misc::FloatMatrix m_Aspect;

    // Working copies of one draw.
    Vertex m_ClipInput[kMaxClipInput];
};

} // namespace zq::graphics
