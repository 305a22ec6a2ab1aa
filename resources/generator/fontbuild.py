"""Builds the display typeface, a TrueType pixel font, from the bitmaps in glyphs.py.

One pixel is 100 font units; ascent 800 and descent 200 make the line exactly ten pixels,
so the font drawn at height 10 puts every pixel on a whole screen pixel.
"""

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

import glyphs

FAMILY = "Grellmoor Dot"
STYLE = "Regular"
UNITS = 1000
PIXEL = 100
ASCENT = 800
DESCENT = 200
ADVANCE = PIXEL * (glyphs.W + 1)

# The alternate set sits at the printable characters OR 0xE100: U+E120 to U+E17E.
ALTERNATE_OFFSET = 0xE100


def _runs(bitmap):
    """Horizontal runs of lit pixels as (row, first column, past-the-end column)."""
    for r, row in enumerate(bitmap):
        c = 0
        while c < len(row):
            if row[c]:
                start = c
                while c < len(row) and row[c]:
                    c += 1
                yield r, start, c
            else:
                c += 1


def _draw(bitmap):
    pen = TTGlyphPen(None)
    for r, c0, c1 in _runs(bitmap):
        # Row BASELINE_ROW spans y 0..PIXEL; rows further down go below the baseline.
        y1 = (glyphs.BASELINE_ROW - r + 1) * PIXEL
        y0 = y1 - PIXEL
        x0 = c0 * PIXEL  # the sixth column of the advance is the gap to the next glyph
        x1 = c1 * PIXEL
        # Clockwise, as TrueType wants its filled contours.
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def _notdef():
    pen = TTGlyphPen(None)
    x0, x1, y0, y1 = 50, 550, 0, 700
    pen.moveTo((x0, y0)); pen.lineTo((x0, y1)); pen.lineTo((x1, y1)); pen.lineTo((x1, y0)); pen.closePath()
    i0, i1, j0, j1 = 150, 450, 100, 600
    pen.moveTo((i0, j0)); pen.lineTo((i1, j0)); pen.lineTo((i1, j1)); pen.lineTo((i0, j1)); pen.closePath()
    return pen.glyph()


def build(path):
    order = [".notdef"]
    cmap = {}
    glyf = {".notdef": _notdef()}
    metrics = {".notdef": (ADVANCE, 50)}

    for ch in glyphs.characters():
        code = ord(ch)
        name = "uni%04X" % code
        order.append(name)
        cmap[code] = name
        glyf[name] = _draw(glyphs.bitmap(ch))
        metrics[name] = (ADVANCE, 0)
        if 0x20 <= code <= 0x7E:
            alt = code | ALTERNATE_OFFSET
            alt_name = "uni%04X" % alt
            order.append(alt_name)
            cmap[alt] = alt_name
            glyf[alt_name] = _draw(glyphs.alternate_bitmap(ch))
            metrics[alt_name] = (ADVANCE, 0)

    for name, g in glyf.items():
        g.recalcBounds(None)
        xmin = getattr(g, "xMin", 0)
        metrics[name] = (metrics[name][0], xmin)

    fb = FontBuilder(UNITS, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyf)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable({
        "familyName": FAMILY,
        "styleName": STYLE,
        "uniqueFontIdentifier": FAMILY + " " + STYLE + " 1.0",
        "fullName": FAMILY + " " + STYLE,
        "version": "Version 1.000",
        "psName": FAMILY.replace(" ", "") + "-" + STYLE,
        "copyright": "Grellmoor Industries. Drawn pixel by pixel for TORVEK.",
    })
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT,
                sxHeight=5 * PIXEL, sCapHeight=7 * PIXEL, achVendID="GRLM",
                fsType=0, usWeightClass=500)
    fb.setupPost(isFixedPitch=1)
    fb.font["head"].created = fb.font["head"].modified = 3786000000  # fixed: identical output per run
    fb.save(path)
