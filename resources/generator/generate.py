#!/usr/bin/python3
"""Makes every image, diagram and font the editor embeds, and the two files that tell the
build about them: resources/BinaryData.h (the numbered names the editor uses) and
resources/Resources.cmake (the list of embedded files).

The outputs are committed, so building the plug-in never needs this script. It uses only
Debian's python3-pil and python3-fonttools, the Hack font of fonts-hack-ttf and, for the
handwriting on the cassette label, the font of fonts-dkg-handwriting:

    /usr/bin/python3 resources/generator/generate.py            # rewrite everything
    /usr/bin/python3 resources/generator/generate.py --out DIR  # write them under DIR instead
    /usr/bin/python3 resources/generator/generate.py --preview out.png [--help-mode]
"""

import argparse
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)
sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, HERE)

import background  # noqa: E402
import diagrams  # noqa: E402
import displays  # noqa: E402
import fontbuild  # noqa: E402
import knobs  # noqa: E402
import paint as P  # noqa: E402
import scene  # noqa: E402
import widgets  # noqa: E402

# The catalogue: resource number, file (relative to resources/), and how to make it.
# Numbers are the names the editor code uses (BinaryData::temp_binary_data_N); gaps are
# numbers no resource has.
CATALOGUE = [
    (0, "diagrams/flow_self_care_style.svg", lambda: diagrams.self_care(True)),
    (1, "images/quality_off_overlay.png", displays.quality_off_overlay),
    (2, "presets.json", None),
    (3, "images/quality_enable_down.png", lambda: widgets.quality_enable(True)),
    (4, "images/quality_enable_up.png", lambda: widgets.quality_enable(False)),
    (5, "images/self_care_style_nap.png", lambda: widgets.self_care_style(True)),
    (6, "images/self_care_style_die.png", lambda: widgets.self_care_style(False)),
    (7, "fonts/hack_regular.ttf", "hack"),
    (9, "images/quality_ring.png", displays.quality_ring),
    (10, "images/shadow_self_care.png", widgets.self_care_shadow),
    (11, "images/shadow_desync.png", widgets.desync_shadow),
    (12, "images/help_backdrop.png", background.help_backdrop),
    (13, "diagrams/flow_desync_high.svg", "diagram"),
    (14, "diagrams/flow_desync_low.svg", "diagram"),
    (15, "diagrams/flow_desync_mid.svg", "diagram"),
    (16, "diagrams/flow_decode.svg", "diagram"),
    (17, "diagrams/flow_glitch_band.svg", "diagram"),
    (18, "diagrams/flow_glitch_reset.svg", "diagram"),
    (19, "diagrams/flow_glitch_length.svg", "diagram"),
    (20, "diagrams/flow_short.svg", "diagram"),
    (21, "diagrams/flow_noise.svg", "diagram"),
    (22, "diagrams/flow_overview.svg", "diagram"),
    (23, "diagrams/flow_self_care.svg", lambda: diagrams.self_care(False)),
    (24, "diagrams/flow_distortion.svg", "diagram"),
    (25, "diagrams/flow_quality.svg", "diagram"),
    (26, "diagrams/flow_delta.svg", "diagram"),
    (27, "diagrams/flow_rate.svg", "diagram"),
    (28, "images/sanity_screen_alt.png", lambda: displays.sanity_frames(alt=True)),
    (29, "images/tank_bats.png", scene.bats),
    (30, "images/tank_middle.png", scene.tape_ribbon),
    (31, "images/tank_trio.png", scene.eye_stalks),
    (32, "images/tank_back.png", scene.rate_trace),
    (33, "images/tank_row.png", scene.flames),
    (34, "images/tank_overlay.png", scene.tank_overlay),
    (35, "images/sanity_text_overlay.png", displays.sanity_text_overlay),
    (36, "layout.json", None),
    (37, "images/glitch_center.png", lambda: widgets.glitch_strip("center", 37)),
    (38, "images/glitch_disable_overlay.png", widgets.glitch_disable_overlay),
    (39, "images/glitch_length.png", lambda: widgets.glitch_strip("length", 39)),
    (40, "images/glitch_prob.png", lambda: widgets.glitch_strip("prob", 40)),
    (41, "images/glitch_width.png", lambda: widgets.glitch_strip("width", 41)),
    # Digit wheels: digits_<readout>_<cell from the right>.
    (42, "images/digits_2_2.png", lambda: displays.digit_strip(2, 2)),
    (43, "images/digits_2_0.png", lambda: displays.digit_strip(2, 0)),
    (44, "images/digits_2_1.png", lambda: displays.digit_strip(2, 1)),
    (45, "images/digits_2_3.png", lambda: displays.digit_strip(2, 3)),
    (46, "images/digits_0_2.png", lambda: displays.digit_strip(0, 2)),
    (47, "images/digits_0_0.png", lambda: displays.digit_strip(0, 0)),
    (48, "images/digits_0_1.png", lambda: displays.digit_strip(0, 1)),
    (49, "images/digits_0_3.png", lambda: displays.digit_strip(0, 3)),
    (50, "images/digits_1_2.png", lambda: displays.digit_strip(1, 2)),
    (51, "images/digits_1_0.png", lambda: displays.digit_strip(1, 0)),
    (52, "images/digits_1_1.png", lambda: displays.digit_strip(1, 1)),
    (53, "images/digits_1_3.png", lambda: displays.digit_strip(1, 3)),
    (54, "images/digits_3_2.png", lambda: displays.digit_strip(3, 2)),
    (55, "images/digits_3_0.png", lambda: displays.digit_strip(3, 0)),
    (56, "images/digits_3_1.png", lambda: displays.digit_strip(3, 1)),
    (57, "images/digits_3_3.png", lambda: displays.digit_strip(3, 3)),
    (70, "images/background.png", background.background),
    (71, "fonts/grellmoor_dot.ttf", "dotfont"),
    (72, "images/knob_quality.png", lambda: knobs.knob_strip(69, 68, 72, ridges=40, pointer=P.AMBER)),
    (73, "images/quality_meter.png", displays.quality_meter),
    (74, "images/sanity_screen.png", displays.sanity_frames),
    (75, "images/thumb_self_care.png", lambda: widgets.self_care_thumb(75)),
    (76, "images/knob_short.png", lambda: knobs.knob_strip(37, 37, 76)),
    (77, "images/help_button_up.png", lambda: widgets.help_button(False)),
    (78, "images/help_button_down.png", lambda: widgets.help_button(True)),
    (79, "images/thumb_desync_high.png", lambda: widgets.desync_thumb(79, (214, 222, 232))),
    (80, "images/thumb_desync_low.png", lambda: widgets.desync_thumb(80, P.AMBER)),
    (81, "images/thumb_desync_mid.png", lambda: widgets.desync_thumb(81, P.CREAM)),
    (82, "images/knob_noise.png", lambda: knobs.knob_strip(37, 37, 82)),
    (85, "images/buy_button_up.png", lambda: widgets.buy_button(False)),
    (86, "images/buy_button_down.png", lambda: widgets.buy_button(True)),
    (87, "images/knob_decode.png", lambda: knobs.trimmer_strip(28, 28, 87)),
    (88, "images/knob_delta.png", lambda: knobs.knob_strip(37, 37, 88)),
    (89, "images/knob_distortion.png", lambda: knobs.knob_strip(37, 37, 89)),
    (90, "images/knob_rate.png", lambda: knobs.knob_strip(37, 37, 90)),
    (91, "images/glitch_maybe_down.png", lambda: widgets.glitch_maybe(True)),
    (92, "images/glitch_maybe_up.png", lambda: widgets.glitch_maybe(False)),
]


def juce_name(path):
    """The identifier JUCE's resource compiler gives a file: spaces and dots of its name
    become underscores, other characters that cannot be in an identifier are dropped."""
    name = os.path.basename(path).replace(" ", "_").replace(".", "_")
    out = "".join(c for c in name if (c.isascii() and c.isalnum()) or c == "_")
    return out if not out[0].isdigit() else "_" + out


def make(path, how, root):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    if how is None:
        if not os.path.exists(os.path.join(RES, path)):
            raise SystemExit("missing hand-written resource " + path)
        return
    if how == "hack":
        shutil.copyfile(os.path.join(P.HACK_DIR, "Hack-Regular.ttf"), full)
        # Hack's licence asks for its notice to travel with the font.
        shutil.copyfile("/usr/share/doc/fonts-hack/copyright", os.path.join(os.path.dirname(full), "hack_LICENSE.txt"))
        return
    if how == "dotfont":
        fontbuild.build(full)
        return
    if how == "diagram":
        marked, note, extra, view = diagrams.DIAGRAMS[os.path.basename(path)]
        with open(full, "w") as f:
            f.write(diagrams.flow(marked, note, extra, view))
        return
    out = how()
    if isinstance(out, str):
        with open(full, "w") as f:
            f.write(out)
    else:
        out.save(full, optimize=True)


def write_binary_data_header(root):
    lines = [
        "#pragma once",
        "",
        "// Generated by resources/generator/generate.py; do not edit.",
        "//",
        "// The editor names its embedded resources by number. JUCE's resource compiler names",
        "// them after their files (namespace TorvekBinaryData); this maps one onto the other.",
        "",
        '#include "TorvekBinaryData.h"',
        "",
        "namespace BinaryData",
        "{",
    ]
    for num, path, _ in CATALOGUE:
        n = juce_name(path)
        lines.append("    // %s" % path)
        lines.append("    inline const char* const& temp_binary_data_%d = TorvekBinaryData::%s;" % (num, n))
        lines.append("    constexpr int temp_binary_data_%dSize = TorvekBinaryData::%sSize;" % (num, n))
    lines += ["}", ""]
    with open(os.path.join(root, "BinaryData.h"), "w") as f:
        f.write("\n".join(lines))


def write_cmake_list(root):
    lines = ["# Generated by resources/generator/generate.py; do not edit.",
             "set(TORVEK_RESOURCE_FILES"]
    lines += ["    ${CMAKE_CURRENT_LIST_DIR}/%s" % path for _, path, _ in CATALOGUE]
    lines += [")", ""]
    with open(os.path.join(root, "Resources.cmake"), "w") as f:
        f.write("\n".join(lines))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--preview", help="write a picture of the whole window instead")
    ap.add_argument("--help-mode", action="store_true")
    ap.add_argument("--glitch-off", action="store_true")
    ap.add_argument("--only", help="make only the files whose path contains this text")
    ap.add_argument("--out", default=RES, help="folder to write into (default: resources/); "
                    "hand-written files are only checked, never copied")
    args = ap.parse_args()
    if args.preview:
        import preview
        preview.compose(RES, help_mode=args.help_mode, glitch=not args.glitch_off,
                        quality_off=args.glitch_off).save(args.preview)
        return
    names = [juce_name(p) for _, p, _ in CATALOGUE]
    assert len(set(names)) == len(names), "two resources would get the same name"
    for num, path, how in CATALOGUE:
        if args.only and args.only not in path:
            continue
        make(path, how, args.out)
        print("%3d %s" % (num, path))
    write_binary_data_header(args.out)
    write_cmake_list(args.out)


if __name__ == "__main__":
    main()
