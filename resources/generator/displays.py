"""The machine's displays: the quality meter, the tape counters of the glitch readouts,
the sanity screen with its alternate strip, and the frames drawn over the sanity text."""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import paint as P

# ---------------------------------------------------------------------------------------
# Quality meter: an analogue needle, 364 frames from worn to fine.

METER_FRAMES = 364
METER_W, METER_H = 86, 33
METER_SWEEP = 40.0  # degrees either side of vertical


def _meter_face(ss):
    W, H = METER_W * ss, METER_H * ss
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, W - 1, H - 1), fill=(14, 13, 12, 255))
    face = (2 * ss, 2 * ss, W - 2 * ss - 1, H - 2 * ss - 1)
    d.rounded_rectangle(face, radius=2 * ss, fill=(222, 206, 160, 255))
    # Yellowed at the edges, as an old meter face goes.
    vig = Image.new("L", (W, H), 0)
    ImageDraw.Draw(vig).rounded_rectangle(face, radius=2 * ss, fill=150)
    inner = Image.new("L", (W, H), 0)
    ImageDraw.Draw(inner).ellipse((8 * ss, 2 * ss, W - 8 * ss, H + 8 * ss), fill=150)
    vig = ImageChops.subtract(vig, inner.filter(ImageFilter.GaussianBlur(8 * ss)))
    brown = Image.new("RGBA", (W, H), (120, 80, 30, 0))
    brown.putalpha(vig.filter(ImageFilter.GaussianBlur(3 * ss)).point(lambda v: v // 2))
    img.alpha_composite(brown)
    px, py = W / 2 - 0.5 * ss, 38 * ss
    r_in, r_out = 25 * ss, 30 * ss
    # Worn zone in red, then the scale.
    for a in range(int(-METER_SWEEP * 10), int(-METER_SWEEP * 10 + 260), 3):
        aa = math.radians(a / 10)
        d.line((px + math.sin(aa) * r_in, py - math.cos(aa) * r_in,
                px + math.sin(aa) * (r_in + 2 * ss), py - math.cos(aa) * (r_in + 2 * ss)),
               fill=(190, 50, 36, 255), width=ss)
    for i in range(21):
        a = math.radians(-METER_SWEEP + 2 * METER_SWEEP * i / 20)
        major = i % 5 == 0
        r0 = r_in if major else r_in + 1.5 * ss
        d.line((px + math.sin(a) * r0, py - math.cos(a) * r0, px + math.sin(a) * r_out, py - math.cos(a) * r_out),
               fill=(40, 32, 24, 255), width=int(ss * (1.0 if major else 0.6)))
    d.arc((px - r_out, py - r_out, px + r_out, py + r_out), 270 - METER_SWEEP, 270 + METER_SWEEP,
          fill=(40, 32, 24, 255), width=int(ss * 0.6))
    small = img.resize((METER_W, METER_H), Image.LANCZOS)
    P.pixel_text(small, 4, 22, "WORN", (150, 44, 30, 255))
    P.pixel_text(small, 59, 22, "FINE", (40, 32, 24, 255))
    big = small.resize((W, H), Image.NEAREST)
    # Keep the vector parts crisp: only the text comes from the enlarged copy.
    txtmask = Image.new("L", (METER_W, METER_H), 0)
    ImageDraw.Draw(txtmask).rectangle((4, 22, 27, 28), fill=255)
    ImageDraw.Draw(txtmask).rectangle((59, 22, 82, 28), fill=255)
    img.paste(big, (0, 0), txtmask.resize((W, H), Image.NEAREST))
    return img, (px, py)


def _needle_layer(pivot, angle, length, color, half_width, clip, offset=(0.0, 0.0), soft=0.0):
    """The needle as an exactly anti-aliased layer at the meter's own resolution.

    The needle moves a fifth of a degree a frame, an eighth of a pixel at its tip, so a
    supersampled raster would land many frames on the same pixels. Each pixel's coverage
    is worked out from its distance to the needle's axis instead, which moves with any
    angle however small. `half_width` is a pair (at the pivot, at the tip)."""
    w, h = clip.size
    sx, sy = math.sin(angle), -math.cos(angle)
    x0, y0 = pivot[0] + offset[0], pivot[1] + offset[1]
    x1, y1 = x0 + sx * length, y0 + sy * length
    reach = max(half_width) + soft + 1.0
    bx0, bx1 = max(0, int(min(x0, x1) - reach)), min(w, int(max(x0, x1) + reach) + 1)
    by0, by1 = max(0, int(min(y0, y1) - reach)), min(h, int(max(y0, y1) + reach) + 1)
    alpha = Image.new("L", (w, h), 0)
    px = alpha.load()
    cl = clip.load()
    for y in range(by0, by1):
        for x in range(bx0, bx1):
            # Pixel centre relative to the pivot, along and across the needle.
            dx, dy = x + 0.5 - x0, y + 0.5 - y0
            along = dx * sx + dy * sy
            t = min(1.0, max(0.0, along / length))
            across = abs(dx * sy - dy * sx)
            hw = half_width[0] + (half_width[1] - half_width[0]) * t
            beyond = max(0.0, along - length, -along)
            d = math.hypot(across, beyond)
            cover = min(1.0, max(0.0, (hw + 0.5 + soft - d) / (1.0 + 2.0 * soft)))
            if cover > 0.0:
                px[x, y] = int(round(cover * color[3] * cl[x, y] / 255.0))
    layer = Image.new("RGBA", (w, h), color[:3] + (0,))
    layer.putalpha(alpha)
    return layer


def quality_meter():
    ss = 4
    face, (px, py) = _meter_face(ss)
    W, H = face.size
    face = face.resize((METER_W, METER_H), Image.LANCZOS)
    grime = P.blotches((METER_W, METER_H), 73, 6, (90, 60, 20), (2, 7), (10, 35), 1.5)
    glass = Image.new("RGBA", (METER_W, METER_H), (0, 0, 0, 0))
    gd = ImageDraw.Draw(glass)
    gd.polygon([(4, 3), (30, 3), (16, 29), (4, 29)], fill=(255, 255, 255, 26))
    gd.line((3, 3, 82, 3), fill=(0, 0, 0, 70))
    gd.line((3, 3, 3, 29), fill=(0, 0, 0, 50))
    hub = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    hd = ImageDraw.Draw(hub)
    hd.chord((px - 10 * ss, py - 10 * ss, px + 10 * ss, py + 10 * ss), 180, 360, fill=(26, 24, 22, 255))
    hd.chord((px - 9 * ss, py - 9 * ss, px + 9 * ss, py + 9 * ss), 180, 360, fill=(44, 42, 40, 255))
    hub = hub.resize((METER_W, METER_H), Image.LANCZOS)
    clip = Image.new("L", (W, H), 0)
    ImageDraw.Draw(clip).rounded_rectangle((2 * ss, 2 * ss, W - 2 * ss - 1, H - 2 * ss - 1), radius=2 * ss, fill=255)
    clip = clip.resize((METER_W, METER_H), Image.LANCZOS)
    pivot = (px / ss, py / ss)
    frames = []
    for k in range(METER_FRAMES):
        t = k / (METER_FRAMES - 1)
        a = math.radians(-METER_SWEEP + 2 * METER_SWEEP * t)
        f = face.copy()
        f.alpha_composite(_needle_layer(pivot, a, 31.0, (0, 0, 0, 70), (0.6, 0.5), clip, (0.35, 0.5), soft=0.6))
        f.alpha_composite(_needle_layer(pivot, a, 31.0, (20, 16, 14, 255), (0.5, 0.3), clip))
        f.alpha_composite(hub)
        f.alpha_composite(grime)
        f.alpha_composite(glass)
        frames.append(f)
    return P.vstrip(frames)


def quality_off_overlay():
    """82 x 29, over the meter's face while the tape filter is out: the meter's lamp dies
    and a red flag drops."""
    w, h = 82, 29
    img = Image.new("RGBA", (w, h), (34, 30, 26, 255))
    d = ImageDraw.Draw(img)
    for x in range(-h, w, 6):
        d.line((x, h, x + h, 0), fill=(46, 40, 34, 255), width=2)
    img = P.grain(img, 91, 10)
    d = ImageDraw.Draw(img)
    d.rectangle((19, 8, 62, 20), fill=(150, 36, 28, 255), outline=(60, 12, 8, 255))
    d.line((20, 9, 61, 9), fill=(200, 80, 60, 255))
    word = "EQ OFF"
    P.pixel_text(img, 41 - P.pixel_text_width(word) // 2, 10, word, (240, 220, 190, 255))
    d.line((0, 0, w - 1, 0), fill=(0, 0, 0, 120))
    img.alpha_composite(P.scratches(img.size, 92, 6, (255, 255, 255), (10, 30), (4, 14)))
    return img


def quality_ring():
    """78 x 25: the help marker around the meter, in the value bubbles' amber."""
    c = P.Canvas(78, 25)
    c.rrect(1, 1, 77, 24, 3, outline=P.rgba(P.AMBER), width=1.5)
    img = c.result()
    return P.glow(img, 1.5, 1.0)


# ---------------------------------------------------------------------------------------
# Tape counter wheels for the glitch readouts: 16 glyphs, 0 to F, 9 x 16 each.

DIGITS = "0123456789ABCDEF"


def digit_strip(row, col):
    """The wheel of digit cell col (counted from the right) of glitch readout row. Every
    wheel of the old counter sits a little differently: its own height, dirt and wear."""
    rnd = random.Random(1000 + row * 10 + col)
    w, h = 9, 16
    dy = [0, 1, -1, 0][col] + (1 if (row + col) % 5 == 4 else 0)
    ink = P.mix(P.CREAM, (200, 160, 90), [0.0, 0.15, 0.3, 0.5][col])
    font = P.hack(12)
    ss = 4
    frames = []
    for i, g in enumerate(DIGITS):
        big = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 255))
        bd = ImageDraw.Draw(big)
        for y in range(h * ss):
            t = abs((y / (h * ss)) - 0.5) * 2
            v = int(48 - 40 * t ** 2)
            bd.line((0, y, w * ss, y), fill=(v, v - 3, v - 6, 255))
        img = big.resize((w, h), Image.LANCZOS)
        txt = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        P.draw_text(txt, (w / 2, h / 2 + dy), g, font, P.rgba(ink), anchor="mm")
        # The next and the previous glyph show at the wheel's rim.
        P.draw_text(txt, (w / 2, h / 2 + dy + 13), DIGITS[(i + 1) % 16], font, P.rgba(ink, 60), anchor="mm")
        P.draw_text(txt, (w / 2, h / 2 + dy - 13), DIGITS[(i - 1) % 16], font, P.rgba(ink, 60), anchor="mm")
        img.alpha_composite(txt)
        shade = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        sd = ImageDraw.Draw(shade)
        for y in range(h):
            t = abs((y + 0.5) / h - 0.5) * 2
            sd.line((0, y, w, y), fill=(0, 0, 0, int(200 * t ** 3)))
        img.alpha_composite(shade)
        if rnd.random() < 0.5:
            img.alpha_composite(P.blotches((w, h), rnd.randint(0, 9999), 2, (0, 0, 0), (1, 3), (30, 80), 0.8))
        sd = ImageDraw.Draw(img)
        sd.line((0, 0, 0, h), fill=(0, 0, 0, 160))
        sd.line((w - 1, 0, w - 1, h), fill=(70, 66, 60, 120))
        frames.append(img)
    return P.vstrip(frames)


# ---------------------------------------------------------------------------------------
# The sanity screen: a small amber CRT with the machine's face.

SANITY_W, SANITY_H = 95, 123
SANITY_FRAMES = 91
SANITY_ALT_FRAMES = 14


def _crt_base(ss, w, h, bg=P.PHOSPHOR_BG):
    W, H = w * ss, h * ss
    img = Image.new("RGBA", (W, H), P.rgba(bg))
    return img


def _crt_finish(img, w, h, seed, noise_amt):
    """Scanlines, static, curvature shading and glass on a reduced CRT frame."""
    img = img.resize((w, h), Image.LANCZOS)
    rnd = random.Random(seed)
    d = ImageDraw.Draw(img)
    for _ in range(int(noise_amt * 260)):
        x, y = rnd.randrange(w), rnd.randrange(h)
        v = rnd.randint(60, 200)
        d.point((x, y), fill=(v, int(v * 0.65), int(v * 0.25), 255))
    img.alpha_composite(P.scanlines((w, h), 55))
    vig = Image.new("L", (w, h), 0)
    ImageDraw.Draw(vig).rounded_rectangle((4, 4, w - 5, h - 5), radius=14, fill=255)
    vig = vig.filter(ImageFilter.GaussianBlur(6))
    dark = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    dark.putalpha(vig.point(lambda v: 255 - v))
    img.alpha_composite(dark)
    glass = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(glass).ellipse((-w * 0.3, -h * 0.35, w * 0.75, h * 0.35), fill=(255, 240, 220, 14))
    img.alpha_composite(glass.filter(ImageFilter.GaussianBlur(3)))
    return img


def _slice_glitch(img, amount, seed):
    """Tears horizontal bands sideways, like a picture losing its sync."""
    if amount <= 0:
        return img
    rnd = random.Random(seed)
    w, h = img.size
    out = img.copy()
    for _ in range(int(amount * 9)):
        y = rnd.randrange(h)
        bh = rnd.randint(1, max(1, int(3 + amount * 10)))
        dx = int(rnd.uniform(-1, 1) * amount * 12)
        band = img.crop((0, y, w, min(h, y + bh)))
        out.paste(band, (dx, y))
    return out


def _face_layer(ss, t, seed):
    """The face for self-care level t (0 despair, 1 calm), amber lines on transparent."""
    W, H = SANITY_W * ss, SANITY_H * ss
    layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    col = P.rgba(P.AMBER)
    lw = int(1.6 * ss)
    cx, cy = 47 * ss, 50 * ss
    rnd = random.Random(seed)
    u = 1 - t
    # Head: an oval that sags and wobbles as the level drops.
    pts = []
    for i in range(73):
        a = 2 * math.pi * i / 72
        rx, ry = 30 * ss, 35 * ss
        wob = 1 + u * 0.05 * math.sin(5 * a + seed) + u * u * 0.04 * rnd.uniform(-1, 1)
        sag = u * 4 * ss * max(0, math.sin(a)) ** 3
        pts.append((cx + math.cos(a) * rx * wob, cy + math.sin(a) * ry * wob + sag))
    d.line(pts, fill=col, width=lw, joint="curve")
    # Eyes.
    for side in (-1, 1):
        ex, ey = cx + side * 12 * ss, cy - 6 * ss
        if t > 0.66:
            # Calm: closed, content arcs.
            k = (t - 0.66) / 0.34
            r = 6 * ss
            d.arc((ex - r, ey - r * (0.4 + 0.3 * (1 - k)), ex + r, ey + r * (0.4 + 0.3 * (1 - k))), 200, 340, fill=col, width=lw)
        else:
            # Open, widening with fear; the pupils shrink.
            k = (0.66 - t) / 0.66
            r = (5 + 3 * k) * ss
            d.ellipse((ex - r, ey - r * (0.6 + 0.4 * k), ex + r, ey + r * (0.6 + 0.4 * k)), outline=col, width=lw)
            pr = max(1.2, 3.2 - 2.2 * k) * ss
            jx = rnd.uniform(-1, 1) * k * 1.5 * ss
            d.ellipse((ex - pr + jx, ey - pr, ex + pr + jx, ey + pr), fill=col)
        # Brows: flat when calm, pulled up in the middle when afraid.
        inner = ey - (9 + 5 * u) * ss
        outer = ey - (9 - 2 * u) * ss
        d.line((ex - side * 7 * ss, inner if side > 0 else outer, ex + side * 7 * ss, outer if side > 0 else inner), fill=col, width=lw)
    # Mouth: a smile that turns over into a trembling frown.
    curve = (t - 0.45) * 2
    mpts = []
    for i in range(25):
        s = i / 24 * 2 - 1
        x = cx + s * 13 * ss
        y = cy + 18 * ss + curve * (1 - s * s) * 7 * ss
        if t < 0.3:
            y += math.sin(i * 1.7 + seed) * (0.3 - t) * 6 * ss
        mpts.append((x, y))
    d.line(mpts, fill=col, width=lw, joint="curve")
    # Tears below a third.
    if t < 0.35:
        n = 1 + int((0.35 - t) * 8)
        for i in range(n):
            side = -1 if i % 2 == 0 else 1
            tx = cx + side * (14 + i) * ss
            ty = cy + (2 + 5 * i + (seed % 7)) * ss
            d.ellipse((tx - 1.5 * ss, ty - 1.5 * ss, tx + 1.5 * ss, ty + 2.5 * ss), fill=col)
    return layer


_MOODS = [(0.85, "CALM"), (0.65, "FINE"), (0.45, "UNEASY"), (0.25, "AFRAID"), (0.0, "HELP ME")]


def _status(img, t, alt=False):
    """Bottom line of the screen: a level bar and a word for the mood."""
    w, h = img.size
    d = ImageDraw.Draw(img)
    col = P.rgba(P.AMBER)
    word = next(wd for lim, wd in _MOODS if t >= lim) if not alt else "I SEE YOU"
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    P.pixel_text(layer, (w - P.pixel_text_width(word)) // 2, 104, word, col)
    ld = ImageDraw.Draw(layer)
    ld.rectangle((14, 97, 80, 100), outline=P.rgba(P.AMBER_DIM))
    ld.rectangle((15, 98, 15 + int(64 * t), 99), fill=col)
    img.alpha_composite(P.glow(layer, 1.2, 1.0))


def sanity_frames(alt=False):
    ss = 3
    frames_n = SANITY_ALT_FRAMES if alt else SANITY_FRAMES
    frames = []
    for k in range(frames_n):
        t = k / (frames_n - 1)
        base = _crt_base(ss, SANITY_W, SANITY_H, (58, 30, 10) if alt else P.PHOSPHOR_BG)
        face = _skull_layer(ss, t, k) if alt else _face_layer(ss, t, k * 7 + 3)
        base.alpha_composite(P.glow(face, 2.5 * ss, 1.1))
        small = base.resize((SANITY_W, SANITY_H), Image.LANCZOS)
        _status(small, t, alt)
        u = 1 - t
        small = _slice_glitch(small, (u ** 1.5) if not alt else 0.6 + 0.4 * u, k * 31 + (500 if alt else 0))
        frames.append(_crt_finish(small.resize((SANITY_W * 1, SANITY_H * 1)), SANITY_W, SANITY_H,
                                  k * 13 + (900 if alt else 0), (u ** 2) * 0.8 + (0.5 if alt else 0.05)))
    return P.vstrip(frames)


def _skull_layer(ss, t, seed):
    """What looks back from behind the face."""
    W, H = SANITY_W * ss, SANITY_H * ss
    layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    col = P.rgba((255, 200, 110))
    dark = (30, 14, 4, 255)
    cx, cy = 47 * ss, 48 * ss
    d.ellipse((cx - 27 * ss, cy - 32 * ss, cx + 27 * ss, cy + 20 * ss), fill=col)
    d.rounded_rectangle((cx - 15 * ss, cy + 8 * ss, cx + 15 * ss, cy + 32 * ss), radius=4 * ss, fill=col)
    grow = 1 + (1 - t) * 0.4
    for side in (-1, 1):
        ex, ey = cx + side * 11 * ss, cy - 4 * ss
        d.ellipse((ex - 8 * ss * grow, ey - 7 * ss * grow, ex + 8 * ss * grow, ey + 8 * ss * grow), fill=dark)
        d.ellipse((ex - 1.5 * ss, ey - 1.5 * ss, ex + 1.5 * ss, ey + 1.5 * ss), fill=col)
    d.polygon([(cx, cy + 6 * ss), (cx - 4 * ss, cy + 13 * ss), (cx + 4 * ss, cy + 13 * ss)], fill=dark)
    for i in range(-3, 4):
        x = cx + i * 4 * ss
        d.line((x, cy + 20 * ss, x, cy + 31 * ss), fill=dark, width=int(1.2 * ss))
    d.line((cx - 14 * ss, cy + 25 * ss, cx + 14 * ss, cy + 25 * ss), fill=dark, width=int(1.0 * ss))
    # A crack across the crown.
    rnd = random.Random(seed)
    x, y = cx + 6 * ss, cy - 32 * ss
    pts = [(x, y)]
    for _ in range(5):
        x += rnd.uniform(-4, 4) * ss
        y += rnd.uniform(3, 6) * ss
        pts.append((x, y))
    d.line(pts, fill=dark, width=int(1.2 * ss))
    return layer


def sanity_text_overlay():
    """140 x 38 bezel over the sanity text: the LCD window at the top, a caption below.
    The window is tall enough for the line whether it is drawn at the top of its text box
    or centred in it."""
    w, h = 140, 38
    c = P.Canvas(w, h)
    c.rrect(0, 0, w, h, 3, fill=(30, 28, 27, 255))
    c.rrect(0.6, 0.6, w - 0.6, h - 0.6, 3, outline=(80, 76, 72, 255), width=0.8)
    img = c.result()
    img = P.grain(img, 35, 8)
    d = ImageDraw.Draw(img)
    # Cut the window out; the LCD glass behind it is part of the background.
    win = (4, 2, 136, 27)
    mask = Image.new("L", (w, h), 255)
    ImageDraw.Draw(mask).rounded_rectangle(win, radius=2, fill=0)
    img.putalpha(ImageChops.multiply(img.getchannel("A"), mask))
    inner = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    idr = ImageDraw.Draw(inner)
    idr.line((win[0], win[1], win[2], win[1]), fill=(0, 0, 0, 120), width=2)
    idr.line((win[0], win[1], win[0], win[3]), fill=(0, 0, 0, 90), width=1)
    idr.line((win[0] + 1, win[3], win[2], win[3]), fill=(255, 255, 255, 40))
    idr.polygon([(100, 3), (112, 3), (100, 26), (88, 26)], fill=(255, 255, 255, 22))
    img.alpha_composite(inner)
    cap = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    P.pixel_text(cap, 5, 29, "INNER VOICE", P.rgba(P.CREAM, 200))
    P.pixel_text(cap, 92, 29, "v0.3", P.rgba(P.AMBER_DIM, 220))
    img.alpha_composite(cap)
    c2 = P.Canvas(w, h)
    P.screw(c2, 131, 32, 2.2, 5)
    img.alpha_composite(c2.result())
    img.alpha_composite(P.scratches(img.size, 36, 10, (255, 255, 255), (10, 40), (4, 20)))
    return img
