"""Drawing helpers shared by every piece of artwork: palette, supersampled canvases,
deterministic noise and wear, text in the Debian-packaged Hack font and in our pixel font."""

import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

import glyphs

HACK_DIR = "/usr/share/fonts/truetype/hack"
# A ballpoint hand for what owners write on labels (Debian's fonts-dkg-handwriting).
HAND_FONT = "/usr/share/fonts/truetype/fifthhorseman/dkg.ttf"

# One palette for the whole window: a tired cassette machine in charcoal plastic and dull
# aluminium, amber phosphor displays, cream print, and a parasite board in olive green.
INK = (29, 27, 33)            # near-black print and outlines (the help text colour)
CHARCOAL = (38, 35, 34)
CHARCOAL_HI = (64, 60, 57)
ALU = (168, 164, 153)         # worn aluminium face plate
ALU_DARK = (120, 116, 108)
ALU_HI = (206, 202, 192)
CREAM = (232, 224, 200)
PAPER = (226, 217, 190)
AMBER = (246, 177, 69)        # the bubbles' outline colour
AMBER_DIM = (150, 92, 30)
AMBER_DEEP = (70, 38, 12)
PHOSPHOR_BG = (22, 14, 8)
RED = (196, 58, 40)
PCB = (46, 60, 44)
PCB_DARK = (30, 40, 30)
COPPER = (168, 124, 70)
LCD = (150, 160, 130)
LCD_TEXT = (61, 62, 61)       # the sanity text's colour


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def hack(size, bold=True):
    name = "Hack-Bold.ttf" if bold else "Hack-Regular.ttf"
    return ImageFont.truetype(os.path.join(HACK_DIR, name), size)


def hand(size):
    return ImageFont.truetype(HAND_FONT, size)


class Canvas:
    """An RGBA image drawn at `ss` times the target size and reduced at the end, which
    gives smooth edges to everything drawn with PIL's aliased primitives."""

    def __init__(self, w, h, ss=4, fill=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), fill)
        self.d = ImageDraw.Draw(self.img)

    def s(self, *v):
        """Scales target-pixel coordinates to the canvas."""
        if len(v) == 1:
            return v[0] * self.ss
        return [x * self.ss for x in v]

    def ellipse(self, cx, cy, r, fill=None, outline=None, width=1):
        self.d.ellipse(self.s(cx - r, cy - r, cx + r, cy + r), fill=fill, outline=outline,
                       width=max(1, int(width * self.ss)))

    def rrect(self, x0, y0, x1, y1, r, fill=None, outline=None, width=1):
        self.d.rounded_rectangle(self.s(x0, y0, x1, y1), radius=r * self.ss, fill=fill,
                                 outline=outline, width=max(1, int(width * self.ss)))

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.d.rectangle(self.s(x0, y0, x1, y1), fill=fill, outline=outline,
                         width=max(1, int(width * self.ss)))

    def line(self, pts, fill, width=1):
        self.d.line([(x * self.ss, y * self.ss) for x, y in pts], fill=fill,
                    width=max(1, int(round(width * self.ss))), joint="curve")

    def polygon(self, pts, fill=None, outline=None):
        self.d.polygon([(x * self.ss, y * self.ss) for x, y in pts], fill=fill, outline=outline)

    def paste(self, im, x, y):
        """Composites a target-resolution RGBA image at (x, y)."""
        big = im.resize((im.width * self.ss, im.height * self.ss), Image.LANCZOS)
        self.img.alpha_composite(big, (int(x * self.ss), int(y * self.ss)))

    def paste_big(self, im, x, y):
        """Composites an image that is already at canvas resolution."""
        self.img.alpha_composite(im, (int(x * self.ss), int(y * self.ss)))

    def result(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def noise_image(w, h, seed, lo=0, hi=255):
    rnd = random.Random(seed)
    data = bytes(lo + (b * (hi - lo)) // 255 for b in rnd.randbytes(w * h))
    return Image.frombytes("L", (w, h), data)


def grain(img, seed, strength=10, blur=0.0):
    """Adds signed monochrome grain to the colour of an RGBA image, keeping its alpha."""
    w, h = img.size
    n = noise_image(w, h, seed)
    if blur:
        n = n.filter(ImageFilter.GaussianBlur(blur))
        # Blur pulls the noise toward grey; stretch it back out.
        n = n.point(lambda v: max(0, min(255, 128 + (v - 128) * 3)))
    rgb = img.convert("RGB")
    off = n.point(lambda v: 128 + (v - 128) * strength // 64)
    lighter = ImageChops.add(rgb, Image.merge("RGB", [off] * 3), 1, -128)
    out = lighter.convert("RGBA")
    out.putalpha(img.getchannel("A"))
    return out


def brushed(w, h, base, seed, strength=14, horizontal=True):
    """Brushed metal: streaks of noise stretched along one direction."""
    n = noise_image(1 if horizontal else w, h if horizontal else 1, seed)
    n = n.filter(ImageFilter.GaussianBlur(0.6)).point(lambda v: max(0, min(255, 128 + (v - 128) * 2)))
    n = n.resize((w, h), Image.NEAREST)
    fine = noise_image(w, h, seed + 1).filter(ImageFilter.GaussianBlur(0.7))
    fine = fine.point(lambda v: max(0, min(255, 128 + (v - 128) * 3)))
    streaks = ImageChops.blend(n, fine, 0.5)
    img = Image.new("RGB", (w, h), base)
    off = streaks.point(lambda v: 128 + (v - 128) * strength // 64)
    img = ImageChops.add(img, Image.merge("RGB", [off] * 3), 1, -128)
    return img.convert("RGBA")


def wear_map(size, rims=(), rings=(), boxes=(), blur=3):
    """How much wear each point of a surface gets, 0 to 255. Wear gathers where things rub:
    `rims` are edges of rounded boxes (x0, y0, x1, y1, radius, reach, strength), `rings`
    are the grip zones around knobs (cx, cy, r0, r1, strength) and `boxes` are areas a hand
    keeps touching (x0, y0, x1, y1, strength)."""
    m = Image.new("L", size, 0)
    for x0, y0, x1, y1, radius, reach, strength in rims:
        layer = Image.new("L", size, 0)
        ld = ImageDraw.Draw(layer)
        # The very edge wears most, fading over `reach` pixels inwards.
        for i in range(reach):
            v = int(strength * (1 - i / reach) ** 1.5)
            ld.rounded_rectangle((x0 + i, y0 + i, x1 - i, y1 - i), radius=max(0, radius - i), outline=v, width=1)
        m = ImageChops.lighter(m, layer)
    for cx, cy, r0, r1, strength in rings:
        layer = Image.new("L", size, 0)
        ld = ImageDraw.Draw(layer)
        ld.ellipse((cx - r1, cy - r1, cx + r1, cy + r1), fill=strength)
        ld.ellipse((cx - r0, cy - r0, cx + r0, cy + r0), fill=0)
        m = ImageChops.lighter(m, layer)
    for x0, y0, x1, y1, strength in boxes:
        layer = Image.new("L", size, 0)
        ImageDraw.Draw(layer).rectangle((x0, y0, x1, y1), fill=strength)
        m = ImageChops.lighter(m, layer)
    return m.filter(ImageFilter.GaussianBlur(blur)) if blur else m


def _place(rnd, size, where):
    """A random point, drawn evenly or, given a wear map, where the map is high."""
    w, h = size
    if where is None:
        return rnd.uniform(0, w), rnd.uniform(0, h)
    px = where.load()
    for _ in range(400):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        if rnd.random() * 255 < px[int(x), int(y)]:
            return x, y
    return x, y


def rubbed(img, where, color, seed, strength=1.0, blur=2.0):
    """Paint or plastic rubbed toward `color` where a wear map says: an even sheen over the
    worn zone, stronger in soft patches, so the harder a spot is used the more it shows."""
    w, h = img.size
    n = noise_image(w, h, seed).filter(ImageFilter.GaussianBlur(blur))
    n = n.point(lambda v: max(0, min(255, 128 + (v - 128) * 6)))
    sheen = where.point(lambda v: min(255, int(v * strength * 0.45)))
    patches = ImageChops.multiply(n, where.point(lambda v: min(255, int(v * strength))))
    mask = ImageChops.lighter(sheen, patches.point(lambda v: max(0, min(255, (v - 60) * 2))))
    alpha = color[3] if len(color) > 3 else 255
    layer = Image.new("RGBA", (w, h), rgba(color[:3], 0))
    layer.putalpha(mask.point(lambda v: v * alpha // 255))
    out = img.copy()
    out.alpha_composite(layer)
    return out


def _marks_layer(size, seed):
    """A transparent layer, a pen on it and the seeded dice that place the marks."""
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    return layer, ImageDraw.Draw(layer), random.Random(seed)


def swirls(size, seed, rings, count, color, alpha_range=(30, 90)):
    """Fine arcs around knobs, left by fingernails and rings turning them day after day.
    `rings` are (cx, cy, r0, r1) bands the arcs stay in."""
    layer, d, rnd = _marks_layer(size, seed)
    for _ in range(count):
        cx, cy, r0, r1 = rnd.choice(rings)
        r = rnd.uniform(r0, r1)
        a0 = rnd.uniform(0, 2 * math.pi)
        span = rnd.uniform(0.2, 0.9)
        pts = [(cx + math.cos(a0 + span * i / 8) * r, cy + math.sin(a0 + span * i / 8) * r) for i in range(9)]
        d.line(pts, fill=rgba(color, rnd.randint(*alpha_range)), width=1)
    return layer


def scratches(size, seed, count, color, alpha_range=(30, 90), length=(6, 40), curve=0.3, width=1, where=None):
    """A transparent layer of thin scratches, placed evenly or where a wear map says."""
    layer, d, rnd = _marks_layer(size, seed)
    for _ in range(count):
        x, y = _place(rnd, size, where)
        ang = rnd.uniform(0, math.pi * 2)
        L = rnd.uniform(*length)
        pts = []
        steps = max(2, int(L / 3))
        for i in range(steps + 1):
            t = i / steps
            a = ang + curve * math.sin(t * 3 + seed)
            pts.append((x + math.cos(a) * L * t, y + math.sin(a) * L * t))
        a = rnd.randint(*alpha_range)
        d.line(pts, fill=rgba(color, a), width=width)
    return layer


def blotches(size, seed, count, color, radius=(3, 20), alpha=(10, 40), blur=4, where=None):
    """Soft stains and grime, placed evenly or where a wear map says."""
    layer, d, rnd = _marks_layer(size, seed)
    for _ in range(count):
        x, y = _place(rnd, size, where)
        r = rnd.uniform(*radius)
        d.ellipse((x - r, y - r * rnd.uniform(0.5, 1.2), x + r, y + r * rnd.uniform(0.5, 1.2)),
                  fill=rgba(color, rnd.randint(*alpha)))
    return layer.filter(ImageFilter.GaussianBlur(blur))


def shadow_of(mask, blur, alpha=160, offset=(0, 0), size=None):
    """A soft black shadow layer from an alpha mask."""
    size = size or mask.size
    layer = Image.new("L", size, 0)
    layer.paste(mask.point(lambda v: v * alpha // 255), offset)
    layer = layer.filter(ImageFilter.GaussianBlur(blur))
    out = Image.new("RGBA", size, (0, 0, 0, 0))
    out.putalpha(layer)
    return out


def text_size(font, s):
    box = font.getbbox(s)
    return box[2] - box[0], box[3] - box[1]


def draw_text(img, xy, s, font, fill, anchor="la", spacing=0):
    """Draws text; `spacing` adds tracking between letters."""
    d = ImageDraw.Draw(img)
    if spacing == 0:
        d.text(xy, s, font=font, fill=fill, anchor=anchor)
        return
    widths = [font.getlength(c) for c in s]
    total = sum(widths) + spacing * (len(s) - 1)
    x, y = xy
    if anchor[0] == "m":
        x -= total / 2
    elif anchor[0] == "r":
        x -= total
    for c, cw in zip(s, widths):
        d.text((x, y), c, font=font, fill=fill, anchor="l" + anchor[1])
        x += cw + spacing


def engraved(img, xy, s, font, color, anchor="la", spacing=0, depth=1, light=None, dark=None):
    """Text stamped into a surface: a dark edge above, a light edge below."""
    light = light or (255, 255, 255, 70)
    dark = dark or (0, 0, 0, 110)
    x, y = xy
    draw_text(img, (x, y - depth), s, font, dark, anchor, spacing)
    draw_text(img, (x, y + depth), s, font, light, anchor, spacing)
    draw_text(img, (x, y), s, font, color, anchor, spacing)


def handwriting(img, xy, s, size, color, seed, angle=0.0):
    """Ballpoint writing: left end of the baseline at xy, each word a little off the line and
    the pen pressing unevenly, the whole line tilted by `angle` degrees."""
    rnd = random.Random(seed)
    font = hand(size)
    pad = size
    w = int(font.getlength(s)) + 2 * pad
    h = size * 2 + 2 * pad
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    x, base = pad, pad + size
    for word in s.split(" "):
        a = int(color[3] * rnd.uniform(0.8, 1.0)) if len(color) > 3 else 255
        d.text((x, base + rnd.uniform(-0.6, 0.6)), word, font=font, fill=color[:3] + (a,), anchor="ls")
        x += font.getlength(word + " ") + rnd.uniform(-0.5, 0.8)
    layer = layer.rotate(angle, resample=Image.BICUBIC, center=(pad, base))
    img.alpha_composite(layer, (int(round(xy[0] - pad)), int(round(xy[1] - base))))


def pixel_text(img, x, y, s, color, scale=1, alternate=False):
    """Writes s in the pixel typeface, top-left of the first cell at (x, y)."""
    d = ImageDraw.Draw(img)
    for i, ch in enumerate(s):
        bm = glyphs.alternate_bitmap(ch) if alternate else glyphs.bitmap(ch)
        ox = x + i * (glyphs.W + 1) * scale
        for r in range(glyphs.H):
            for c in range(glyphs.W):
                if bm[r][c]:
                    d.rectangle((ox + c * scale, y + r * scale,
                                 ox + (c + 1) * scale - 1, y + (r + 1) * scale - 1), fill=color)


def pixel_text_width(s, scale=1):
    return (len(s) * (glyphs.W + 1) - 1) * scale


def glow(layer, radius, strength=1.0):
    """Adds a bloom of the layer's own colour around its lit pixels."""
    blurred = layer.filter(ImageFilter.GaussianBlur(radius))
    if strength != 1.0:
        a = blurred.getchannel("A").point(lambda v: min(255, int(v * strength)))
        blurred.putalpha(a)
    out = blurred.copy()
    out.alpha_composite(layer)
    return out


def scanlines(size, alpha=40, period=2):
    w, h = size
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    for y in range(0, h, period):
        d.line((0, y, w, y), fill=(0, 0, 0, alpha))
    return layer


def vstrip(frames):
    """Stacks equally sized frames into a vertical sprite strip."""
    w, h = frames[0].size
    strip = Image.new("RGBA", (w, h * len(frames)), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        assert f.size == (w, h)
        strip.paste(f, (0, i * h))
    return strip


def screw(c, x, y, r, seed, slot_angle=None):
    """A worn slotted screw head on a Canvas."""
    rnd = random.Random(seed)
    ang = slot_angle if slot_angle is not None else rnd.uniform(0, math.pi)
    c.ellipse(x + 0.6, y + 0.8, r + 0.4, fill=(0, 0, 0, 110))
    c.ellipse(x, y, r, fill=(132, 128, 120, 255))
    c.ellipse(x - r * 0.25, y - r * 0.25, r * 0.65, fill=(176, 172, 162, 255))
    c.ellipse(x, y, r, outline=(60, 56, 52, 255), width=0.6)
    dx, dy = math.cos(ang) * r * 0.85, math.sin(ang) * r * 0.85
    c.line([(x - dx, y - dy), (x + dx, y + dy)], fill=(40, 36, 34, 255), width=max(0.8, r * 0.3))
