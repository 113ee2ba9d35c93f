#include "engine/gui/BaseWidget.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/ChildWalk.h"
#include "engine/gui/LayoutBox.h"
#include "engine/gui/ToolTipHelperWidget.h"
#include "engine/gui/Widget.h"
#include "engine/misc/AddressWalk.h"
#include "engine/misc/TreeDepth.h"

#include <algorithm>
#include <cmath>

namespace zq::gui {

namespace {

// Read once per run, as soon as there is an application to read it from.
bool IsDebugRenderOn()
{
    static int cached = -1;
    if (cached < 0) {
        if (!core::g_Application)
            return false;
        const core::CSettingsGroup& settings = core::g_Application->GetSettings().GetChild("settings");
        cached = settings.GetValueAs<bool>("debug_render") ? 1 : 0;
    }
    return cached == 1;
}

// Front to back: the largest layer as an unsigned number first, so LayerAlwaysOnTop leads.
bool InFrontOf(const CBaseWidget::WidgetPtr& a, const CBaseWidget::WidgetPtr& b)
{
    return a->GetLayer() > b->GetLayer();
}

// The widget holding this one, for a widget that has been added to another; none for a window.
const CBaseWidget* ParentOf(const CBaseWidget& widget)
{
    const CWidget* child = dynamic_cast<const CWidget*>(&widget);
    return child ? child->GetParentWidget() : nullptr;
}

// Levels of the subtree, the widget's own included. Every tree keeps within kMaxTreeDepth, so this
// recursion does too.
int HeightOf(const CBaseWidget& widget)
{
    int height = 0;
    for (const CBaseWidget::WidgetPtr& child : widget.GetWidgetList())
        height = std::max(height, HeightOf(*child));
    return height + 1;
}

} // namespace

CBaseWidget::CBaseWidget(const Id& id) : m_Id(id), m_Rotation(misc::MatrixIdentity()) {}

CBaseWidget::~CBaseWidget()
{
    // Children that outlive this widget (held elsewhere) must not reach back into it, nor its box.
    for (const WidgetPtr& child : m_Widgets)
        child->ResetParentWidget();
    LetGoOfLayoutBox(nullptr);
}

void CBaseWidget::LetGoOfLayoutBox(const LayoutBoxPtr& box)
{
    const LayoutBoxPtr old = m_LayoutBox ? m_LayoutBox : m_FormerLayoutBox.lock();
    m_LayoutBox = box;
    m_FormerLayoutBox.reset();
    if (!old || old == box)
        return;
    // The old box stays where this widget had its place in its parent's layout until a new one takes
    // it; a walk that still holds it finds it without owner and children.
    const CBaseWidget* parent = ParentOf(*this);
    if (box && parent && parent->m_LayoutBox)
        parent->m_LayoutBox->Replace(old, box);
    else if (!box)
        m_FormerLayoutBox = old;
    old->Detach();
}

void CBaseWidget::SetFlags(unsigned flags)
{
    const unsigned changed = flags ^ m_Flags;
    if (changed & FlagHidden)
        OnHiddenChanged((flags & FlagHidden) != 0);
    if (changed & FlagDisabled)
        OnDisabledChanged((flags & FlagDisabled) != 0);
    m_Flags = flags;
}

void CBaseWidget::AddWidget(const WidgetPtr& widget)
{
    if (!widget || std::find(m_Widgets.begin(), m_Widgets.end(), widget) != m_Widgets.end())
        return;
    // A widget inside its own subtree would be updated and drawn without end, and never freed. Each
    // widget has one parent, so the widgets that hold this one are its parents up to the top.
    int level = -1; // this widget's, below the top of its tree
    for (const CBaseWidget* up = this; up; up = ParentOf(*up)) {
        if (up == widget.get()) {
            diag::CLog::Instance().Print("gui", diag::LogError, "widget %s: %s holds it and cannot become its child",
                                         GetId().c_str(), widget->GetId().c_str());
            return;
        }
        ++level;
    }
    // A second parent would make the widget's subtree be walked once for each path to it.
    if (const CBaseWidget* parent = widget->GetParentWidget()) {
        diag::CLog::Instance().Print("gui", diag::LogError, "widget %s: %s is a child of %s already",
                                     GetId().c_str(), widget->GetId().c_str(), parent->GetId().c_str());
        return;
    }
    if (level + HeightOf(*widget) > misc::kMaxTreeDepth) {
        diag::CLog::Instance().Print("gui", diag::LogError,
                                     "widget %s: %s would make the widget tree deeper than %d levels", GetId().c_str(),
                                     widget->GetId().c_str(), misc::kMaxTreeDepth);
        return;
    }
    if (widget->GetLayer() == CWidget::LayerTop) {
        unsigned layer = 1;
        for (const WidgetPtr& child : m_Widgets) {
            if (child->GetLayer() != CWidget::LayerAlwaysOnTop) {
                layer = child->GetLayer();
                break;
            }
        }
        widget->SetLayer(layer);
    }
    // A child of a widget let go of has no parent (GetParentWidget): the list it is in lets it go.
    if (CBaseWidget* former = widget->GetListedIn()) {
        WidgetList& list = former->m_Widgets;
        list.erase(std::remove(list.begin(), list.end(), widget), list.end());
        former->LetGoOfChild(*widget);
    }
    const auto place = std::find_if(m_Widgets.begin(), m_Widgets.end(),
                                    [&](const WidgetPtr& child) { return child->GetLayer() <= widget->GetLayer(); });
    m_Widgets.insert(place, widget);
    widget->SetParentWidget(this);
}

bool CBaseWidget::RemoveWidget(CWidget* widget)
{
    if (!widget || widget->GetListedIn() != this)
        return false;
    widget->AddFlags(FlagDead);
    return true;
}

void CBaseWidget::LetGoOfChild(CWidget& child)
{
    child.ResetParentWidget();
    // The child's place in this widget's layout goes with it, whichever box holds it: its own, or the
    // one it had before it was emptied.
    const LayoutBoxPtr place = child.m_LayoutBox ? child.m_LayoutBox : child.m_FormerLayoutBox.lock();
    child.m_FormerLayoutBox.reset();
    if (place && m_LayoutBox)
        m_LayoutBox->Remove(place);
}

void CBaseWidget::RemoveDeadWidgets()
{
    WidgetList kept;
    WidgetList dropped;
    for (const WidgetPtr& child : m_Widgets)
        ((child->GetFlags() & FlagDead) ? dropped : kept).push_back(child);
    if (dropped.empty())
        return;
    m_Widgets.swap(kept);
    for (const WidgetPtr& child : dropped)
        LetGoOfChild(*child);
}

void CBaseWidget::RemoveAllWidgets()
{
    WidgetList dropped;
    dropped.swap(m_Widgets);
    for (const WidgetPtr& child : dropped)
        child->ResetParentWidget();
    LetGoOfLayoutBox(nullptr);
}

CBaseWidget::WidgetPtr CBaseWidget::GetWidget(const Id& id, bool recursive) const
{
    for (const WidgetPtr& child : m_Widgets) {
        if (child->GetId() == id)
            return child;
    }
    if (recursive) {
        for (const WidgetPtr& child : m_Widgets) {
            if (WidgetPtr found = child->GetWidget(id, true))
                return found;
        }
    }
    return WidgetPtr();
}

void CBaseWidget::LayChildWidgetInFront(CWidget* child, CWidget* other)
{
    if (!child || child == other)
        return;
    const auto current = std::find(m_Widgets.begin(), m_Widgets.end(), child);
    // Only a child of this widget can be moved; anything else would enter the list unparented.
    if (current == m_Widgets.end())
        return;
    const WidgetPtr keep = *current;
    if (other)
        child->SetLayer(other->GetLayer());
    m_Widgets.erase(current);
    const auto place = std::find(m_Widgets.begin(), m_Widgets.end(), other);
    m_Widgets.insert(place, keep);
}

void CBaseWidget::SortWidgetsByLayer(bool force)
{
    if (m_NeedsSort || force)
        std::stable_sort(m_Widgets.begin(), m_Widgets.end(), InFrontOf);
    m_NeedsSort = false;
}

void CBaseWidget::AddEffect(const CEffect::Ptr& effect)
{
    if (!effect)
        return;
    m_Effects.push_back(effect);
    effect->InitWidget(*this);
}

misc::Poly<4> CBaseWidget::GetPoly() const
{
    misc::Poly<4> poly = misc::Poly4FromRect(misc::Rect<float>(0.0f, 0.0f, m_Size.x, m_Size.y));
    poly *= m_Rotation;
    poly += m_Offset;
    return poly;
}

misc::Vector<int> CBaseWidget::AdaptPos(const misc::Vector<int>& parentPos) const
{
    misc::Vector<float> p = misc::Vector<float>(parentPos) - m_Offset;
    p *= misc::MatrixInvert(m_Rotation);
    p.x += p.x > 0.0f ? 0.5f : -0.5f;
    p.y += p.y > 0.0f ? 0.5f : -0.5f;
    return misc::Vector<int>(p);
}

void CBaseWidget::AddToolTip(const std::wstring& text)
{
    boost::intrusive_ptr<CToolTipHelperWidget> helper(new CToolTipHelperWidget());
    helper->SetToolTipText(text);
    helper->SetOffset(0, 0);
    helper->SetSize(m_Size.x, m_Size.y);
    AddWidget(helper);
}

// The layout asks the widgets for their sizes and gives them sizes and places, which may run scripts
// that empty or reload this widget: each walk holds the box it started with (the widget lives to the
// end of the running call).

void CBaseWidget::UpdateLayout()
{
    if (const LayoutBoxPtr box = m_LayoutBox)
        box->UpdateLayout();
}

void CBaseWidget::UpdateLayoutOffsets()
{
    if (const LayoutBoxPtr box = m_LayoutBox)
        box->Position(0.0f, 0.0f, true);
}

void CBaseWidget::Update()
{
    // Effects and children may add or remove effects and children while they run: each pass walks
    // what it started with, by address, and skips what was taken away meanwhile; the removals take effect
    // at the next Update.
    RemoveDeadWidgets();
    m_Effects.erase(std::remove_if(m_Effects.begin(), m_Effects.end(),
                                   [](const CEffect::Ptr& effect) { return effect->IsDead(); }),
                    m_Effects.end());
    const auto isStillIn = [this](CEffect* effect) {
        return !effect->IsDead() && std::find(m_Effects.begin(), m_Effects.end(), effect) != m_Effects.end();
    };
    misc::WalkByAddress(m_Effects, isStillIn, [this](CEffect* effect) { effect->UpdateWidget(*this); });
    {
        // Ended before DoUpdate, whose walks are its own.
        const CChildWalk walk(*this, CChildWalk::Kind::Update);
        for (CWidget* child : walk.Children()) {
            if (walk.Visits(*child))
                child->Update();
        }
    }
    if (!(m_Flags & FlagDisabled))
        DoUpdate();
    SortWidgetsByLayer(false);
}

void CBaseWidget::Draw(graphics::CRenderer& renderer)
{
    // A drawing handler may let go of this widget (which lives to the end of the running call); the
    // effects it began with end their drawing.
    renderer.PushState();
    misc::Vector<float> offset = m_Offset;
    if (!(m_Flags & FlagDrawFloatRect))
        offset = misc::Vector<float>(std::trunc(offset.x), std::trunc(offset.y));
    renderer.ApplyMatrix(m_Rotation * misc::MatrixTranslation(offset.x, offset.y));
    renderer.SetColor(renderer.GetColor() * m_Color);
    if (m_Flags & FlagClipDraw)
        renderer.SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(0.0f, 0.0f, m_Size.x, m_Size.y)));
    const EffectList effects = m_Effects;
    for (const CEffect::Ptr& effect : effects)
        effect->BeforeDrawWidget(*this, renderer);
    DoDraw(renderer);
    for (const CEffect::Ptr& effect : effects)
        effect->AfterDrawWidget(*this, renderer);
    renderer.PopState();
}

void CBaseWidget::SetOffset(float x, float y)
{
    m_Offset = misc::Vector<float>(x, y);
}

void CBaseWidget::SetSize(float width, float height)
{
    const CChildWalk walk(*this, CChildWalk::Kind::Resize);
    const misc::Vector<float> old = m_Size;
    m_Size = misc::Vector<float>(width, height);
    if (const LayoutBoxPtr box = m_LayoutBox) {
        box->Distribute();
        box->Position(0.0f, 0.0f, true);
    }
    if (old != m_Size) {
        for (CWidget* child : walk.Children()) {
            if (walk.Visits(*child))
                child->OnParentResized(old.x, old.y);
        }
    }
}

misc::Vector<float> CBaseWidget::GetPreferredSize() const
{
    return misc::Vector<float>();
}

void CBaseWidget::SetRotation(const misc::FloatMatrix& rotation)
{
    m_Rotation = rotation;
}

void CBaseWidget::SetColor(const graphics::Color& color)
{
    m_Color = color;
}

void CBaseWidget::SetChildFocused(CWidget*) {}
void CBaseWidget::OnChildAction(const char*, CWidget*) {}

void CBaseWidget::OnChildLayerChanged(CWidget*)
{
    m_NeedsSort = true;
}

void CBaseWidget::OnHiddenChanged(bool) {}
void CBaseWidget::OnDisabledChanged(bool) {}

void CBaseWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    if (!element.GetValue("id").empty()) {
        Id id;
        core::ReadSettingToFixedString(element, "id", id);
        m_Id = misc::PooledName(id);
    }
    misc::Vector<float> offset = m_Offset;
    const bool hasX = element.ReadValue("x", offset.x);
    const bool hasY = element.ReadValue("y", offset.y);
    if (hasX || hasY)
        SetOffset(offset.x, offset.y);
    graphics::Color color;
    if (element.ReadValue("color", color))
        SetColor(color);
    // The children's Load handlers run scripts, which may take this widget's box away (removing its
    // widgets): the load fills a box it holds itself.
    const LayoutBoxPtr box(new CLayoutBox(this));
    LetGoOfLayoutBox(box);
    box->Load(element, templates, this);
    std::wstring toolTip;
    element.ReadValue("tool_tip_text", toolTip);
    if (!toolTip.empty())
        AddToolTip(toolTip);
}

void CBaseWidget::DoDraw(graphics::CRenderer& renderer)
{
    if (IsDebugRenderOn()) {
        const float w = m_Size.x;
        const float h = m_Size.y;
        renderer.RenderLine(misc::Vector<float>(0, h), misc::Vector<float>(0, 0), m_Color);
        renderer.RenderLine(misc::Vector<float>(0, 0), misc::Vector<float>(w, 0), m_Color);
        renderer.RenderLine(misc::Vector<float>(w, 0), misc::Vector<float>(w, h), m_Color);
        renderer.RenderLine(misc::Vector<float>(w, h), misc::Vector<float>(0, h), m_Color);
    }
    const CChildWalk walk(*this, CChildWalk::Kind::Draw);
    const CChildWalk::ChildList& children = walk.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (walk.Visits(**it) && !((*it)->GetFlags() & FlagHidden))
            (*it)->Draw(renderer);
    }
}

void CBaseWidget::DoUpdate() {}

const core::CSettingsGroup& CBaseWidget::FindTemplate(const core::CSettingsGroup& element,
                                                      const core::CSettingsGroup& templates, const Id& key)
{
    if (!element.IsValue(key))
        return core::CSettingsGroup::Empty();
    return templates.GetChildByAttribute(key, "id", element.GetValue(key), false);
}

} // namespace zq::gui
