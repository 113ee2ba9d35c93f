#pragma once

#include "engine/graphics/Color.h"
#include "engine/graphics/Image.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/Widget.h"
#include "engine/misc/Location.h"

#include <vector>

namespace zq::gui {

// The editor's on-screen transform tool: a quadrilateral (a location) with eight resize handles
// (corners and edge midpoints), four rotate handles on the corners and a pivot handle. The mouse
// resizes, distorts and rotates the quadrilateral and moves the pivot; Shift keeps proportions,
// Ctrl distorts, Alt works symmetrically about the middle. It can carry other locations and hand
// them back transformed like its own. Reports "changed", "pivot_moved" and "transform_ended".
//
// Moves and releases come by broadcast as well, so a drag goes on outside the widget. The handles
// are not children: the widget places, draws and hit-tests them in its own coordinates.
class CTransformationWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CTransformationWidget>;

    enum TransformFlags : int {
        FlagCanResize = 1,
        FlagCanRotate = 2,
        FlagCanDistort = 4,
        FlagMaintainRatio = 8,
    };
    enum DragTypes : int {
        NoDrag = 0,
        DragResizePoint = 1,
        DragRotatePoint = 2,
        DragPivotPoint = 3,
        DragAll = 4,
    };
    enum CursorIndex : int {
        CursorNoneIndex = 0,
        CursorResize = 1,
        CursorRotate = 2,
        CursorDistort = 3,
    };

    explicit CTransformationWidget(const Id& id = Id());
    ~CTransformationWidget() override;

    void SetLocation(const misc::Location& location);
    const misc::Location& GetLocation() const { return m_Location; }
    void SetPivot(const misc::Vector<float>& pivot);
    const misc::Vector<float>& GetPivot() const { return m_Pivot; }
    // The pivot goes to the quadrilateral's middle.
    void PivotToCenter();
    void SetTransformFlags(int flags);
    int GetTransformFlags() const { return m_TransformFlags; }
    void BeginMoving(const misc::Vector<float>& point);
    // Ends any drag without a report.
    void EndMoving() { m_Drag.type = NoDrag; }
    void Move(const misc::Vector<float>& delta);
    DragTypes GetDragType() const { return m_Drag.type; }
    int GetCursorIndex() const { return m_CursorIndex; }
    const graphics::Color& GetLineColor() const { return m_LineColor; }
    CImageWidget::Ptr GetResizeHandle(int index) const { return m_ResizeHandles[index & 7]; }
    CImageWidget::Ptr GetRotateHandle(int index) const { return m_RotateHandles[index & 3]; }
    CImageWidget::Ptr GetPivotHandle() const { return m_PivotHandle; }
    const graphics::CImage& GetCursorImage(int index) const { return m_CursorImages[index & 3]; }

    void ResetTransformingLocations();
    void AddTransformingLocation(const misc::Location& location);
    // Re-expresses the carried locations in the parameters of the tool's quadrilateral.
    void AdaptTransformingLocations();
    // The tool takes the carried location (one, unless forced) or their bounding box.
    void FitLocation(bool force);
    bool GetFirstTransformingLocation(misc::Location& out);
    bool GetNextTransformingLocation(misc::Location& out);

    // A contour point (relative to the position, unrotated) in widget coordinates.
    misc::Vector<float> LocalToWidget(const misc::Vector<float>& point) const;

    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    void DoDraw(graphics::CRenderer& renderer) override;

protected:
    // The handle and cursor pictures and the line colour, from "transformation_template".
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    struct TransformDragState {
        DragTypes type = NoDrag;
        int index = 0;
        misc::Vector<float> startPoint;
        misc::Vector<float> currentPoint;
        unsigned startModifiers = 0;
        unsigned currentModifiers = 0;
        misc::Location startLocation;
        misc::Vector<float> startPivot;
    };

    void PlaceHandles();
    void ApplyTransformFlags();
    void StartDrag(const misc::Vector<float>& point, DragTypes type, int index);
    void MovePivot();
    void MoveAll();
    void Rotate();
    void Resize();
    void UpdateCursor();
    void Report(const char* action);
    misc::Location TransformingLocationAt(const misc::Location& stored) const;

    int m_TransformFlags = FlagCanResize | FlagCanRotate | FlagCanDistort;
    misc::Location m_Location;
    misc::Vector<float> m_Pivot;
    graphics::Color m_LineColor;
    CImageWidget::Ptr m_ResizeHandles[8];
    CImageWidget::Ptr m_RotateHandles[4];
    CImageWidget::Ptr m_PivotHandle;
    TransformDragState m_Drag;
    graphics::CImage m_CursorImages[4];
    int m_CursorIndex = CursorNoneIndex;
    std::vector<misc::Location> m_TransformingLocations;
    // An index rather than an iterator: the list may be emptied between two calls.
    size_t m_TransformingPosition = 0;
    float m_ReferenceAngle = 0;
};

} // namespace zq::gui
