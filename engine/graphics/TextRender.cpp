/*
 * Lays text out in a box and drives the active walk modules over it. Every public call runs
 * Prepare, which resets the shared context and active list and checks the flags. It then activates
 * the modules it needs and runs Walk: OnBegin on each module, then WalkLines, then OnEnd.
 * WalkLines splits the text with MeasureLine, aligns each line and passes every line and glyph to
 * the modules. FitText does not walk; it measures lines itself and trims them with FitLine.
 */
#include "engine/graphics/TextRender.h"

#include "engine/core/Log.h"
#include "engine/graphics/Font.h"
#include "engine/misc/TruncClamped.h"

#include <climits>
#include <cwctype>

namespace zq::graphics {

namespace {

using misc::ClampToInt;

const char* kChannel = "graphics";

// A newline the font has no glyph for still reaches the modules, with nothing to draw.
const FontGlyph kNoGlyph{};

// Each pass clears the lowest set bit, so the loop runs once per set bit: 0x60 (TextLeft |
// TextCenter) gives 2.
int CountBits(uint32_t bits)
{
    int count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

bool IsSpace(wchar_t ch)
{
    return std::iswspace(static_cast<wint_t>(ch)) != 0;
}

// The characters before the NUL, at most `limit` of them (0: no limit).
uint32_t TextLength(const wchar_t* text, uint32_t limit)
{
    uint32_t length = 0;
    while ((limit == 0 || length < limit) && text[length] != L'\0')
        ++length;
    return length;
}

uint32_t Code(wchar_t ch)
{
    return static_cast<uint32_t>(ch);
}

// The width after one more glyph. A font cache may hold any metric, and a text any length: widths
// and pen positions stop at the int range instead of wrapping.
int Advance(int width, const CFont& font, const FontGlyph& glyph, uint32_t previous)
{
    // Kerning is taken against the previous character's code, which is 0 at a line's start. The
    // glyph's advance and the font's symbol gap are then added.
    return ClampToInt(int64_t(width) + font.GetKerning(glyph, previous) + glyph.advance + font.GetSymbolGap());
}

// What ends a cut text: the ellipsis where the font draws it, else three full stops.
std::wstring Ellipsis(const CFont& font)
{
    return font.FindGlyph(0x2026) ? std::wstring(L"\u2026") : std::wstring(L"...");
}

} // namespace

bool CTextRender::Prepare(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                          uint32_t length)
{
    // Cleared first, so a call that fails validation keeps no font, text or module from the
    // previous call.
    m_Context = WalkContext{};
    m_ActiveCount = 0;
    if (!text) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "CTextRender::RenderText - invalid string pointer");
        return false;
    }
    // kAlignFlags covers TextLeft through TextJustify. Measuring therefore drops all alignment
    // here, and the checks below then default it to left and top.
    if (flags & TextMeasure)
        flags &= ~kAlignFlags;
    // TextJustify counts as a horizontal alignment, so it cannot be combined with TextLeft,
    // TextCenter or TextRight.
    const int horizontal = CountBits(flags & kHorizontalFlags);
    if (horizontal > 1) {
        diag::CLog::Instance().Print(kChannel, diag::LogWarning, "Invalid horizontal text alignment");
        return false;
    }
    if (horizontal == 0)
        flags |= TextLeft;
    const int vertical = CountBits(flags & kVerticalFlags);
    if (vertical > 1) {
        diag::CLog::Instance().Print(kChannel, diag::LogWarning, "Invalid vertical text alignment");
        return false;
    }
    if (vertical == 0)
        flags |= TextTop;
    if ((flags & TextWordWrap) && (flags & (TextWrapModeA | TextWrapModeB))) {
        diag::CLog::Instance().Print(kChannel, diag::LogWarning, "Invalid text wrapping flags");
        return false;
    }
    // Measuring replaces word wrap with TextWrapModeA, so lines break only at newlines. The check
    // above runs first, so a measure call with both TextWordWrap and a wrap mode is still
    // rejected.
    if (flags & TextMeasure)
        flags = (flags & ~(TextWrapModeA | TextWordWrap)) | TextWrapModeA;
    if (!font)
        return false;
    // A length past the terminating NUL would read beyond the text.
    m_Context.length = TextLength(text, length);
    m_Context.font = font;
    m_Context.text = text;
    m_Context.box = &box;
    m_Context.flags = flags;
    // With -1 for both bounds no character is selected; only RenderText sets real bounds, after
    // Prepare.
    m_Context.selectionStart = -1;
    m_Context.selectionEnd = -1;
    return true;
}

void CTextRender::Activate(WalkModule& module)
{
    // Activations past kMaxActiveModules are dropped without notice; the calls here activate at
    // most four.
    if (m_ActiveCount < kMaxActiveModules)
        m_Active[m_ActiveCount++] = &module;
}

bool CTextRender::RenderText(const CRenderer& renderer, CRenderState& state, const CFont* font, const wchar_t* text,
                             const misc::Rect<int>& box, uint32_t flags, uint32_t length, const Color& color,
                             const Color& background, const Color& selectedColor, const Color& selection,
                             int32_t selectionStart, int32_t selectionEnd)
{
    if (!Prepare(font, text, box, flags, length))
        return false;
    WalkContext& c = m_Context;
    c.textColor = &color;
    c.backgroundColor = &background;
    c.selectedTextColor = &selectedColor;
    c.selectionColor = &selection;
    c.selectionStart = selectionStart;
    c.selectionEnd = selectionEnd;
    c.renderer = &renderer;
    c.state = &state;
    // OnEnd runs in activation order. The selection's last rectangle is therefore flushed before
    // the normal module draws the glyph quads, so selections lie under the text.
    if (selection.ToARGB() != 0)
        Activate(m_SelectionRender);
    Activate(m_NormalRender);
    if (c.flags & TextUnderline)
        Activate(m_UnderlineRender);
    if (c.flags & TextStrikethrough)
        Activate(m_StrikethroughRender);
    Walk();
    return true;
}

bool CTextRender::GetCharRect(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                              uint32_t length, int32_t index, misc::Rect<int>& result)
{
    if (!Prepare(font, text, box, flags, length))
        return false;
    if (m_Context.length == 0) {
        result = misc::Rect<int>(box.x, box.y, 0, 0);
        return true;
    }
    // A negative index passes this check. The calculator then stops at the first glyph, whose
    // index is already at or past it.
    if (index >= 0 && static_cast<uint32_t>(index) >= m_Context.length)
        return false;
    m_CharPosCalculator.Reset(index);
    Activate(m_CharPosCalculator);
    Walk();
    result = m_CharPosCalculator.GetResult();
    // Past the last glyph the rectangle found is the one of a character before the index.
    return m_CharPosCalculator.IsReached() && result != misc::Rect<int>();
}

bool CTextRender::GetLastCharRect(const CFont* font, const wchar_t* text, const misc::Rect<int>& box,
                                  uint32_t flags, uint32_t length, misc::Rect<int>& result)
{
    if (!Prepare(font, text, box, flags, length))
        return false;
    // An index no character reaches: the walk goes to the end and keeps the last cell it met.
    m_CharPosCalculator.Reset(INT32_MAX);
    Activate(m_CharPosCalculator);
    Walk();
    result = m_CharPosCalculator.GetResult();
    // An all-zero result means the walk met no glyph and no newline, for example in text made only
    // of characters the font lacks.
    if (result == misc::Rect<int>())
        result = misc::Rect<int>(box.x, box.y, 0, 0);
    return true;
}

bool CTextRender::HitTest(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                          uint32_t length, const misc::Vector<int>& point, bool exact, int32_t& index,
                          bool& leftHalf, bool& upperHalf)
{
    if (!Prepare(font, text, box, flags, length))
        return false;
    m_HitTester.Reset(point, exact);
    Activate(m_HitTester);
    Walk();
    index = m_HitTester.GetIndex();
    leftHalf = m_HitTester.IsLeftHalf();
    upperHalf = m_HitTester.IsUpperHalf();
    return true;
}

bool CTextRender::CalcTextSize(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                               uint32_t length, misc::Vector<int>& size)
{
    // TextMeasure is forced, so the size ignores the caller's alignment and word wrap.
    if (!Prepare(font, text, box, flags | TextMeasure, length))
        return false;
    m_TextSizeCalculator.Reset();
    Activate(m_TextSizeCalculator);
    Walk();
    size = m_TextSizeCalculator.GetSize();
    return true;
}

bool CTextRender::FitText(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, uint32_t flags,
                          uint32_t length, std::wstring& result)
{
    if (!Prepare(font, text, box, flags, length))
        return false;
    const WalkContext& c = m_Context;
    const bool wrap = (c.flags & TextWordWrap) != 0;
    // A label's text ends at its last cell: a wrapped one's is the glyph's (PixHeight), a measured
    // one's the line with its padding; the lines before it are a line step each.
    const int64_t step = int64_t(font->GetPixHeight()) + font->GetLineSpacing();
    const int64_t cell =
        wrap ? font->GetPixHeight() : int64_t(font->GetPixHeight()) + font->GetPaddingTop() + font->GetPaddingBottom();
    int64_t lines = INT64_MAX;
    // Example: PixHeight 16, spacing 4, padding 2 and 2, no wrap. Then step is 20 and cell is 20,
    // and a box 65 high gives (65 - 20) / 20 + 1 = 3 lines. A box lower than one cell still gets 1
    // line, and a step of 0 or less never runs out of lines.
    if (step > 0)
        lines = box.height >= cell ? (box.height - cell) / step + 1 : 1;
    const std::wstring ellipsis = Ellipsis(*font);

    result.clear();
    uint32_t p = 0;
    // While p is before the end, each MeasureLine result holds at least one character, so p always
    // advances.
    for (int64_t line = 1; p < c.length; ++line) {
        const LineMeasure m = MeasureLine(p);
        const uint32_t end = p + m.count;
        // The newline is kept out of the fitted part and written back after the ellipsis, so the
        // lines below keep their breaks.
        const bool breaks = c.text[end - 1] == L'\n';
        // The last line there is room for, with more after it; or a line that runs past the box.
        const bool last = line >= lines && end < c.length;
        const bool tooWide = !wrap && m.width > box.width;
        // A line that fits is copied whole, its newline or wrap blank included, so text that fits
        // comes back unchanged.
        if (!last && !tooWide) {
            result.append(c.text + p, m.count);
            p = end;
            continue;
        }
        // The ellipsis must not wrap to a line of its own: below the width that breaks a line.
        result.append(c.text + p, FitLine(p, breaks ? end - 1 : end, ellipsis, box.width, wrap));
        result += ellipsis;
        // The loop stops only at the last line there is room for; a line that is merely too wide
        // is trimmed and the loop goes on.
        if (last)
            break;
        if (breaks)
            result += L'\n';
        p = end;
    }
    return true;
}

uint32_t CTextRender::FitLine(uint32_t from, uint32_t to, const std::wstring& ellipsis, int room, bool below) const
{
    const CFont& font = *m_Context.font;
    // Gives the width the ellipsis would end at, kerned against the last kept character. With
    // `below` the width must stay strictly under room, because word wrap breaks a line at a width
    // equal to the box.
    const auto fits = [&](int width, uint32_t previous) {
        for (const wchar_t ch : ellipsis) {
            if (const FontGlyph* glyph = font.FindGlyph(Code(ch)))
                width = Advance(width, font, *glyph, previous);
            previous = Code(ch);
        }
        return below ? width < room : width <= room;
    };
    uint32_t kept = 0;
    int width = 0;
    uint32_t previous = 0;
    // Example: room 50, 10-pixel characters, a 9-pixel ellipsis, no kerning or gap. Four
    // characters plus the ellipsis end at 49 and fit; a fifth would end at 59, so 4 are kept. When
    // not even the first character fits, only the ellipsis remains.
    for (uint32_t i = from; i < to; ++i) {
        const uint32_t code = Code(m_Context.text[i]);
        if (const FontGlyph* glyph = font.FindGlyph(code))
            width = Advance(width, font, *glyph, previous);
        previous = code;
        if (!fits(width, previous))
            break;
        kept = i - from + 1;
    }
    // Trailing blanks are dropped after the fit, so the ellipsis follows the last visible
    // character rather than a gap.
    while (kept > 0 && IsSpace(m_Context.text[from + kept - 1]))
        --kept;
    return kept;
}

int CTextRender::MeasureWidth(uint32_t from, uint32_t count) const
{
    const CFont& font = *m_Context.font;
    int width = 0;
    uint32_t previous = 0;
    for (uint32_t i = from; i < from + count; ++i) {
        const uint32_t code = Code(m_Context.text[i]);
        if (const FontGlyph* glyph = font.FindGlyph(code))
            width = Advance(width, font, *glyph, previous);
        previous = code;
    }
    return width;
}

CTextRender::LineMeasure CTextRender::MeasureLine(uint32_t from) const
{
    const WalkContext& c = m_Context;
    const CFont& font = *c.font;
    LineMeasure m;
    // Kerning uses the preceding character even when it has no glyph, as WalkLines does.
    uint32_t previous = 0;
    for (uint32_t i = from; i < c.length; ++i) {
        const wchar_t ch = c.text[i];
        if (ch == L'\n') {
            m.count = i - from + 1;
            // whitespace counts the line's blanks plus one for its end (newline or text end), so
            // whitespace - 1 is the number of inner blanks that justification widens. A line
            // broken by word wrap counts the blank it broke at instead of the extra one.
            ++m.whitespace;
            m.kind = LineBreak;
            return m;
        }
        // A character without a glyph adds no width and no whitespace, yet stays in the line's
        // count.
        const FontGlyph* glyph = font.FindGlyph(Code(ch));
        if (glyph) {
            m.width = Advance(m.width, font, *glyph, previous);
            if (IsSpace(ch))
                ++m.whitespace;
            if ((c.flags & TextWordWrap) && m.width >= c.box->width) {
                // Break at the last whitespace of the line, which the line takes without showing
                // it; a word longer than the box breaks after this character, so every line
                // holds at least one.
                uint32_t shown = i - from + 1;
                m.count = shown;
                // Scans back from i inclusive. Example: box 30 and "ab cd" with 10-pixel glyphs:
                // the blank at index 2 brings the width to 30, so the line shows "ab" (width 20)
                // and takes 3 characters.
                for (uint32_t j = i + 1; j-- > from;) {
                    if (IsSpace(c.text[j])) {
                        shown = j - from;
                        m.count = shown + 1;
                        break;
                    }
                }
                // Recomputed because m.width included the characters after the break.
                m.width = MeasureWidth(from, shown);
                m.kind = LineBreak;
                return m;
            }
        }
        previous = Code(ch);
    }
    // Also reached with `from` equal to the length, giving count 0. This is how the vertical count
    // in WalkLines sees the empty line after a final newline.
    m.count = c.length - from;
    ++m.whitespace;
    m.kind = LineTextEnd;
    return m;
}

void CTextRender::Walk()
{
    WalkContext& c = m_Context;
    // This is the padded cell height used for backgrounds, quads and hit bands; the distance
    // between line tops is lineStep in WalkLines.
    c.lineHeight =
        static_cast<float>(int64_t(c.font->GetPixHeight()) + c.font->GetPaddingTop() + c.font->GetPaddingBottom());
    bool go = true;
    // OnBegin stops at the first module that refuses, and the lines are then skipped. OnEnd still
    // runs on every active module.
    for (uint32_t i = 0; go && i < m_ActiveCount; ++i)
        go = m_Active[i]->OnBegin(c);
    if (go)
        WalkLines();
    for (uint32_t i = 0; i < m_ActiveCount; ++i)
        m_Active[i]->OnEnd(c);
}

bool CTextRender::WalkLines()
{
    const WalkContext& c = m_Context;
    const CFont& font = *c.font;
    const misc::Rect<int>& box = *c.box;
    const int lineStep = ClampToInt(int64_t(font.GetPixHeight()) + font.GetLineSpacing());
    const int gap = font.GetSymbolGap();

    int y = 0;
    if (c.flags & (TextMiddle | TextBottom)) {
        // Every line counts, so a text ending in a newline has one more, empty, line.
        int64_t lines = 0;
        // The count uses the same MeasureLine as the walk, so word wrap changes it too.
        for (uint32_t p = 0;;) {
            const LineMeasure m = MeasureLine(p);
            ++lines;
            p += m.count;
            if (m.kind == LineTextEnd)
                break;
        }
        // At most 2^32 lines of at most 2^31 pixels each: the product fits 64 bits.
        const int64_t total = int64_t(lineStep) * lines;
        // Example: box 100 high, step 20, 3 lines: TextMiddle gives (100 - 60) / 2 = 20 and
        // TextBottom gives 40. A text taller than the box starts at the top.
        y = ClampToInt((c.flags & TextMiddle) ? (box.height - total) / 2 : box.height - total);
        if (y <= 0)
            y = 0;
    }

    int line = 0;
    // The loop ends at the text's end, so the empty line after a final newline is counted above
    // but never visited.
    for (uint32_t p = 0; p < c.length; ++line, y = ClampToInt(int64_t(y) + lineStep)) {
        for (uint32_t i = 0; i < m_ActiveCount; ++i) {
            if (!m_Active[i]->OnBeforeLine(c, line, y))
                return false;
        }
        const LineMeasure m = MeasureLine(p);
        int extra = 0;
        // Justification needs at least two inner blanks, and the spare width is split evenly over
        // them. Example: box 100, width 70, whitespace 4 gives (100 - 70) / 3 = 10 pixels after
        // each blank.
        if ((c.flags & TextJustify) && m.whitespace > 2) {
            extra = ClampToInt((int64_t(box.width) - m.width) / (m.whitespace - 1));
            if (extra < 0)
                extra = 0;
        }
        int x = 0;
        if (c.flags & TextCenter)
            x = ClampToInt((int64_t(box.width) - m.width) / 2);
        else if (c.flags & TextRight)
            x = ClampToInt(int64_t(box.width) - m.width);
        // A line wider than the box is not shifted left of it; it starts at 0.
        if (x <= 0)
            x = 0;
        for (uint32_t i = 0; i < m_ActiveCount; ++i) {
            if (!m_Active[i]->OnLine(c, line, y, x, m.width))
                return false;
        }

        uint32_t previous = 0;
        const uint32_t end = p + m.count;
        for (; p < end; ++p) {
            const wchar_t ch = c.text[p];
            const uint32_t code = Code(ch);
            CharRecord record{code, static_cast<int32_t>(p), x, y, nullptr};
            // A newline reaches the modules with a glyph even when the font has none, so a line
            // break still has a cell. It gets no kerning and does not move the pen.
            if (ch == L'\n') {
                const FontGlyph* glyph = font.FindGlyph(code);
                record.glyph = glyph ? glyph : &kNoGlyph;
            } else if (const FontGlyph* glyph = font.FindGlyph(code)) {
                // Kerning moves the pen before the record takes its x, so the glyph's cell starts
                // after the kerned space.
                x = ClampToInt(int64_t(x) + font.GetKerning(*glyph, previous));
                record.x = x;
                record.glyph = glyph;
            }
            // Characters without a glyph, newlines apart, reach no module and leave the pen where
            // it is. They still count as the previous character for kerning.
            if (record.glyph) {
                for (uint32_t i = 0; i < m_ActiveCount; ++i) {
                    if (!m_Active[i]->OnGlyph(c, record))
                        return false;
                }
                if (ch != L'\n')
                    x = ClampToInt(int64_t(x) + record.glyph->advance + gap);
            }
            // Extra space follows every blank, glyphless blanks included.
            if ((c.flags & TextJustify) && IsSpace(ch))
                x = ClampToInt(int64_t(x) + extra);
            previous = code;
        }
    }
    return true;
}

} // namespace zq::graphics
