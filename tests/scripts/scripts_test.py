#!/usr/bin/env python3
"""Tests of the project's shell scripts, run against stand-ins for the commands they call
(apt-get, dpkg-query, cmake, ctest), so nothing is installed or built.

usage: scripts_test.py PATH/TO/REPOSITORY [unittest arguments]
"""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = None


class ScriptTest(unittest.TestCase):
    def setUp(self):
        self.dir_handle = tempfile.TemporaryDirectory()
        self.dir = self.dir_handle.name
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        self.log = os.path.join(self.dir, "calls.log")

    def tearDown(self):
        self.dir_handle.cleanup()

    def stub(self, name, body):
        """A command on the front of PATH that logs its arguments, then runs body."""
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write('#!/usr/bin/env bash\necho "%s $*" >> "%s"\n%s\n' % (name, self.log, body))
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)

    def run_script(self, name):
        env = dict(os.environ)
        env["PATH"] = self.bin + os.pathsep + env["PATH"]
        env["TORVEK_BUILD_DIR"] = os.path.join(self.dir, "build")
        env["TORVEK_SANITIZE_BUILD_DIR"] = os.path.join(self.dir, "build-sanitize")
        env["TORVEK_TSAN_BUILD_DIR"] = os.path.join(self.dir, "build-tsan")
        return subprocess.run([os.path.join(ROOT, "scripts", name)], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=60)

    def calls(self, command):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [line.split(" ", 1)[1].strip() for line in f if line.split(" ", 1)[0] == command]

    def run_setup_with_apt(self, apt_body):
        self.stub("dpkg-query", "exit 1")  # every package missing
        self.stub("apt-get", apt_body)
        self.stub("sudo", '"$@"')
        return self.run_script("setup")

    def test_setup_waits_for_the_package_locks(self):
        # The list lock is held by someone else for the first update only.
        busy = os.path.join(self.dir, "busy")
        open(busy, "w").close()
        result = self.run_setup_with_apt(
            'if [[ " $* " == *" update "* && -e "%s" ]]; then rm "%s"\n'
            '  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2; exit 100; fi'
            % (busy, busy))
        self.assertEqual(result.returncode, 0, result.stderr)

        apt = self.calls("apt-get")
        self.assertEqual([call.split()[-1] for call in apt[:2]], ["update", "update"])
        self.assertEqual(len(apt), 3)
        self.assertIn(" install ", apt[2])
        for call in apt:
            with self.subTest(call=call):
                self.assertRegex(call, r"-o DPkg::Lock::Timeout=[1-9]\d*\b")

    def test_setup_stops_on_an_update_that_fails_for_another_reason(self):
        result = self.run_setup_with_apt('[[ " $* " == *" update "* ]] && { echo "E: network down" >&2; exit 100; }; exit 0')
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(len(self.calls("apt-get")), 1)

    def test_a_failing_ctest_says_what_did_not_run(self):
        self.stub("dpkg-query", 'echo "install ok installed"')
        self.stub("cmake", "exit 0")
        self.stub("ctest", "exit 8")
        result = self.run_script("test")
        self.assertNotEqual(result.returncode, 0)

        self.assertEqual(len(self.calls("ctest")), 1)
        # None of the sanitizer, ThreadSanitizer and fuzz builds was configured.
        self.assertEqual([c for c in self.calls("cmake") if "SANITIZE" in c or "TSAN" in c or "FUZZ" in c], [])
        last = result.stderr.strip().splitlines()[-1]
        self.assertIn("CTest", last)
        self.assertIn("the sanitizer, ThreadSanitizer and fuzz steps did not run", last)

    def test_a_failing_build_says_what_did_not_run(self):
        self.stub("dpkg-query", 'echo "install ok installed"')
        self.stub("cmake", '[ "$1" = --build ] && exit 1; exit 0')
        self.stub("ctest", "exit 0")
        result = self.run_script("test")
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(self.calls("ctest"), [])
        self.assertIn("CTest, the sanitizer, ThreadSanitizer and fuzz steps did not run", result.stderr.strip().splitlines()[-1])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    ROOT = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
