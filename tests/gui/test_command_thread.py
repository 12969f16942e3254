"""The program's commands run beside the window: while a merge with its
PDF/A-1b conversion runs, the window answers scripts and shell operations at
once, the program's commands are answered in the order they were sent, the
chosen name holds nothing until the result is finished, and the end of the
program ends the running Ghostscript, starts no waiting command, and leaves
neither work files nor an unfinished result behind.

Ghostscript is a stand-in that marks its start (its process id), writes a
partial output file as Ghostscript does, and then either waits and runs the
real Ghostscript, or runs on until it is ended.

Run as: test_command_thread.py PATH_TO_KAVELO (inside an X display)."""

import glob
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, Program, UserProfile, wait_for  # noqa: E402

KAVELO = None
# How long the stand-in waits before the real conversion: the merge's length.
CONVERSION_DELAY_S = 5

STAND_IN = r"""#!/bin/sh
case "$1" in --version) exec gs "$@";; esac
for argument; do
  case "$argument" in -sOutputFile=*) output="${argument#-sOutputFile=}";; esac
done
echo teil > "$output"
echo $$ > "$STAND_IN_MARKER.part" && mv "$STAND_IN_MARKER.part" "$STAND_IN_MARKER"
if [ "$STAND_IN_MODE" = hang ]; then exec sleep 600; fi
sleep "$STAND_IN_DELAY"
exec gs "$@"
"""


def make_pdf(path, text):
    subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-o", path, "-c",
                    "/Helvetica findfont 24 scalefont setfont 72 720 moveto (%s) show showpage" % text],
                   check=True, capture_output=True, timeout=60)


def running(pid):
    """Neither gone nor a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class CommandThreadTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixtures = tempfile.mkdtemp(prefix="kavelo-commands-")
        cls.inputs = []
        for name in ["eins", "zwei", "drei"]:
            path = os.path.join(cls.fixtures, name + ".pdf")
            make_pdf(path, "Seite " + name)
            cls.inputs.append(path)
        cls.stand_in = os.path.join(cls.fixtures, "gs-stand-in")
        with open(cls.stand_in, "w") as out:
            out.write(STAND_IN)
        os.chmod(cls.stand_in, 0o755)

    def setUp(self):
        self.desktop = Desktop()
        self.profile = UserProfile()
        self.addCleanup(self.profile.remove)
        self.output_folder = os.path.join(self.profile.root, "ausgabe")
        os.makedirs(self.output_folder)
        self.temp = os.path.join(self.profile.root, "tmp")
        os.makedirs(self.temp)
        self.marker = os.path.join(self.profile.root, "gs.pid")

    def start(self, mode):
        env = dict(self.profile.env, TMPDIR=self.temp, KAVELO_GHOSTSCRIPT=self.stand_in,
                   STAND_IN_MARKER=self.marker, STAND_IN_MODE=mode, STAND_IN_DELAY=str(CONVERSION_DELAY_S))
        session = Program(KAVELO, env)
        self.addCleanup(session.quit)
        wait_for(lambda: session.execute("return document.querySelector('.dashboard-version') !== null"),
                 what="the page to show its version")
        return session

    def start_merge(self, session):
        """Starts the merge; answers the stand-in's process id once the conversion runs."""
        session.execute(
            "window.__arrivals = [];"
            "window.__answers = {};"
            "window.kavelo.invoke('merge_pdfs', {paths: arguments[0], outputPath: arguments[1]}).then("
            "  (value) => { window.__arrivals.push('merge'); window.__answers.merge = [true, value]; },"
            "  (error) => { window.__arrivals.push('merge'); window.__answers.merge = [false, error]; });",
            self.inputs, os.path.join(self.output_folder, "ziel.pdf"))
        wait_for(lambda: os.path.exists(self.marker), timeout=60, what="the conversion to start")
        # The merged file is converted beside the chosen name, which holds
        # nothing until the result is finished.
        self.assertEqual(self.chosen_names(), [])
        with open(self.marker) as marker:
            return int(marker.read())

    def chosen_names(self):
        """What stands under the names the merges were given."""
        return sorted(name for name in os.listdir(self.output_folder) if name.startswith("ziel"))

    def work_files(self):
        """The merged file and Ghostscript's output beside the chosen name
        (hidden files), and the conversion's work folder."""
        return (glob.glob(os.path.join(self.output_folder, ".*")) +
                glob.glob(os.path.join(self.temp, "kavelo-pdfa-*")))

    def test_the_window_answers_while_a_merge_runs_and_answers_keep_their_order(self):
        session = self.start("delay")
        started = time.monotonic()
        self.start_merge(session)
        # A command sent now waits for the merge and is answered after it.
        session.execute("window.kavelo.invoke('get_app_info').then((value) => {"
                        "  window.__arrivals.push('info'); window.__answers.info = value; });")
        scripts, operations = [], []
        while True:
            before = time.monotonic()
            answered = session.execute("return window.__arrivals.length")
            scripts.append(time.monotonic() - before)
            if answered:
                break
            before = time.monotonic()
            ok, focused = session.invoke("plugin:window|is_focused", {"label": "main"})
            self.assertEqual((ok, type(focused)), (True, bool), focused)
            operations.append(time.monotonic() - before)
            self.assertLess(time.monotonic() - started, 120, "the merge did not answer")
        ok, result = tuple(wait_for(lambda: session.execute("return window.__answers.merge || null"),
                                    what="the merge's answer"))
        self.assertTrue(ok, result)
        self.assertEqual(result.get("message"), "PDFs wurden zusammengeführt und als PDF/A-1b gespeichert.", result)
        self.assertEqual(self.chosen_names(), ["ziel.pdf"])
        self.assertEqual(self.work_files(), [])
        wait_for(lambda: session.execute("return window.__arrivals.length === 2"), what="the second answer")
        self.assertEqual(session.execute("return window.__arrivals"), ["merge", "info"])
        self.assertEqual(session.execute("return window.__answers.info"), {"name": "Kavelo", "version": "2.1.6"})

        # The merge ran for at least the stand-in's delay, and all the while
        # the window answered.
        self.assertGreaterEqual(len(operations), 10, (scripts, operations))
        print("\n%d scripts: median %.1f ms, slowest %.1f ms; %d shell operations: median %.1f ms, slowest %.1f ms"
              % (len(scripts), 1000 * statistics.median(scripts), 1000 * max(scripts),
                 len(operations), 1000 * statistics.median(operations), 1000 * max(operations)), file=sys.stderr)
        # Nineteen of twenty answers within 200 ms, none after a second: a
        # window held by the merge would answer only after its 5 s. (A single
        # answer may be late on a busy machine for reasons of its own.)
        for probes in [scripts, operations]:
            self.assertLess(sorted(probes)[int(0.95 * len(probes))], 0.2, probes)
            self.assertLess(max(probes), 1.0, probes)

    def test_the_programs_end_ends_ghostscript_and_removes_its_work_files(self):
        """Ended mid-way, the program leaves nothing under the chosen names:
        neither the plain merged file of the merge whose conversion was ended
        nor anything of a merge that waited behind it."""
        for how in ["window closed", "SIGTERM"]:
            with self.subTest(how):
                if os.path.exists(self.marker):
                    os.remove(self.marker)
                session = self.start("hang")
                program = session.browser_pid()
                window = self.desktop.wait_for_window("Kavelo", pid=program)
                ghostscript = self.start_merge(session)
                session.execute("window.kavelo.invoke('merge_pdfs', {paths: arguments[0], outputPath: arguments[1]})"
                                ".catch(() => undefined);",
                                self.inputs, os.path.join(self.output_folder, "ziel-2.pdf"))
                self.assertTrue(running(ghostscript))
                self.assertNotEqual(self.work_files(), [])
                if how == "SIGTERM":
                    os.kill(program, signal.SIGTERM)
                else:
                    self.desktop.close(window)
                wait_for(lambda: not running(program), timeout=30, what="the program to end")
                self.assertFalse(running(ghostscript))
                self.assertEqual(self.work_files(), [])
                self.assertEqual(self.chosen_names(), [])
                session.quit()

    def test_a_killed_program_takes_ghostscript_along(self):
        session = self.start("hang")
        program = session.browser_pid()
        ghostscript = self.start_merge(session)
        os.kill(program, signal.SIGKILL)
        wait_for(lambda: not running(ghostscript), timeout=10, what="Ghostscript to end with the program")


if __name__ == "__main__":
    KAVELO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
