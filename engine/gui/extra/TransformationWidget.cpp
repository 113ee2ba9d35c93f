/*
 * Drives the transform tool. A press hit-tests the handles and records the drag start. Each
 * broadcast move rebuilds the location from that start through Resize, Rotate, MovePivot or
 * MoveAll, then PlaceHandles re-centres the handles and Report tells the parent. UpdateCursor and
 * DoDraw place the tool's own cursor picture, turned toward the drag. A second part carries other
 * locations: FitLocation sets the tool around them and stores them as parameters of its
 * quadrilateral, and the GetFirst/GetNext pair maps them back through the current shape.
 */
#include "engine/gui/extra/TransformationWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/Cursor.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Geometry.h"

#include <algorithm>
#include <cmath>

namespace zq::gui {

namespace {

using misc::Vector;

// Lower bound for lengths used as divisors or directions; anything shorter counts as zero.
constexpr float kTiny = 0.001f;
// Both flags together hide a handle and drop it from hit-testing and drawing here.
constexpr unsigned kHiddenAndDisabled = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;

CImageWidget::Ptr CreateHandleWidget()
{
    return CImageWidget::Ptr(new CImageWidget(graphics::CImage(), CBaseWidget::Id(), 0, 0));
}

int WrapIndex(int i, int step, int n)
{
    // Wraps by a single n, so it holds only for results within one n of the range; e.g. i 6, step
    // 4, n 8 gives 10, then 2, the opposite handle.
    int r = i + step;
    if (r < 0)
        r += n;
    else if (r > n - 1)
        r -= n;
    return r;
}

void SetHandleCentre(const CImageWidget::Ptr& handle, const Vector<float>& point)
{
    // Offsets are top-left corners, so the handle is shifted back by half its size; a null handle
    // is skipped.
    if (handle)
        handle->SetOffset(point.x - handle->GetSize().x / 2, point.y - handle->GetSize().y / 2);
}

Vector<float> GetHandleCentre(const CImageWidget::Ptr& handle)
{
    return handle ? handle->GetOffset() + handle->GetSize() / 2.0f : Vector<float>();
}

bool IsUsable(const CImageWidget::Ptr& handle)
{
    return handle && !(handle->GetFlags() & kHiddenAndDisabled);
}

bool HitsHandle(const CImageWidget::Ptr& handle, const Vector<float>& p)
{
    if (!IsUsable(handle))
        return false;
    // Points 0 and 2 are taken as opposite corners of a box; the left and top edges count as
    // inside, the right and bottom ones as outside.
    const misc::Poly<4> poly = handle->GetPoly();
    const Vector<float>& a = poly.points[0];
    const Vector<float>& c = poly.points[2];
    return p.x >= std::min(a.x, c.x) && p.x < std::max(a.x, c.x) && p.y >= std::min(a.y, c.y) &&
           p.y < std::max(a.y, c.y);
}

float Length(const Vector<float>& v)
{
    return misc::CalculateFloatVectorModule(v);
}

Vector<float> Foot(const Vector<float>& a, const Vector<float>& b, const Vector<float>& x)
{
    return misc::GetOrthogonalPos(a, b, x);
}

bool IsFinite(const Vector<float>& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// acos of the law-of-cosines quotient, clamped so rounding never leaves acos's domain.
float AngleBetweenLengths(float a, float b, float c)
{
    // Gives the angle opposite c; e.g. sides 3, 4 and 5 give (9 + 16 - 25) / 24 = 0, a right
    // angle.
    const float q = (a * a + b * b - c * c) / (2 * a * b);
    return std::acos(std::max(-1.0f, std::min(1.0f, q)));
}

} // namespace

CTransformationWidget::CTransformationWidget(const Id& id)
    : CWidget(id, 0, BroadcastOnMouseMove | BroadcastOnMouseUp)
{
    // Handles start without pictures; Load gives them pictures and sizes, and ApplyTransformFlags
    // hides those the default flags forbid.
    for (CImageWidget::Ptr& handle : m_ResizeHandles)
        handle = CreateHandleWidget();
    for (CImageWidget::Ptr& handle : m_RotateHandles)
        handle = CreateHandleWidget();
    m_PivotHandle = CreateHandleWidget();
    ApplyTransformFlags();
}

CTransformationWidget::~CTransformationWidget() = default;

Vector<float> CTransformationWidget::LocalToWidget(const Vector<float>& point) const
{
    const Vector<float>& p = m_Location.position;
    // Adds the position, then turns about the position itself by the location's angle.
    return (p + point) * misc::MatrixRotation(m_Location.angle, p.x, p.y);
}

void CTransformationWidget::SetLocation(const misc::Location& location)
{
    m_Location = location;
    PlaceHandles();
}

void CTransformationWidget::SetPivot(const Vector<float>& pivot)
{
    m_Pivot = pivot;
    PlaceHandles();
}

void CTransformationWidget::PivotToCenter()
{
    m_Pivot = m_Location.GetAbsPos(Vector<float>(0.5f, 0.5f));
    PlaceHandles();
}

void CTransformationWidget::SetTransformFlags(int flags)
{
    m_TransformFlags = flags;
    ApplyTransformFlags();
}

void CTransformationWidget::BeginMoving(const Vector<float>& point)
{
    // The index is unused for DragAll; MoveAll measures from the point given here.
    StartDrag(point, DragAll, 0);
}

void CTransformationWidget::Move(const Vector<float>& delta)
{
    m_Location.position += delta;
    // The pivot moves with the shape so it keeps its place on it.
    m_Pivot += delta;
    PlaceHandles();
    Report("changed");
}

void CTransformationWidget::Report(const char* action)
{
    // Without a parent no report goes out.
    if (GetParentWidget())
        CWidget::OnChildAction(action, this);
}

void CTransformationWidget::PlaceHandles()
{
    const misc::Poly<4>& c = m_Location.contour;
    // Resize handle 2k sits on corner k and 2k+1 on the midpoint of the edge from corner k to k+1;
    // rotate handle k shares corner k.
    for (int k = 0; k < 4; ++k) {
        const Vector<float> corner = LocalToWidget(c.points[k]);
        SetHandleCentre(m_ResizeHandles[2 * k], corner);
        SetHandleCentre(m_RotateHandles[k], corner);
        const Vector<float> middle = c.points[k] + (c.points[(k + 1) % 4] - c.points[k]) / 2.0f;
        SetHandleCentre(m_ResizeHandles[2 * k + 1], LocalToWidget(middle));
    }
    // The pivot is already in widget coordinates, so it is not turned.
    SetHandleCentre(m_PivotHandle, m_Pivot);
}

void CTransformationWidget::ApplyTransformFlags()
{
    const bool resize = m_TransformFlags & FlagCanResize;
    for (const CImageWidget::Ptr& handle : m_ResizeHandles)
        handle->SetFlags(resize ? 0 : kHiddenAndDisabled);
    if (resize) {
        // With the ratio kept, the odd (midpoint) handles stay hidden, so only corners resize.
        for (int i = 1; i < 8; i += 2)
            m_ResizeHandles[i]->SetFlags(m_TransformFlags & FlagMaintainRatio ? kHiddenAndDisabled : 0);
    }
    const unsigned rotate = m_TransformFlags & FlagCanRotate ? 0 : kHiddenAndDisabled;
    for (const CImageWidget::Ptr& handle : m_RotateHandles)
        handle->SetFlags(rotate);
    // The pivot only serves rotation, so it follows the rotate flag.
    m_PivotHandle->SetFlags(rotate);
}

void CTransformationWidget::StartDrag(const Vector<float>& point, DragTypes type, int index)
{
    m_Drag.type = type;
    m_Drag.index = index;
    m_Drag.startPoint = point;
    // The whole location and pivot are copied so each move is computed from the drag's start, not
    // from the last move.
    m_Drag.startLocation = m_Location;
    m_Drag.startPivot = m_Pivot;
}

bool CTransformationWidget::OnMouseDown(const misc::Vector<int>& pos, int, unsigned modifiers, bool)
{
    const Vector<float> p(static_cast<float>(pos.x), static_cast<float>(pos.y));
    DragTypes type = NoDrag;
    int index = 0;
    // Corners are tried before midpoints and resize handles before rotate handles. Rotate handles
    // share the corners but are twice as big, so a press on a corner resizes and one on the ring
    // around it rotates.
    for (int i : {0, 2, 4, 6, 1, 3, 5, 7}) {
        if (HitsHandle(m_ResizeHandles[i], p)) {
            type = DragResizePoint;
            index = i;
            break;
        }
    }
    for (int k = 0; type == NoDrag && k < 4; ++k) {
        if (HitsHandle(m_RotateHandles[k], p)) {
            type = DragRotatePoint;
            index = k;
        }
    }
    if (type == NoDrag && HitsHandle(m_PivotHandle, p))
        type = DragPivotPoint;
    if (type == NoDrag)
        return false;
    m_Drag.currentPoint = p;
    StartDrag(p, type, index);
    m_Drag.startModifiers = modifiers;
    m_Drag.currentModifiers = modifiers;
    return true;
}

bool CTransformationWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    // Only broadcast moves count, so a drag goes on after the pointer leaves the widget.
    if (!broadcast)
        return false;
    m_Drag.currentPoint = Vector<float>(static_cast<float>(pos.x), static_cast<float>(pos.y));
    // A modifier pressed or let go restarts the drag from the present shape, so nothing jumps.
    if (m_Drag.type != NoDrag && modifiers != m_Drag.startModifiers) {
        StartDrag(m_Drag.currentPoint, m_Drag.type, m_Drag.index);
        m_Drag.startModifiers = modifiers;
    }
    m_Drag.currentModifiers = modifiers;
    // Ctrl picks the distort cursor picture over the resize one.
    const int resizeCursor = modifiers & ControlPressed ? CursorDistort : CursorResize;
    bool handled = m_Drag.type != NoDrag;
    switch (m_Drag.type) {
    case DragResizePoint:
        Resize();
        m_CursorIndex = resizeCursor;
        break;
    case DragRotatePoint:
        Rotate();
        m_CursorIndex = CursorRotate;
        break;
    case DragPivotPoint:
        MovePivot();
        m_CursorIndex = CursorNoneIndex;
        break;
    case DragAll:
        MoveAll();
        m_CursorIndex = CursorNoneIndex;
        break;
    default:
        m_CursorIndex = CursorNoneIndex;
        break;
    }
    // With no drag, the cursor shows what a press would do, and m_Drag.index keeps the hovered
    // handle for the angle in UpdateCursor.
    if (m_Drag.type == NoDrag) {
        bool hit = false;
        for (int i : {0, 2, 4, 6, 1, 3, 5, 7}) {
            if (HitsHandle(m_ResizeHandles[i], m_Drag.currentPoint)) {
                m_CursorIndex = resizeCursor;
                m_Drag.index = i;
                hit = true;
            }
        }
        for (int k = 0; !hit && k < 4; ++k) {
            if (HitsHandle(m_RotateHandles[k], m_Drag.currentPoint)) {
                m_CursorIndex = CursorRotate;
                m_Drag.index = k;
                handled = true;
            }
        }
        handled = handled || hit;
    }
    UpdateCursor();
    return handled;
}

bool CTransformationWidget::OnMouseUp(const misc::Vector<int>&, int, unsigned, bool broadcast)
{
    if (!broadcast)
        return false;
    const DragTypes type = m_Drag.type;
    // The drag ends before anything else, even for a release that had no drag.
    m_Drag.type = NoDrag;
    if (type == NoDrag)
        return false;
    // Moving the pivot changes no shape, so it ends without "transform_ended".
    if (type != DragPivotPoint)
        Report("transform_ended");
    return true;
}

void CTransformationWidget::MovePivot()
{
    // Only the pivot handle moves; the others keep their places.
    m_Pivot = m_Drag.startPivot + (m_Drag.currentPoint - m_Drag.startPoint);
    SetHandleCentre(m_PivotHandle, m_Pivot);
    Report("pivot_moved");
}

void CTransformationWidget::MoveAll()
{
    // Measured from the drag start, so rounding does not build up across moves.
    const Vector<float> d = m_Drag.currentPoint - m_Drag.startPoint;
    m_Location.position = m_Drag.startLocation.position + d;
    m_Pivot = m_Drag.startPivot + d;
    PlaceHandles();
    Report("changed");
}

void CTransformationWidget::Rotate()
{
    const Vector<float>& P = m_Pivot;
    const Vector<float>& S = m_Drag.startPoint;
    const Vector<float> C = m_Drag.currentPoint;
    const Vector<float> m = C - P;
    // The turn is the angle at P between C and C pushed on once more by the step from S, with e
    // scaled to C's distance. E.g. P (0,0), S (10,0), C (10,1): e is (10,2) scaled down, and the
    // turn is about atan 0.2 - atan 0.1, roughly 0.098 rad.
    Vector<float> e = (C + (C - S)) - P;
    const float lm = Length(m);
    const float le = Length(e);
    // A pointer on the pivot, or a step that cancels m, gives no angle, and nothing changes.
    if (lm < kTiny || le < kTiny)
        return;
    e = e * (lm / le);
    const float theta0 = AngleBetweenLengths(lm, Length(e), Length(e - m));
    const Vector<float> target = P + e;
    // The law of cosines gives no sign, so the sign chosen is the one whose rotation of C lands
    // nearer the target.
    const Vector<float> plus = C * misc::MatrixRotation(theta0, P.x, P.y);
    const Vector<float> minus = C * misc::MatrixRotation(-theta0, P.x, P.y);
    const float theta = Length(plus - target) > Length(minus - target) ? -theta0 : theta0;
    m_Location.angle = m_Drag.startLocation.angle + theta;
    // The position turns about the pivot by the same angle; the contour, relative to the position,
    // stays as it was.
    m_Location.position = m_Drag.startLocation.position * misc::MatrixRotation(theta, P.x, P.y);
    // Each move turns one step further from where the last one ended.
    StartDrag(Vector<float>(std::trunc(C.x), std::trunc(C.y)), DragRotatePoint, m_Drag.index);
    PlaceHandles();
    Report("changed");
}

void CTransformationWidget::Resize()
{
    // The mask keeps the index within the eight handles.
    const int idx = m_Drag.index & 7;
    const unsigned mods = m_Drag.currentModifiers;
    const bool shift = mods & ShiftPressed;
    const bool ctrl = mods & ControlPressed;
    const bool alt = mods & AltPressed;
    const bool ratio = m_TransformFlags & FlagMaintainRatio;
    const bool distort = m_TransformFlags & FlagCanDistort;
    const misc::Location& start = m_Drag.startLocation;

    // The mouse travel in the location's own unrotated frame.
    const misc::FloatMatrix unrotate = misc::MatrixRotation(-m_Location.angle, m_Location.position.x,
                                                            m_Location.position.y);
    const Vector<float> f = m_Drag.currentPoint * unrotate - m_Drag.startPoint * unrotate;

    // old holds the start contour in handle order: even slots are corners and odd slots are edge
    // midpoints. Slot i+4 is the opposite point, and i±2 are the neighbouring corners or
    // midpoints.
    Vector<float> old[8];
    for (int k = 0; k < 4; ++k)
        old[2 * k] = start.contour.points[k];
    for (int k = 0; k < 4; ++k)
        old[2 * k + 1] = old[2 * k] + (old[(2 * k + 2) % 8] - old[2 * k]) / 2.0f;
    Vector<float> nw[8];
    std::copy(old, old + 8, nw);
    // Wraps any index into 0..7, negatives too; e.g. at(-2) is 6.
    const auto at = [](int i) { return ((i % 8) + 8) % 8; };
    // X is where the dragged point would go if it followed the mouse freely.
    const Vector<float> X = old[idx] + f;
    const int opp = at(idx + 4);
    nw[idx] = X;
    // A shape collapsed onto a line gives no proportion to keep: that move changes nothing.
    bool degenerate = false;
    const auto ratioOf = [&](float num, float den) {
        // The negated test also treats a NaN length as degenerate.
        if (!(den >= kTiny)) {
            degenerate = true;
            return 0.0f;
        }
        return num / den;
    };

    if (idx % 2 == 0) {
        // A corner moves alone only with Ctrl, distortion allowed and no ratio kept; otherwise its
        // neighbours follow it below.
        const bool freeCorner = ctrl && distort && !ratio;
        if (shift || ratio) {
            // Shift or a kept ratio holds the corner on its diagonal through the opposite corner.
            nw[idx] = Foot(old[opp], old[idx], X);
            if (ctrl && !ratio) {
                // With Ctrl instead, it stays on whichever of its two sides lies nearer the mouse.
                // With Alt, the corner at that side's far end mirrors it about the old midpoint of
                // that side.
                const Vector<float> u = Foot(old[at(idx - 2)], old[idx], X);
                const Vector<float> v = Foot(old[at(idx + 2)], old[idx], X);
                const bool tookU = Length(X - v) > Length(X - u);
                nw[idx] = tookU ? u : v;
                if (alt) {
                    const int b = tookU ? -1 : 1;
                    nw[at(idx + 2 * b)] = old[at(idx + b)] * 2.0f - nw[idx];
                }
            }
        }
        if (!freeCorner) {
            // Each neighbour stays on its line through the opposite corner, scaled by how far the
            // dragged corner now stands from that line. With Foot as the perpendicular foot:
            // square (0,0),(10,0),(10,10),(0,10), corner 2 dragged to (20,15), gives r 1.5 and 2
            // and corners (20,0) and (0,15).
            for (int a : {at(idx - 2), at(idx + 2)}) {
                const Vector<float> t = Foot(old[opp], old[a], old[idx]);
                const Vector<float> w = Foot(old[opp], old[a], nw[idx]);
                const float r = ratioOf(Length(nw[idx] - w), Length(old[idx] - t));
                nw[a] = w + (old[a] - t) * r;
            }
        }
        if (alt) {
            if (freeCorner) {
                // With Shift, Alt has already mirrored a neighbour above, so the opposite corner
                // stays.
                if (!shift)
                    nw[opp] = old[opp] + (old[idx] - nw[idx]);
            } else {
                // Alt moves the opposite corner the other way by the same amount, keeping the
                // middle in place. The neighbours are then rescaled from the dragged corner by the
                // opposite corner's new distance from their sides.
                nw[opp] = old[opp] + (old[idx] - nw[idx]);
                for (int a : {at(idx - 2), at(idx + 2)}) {
                    const Vector<float> w = Foot(nw[idx], nw[a], old[opp]);
                    const Vector<float> t = Foot(nw[idx], nw[a], nw[opp]);
                    const float r = ratioOf(Length(nw[opp] - t), Length(old[opp] - w));
                    nw[a] = t + (nw[a] - w) * r;
                }
            }
        }
    } else {
        // A midpoint normally slides on the line from its opposite midpoint, so the edge moves
        // straight out or in. Ctrl with distortion lets it follow the mouse, and adding Shift
        // keeps it on its own edge. E.g. in the square, midpoint (5,0) dragged to (6,-4) goes to
        // (5,-4), with the corners at (0,-4) and (10,-4).
        if (!ctrl || !distort)
            nw[idx] = Foot(old[opp], old[idx], X);
        else if (shift)
            nw[idx] = Foot(nw[at(idx - 1)], nw[at(idx + 1)], X);
        // Both ends of the edge take the midpoint's displacement, so the edge moves without
        // turning.
        nw[at(idx - 1)] = nw[idx] - (old[idx] - old[at(idx - 1)]);
        nw[at(idx + 1)] = nw[idx] + (old[at(idx + 1)] - old[idx]);
        if (alt) {
            // Alt moves the opposite edge the same distance the other way.
            nw[opp] = old[opp] - (nw[idx] - old[idx]);
            nw[at(opp - 1)] = nw[opp] - (old[opp] - old[at(opp - 1)]);
            nw[at(opp + 1)] = nw[opp] + (old[at(opp + 1)] - old[opp]);
        }
    }
    if (degenerate)
        return;
    for (int c = 0; c < 8; c += 2) {
        // A non-finite corner rejects the whole move, leaving the location as it was.
        if (!IsFinite(nw[c]))
            return;
        // A corner pulled past the other diagonal would turn the shape inside out.
        Vector<float> crossing;
        misc::GetLinesIntersect(nw[c], nw[at(c + 4)], nw[at(c + 2)], nw[at(c - 2)], crossing);
        if (Length(nw[c] - nw[at(c + 4)]) < Length(nw[at(c + 4)] - crossing))
            return;
    }
    // The pivot keeps its parameters within the start shape, so it stretches along with it.
    const Vector<float> pivotParams = start.GetPolyPos(m_Drag.startPivot);
    for (int k = 0; k < 4; ++k)
        m_Location.contour.points[k] = nw[2 * k];
    const Vector<float> pivot = m_Location.GetAbsPos(pivotParams);
    if (IsFinite(pivot))
        m_Pivot = pivot;
    PlaceHandles();
    Report("changed");
}

void CTransformationWidget::UpdateCursor()
{
    // Without a cursor index, the system cursor is left alone.
    if (m_CursorIndex == CursorNoneIndex)
        return;
    CCursor& cursor = CCursor::Instance();
    // The system cursor is set to CursorNone while the tool's own picture is drawn.
    if (cursor.GetCursor() != CCursor::CursorNone)
        cursor.SetCursor(CCursor::CursorNone);
    const Vector<float>& current = m_Drag.currentPoint;
    float a = 0;
    if (m_CursorIndex == CursorResize || m_CursorIndex == CursorRotate) {
        // A resize cursor points along the line from the handle opposite the hovered one to the
        // mouse, and a rotate cursor along the line from the pivot.
        const Vector<float> s = m_CursorIndex == CursorResize
                                    ? (current - GetHandleCentre(m_ResizeHandles[WrapIndex(m_Drag.index & 7, 4, 8)])) / 2.0f
                                    : current - GetHandleCentre(m_PivotHandle);
        const float ls = Length(s);
        if (ls >= kTiny) {
            const Vector<float> axis(ls, 0);
            // The unsigned angle of s from the x axis comes from the law of cosines; its sign is
            // set so that turning s back by a brings it onto the axis.
            a = AngleBetweenLengths(ls, ls, Length(s - axis));
            if (Length(s * misc::MatrixRotation(-a) - axis) > Length(s * misc::MatrixRotation(a) - axis))
                a = -a;
        }
        a += 0.785375f;
    }
    graphics::CImage& image = m_CursorImages[m_CursorIndex & 3];
    const Vector<int> size = image.GetTextureSize();
    // The picture is centred on the mouse, then turned about that point.
    image.SetTransformationMatrix(misc::MatrixTranslation(current.x - static_cast<float>(size.x) / 2,
                                                          current.y - static_cast<float>(size.y) / 2) *
                                  misc::MatrixRotation(a, current.x, current.y));
}

void CTransformationWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    CWidget::Load(element, templates);
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "transformation_template");
    String<char, 88> name;
    core::ReadSettingToFixedString(tmpl, "resize_point_image", name);
    // Each handle is sized to its texture, so the hit boxes match the pictures.
    for (const CImageWidget::Ptr& handle : m_ResizeHandles) {
        handle->SetImage(name);
        const Vector<int> size = handle->GetImage().GetTextureSize();
        handle->SetSize(static_cast<float>(size.x), static_cast<float>(size.y));
    }
    for (int k = 0; k < 4; ++k) {
        // Rotate handles have no picture and twice the resize size, forming a hidden ring around
        // each corner.
        m_RotateHandles[k]->SetImage(graphics::CImage());
        const Vector<float> size = m_ResizeHandles[k]->GetSize() * 2.0f;
        m_RotateHandles[k]->SetSize(size.x, size.y);
    }
    core::ReadSettingToFixedString(tmpl, "pivot_point_image", name);
    m_PivotHandle->SetImage(name);
    const Vector<int> pivotSize = m_PivotHandle->GetImage().GetTextureSize();
    m_PivotHandle->SetSize(static_cast<float>(pivotSize.x), static_cast<float>(pivotSize.y));
    // Slot 0 is CursorNoneIndex and never gets a picture.
    const char* const cursorKeys[4] = {nullptr, "resize_cursor_image", "rotate_cursor_image", "distort_cursor_image"};
    for (int i = 1; i < 4; ++i) {
        core::ReadSettingToFixedString(tmpl, cursorKeys[i], name);
        m_CursorImages[i].SetTexture(name, true);
    }
    tmpl.ReadValue("color_lines", m_LineColor);
    // Handles are re-centred now that their sizes are known.
    PlaceHandles();
    ApplyTransformFlags();
}

void CTransformationWidget::DoDraw(graphics::CRenderer& renderer)
{
    CWidget::DoDraw(renderer);
    // The outline joins the corner handles' centres, so it follows the handles as placed.
    for (int i = 0; i < 8; i += 2)
        renderer.RenderLine(GetHandleCentre(m_ResizeHandles[i]), GetHandleCentre(m_ResizeHandles[(i + 2) % 8]),
                            m_LineColor);
    const auto draw = [&](const CImageWidget::Ptr& handle) {
        if (IsUsable(handle))
            handle->Draw(renderer);
    };
    // Later draws land on top: rotate handles first, then the pivot, corners and midpoints; the
    // cursor comes last.
    for (int k = 3; k >= 0; --k)
        draw(m_RotateHandles[k]);
    draw(m_PivotHandle);
    for (int i : {6, 4, 2, 0, 7, 5, 3, 1})
        draw(m_ResizeHandles[i]);
    if (m_CursorIndex != CursorNoneIndex)
        m_CursorImages[m_CursorIndex & 3].Draw(renderer);
}

void CTransformationWidget::ResetTransformingLocations()
{
    m_TransformingLocations.clear();
    m_TransformingPosition = 0;
}

void CTransformationWidget::AddTransformingLocation(const misc::Location& location)
{
    m_TransformingLocations.push_back(location);
}

void CTransformationWidget::AdaptTransformingLocations()
{
    const bool single = m_TransformingLocations.size() == 1;
    for (misc::Location& stored : m_TransformingLocations) {
        // Contour points go to widget coordinates, as in LocalToWidget, then become parameters of
        // the tool's quadrilateral. Each call converts again, so it must run once per filled list.
        const misc::FloatMatrix turn = misc::MatrixRotation(stored.angle, stored.position.x, stored.position.y);
        for (Vector<float>& point : stored.contour.points)
            point = m_Location.GetPolyPos((stored.position + point) * turn);
        // A single carried location takes the middle (0.5, 0.5) as its position.
        stored.position = single ? Vector<float>(0.5f, 0.5f) : m_Location.GetPolyPos(stored.position);
    }
}

void CTransformationWidget::FitLocation(bool force)
{
    if (!m_TransformingLocations.empty()) {
        // One location without force makes the tool take it as it is; otherwise the tool becomes
        // the axis-aligned box around every carried corner.
        if (force || m_TransformingLocations.size() != 1) {
            bool first = true;
            Vector<float> lo, hi;
            for (const misc::Location& stored : m_TransformingLocations) {
                for (const Vector<float>& uv : {Vector<float>(0, 0), Vector<float>(1, 0), Vector<float>(1, 1),
                                                Vector<float>(0, 1)}) {
                    const Vector<float> p = stored.GetAbsPos(uv);
                    // The first corner seeds both bounds.
                    lo = first ? p : Vector<float>(std::min(lo.x, p.x), std::min(lo.y, p.y));
                    hi = first ? p : Vector<float>(std::max(hi.x, p.x), std::max(hi.y, p.y));
                    first = false;
                }
            }
            m_Location = misc::Location(misc::Poly4FromRect(misc::Rect<float>(lo, hi)));
            PlaceHandles();
        } else {
            SetLocation(m_TransformingLocations.front());
        }
    }
    AdaptTransformingLocations();
    PivotToCenter();
    // TransformingLocationAt adds only the turn made since this angle was recorded.
    m_ReferenceAngle = m_Location.angle;
}

misc::Location CTransformationWidget::TransformingLocationAt(const misc::Location& stored) const
{
    misc::Location out;
    // Position and corners come back from parameters through the current quadrilateral. The
    // corners are then turned back by the new angle and made relative to the position, the form a
    // contour takes.
    out.angle = stored.angle + (m_Location.angle - m_ReferenceAngle);
    out.position = m_Location.GetAbsPos(stored.position);
    const misc::FloatMatrix unturn = misc::MatrixRotation(-out.angle, out.position.x, out.position.y);
    for (int k = 0; k < 4; ++k)
        out.contour.points[k] = m_Location.GetAbsPos(stored.contour.points[k]) * unturn - out.position;
    return out;
}

bool CTransformationWidget::GetFirstTransformingLocation(misc::Location& out)
{
    // The walk restarts even when the list is empty.
    m_TransformingPosition = 0;
    if (m_TransformingLocations.empty())
        return false;
    out = TransformingLocationAt(m_TransformingLocations.front());
    return true;
}

bool CTransformationWidget::GetNextTransformingLocation(misc::Location& out)
{
    // The step is capped at the size, so calls past the end, or after the list is emptied, keep
    // returning false.
    if (m_TransformingPosition < m_TransformingLocations.size())
        ++m_TransformingPosition;
    if (m_TransformingPosition >= m_TransformingLocations.size())
        return false;
    out = TransformingLocationAt(m_TransformingLocations[m_TransformingPosition]);
    return true;
}

} // namespace zq::gui
