/*
 * Implements the Lua-scriptable, draggable window. Each input handler goes to the Lua handler
 * table when it has the matching entry, and otherwise to CBaseWindow. A drag starts in
 * OnMouseDown, is carried out in OnMouseMove and ends in OnMouseUp. Load reads the window
 * template, builds the optional tool tip and adds the stretched background as a child last, after
 * the tile steps are known, so SetSize can round the window's size. The tool-tip label and its
 * background are not children: ShowToolTip places the label, DoUpdate fits the background to it
 * each frame, and DoDraw paints both after the children.
 */
#include "engine/gui/Window.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/EffectFactory.h"
#include "engine/gui/TemplateImage.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/WidgetSound.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"

#include <algorithm>
#include <cmath>

namespace zq::gui {

namespace {

using misc::Vector;

// Every edge is anchored, so the background stretches with the window whenever the window's size
// changes.
constexpr unsigned kAllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr uint32_t kBoxImageFlags = graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest;

// Rounds the middle span up to the next multiple of step; a step of 0 or an exact multiple leaves
// it as it is. Example: middle 136 and step 16 give 136 % 16 = 8, so the result is (8 + 1) * 16 =
// 144.
int TileAxis(int middle, int step)
{
    if (step == 0 || middle % step == 0)
        return middle;
    return (middle / step + 1) * step;
}

// One axis of the drag clamp: the movement that keeps [pos, pos + extent] inside [0, limit]; the
// bounds change places when the window is larger than the screen.
float ClampMove(float pos, float move, float extent, float limit)
{
    // Example: pos 700, move 200, extent 200 and limit 1024 give low 0 and high 824, so 900 is
    // clamped to 824 and the returned move is 124. With extent 1200, low is -176 and high is 0, so
    // the window slides only until one of its edges meets the screen's.
    const float low = std::min(0.0f, limit - extent);
    const float high = std::max(0.0f, limit - extent);
    return std::clamp(pos + move, low, high) - pos;
}

} // namespace

// Without a background, SetSize skips tiling and GetPreferredSize returns zero until Load sets
// one.
CWindow::CWindow() : CBaseWindow(Id()) {}

CWindow::CWindow(const graphics::CImage& background, const Id& id) : CBaseWindow(id)
{
    // The background child sits at offset 0,0 with the picture's own size, and the window takes
    // that size.
    m_Background.reset(new CImageWidget(background, Id(), 0, 0));
    SetSize(m_Background->GetSize().x, m_Background->GetSize().y);
    m_Background->SetAnchors(kAllAnchors);
    graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | kBoxImageFlags);
    AddWidget(m_Background);
}

CWindow::~CWindow() = default;

template <typename... A>
bool CWindow::Call(CLuaHandlerTable::Handler handler, const A&... args)
{
    // A missing handler returns false without touching Lua. Otherwise the handler's full name is
    // resolved through the table, and it is called with this window ahead of the arguments; its
    // bool becomes the result.
    if (!m_Handlers.Has(handler))
        return false;
    const std::string name = m_Handlers.FullName(CLuaHandlerTable::HandlerName(handler));
    return mluabind::CallLuaFunction<bool>(*m_Handlers.GetHost(), name, this, args...);
}

void CWindow::SetSize(float width, float height)
{
    // The base size is applied first; tiling then only corrects it, and only when a background
    // exists and at least one step is nonzero. An axis whose step is 0 keeps its middle as it is.
    CBaseWidget::SetSize(width, height);
    if ((m_TileStepX == 0 && m_TileStepY == 0) || !m_Background)
        return;
    // Each border is taken as a third of the texture on its axis. Example: a 96x96 texture gives
    // tx 32; a width of 200 gives a middle of 136, step 16 rounds that to 144, and the window
    // becomes 208 wide.
    const Vector<int> third = m_Background->GetImage().GetTextureSize();
    const int tx = third.x / 3;
    const int ty = third.y / 3;
    // Fractional sizes are truncated before the test, so 200.5 counts as a middle of 136.
    const int mx = static_cast<int>(width - 2 * tx);
    const int my = static_cast<int>(height - 2 * ty);
    const int tiledX = TileAxis(mx, m_TileStepX);
    const int tiledY = TileAxis(my, m_TileStepY);
    // The recursive call finds a middle that is already a whole number of steps, so it stops after
    // one more level.
    if (tiledX != mx || tiledY != my)
        SetSize(static_cast<float>(tiledX + 2 * tx), static_cast<float>(tiledY + 2 * ty));
}

misc::Vector<float> CWindow::GetPreferredSize() const
{
    if (!m_Background)
        return Vector<float>();
    // Uses the texture's size, not the widget's current size, so stretching the window does not
    // change it.
    const Vector<int> size = m_Background->GetImage().GetTextureSize();
    return Vector<float>(static_cast<float>(size.x), static_cast<float>(size.y));
}

void CWindow::ShowToolTip(const misc::Vector<int>& point, const std::wstring& text)
{
    if (!m_ToolTipLabel)
        return;
    m_ToolTipLabel->SetText(text);
    // Clearing every flag includes FlagHidden, which makes the label visible.
    m_ToolTipLabel->SetFlags(0);
    m_ToolTipLabel->ResizeToFitText(true);
    const Vector<float> size = m_ToolTipLabel->GetSize();
    // Centres the label horizontally on the point, with its top edge at point.y.
    misc::Rect<float> rect(static_cast<float>(point.x) - size.x / 2, static_cast<float>(point.y), size.x, size.y);
    const Insets<int>& in = m_ToolTipBackgroundInsets;
    // With a background, the rectangle becomes the one DoUpdate gives the background: moved in by
    // left and top, and shrunk by both sides. The clamps below therefore keep the background, not
    // the label, inside the window. Negative insets make that box larger than the label.
    if (m_ToolTipBackground) {
        rect = misc::Rect<float>(rect.x + in.left, rect.y + in.top, rect.width - (in.left + in.right),
                                 rect.height - (in.top + in.bottom));
    }
    if (rect.x < 0)
        rect.x = 0;
    else if (rect.x + rect.width > GetSize().x)
        rect.x = GetSize().x - rect.width;
    if (rect.y < 0)
        rect.y = 0;
    else if (rect.y + rect.height > GetSize().y)
        rect.y = GetSize().y - rect.height;
    // Undoes the inset shift, so the offset set below is the label's own.
    if (m_ToolTipBackground) {
        rect.x -= in.left;
        rect.y -= in.top;
    }
    m_ToolTipLabel->SetOffset(rect.x, rect.y);
}

void CWindow::HideToolTip()
{
    if (m_ToolTipLabel)
        m_ToolTipLabel->SetFlags(FlagHidden);
}

void CWindow::OnChildAction(const char* action, CWidget* sender)
{
    lua::CLua* host = m_Handlers.GetHost();
    // Without a Lua host nothing runs. Without a handler table, only the global action script is
    // called, with the window, the action and the sender. Neither path calls the base, so the
    // action goes no further up.
    if (!host)
        return;
    if (m_Handlers.GetTable().empty()) {
        if (!m_ActionScript.empty())
            mluabind::CallLuaFunction<void>(*host, m_ActionScript, this, action, sender);
        return;
    }
    Call(CLuaHandlerTable::OnChildAction, action, sender);
}

bool CWindow::OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast)
{
    // A Lua handler replaces the base handling entirely, and its result is returned; the Lua code
    // can fall back through SuperOnChar. The other input handlers below follow the same pattern.
    if (m_Handlers.Has(CLuaHandlerTable::OnChar))
        return Call(CLuaHandlerTable::OnChar, static_cast<int>(character), modifiers, keyData, broadcast);
    return CBaseWindow::OnChar(character, modifiers, keyData, broadcast);
}

bool CWindow::OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast)
{
    if (m_Handlers.Has(CLuaHandlerTable::OnKeyDown))
        return Call(CLuaHandlerTable::OnKeyDown, key, modifiers, keyData, broadcast);
    return CBaseWindow::OnKeyDown(key, modifiers, keyData, broadcast);
}

bool CWindow::OnKeyUp(int key, unsigned modifiers, int keyData, bool broadcast)
{
    if (m_Handlers.Has(CLuaHandlerTable::OnKeyUp))
        return Call(CLuaHandlerTable::OnKeyUp, key, modifiers, keyData, broadcast);
    return CBaseWindow::OnKeyUp(key, modifiers, keyData, broadcast);
}

bool CWindow::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    // While dragging, every move is consumed, so neither Lua nor the base sees it.
    if (m_Dragging) {
        // Both passes bring the same point; the window moves once, in the normal pass.
        if (broadcast)
            return true;
        // pos is in window coordinates and the window moves by this delta, so after an unclamped
        // move the grab point is again at m_DragStart; it never needs updating.
        const Vector<float> move = Vector<float>(pos) - m_DragStart;
        // The clamp works on the absolute screen position, while the delta is added to the
        // parent-relative offset; a delta is the same in both.
        const Vector<float> screen = GetAbsPos(true);
        Vector<int> limit(1024, 768);
        if (core::g_Application && core::g_Application->GetRenderer())
            limit = core::g_Application->GetRenderer()->GetSourceResolution();
        // Before the renderer knows its design size there is no screen to keep the window on.
        if (limit.x <= 0 || limit.y <= 0)
            limit = Vector<int>(1024, 768);
        const float dx = ClampMove(screen.x, move.x, GetSize().x, static_cast<float>(limit.x));
        const float dy = ClampMove(screen.y, move.y, GetSize().y, static_cast<float>(limit.y));
        SetOffset(GetOffset().x + dx, GetOffset().y + dy);
        return true;
    }
    if (m_Handlers.Has(CLuaHandlerTable::OnMouseMove))
        return Call(CLuaHandlerTable::OnMouseMove, pos, modifiers, broadcast);
    return CBaseWindow::OnMouseMove(pos, modifiers, broadcast);
}

bool CWindow::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // The Lua handler, or else the base, gets the press first; if it consumes the press, no drag
    // starts.
    if (m_Handlers.Has(CLuaHandlerTable::OnMouseDown)) {
        if (Call(CLuaHandlerTable::OnMouseDown, pos, button, modifiers, broadcast))
            return true;
    } else if (CBaseWindow::OnMouseDown(pos, button, modifiers, broadcast)) {
        return true;
    }
    if (broadcast)
        return false;
    // The press is in window coordinates. Outside the window's size, or with dragging turned off,
    // m_Dragging becomes false and the press is reported as unhandled.
    const bool inside = pos.x >= 0 && pos.y >= 0 && pos.x < GetSize().x && pos.y < GetSize().y;
    m_Dragging = inside && m_CanDrag;
    m_DragStart = Vector<float>(pos);
    return m_Dragging;
}

bool CWindow::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // Cleared before dispatch, so any button release ends a drag whatever a Lua handler returns.
    m_Dragging = false;
    if (m_Handlers.Has(CLuaHandlerTable::OnMouseUp))
        return Call(CLuaHandlerTable::OnMouseUp, pos, button, modifiers, broadcast);
    return CBaseWindow::OnMouseUp(pos, button, modifiers, broadcast);
}

bool CWindow::OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    if (m_Handlers.Has(CLuaHandlerTable::OnDoubleClick))
        return Call(CLuaHandlerTable::OnDoubleClick, pos, modifiers, broadcast);
    return CBaseWindow::OnDoubleClick(pos, modifiers, broadcast);
}

bool CWindow::OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast)
{
    if (m_Handlers.Has(CLuaHandlerTable::OnMouseWheel))
        return Call(CLuaHandlerTable::OnMouseWheel, pos, delta, modifiers, broadcast);
    return CBaseWindow::OnMouseWheel(pos, delta, modifiers, broadcast);
}

void CWindow::DoDraw(graphics::CRenderer& renderer)
{
    // The Lua DoDraw result is ignored; it draws before the children.
    Call(CLuaHandlerTable::DoDraw, &renderer);
    CBaseWindow::DoDraw(renderer);
    // The tool tip is not a child, so it is painted here after the children, over them, with the
    // background under the label.
    if (m_ToolTipLabel && !(m_ToolTipLabel->GetFlags() & FlagHidden)) {
        if (m_ToolTipBackground)
            m_ToolTipBackground->Draw(renderer);
        m_ToolTipLabel->Draw(renderer);
    }
}

void CWindow::DoUpdate()
{
    Call(CLuaHandlerTable::DoUpdate);
    if (m_ToolTipBackground && m_ToolTipLabel) {
        // Fits the background to the label's bounding rectangle shrunk by the insets each frame,
        // truncated to whole pixels: box x 10.7 with left -4 gives 6.7, then 6.
        const misc::Rect<float> box = m_ToolTipLabel->GetPoly().GetBoundingRect();
        const Insets<int>& in = m_ToolTipBackgroundInsets;
        m_ToolTipBackground->SetOffset(static_cast<float>(static_cast<int>(box.x + in.left)),
                                       static_cast<float>(static_cast<int>(box.y + in.top)));
        m_ToolTipBackground->SetSize(static_cast<float>(static_cast<int>(box.width - (in.left + in.right))),
                                     static_cast<float>(static_cast<int>(box.height - (in.top + in.bottom))));
    }
    CBaseWindow::DoUpdate();
}

void CWindow::RunEffect(std::wstring& name)
{
    // An empty name does nothing. The name is cleared whether or not it is registered, so each
    // effect runs on the first show or hide only.
    if (name.empty())
        return;
    if (EffectFactory::Instance().IsRegistered(name))
        AddEffect(CEffect::Ptr(EffectFactory::Instance().CreateObject(name)));
    name.clear();
}

void CWindow::OnShow()
{
    PlayWidgetSound(m_OpenSound);
    RunEffect(m_ShowEffect);
}

bool CWindow::OnHide()
{
    PlayWidgetSound(m_CloseSound);
    RunEffect(m_HideEffect);
    return true;
}

void CWindow::SetBackground(const graphics::CImage& image)
{
    // The old background is marked dead and dropped from the children. The new one is not added
    // here; Load adds it at the end, after sizing it.
    if (m_Background) {
        m_Background->AddFlags(FlagDead);
        RemoveDeadWidgets();
    }
    m_Background.reset(new CImageWidget(image, Id(), 0, 0));
}

void CWindow::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // Sounds, effects and tile steps come from the window template; the Lua host, action script,
    // handler table and moveable flag come from the element itself.
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "window_template");
    core::ReadSettingToFixedString(tmpl, "open_sound", m_OpenSound);
    core::ReadSettingToFixedString(tmpl, "close_sound", m_CloseSound);
    tmpl.ReadValue("show_effect", m_ShowEffect);
    tmpl.ReadValue("hide_effect", m_HideEffect);
    tmpl.ReadValue("tile_step_x", m_TileStepX);
    tmpl.ReadValue("tile_step_y", m_TileStepY);

    m_Handlers.SetLua(element.GetValue("lua"));
    // A named host that cannot be found is only logged, and the window still loads.
    if (!element.GetValue("lua").empty() && !m_Handlers.GetHost())
        diag::CLog::Instance().Print("gui", diag::LogError, "window '%s': no Lua host '%s'; its handlers do not run",
                                     element.GetValue("id").c_str(), element.GetValue("lua").c_str());
    element.ReadValue("on_action_script", m_ActionScript);
    SetLuaOverloadTable(element.GetValue("lua_overload_table"));

    SetInsets(ReadInsets(tmpl.GetNamedChild("insets")));
    element.ReadValue("moveable", m_CanDrag);
    SetBackground(TemplateImage(tmpl, "background"));

    // The tool tip is built only when the template names a label_template.
    if (!tmpl.GetValue("label_template").empty()) {
        m_ToolTipLabel.reset(new CLabelWidget());
        const CWidgetLoad load(*m_ToolTipLabel, tmpl, templates);
        m_ToolTipLabel->SetJustifications(JustifyCenterH, JustifyTop);
        // The label stays hidden until ShowToolTip clears its flags.
        m_ToolTipLabel->SetFlags(FlagHidden);
        m_ToolTipLabel->SetInsets(Insets<float>());
        m_ToolTipLabel->SetTextFrame(false);
        if (!tmpl.GetValue("tool_tip_background").empty()) {
            m_ToolTipBackground.reset(new CImageWidget(TemplateImage(tmpl, "tool_tip_background"), Id(), 0, 0));
            graphics::CImage& image = m_ToolTipBackground->GetImage();
            image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage);
        }
        if (m_ToolTipBackground) {
            const core::CSettingsGroup& bi = tmpl.GetNamedChild("tool_tip_background_insets");
            // The inset values are read as floats and truncated toward zero, so 3.9 becomes 3.
            m_ToolTipBackgroundInsets =
                Insets<int>(static_cast<int>(bi.GetValueAs<float>("left")), static_cast<int>(bi.GetValueAs<float>("right")),
                            static_cast<int>(bi.GetValueAs<float>("top")), static_cast<int>(bi.GetValueAs<float>("bottom")));
            // Matched by substring: "left" is tested before "right" and "top" before "bottom", so
            // "left right" gives left, and no match centres. Justification and word break are read
            // only when there is a tool-tip background; otherwise the label keeps the centre/top
            // set above.
            const std::string& words = tmpl.GetValue("label_justification");
            const auto has = [&](const char* word) { return words.find(word) != std::string::npos; };
            const JustificationH h = has("left") ? JustifyLeft : has("right") ? JustifyRight : JustifyCenterH;
            const JustificationV v = has("top") ? JustifyTop : has("bottom") ? JustifyBottom : JustifyCenterV;
            m_ToolTipLabel->SetJustifications(h, v);
            if (tmpl.GetValueAs<bool>("multi_string_flag")) {
                m_ToolTipLabel->SetWordBreak(true);
                m_ToolTipLabel->SetSize(tmpl.GetValueAs<float>("label_width"), 0);
            }
        }
        if (!tmpl.GetValue("tool_tip_color").empty())
            m_ToolTipLabel->SetColor(tmpl.GetValueAs<graphics::Color>("tool_tip_color"));
        if (!tmpl.GetValue("tool_tip_bkcolor").empty())
            m_ToolTipLabel->SetBackgroundColor(tmpl.GetValueAs<graphics::Color>("tool_tip_bkcolor"));
    }
    // SetSize rounds the background picture's size by the tile steps read above. The background is
    // then stretched to that possibly larger size before it is added.
    SetSize(m_Background->GetSize().x, m_Background->GetSize().y);
    m_Background->SetSize(GetSize().x, GetSize().y);
    m_Background->SetAnchors(kAllAnchors);
    graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | kBoxImageFlags);
    AddWidget(m_Background);
    // The base load runs last, after every child is set up.
    CBaseWidget::Load(element, templates);
}

} // namespace zq::gui
