"""Slider thumbs and strips, their shadows, buttons and toggles."""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import paint as P


def _cap(c, x0, y0, x1, y1, base, seed, line=P.CREAM, ribs=4, horizontal_line=True, radius=2.0):
    """A plastic fader cap lit from above: bevelled body, grip ribs, an index line."""
    c.rrect(x0, y0, x1, y1, radius, fill=P.rgba(P.mix(base, (0, 0, 0), 0.5)))
    c.rrect(x0 + 0.5, y0 + 0.4, x1 - 0.5, y1 - 1.2, radius, fill=P.rgba(P.mix(base, (255, 255, 255), 0.12)))
    c.rrect(x0 + 1.2, y0 + 1.4, x1 - 1.2, y1 - 1.8, radius * 0.7, fill=P.rgba(base))
    h = y1 - y0
    mid = (y0 + y1) / 2
    # Grip ribs on both halves.
    gap = h / (2 * ribs + 3)
    for i in range(ribs):
        for sign in (-1, 1):
            yy = mid + sign * (gap * (i + 1.5))
            c.line([(x0 + 2.5, yy), (x1 - 2.5, yy)], fill=P.rgba(P.mix(base, (0, 0, 0), 0.45)), width=0.7)
            c.line([(x0 + 2.5, yy + 0.7), (x1 - 2.5, yy + 0.7)], fill=P.rgba(P.mix(base, (255, 255, 255), 0.22)), width=0.5)
    if horizontal_line:
        c.line([(x0 + 1.5, mid), (x1 - 1.5, mid)], fill=P.rgba((10, 9, 9)), width=2.4)
        c.line([(x0 + 1.5, mid), (x1 - 1.5, mid)], fill=P.rgba(line), width=1.3)


def desync_thumb(seed, line):
    """23 x 40 cap of a desync band slider."""
    c = P.Canvas(23, 40)
    _cap(c, 0.3, 0.3, 22.7, 39.7, (52, 49, 47), seed, line=line, ribs=5)
    img = c.result()
    img = P.grain(img, seed, 8)
    wear = P.scratches(img.size, seed, 6, (255, 255, 255), (15, 45), (3, 10))
    img.alpha_composite(wear)
    return _clip_alpha(img, c.result())


def self_care_thumb(seed):
    """77 x 22 lever cap of the Self-Care slider."""
    c = P.Canvas(77, 22)
    _cap(c, 0.3, 0.3, 76.7, 21.7, (58, 54, 52), seed, line=(220, 96, 80), ribs=2)
    # Screws holding the cap to its lever arm: the parasite fixed it itself.
    P.screw(c, 6, 11, 2.2, seed)
    P.screw(c, 71, 11, 2.2, seed + 1)
    img = c.result()
    img = P.grain(img, seed, 8)
    img.alpha_composite(P.scratches(img.size, seed, 10, (255, 255, 255), (15, 45), (4, 16)))
    return _clip_alpha(img, c.result())


def _clip_alpha(img, shape):
    out = img.copy()
    out.putalpha(ImageChops.multiply(img.getchannel("A"), shape.getchannel("A")))
    return out


def desync_shadow():
    """32 x 53: the soft shadow under a desync thumb, whose cap sits at (3, 3) in it."""
    m = Image.new("L", (32, 53), 0)
    ImageDraw.Draw(m).rounded_rectangle((4, 6, 27, 47), radius=3, fill=255)
    return P.shadow_of(m, 2.4, 170)


def self_care_shadow():
    """71 x 79: the long shadow the Self-Care lever casts down its track; the lever's
    cap sits at (4, -8) in it."""
    ss = 4
    m = Image.new("L", (71 * ss, 79 * ss), 0)
    d = ImageDraw.Draw(m)
    for i in range(60):
        t = i / 60
        y = (10 + t * 58) * ss
        a = int(230 * (1 - t) ** 1.6)
        d.rectangle((6 * ss + t * 3 * ss, y, 66 * ss - t * 3 * ss, y + ss), fill=a)
    d.rounded_rectangle((5 * ss, 2 * ss, 67 * ss, 16 * ss), radius=3 * ss, fill=230)
    m = m.resize((71, 79), Image.LANCZOS).filter(ImageFilter.GaussianBlur(2.5))
    out = Image.new("RGBA", (71, 79), (0, 0, 0, 0))
    out.putalpha(m)
    return out


GLITCH_FRAMES = 97
GLITCH_W, GLITCH_H = 122, 16
GLITCH_THUMB = 25


def glitch_strip(kind, seed):
    """122 x 16 frames of a glitch slider: its track with a pictogram of what it sets, the
    part left of the thumb lit, and the 25-pixel thumb where the slider's hit test puts it."""
    W, H = GLITCH_W, GLITCH_H
    base = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(base)
    d.rounded_rectangle((0, 2, W - 1, H - 3), radius=3, fill=(14, 16, 13, 255), outline=(8, 9, 8, 255))
    d.line((2, H - 3, W - 3, H - 3), fill=(110, 130, 100, 90))
    # Pictogram in the groove: what the slider sets.
    lit = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    ld = ImageDraw.Draw(lit)
    rnd = random.Random(seed)
    x0, x1 = 4, W - 5
    for x in range(x0, x1 + 1):
        t = (x - x0) / (x1 - x0)
        if kind == "length":      # segments that grow longer
            on = (int((t ** 0.6) * 14) % 2 == 0)
            hgt = 3
        elif kind == "prob":      # dither that grows denser
            on = rnd.random() < 0.15 + 0.8 * t
            hgt = 3 if on else 0
        elif kind == "center":    # a frequency axis with decade ticks
            on = True
            hgt = 1
            for dec in (0.0, 0.33, 0.66, 1.0):
                if abs(t - dec) < 0.01:
                    hgt = 5
        else:                     # width: a wedge that opens
            on = True
            hgt = 1 + int(t * 6)
        if on and hgt:
            cy = H // 2 - 1
            ld.line((x, cy - hgt // 2, x, cy + (hgt - 1) // 2), fill=(255, 255, 255, 255))
    dark = lit.copy()
    dark.putalpha(lit.getchannel("A").point(lambda v: v * 60 // 255))
    dark = _tint(dark, (150, 170, 140))
    glowlit = P.glow(_tint(lit, P.AMBER), 1.2, 0.9)

    frames = []
    for k in range(GLITCH_FRAMES):
        tx = int(k * (W - GLITCH_THUMB) / (GLITCH_FRAMES - 1))
        f = base.copy()
        f.alpha_composite(dark)
        # The lit fill stops at the thumb's centre.
        cut = tx + GLITCH_THUMB // 2
        part = glowlit.crop((0, 0, cut, H))
        f.alpha_composite(part, (0, 0))
        f.alpha_composite(_glitch_thumb(seed + k % 3), (tx, 0))
        frames.append(f)
    return P.vstrip(frames)


def _tint(layer, color):
    out = Image.new("RGBA", layer.size, P.rgba(color, 0))
    out.putalpha(layer.getchannel("A"))
    return out


_THUMBS = {}


def _glitch_thumb(seed):
    if seed in _THUMBS:
        return _THUMBS[seed]
    c = P.Canvas(GLITCH_THUMB, GLITCH_H)
    c.rrect(0.5, 0.3, 24.5, 15.7, 2.5, fill=(12, 12, 10, 255))
    c.rrect(1.0, 0.6, 24.0, 14.6, 2.2, fill=(196, 188, 168, 255))
    c.rrect(1.8, 1.6, 23.2, 13.6, 1.8, fill=(168, 160, 140, 255))
    for x in (6, 8.5, 16.5, 19):
        c.line([(x, 3.5), (x, 11.5)], fill=(110, 104, 90, 255), width=0.8)
    c.line([(12.5, 2.5), (12.5, 12.6)], fill=(20, 18, 16, 255), width=1.8)
    img = P.grain(c.result(), seed, 10)
    _THUMBS[seed] = img
    return img


def _round_button(symbol, pressed, seed, lit):
    """48 x 48 round push button in a bezel, its symbol printed on the cap."""
    c = P.Canvas(48, 48)
    cx, cy = 23.5, 23.5
    c.ellipse(cx + 0.8, cy + 1.5, 21, fill=(0, 0, 0, 120))
    c.ellipse(cx, cy, 21, fill=(24, 22, 22, 255))
    c.ellipse(cx, cy, 21, outline=(90, 86, 82, 255), width=1.0)
    c.ellipse(cx, cy, 18.2, fill=(8, 8, 8, 255))
    if lit:
        c.ellipse(cx, cy, 18.2, outline=P.rgba(P.AMBER, 255), width=1.4)
    off = 1.0 if pressed else 0.0
    r = 15.6
    if not pressed:
        c.ellipse(cx + 0.6, cy + 1.8, r, fill=(0, 0, 0, 160))
    c.ellipse(cx, cy + off, r, fill=(46, 43, 42, 255) if not pressed else (36, 34, 33, 255))
    c.ellipse(cx - 1.5, cy - 2 + off, r * 0.8, fill=(60, 57, 55, 255) if not pressed else (44, 42, 40, 255))
    img = c.result()
    light = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ld = ImageDraw.Draw(light)
    ld.ellipse((cx - r + 2, cy - r + 1 + off, cx + 4, cy + 2 + off), fill=(255, 255, 255, 16 if pressed else 28))
    img.alpha_composite(light.filter(ImageFilter.GaussianBlur(2.5)))
    col = P.AMBER if lit else P.CREAM
    sym = Image.new("RGBA", img.size, (0, 0, 0, 0))
    font = P.hack(18)
    P.draw_text(sym, (cx + 0.5, cy + off + 0.5), symbol, font, P.rgba(col), anchor="mm")
    if lit:
        sym = P.glow(sym, 2.0, 1.3)
    img.alpha_composite(sym)
    img.alpha_composite(P.scratches(img.size, seed, 8, (255, 255, 255), (10, 40), (3, 12)))
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).ellipse((cx - 22.5, cy - 22.5, cx + 24, cy + 24.5), fill=255)
    img.putalpha(ImageChops.multiply(img.getchannel("A"), mask.filter(ImageFilter.GaussianBlur(0.6))))
    return P.grain(img, seed, 6)


def help_button(pressed):
    return _round_button("?", pressed, 101, lit=pressed)


def buy_button(pressed):
    # Lit while held, like the help button: a click that shows nothing reads as a dead key.
    return _round_button("$", pressed, 102, lit=pressed)


def quality_enable(lever_down):
    """27 x 30 bat-handle toggle. Lever up: the tape filter is in; down: it is out."""
    c = P.Canvas(27, 30)
    cx, cy = 13, 15
    c.ellipse(cx + 0.5, cy + 1.2, 8.5, fill=(0, 0, 0, 120))
    # Hex nut.
    pts = [(cx + 8 * math.cos(math.pi / 3 * i + math.pi / 6), cy + 8 * math.sin(math.pi / 3 * i + math.pi / 6)) for i in range(6)]
    c.polygon(pts, fill=(150, 146, 138, 255), outline=(60, 58, 54, 255))
    c.ellipse(cx, cy, 5.4, fill=(110, 106, 100, 255))
    c.ellipse(cx, cy, 5.4, outline=(50, 48, 44, 255), width=0.6)
    c.ellipse(cx - 1, cy - 1, 3.4, fill=(180, 176, 168, 255))
    sign = 1 if lever_down else -1
    tip = cy + sign * 12.5
    # Shadow of the lever on the plate.
    c.line([(cx + 1.2, cy + 1.5), (cx + 1.2 + sign * 0, tip + 1.5)], fill=(0, 0, 0, 90), width=4.0)
    c.line([(cx, cy), (cx, tip)], fill=(70, 68, 64, 255), width=4.0)
    c.line([(cx - 0.7, cy), (cx - 0.7, tip)], fill=(214, 210, 200, 255), width=1.6)
    c.ellipse(cx, tip, 2.6, fill=(190, 186, 176, 255))
    c.ellipse(cx - 0.7, tip - 0.7, 1.3, fill=(240, 236, 226, 255))
    return P.grain(c.result(), 33 + lever_down, 6)


def self_care_style(nap):
    """24 x 20 slide switch: the knob left for "Nap" (a Z beside it lit), right for "Die"."""
    c = P.Canvas(24, 20)
    c.rrect(0.5, 3, 23.5, 17, 2.5, fill=(12, 11, 11, 255), outline=(90, 86, 80, 255), width=0.7)
    c.rrect(2.2, 7.2, 21.8, 12.8, 1.5, fill=(0, 0, 0, 255))
    x = 3.0 if nap else 12.0
    c.rrect(x + 0.6, 5.8, x + 9.6, 15.6, 1.5, fill=(0, 0, 0, 150))
    c.rrect(x, 5.0, x + 9, 14.6, 1.5, fill=(176, 170, 158, 255), outline=(60, 56, 52, 255), width=0.6)
    for i in range(3):
        xx = x + 2.5 + i * 2
        c.line([(xx, 6.8), (xx, 12.8)], fill=(110, 104, 96, 255), width=0.8)
    img = c.result()
    lamp = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ld = ImageDraw.Draw(lamp)
    lx = 18 if nap else 5
    ld.ellipse((lx - 1.5, 8.5, lx + 1.5, 11.5), fill=P.rgba(P.AMBER) if nap else P.rgba(P.RED))
    img.alpha_composite(P.glow(lamp, 1.2, 1.2))
    return P.grain(img, 44 + nap, 6)


def glitch_maybe(maybe):
    """110 x 27 latching switch of the glitch stage: label on the left, a lamp window
    reading NO or MAYBE on the right."""
    c = P.Canvas(110, 27)
    off = 1.0 if maybe else 0.0
    c.rrect(0.5, 0.5, 109.5, 26.5, 3, fill=(6, 6, 6, 255))
    if not maybe:
        c.rrect(1.5, 1.2, 108.5, 25.8, 2.6, fill=(0, 0, 0, 150))
    c.rrect(1.5, 1.0 + off, 108.5, 25.0 + off * 0.5, 2.6, fill=(40, 38, 37, 255))
    c.rrect(2.5, 1.8 + off, 107.5, 23.5 + off * 0.5, 2.2, fill=(54, 51, 49, 255) if not maybe else (44, 42, 40, 255))
    # Lamp window.
    c.rrect(58, 5 + off, 104, 21 + off, 2, fill=(10, 8, 6, 255), outline=(20, 18, 16, 255), width=0.6)
    img = c.result()
    font = P.hack(11)
    P.engraved(img, (7, 13.5 + off), "GLITCH", font, P.rgba(P.CREAM), anchor="lm", spacing=0.5)
    lamp = Image.new("RGBA", img.size, (0, 0, 0, 0))
    if maybe:
        ImageDraw.Draw(lamp).rounded_rectangle((59, 6 + off, 103, 20 + off), radius=2, fill=P.rgba(P.AMBER_DEEP))
        word = "MAYBE"
        col = P.rgba(P.AMBER)
    else:
        word = "NO"
        col = (120, 56, 40, 255)
    txt = Image.new("RGBA", img.size, (0, 0, 0, 0))
    tw = P.pixel_text_width(word)
    P.pixel_text(txt, int(81 - tw / 2), int(9 + off), word, col)
    if maybe:
        txt = P.glow(txt, 1.5, 1.4)
    lamp.alpha_composite(txt)
    img.alpha_composite(lamp)
    # Glass over the lamp.
    glass = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(glass).polygon([(60, 6 + off), (74, 6 + off), (66, 20 + off), (60, 20 + off)], fill=(255, 255, 255, 18))
    img.alpha_composite(glass)
    img.alpha_composite(P.scratches(img.size, 55, 10, (255, 255, 255), (10, 40), (4, 14)))
    return P.grain(img, 56 + maybe, 6)


def glitch_disable_overlay():
    """204 x 88 cover screwed over the glitch controls while the stage is off."""
    w, h = 204, 88
    c = P.Canvas(w, h)
    c.rrect(0, 0, w, h, 4, fill=(44, 42, 40, 255))
    c.rrect(0.7, 0.7, w - 0.7, h - 0.7, 4, outline=(96, 92, 86, 255), width=1)
    img = c.result()
    img = P.grain(P.brushed(w, h, (70, 67, 63), 380, 12), 381, 6)
    img.putalpha(c.result().getchannel("A"))
    d = ImageDraw.Draw(img)
    # Hazard stripes along the top and bottom edge.
    stripes = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    sd = ImageDraw.Draw(stripes)
    for band in ((5, 16), (h - 17, h - 6)):
        sd.rectangle((6, band[0], w - 7, band[1]), fill=(214, 168, 40, 255))
        for x in range(-20, w + 20, 12):
            sd.polygon([(x, band[1]), (x + 6, band[1]), (x + 6 + (band[1] - band[0]), band[0]),
                        (x + (band[1] - band[0]), band[0])], fill=(24, 22, 20, 255))
    clip = Image.new("L", (w, h), 0)
    ImageDraw.Draw(clip).rectangle((6, 5, w - 7, 16), fill=255)
    ImageDraw.Draw(clip).rectangle((6, h - 17, w - 7, h - 6), fill=255)
    stripes.putalpha(ImageChops.multiply(stripes.getchannel("A"), clip))
    stripes = P.grain(stripes, 382, 14)
    img.alpha_composite(stripes)
    font = P.hack(13)
    P.engraved(img, (w / 2, 38), "PARASITE DORMANT", font, P.rgba(P.CREAM), anchor="mm", spacing=0.5)
    sub = "GLITCH: NO"
    P.pixel_text(img, int(w / 2 - P.pixel_text_width(sub) / 2), 52, sub, P.rgba(P.AMBER))
    c2 = P.Canvas(w, h)
    for x, y in ((14, 28), (w - 15, 28), (14, h - 29), (w - 15, h - 29)):
        P.screw(c2, x, y, 3.2, x * 7 + y)
    img.alpha_composite(c2.result())
    img.alpha_composite(P.scratches(img.size, 383, 30, (255, 255, 255), (15, 50), (5, 30)))
    img.alpha_composite(P.blotches(img.size, 384, 8, (30, 20, 10), (4, 14), (20, 60), 3))
    return img
