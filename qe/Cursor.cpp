/*
 * Keeps the game's cursor decoration as a lazily created, reference-counted singleton holding the
 * carried object, the object actually drawn for it, a pre-object image and the hint text.
 * SetCursorObject decides what is drawn and reduces a group to one of its states through
 * GroupStates. Draw reads the GUI cursor position on every call, draws the pre-object, then the
 * drawn object scaled to the configured width, then the hint placed by GetHintPos. ClearCursor
 * drops both objects and resets the hint settings only when asked.
 */
#include "qe/Cursor.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/Cursor.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/StringTable.h"
#include "qe/BaseSceneObject.h"
#include "qe/GroupStates.h"
#include "qe/SceneGroup.h"

namespace qe {

namespace {

// The singleton holds a reference of its own: scripts hold counted references to it too, and the
// last one to let go deletes it.
boost::intrusive_ptr<CCursor> g_Cursor;

} // namespace

CCursor& CCursor::Instance()
{
    if (!g_Cursor)
        g_Cursor.reset(new CCursor);
    return *g_Cursor;
}

// Only the global reference goes: a script still holding one keeps the object alive, and the next
// Instance call makes a fresh one.
void CCursor::DestroyInstance()
{
    g_Cursor.reset();
}

CCursor::~CCursor() = default;

void CCursor::ClearCursor(bool resetHints)
{
    // Both pointers are cleared because m_DrawnObject may be a state inside the group held by
    // m_CursorObject, and it would otherwise still be drawn.
    m_CursorObject.reset();
    m_DrawnObject.reset();
    if (resetHints) {
        m_DisableHints = false;
        m_ShowHints = true;
        m_HintText.clear();
    }
}

void CCursor::SetCursorObject(CBaseSceneObject* object)
{
    m_CursorObject = object;
    // Anything that is not a group is drawn as itself.
    const auto* group = dynamic_cast<const CSceneGroup*>(object);
    if (!group) {
        m_DrawnObject = object;
        return;
    }
    const GroupStates states(*group);
    if (!states.first)
        return;
    // "__cur" wins even when hidden, since only firstShown checks the hidden flag. For example, a
    // group with a hidden "__cur" and a shown "a" draws "__cur".
    if (states.cursor)
        m_DrawnObject = states.cursor;
    else if (states.inventory)
        m_DrawnObject = states.inventory;
    else if (states.firstShown)
        m_DrawnObject = states.firstShown;
    else
        m_DrawnObject = states.first;
}

void CCursor::SetHintText(const std::string& text, bool)
{
    m_HintText = zq::misc::CStringTable::Instance().FormatByStringsID(text);
}

void CCursor::SetPreObject(const std::string& textureName)
{
    m_PreObject.SetTexture(zq::String<char, 88>(textureName.c_str()), true);
}

void CCursor::SetHintFont(const std::string& fontName)
{
    m_HintFont = zq::core::CFontManager::Instance().GetItem(fontName.c_str());
}

zq::misc::Vector<float> CCursor::GetHintPos(const zq::misc::Vector<int>& pos, float textWidth) const
{
    // The hint sits at the pointer plus m_HintOffset. With pointer x 1000, offset 10, text width
    // 50 and a work area of 0 + 1024, x is 1010; 1060 passes the right edge, so x becomes 974. The
    // left edge is not clamped, so text wider than the area starts left of it.
    float x = static_cast<float>(pos.x) + m_HintOffset.x;
    const float right = m_WorkAreaOffset.x + m_WorkAreaSize.x;
    if (right < x + textWidth)
        x = right - textWidth;
    return zq::misc::Vector<float>(x, static_cast<float>(pos.y) + m_HintOffset.y);
}

void CCursor::Draw(zq::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    // The position comes from the GUI cursor singleton on each draw, so the decoration follows the
    // mouse without being told.
    const zq::misc::Vector<int> pos = zq::gui::CCursor::Instance().GetPosition();
    if (m_DrawnObject)
        DrawObject(renderer, pos);
    // All three must hold: hints shown, a font found, hints not disabled. An empty text still goes
    // through with width 0.
    if (m_ShowHints && m_HintFont && !m_DisableHints) {
        const float width = static_cast<float>(m_HintFont->GetStringWidth(m_HintText));
        const zq::misc::Vector<float> at = GetHintPos(pos, width);
        renderer->RenderString(m_HintFont, m_HintText, at.x, at.y, -1, -1, 1.0f,
                               zq::graphics::Color(0xFFFFFFFFu), zq::graphics::Color(0u));
    }
}

void CCursor::DrawObject(zq::graphics::CRenderer* renderer, const zq::misc::Vector<int>& pos) const
{
    // The pre-object is drawn unscaled at the pointer plus its own offset. It has its own push/pop
    // so its translation does not reach the carried object's transform.
    renderer->PushState();
    renderer->ApplyMatrix(zq::misc::MatrixTranslation(static_cast<float>(pos.x) + m_PreObjectOffset.x,
                                                      static_cast<float>(pos.y) + m_PreObjectOffset.y));
    m_PreObject.Draw(*renderer);
    renderer->PopState();

    // An object with no width cannot be scaled to the cursor's width: it is not drawn.
    const float width = m_DrawnObject->GetSize().x;
    if (width == 0.0f)
        return;
    // This is a uniform scale to the configured width. For example, m_ObjectWidth 100 and an
    // object 200 wide give s = 0.5 on both axes, keeping the aspect ratio.
    const float s = m_ObjectWidth / width;
    const float px = static_cast<float>(pos.x) + m_ObjectOffset.x;
    const float py = static_cast<float>(pos.y) + m_ObjectOffset.y;
    renderer->PushState();
    // The rotation uses the object's own angle about the anchor (px, py). The object is then moved
    // to that anchor and scaled.
    renderer->ApplyMatrix(zq::misc::MatrixRotation(m_DrawnObject->GetAngle(), px, py));
    renderer->ApplyMatrix(zq::misc::MatrixTranslation(px, py));
    renderer->ApplyMatrix(zq::misc::MatrixScale(s, s));
    m_DrawnObject->Draw(renderer);
    renderer->PopState();
}

} // namespace qe
