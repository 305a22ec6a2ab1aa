#!/usr/bin/env python3
"""End-to-end tests of torvek-render: runs the built binary on small WAV files made here.

usage: render_tool_test.py PATH/TO/torvek-render [unittest arguments]
"""

import array
import math
import os
import random
import re
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import unittest

TOOL = None
LATENCY = 5118

FORMAT_PCM = 1
FORMAT_FLOAT = 3
FORMAT_EXTENSIBLE = 0xFFFE


# name: (format tag, bits, encoder of one sample value into its bytes)
ENCODINGS = {
    "pcm8": (FORMAT_PCM, 8, lambda v: bytes([max(0, min(255, round(v * 128) + 128))])),
    "pcm16": (FORMAT_PCM, 16, lambda v: max(-32768, min(32767, round(v * 32768))).to_bytes(2, "little", signed=True)),
    "pcm24": (FORMAT_PCM, 24, lambda v: max(-(1 << 23), min((1 << 23) - 1, round(v * (1 << 23)))).to_bytes(3, "little", signed=True)),
    "pcm32": (FORMAT_PCM, 32, lambda v: max(-(1 << 31), min((1 << 31) - 1, round(v * (1 << 31)))).to_bytes(4, "little", signed=True)),
    "float32": (FORMAT_FLOAT, 32, lambda v: struct.pack("<f", v)),
    "float64": (FORMAT_FLOAT, 64, lambda v: struct.pack("<d", v)),
}
SUBFORMAT_TAIL = bytes([0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])


def wav_bytes(channels, rate, fmt="float32", extensible=False, tag=None, bits=None, data=None):
    """A WAV file's bytes from per-channel lists of samples in one of ENCODINGS; tag, bits and
    data override what goes into the header and the data chunk, for files no encoder makes."""
    enc_tag, enc_bits, encode = ENCODINGS[fmt]
    tag = enc_tag if tag is None else tag
    bits = enc_bits if bits is None else bits
    frames, nch = len(channels[0]), len(channels)
    if data is None:
        data = b"".join(encode(channels[c][i]) for i in range(frames) for c in range(nch))
    block_align = nch * ((bits + 7) // 8)
    if extensible:
        fmt_chunk = struct.pack("<HHIIHHHHI", FORMAT_EXTENSIBLE, nch, rate, rate * block_align, block_align, bits,
                                22, bits, 0) + struct.pack("<H", tag) + SUBFORMAT_TAIL
    else:
        fmt_chunk = struct.pack("<HHIIHH", tag, nch, rate, rate * block_align, block_align, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt_chunk)) + fmt_chunk
    body += b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write_wav(path, channels, rate, fmt="float32", **kwargs):
    """Writes a WAV from per-channel lists of samples; fmt names one of ENCODINGS."""
    with open(path, "wb") as f:
        f.write(wav_bytes(channels, rate, fmt, **kwargs))


def read_wav(path):
    """Returns (rate, format tag, bits, per-channel sample lists) of a PCM-16 or float-32 WAV."""
    with open(path, "rb") as f:
        raw = f.read()
    assert raw[:4] in (b"RIFF", b"RF64") and raw[8:12] == b"WAVE", "not a WAV file"
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(raw):
        cid, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        payload = raw[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, nch, rate, _, _, bits = struct.unpack("<HHIIHH", payload[:16])
            if tag == FORMAT_EXTENSIBLE:
                tag = struct.unpack("<H", payload[24:26])[0]
            fmt = (tag, nch, rate, bits)
        elif cid == b"data":
            data = payload
        pos += 8 + size + (size & 1)
    tag, nch, rate, bits = fmt
    if tag == FORMAT_FLOAT and bits == 32:
        samples = array.array("f", data)
    elif tag == FORMAT_PCM and bits == 16:
        samples = [v / 32768.0 for v in array.array("h", data)]
    else:
        raise AssertionError("unexpected WAV format %d/%d" % (tag, bits))
    return rate, tag, bits, [list(samples[c::nch]) for c in range(nch)]


def noise(n, seed):
    rng = random.Random(seed)
    # Values a float32 holds exactly, so an exact comparison after the round trip is fair.
    return [struct.unpack("f", struct.pack("f", rng.uniform(-0.5, 0.5)))[0] for _ in range(n)]


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if x else 0.0


def run(*args, cwd=None, preexec_fn=None):
    env = dict(os.environ)
    env.pop("DISPLAY", None)  # the tool must not need a display
    return subprocess.run([TOOL, *args], cwd=cwd, env=env, capture_output=True, text=True, timeout=300,
                          preexec_fn=preexec_fn)


class RenderToolTest(unittest.TestCase):
    def setUp(self):
        self.dir_handle = tempfile.TemporaryDirectory()
        self.dir = self.dir_handle.name

    def tearDown(self):
        self.dir_handle.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def render(self, *args):
        result = run(*args, cwd=self.dir)
        self.assertEqual(result.returncode, 0, "torvek-render %s failed: %s" % (" ".join(args), result.stderr))
        self.assertEqual(result.stderr, "")
        return result.stdout

    def assert_refused(self, args, files_before):
        result = run(*args, cwd=self.dir)
        self.assertNotEqual(result.returncode, 0, "accepted: %s" % (args,))
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, "stderr for %s: %r" % (args, result.stderr))
        self.assertTrue(lines[0].startswith("torvek-render: error: "), lines[0])
        # Nothing new beside the inputs: no output, no temporary file left behind.
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(files_before), "files left by %s" % (args,))
        return lines[0]

    def test_output_length_latency_and_levels(self):
        n, rate = 3000, 48000
        for channels, fmt in ((1, "pcm16"), (2, "float32")):
            for trim in (False, True):
                with self.subTest(channels=channels, fmt=fmt, trim=trim):
                    write_wav(self.path("in.wav"), [noise(n, c) for c in range(channels)], rate, fmt)
                    args = ["in.wav", "-o", "out.wav"] + (["--trim-latency"] if trim else [])
                    out = self.render(*args)

                    self.assertRegex(out, r"(?m)^latency: %d samples" % LATENCY)
                    self.assertRegex(out, r"(?m)^in: .*peak -?[\d.]+ dBFS.*RMS -?[\d.]+ dBFS")
                    self.assertRegex(out, r"(?m)^out: .*peak -?[\d.]+ dBFS.*RMS -?[\d.]+ dBFS")

                    out_rate, tag, bits, samples = read_wav(self.path("out.wav"))
                    self.assertEqual((out_rate, tag, bits, len(samples)), (rate, FORMAT_FLOAT, 32, channels))
                    self.assertEqual(len(samples[0]), n if trim else n + LATENCY)

    def test_bypass_is_the_input_delayed_by_the_latency(self):
        n = 9000
        # Blocks shorter than, around and longer than the chain's internal piece size.
        for channels, block in ((1, 512), (2, 100), (2, 4096)):
            with self.subTest(channels=channels, block=block):
                source = [noise(n, 10 + c) for c in range(channels)]
                write_wav(self.path("in.wav"), source, 44100)

                self.render("in.wav", "-o", "out.wav", "--bypass", "--block", str(block))
                _, _, _, out = read_wav(self.path("out.wav"))
                for c in range(channels):
                    self.assertEqual(out[c][:LATENCY], [0.0] * LATENCY)
                    self.assertEqual(out[c][LATENCY:], source[c])

                self.render("in.wav", "-o", "trimmed.wav", "--bypass", "--trim-latency", "--block", str(block))
                _, _, _, trimmed = read_wav(self.path("trimmed.wav"))
                self.assertEqual(trimmed, source)

    def test_generated_signal_is_musical_and_repeatable(self):
        outputs = []
        for name in ("a.wav", "b.wav"):
            out = self.render("-o", name, "--bypass", "--trim-latency", "--seconds", "2", "--rate", "32000")
            self.assertIn("generated test signal", out)
            outputs.append(read_wav(self.path(name)))
        self.assertEqual(outputs[0], outputs[1])

        rate, _, _, (left, right) = outputs[0]
        self.assertEqual((rate, len(left)), (32000, 64000))
        self.assertAlmostEqual(max(max(map(abs, left)), max(map(abs, right))), 0.5, places=5)
        self.assertNotEqual(left, right)
        # Sound all the way through: every quarter second carries signal.
        quarter = rate // 4
        for start in range(0, len(left), quarter):
            self.assertGreater(rms(left[start:start + quarter]), 0.01, "quiet at sample %d" % start)

    def test_parameters_reach_the_processor_through_the_normalised_interface(self):
        out = self.render("-o", "out.wav", "--seconds", "0.1",
                          "--set", "Noise=-20", "--set", "desync rate=4.8541",
                          "--set", "Glitch Enable=Maybe", "--set", "Quality Enable=1",
                          "--playing", "--bpm", "90")
        # Each value as the parameter holds it: snapped to its 0.01 grid from the minimum.
        self.assertIn("Noise = -20.00", out)
        self.assertIn("Desync Rate = 4.85", out)
        self.assertIn("Glitch Enable = Maybe", out)
        self.assertIn("Quality Enable = Off", out)
        self.assertIn("playing at 90 bpm", out)

        # The hiss level on silence follows the Noise parameter.
        write_wav(self.path("silence.wav"), [[0.0] * 20000], 44100)
        levels = {}
        for db in ("-6", "-90"):
            self.render("silence.wav", "-o", "hiss.wav", "--trim-latency", "--set", "Noise=" + db)
            levels[db] = rms(read_wav(self.path("hiss.wav"))[3][0])
        self.assertGreater(levels["-6"], 100 * levels["-90"])

    def test_bad_input_is_refused_with_one_line_and_no_output(self):
        write_wav(self.path("good.wav"), [noise(2000, 1)], 44100)
        with open(self.path("text.wav"), "w") as f:
            f.write("this is not audio\n" * 20)
        with open(self.path("cut.wav"), "wb") as f:
            f.write(b"RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00")
        write_wav(self.path("surround.wav"), [noise(500, c) for c in range(3)], 44100)
        inputs = sorted(os.listdir(self.dir))

        cases = [
            (["missing.wav", "-o", "out.wav"], "does not exist"),
            (["text.wav", "-o", "out.wav"], "not a WAV file"),
            (["cut.wav", "-o", "out.wav"], "truncated or damaged"),
            (["surround.wav", "-o", "out.wav"], "3 channels"),
            (["good.wav", "-o", "out.wav", "--set", "Nosie=-20"], "unknown parameter 'Nosie'"),
            (["good.wav", "-o", "out.wav", "--set", "Noise=-91"], "out of range (-90 to -6)"),
            (["good.wav", "-o", "out.wav", "--set", "Quality=100.01"], "out of range (0 to 100)"),
            (["good.wav", "-o", "out.wav", "--set", "Noise=loud"], "wants a number"),
            (["good.wav", "-o", "out.wav", "--set", "Glitch Enable=Yes"], "No or Maybe"),
            (["good.wav", "-o", "out.wav", "--set", "Noise"], "NAME=VALUE"),
            (["good.wav", "-o", "out.wav", "--block", "0"], "--block"),
            (["good.wav", "-o", "out.wav", "--frobnicate"], "unknown option"),
            (["good.wav"], "no output file"),
            (["good.wav", "-o", "no/such/folder/out.wav"], "does not exist"),
            (["good.wav", "-o", "good.wav"], "replace the input"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                line = self.assert_refused(args, inputs)
                self.assertIn(message, line)

    def test_every_common_encoding_is_read_exactly(self):
        n = 700
        source = [noise(n, 20 + c) for c in range(2)]
        # The value each encoding holds, as float: PCM steps of its own size.
        steps = {"pcm8": 1 / 128, "pcm16": 1 / 32768, "pcm24": 1 / (1 << 23), "pcm32": 1 / (1 << 31)}
        for fmt in ENCODINGS:
            for extensible in (False, True):
                with self.subTest(fmt=fmt, extensible=extensible):
                    write_wav(self.path("in.wav"), source, 48000, fmt, extensible=extensible)
                    out = self.render("in.wav", "-o", "out.wav", "--bypass", "--trim-latency")
                    self.assertRegex(out, r"(?m)^input: .*, %d-bit %s, 48000 Hz, 2 channels, %d samples$"
                                     % (ENCODINGS[fmt][1], "float" if fmt.startswith("float") else "PCM", n))
                    _, _, _, rendered = read_wav(self.path("out.wav"))
                    step = steps.get(fmt)
                    for c in range(2):
                        expected = [round(v / step) * step for v in source[c]] if step else source[c]
                        self.assertEqual(len(rendered[c]), n)
                        worst = max(abs(a - b) for a, b in zip(rendered[c], expected))
                        self.assertLessEqual(worst, 6e-8, "channel %d" % c)

    def test_unreadable_files_say_why(self):
        tone = [noise(200, 3)]
        files = {
            "empty.wav": b"",
            "text.wav": b"this is not audio\n" * 20,
            "video.avi": b"RIFF\x24\x00\x00\x00AVI LIST" + bytes(40),
            "mulaw.wav": wav_bytes(tone, 8000, "pcm8", tag=7),
            "adpcm.wav": wav_bytes(tone, 8000, "pcm16", tag=2, bits=4, data=bytes(100)),
            "pcm48.wav": wav_bytes(tone, 8000, "pcm16", bits=48),
            "float16.wav": wav_bytes(tone, 8000, "pcm16", tag=FORMAT_FLOAT),
            "odd-extensible.wav": wav_bytes(tone, 8000, "pcm16", extensible=True, tag=0x1234),
            "short-header.wav": wav_bytes(tone, 8000)[:30],
            "no-data.wav": wav_bytes(tone, 8000)[:44 - 8],
            "no-channels.wav": wav_bytes(tone, 8000).replace(struct.pack("<HH", FORMAT_FLOAT, 1), struct.pack("<HH", FORMAT_FLOAT, 0), 1),
        }
        for name, content in files.items():
            with open(self.path(name), "wb") as f:
                f.write(content)
        inputs = sorted(os.listdir(self.dir))

        not_wav = "not a WAV file"
        unsupported = "a WAV encoding that is not supported (%s)"
        damaged = "the file is truncated or damaged"
        cases = [
            ("empty.wav", not_wav),
            ("text.wav", not_wav),
            ("video.avi", not_wav),
            ("mulaw.wav", unsupported % "8-bit mu-law"),
            ("adpcm.wav", unsupported % "4-bit Microsoft ADPCM"),
            ("pcm48.wav", unsupported % "48-bit PCM"),
            ("float16.wav", unsupported % "16-bit float"),
            ("odd-extensible.wav", "a WAV encoding that is not supported"),
            ("short-header.wav", damaged),
            ("no-data.wav", damaged),
            ("no-channels.wav", damaged),
        ]
        for name, message in cases:
            with self.subTest(name=name):
                line = self.assert_refused([name, "-o", "out.wav"], inputs)
                self.assertIn("cannot read '%s': %s" % (self.path(name), message), line)

    def test_a_truncated_file_renders_what_it_holds_and_says_so(self):
        n, kept = 3000, 1000
        source = [noise(n, 30 + c) for c in range(2)]
        whole = wav_bytes(source, 44100, "pcm16")
        with open(self.path("cut.wav"), "wb") as f:
            f.write(whole[:44 + kept * 4 + 3])  # a partial frame at the end too

        result = run("cut.wav", "-o", "out.wav", "--bypass", cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"(?m)^input: .* %d samples$" % kept)
        warning = result.stderr.strip().splitlines()
        self.assertEqual(len(warning), 1, result.stderr)
        self.assertRegex(warning[0], r"^torvek-render: warning: .*cut\.wav' is truncated: its header promises %d samples, "
                                     r"the file holds %d" % (n, kept))

        _, _, _, out = read_wav(self.path("out.wav"))
        for c in range(2):
            self.assertEqual(len(out[c]), LATENCY + kept)
            expected = [round(v * 32768) / 32768 for v in source[c][:kept]]
            self.assertEqual(out[c][LATENCY:], expected)

    def test_an_output_that_is_the_input_by_another_name_is_refused(self):
        write_wav(self.path("in.wav"), [noise(500, 4)], 44100)
        with open(self.path("in.wav"), "rb") as f:
            original = f.read()
        os.symlink("in.wav", self.path("soft.wav"))
        os.link(self.path("in.wav"), self.path("hard.wav"))
        os.mkdir(self.path("sub"))
        files = sorted(os.listdir(self.dir))

        for out in ("soft.wav", "hard.wav", "sub/../in.wav", "./in.wav"):
            with self.subTest(out=out):
                line = self.assert_refused(["in.wav", "-o", out], files)
                self.assertIn("replace the input", line)
                with open(self.path("in.wav"), "rb") as f:
                    self.assertEqual(f.read(), original)
        # The link the other way round names the same file too.
        self.assertIn("replace the input", self.assert_refused(["soft.wav", "-o", "in.wav"], files))

    def test_the_latency_is_filled_with_hiss_not_silence(self):
        # What the demo's output starts with: the default settings on the generated signal.
        self.render("-o", "out.wav", "--seconds", "1")
        _, _, _, (left, right) = read_wav(self.path("out.wav"))
        for channel in (left, right):
            # After the hiss has faded in, and before the signal's own onset rings through.
            opening = rms(channel[LATENCY // 4:LATENCY * 3 // 4])
            self.assertGreater(opening, 1e-4)
            self.assertLess(opening, 0.02)
            self.assertGreater(rms(channel[LATENCY:]), 10 * opening)

    def test_a_failed_render_leaves_an_existing_output_untouched(self):
        write_wav(self.path("in.wav"), [noise(20000, 3)], 44100)
        with open(self.path("out.wav"), "wb") as f:
            f.write(b"previous render")

        def disk_fills_up():
            # Writes beyond 16 kB fail as on a full disk, in the middle of the render.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (16384, 16384))

        result = run("in.wav", "-o", "out.wav", cwd=self.dir, preexec_fn=disk_fills_up)
        self.assertNotEqual(result.returncode, 0)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn("writing", lines[0])
        self.assertEqual(sorted(os.listdir(self.dir)), ["in.wav", "out.wav"], "a temporary file was left")
        with open(self.path("out.wav"), "rb") as f:
            self.assertEqual(f.read(), b"previous render")

    def test_non_finite_input_samples_render_as_silence(self):
        # Half a second into a stereo file, a NaN on one channel and +Inf on the other: the
        # output is finite and, the hiss aside, what the file with silence there gives.
        rate, n, bad = 48000, 36000, 24000
        source = [noise(n, 20), noise(n, 21)]
        hostile = [list(source[0]), list(source[1])]
        hostile[0][bad], hostile[1][bad] = float("nan"), float("inf")
        source[0][bad] = source[1][bad] = 0.0
        write_wav(self.path("hostile.wav"), hostile, rate)
        write_wav(self.path("silenced.wav"), source, rate)

        quiet = ["--set", "Noise=-90"]
        out = self.render("hostile.wav", "-o", "hostile-out.wav", *quiet)
        self.assertRegex(out, r"(?m)^in: .*, 2 samples not finite$")
        self.assertNotIn("not finite", out.split("\nout:")[1])
        self.render("silenced.wav", "-o", "silenced-out.wav", *quiet)
        _, _, _, got = read_wav(self.path("hostile-out.wav"))
        _, _, _, expected = read_wav(self.path("silenced-out.wav"))
        for c in range(2):
            self.assertTrue(all(math.isfinite(v) for v in got[c]), "channel %d" % c)
            self.assertGreater(rms(got[c][bad + LATENCY:]), 0.05, "channel %d fell silent" % c)
            self.assertLess(max(abs(a - b) for a, b in zip(got[c], expected[c])), 1e-3, "channel %d" % c)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
