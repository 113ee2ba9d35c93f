#!/usr/bin/python3
# Writes the fonts of this folder again (Debian's python3-fonttools): TrueType faces of a 16-unit em
# whose square outlines claim large glyphs in a few hundred bytes. At 16 pixels:
#   one_huge_glyph.ttf  "A" 8000 pixels a side, more than the largest atlas; the rest 8 pixels
#   large_glyphs.ttf    every glyph 3000 pixels a side: each fits the largest atlas, not all of them
import os
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def square(half):
    pen = TTGlyphPen(None)
    pen.moveTo((-half, -half))
    pen.lineTo((-half, half))
    pen.lineTo((half, half))
    pen.lineTo((half, -half))
    pen.closePath()
    return pen.glyph()


def make(name, huge, small, only_a):
    builder = FontBuilder(16, isTTF=True)
    names = [".notdef", "small", "huge"]
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({c: "huge" if not only_a or c == 0x41 else "small" for c in range(0x20, 0x7F)})
    builder.setupGlyf({".notdef": square(4), "small": square(small), "huge": square(huge)})
    builder.setupHorizontalMetrics({n: (16, 0) for n in names})
    builder.setupHorizontalHeader(ascent=16, descent=0)
    builder.setupNameTable({"familyName": "Claims", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    # Dated at the epoch of the format, so that the files come out the same each time.
    builder.updateHead(created=0, modified=0)
    builder.font.recalcTimestamp = False
    builder.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), name))


make("one_huge_glyph.ttf", 4000, 4, True)
make("large_glyphs.ttf", 1500, 1500, False)
