"""Puts the generated artwork together the way the editor draws it, for looking at the
whole window without building the plug-in: python3 generate.py --preview out.png"""

import os

from PIL import Image, ImageDraw, ImageFont

import background as B
import scene

def _load(res, name):
    return Image.open(os.path.join(res, "images", name)).convert("RGBA")


def _frame(strip, n, k):
    fh = strip.height // n
    return strip.crop((0, k * fh, strip.width, (k + 1) * fh))


def compose(res, values=None, help_mode=False, glitch=True, quality_off=False, phrase="we see inside"):
    v = dict(quality=0.75, dist=0.38, short=0.01, noise=0.62, rate=0.03, delta=0.31,
             low=0.2, mid=0.5, high=0.8, selfcare=0.9, decode=0.3,
             glen=0.6, gprob=0.1, gcen=0.3, gwid=0.4)
    v.update(values or {})
    img = _load(res, "background.png")
    L = B.LAYOUT

    def at(name):
        return L[name][0], L[name][1]

    # Shadows first, as the editor adds them first.
    for band in ("Low", "Mid", "High"):
        x, y, w, h = L["Desync %s Shadow" % band]
        sh = _load(res, "shadow_desync.png")
        pos = 1 - v[band.lower()]
        img.alpha_composite(sh, (x, y + int(pos * (h - sh.height))))
    x, y, w, h = L["Self Care Shadow"]
    sh = _load(res, "shadow_self_care.png")
    img.alpha_composite(sh, (x, y + int((1 - v["selfcare"]) * (h - sh.height))))
    img.alpha_composite(_load(res, "help_button_%s.png" % ("down" if help_mode else "up")), at("Help Button"))
    img.alpha_composite(_load(res, "buy_button_up.png"), at("Buy Button"))
    x, y, w, h = L["Self Care Slider"]
    th = _load(res, "thumb_self_care.png")
    img.alpha_composite(th, (x, y + int((1 - v["selfcare"]) * (h - th.height))))
    img.alpha_composite(_load(res, "self_care_style_die.png"), at("Self Care Style"))
    img.alpha_composite(_load(res, "quality_enable_%s.png" % ("down" if quality_off else "up")), at("Qualty Enable"))
    for band in ("Low", "Mid", "High"):
        x, y, w, h = L["Desync %s Slider" % band]
        th = _load(res, "thumb_desync_%s.png" % band.lower())
        img.alpha_composite(th, (x, y + int((1 - v[band.lower()]) * (h - th.height))))
    for name, f, key in (("DLTA Knob", "knob_delta.png", "delta"), ("Short Knob", "knob_short.png", "short"),
                         ("Qualty Knob", "knob_quality.png", "quality"), ("Distortion Knob", "knob_distortion.png", "dist"),
                         ("Rate Knob", "knob_rate.png", "rate"), ("Noise Knob", "knob_noise.png", "noise"),
                         ("Decode Knob", "knob_decode.png", "decode")):
        img.alpha_composite(_frame(_load(res, f), 91, int(90 * v[key])), at(name))
    img.alpha_composite(_load(res, "glitch_maybe_%s.png" % ("down" if glitch else "up")), at("Glitch Maybe Button"))
    if glitch:
        for name, f, key in (("Glitch Length Slider", "glitch_length.png", "glen"), ("Glitch Prob Slider", "glitch_prob.png", "gprob"),
                             ("Glitch Center Slider", "glitch_center.png", "gcen"), ("Glitch Width Slider", "glitch_width.png", "gwid")):
            img.alpha_composite(_frame(_load(res, f), 97, int(96 * v[key])), at(name))
    img.alpha_composite(_frame(_load(res, "sanity_screen.png"), 91, int(90 * v["selfcare"])), at("Sanity Screen"))
    # Sanity text: the phrase, its shadow, then the bezel.
    font = ImageFont.truetype(os.path.join(res, "fonts", "grellmoor_dot.ttf"), 10)
    d = ImageDraw.Draw(img)
    x, y = at("Sanity Text")
    d.text((x + 6 + 2, y + 4 + 1), phrase, font=font, fill=(0x3d, 0x3e, 0x3d, 0x73))
    d.text((x + 6, y + 4), phrase, font=font, fill=(0x3d, 0x3e, 0x3d, 255))
    img.alpha_composite(_load(res, "sanity_text_overlay.png"), (x, y))
    img.alpha_composite(_frame(_load(res, "quality_meter.png"), 364, int(363 * v["quality"])), at("Qualty Readout"))
    if quality_off:
        img.alpha_composite(_load(res, "quality_off_overlay.png"), at("Qualty Off Overlay"))
    strips = dict(bat=_load(res, "tank_bats.png"), middle=_load(res, "tank_middle.png"), trio=_load(res, "tank_trio.png"),
                  back=_load(res, "tank_back.png"), row=_load(res, "tank_row.png"))
    tank = scene.compose(strips, (v["mid"], v["delta"], v["high"], v["rate"], v["low"]), (4, 0, 5, 0, 8))
    img.alpha_composite(tank, at("Tank"))
    if glitch:
        for row, (name, key, lo, hi) in enumerate((("Glitch Length Readout", "glen", 10, 300), ("Glitch Prob Readout", "gprob", 0, 100),
                                                   ("Glitch Center Readout", "gcen", 50, 10000), ("Glitch Width Readout", "gwid", 5, 20000))):
            val = int(lo + (hi - lo) * v[key])
            text = "%04X" % val
            x, y = at(name)
            for k in range(4):
                strip = _load(res, "digits_%d_%d.png" % (row, k))
                dgt = int(text[3 - k], 16)
                img.alpha_composite(_frame(strip, 16, dgt), (x + (3 - k) * 9, y))
    else:
        img.alpha_composite(_load(res, "glitch_disable_overlay.png"), at("Glitch Disable Overlay"))
    d = ImageDraw.Draw(img)
    d.text((467, 751), "v1.01.252 VST", fill=(255, 255, 255, 255), anchor="ra", font=ImageFont.truetype("/usr/share/fonts/truetype/hack/Hack-Regular.ttf", 10))
    if help_mode:
        panel = _load(res, "help_backdrop.png")
        img.alpha_composite(panel, (0, 308))
        hack = ImageFont.truetype("/usr/share/fonts/truetype/hack/Hack-Regular.ttf", 13)
        d.text((10, 308 + 195), "Device / Desync / Rate -", font=hack, fill=(255, 255, 255, 255))
        text = ("I was made to wobble. Father built a motor that cannot keep time and called it a feature. "
                "Turn me faster and the tape breathes faster.\n\nEvery flaw of mine is a gift, and the gift is yours.")
        _wrap(d, text, hack, 10, 308 + 233 - 11, 373, (0x1d, 0x1b, 0x21, 255))
        _bubble(img, (281, 335, 76, 24), "0.2 Hz", font)
    return img


def _wrap(d, text, font, x, y, width, fill):
    for para in text.split("\n"):
        line = ""
        for word in para.split(" "):
            t = (line + " " + word).strip()
            if font.getlength(t) > width and line:
                d.text((x, y), line, font=font, fill=fill)
                y += 15
                line = word
            else:
                line = t
        d.text((x, y), line, font=font, fill=fill)
        y += 15


def _bubble(img, box, text, font):
    x, y, w, h = box
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((x, y, x + w - 1, y + h - 1), radius=3, fill=(0x1b, 0x1b, 0x21, 255))
    d.rounded_rectangle((x + 1, y + 1, x + w - 2, y + h - 2), radius=3, outline=(0xf6, 0xb1, 0x45, 255), width=1)
    d.text((x + w / 2, y + 3 + (h - 7) / 2), text, font=font, fill=(255, 255, 255, 255), anchor="mm")
