#pragma once

#include "engine/graphics/Color.h"
#include "engine/graphics/FontImage.h"
#include "engine/graphics/Vertex.h"
#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zq::platform::gfx {
class CGfxTexture;
}

namespace zq::graphics {

class CFont;
class CRenderer;
class CRenderState;

// Lays wide text out in a box with a bitmap font. One walk over the text breaks it into lines,
// aligns each line and moves a pen over the glyphs with kerning; the walk modules that are active
// for the call act on what it finds: draw the glyphs, the selection, underlines and strikethroughs,
// measure the text, find a character's rectangle or the character under a point.
//
// Pen positions given to the modules are relative to the box's top-left corner. The context and
// the modules are reused by every call: main thread only, and calls must not nest.
class CTextRender {
public:
    enum Flags : uint32_t {
        // Measuring: no alignment, no word wrap.
        TextMeasure = 0x0001,
        // Wrapping modes without word wrap; they only take part in the validation.
        TextWrapModeA = 0x0002,
        TextWrapModeB = 0x0004,
        TextWordWrap = 0x0008,
        TextLeft = 0x0020,
        TextCenter = 0x0040,
        TextRight = 0x0080,
        TextTop = 0x0100,
        TextMiddle = 0x0200,
        TextBottom = 0x0400,
        TextJustify = 0x0800,
        TextUnderline = 0x1000,
        TextStrikethrough = 0x2000,
    };

    static constexpr uint32_t kHorizontalFlags = TextLeft | TextCenter | TextRight | TextJustify;
    static constexpr uint32_t kVerticalFlags = TextTop | TextMiddle | TextBottom;
    static constexpr uint32_t kAlignFlags = 0x0FE0;
    static constexpr uint32_t kMaxActiveModules = 8;

    // What one call walks; reset to zero by every call.
    struct WalkContext {
        const CFont* font;
        const wchar_t* text;
        uint32_t length;
        const misc::Rect<int>* box;
        uint32_t flags;
        const Color* textColor;
        const Color* backgroundColor;
        const Color* selectedTextColor;
        const Color* selectionColor;
        int32_t selectionStart; // inclusive; -1 for none
        int32_t selectionEnd;
        float lineHeight; // PixHeight with the top and bottom padding
        // Where the drawing modules draw; null when the call only measures.
        const CRenderer* renderer;
        CRenderState* state;
    };

    // One character the pen reaches: its code, its index in the text, the pen (y is the line's
    // top) and its glyph (an all-zero one for a newline the font has no glyph for).
    struct CharRecord {
        uint32_t code;
        int32_t index;
        int x;
        int y;
        const FontGlyph* glyph;
    };

    // A visitor of the walk. Each event returns false to stop the walk; End is called on every
    // active module however the walk ends.
    class WalkModule {
    public:
        virtual ~WalkModule() = default;
        virtual bool OnBegin(const WalkContext& context);
        virtual bool OnBeforeLine(const WalkContext& context, int line, int y);
        virtual bool OnLine(const WalkContext& context, int line, int y, int x, int width);
        virtual bool OnGlyph(const WalkContext& context, const CharRecord& record);
        virtual bool OnEnd(const WalkContext& context);
    };

    // Collects the glyph quads during the walk and draws them at its end, after everything the
    // other modules drew line by line (backgrounds, selections, lines).
    class WalkModuleNormalRender : public WalkModule {
    public:
        bool OnBegin(const WalkContext& context) override;
        bool OnLine(const WalkContext& context, int line, int y, int x, int width) override;
        bool OnGlyph(const WalkContext& context, const CharRecord& record) override;
        bool OnEnd(const WalkContext& context) override;

    private:
        // Keeps its capacity between calls.
        std::vector<Vertex> m_Vertices;
        uint32_t m_NormalColor = 0;
        uint32_t m_SelectedColor = 0;
        platform::gfx::CGfxTexture* m_Texture = nullptr;
    };

    // Fills the selected characters' cells with the selection colour, one rectangle per run of
    // selected characters on a line.
    class WalkModuleSelectionRender : public WalkModule {
    public:
        bool OnBegin(const WalkContext& context) override;
        bool OnLine(const WalkContext& context, int line, int y, int x, int width) override;
        bool OnGlyph(const WalkContext& context, const CharRecord& record) override;
        bool OnEnd(const WalkContext& context) override;

    private:
        void DrawPending(const WalkContext& context);

        bool m_Pending = false;
        misc::Rect<float> m_Rect;
    };

    class WalkModuleCharPosCalculator : public WalkModule {
    public:
        void Reset(int32_t index);
        bool OnGlyph(const WalkContext& context, const CharRecord& record) override;
        const misc::Rect<int>& GetResult() const { return m_Result; }
        // Whether the walk reached the character or one after it.
        bool IsReached() const { return m_Reached; }

    private:
        int32_t m_Index = 0;
        bool m_Reached = false;
        misc::Rect<int> m_Result;
    };

    class WalkModuleHitTester : public WalkModule {
    public:
        void Reset(const misc::Vector<int>& point, bool exact);
        bool OnGlyph(const WalkContext& context, const CharRecord& record) override;
        int32_t GetIndex() const { return m_Index; }
        bool IsLeftHalf() const { return m_LeftHalf; }
        bool IsUpperHalf() const { return m_UpperHalf; }

    private:
        misc::Vector<int> m_Point;
        bool m_Exact = false;
        int32_t m_Index = -1;
        bool m_LeftHalf = false;
        bool m_UpperHalf = false;
        int m_BestDistance = 0;
    };

    class WalkModuleTextSizeCalculator : public WalkModule {
    public:
        void Reset() { m_Size = misc::Vector<int>(0, 0); }
        bool OnLine(const WalkContext& context, int line, int y, int x, int width) override;
        const misc::Vector<int>& GetSize() const { return m_Size; }

    private:
        misc::Vector<int> m_Size;
    };

    class WalkModuleUnderlineRender : public WalkModule {
    public:
        bool OnLine(const WalkContext& context, int line, int y, int x, int width) override;
    };

    class WalkModuleStrikethroughRender : public WalkModule {
    public:
        bool OnLine(const WalkContext& context, int line, int y, int x, int width) override;
    };

    CTextRender() = default;
    CTextRender(const CTextRender&) = delete;
    CTextRender& operator=(const CTextRender&) = delete;

    // A length of 0 stands for the whole NUL-terminated text; a longer one ends at the text's NUL.
    // Every call returns false (logged) for a null text or contradicting flags, and false for a
    // null font.

    // Draws the text through the renderer: the selection (when its colour is not 0), the glyphs
    // with the line backgrounds, then underlines and strikethroughs as the flags ask.
    bool RenderText(const CRenderer& renderer, CRenderState& state, const CFont* font, const wchar_t* text,
                    const misc::Rect<int>& box, uint32_t flags, uint32_t length, const Color& color,
                    const Color& background, const Color& selectedColor, const Color& selection,
                    int32_t selectionStart, int32_t selectionEnd);
    // The cell of the character at the index (the next one with a glyph when it has none); for
    // empty text the box's corner with size 0 and true. False for an index past the text, and for
    // characters without a glyph up to the end of the text, which have no cell.
    bool GetCharRect(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                     uint32_t length, int32_t index, misc::Rect<int>& result);
    // The cell of the last character that has one (a glyph, or a line break); the box's corner with
    // size 0 when none has. One walk, whatever the characters without a glyph at the end.
    bool GetLastCharRect(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                         uint32_t length, misc::Rect<int>& result);
    // The character under a point relative to the box, or with exact false the nearest one on the
    // point's line; index -1 when there is none.
    bool HitTest(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                 uint32_t length, const misc::Vector<int>& point, bool exact, int32_t& index, bool& leftHalf,
                 bool& upperHalf);
    // The size of the text laid out without alignment or word wrap.
    bool CalcTextSize(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                      uint32_t length, misc::Vector<int>& size);

    // The text as it fits the box laid out with the flags: the lines whose cells fit the box's height
    // (at least one), and without word wrap each line no wider than the box. Where the text is cut
    // it ends in "…" ("..." in a font without it) within the box's width, after its last whole
    // character and without the blanks before the cut. The text unchanged when it fits. One walk
    // over the lines shown, so a text costs about what it shows.
    bool FitText(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                 uint32_t length, std::wstring& result);

private:
    enum LineEnd { LineBreak = 1, LineTextEnd = 2 };

    struct LineMeasure {
        int width = 0;
        uint32_t count = 0; // characters, the newline or the whitespace the line broke at included
        int whitespace = 0;
        LineEnd kind = LineTextEnd;
    };

    // Resets the context and the active list, validates the flags and fills the context.
    bool Prepare(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                 uint32_t length);
    void Activate(WalkModule& module);
    LineMeasure MeasureLine(uint32_t from) const;
    int MeasureWidth(uint32_t from, uint32_t count) const;
    // The longest start of the characters [from, to) that, followed by the ellipsis, is at most
    // `room` wide (below it with `below`), its trailing blanks left out: the count of characters.
    uint32_t FitLine(uint32_t from, uint32_t to, const std::wstring& ellipsis, int room, bool below) const;
    void Walk();
    bool WalkLines();

    WalkContext m_Context{};
    WalkModuleNormalRender m_NormalRender;
    WalkModuleSelectionRender m_SelectionRender;
    WalkModuleCharPosCalculator m_CharPosCalculator;
    WalkModuleHitTester m_HitTester;
    WalkModuleTextSizeCalculator m_TextSizeCalculator;
    WalkModuleUnderlineRender m_UnderlineRender;
    WalkModuleStrikethroughRender m_StrikethroughRender;
    WalkModule* m_Active[kMaxActiveModules] = {};
    uint32_t m_ActiveCount = 0;
};

} // namespace zq::graphics
