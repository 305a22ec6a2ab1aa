#!/usr/bin/python3
"""The committed resources are exactly what resources/generator/generate.py makes: the
generator runs into a fresh folder and every file it writes must match the committed one,
images pixel for pixel (so a different zlib cannot fail it), everything else byte for byte.
This catches a generator change committed without its artwork, artwork edited by hand, and
any randomness that is not seeded.

usage: generator_test.py [unittest arguments]    (Debian's python3: it needs python3-pil)
"""

import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(ROOT, "resources")
GENERATOR = os.path.join(RES, "generator", "generate.py")


class GeneratorReproducesCommittedResources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = cls.tmp.name
        subprocess.run([sys.executable, GENERATOR, "--out", cls.out], check=True,
                       stdout=subprocess.DEVNULL)
        cls.made = sorted(os.path.relpath(os.path.join(d, f), cls.out)
                          for d, _, files in os.walk(cls.out) for f in files)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_generator_writes_the_whole_catalogue(self):
        # Both generated headers, the images, diagrams and fonts: far more than a handful.
        self.assertIn("BinaryData.h", self.made)
        self.assertIn("Resources.cmake", self.made)
        self.assertGreater(sum(f.endswith(".png") for f in self.made), 50)
        self.assertGreater(sum(f.endswith(".svg") for f in self.made), 10)

    def test_every_generated_file_matches_the_committed_one(self):
        for rel in self.made:
            with self.subTest(rel):
                committed = os.path.join(RES, rel)
                self.assertTrue(os.path.exists(committed), "generated but not committed")
                fresh = os.path.join(self.out, rel)
                if rel.endswith(".png"):
                    a, b = Image.open(committed), Image.open(fresh)
                    self.assertEqual((a.size, a.mode), (b.size, b.mode))
                    self.assertTrue(a.tobytes() == b.tobytes(), "pixels differ: regenerate the resources")
                else:
                    with open(committed, "rb") as f, open(fresh, "rb") as g:
                        self.assertTrue(f.read() == g.read(), "contents differ: regenerate the resources")


if __name__ == "__main__":
    unittest.main()
