#pragma once

#include "engine/graphics/Image.h"
#include "engine/misc/RefCountedObj.h"
#include "engine/misc/Vector.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace zq::graphics {
class CFont;
class CRenderer;
} // namespace zq::graphics

namespace qe {

class CBaseSceneObject;

// The game's cursor decoration: the object the player carries with the mouse, an image drawn
// before it and the hint text beside the pointer. Scripts set it up and draw it; the engine only
// reads and clears the drag flag.
class CCursor : public zq::misc::CRefCountedObj {
public:
    // The game's own is created on first use; scripts may make others of their own.
    static CCursor& Instance();
    static void DestroyInstance();

    CCursor() = default;
    ~CCursor() override;

    // Pre-object, carried object and hint at the GUI cursor's position.
    void Draw(zq::graphics::CRenderer* renderer) const;
    // Drops the carried object; with resetHints the hint is emptied and hints are wanted again.
    void ClearCursor(bool resetHints);
    // A group is drawn by one of its states: "__cur", else "__inv", else the first shown, else the
    // first; a group without states keeps the look drawn so far.
    void SetCursorObject(CBaseSceneObject* object);
    CBaseSceneObject* GetCursorObject() { return m_CursorObject.get(); }

    void SetWorkAreaSize(const zq::misc::Vector<float>& size) { m_WorkAreaSize = size; }
    void SetWorkAreaOffset(const zq::misc::Vector<float>& offset) { m_WorkAreaOffset = offset; }
    void SetIsDrag(bool drag) { m_IsDrag = drag; }
    bool GetIsDrag() const { return m_IsDrag; }
    void SetShowHints(bool show) { m_ShowHints = show; }
    bool GetShowHints() const { return m_ShowHints; }
    void SetHintOffset(const zq::misc::Vector<float>& offset) { m_HintOffset = offset; }
    zq::misc::Vector<float> GetHintOffset() const { return m_HintOffset; }
    // The text with its string ids resolved ("$12" becomes string 12, "$$" a dollar sign); the flag is
    // not used.
    void SetHintText(const std::string& text, bool show);
    std::wstring GetHintText() const { return m_HintText; }
    // Kept for scripts; the drawing does not scale by it.
    void SetCursorObjectScale(const zq::misc::Vector<float>& scale) { m_CursorObjectScale = scale; }
    void SetObjectOffset(const zq::misc::Vector<float>& offset) { m_ObjectOffset = offset; }
    void SetPreObjectOffset(const zq::misc::Vector<float>& offset) { m_PreObjectOffset = offset; }
    void SetPreObject(const std::string& textureName);
    void SetObjectWidth(float width) { m_ObjectWidth = width; }
    // Null (no hint drawn) when no font has the name.
    void SetHintFont(const std::string& fontName);
    void SetDisableHints(bool disable) { m_DisableHints = disable; }
    bool GetDisableHints() const { return m_DisableHints; }

    // Where a hint of that width starts for a pointer at pos: beside the pointer, pushed left so it
    // ends inside the work area; never moved vertically.
    zq::misc::Vector<float> GetHintPos(const zq::misc::Vector<int>& pos, float textWidth) const;

private:
    void DrawObject(zq::graphics::CRenderer* renderer, const zq::misc::Vector<int>& pos) const;

    boost::intrusive_ptr<CBaseSceneObject> m_CursorObject;
    boost::intrusive_ptr<CBaseSceneObject> m_DrawnObject;
    zq::misc::Vector<float> m_WorkAreaSize{1024.0f, 768.0f};
    zq::misc::Vector<float> m_WorkAreaOffset{0.0f, 0.0f};
    zq::misc::Vector<float> m_HintOffset{10.0f, 10.0f};
    bool m_IsDrag = false;
    bool m_ShowHints = true;
    bool m_DisableHints = false;
    std::wstring m_HintText;
    zq::graphics::CFont* m_HintFont = nullptr;
    zq::misc::Vector<float> m_CursorObjectScale{1.0f, 1.0f};
    zq::misc::Vector<float> m_ObjectOffset{0.0f, 0.0f};
    zq::misc::Vector<float> m_PreObjectOffset{0.0f, 0.0f};
    zq::graphics::CImage m_PreObject;
    float m_ObjectWidth = 100.0f;
};

} // namespace qe
