"""Rotary knob strips: 91 frames sweeping 270 degrees, seven o'clock to five o'clock.

The light stays put while the knob turns: each frame rotates the knob's own surface
(ridges, pointer, its scratches) and then lays the same fixed shading over it.
"""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import paint as P

FRAMES = 91
SWEEP = 270.0


def angle_of(frame, frames=FRAMES):
    """Pointer angle in degrees clockwise from twelve o'clock."""
    return -SWEEP / 2 + SWEEP * frame / (frames - 1)


def _radial(size, cx, cy, r, inner, outer):
    """An RGBA disc whose colour runs from inner at the centre to outer at radius r."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    steps = int(r)
    for i in range(steps, 0, -1):
        t = i / steps
        col = P.mix(inner, outer, t)
        d.ellipse((cx - i, cy - i, cx + i, cy + i), fill=col)
    return img


def _light(size, cx, cy, r, top_left=90, bottom_right=120):
    """Fixed shading of a dome lit from the upper left."""
    w, h = size
    hi = Image.new("L", size, 0)
    ImageDraw.Draw(hi).ellipse((cx - r * 1.05, cy - r * 1.1, cx + r * 0.35, cy + r * 0.25), fill=top_left)
    hi = hi.filter(ImageFilter.GaussianBlur(r * 0.35))
    lo = Image.new("L", size, 0)
    ImageDraw.Draw(lo).ellipse((cx - r * 0.2, cy - r * 0.1, cx + r * 1.2, cy + r * 1.2), fill=bottom_right)
    lo = lo.filter(ImageFilter.GaussianBlur(r * 0.35))
    disc = Image.new("L", size, 0)
    ImageDraw.Draw(disc).ellipse((cx - r, cy - r, cx + r, cy + r), fill=255)
    hi = ImageChops.multiply(hi, disc)
    lo = ImageChops.multiply(lo, disc)
    white = Image.new("RGBA", size, (255, 250, 235, 0))
    white.putalpha(hi)
    black = Image.new("RGBA", size, (0, 0, 0, 0))
    black.putalpha(lo)
    out = Image.new("RGBA", size, (0, 0, 0, 0))
    out.alpha_composite(black)
    out.alpha_composite(white)
    return out


def knob_strip(w, h, seed, radius=None, pointer=P.CREAM, cap=P.ALU, skirt=(30, 28, 28),
               ridges=28, frames=FRAMES, cap_ratio=0.74, dot=True):
    """A black plastic knob with a knurled skirt and an aluminium cap."""
    ss = 4
    W, H = w * ss, h * ss
    cx, cy = W / 2 - 0.5 * ss, H / 2 - 0.5 * ss
    R = (radius if radius else min(w, h) / 2 - 2) * ss
    Rc = R * cap_ratio
    rnd = random.Random(seed)

    # The turning surface, drawn pointing at twelve o'clock.
    surf = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(surf)
    d.ellipse((cx - R, cy - R, cx + R, cy + R), fill=P.rgba(skirt))
    for i in range(ridges):
        a = 2 * math.pi * i / ridges
        for k, col in ((0.0, (70, 66, 64, 255)), (0.5, (14, 13, 13, 255))):
            aa = a + k * 2 * math.pi / ridges
            x0, y0 = cx + math.sin(aa) * (Rc + 0.6 * ss), cy - math.cos(aa) * (Rc + 0.6 * ss)
            x1, y1 = cx + math.sin(aa) * (R - 0.3 * ss), cy - math.cos(aa) * (R - 0.3 * ss)
            d.line((x0, y0, x1, y1), fill=col, width=max(1, int(ss * 0.9)))
    # Cap: machined aluminium, concentric rings.
    capimg = _radial((W, H), cx, cy, Rc, P.mix(cap, (255, 255, 255), 0.15), P.mix(cap, (0, 0, 0), 0.25))
    cd = ImageDraw.Draw(capimg)
    for i in range(3, int(Rc), max(1, ss)):
        v = rnd.randint(-10, 10)
        col = P.mix(cap, (255, 255, 255) if v > 0 else (0, 0, 0), abs(v) / 60)
        cd.ellipse((cx - i, cy - i, cx + i, cy + i), outline=P.rgba(col, 90), width=1)
    surf.alpha_composite(capimg)
    d.ellipse((cx - Rc, cy - Rc, cx + Rc, cy + Rc), outline=(20, 18, 18, 255), width=max(1, ss // 2))
    # Wear that turns with the knob.
    wear = P.scratches((W, H), seed, int(Rc / ss * 1.5), (255, 255, 255), (20, 60), (ss * 2, Rc * 0.9), 0.2, 1)
    wear2 = P.scratches((W, H), seed + 7, int(Rc / ss), (0, 0, 0), (20, 60), (ss * 2, Rc * 0.7), 0.3, 1)
    mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(mask).ellipse((cx - Rc, cy - Rc, cx + Rc, cy + Rc), fill=255)
    for layer in (wear, wear2):
        layer.putalpha(ImageChops.multiply(layer.getchannel("A"), mask))
        surf.alpha_composite(layer)
    # Pointer: a filled groove across the cap, and a dot on the skirt.
    pw = max(1.2, Rc / ss * 0.16) * ss
    d.line((cx, cy - Rc * 0.25, cx, cy - Rc * 0.93), fill=(10, 9, 9, 255), width=int(pw + ss * 0.8))
    d.line((cx, cy - Rc * 0.28, cx, cy - Rc * 0.9), fill=P.rgba(pointer), width=int(pw))
    if dot:
        rr = (R - Rc) * 0.32
        yy = cy - (Rc + R) / 2
        d.ellipse((cx - rr, yy - rr, cx + rr, yy + rr), fill=P.rgba(pointer))

    light = _light((W, H), cx, cy, R)
    edge = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    ImageDraw.Draw(edge).ellipse((cx - R, cy - R, cx + R, cy + R), outline=(0, 0, 0, 200), width=ss)
    shadow_mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(shadow_mask).ellipse((cx - R, cy - R, cx + R, cy + R), fill=255)
    shadow = P.shadow_of(shadow_mask, ss * 1.3, 170, (int(ss * 0.8), int(ss * 1.6)))

    out = []
    for f in range(frames):
        a = angle_of(f, frames)
        rot = surf.rotate(-a, resample=Image.BICUBIC, center=(cx, cy))
        frame = shadow.copy()
        frame.alpha_composite(rot)
        frame.alpha_composite(light)
        frame.alpha_composite(edge)
        out.append(frame.resize((w, h), Image.LANCZOS))
    return P.vstrip(out)


def trimmer_strip(w, h, seed, frames=FRAMES):
    """A bare trimmer potentiometer soldered onto the parasite board: a fixed square body,
    a rotor with a screwdriver slot and a white index that turn."""
    ss = 4
    W, H = w * ss, h * ss
    cx, cy = W / 2 - 0.5 * ss, H / 2 - 0.5 * ss
    body = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    bd = ImageDraw.Draw(body)
    m = 1.5 * ss
    sh = Image.new("L", (W, H), 0)
    ImageDraw.Draw(sh).rounded_rectangle((m, m, W - m, H - m), radius=3 * ss, fill=255)
    body.alpha_composite(P.shadow_of(sh, ss, 150, (ss, int(ss * 1.5))))
    bd.rounded_rectangle((m, m, W - m - ss, H - m - ss), radius=3 * ss, fill=(38, 72, 120, 255),
                         outline=(16, 30, 56, 255), width=ss // 2)
    bd.rounded_rectangle((m + ss, m + ss, W - m - 2 * ss, H - m - 2 * ss), radius=2 * ss,
                         outline=(90, 130, 180, 120), width=ss // 2)
    body = P.grain(body, seed, 10)
    R = (min(w, h) / 2 - 4.5) * ss
    rotor = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    rd = ImageDraw.Draw(rotor)
    rd.ellipse((cx - R, cy - R, cx + R, cy + R), fill=(214, 206, 186, 255), outline=(60, 56, 50, 255), width=ss // 2)
    slot = R * 0.2
    rd.rectangle((cx - slot, cy - R * 0.85, cx + slot, cy + R * 0.85), fill=(52, 48, 44, 255))
    rd.rectangle((cx - R * 0.85, cy - slot * 0.8, cx + R * 0.85, cy + slot * 0.8), fill=(52, 48, 44, 255))
    rd.polygon([(cx, cy - R * 1.05), (cx - R * 0.28, cy - R * 0.62), (cx + R * 0.28, cy - R * 0.62)],
               fill=P.rgba(P.AMBER))
    light = _light((W, H), cx, cy, R, 80, 90)
    out = []
    for f in range(frames):
        a = angle_of(f, frames)
        frame = body.copy()
        frame.alpha_composite(rotor.rotate(-a, resample=Image.BICUBIC, center=(cx, cy)))
        frame.alpha_composite(light)
        out.append(frame.resize((w, h), Image.LANCZOS))
    return P.vstrip(out)
