/*
 * Registers the editor widgets of zq.gui: the timeline, its animation bars, key points and
 * animation spans, and the transformation widget. TimeLineOps holds static adapters, registered
 * like methods, for calls that need a const overload chosen or a base-class member reached.
 * DeclareEditorWidgetClasses places the timeline's inner classes, their PtrT classes and six
 * iterator classes in a nested CTimeLineWidget declaration. It then adds the timeline class, that
 * nested declaration and the transformation widget to the gui declaration.
 */
#include "engine/luaapi/GuiDeclarations.h"

#include "engine/gui/extra/TimeLineAnimationBarWidget.h"
#include "engine/gui/extra/TimeLineAnimationWidget.h"
#include "engine/gui/extra/TimeLineKeyPointWidget.h"
#include "engine/gui/extra/TimeLineWidget.h"
#include "engine/gui/extra/TransformationWidget.h"
#include "engine/lua/binding/Binding.h"
#include "engine/lua/binding/RegisterGenericIterator.h"
#include "engine/misc/Location.h"

#include <string>

namespace zq::lua {

namespace {

using namespace mluabind;
using gui::CTimeLineWidget;
using gui::CTransformationWidget;
using gui::CWidget;
using Bar = CTimeLineWidget::CAnimationBarWidget;
using KeyPoint = CTimeLineWidget::CKeyPointWidget;
using Span = CTimeLineWidget::CAnimationWidget;
using misc::Location;
using misc::Vector;

// The functions of this unit that scripts call like methods; each forwards to the widget.
struct TimeLineOps {
    static Bar* AddAnimationBar(CTimeLineWidget* t, const std::wstring& caption, int userData)
    {
        return t->AddAnimationBar(caption, userData);
    }
    static Bar* GetAnimationBarByUserData(CTimeLineWidget* t, int userData)
    {
        return t->GetAnimationBarByUserData(userData);
    }
    // The const timeline yields a const bar. RegisterTimeLine registers this form and the
    // non-const one under the same name GetAnimationBarByUserData.
    static const Bar* GetConstAnimationBarByUserData(const CTimeLineWidget* t, int userData)
    {
        return t->GetAnimationBarByUserData(userData);
    }
    // The script's frame, interpolate flag and tag are passed to the bar in that order, and the
    // new key point is returned to the script.
    static KeyPoint* InsertKeyPoint(Bar* bar, int frame, bool interpolate, int tag)
    {
        return bar->InsertKeyPoint(frame, interpolate, tag);
    }
    static int GetUserData(Bar* bar) { return bar->GetUserData(); }
    // Key points answer IsSelected of their selectable base, which scripts do not see.
    static bool IsSelected(const KeyPoint* kp) { return kp->IsSelected(); }
};

// Base<CWidget> ties the timeline's registration to the CWidget class. GetAnimationBars is
// registered twice: the non-const form returns AnimationBarIterator and the const form returns
// ConstAnimationBarIterator. Both iterator types get classes in the nested CTimeLineWidget
// declaration built by DeclareEditorWidgetClasses.
CCl<CTimeLineWidget>& RegisterTimeLine()
{
    using W = CTimeLineWidget;
    return MakeCCl<W>("CTimeLineWidget")
        .Base<CWidget>()
        .Method("GetCurrentFrame", &W::GetCurrentFrame)
        .Method("SetCurrentFrame", &W::SetCurrentFrame)
        .Method("GetFramesPerSecond", &W::GetFramesPerSecond)
        .Method("GetTotalFrames", &W::GetTotalFrames)
        .Method("IsDraggable", &W::IsDraggable)
        .Method("SetDraggable", &W::SetDraggable)
        .Method("FrameToTime", &W::FrameToTime)
        .Method("TimeToFrame", &W::TimeToFrame)
        .Method("GetFrameByPos", &W::GetFrameByPos)
        .Method("GetPosByFrame", &W::GetPosByFrame)
        .Method("EnumAnimationBars", &W::EnumAnimationBars)
        .Method("AddAnimationBar", &TimeLineOps::AddAnimationBar)
        .Method("GetAnimationBarByUserData", &TimeLineOps::GetAnimationBarByUserData)
        .Method("GetAnimationBarByUserData", &TimeLineOps::GetConstAnimationBarByUserData)
        .Method("GetSelectedKeyPoint", &W::GetSelectedKeyPoint)
        .Method("GetSelectedAnimation", &W::GetSelectedAnimation)
        .Method("RemoveAnimationBar", &W::RemoveAnimationBar)
        .Method("Clear", &W::Clear)
        .Method("GetAnimationBars", static_cast<W::AnimationBarIterator (W::*)()>(&W::GetAnimationBars))
        .Method("GetAnimationBars", static_cast<W::ConstAnimationBarIterator (W::*)() const>(&W::GetAnimationBars))
        .Method("SetScrollValue", &W::SetScrollValue)
        .Method("GetScrollValue", &W::GetScrollValue);
}

// The lookups and listings are registered in non-const and const forms under one name. The four
// iterator types GetKeyPoints and GetAnimations return each get an iterator class in the nested
// declaration. No constructor is registered for the bar; the timeline's AddAnimationBar, reached
// through TimeLineOps, returns bars to scripts.
CCl<Bar>& RegisterAnimationBar()
{
    return MakeCCl<Bar>("CAnimationBarWidget")
        .Method("EnumKeyPoints", &Bar::EnumKeyPoints)
        .Method("InsertKeyPoint", &TimeLineOps::InsertKeyPoint)
        .Method("RemoveKeyPoint", &Bar::RemoveKeyPoint)
        .Method("GetKeyPoints", static_cast<Bar::KeyPointIterator (Bar::*)()>(&Bar::GetKeyPoints))
        .Method("GetKeyPoints", static_cast<Bar::ConstKeyPointIterator (Bar::*)() const>(&Bar::GetKeyPoints))
        .Method("GetKeyPointByFrame", static_cast<KeyPoint* (Bar::*)(int)>(&Bar::GetKeyPointByFrame))
        .Method("GetKeyPointByFrame", static_cast<const KeyPoint* (Bar::*)(int) const>(&Bar::GetKeyPointByFrame))
        .Method("GetNearestKeyPointByFrame", static_cast<KeyPoint* (Bar::*)(int)>(&Bar::GetNearestKeyPointByFrame))
        .Method("GetNearestKeyPointByFrame",
                static_cast<const KeyPoint* (Bar::*)(int) const>(&Bar::GetNearestKeyPointByFrame))
        .Method("IsKeyPointSelected", &Bar::IsKeyPointSelected)
        .Method("GetAnimations", static_cast<Bar::AnimationIterator (Bar::*)()>(&Bar::GetAnimations))
        .Method("GetAnimations", static_cast<Bar::ConstAnimationIterator (Bar::*)() const>(&Bar::GetAnimations))
        .Method("Clear", &Bar::Clear)
        .Method("GetSelectedKeyPoint", &Bar::GetSelectedKeyPoint)
        .Method("GetSelectedAnimation", &Bar::GetSelectedAnimation)
        .Method("GetUserData", &TimeLineOps::GetUserData);
}

// No constructor is registered here. The bar's InsertKeyPoint and its lookups hand key points to
// scripts, and IsSelected is routed through TimeLineOps.
CCl<KeyPoint>& RegisterKeyPoint()
{
    return MakeCCl<KeyPoint>("CKeyPointWidget")
        .Method("SetInterpolate", &KeyPoint::SetInterpolate)
        .Method("IsInterpolate", &KeyPoint::IsInterpolate)
        .Method("SetFrame", &KeyPoint::SetFrame)
        .Method("GetFrame", &KeyPoint::GetFrame)
        .Method("SetLock", &KeyPoint::SetLock)
        .Method("IsLock", &KeyPoint::IsLock)
        .Method("IsSelected", &TimeLineOps::IsSelected)
        .Method("SetState", &KeyPoint::SetState)
        .Method("AddStateImage", &KeyPoint::AddStateImage)
        .Method("ClearStates", &KeyPoint::ClearStates);
}

// A span offers only SetAssigned and its left and right bounds, and has no constructor entry.
CCl<Span>& RegisterAnimation()
{
    return MakeCCl<Span>("CAnimationWidget")
        .Method("SetAssigned", &Span::SetAssigned)
        .Method("GetLeft", &Span::GetLeft)
        .Method("GetRight", &Span::GetRight);
}

CCl<CTransformationWidget>& RegisterTransformation()
{
    using W = CTransformationWidget;
    // This widget can be constructed with no arguments or from a widget Id. Four Flag constants
    // and five Drag constants are exported on the class itself, next to the transform-flag and
    // drag-type methods. GetFirstTransformingLocation and GetNextTransformingLocation are both
    // registered for stepping through the transforming locations.
    return MakeCCl<W>("CTransformationWidget")
        .Base<CWidget>()
        .Constructor<>()
        .Constructor<const CWidget::Id&>()
        .Constant("FlagCanResize", W::FlagCanResize)
        .Constant("FlagCanRotate", W::FlagCanRotate)
        .Constant("FlagCanDistort", W::FlagCanDistort)
        .Constant("FlagMaintainRatio", W::FlagMaintainRatio)
        .Constant("NoDrag", W::NoDrag)
        .Constant("DragResizePoint", W::DragResizePoint)
        .Constant("DragRotatePoint", W::DragRotatePoint)
        .Constant("DragPivotPoint", W::DragPivotPoint)
        .Constant("DragAll", W::DragAll)
        .Method("SetLocation", &W::SetLocation)
        .Method("GetLocation", &W::GetLocation)
        .Method("AdaptTransformingLocations", &W::AdaptTransformingLocations)
        .Method("FitLocation", &W::FitLocation)
        .Method("SetPivot", &W::SetPivot)
        .Method("GetPivot", &W::GetPivot)
        .Method("PivotToCenter", &W::PivotToCenter)
        .Method("SetTransformFlags", &W::SetTransformFlags)
        .Method("GetTransformFlags", &W::GetTransformFlags)
        .Method("BeginMoving", &W::BeginMoving)
        .Method("EndMoving", &W::EndMoving)
        .Method("Move", &W::Move)
        .Method("ResetTransformingLocations", &W::ResetTransformingLocations)
        .Method("AddTransformingLocation", &W::AddTransformingLocation)
        .Method("GetFirstTransformingLocation", &W::GetFirstTransformingLocation)
        .Method("GetNextTransformingLocation", &W::GetNextTransformingLocation)
        .Method("GetDragType", &W::GetDragType);
}

} // namespace

void DeclareEditorWidgetClasses(NamespaceDeclaration* gui)
{
    // The timeline's own table also holds its row, key point and span classes.
    NamespaceDeclaration* nested = MakeNamespaceDeclaration("CTimeLineWidget");
    // Each inner class is added right before its PtrT class. Then come iterator classes for every
    // iterator type the bar and timeline methods return, in non-const and const pairs.
    nested->AddClass(RegisterKeyPoint())
        .AddClass(RegisterPtrTClass<KeyPoint>("CKeyPointWidgetPtrT"))
        .AddClass(RegisterAnimation())
        .AddClass(RegisterPtrTClass<Span>("CAnimationWidgetPtrT"))
        .AddClass(RegisterAnimationBar())
        .AddClass(RegisterPtrTClass<Bar>("CAnimationBarWidgetPtrT"))
        .AddClass(RegisterGenericIterator<Bar::KeyPointIterator>("KeyPointIteratorT"))
        .AddClass(RegisterGenericIterator<Bar::ConstKeyPointIterator>("ConstKeyPointIteratorT"))
        .AddClass(RegisterGenericIterator<Bar::AnimationIterator>("AnimationIteratorT"))
        .AddClass(RegisterGenericIterator<Bar::ConstAnimationIterator>("ConstAnimationIteratorT"))
        .AddClass(RegisterGenericIterator<CTimeLineWidget::AnimationBarIterator>("AnimationBarIteratorT"))
        .AddClass(RegisterGenericIterator<CTimeLineWidget::ConstAnimationBarIterator>("ConstAnimationBarIteratorT"))
        // A row: scripts read the pair the iterators give but cannot make one.
        .AddClass(MakeCCl<CTimeLineWidget::Row>("")
                      .Member("first", &CTimeLineWidget::Row::first)
                      .Member("second", &CTimeLineWidget::Row::second));
    // The timeline class and the nested declaration share the name CTimeLineWidget in gui, so
    // scripts reach the inner classes through that name. The transformation widget is added last.
    gui->AddClass(RegisterTimeLine()).AddNamespace(nested).AddClass(RegisterTransformation());
}

} // namespace zq::lua
