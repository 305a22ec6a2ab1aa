"""The tank: an amber monitor where the desync controls move a small hell.

Back to front: bats that come down with Desync Mid, the tape ribbon that warps with
Delta, three eyes on stalks that drop with Desync High, the wow oscillator trace whose
speed follows Rate, and flames that rise with Desync Low. The monitor's empty screen is
part of the window background; its bezel and glass are the overlay."""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import paint as P

AMBER = P.AMBER
DIM = P.AMBER_DIM


def _finish(layer, blur=1.2, strength=0.9):
    return P.glow(layer, blur, strength)


def bats():
    """79 x 45, 4 frames of wing beat."""
    ss = 4
    w, h = 79, 45
    frames = []
    for f in range(4):
        lift = [1.0, 0.35, -0.7, 0.2][f]
        big = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
        d = ImageDraw.Draw(big)
        cx, cy = 39.5 * ss, 22 * ss
        col = P.rgba(P.mix(DIM, AMBER, 0.25), 235)
        for side in (-1, 1):
            tipx = cx + side * 27 * ss
            tipy = cy - lift * 13 * ss
            elbow = (cx + side * 13 * ss, cy - lift * 10 * ss - 3 * ss)
            pts = [(cx + side * 3 * ss, cy - 3 * ss), elbow, (tipx, tipy)]
            # Scalloped trailing edge back to the body.
            n = 3
            for i in range(1, n + 1):
                t = i / n
                x = tipx + (cx + side * 3 * ss - tipx) * t
                y = tipy + (cy + 4 * ss - tipy) * t + (5 * ss if i < n else 0) * (1 - abs(lift) * 0.3)
                mx = tipx + (cx - tipx) * (t - 0.5 / n)
                my = tipy + (cy + 4 * ss - tipy) * (t - 0.5 / n) - 1 * ss
                pts.append((mx, my))
                pts.append((x, y))
            d.polygon(pts, fill=col)
        d.ellipse((cx - 4 * ss, cy - 5 * ss, cx + 4 * ss, cy + 6 * ss), fill=col)
        d.polygon([(cx - 3.5 * ss, cy - 3 * ss), (cx - 2.5 * ss, cy - 9 * ss), (cx - 0.5 * ss, cy - 4 * ss)], fill=col)
        d.polygon([(cx + 3.5 * ss, cy - 3 * ss), (cx + 2.5 * ss, cy - 9 * ss), (cx + 0.5 * ss, cy - 4 * ss)], fill=col)
        for side in (-1, 1):
            d.ellipse((cx + side * 1.8 * ss - 0.8 * ss, cy - 2 * ss, cx + side * 1.8 * ss + 0.8 * ss, cy - 0.4 * ss),
                      fill=P.rgba((255, 230, 170)))
        frames.append(_finish(big.resize((w, h), Image.LANCZOS), 1.0, 0.6))
    return P.vstrip(frames)


def tape_ribbon():
    """231 x 104, 55 poses: the tape pulled out of its shell, flat at no delta and
    thrown into loops and crinkles at full."""
    ss = 3
    w, h = 231, 104
    frames = []
    for k in range(55):
        t = k / 54
        big = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
        d = ImageDraw.Draw(big)
        amp = 4 + 30 * t
        loop = 2.5 * t * t
        pts = []
        n = 400
        for i in range(n + 1):
            s = i / n
            env = math.sin(math.pi * s) ** 0.7
            x = 12 + s * (w - 38) + loop * 9 * math.sin(2 * math.pi * s * 6) * env
            y = h / 2 + amp * env * math.sin(2 * math.pi * s * (1.5 + 1.5 * t) + 0.6) \
                + t * t * 4 * math.sin(2 * math.pi * s * 23) * env
            pts.append((x * ss, y * ss))
        d.line(pts, fill=P.rgba(P.mix(DIM, AMBER, 0.3)), width=int(5 * ss), joint="curve")
        d.line(pts, fill=P.rgba(P.AMBER_DEEP), width=int(2.4 * ss), joint="curve")
        d.line([(x, y - 2 * ss) for x, y in pts], fill=P.rgba(AMBER, 150), width=max(1, int(0.6 * ss)))
        # The spools it comes from and goes to.
        for sx in (12, w - 26):
            r = 9 * ss
            cy = h / 2 * ss
            d.ellipse((sx * ss - r, cy - r, sx * ss + r, cy + r), outline=P.rgba(AMBER), width=int(1.4 * ss))
            for j in range(6):
                a = j * math.pi / 3 + (k * 0.21 if sx < 50 else -k * 0.21)
                d.line((sx * ss, cy, sx * ss + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8),
                       fill=P.rgba(DIM), width=int(1.0 * ss))
            d.ellipse((sx * ss - 2.5 * ss, cy - 2.5 * ss, sx * ss + 2.5 * ss, cy + 2.5 * ss), fill=P.rgba(AMBER))
        frames.append(_finish(big.resize((w, h), Image.LANCZOS), 1.3, 0.8))
    return P.vstrip(frames)


def eye_stalks():
    """95 x 129, 3 frames: an eye hanging on its cable, looking left, down, right."""
    ss = 4
    w, h = 95, 129
    frames = []
    for f in range(3):
        big = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
        d = ImageDraw.Draw(big)
        cx, ey = 47 * ss, 104 * ss
        pts = []
        for i in range(60):
            s = i / 59
            x = cx + math.sin(s * 7 + f) * 3 * ss * s
            pts.append((x, s * (ey - 14 * ss)))
        d.line(pts, fill=P.rgba(DIM), width=int(2.2 * ss), joint="curve")
        d.line(pts, fill=P.rgba(P.AMBER_DEEP), width=int(0.8 * ss), joint="curve")
        r = 14 * ss
        d.ellipse((cx - r, ey - r, cx + r, ey + r), fill=P.rgba((255, 214, 140)), outline=P.rgba(DIM), width=int(1.5 * ss))
        # Veins.
        rnd = random.Random(f + 7)
        for _ in range(6):
            a = rnd.uniform(0, 2 * math.pi)
            x0, y0 = cx + math.cos(a) * r * 0.95, ey + math.sin(a) * r * 0.95
            x1, y1 = cx + math.cos(a + 0.3) * r * 0.55, ey + math.sin(a + 0.3) * r * 0.55
            d.line((x0, y0, x1, y1), fill=P.rgba(P.RED, 200), width=int(0.6 * ss))
        look = [(-5, 1), (0, 4), (5, 1)][f]
        ix, iy = cx + look[0] * ss, ey + look[1] * ss
        d.ellipse((ix - 7 * ss, iy - 7 * ss, ix + 7 * ss, iy + 7 * ss), fill=P.rgba(P.AMBER_DIM))
        d.ellipse((ix - 3.5 * ss, iy - 3.5 * ss, ix + 3.5 * ss, iy + 3.5 * ss), fill=(10, 6, 2, 255))
        d.ellipse((ix - 3 * ss, iy - 4.5 * ss, ix - 0.5 * ss, iy - 2 * ss), fill=(255, 250, 230, 255))
        frames.append(_finish(big.resize((w, h), Image.LANCZOS), 1.2, 0.7))
    return P.vstrip(frames)


def rate_trace():
    """270 x 126, 71 poses: the wow oscillator's trace across the top of the screen,
    from a lazy half cycle at the slowest rate to a tight buzz at the fastest."""
    ss = 3
    w, h = 270, 126
    frames = []
    for k in range(71):
        t = k / 70
        cycles = 0.6 + 9.4 * t ** 1.6
        big = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
        d = ImageDraw.Draw(big)
        pts = []
        x0, x1 = 14, w - 14
        for i in range(600):
            s = i / 599
            x = x0 + s * (x1 - x0)
            y = 24 + 9 * math.sin(2 * math.pi * cycles * s)
            pts.append((x * ss, y * ss))
        d.line(pts, fill=P.rgba((255, 220, 150)), width=int(1.3 * ss), joint="curve")
        # Graticule marks of the trace.
        for i in range(11):
            x = x0 + i * (x1 - x0) / 10
            d.line((x * ss, 33 * ss, x * ss, 36 * ss), fill=P.rgba(DIM, 200), width=ss)
        d.line((x0 * ss, 36 * ss, x1 * ss, 36 * ss), fill=P.rgba(DIM, 160), width=ss)
        small = big.resize((w, h), Image.LANCZOS)
        lbl = "%.1fHz" % (0.05 + (4.8541 - 0.05) * t)
        P.pixel_text(small, w - 14 - P.pixel_text_width(lbl), 39, lbl, P.rgba(AMBER, 210))
        frames.append(_finish(small, 1.5, 1.0))
    return P.vstrip(frames)


def flames():
    """41 x 62, 4 frames of flicker."""
    ss = 4
    w, h = 41, 62
    frames = []
    for f in range(4):
        big = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
        d = ImageDraw.Draw(big)
        sway = [-3, 1, 3, -1][f]
        tall = [44, 50, 41, 47][f]
        for layer, (scale, col) in enumerate(((1.0, P.rgba(DIM, 230)), (0.68, P.rgba(AMBER, 240)), (0.36, P.rgba((255, 236, 190), 255)))):
            pts = []
            base = h - 2
            top = base - tall * scale
            half = 15 * scale
            for i in range(41):
                s = i / 40
                y = base - s * (base - top)
                width = half * math.sin(math.pi * min(1, (1 - s) * 1.35)) ** 0.8 * (1 - s) ** 0.3
                x = 20.5 + sway * s * s * (1 + layer * 0.3) + math.sin(s * 9 + f * 2) * 1.2 * s
                pts.append((x - width, y))
            for i in range(40, -1, -1):
                s = i / 40
                y = base - s * (base - top)
                width = half * math.sin(math.pi * min(1, (1 - s) * 1.35)) ** 0.8 * (1 - s) ** 0.3
                x = 20.5 + sway * s * s * (1 + layer * 0.3) + math.sin(s * 9 + f * 2) * 1.2 * s
                pts.append((x + width, y))
            d.polygon([(x * ss, y * ss) for x, y in pts], fill=col)
        frames.append(_finish(big.resize((w, h), Image.LANCZOS), 1.5, 0.8))
    return P.vstrip(frames)


def tank_overlay():
    """284 x 144: the monitor's bezel, curved glass, scan lines and a crack."""
    w, h = 284, 144
    ss = 4
    big = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.rectangle((0, 0, w * ss, h * ss), fill=(22, 20, 19, 255))
    hole = Image.new("L", (w * ss, h * ss), 255)
    ImageDraw.Draw(hole).rounded_rectangle((5 * ss, 5 * ss, (w - 5) * ss, (h - 5) * ss), radius=14 * ss, fill=0)
    big.putalpha(hole)
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((5 * ss, 5 * ss, (w - 5) * ss, (h - 5) * ss), radius=14 * ss, outline=(60, 56, 52, 255), width=ss)
    d.rounded_rectangle((0, 0, w * ss - 1, h * ss - 1), radius=4 * ss, outline=(70, 66, 62, 255), width=ss)
    img = big.resize((w, h), Image.LANCZOS)
    img = P.grain(img, 340, 8)
    # Dark corners of the tube.
    vig = Image.new("L", (w, h), 0)
    ImageDraw.Draw(vig).rounded_rectangle((14, 12, w - 15, h - 13), radius=26, fill=255)
    vig = vig.filter(ImageFilter.GaussianBlur(10))
    dark = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    dark.putalpha(vig.point(lambda v: (255 - v) * 150 // 255))
    inner = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    inner.alpha_composite(dark)
    inner.alpha_composite(P.scanlines((w, h), 38))
    glare = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(glare).ellipse((-40, -70, 170, 50), fill=(255, 240, 220, 20))
    inner.alpha_composite(glare.filter(ImageFilter.GaussianBlur(8)))
    # A crack from the lower right corner.
    crack = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    cd = ImageDraw.Draw(crack)
    rnd = random.Random(3)

    def branch(x, y, ang, length, width, depth):
        pts = [(x, y)]
        for _ in range(int(length / 6)):
            ang += rnd.uniform(-0.35, 0.35)
            x += math.cos(ang) * 6
            y += math.sin(ang) * 6
            pts.append((x, y))
        cd.line(pts, fill=(255, 250, 240, 120), width=width)
        cd.line([(px + 1, py + 1) for px, py in pts], fill=(0, 0, 0, 90), width=1)
        if depth > 0:
            for _ in range(2):
                i = rnd.randrange(1, len(pts))
                branch(pts[i][0], pts[i][1], ang + rnd.choice((-1, 1)) * rnd.uniform(0.5, 1.1), length * 0.45, 1, depth - 1)

    branch(w - 8, h - 10, math.pi * 1.12, 95, 1, 2)
    inner.alpha_composite(crack)
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((5, 5, w - 6, h - 6), radius=14, fill=255)
    inner.putalpha(ImageChops.multiply(inner.getchannel("A"), mask))
    img.alpha_composite(inner)
    return img


def screen_base(w=284, h=144):
    """The empty monitor: phosphor black with a faint graticule (drawn into the window
    background under the tank)."""
    img = Image.new("RGBA", (w, h), P.rgba(P.PHOSPHOR_BG))
    d = ImageDraw.Draw(img)
    for x in range(12, w - 8, 20):
        d.line((x, 6, x, h - 6), fill=(48, 28, 12, 255))
    for y in range(10, h - 6, 20):
        d.line((6, y, w - 6, y), fill=(48, 28, 12, 255))
    glow_ = Image.new("L", (w, h), 0)
    ImageDraw.Draw(glow_).ellipse((30, 10, w - 30, h - 10), fill=60)
    glow_ = glow_.filter(ImageFilter.GaussianBlur(30))
    warm = Image.new("RGBA", (w, h), (120, 60, 20, 0))
    warm.putalpha(glow_)
    img.alpha_composite(warm)
    return P.grain(img, 77, 10)


def preview(vals, counters=(0, 0, 0, 0, 0)):
    """The tank as Tank::paint draws it, for looking at the artwork."""
    strips = dict(bat=bats(), middle=tape_ribbon(), trio=eye_stalks(), back=rate_trace(), row=flames())
    return compose(strips, vals, counters)


def compose(strips, vals, counters=(0, 0, 0, 0, 0)):
    w, h = 284, 144
    img = screen_base()
    scene = Image.new("RGBA", (w, h), (0, 0, 0, 0))

    def frame(strip, n, k):
        fh = strip.height // n
        return strip.crop((0, k * fh, strip.width, (k + 1) * fh))

    bx = [-14, 46, 106, 166, 226]
    odd, even = [-100, -70, -40], [-80, -50, -20]
    for i in range(5):
        ys = odd if i in (1, 3) else even
        for j in range(3):
            fr = (counters[0] // 4 + j) % 4
            y = int(vals[0] * 91) + ys[j]
            _paste(scene, frame(strips["bat"], 4, fr), bx[i], y)
    _paste(scene, frame(strips["middle"], 55, int(vals[1] * 54)), 55, 30)
    y = int(vals[2] * 60)
    k = counters[2] // 5
    for n, (x, dy) in enumerate(((110, -78), (168, -71), (228, -65))):
        _paste(scene, frame(strips["trio"], 3, (k + n) % 3), x, y + dy)
    _paste(scene, frame(strips["back"], 71, int(vals[3] * 70)), 3, 8)
    y = int((1 - vals[4]) * 31 + 84)
    m = counters[4] // 4
    for n, x in enumerate((-3, 34, 70, 107, 143, 180, 216, 253)):
        _paste(scene, frame(strips["row"], 4, (m + n) % 4), x, y)
    clip = Image.new("L", (w, h), 0)
    ImageDraw.Draw(clip).rectangle((2, 2, w - 3, h - 3), fill=255)
    scene.putalpha(ImageChops.multiply(scene.getchannel("A"), clip))
    img.alpha_composite(scene)
    img.alpha_composite(tank_overlay())
    return img


def _paste(dst, src, x, y):
    """Alpha-composites src at (x, y), clipping at every edge like Graphics::drawImage."""
    sx0, sy0 = max(0, -x), max(0, -y)
    sx1, sy1 = min(src.width, dst.width - x), min(src.height, dst.height - y)
    if sx1 <= sx0 or sy1 <= sy0:
        return
    dst.alpha_composite(src.crop((sx0, sy0, sx1, sy1)), (x + sx0, y + sy0))
