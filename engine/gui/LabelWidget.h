#pragma once

#include "engine/graphics/Color.h"
#include "engine/gui/Widget.h"
#include "engine/misc/EnumRange.h"
#include "engine/misc/LocalString.h"
#include "engine/misc/Rect.h"

#include <cstdint>
#include <string>

namespace zq::graphics {
class CFont;
}

namespace zq::gui {

enum JustificationH : int { JustifyLeft = -1, JustifyCenterH = 0, JustifyRight = 1 };
enum JustificationV : int { JustifyTop = -1, JustifyCenterV = 0, JustifyBottom = 1 };
constexpr misc::EnumRange EnumRangeOf(JustificationH)
{
    return misc::EnumRun(JustifyLeft, JustifyRight);
}
constexpr misc::EnumRange EnumRangeOf(JustificationV)
{
    return misc::EnumRun(JustifyTop, JustifyBottom);
}

// One localised text in one font, aligned inside the widget less its insets, optionally wrapped at
// words, underlined, framed and scaled. Without a font it draws only its children.
class CLabelWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CLabelWidget>;

    // Text-render flags the label sets.
    static constexpr uint32_t FlagLeft = 32;
    static constexpr uint32_t FlagCenterH = 64;
    static constexpr uint32_t FlagRight = 128;
    static constexpr uint32_t FlagTop = 256;
    static constexpr uint32_t FlagCenterV = 512;
    static constexpr uint32_t FlagBottom = 1024;
    static constexpr uint32_t FlagWordBreak = 8;
    static constexpr uint32_t FlagUnderline = 4096;

    CLabelWidget();
    CLabelWidget(graphics::CFont* font, const std::wstring& text, const Id& id, unsigned layer, int broadcastMask);
    ~CLabelWidget() override;

    // Changes neither size nor layout: callers that want the label to fit call ResizeToFitText.
    void SetText(const std::wstring& text) { m_Text = text; }
    const std::wstring& GetText() const { return m_Text.GetText(); }
    void SetFont(graphics::CFont* font) { m_Font = font; }
    graphics::CFont* GetFont() const { return m_Font; }
    // Another value than -1, 0 or 1 sets no bit for that axis.
    void SetJustifications(JustificationH h, JustificationV v);
    uint32_t GetJustification() const { return m_Justification; }
    // Clamped to [0.1, 100].
    void SetFontScale(float scale);
    float GetFontScale() const { return m_FontScale; }
    void SetWordBreak(bool wordBreak) { m_WordBreak = wordBreak; }
    bool GetWordBreak() const { return m_WordBreak; }
    void SetTextFrame(bool frame) { m_Frame = frame; }
    void SetBackgroundColor(const graphics::Color& color) { m_BackgroundColor = color; }
    void SetUnderline(bool underline) { m_Underline = underline; }
    bool GetUnderline() const { return m_Underline; }
    // Shows the text, or as much of it as a label of the size (insets included) shows: the lines
    // that fit its height, without word break each no wider than it, cut with "…" (see
    // CTextRender::FitText). True when it was cut. The label's size does not change.
    bool FitText(const std::wstring& text, float width, float height);
    // Sizes the label to its text; unless exact, it only grows.
    void ResizeToFitText(bool exact);

    // The text's size in the text box plus the insets; 0 by 0 without a font. The font scale is
    // not applied.
    misc::Vector<float> GetPreferredSize() const override;
    void DoDraw(graphics::CRenderer& renderer) override;
    // Sets the font-scale matrix as the widget's transform, every frame.
    void DoUpdate() override;

    // The widget rectangle less the insets.
    misc::Rect<int> GetTextBox() const;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    misc::CLocalString m_Text;
    graphics::CFont* m_Font = nullptr; // not owned: fonts live in the font manager
    graphics::Color m_BackgroundColor = graphics::Color(0u);
    uint32_t m_Justification = 0;
    float m_FontScale = 1.0f;
    bool m_WordBreak = false;
    bool m_Frame = false;
    bool m_Underline = false;
};

} // namespace zq::gui
