"""`cmake --install` into a prefix: the program in bin/, its resources in
share/kavelo/, and the installed program starts and ends like the built one.

Run as: test_install.py BUILD_DIR SOURCE_DIR (inside an X display)."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, UserProfile  # noqa: E402

BUILD = None
SOURCE = None


class InstallTest(unittest.TestCase):
    def test_install_into_a_prefix(self):
        prefix = tempfile.mkdtemp(prefix="kavelo-prefix-")
        self.addCleanup(shutil.rmtree, prefix, True)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True,
                       timeout=120)
        program = os.path.join(prefix, "bin", "kavelo")
        self.assertTrue(os.access(program, os.X_OK))
        for template in glob.glob(os.path.join(SOURCE, "templates", "*.docx")):
            installed = os.path.join(prefix, "share", "kavelo", "templates", os.path.basename(template))
            with open(template, "rb") as source, open(installed, "rb") as copy:
                self.assertEqual(source.read(), copy.read())

        # The installed program carries its page and opens its window.
        profile = UserProfile()
        self.addCleanup(profile.remove)
        desktop = Desktop()
        process = subprocess.Popen([program], env=profile.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        window = desktop.wait_for_window("Kavelo", pid=process.pid)
        desktop.close(window)
        self.assertEqual(process.wait(timeout=60), 0)


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
