/*
 * Gives scene objects their defaults: zero placement, white colour and setters that do nothing
 * until a subclass overrides them. Flags, id, hint and scripts are stored here. Drawing enters
 * through DrawGame or DoDrawForEditor, each of which saves the renderer state, then passes through
 * DrawTransformed to place the object and ends in the subclass's Draw. Save and Load use the same
 * attribute names, and stateOnly limits both to object flags, id and hint.
 */
#include "qe/BaseSceneObject.h"

#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Rect.h"
#include "engine/misc/XmlElement.h"
#include "qe/ObjectScriptCache.h"
#include "qe/SceneGroup.h"

namespace qe {

using zq::graphics::Color;
using zq::graphics::CRenderer;
using zq::misc::Vector;

namespace {

// Attribute names of the four script slots, in the order of Scripts.
const char* const kScriptKeys[CBaseSceneObject::ScriptCount] = {"s1", "s2", "s3", "s4"};

bool IsScriptIndex(CBaseSceneObject::Scripts index)
{
    return index >= 0 && index < CBaseSceneObject::ScriptCount;
}

// An absent or empty value reads as 0.
int ReadInt(const zq::core::CSettingsGroup& group, const char* key)
{
    // The text is checked before conversion, so an absent key and an empty one both give 0 without
    // parsing.
    const std::string& text = group.GetValue(zq::core::CSettingsGroup::Name(key));
    if (text.empty())
        return 0;
    return group.GetValueAs<int>(zq::core::CSettingsGroup::Name(key));
}

} // namespace

CBaseSceneObject::~CBaseSceneObject()
{
    // The address may be reused by a new object, which must not inherit this one's functions.
    CObjectScriptCache::Instance().Forget(this);
}

bool CBaseSceneObject::IsSelected() const
{
    return ReadFlag(FlagSelected);
}

void CBaseSceneObject::SetSelected(bool selected)
{
    if (selected)
        RaiseFlag(FlagSelected);
    else
        ClearFlag(FlagSelected);
}

std::string CBaseSceneObject::GetId() const
{
    return m_Id;
}

Vector<float> CBaseSceneObject::GetPos() const
{
    return Vector<float>(0.0f, 0.0f);
}

Vector<float> CBaseSceneObject::GetSize() const
{
    return Vector<float>(0.0f, 0.0f);
}

float CBaseSceneObject::GetAngle() const
{
    return 0.0f;
}

Color CBaseSceneObject::GetColor() const
{
    return Color(255, 255, 255, 255);
}

std::string CBaseSceneObject::GetHint() const
{
    return m_Hint;
}

void CBaseSceneObject::SetId(std::string id)
{
    m_Id = std::move(id);
}

void CBaseSceneObject::SetPos(Vector<float>)
{
}

void CBaseSceneObject::SetSize(Vector<float>)
{
}

void CBaseSceneObject::SetAngle(float)
{
}

void CBaseSceneObject::SetColor(Color)
{
}

void CBaseSceneObject::SetHint(std::string hint)
{
    m_Hint = std::move(hint);
}

void CBaseSceneObject::Update()
{
}

void CBaseSceneObject::Draw(CRenderer*) const
{
}

void CBaseSceneObject::DrawTransformed(CRenderer* renderer) const
{
    if (!renderer)
        return;
    const Vector<float> p = GetPos();
    // The rotation turns about the position and the translation moves the local origin there. Draw
    // therefore works around (0,0).
    renderer->ApplyMatrix(zq::misc::MatrixRotation(GetAngle(), p.x, p.y));
    renderer->ApplyMatrix(zq::misc::MatrixTranslation(p.x, p.y));
    Draw(renderer);
}

void CBaseSceneObject::DrawGame(CRenderer* renderer) const
{
    if (!renderer)
        return;
    renderer->PushState();
    Color c = GetColor();
    // A factor of -1 means no alpha effect is running. Otherwise the colour's alpha is scaled,
    // e.g. 255 with factor 0.5 gives 127.
    if (m_AlphaFactor > -1.0f)
        c.a = static_cast<int16_t>(static_cast<int>(c.a * m_AlphaFactor));
    // Multiplied into the renderer's current colour rather than replacing it, so an enclosing tint
    // still applies.
    renderer->SetColor(renderer->GetColor() * c);
    DrawTransformed(renderer);
    renderer->PopState();
}

void CBaseSceneObject::DrawPlacedForEditor(CRenderer* renderer, const Color& color) const
{
    // Unlike DrawGame, this colour replaces the renderer's colour and no alpha factor is applied.
    renderer->PushState();
    renderer->SetColor(color);
    DrawTransformed(renderer);
    renderer->PopState();
}

void CBaseSceneObject::DrawSelectionFrame(CRenderer* renderer) const
{
    const Color white(255, 255, 255, 255);
    const Vector<float> p = GetPos();
    // The corners form the unrotated rectangle around the position; the renderer applies the
    // rotation.
    const Vector<float> half = GetSize() / 2.0f;
    const Vector<float> topLeft(p.x - half.x, p.y - half.y);
    const Vector<float> topRight(p.x + half.x, p.y - half.y);
    const Vector<float> bottomRight(p.x + half.x, p.y + half.y);
    const Vector<float> bottomLeft(p.x - half.x, p.y + half.y);
    // Set outside the push, so the white stays after PopState. The push and pop in DoDrawForEditor
    // undo it.
    renderer->SetColor(white);
    renderer->PushState();
    renderer->ApplyMatrix(zq::misc::MatrixRotation(GetAngle(), p.x, p.y));
    renderer->RenderLine(topLeft, topRight, white);
    renderer->RenderLine(topRight, bottomRight, white);
    renderer->RenderLine(bottomRight, bottomLeft, white);
    renderer->RenderLine(bottomLeft, topLeft, white);
    renderer->PopState();
}

void CBaseSceneObject::DoDrawForEditor(CRenderer* renderer) const
{
    if (!renderer)
        return;
    renderer->PushState();
    const Color c = GetColor();
    const bool selected = ReadFlag(FlagSelected);
    // Hidden either by its own flag or by its direct group.
    if (!ReadFlag(FlagInvisible) && IsParentGroupVisible()) {
        DrawPlacedForEditor(renderer, c);
    } else if (selected) {
        // Hidden but selected: shown faintly so the editor can still see what it holds.
        Color faint = c;
        faint.a = 100;
        DrawPlacedForEditor(renderer, faint);
    }
    // Areas draw their own outline.
    if (selected && !HasOwnOutline())
        DrawSelectionFrame(renderer);
    renderer->PopState();
}

bool CBaseSceneObject::HasOwnOutline() const
{
    return false;
}

void CBaseSceneObject::RaiseFlag(Flags mask)
{
    if (!ReadFlag(mask))
        m_Flags |= mask;
}

void CBaseSceneObject::ClearFlag(Flags mask)
{
    if (ReadFlag(mask))
        m_Flags &= ~static_cast<int>(mask);
}

bool CBaseSceneObject::ReadFlag(Flags mask) const
{
    return (m_Flags & mask) != 0;
}

int CBaseSceneObject::GetFlags() const
{
    return m_Flags;
}

void CBaseSceneObject::SetFlags(int flags)
{
    m_Flags = flags;
}

void CBaseSceneObject::RaiseObjectFlag(SceneObjectFlags mask)
{
    if (!ReadObjectFlag(mask))
        m_ObjectFlags |= mask;
}

void CBaseSceneObject::ClearObjectFlag(SceneObjectFlags mask)
{
    if (ReadObjectFlag(mask))
        m_ObjectFlags &= ~static_cast<int>(mask);
}

bool CBaseSceneObject::ReadObjectFlag(SceneObjectFlags mask) const
{
    return (m_ObjectFlags & mask) != 0;
}

int CBaseSceneObject::GetObjectFlags() const
{
    return m_ObjectFlags;
}

void CBaseSceneObject::SetObjectFlags(int flags)
{
    m_ObjectFlags = flags;
}

int CBaseSceneObject::GetType() const
{
    return ObjectType;
}

bool CBaseSceneObject::IsContains(Vector<float>)
{
    return false;
}

void CBaseSceneObject::Save(zq::misc::CXmlElement& element, bool stateOnly)
{
    element.Attr("object_flags", GetObjectFlags());
    // Escaped so that any id or hint reads back unchanged.
    element.AttrEscaped("id", GetId());
    element.AttrEscaped("hint", GetHint());
    if (stateOnly)
        return;
    // Selection is an editor-only state and is never written; Load clears it as well.
    element.Attr("editor_flags", GetFlags() & ~static_cast<int>(FlagSelected));
    for (int i = 0; i < ScriptCount; ++i)
        element.AttrEscaped(kScriptKeys[i], m_Scripts[i]);
}

void CBaseSceneObject::Load(zq::core::CSettingsGroup* group, bool stateOnly)
{
    if (!group)
        return;
    using Name = zq::core::CSettingsGroup::Name;
    // Object flags, id and hint are read in both modes, matching Save.
    SetObjectFlags(ReadInt(*group, "object_flags"));
    SetId(group->GetValue(Name("id")));
    SetHint(group->GetValue(Name("hint")));
    if (stateOnly)
        return;
    SetFlags(ReadInt(*group, "editor_flags"));
    // Cleared even when the file carries the bit, so loading never selects an object.
    ClearFlag(FlagSelected);
    for (int i = 0; i < ScriptCount; ++i) {
        std::string text;
        // A key that is absent leaves that slot's current text, so a partial record does not erase
        // scripts.
        if (group->ReadValue(Name(kScriptKeys[i]), text))
            m_Scripts[i] = text;
    }
}

CSceneGroup* CBaseSceneObject::GetParentGroup() const
{
    return m_ParentGroup.Get();
}

void CBaseSceneObject::SetParentGroup(CSceneGroup* group)
{
    m_ParentGroup.Set(group);
}

bool CBaseSceneObject::IsParentGroupVisible() const
{
    const CSceneGroup* group = GetParentGroup();
    // A null link, including one to a destroyed group, counts as visible.
    return !group || !group->ReadFlag(FlagInvisible);
}

zq::misc::Poly<4> CBaseSceneObject::GetPoly() const
{
    const Vector<float> p = GetPos();
    const Vector<float> half = GetSize() / 2.0f;
    zq::misc::Poly<4> poly = zq::misc::Poly4FromRect(zq::misc::Rect<float>(p - half, p + half));
    // The rectangle around the position, turned about that same point. For example, size 10x4 at
    // (50,50) with no angle spans (45,48) to (55,52).
    return poly * zq::misc::MatrixRotation(GetAngle(), p.x, p.y);
}

std::string CBaseSceneObject::GetLuaScript(Scripts index) const
{
    if (!IsScriptIndex(index))
        return std::string();
    return m_Scripts[index];
}

void CBaseSceneObject::SetLuaScript(std::string text, Scripts index)
{
    if (IsScriptIndex(index))
        m_Scripts[index] = std::move(text);
}

} // namespace qe
