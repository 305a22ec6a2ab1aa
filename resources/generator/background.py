"""The editor's 608 x 773 background and the help panel's 608 x 408 backdrop.

Every printed label, scale and recess sits where the built-in layout puts the control it
belongs to; the positions below are the layout's rectangles (x, y, w, h)."""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import paint as P
import scene

W, H = 608, 773

LAYOUT = {
    "Help Button": (557, 722, 48, 48),
    "Buy Button": (513, 722, 48, 48),
    "Build String": (267, 751, 200, 12),
    "Sanity Screen": (386, 39, 95, 123),
    "Sanity Text": (365, 210, 141, 39),
    "Tank": (63, 423, 284, 144),
    "Qualty Knob": (94, 95, 69, 68),
    "Qualty Readout": (96, 202, 86, 33),
    "Qualty Enable": (54, 208, 27, 30),
    "Qualty Off Overlay": (98, 204, 82, 29),
    "Distortion Knob": (226, 72, 37, 37),
    "Short Knob": (226, 128, 37, 37),
    "Noise Knob": (226, 185, 37, 37),
    "Rate Knob": (226, 311, 37, 37),
    "DLTA Knob": (226, 367, 37, 37),
    "Desync Low Slider": (85, 281, 23, 128),
    "Desync Mid Slider": (130, 281, 23, 128),
    "Desync High Slider": (174, 281, 23, 128),
    "Desync Low Shadow": (82, 278, 32, 141),
    "Desync Mid Shadow": (127, 278, 32, 141),
    "Desync High Shadow": (171, 278, 32, 141),
    "Self Care Slider": (526, 36, 77, 115),
    "Self Care Shadow": (522, 44, 71, 172),
    "Self Care Style": (511, 11, 24, 20),
    "Decode Knob": (517, 214, 28, 28),
    "Glitch Maybe Button": (357, 281, 110, 27),
    "Glitch Length Slider": (408, 320, 122, 16),
    "Glitch Prob Slider": (408, 344, 122, 16),
    "Glitch Center Slider": (408, 368, 122, 16),
    "Glitch Width Slider": (408, 392, 122, 16),
    "Glitch Disable Overlay": (366, 320, 204, 88),
    "Glitch Length Readout": (531, 320, 36, 16),
    "Glitch Prob Readout": (531, 344, 36, 16),
    "Glitch Center Readout": (531, 368, 36, 16),
    "Glitch Width Readout": (531, 392, 36, 16),
    "Help Panel": (0, 308, 608, 408),
}

FACE = (34, 36, 353, 412)          # the machine's aluminium face plate
BOARD = (357, 34, 604, 428)        # the parasite's circuit board
TANK_HOUSING = (55, 416, 355, 575)
GRILLE = (40, 588, 350, 704)
DOOR = (362, 436, 600, 626)
KEYS_Y = (638, 700)


def centre(name):
    x, y, w, h = LAYOUT[name]
    return x + w / 2, y + h / 2


def _label_font(size=9):
    return P.hack(size)


def _case_wear():
    """Where the case is worn: its outer edges and corners, the door's rim, the plastic
    around the two round buttons and the strip under the keys that thumbs rest on."""
    x0, y0, x1, y1 = DOOR
    rings = [(cx, cy, 24, 34, 210) for cx, cy in map(centre, ("Buy Button", "Help Button"))]
    return P.wear_map((W, H),
                      rims=[(0, 0, W - 1, H - 1, 0, 16, 255), (x0 - 6, y0 - 6, x1 + 6, y1 + 6, 10, 10, 170)],
                      rings=rings,
                      boxes=[(362, KEYS_Y[1] - 4, 604, KEYS_Y[1] + 8, 170)], blur=4)


def _chassis():
    img = Image.new("RGBA", (W, H), P.rgba((40, 37, 35)))
    img = P.grain(img, 1, 10)
    img = P.grain(img, 2, 8, blur=1.5)
    wear = _case_wear()
    # Grime settles along the edges; the plastic is rubbed pale and scratched where it is handled.
    img.alpha_composite(P.blotches((W, H), 3, 30, (0, 0, 0), (10, 40), (10, 40), 10, where=wear))
    img = P.rubbed(img, wear, (92, 86, 80, 130), 5, 0.9)
    img.alpha_composite(P.scratches((W, H), 4, 110, (255, 255, 255), (10, 36), (4, 30), 0.08, where=wear))
    img.alpha_composite(P.scratches((W, H), 6, 14, (255, 255, 255), (8, 22), (6, 40)))
    return img


def _bevel_rect(img, box, radius, raised=True, width=1, alpha=90):
    """Light and dark edges that make a rectangle stand out of or sink into the surface."""
    x0, y0, x1, y1 = box
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    hi, lo = (255, 255, 255, alpha), (0, 0, 0, int(alpha * 1.6))
    a, b = (hi, lo) if raised else (lo, hi)
    d.rounded_rectangle((x0, y0, x1, y1), radius=radius, outline=b, width=width)
    d.rounded_rectangle((x0, y0, x1 - 1, y1 - 1), radius=radius, outline=a, width=width)
    d.rounded_rectangle((x0 + 1, y0 + 1, x1 - 1, y1 - 1), radius=radius, outline=(0, 0, 0, 0), width=width)
    img.alpha_composite(layer)


def _recess(img, box, radius=3, fill=(18, 17, 16), depth=3):
    """A dark pocket pressed into the surface, with its inner shadow."""
    x0, y0, x1, y1 = box
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(box, radius=radius, fill=P.rgba(fill))
    sh = Image.new("L", img.size, 0)
    ImageDraw.Draw(sh).rounded_rectangle(box, radius=radius, fill=255)
    inner = Image.new("L", img.size, 0)
    ImageDraw.Draw(inner).rounded_rectangle((x0 + depth * 0.6, y0 + depth, x1 + depth, y1 + depth * 2), radius=radius, fill=255)
    ring = ImageChops.subtract(sh, inner.filter(ImageFilter.GaussianBlur(depth * 0.7)))
    black = Image.new("RGBA", img.size, (0, 0, 0, 0))
    black.putalpha(ring.point(lambda v: v * 3 // 4))
    img.alpha_composite(black)
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(layer).line((x0 + radius, y1 + 1, x1 - radius, y1 + 1), fill=(255, 255, 255, 50))
    img.alpha_composite(layer)


def _plate(img, box, radius, base, seed, wear, grips=(), brushed=True):
    """A brushed plate, worn where the map `wear` (in plate coordinates) says: polished and
    scratched bright where fingers rub, grimy and nicked along its rim."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    tex = P.brushed(w, h, base, seed, 9) if brushed else Image.new("RGBA", (w, h), P.rgba(base))
    tex = P.grain(tex, seed + 1, 6)
    tex.alpha_composite(P.blotches((w, h), seed + 2, 26, (70, 50, 20), (4, 14), (10, 34), 5, where=wear))
    tex = P.rubbed(tex, wear, P.ALU_HI + (150,), seed + 5, 1.0)
    if grips:
        tex.alpha_composite(P.swirls((w, h), seed + 7, grips, 26 * len(grips), (255, 255, 255), (40, 110)))
        tex.alpha_composite(P.swirls((w, h), seed + 8, grips, 10 * len(grips), (40, 36, 30), (30, 70)))
    tex.alpha_composite(P.scratches((w, h), seed + 3, 110, (255, 255, 255), (20, 60), (3, 16), where=wear))
    tex.alpha_composite(P.scratches((w, h), seed + 4, 60, (0, 0, 0), (20, 50), (3, 12), where=wear))
    # A few long scratches anywhere: the plate has been around.
    tex.alpha_composite(P.scratches((w, h), seed + 6, 10, (255, 255, 255), (12, 30), (10, 45)))
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w - 1, h - 1), radius=radius, fill=255)
    shadow = Image.new("L", img.size, 0)
    shadow.paste(mask, (x0 + 2, y0 + 3))
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    sh.putalpha(shadow.filter(ImageFilter.GaussianBlur(3)).point(lambda v: v * 2 // 3))
    img.alpha_composite(sh)
    tex.putalpha(mask)
    img.alpha_composite(tex, (x0, y0))
    _bevel_rect(img, (x0, y0, x1 - 1, y1 - 1), radius, True, 1, 110)


def _knob_scale(img, name, radius, ticks=11, labels=None, seed=0, dark=True):
    cx, cy = centre(name)
    cx -= 0.5
    cy -= 0.5
    c = P.Canvas(W, H, ss=3)
    col = (30, 28, 26, 230) if dark else (230, 222, 200, 230)
    for i in range(ticks):
        a = math.radians(-135 + 270 * i / (ticks - 1))
        major = i in (0, ticks - 1) or (ticks > 5 and i == (ticks - 1) // 2)
        r0 = radius - (3.2 if major else 1.8)
        c.line([(cx + math.sin(a) * r0, cy - math.cos(a) * r0), (cx + math.sin(a) * radius, cy - math.cos(a) * radius)],
               fill=col, width=1.3 if major else 0.9)
    img.alpha_composite(c.result())
    if labels:
        font = P.hack(7, bold=True)
        for i, text in labels:
            a = math.radians(-135 + 270 * i / (ticks - 1))
            r = radius + 5
            P.draw_text(img, (cx + math.sin(a) * r, cy - math.cos(a) * r), text, font, col, anchor="mm")


def _print(img, xy, text, size=9, color=(28, 26, 24, 255), anchor="la", spacing=0.6):
    P.draw_text(img, xy, text, P.hack(size), color, anchor=anchor, spacing=spacing)


def _silk(img, x, y, text, color=(226, 226, 210, 220), anchor="l"):
    """Silkscreen print of the circuit board, in the pixel typeface."""
    w = P.pixel_text_width(text)
    if anchor == "m":
        x -= w // 2
    elif anchor == "r":
        x -= w
    P.pixel_text(img, int(x), int(y), text, color)


def _face_wear():
    """Wear of the face plate, in its own coordinates: the rim, the ring around each knob
    where fingers grip it, the slots the fader caps travel along and the EQ lever."""
    fx, fy = FACE[:2]
    w, h = FACE[2] - fx, FACE[3] - fy
    qx, qy = centre("Qualty Knob")
    rings = [(qx - fx, qy - fy, 33, 46, 255)]
    for name in ("Distortion Knob", "Short Knob", "Noise Knob", "Rate Knob", "DLTA Knob"):
        cx, cy = centre(name)
        rings.append((cx - fx, cy - fy, 17, 27, 235))
    ex, ey = centre("Qualty Enable")
    rings.append((ex - fx, ey - fy, 6, 16, 200))
    boxes = []
    for name in ("Desync Low Slider", "Desync Mid Slider", "Desync High Slider"):
        x, y, sw, sh = LAYOUT[name]
        boxes.append((x - fx - 4, y - fy + 4, x - fx + sw + 4, y - fy + sh - 4, 150))
    grips = [(cx, cy, r0 + 1, r1 - 2) for cx, cy, r0, r1, _ in rings]
    return P.wear_map((w, h), rims=[(0, 0, w - 1, h - 1, 6, 12, 255)], rings=rings, boxes=boxes, blur=4), grips


def _face(img):
    wear, grips = _face_wear()
    _plate(img, FACE, 6, P.ALU, 10, wear, grips)
    for x, y in ((FACE[0] + 7, FACE[1] + 7), (FACE[2] - 8, FACE[1] + 7), (FACE[2] - 8, FACE[3] - 8)):
        c = P.Canvas(W, H, ss=3)
        P.screw(c, x, y, 3.4, x + y)
        img.alpha_composite(c.result())
    _rust_streak(img, FACE[0] + 7, FACE[1] + 11, 10, 1)
    _rust_streak(img, FACE[2] - 8, FACE[3] - 4, 6, 2)
    # The fourth screw is long gone; only its hole is left.
    c = P.Canvas(W, H, ss=3)
    hx, hy = FACE[0] + 7, FACE[3] - 8
    c.ellipse(hx, hy, 3.0, fill=(14, 12, 11, 255))
    c.ellipse(hx + 0.4, hy + 0.6, 2.2, fill=(0, 0, 0, 255))
    c.ellipse(hx, hy, 3.6, outline=(255, 255, 255, 50), width=0.6)
    img.alpha_composite(c.result())
    ink = (32, 30, 28, 255)
    red = (150, 44, 30, 255)
    # Section heads: a word and a rule, as printed on the face.
    for y, word in ((47, "CASSETTE"), (257, "DESYNC")):
        _print(img, (48, y), word, 10, ink, "lm", 1.5)
        wlen = P.text_size(P.hack(10), word)[0] + len(word) * 1.5
        d = ImageDraw.Draw(img)
        d.line((52 + wlen, y, FACE[2] - 20, y), fill=(32, 30, 28, 200), width=1)
        d.line((52 + wlen, y + 1, FACE[2] - 20, y + 1), fill=(255, 255, 255, 70), width=1)
    # Quality knob.
    qx, qy = centre("Qualty Knob")
    _print(img, (qx, 68), "QUALITY", 10, ink, "mm", 1.2)
    _knob_scale(img, "Qualty Knob", 41, 21, [(0, "0"), (10, "50"), (20, "100")])
    # The meter's bezel and the filter switch.
    _recess(img, (92, 198, 185, 238), 4, (10, 9, 9), 2)
    ex, ey = centre("Qualty Enable")
    _print(img, (ex, 198), "EQ", 8, ink, "mm", 0.8)
    _print(img, (ex, 243), "OUT", 7, red, "mm", 0.6)
    d = ImageDraw.Draw(img)
    # Small knobs of the tape path.
    # Ranges as panels print them: an en dash from one end to the other, an ellipsis
    # between two negative ends, real minus signs.
    for name, word, rng in (("Distortion Knob", "DISTORTION", "0\u201312 dB"), ("Short Knob", "SHORT", "0\u2013100 %"),
                            ("Noise Knob", "NOISE", "\u221290\u2026\u22126 dB"), ("Rate Knob", "RATE", "0.05\u20134.85 Hz"),
                            ("DLTA Knob", "DELTA", "0\u201349 ms")):
        _knob_scale(img, name, 22, 11)
        cx, cy = centre(name)
        _print(img, (272, cy - 6), word, 9, ink, "lm", 0.8)
        P.pixel_text(img, 272, int(cy + 0), rng, (70, 66, 60, 255))
    # Desync band slots.
    for name, word in (("Desync Low Slider", "LOW"), ("Desync Mid Slider", "MID"), ("Desync High Slider", "HIGH")):
        x, y, w, h = LAYOUT[name]
        cx = x + w / 2
        _print(img, (cx, 271), word, 8, ink, "mm", 0.8)
        _recess(img, (int(cx - 3), y + 12, int(cx + 3), y + h - 12), 2, (8, 8, 8), 2)
        for i in range(9):
            ty = y + 20 + i * 11
            L = 5 if i in (0, 4, 8) else 3
            d.line((x - 2 - L, ty, x - 2, ty), fill=ink, width=1)
            d.line((x + w + 1, ty, x + w + 1 + L, ty), fill=ink, width=1)
    _print(img, (74, 301), "180\u00b0", 7, ink, "rm", 0.2)
    _print(img, (74, 345), "90\u00b0", 7, ink, "rm", 0.2)
    _print(img, (74, 389), "0\u00b0", 7, ink, "rm", 0.2)
    phase = "PHASE 0\u2013180\u00b0"
    P.pixel_text(img, FACE[2] - 20 - P.pixel_text_width(phase), 262, phase, (70, 66, 60, 255))


def _rust_streak(img, x, y, length, seed):
    layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    rnd = random.Random(seed)
    for i in range(length * 3):
        t = i / (length * 3)
        yy = y + t * length * 2.2
        d.ellipse((x - 1.6 + rnd.uniform(-0.6, 0.6), yy - 1, x + 1.6 + rnd.uniform(-0.6, 0.6), yy + 1),
                  fill=(122, 62, 22, int(110 * (1 - t))))
    img.alpha_composite(layer.filter(ImageFilter.GaussianBlur(0.8)))


def _board(img):
    x0, y0, x1, y1 = BOARD
    w, h = x1 - x0, y1 - y0
    b = Image.new("RGBA", (w, h), P.rgba(P.PCB))
    b = P.grain(b, 20, 10)
    b = P.grain(b, 21, 6, blur=2)
    bd = ImageDraw.Draw(b)
    rnd = random.Random(22)
    # Copper traces under the solder mask.
    trace = (62, 82, 56, 255)
    for _ in range(46):
        x, y = rnd.randrange(4, w - 4), rnd.randrange(4, h - 4)
        pts = [(x, y)]
        for _ in range(rnd.randint(2, 5)):
            if rnd.random() < 0.5:
                x = max(3, min(w - 3, x + rnd.choice((-1, 1)) * rnd.randint(8, 60)))
            else:
                y = max(3, min(h - 3, y + rnd.choice((-1, 1)) * rnd.randint(8, 60)))
            pts.append((x, y))
        bd.line(pts, fill=trace, width=rnd.choice((1, 1, 2)))
        for px, py in (pts[0], pts[-1]):
            bd.ellipse((px - 2, py - 2, px + 2, py + 2), fill=P.rgba(P.COPPER), outline=(90, 70, 40, 255))
    b.alpha_composite(P.blotches((w, h), 23, 14, (20, 14, 8), (6, 26), (20, 50), 6))
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).polygon([(0, 0), (w - 1, 0), (w - 1, h - 1), (14, h - 1), (0, h - 15)], fill=255)
    shadow = Image.new("L", img.size, 0)
    shadow.paste(mask, (x0 + 3, y0 + 4))
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    sh.putalpha(shadow.filter(ImageFilter.GaussianBlur(4)).point(lambda v: v * 3 // 4))
    img.alpha_composite(sh)
    b.putalpha(mask)
    img.alpha_composite(b, (x0, y0))
    d = ImageDraw.Draw(img)
    d.line((x0, y0, x1 - 1, y0), fill=(110, 130, 100, 160))
    # Stand-offs holding the board over the machine.
    for sx, sy in ((x0 + 6, y0 + 6), (x1 - 7, y0 + 6), (x1 - 7, y1 - 7), (x0 + 12, y1 - 10)):
        c = P.Canvas(W, H, ss=3)
        c.ellipse(sx, sy, 4.2, fill=(190, 160, 80, 255))
        c.ellipse(sx, sy, 4.2, outline=(90, 70, 30, 255), width=0.8)
        P.screw(c, sx, sy, 2.6, sx * sy)
        img.alpha_composite(c.result())

    silk = (222, 226, 206, 230)
    # Sanity CRT housing.
    _recess(img, (380, 33, 488, 168), 7, (14, 13, 12), 3)
    d.rounded_rectangle((380, 33, 488, 168), radius=7, outline=(70, 66, 60, 255))
    _silk(img, 434, 173, "CONSCIOUSNESS.BAT", silk, "m")
    # Self-care track and scale.
    sx, sy, sw, sh_ = LAYOUT["Self Care Slider"]
    tx = sx + sw / 2
    _recess(img, (int(tx - 3), sy + 6, int(tx + 3), sy + sh_ - 6), 2, (6, 6, 6), 2)
    for i in range(11):
        ty = sy + 11 + i * 9.3
        L = 6 if i % 5 == 0 else 3
        d.line((sx - 3 - L, int(ty), sx - 3, int(ty)), fill=silk, width=1)
    _silk(img, sx - 11, sy + 8, "100", silk, "r")
    _silk(img, sx - 11, sy + 100, "0", silk, "r")
    _silk(img, tx, sy + sh_ + 5, "SELF-CARE", silk, "m")
    # The sanity text's LCD glass (its bezel is drawn over the text).
    lx, ly = LAYOUT["Sanity Text"][:2]
    glass = Image.new("RGBA", (134, 27), P.rgba(P.LCD))
    gd = ImageDraw.Draw(glass)
    for y in range(27):
        t = y / 26
        gd.line((0, y, 134, y), fill=P.rgba(P.mix((164, 174, 142), (128, 138, 110), t)))
    glass = P.grain(glass, 30, 6)
    img.alpha_composite(glass, (lx + 3, ly + 1))
    # Decode trimmer.
    dx, dy = centre("Decode Knob")
    _silk(img, dx, 247, "DECODE", silk, "m")
    # Glitch block.
    d.rectangle((361, 272, 600, 418), outline=(200, 206, 186, 130))
    _silk(img, 473, 284, "U4 GLITCH", silk, "l")
    _silk(img, 473, 294, "(UNINVITED)", (200, 206, 186, 160), "l")
    for name, word in (("Glitch Length Slider", "LEN"), ("Glitch Prob Slider", "RST"),
                       ("Glitch Center Slider", "CTR"), ("Glitch Width Slider", "WID")):
        x, y, w, h = LAYOUT[name]
        _silk(img, 368, y + 4, word, silk)
        rx, ry, rw, rh = LAYOUT[name.replace("Slider", "Readout")]
        _recess(img, (rx - 2, ry - 2, rx + rw + 1, ry + rh + 1), 2, (4, 4, 4), 2)
    # Parts soldered wherever there is room.
    _chip(img, 362, 40, 14, 30, "U1")
    _chip(img, 362, 80, 14, 40, "U2")
    _cap(img, 369, 136, 5)
    _resistor(img, 366, 190, 496, 190)
    _chip(img, 552, 196, 40, 12, "U3", horizontal=True)
    _cap(img, 372, 262, 5)
    _resistor(img, 390, 258, 440, 258)
    _resistor(img, 446, 258, 500, 258)
    _cap(img, 590, 258, 5)


def _chip(img, x, y, w, h, name, horizontal=False):
    d = ImageDraw.Draw(img)
    pins = (w if horizontal else h) // 5
    for i in range(pins):
        if horizontal:
            px = x + 3 + i * 5
            d.rectangle((px, y - 2, px + 1, y), fill=(190, 190, 180, 255))
            d.rectangle((px, y + h, px + 1, y + h + 2), fill=(190, 190, 180, 255))
        else:
            py = y + 3 + i * 5
            d.rectangle((x - 2, py, x, py + 1), fill=(190, 190, 180, 255))
            d.rectangle((x + w, py, x + w + 2, py + 1), fill=(190, 190, 180, 255))
    d.rectangle((x, y, x + w, y + h), fill=(24, 23, 22, 255), outline=(60, 58, 56, 255))
    d.ellipse((x + 2, y + 2, x + 4, y + 4), fill=(60, 58, 56, 255))
    if horizontal:
        P.pixel_text(img, x + 8, y + 3, name, (150, 150, 140, 255))


def _cap(img, x, y, r):
    c = P.Canvas(W, H, ss=3)
    c.ellipse(x + 0.6, y + 1, r, fill=(0, 0, 0, 120))
    c.ellipse(x, y, r, fill=(40, 60, 110, 255))
    c.ellipse(x, y, r * 0.7, fill=(170, 170, 176, 255))
    c.line([(x - r * 0.5, y), (x + r * 0.5, y)], fill=(90, 90, 96, 255), width=0.8)
    img.alpha_composite(c.result())


def _resistor(img, x0, y, x1, y1):
    d = ImageDraw.Draw(img)
    d.line((x0, y, x1, y1), fill=(170, 170, 160, 255), width=1)
    mx = (x0 + x1) / 2
    d.rounded_rectangle((mx - 8, y - 2, mx + 8, y + 2), radius=2, fill=(196, 170, 120, 255), outline=(110, 90, 60, 255))
    for i, col in enumerate(((150, 40, 30), (20, 20, 20), (200, 120, 30))):
        d.line((mx - 4 + i * 3, y - 2, mx - 4 + i * 3, y + 2), fill=P.rgba(col), width=1)


def _wires(img):
    """The parasite's wires, soldered across from its board onto the machine."""
    c = P.Canvas(W, H, ss=3)
    for (a, b, col, sag) in (((366, 124), (336, 62), (160, 40, 30), 10), ((369, 130), (341, 72), (210, 180, 60), 12),
                             ((364, 246), (340, 251), (40, 40, 40), 3)):
        pts = []
        for i in range(21):
            t = i / 20
            x = a[0] + (b[0] - a[0]) * t
            y = a[1] + (b[1] - a[1]) * t + math.sin(math.pi * t) * sag
            pts.append((x, y))
        c.line([(x + 1, y + 2) for x, y in pts], fill=(0, 0, 0, 90), width=2.2)
        c.line(pts, fill=P.rgba(col), width=1.8)
        c.line([(x - 0.4, y - 0.5) for x, y in pts], fill=(255, 255, 255, 60), width=0.6)
        c.ellipse(b[0], b[1], 2.4, fill=(200, 200, 196, 255))
    img.alpha_composite(c.result())


def _top_bar(img):
    d = ImageDraw.Draw(img)
    d.line((0, 31, W, 31), fill=(0, 0, 0, 150))
    d.line((0, 32, W, 32), fill=(255, 255, 255, 22))
    logo = Image.new("RGBA", (W, 40), (0, 0, 0, 0))
    P.engraved(logo, (16, 17), "TORVEK", P.hack(21), P.rgba(P.CREAM), anchor="lm", spacing=5,
               light=(255, 255, 255, 40), dark=(0, 0, 0, 200))
    # Half the print has rubbed off the logo.
    rub = P.noise_image(W, 40, 50).filter(ImageFilter.GaussianBlur(1.2)).point(lambda v: 255 if v > 118 else 110)
    logo.putalpha(ImageChops.multiply(logo.getchannel("A"), rub))
    img.alpha_composite(logo)
    _print(img, (160, 13), "STEREO CASSETTE DEFORMER", 8, (200, 190, 170, 200), "lm", 1.2)
    _print(img, (160, 23), "MODEL TV-1  ·  GRELLMOOR INDUSTRIES", 7, (150, 142, 128, 200), "lm", 1.0)
    # The Self-Care Style switch: a nap or a little death.
    x, y, w, h = LAYOUT["Self Care Style"]
    _recess(img, (x - 2, y + 1, x + w + 1, y + h - 1), 3, (10, 10, 10), 2)
    _print(img, (x - 5, y + h / 2), "NAP", 8, (246, 177, 69, 230), "rm", 0.6)
    _print(img, (x + w + 5, y + h / 2), "DIE", 8, (196, 70, 50, 230), "lm", 0.6)
    _print(img, (x - 30, y + h / 2), "STYLE", 7, (150, 142, 128, 200), "rm", 0.6)


def _tank(img):
    x0, y0, x1, y1 = TANK_HOUSING
    _recess(img, TANK_HOUSING, 8, (16, 15, 14), 4)
    tx, ty, tw, th = LAYOUT["Tank"]
    img.alpha_composite(scene.screen_base(tw, th), (tx, ty))
    _print(img, ((x0 + x1) / 2, y1 + 7), "TANK MONITOR", 7, (150, 142, 128, 220), "mm", 2.0)


def _grille(img):
    x0, y0, x1, y1 = GRILLE
    _recess(img, GRILLE, 6, (30, 28, 27), 3)
    c = P.Canvas(W, H, ss=3)
    rnd = random.Random(60)
    for row, y in enumerate(range(y0 + 8, y1 - 4, 7)):
        off = 3.5 if row % 2 else 0
        for x in range(int(x0 + 8 + off), x1 - 5, 7):
            # A dent across the lower left squashes some holes.
            dent = math.hypot(x - 110, y - 680) < 26
            r = 1.7 if not dent else 1.0
            c.ellipse(x, y, r, fill=(6, 6, 6, 255))
            c.ellipse(x + 0.3, y + 0.5, r * 0.8, fill=(0, 0, 0, 255))
    img.alpha_composite(c.result())
    # Duct tape over a tear in the grille.
    tape = Image.new("RGBA", (150, 26), (146, 146, 142, 240))
    tape = P.grain(tape, 61, 5, blur=1.0)
    td = ImageDraw.Draw(tape)
    for i in range(7):
        x = rnd.randint(10, 140)
        td.line((x, 0, x + rnd.randint(-12, 12), 26), fill=(255, 255, 255, 30))
        td.line((x + 1, 0, x + 1 + rnd.randint(-12, 12), 26), fill=(0, 0, 0, 25))
    edge = Image.new("L", (150, 26), 255)
    ed = ImageDraw.Draw(edge)
    for y in range(26):
        ed.point((0, y), fill=0)
        ed.point((rnd.randint(0, 3), y), fill=0)
        ed.point((149 - rnd.randint(0, 3), y), fill=0)
    tape.putalpha(ImageChops.multiply(tape.getchannel("A"), edge))
    tape = tape.rotate(-12, resample=Image.BICUBIC, expand=True)
    sh = P.shadow_of(tape.getchannel("A"), 2, 120, (2, 3))
    img.alpha_composite(sh, (64, 640))
    img.alpha_composite(tape, (62, 636))
    # Badge.
    badge = (268, 676, 340, 696)
    bimg = P.brushed(72, 20, (180, 176, 166), 62, 14)
    mask = Image.new("L", (72, 20), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, 71, 19), radius=4, fill=255)
    bimg.putalpha(mask)
    img.alpha_composite(P.shadow_of(mask, 1.5, 150, (1, 2), (72 + 4, 20 + 4)), (badge[0], badge[1]))
    img.alpha_composite(bimg, badge[:2])
    _print(img, (badge[0] + 36, badge[1] + 10), "TV-1", 10, (40, 38, 36, 255), "mm", 2.0)


def _door(img):
    x0, y0, x1, y1 = DOOR
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(DOOR, radius=6, fill=(32, 30, 29, 255))
    _bevel_rect(img, DOOR, 6, True, 1, 60)
    win = (x0 + 10, y0 + 16, x1 - 10, y1 - 12)
    _recess(img, win, 4, (14, 12, 11), 3)
    _cassette(img, win)
    # Scratched, cracked window.
    glass = Image.new("RGBA", img.size, (0, 0, 0, 0))
    gd = ImageDraw.Draw(glass)
    gd.polygon([(win[0] + 6, win[1] + 4), (win[0] + 60, win[1] + 4), (win[0] + 20, win[3] - 4), (win[0] + 4, win[3] - 4)], fill=(255, 255, 255, 14))
    img.alpha_composite(glass)
    # The glass is scratched where fingers pull the door open and around its rim.
    glass_wear = P.wear_map((W, H), rims=[(win[0], win[1], win[2], win[3], 4, 14, 255)],
                            boxes=[(x0 + 4, y0, x0 + 70, y0 + 14, 200)], blur=3)
    img.alpha_composite(P.scratches(img.size, 70, 40, (255, 255, 255), (10, 30), (6, 30), 0.08, where=glass_wear))
    _print(img, (x0 + 12, y0 + 8), "◀ EJECT", 7, (150, 142, 128, 220), "lm", 1.0)
    _print(img, (x1 - 12, y0 + 8), "AUTO-STOP", 7, (150, 142, 128, 160), "rm", 1.0)


def _cassette(img, win):
    x0, y0, x1, y1 = win
    cw, ch = 206, 128
    cx0 = int((x0 + x1) / 2 - cw / 2)
    cy0 = int((y0 + y1) / 2 - ch / 2) + 4
    c = P.Canvas(cw, ch, ss=3)
    c.rrect(0, 0, cw, ch, 6, fill=(48, 46, 46, 255))
    c.rrect(2, 2, cw - 2, ch - 2, 5, outline=(80, 78, 76, 255), width=0.8)
    # Paper label: a line to write on at the top, the maker's band, the window.
    c.rrect(12, 8, cw - 12, 82, 3, fill=(214, 202, 170, 255))
    c.line([(30, 23), (cw - 18, 23)], fill=(150, 130, 110, 255), width=0.5)
    c.rect(12, 27, cw - 12, 36, fill=(186, 70, 48, 255))
    c.rrect(48, 42, cw - 48, 76, 4, fill=(20, 18, 18, 255))
    img_c = c.result()
    # The tape packs, seen only through the window: the full reel on the left is far wider
    # than the window is tall.
    wx0, wy0, wx1, wy1, hy = 48, 42, cw - 48, 76, 59
    r = P.Canvas(cw, ch, ss=3)
    for hx, pack in ((74, 22), (cw - 74, 13)):
        r.ellipse(hx, hy, pack, fill=(70, 44, 26, 255))
        r.ellipse(hx, hy, pack - 0.8, outline=(92, 60, 36, 255), width=0.5)
        r.ellipse(hx, hy, 8, fill=(220, 214, 200, 255))
        for j in range(6):
            a = j * math.pi / 3
            r.line([(hx, hy), (hx + math.cos(a) * 7, hy + math.sin(a) * 7)], fill=(90, 86, 80, 255), width=1.5)
        r.ellipse(hx, hy, 3, fill=(20, 18, 18, 255))
    window = P.Canvas(cw, ch, ss=3)
    window.rrect(wx0 + 0.5, wy0 + 0.5, wx1 - 0.5, wy1 - 0.5, 3.5, fill=(255, 255, 255, 255))
    reels = r.result()
    reels.putalpha(ImageChops.multiply(reels.getchannel("A"), window.result().getchannel("A")))
    img_c.alpha_composite(reels)
    c = P.Canvas(cw, ch, ss=3)
    c.rrect(wx0, wy0, wx1, wy1, 4, outline=(100, 98, 96, 255), width=0.8)
    # Bottom: the head opening trapezoid.
    c.polygon([(36, ch), (52, 96), (cw - 52, 96), (cw - 36, ch)], fill=(40, 38, 38, 255))
    for sx in (70, 103, 136):
        c.rect(sx - 4, 104, sx + 4, 112, fill=(16, 15, 15, 255))
    for sx, sy in ((8, 8), (cw - 8, 8), (8, ch - 8), (cw - 8, ch - 8), (cw / 2, 90)):
        P.screw(c, sx, sy, 2.4, int(sx * 3 + sy))
    img_c.alpha_composite(c.result())
    cas = P.grain(img_c, 80, 8)
    P.draw_text(cas, (20, 16), "A", P.hack(9), (40, 36, 30, 255), anchor="lm")
    P.draw_text(cas, (cw / 2, 32), "C-90  LOW NOISE", P.hack(7), (250, 236, 210, 255), anchor="mm")
    # A previous owner's ballpoint on the writing line.
    P.handwriting(cas, (36, 21), "do not erase!", 13, (38, 48, 128, 240), 83, angle=-1.0)
    cas.alpha_composite(P.blotches(cas.size, 81, 6, (90, 60, 20), (4, 12), (20, 50), 3))
    img.alpha_composite(cas, (cx0, cy0))


def _key_symbol(c, name, cx, cy, fill):
    """The transport sign of a key, drawn as shapes so no font has to carry it."""
    if name == "REC":
        c.ellipse(cx, cy, 3.2, fill=fill)
    elif name == "PLAY":
        c.polygon([(cx - 3, cy - 3.6), (cx + 3.6, cy), (cx - 3, cy + 3.6)], fill=fill)
    elif name in ("REW", "FF"):
        s = 1 if name == "FF" else -1
        for dx in (-3.2, 0.4):
            x = cx + s * dx
            c.polygon([(x - s * 2.8, cy - 3.2), (x + s * 2.8, cy), (x - s * 2.8, cy + 3.2)], fill=fill)
    elif name == "STOP":
        c.rect(cx - 3, cy - 3, cx + 3, cy + 3, fill=fill)
    elif name == "PAUSE":
        c.rect(cx - 3.2, cy - 3.4, cx - 1.0, cy + 3.4, fill=fill)
        c.rect(cx + 1.0, cy - 3.4, cx + 3.2, cy + 3.4, fill=fill)


def _keys(img):
    """The transport keys under the door, PLAY latched down."""
    y0, y1 = KEYS_Y
    x = 366
    kw = 35
    for i, name in enumerate(("REC", "REW", "PLAY", "FF", "STOP", "PAUSE")):
        kx = x + i * (kw + 4)
        down = name == "PLAY"
        oy = 3 if down else 0
        c = P.Canvas(W, H, ss=3)
        c.rrect(kx + 1, y0 + 2 + oy, kx + kw + 1, y1 + 2, 3, fill=(0, 0, 0, 140))
        c.rrect(kx, y0 + oy, kx + kw, y1, 3, fill=(168, 164, 154, 255))
        c.rrect(kx + 2, y0 + 2 + oy, kx + kw - 2, y1 - 6, 2, fill=(196, 192, 182, 255))
        col = (170, 40, 30, 255) if name == "REC" else (40, 38, 36, 255)
        _key_symbol(c, name, kx + kw / 2, y0 + 15 + oy, col)
        key = c.result()
        # Thumbs press the front edge of a key: that is where its face is rubbed and nicked.
        key_wear = P.wear_map((W, H), boxes=[(kx + 3, y0 + oy + 30, kx + kw - 3, y1 - 7, 230)], blur=4)
        key.alpha_composite(P.blotches((W, H), 91 + i, 5, (110, 96, 74), (2, 5), (30, 60), 1.5, where=key_wear))
        key.alpha_composite(P.scratches((W, H), 90 + i, 5, (0, 0, 0), (20, 50), (2, 6), where=key_wear))
        key.putalpha(c.result().getchannel("A"))
        img.alpha_composite(key)
        _print(img, (kx + kw / 2, y0 + 30 + oy), name, 8 if len(name) < 5 else 7, col, "mm", 0.5)


def _footer(img):
    d = ImageDraw.Draw(img)
    d.line((0, 712, W, 712), fill=(0, 0, 0, 150))
    d.line((0, 713, W, 713), fill=(255, 255, 255, 22))
    _print(img, (16, 731), "GRELLMOOR INDUSTRIES", 9, (200, 190, 170, 210), "lm", 1.5)
    # The plate's fine print, in the pixel type that stays sharp at this size.
    fine = (150, 142, 128, 230)
    P.pixel_text(img, 16, 743, "SERIAL 000-666-0013", fine)
    P.pixel_text(img, 16, 754, "NO USER SERVICEABLE SOULS INSIDE", fine)
    for name in ("Buy Button", "Help Button"):
        cx, cy = centre(name)
        c = P.Canvas(W, H, ss=3)
        c.ellipse(cx - 0.5, cy - 0.5, 23, fill=(16, 15, 14, 255))
        c.ellipse(cx - 0.5, cy - 0.5, 23, outline=(255, 255, 255, 30), width=1)
        img.alpha_composite(c.result())


def background():
    img = _chassis()
    _top_bar(img)
    _face(img)
    _board(img)
    _wires(img)
    _tank(img)
    _grille(img)
    _door(img)
    _keys(img)
    _footer(img)
    # A crack through the case at the top right corner.
    crack = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    cd = ImageDraw.Draw(crack)
    rnd = random.Random(99)
    x, y = W - 1, 3
    pts = [(x, y)]
    for _ in range(9):
        x -= rnd.uniform(3, 8)
        y += rnd.uniform(-1, 4)
        pts.append((x, y))
    cd.line(pts, fill=(0, 0, 0, 220), width=1)
    cd.line([(px, py + 1) for px, py in pts], fill=(255, 255, 255, 40), width=1)
    img.alpha_composite(crack)
    out = img.convert("RGB").convert("RGBA")
    return out


def help_backdrop():
    """608 x 408: a page of the service manual taped over the lower half of the machine.
    The top stays clear so the desync and glitch controls above it can still be seen."""
    w, h = 608, 408
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    top = 116
    rnd = random.Random(120)
    # Torn top edge.
    pts = [(4, h - 4)]
    x = 4
    while x < w - 4:
        pts.append((x, top + rnd.uniform(-3, 3)))
        x += rnd.uniform(3, 9)
    pts.append((w - 4, top))
    pts.append((w - 4, h - 4))
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).polygon(pts, fill=255)
    shadow = mask.filter(ImageFilter.GaussianBlur(6)).point(lambda v: v * 3 // 4)
    sh = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    moved = Image.new("L", (w, h), 0)
    moved.paste(shadow, (2, 5))
    sh.putalpha(moved)
    img.alpha_composite(sh)
    paper = Image.new("RGBA", (w, h), P.rgba(P.PAPER))
    paper = P.grain(paper, 121, 8)
    paper = P.grain(paper, 122, 6, blur=2.5)
    paper.alpha_composite(P.blotches((w, h), 123, 12, (150, 120, 60), (20, 80), (8, 22), 18))
    # A coffee ring in the margin.
    ring = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(ring).ellipse((318, 134, 392, 204), outline=(120, 80, 40, 70), width=3)
    paper.alpha_composite(ring.filter(ImageFilter.GaussianBlur(1.2)))
    # A fold across the page.
    fold = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    fd = ImageDraw.Draw(fold)
    fd.line((0, 300, w, 292), fill=(0, 0, 0, 26), width=2)
    fd.line((0, 302, w, 294), fill=(255, 255, 255, 50), width=1)
    paper.alpha_composite(fold)
    paper.putalpha(mask)
    img.alpha_composite(paper)
    d = ImageDraw.Draw(img)
    ink = (29, 27, 33, 255)
    # Header of the page.
    P.draw_text(img, (12, 154), "H.A.L.P.", P.hack(30), ink, anchor="lm", spacing=2)
    P.draw_text(img, (190, 142), "TORVEK SERVICE MANUAL", P.hack(9), ink, anchor="lm", spacing=1.2)
    P.draw_text(img, (190, 156), "SECTION 6: WHAT THE MACHINE SAYS", P.hack(8, bold=False), ink, anchor="lm", spacing=0.6)
    P.draw_text(img, (190, 169), "HOVER OVER A CONTROL. IT WILL EXPLAIN ITSELF.", P.hack(7, bold=False), (80, 74, 70, 255), anchor="lm", spacing=0.4)
    d.line((10, 180, 398, 180), fill=ink, width=2)
    # The title band: white print on black.
    d.rectangle((6, 190, 398, 211), fill=ink)
    d.line((6, 212, 398, 212), fill=(0, 0, 0, 40))
    # Text column margin.
    d.line((6, 222, 6, 392), fill=(170, 60, 50, 90), width=1)
    # The figure's frame; the diagram is drawn inside it.
    d.rectangle((408, 142, 590, 400), outline=(29, 27, 33, 180), width=1)
    P.draw_text(img, (410, 132), "FIG. 6-1  SIGNAL FLOW", P.hack(8), ink, anchor="lm", spacing=0.8)
    P.draw_text(img, (200, 403), "- 66 -", P.hack(7, bold=False), (80, 74, 70, 255), anchor="mb")
    # Tape holding the page up.
    for tx, ty, ang in ((30, top - 6, -8), (w - 90, top - 6, 6)):
        tape = Image.new("RGBA", (64, 20), (236, 228, 196, 150))
        tape = P.grain(tape, tx, 12)
        tape = tape.rotate(ang, resample=Image.BICUBIC, expand=True)
        img.alpha_composite(tape, (tx, ty))
    return img
