#pragma once

#include "engine/anim/ClipObject.h"
#include "engine/misc/Location.h"
#include "engine/misc/Rect.h"

#include <string>

namespace zq::graphics {
class CFont;
class CTexture;
} // namespace zq::graphics

namespace zq::misc::anim {

// A clip object showing a localizable text in a font, laid out inside a bounds box over an
// optional nine-slice background, and stretched onto its contour. When the text changes, the box
// grows to fit it, and the contour and key points grow with it about the edge or centre the text
// flags choose.
class CTextObject : public CClipObject
{
public:
    enum TextFlags : uint32_t
    {
        TextLeft = 0x0001,
        TextCenter = 0x0002,
        TextRight = 0x0004,
        TextTop = 0x0008,
        TextMiddle = 0x0010,
        TextBottom = 0x0020,
        GrowRight = 0x0040,
        GrowHorizontally = 0x0080,
        GrowLeft = 0x0100,
        GrowDown = 0x0200,
        GrowVertically = 0x0400,
        GrowUp = 0x0800,
        WordWrap = 0x1000,
    };
    // Word wrap, growth about both centres, middle and centre alignment.
    static constexpr uint32_t kDefaultTextFlags = 0x1492;

    struct Insets
    {
        float left = 5, top = 5, right = 5, bottom = 5;
    };

    CTextObject() = default;
    CTextObject(const CTextObject& other) = default;

    void Draw(graphics::CRenderer* renderer) const override;
    Vector<float> GetPos() const override { return m_Placement.position; }
    void DoSetPos(const Vector<float>& pos) override { m_Placement.position = pos; }
    void SetPoly(const Poly<4>& poly) override { m_Placement.contour = poly; }
    Poly<4> GetPoly() const override { return m_Placement.contour; }
    // The contour takes the bounds' size.
    void ResetPoly() override;
    void SetAngle(float angle) override { m_Placement.angle = angle; }
    float GetAngle() const override { return m_Placement.angle; }
    void SetColor(const graphics::Color& color) override { m_Color = color; }
    graphics::Color GetColor() const override { return m_Color; }
    void SetAdditiveBlend(bool additive) override { m_AdditiveBlend = additive; }
    bool IsAdditiveBlend() const override { return m_AdditiveBlend; }
    uint32_t GetFlipFlags() const override { return m_FlipFlags; }
    void SetFlipFlags(uint32_t flags) override { m_FlipFlags = flags; }
    uint32_t GetCustomFlags() const override { return 0; }
    void SetCustomFlags(uint32_t) override {}
    Location GetLocation() const override { return m_Placement; }
    void Load(const ClipObjectBase* description, LoadPathHelper* paths) override;
    const char* GetType() const override { return "text"; }
    CClipObject* Clone() const override { return new CTextObject(*this); }

    // Narrow texts are kept as the source; both are formatted through the string table.
    void SetText(const std::string& text);
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_DisplayText; }
    const std::string& GetTextSource() const { return m_TextSource; }
    // A name with no font keeps the current font.
    void SetFont(const char* name);
    void SetFont(graphics::CFont* font) { m_Font = font; }
    graphics::CFont* GetFont() const { return m_Font; }
    String<char, 88> GetFontId() const;
    // Stored even when no texture has that name.
    void SetBackground(const char* name);
    void SetBackground(graphics::CTexture* texture) { m_Background = texture; }
    graphics::CTexture* GetBackground() const { return m_Background; }
    String<char, 88> GetBackgroundId() const;
    void SetBackgroundColor(const graphics::Color& color) { m_BackgroundColor = color; }
    const graphics::Color& GetBackgroundColor() const { return m_BackgroundColor; }
    // With rescale the contour and the key points follow the change of size.
    void SetBounds(const Rect<float>& bounds, bool rescale);
    const Rect<float>& GetBounds() const { return m_Bounds; }
    void SetInsets(const Insets& insets) { m_Insets = insets; }
    const Insets& GetInsets() const { return m_Insets; }
    void SetTextFlags(uint32_t flags) { m_TextFlags = flags; }
    uint32_t GetTextFlags() const { return m_TextFlags; }
    void AddTextFlags(uint32_t flags) { m_TextFlags |= flags; }
    void RemTextFlags(uint32_t flags) { m_TextFlags &= ~flags; }
    // The text layout's flags for the object's text flags.
    uint32_t GetRenderFlags() const;

    // Resizes the placement by the factors, keeping the edge or centre the flags fix.
    static void ResizeLocation(Location& location, float sx, float sy, uint32_t flags);

private:
    // Grows the bounds to fit the text; never shrinks them.
    void UpdateBounds();

    Location m_Placement;
    graphics::Color m_Color;
    bool m_AdditiveBlend = false;
    uint32_t m_FlipFlags = 0;
    graphics::CFont* m_Font = nullptr;
    std::string m_TextSource;
    std::wstring m_DisplayText;
    uint32_t m_TextFlags = kDefaultTextFlags;
    Rect<float> m_Bounds;
    Insets m_Insets;
    graphics::CTexture* m_Background = nullptr;
    graphics::Color m_BackgroundColor;
};

} // namespace zq::misc::anim
