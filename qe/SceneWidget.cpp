/*
 * Shows a quest scene inside the widget tree and turns mouse input into Lua calls. At static
 * initialisation it registers the widget with the factory and installs the level's enter and leave
 * runner. The widget owns its scene, draws it at m_SceneOrigin (the insets' left-top corner), and
 * subtracts that origin from mouse positions before HitTest. Hover updates the level's focused
 * object, and a click runs the hit object's click script; a miss runs "wrong_click" and then
 * "clear_cursor". RunObjectScript wraps an object's script text, or its group's, in a generated
 * function in the level host, caches the function's name per owner and kind, and starts it through
 * "CreateScript" in the thread manager's host. Scripts may end the level, so the level host is
 * looked up again after each call into Lua.
 */
#include "qe/SceneWidget.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/ButtonWidget.h"
#include "engine/gui/ChildWalk.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Poly.h"
#include "engine/misc/TextConvert.h"
#include "qe/BaseSceneObject.h"
#include "qe/Cursor.h"
#include "qe/Level.h"
#include "qe/LuaThreadManager.h"
#include "qe/ObjectScriptCache.h"
#include "qe/Scene.h"
#include "qe/SceneGroup.h"

#include <strings.h>

namespace qe {

namespace {

using zq::misc::Vector;

// Checked on an object and on its parent group by IsHitCandidate for scene children; areas use
// their own, weaker check.
constexpr int kHitBlockingFlags =
    CBaseSceneObject::ObjectFlagDisable | CBaseSceneObject::ObjectFlagHidden | CBaseSceneObject::ObjectFlagRemoved;

// Looked up at every use: the level's host comes and goes with the level.
zq::lua::CLua* LevelLua()
{
    return zq::lua::CLua::GetLua("qe_level");
}

// While the level host's "IsClikThread" answers true, the hover scripts, RunMouseCickScript and
// the miss handling do nothing.
bool IsClickThread(zq::lua::CLua& lua)
{
    return mluabind::CallLuaFunction<bool>(lua, "IsClikThread");
}

// Kinds other than mouse enter and mouse leave are ignored.
void RunEnterOrLeave(CBaseSceneObject* object, int kind)
{
    if (kind == CBaseSceneObject::ScriptMouseEnter)
        CSceneWidget::RunMouseEnterScript(object);
    else if (kind == CBaseSceneObject::ScriptMouseLeave)
        CSceneWidget::RunMouseLeaveScript(object);
}

// Layouts name the widget "scene_widget"; registered before the program entry runs. The level's hover
// reaches the enter and leave scripts through the runner installed here.
struct RegisterSceneWidget {
    RegisterSceneWidget()
    {
        zq::gui::WidgetFactory::Instance().Register("scene_widget", [] { return new CSceneWidget; });
        CLevel::SetObjectScriptRunner(&RunEnterOrLeave);
    }
} g_RegisterSceneWidget;

// Only one level of grouping is checked: the parent group's own group does not matter.
bool IsHitCandidate(const CBaseSceneObject& object)
{
    if (object.GetObjectFlags() & kHitBlockingFlags)
        return false;
    const CSceneGroup* group = object.GetParentGroup();
    return !group || !(group->GetObjectFlags() & kHitBlockingFlags);
}

} // namespace

CSceneWidget::CSceneWidget() : CWidget(Id(), 0, 0) {}

CSceneWidget::CSceneWidget(const std::string& templateId, bool showBorder, const zq::core::CSettingsGroup* templates)
    : CWidget(Id(), 0, 0), m_ShowBorder(showBorder)
{
    // With no templates given, the template lookup runs on this static empty group, so
    // InitFromTemplate always has a group to read.
    static const zq::core::CSettingsGroup kNoTemplates{zq::core::CSettingsGroup::Name()};
    InitFromTemplate(templateId, templates ? *templates : kNoTemplates);
}

CSceneWidget::~CSceneWidget() = default;

void CSceneWidget::Load(const zq::core::CSettingsGroup& element, const zq::core::CSettingsGroup& templates)
{
    // Read first, because InitFromTemplate builds the border only when m_ShowBorder is set.
    element.ReadValue("show_border", m_ShowBorder);
    InitFromTemplate(element.GetValue("scene_widget_template"), templates);
    CWidget::Load(element, templates);
}

void CSceneWidget::InitFromTemplate(const std::string& templateId, const zq::core::CSettingsGroup& templates)
{
    // The template is looked up even without a border, but then nothing else changes, so a close
    // button and background built by an earlier load stay.
    const zq::core::CSettingsGroup& tmpl = templates.GetChildByAttribute("scene_widget_template", "id", templateId);
    if (!m_ShowBorder)
        return;

    // A second load replaces the button and takes the old one out of the children first, so only
    // one is shown.
    if (m_CloseButton)
        RemoveWidget(m_CloseButton.get());
    m_CloseButton.reset(new zq::gui::CButtonWidget(zq::graphics::CImage(), nullptr, Id(), 0, 0));
    // The template is read on after its load, which may run scripts: the load keeps it meanwhile.
    const zq::gui::CWidgetLoad load(*m_CloseButton, tmpl, templates);
    // This offset lasts until the next SetSize on this widget, which moves the button through
    // UpdateCloseButtonPos.
    m_CloseButton->SetOffset(40.0f, 40.0f);
    // Uses m_CloseButtonText, so text set through SetCloseButtonText before this load is kept.
    m_CloseButton->SetText(zq::misc::AnsiToWide(m_CloseButtonText));
    const Vector<float> preferred = m_CloseButton->GetPreferredSize();
    m_CloseButton->SetSize(preferred.x, preferred.y);
    AddWidget(m_CloseButton);

    // Not a child: drawn first, behind the scene, and never takes input.
    m_Background.reset(new zq::gui::CImageWidget(zq::String<char, 88>(tmpl.GetValue("background").c_str()), Id(), 0, 0));
    // Sized here and again in SetScene, since this widget's SetSize override does not resize the
    // background.
    m_Background->SetSize(GetSize().x, GetSize().y);
    m_Background->GetImage().SetFlags(zq::graphics::CImage::FlagBoxImage | zq::graphics::CImage::FlagIntDest);

    // The template's "insets" child gives the margin around the scene, and SetScene adds it to the
    // scene's size.
    zq::gui::Insets<float> insets;
    const zq::core::CSettingsGroup& values = tmpl.GetChild("insets");
    values.ReadValue("left", insets.left);
    values.ReadValue("top", insets.top);
    values.ReadValue("right", insets.right);
    values.ReadValue("bottom", insets.bottom);
    SetInsets(insets);
}

// The widget becomes the scene's size plus the insets. For example, an 800x600 scene with insets
// left 10, top 20, right 10, bottom 30 gives an 820x650 widget with its scene origin at (10, 20).
// With a null scene the widget shrinks to the insets alone, and m_SceneOrigin keeps its last
// value.
void CSceneWidget::SetScene(CScene* scene)
{
    const zq::gui::Insets<float>& insets = GetInsets();
    Vector<float> extra(insets.left + insets.right, insets.top + insets.bottom);
    m_Scene.reset(scene);
    if (m_Scene) {
        m_SceneOrigin = Vector<float>(insets.left, insets.top);
        extra = extra + m_Scene->GetSize();
        // The widget is moved back by the origin so the scene lands at its own offset: a scene
        // offset of (100, 50) with origin (10, 20) puts the widget at (90, 30).
        if (m_Scene->ReadFlag(CScene::FlagSceneInNewWindow)) {
            const Vector<float> offset = m_Scene->GetOffset() - m_SceneOrigin;
            SetOffset(offset.x, offset.y);
        }
    }
    SetSize(extra.x, extra.y);
    if (m_Background)
        m_Background->SetSize(GetSize().x, GetSize().y);
}

std::string CSceneWidget::GetSceneId() const
{
    return m_Scene ? m_Scene->GetId() : std::string();
}

// Every resize repositions the close button; the background is sized separately.
void CSceneWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    UpdateCloseButtonPos();
}

void CSceneWidget::CloseChildScenes()
{
    CloseChildScenesWhere([](const CSceneWidget&) { return true; });
}

void CSceneWidget::CloseChildSceneById(const std::string& id)
{
    CloseChildScenesWhere([&id](const CSceneWidget& scene) { return scene.GetSceneId() == id; });
}

void CSceneWidget::CloseChildScenesWhere(const std::function<bool(const CSceneWidget&)>& accept)
{
    // Closing runs scripts, which may take children out, put others in or close children themselves
    // (a close run from a close handler): a child taken out or closed (by an earlier close, or
    // before) is not closed again, one put in waits for the next call.
    const zq::gui::CChildWalk walk(*this, zq::gui::CChildWalk::Kind::Close);
    for (zq::gui::CWidget* child : walk.Children()) {
        auto* scene = dynamic_cast<CSceneWidget*>(child);
        // The predicate runs last, so it only sees children still present and not yet dead.
        if (scene && walk.Visits(*child) && !scene->IsDead() && accept(*scene))
            scene->CloseScene();
    }
}

void CSceneWidget::CloseScene()
{
    // Set before the scripts run, so a CloseChildScenes call they make passes this widget over.
    // Without a level host, the widget is only marked dead.
    m_Dead = true;
    if (zq::lua::CLua* lua = LevelLua()) {
        mluabind::CallLuaFunction<void>(*lua, "quest.OnCloseScene", this);
        mluabind::CallLuaFunction<void>(*lua, "quest.OnLevelChanged");
    }
}

void CSceneWidget::OnChildAction(const char* action, zq::gui::CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    // The base handling always runs first. Only a "pressed" from this widget's own close button
    // (any letter case) goes further. The parent hears "close_button_pressed" before the scene
    // closes.
    if (!m_CloseButton || sender != m_CloseButton.get() || !action || strcasecmp(action, "pressed") != 0)
        return;
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("close_button_pressed", this);
    CloseScene();
}

void CSceneWidget::SetCloseButtonText(const std::string& text)
{
    m_CloseButtonText = text;
    if (!m_CloseButton)
        return;
    m_CloseButton->SetText(zq::misc::AnsiToWide(text));
    const Vector<float> preferred = m_CloseButton->GetPreferredSize();
    m_CloseButton->SetSize(preferred.x, preferred.y);
    UpdateCloseButtonPos();
}

// Example: with an 820x650 widget and a 100x30 button, the offset is (360, 624).
void CSceneWidget::UpdateCloseButtonPos()
{
    if (!m_CloseButton)
        return;
    const Vector<float>& size = GetSize();
    const Vector<float>& button = m_CloseButton->GetSize();
    // Centred, hanging 4 units below the bottom edge.
    m_CloseButton->SetOffset(size.x / 2 - button.x / 2, size.y - button.y + 4);
}

void CSceneWidget::DisableCloseButton(bool disable)
{
    if (!m_CloseButton)
        return;
    if (disable)
        m_CloseButton->AddFlags(FlagDisabled);
    else
        m_CloseButton->RemFlags(FlagDisabled);
}

zq::gui::CButtonWidget* CSceneWidget::GetCloseButton() const
{
    return m_CloseButton.get();
}

zq::gui::CImageWidget* CSceneWidget::GetBackground() const
{
    return m_Background.get();
}

void CSceneWidget::DoDraw(zq::graphics::CRenderer& renderer)
{
    if (m_Background)
        m_Background->Draw(renderer);
    if (m_Scene) {
        const Vector<float> size = m_Scene->GetSize();
        const zq::misc::Poly<4> area = zq::misc::Poly4FromRect(zq::misc::Rect<float>(0.0f, 0.0f, size.x, size.y));
        // The state is pushed so the translation and clip apply to the scene only; the children
        // drawn afterwards use the widget's own coordinates.
        renderer.PushState();
        renderer.ApplyMatrix(zq::misc::MatrixTranslation(m_SceneOrigin.x, m_SceneOrigin.y));
        renderer.SetClipPoly(area);
        // Black is filled first, so any part of the scene's rectangle that the scene leaves
        // undrawn shows black.
        renderer.RenderFilledPoly4(area, zq::graphics::Color(0xff000000u));
        m_Scene->DrawGame(&renderer);
        renderer.PopState();
    }
    CWidget::DoDraw(renderer);
}

void CSceneWidget::DoUpdate()
{
    if (m_Scene)
        m_Scene->UpdateGame();
}

CBaseSceneObject* CSceneWidget::HitTest(const Vector<float>& point) const
{
    if (!m_Scene)
        return nullptr;
    // Scene children are tried in list order and the first match wins, so an earlier child covers
    // later ones. Areas are tried only when no child matched.
    for (const auto& object : m_Scene->GetChilds())
        if (IsHitCandidate(*object) && object->IsContains(point))
            return object.get();
    // Hidden and removed areas still catch clicks; only disabled ones are passed over.
    for (const auto& area : m_Scene->GetAreas())
        if (!area->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable) && area->IsContains(point))
            return area.get();
    return nullptr;
}

bool CSceneWidget::OnMouseMove(const Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    // Child widgets see the move first, and a broadcast move stops after them. Otherwise the move
    // is always reported handled, hit or not.
    if (CBaseWidget::OnMouseMove(pos, modifiers, broadcast))
        return true;
    if (broadcast)
        return false;
    if (m_Scene) {
        // The conversion to int truncates toward zero before the point goes back to float for
        // HitTest.
        const Vector<int> local(static_cast<int>(pos.x - m_SceneOrigin.x), static_cast<int>(pos.y - m_SceneOrigin.y));
        // Held across the call: the enter and leave scripts it runs may end the level.
        const boost::intrusive_ptr<CLevel> level(m_Scene->GetParentLevel());
        if (CBaseSceneObject* hit = HitTest(Vector<float>(static_cast<float>(local.x), static_cast<float>(local.y)))) {
            if (level)
                level->UpdateFocusedObject(hit);
            return true;
        }
        if (pos.x <= GetSize().x && pos.y <= GetSize().y && level)
            level->UpdateFocusedObject(nullptr);
    }
    return true;
}

bool CSceneWidget::OnMouseDown(const Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // A press that no child takes is always consumed, whether or not it hits anything.
    if (CBaseWidget::OnMouseDown(pos, button, modifiers, broadcast))
        return true;
    HandleSceneClick(pos);
    return true;
}

bool CSceneWidget::OnMouseUp(const Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    if (CBaseWidget::OnMouseUp(pos, button, modifiers, broadcast))
        return true;
    // Releasing a dragged object over the scene counts as a click.
    if (CCursor::Instance().GetIsDrag())
        HandleSceneClick(pos);
    return true;
}

void CSceneWidget::HandleSceneClick(const Vector<int>& pos)
{
    // position is absolute (for the scripts) and local is relative to the scene (for HitTest). For
    // example, a widget at (90, 30) with origin (10, 20) and a click at (50, 40) gives position
    // (140, 70) and local (40, 20).
    const Vector<float> abs = GetAbsPos(false);
    const Vector<float> position(abs.x + static_cast<float>(pos.x), abs.y + static_cast<float>(pos.y));
    if (m_Scene) {
        const Vector<float> local(static_cast<float>(pos.x) - m_SceneOrigin.x, static_cast<float>(pos.y) - m_SceneOrigin.y);
        if (CBaseSceneObject* hit = HitTest(local)) {
            RunMouseCickScript(hit, position);
            return;
        }
    }
    // A miss, or a click with no scene, reports "wrong_click" unless a click thread is running.
    // The host is fetched again afterwards because "wrong_click" may end the level.
    zq::lua::CLua* lua = LevelLua();
    if (!lua || IsClickThread(*lua))
        return;
    mluabind::CallLuaFunction<void>(*lua, "wrong_click", position);
    if ((lua = LevelLua()))
        mluabind::CallLuaFunction<void>(*lua, "clear_cursor");
}

void CSceneWidget::RunMouseCickScript(CBaseSceneObject* object, const Vector<float>& position)
{
    zq::lua::CLua* lua = LevelLua();
    if (!lua || !object || IsClickThread(*lua))
        return;
    // The modify flag is cleared, dragging ends and the click position is stored before the object
    // script starts. If the flag still reads false once RunObjectScript returns, the click counts
    // as wrong.
    mluabind::CallLuaFunction<void>(*lua, "quest.SetModifyFlag", false);
    CCursor::Instance().SetIsDrag(false);
    mluabind::CallLuaFunction<void>(*lua, "quest.SetClickPos", position);
    // With both flags set, the generated function is wrapped in the click events and ends the
    // object's text with the wrong-item call.
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, object, true, true);
    // The script may have closed the level: ask the host again.
    if (!(lua = LevelLua()))
        return;
    if (!mluabind::CallLuaFunction<bool>(*lua, "quest.GetModifyFlag"))
        mluabind::CallLuaFunction<void>(*lua, "wrong_click", position);
    if ((lua = LevelLua()))
        mluabind::CallLuaFunction<void>(*lua, "clear_cursor");
}

void CSceneWidget::RunIventoryClickScript(CBaseSceneObject* object)
{
    // No wrong-item call is added here, so an object without script text, of its own or from its
    // group, runs nothing.
    RunObjectScript(CBaseSceneObject::ScriptInventoryClick, object, true, false);
}

void CSceneWidget::RunMouseEnterScript(CBaseSceneObject* object)
{
    zq::lua::CLua* lua = LevelLua();
    if (lua && !IsClickThread(*lua))
        RunObjectScript(CBaseSceneObject::ScriptMouseEnter, object, false, false);
}

void CSceneWidget::RunMouseLeaveScript(CBaseSceneObject* object)
{
    zq::lua::CLua* lua = LevelLua();
    if (lua && !IsClickThread(*lua))
        RunObjectScript(CBaseSceneObject::ScriptMouseLeave, object, false, false);
}

void CSceneWidget::RunObjectScript(int kind, CBaseSceneObject* object, bool events, bool wrongItem)
{
    zq::lua::CLua* lua = LevelLua();
    if (!lua || !object)
        return;
    const auto scriptKind = static_cast<CBaseSceneObject::Scripts>(kind);
    CSceneGroup* group = object->GetParentGroup();
    // A member of a disabled group runs no script, not even one of its own.
    if (group && group->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable))
        return;
    std::string text = object->GetLuaScript(scriptKind);
    CBaseSceneObject* owner = object;
    // An object without text of this kind falls back to its group's text; the group then owns the
    // cache entry and is passed as self.
    if (text.empty() && group) {
        text = group->GetLuaScript(scriptKind);
        owner = group;
    }
    // With wrongItem set, an object without text still goes on, so something runs for every click.
    if (text.empty() && !wrongItem)
        return;

    CObjectScriptCache& cache = CObjectScriptCache::Instance();
    // A cached name is reused without rebuilding, so a change to the script text is not seen until
    // ClearScriptCache.
    std::string name = cache.Find(owner, kind);
    if (name.empty()) {
        if (text.empty()) {
            // This name is not stored in the cache, so the lookup repeats on every call for such
            // an object.
            name = "empty_script_function";
        } else {
            name = cache.NextName();
            // For a name f, text T and both flags, the chunk reads "function f(self)",
            // "pre_click_event()", T, "wrone_item_click()", "post_click_event()", "end", one per
            // line.
            std::string chunk = "function " + name + "(self)\n";
            if (events)
                chunk += "pre_click_event()\n";
            chunk += text;
            if (wrongItem)
                chunk += "\nwrone_item_click()";
            if (events)
                chunk += "\npost_click_event()";
            chunk += "\nend";
            // A chunk that does not compile is remembered as the scripts' empty function, so it is
            // compiled and reported once, not at every click, and never names a missing function.
            if (!lua->Run(chunk)) {
                zq::diag::CLog::Instance().Print("qe", zq::diag::LogError,
                                                 "object \"%s\": script %d does not compile; empty_script_function runs",
                                                 owner->GetId().c_str(), kind);
                name = "empty_script_function";
            }
            cache.Store(owner, kind, name);
        }
    }

    // The function is defined in the level host but started from the thread manager's host. That
    // host is fetched again after quest.SetScriptObject in case the call replaced it.
    zq::lua::CLua* threads = CLuaThreadManager::Instance().GetLua();
    if (!threads)
        return;
    // Only the click kinds, which pass events, set the script object; enter and leave do not.
    if (events)
        mluabind::CallLuaFunction<void>(*threads, "quest.SetScriptObject", owner);
    if ((threads = CLuaThreadManager::Instance().GetLua()))
        mluabind::CallLuaFunction<void>(*threads, "CreateScript", name.c_str(), owner);
}

void CSceneWidget::ClearScriptCache()
{
    CObjectScriptCache::Instance().Clear();
}

} // namespace qe
