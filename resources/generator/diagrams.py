"""Signal-flow diagrams of the help pages (SVG). Each shows the whole chain top to bottom
with the stage of its control filled in amber and pointed at. Lettering is turned into
outlines of the Hack font, so a diagram looks the same wherever it is drawn."""

import os

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

import paint as P

INK = "#1d1b21"
PAPER = "#e2d9be"
CARD = "#ece3c8"
HILITE = "#f6b145"
HILITE_DARK = "#b36a1c"
GREY = "#6e6860"

_FONT = None


def _font():
    global _FONT
    if _FONT is None:
        f = TTFont(os.path.join(P.HACK_DIR, "Hack-Bold.ttf"))
        _FONT = (f, f.getGlyphSet(), f.getBestCmap(), f["head"].unitsPerEm, f["hmtx"])
    return _FONT


def _num(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def text_path(s, x, y, size, anchor="middle", fill=INK):
    """s as one filled path, baseline at y; anchor start, middle or end."""
    font, gs, cmap, upem, hmtx = _font()
    scale = size / upem
    adv = [hmtx[cmap.get(ord(c), ".notdef")][0] * scale for c in s]
    total = sum(adv)
    if anchor == "middle":
        x -= total / 2
    elif anchor == "end":
        x -= total
    parts = []
    for c, a in zip(s, adv):
        name = cmap.get(ord(c))
        if name and c != " ":
            pen = SVGPathPen(gs, ntos=_num)
            gs[name].draw(TransformPen(pen, (scale, 0, 0, -scale, x, y)))
            parts.append(pen.getCommands())
        x += a
    d = "".join(parts)
    if not d:
        return ""
    return '<path fill="%s" d="%s"/>' % (fill, d)


def _text_width(s, size):
    font, gs, cmap, upem, hmtx = _font()
    return sum(hmtx[cmap.get(ord(c), ".notdef")][0] for c in s) * size / upem


class Sheet:
    def __init__(self, w, h, view=None):
        self.w, self.h = w, h
        self.view = view or (w, h)
        self.items = []

    def add(self, s):
        self.items.append(s)

    def rect(self, x, y, w, h, fill="none", stroke=INK, sw=0.8, rx=2):
        self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
                 % (_num(x), _num(y), _num(w), _num(h), _num(rx), fill, stroke, _num(sw)))

    def line(self, pts, stroke=INK, sw=0.8, dash=None):
        d = " ".join("%s,%s" % (_num(a), _num(b)) for a, b in pts)
        extra = ' stroke-dasharray="%s"' % dash if dash else ""
        self.add('<polyline points="%s" fill="none" stroke="%s" stroke-width="%s"%s/>' % (d, stroke, _num(sw), extra))

    def poly(self, pts, fill=INK):
        d = " ".join("%s,%s" % (_num(a), _num(b)) for a, b in pts)
        self.add('<polygon points="%s" fill="%s"/>' % (d, fill))

    def circle(self, x, y, r, fill="none", stroke=INK, sw=0.8):
        self.add('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
                 % (_num(x), _num(y), _num(r), fill, stroke, _num(sw)))

    def text(self, s, x, y, size, anchor="middle", fill=INK):
        p = text_path(s, x, y, size, anchor, fill)
        if p:
            self.add(p)

    def arrow(self, x0, y0, x1, y1, stroke=INK):
        """A straight arrow, vertical or horizontal, with a filled head at (x1, y1)."""
        self.line([(x0, y0), (x1, y1)], stroke)
        if abs(x1 - x0) < abs(y1 - y0):
            s = 1 if y1 > y0 else -1
            self.poly([(x1, y1), (x1 - 2.2, y1 - s * 3.6), (x1 + 2.2, y1 - s * 3.6)], stroke)
        else:
            s = 1 if x1 > x0 else -1
            self.poly([(x1, y1), (x1 - s * 3.6, y1 - 2.2), (x1 - s * 3.6, y1 + 2.2)], stroke)

    def svg(self):
        vw, vh = self.view
        head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="%s" height="%s" viewBox="0 0 %s %s">\n'
                % (vw, vh, vw, vh))
        return head + "\n".join(self.items) + "\n</svg>\n"


# Stage boxes of the chain: (x, y, w, h) in the 170.41 x 246.58 drawing.
LANES = (38, 85, 132)
STAGES = {
    "glitch": (35, 17, 100, 22),
    "decode": (35, 47, 100, 15),
    "short": (35, 70, 100, 15),
    "split": (18, 93, 134, 9),
    "shift0": (20, 115, 36, 14), "shift1": (67, 115, 36, 14), "shift2": (114, 115, 36, 14),
    "wow0": (20, 137, 36, 14), "wow1": (67, 137, 36, 14), "wow2": (114, 137, 36, 14),
    "sat": (35, 172, 100, 15),
    "eq": (35, 196, 100, 15),
}
LABELS = {
    "glitch": "GLITCH", "decode": "DECODE", "short": "SHORT", "split": "",
    "shift0": "SHIFT", "shift1": "SHIFT", "shift2": "SHIFT",
    "wow0": "WOW", "wow1": "WOW", "wow2": "WOW",
    "sat": "TAPE SAT", "eq": "TAPE EQ",
}


def chain(sheet, marked=(), note=None, extra=(), ox=0.0, oy=0.0):
    """Draws the chain; `marked` stages are filled, `extra` marks the side nodes
    ("lfo", "hiss", "xfade"); `note` is (text, stage) written beside the mark."""
    s = sheet

    def box(key):
        x, y, w, h = STAGES[key]
        return x + ox, y + oy, w, h

    cx = 85 + ox
    s.text("IN", cx, 9 + oy, 7)
    s.arrow(cx, 11 + oy, cx, box("glitch")[1])
    for key in ("glitch", "decode", "short", "sat", "eq"):
        x, y, w, h = box(key)
        hi = key in marked
        s.rect(x, y, w, h, HILITE if hi else PAPER, HILITE_DARK if hi else INK, 1.4 if hi else 0.8)
        s.text(LABELS[key], x + w / 2, y + h / 2 + 2.6, 7.5)
    gx, gy, gw, gh = box("glitch")
    s.text("band mask + one-shot", gx + gw / 2, gy + gh - 3, 5, fill=GREY)
    s.add("")
    # Between the serial stages.
    for a, b in (("glitch", "decode"), ("decode", "short")):
        s.arrow(cx, box(a)[1] + box(a)[3], cx, box(b)[1])
    sx, sy, sw, sh = box("split")
    s.arrow(cx, box("short")[1] + box("short")[3], cx, sy)
    s.rect(sx, sy, sw, sh, "#cfc5a8", INK, 0.8, 1)
    s.text("CROSSOVER  400 / 2000 Hz", sx + sw / 2, sy + 6.6, 5.2)
    for i, name in enumerate(("LOW", "MID", "HIGH")):
        lx = LANES[i] + ox
        s.text(name, lx + 2, sy + sh + 6.5, 4.6, "start", GREY)
        s.arrow(lx, sy + sh, lx, box("shift%d" % i)[1])
        for stage in ("shift%d" % i, "wow%d" % i):
            x, y, w, h = box(stage)
            hi = stage in marked
            s.rect(x, y, w, h, HILITE if hi else PAPER, HILITE_DARK if hi else INK, 1.4 if hi else 0.8)
            s.text(LABELS[stage], x + w / 2, y + h / 2 + 2.4, 6.5)
        s.arrow(lx, box("shift%d" % i)[1] + box("shift%d" % i)[3], lx, box("wow%d" % i)[1])
        wy = box("wow%d" % i)[1] + box("wow%d" % i)[3]
        s.line([(lx, wy), (lx, 160 + oy), (cx, 160 + oy)])
    s.circle(cx, 160 + oy, 4, PAPER)
    s.line([(cx - 2.2, 160 + oy), (cx + 2.2, 160 + oy)])
    s.line([(cx, 157.8 + oy), (cx, 162.2 + oy)])
    s.arrow(cx, 164 + oy, cx, box("sat")[1])
    # The wow oscillator that drives all three delays.
    hi = "lfo" in extra
    s.circle(7 + ox, 144 + oy, 5.5, HILITE if hi else PAPER, HILITE_DARK if hi else INK, 1.4 if hi else 0.8)
    s.line([(3.8 + ox, 144 + oy), (5.4 + ox, 141.6 + oy), (8.6 + ox, 146.4 + oy), (10.2 + ox, 144 + oy)], INK, 0.7)
    s.line([(12.5 + ox, 144 + oy), (20 + ox, 144 + oy)], INK, 0.6, "1.5,1.2")
    s.text("LFO", 7 + ox, 155 + oy, 4.6, fill=GREY)
    # Hiss joins at the saturator.
    x, y, w, h = box("sat")
    hi = "hiss" in extra
    s.rect(143 + ox, y + 2, 22, 11, HILITE if hi else PAPER, HILITE_DARK if hi else INK, 1.4 if hi else 0.8, 1.5)
    s.text("HISS", 154 + ox, y + 9.6, 5.2)
    s.arrow(143 + ox, y + h / 2, x + w, y + h / 2)
    # The tape EQ and its bypass, joined by the quality crossfade.
    s.arrow(cx, y + h, cx, box("eq")[1])
    ex, ey, ew, eh = box("eq")
    hi = "xfade" in extra
    s.line([(cx, y + h + 3), (22 + ox, y + h + 3), (22 + ox, ey + eh + 8), (cx - 6, ey + eh + 8)], INK, 0.7, "2,1.4")
    s.line([(cx, ey + eh), (cx, ey + eh + 4)])
    s.poly([(cx, ey + eh + 3), (cx + 6, ey + eh + 8), (cx, ey + eh + 13), (cx - 6, ey + eh + 8)],
           HILITE if hi else INK)
    s.text("EQ OUT", 24 + ox, ey + eh + 6, 4.6, "start", GREY)
    s.arrow(cx, ey + eh + 13, cx, 236 + oy)
    s.text("OUT", cx, 243.5 + oy, 7)
    if note:
        label, key = note
        vw = float(sheet.view[0])
        # The mark's name stands beside a serial stage when there is room for it, and
        # otherwise in the top right corner of the sheet.
        width = _text_width(label, 5.5)
        if key in ("glitch", "decode", "short", "eq"):
            x, y, w, h = box(key)
            tip = x + w + 1.5
            if tip + 6.5 + width <= vw - 1.5:
                my = y + h / 2
                s.poly([(tip, my), (tip + 5, my - 3.2), (tip + 5, my + 3.2)], HILITE_DARK)
                s.text(label, tip + 6.5, my + 2, 5.5, "start", HILITE_DARK)
                return
        s.text(label, vw - 3, 9 + oy, 5.5, "end", HILITE_DARK)


def flow(marked=(), note=None, extra=(), view="170.41 246.58"):
    vw, vh = (float(v) for v in view.split())
    sheet = Sheet(vw, vh, view=tuple(view.split()))
    chain(sheet, marked, note, extra)
    return sheet.svg()


DIAGRAMS = {
    # file name: (marked stages, note, extra side nodes, view box)
    "flow_quality.svg": (("eq",), ("QUALITY", "eq"), ("xfade",), "170.41 246.58"),
    "flow_distortion.svg": (("sat",), ("DRIVE", "sat"), (), "170.41 246.58"),
    "flow_short.svg": (("short",), ("SHORT", "short"), (), "170.41 246.58"),
    "flow_noise.svg": ((), ("HISS LEVEL", "hiss"), ("hiss",), "170.4 246.6"),
    "flow_desync_low.svg": (("wow0",), ("LOW BAND PHASE", "wow0"), (), "170.41 246.58"),
    "flow_desync_mid.svg": (("wow1",), ("MID BAND PHASE", "wow1"), (), "170.41 246.58"),
    "flow_desync_high.svg": (("wow2",), ("HIGH BAND PHASE", "wow2"), (), "170.41 246.58"),
    "flow_rate.svg": ((), ("WOW RATE", "lfo"), ("lfo",), "170.41 246.58"),
    "flow_delta.svg": (("wow0", "wow1", "wow2"), ("WOW DEPTH", "wow2"), (), "170.41 246.58"),
    "flow_glitch_length.svg": (("glitch",), ("LENGTH", "glitch"), (), "170.41 246.58"),
    "flow_glitch_reset.svg": (("glitch",), ("RESET %", "glitch"), (), "170.41 246.58"),
    "flow_glitch_band.svg": (("glitch",), ("BAND", "glitch"), (), "170.41 246.58"),
    "flow_decode.svg": (("decode",), ("CRUSH", "decode"), (), "170.41 246.58"),
    "flow_overview.svg": ((), None, (), "170.41 246.58"),
}


def self_care(style_page):
    """218.5 x 275.14 card laid over the default diagram: the three band shifters and
    what Self-Care (or its style) does to them."""
    sheet = Sheet(218.5, 275.14, view=("218.5", "275.14"))
    s = sheet
    s.rect(3, 3, 196, 268, "#b8ad90", "none", 0, 4)
    s.rect(1, 1, 196, 268, CARD, INK, 0.9, 4)
    for y in range(30, 262, 11):
        s.line([(8, y), (190, y)], "#9fb4c8", 0.35)
    s.line([(24, 4), (24, 266)], "#c46a5a", 0.5)
    title = "SELF-CARE STYLE" if style_page else "SELF-CARE"
    s.text(title, 100, 20, 10)
    s.text("consciousness.bat", 100, 29, 5.5, fill=GREY)
    # Three band shifters.
    targets = (("LOW", 90, -190), ("MID", -300, 900), ("HIGH", -1500, 2500))
    for i, (band, nap, die) in enumerate(targets):
        x = 34 + i * 54
        s.rect(x, 44, 44, 18, HILITE, HILITE_DARK, 1.3)
        s.text("SHIFT", x + 22, 56, 7)
        s.text(band, x + 22, 40, 5.5, fill=GREY)
        s.arrow(x + 22, 62, x + 22, 76)
        s.rect(x, 76, 44, 14, PAPER, INK, 0.8)
        s.text("WOW", x + 22, 86, 6.5)
        if style_page:
            s.text("NAP %+d" % nap, x + 22, 104, 5.6, fill=INK)
            s.text("DIE %+d" % die, x + 22, 112, 5.6, fill="#a8321f")
    if style_page:
        s.text("Hz, at no self-care at all", 100, 122, 5.2, fill=GREY)
        lines = ("NAP drifts the bands apart gently:", "the high band sinks, the low one",
                 "floats. DIE tears them open.", "", "The switch picks the targets;", "SELF-CARE picks how far to go.")
        y0 = 140
    else:
        s.text("shift = style target x (1 - care)", 100, 108, 6)
        # A little slider showing the amount.
        s.rect(36, 120, 128, 6, PAPER, INK, 0.7, 3)
        s.rect(36, 120, 96, 6, HILITE, HILITE_DARK, 0.7, 3)
        s.text("0%", 36, 134, 5.2, "start", GREY)
        s.text("100% = no shift", 164, 134, 5.2, "end", GREY)
        lines = ("At full self-care the bands stay", "where they belong. Turn it down and",
                 "each band slides in frequency", "toward the style's target, following", "the host's tempo.")
        y0 = 152
    for i, ln in enumerate(lines):
        if ln:
            s.text(ln, 32, y0 + i * 11, 6.2, "start")
    s.text("- please do not turn it down -", 100, 252, 5.6, fill="#a8321f")
    return sheet.svg()
