"""The real program under Xvfb: window, page, bridge, origin rules, local
storage, exit codes and restart.

Run as: test_shell.py PATH_TO_KAVELO (inside an X display)."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, Program, RecordingServer, UserProfile, wait_for  # noqa: E402

KAVELO = None


class ShellTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.profile = UserProfile()
        self.addCleanup(self.profile.remove)

    def start_session(self, log_path=None):
        session = Program(KAVELO, self.profile.env, log_path)
        self.addCleanup(session.quit)
        wait_for(lambda: session.execute("return document.querySelector('.dashboard-version') !== null"),
                 what="the page to show its version")
        return session

    def test_window_and_page(self):
        session = self.start_session()
        window = self.desktop.wait_for_window("Kavelo", pid=session.browser_pid())
        geometry = self.desktop.geometry(window)
        self.assertEqual((geometry["width"], geometry["height"]), (1120, 760))
        screen_width, screen_height = self.desktop.screen_size()
        self.assertEqual(geometry["x"], (screen_width - 1120) // 2)
        self.assertEqual(geometry["y"], (screen_height - 760) // 2)
        self.assertEqual(self.desktop.min_size(window), (860, 620))
        self.assertEqual(self.desktop.icon_size(window), (32, 32))

        self.assertEqual(session.url(), "kavelo://localhost/index.html")
        self.assertEqual(session.execute("return document.title"), "Kavelo")
        # The page shows what it received from get_app_info through the bridge.
        self.assertEqual(session.execute("return document.querySelector('.dashboard-version').textContent"),
                         "Version 2.1.6")
        self.assertEqual(session.invoke("get_app_info"), (True, {"name": "Kavelo", "version": "2.1.6"}))

    def test_bridge_rejects_with_the_answer_text(self):
        session = self.start_session()
        self.assertEqual(session.invoke("Get_App_Info"), (False, "Unbekannter Befehl `Get_App_Info`."))
        self.assertEqual(session.invoke("get_app_info", {"unused": [1, 2]}),
                         (True, {"name": "Kavelo", "version": "2.1.6"}))
        ok, text = session.invoke("get_app_info", [])
        self.assertFalse(ok)
        self.assertEqual(text, "Die Argumente des Befehls `get_app_info` müssen ein JSON-Objekt sein.")

    def test_unknown_paths_answer_404(self):
        session = self.start_session()
        status = session.execute_async(
            "const done = arguments[0];"
            "const script = document.querySelector('script[src]').getAttribute('src');"
            "Promise.all(['/nope.html', script, '/'].map((p) => fetch(p).then((r) => r.status)))"
            ".then(done, (e) => done(String(e)));")
        self.assertEqual(status, [404, 200, 200])

    def test_foreign_origins_are_refused(self):
        server = RecordingServer()
        self.addCleanup(server.close)
        log_path = os.path.join(self.profile.root, "program.log")
        session = self.start_session(log_path)
        foreign = "http://127.0.0.1:%d" % server.port
        session.execute("window.__refused = [];"
                        "document.addEventListener('securitypolicyviolation',"
                        "  (e) => window.__refused.push([e.effectiveDirective, e.blockedURI]));"
                        "const frame = document.createElement('iframe'); frame.src = arguments[0];"
                        "document.body.appendChild(frame);", foreign + "/frame.html")
        # The frame is stopped by the page's policy, which reports it ...
        self.assertEqual(wait_for(lambda: session.execute("return window.__refused"), what="the frame's refusal"),
                         [["frame-src", foreign]])
        session.execute("window.location.href = arguments[0];", foreign + "/page.html")

        # ... and the navigation of the window by the program, which records it.
        def refusal_recorded():
            with open(log_path, encoding="utf-8", errors="replace") as log:
                return "navigation to a foreign address refused: %s/page.html\n" % foreign in log.read()
        wait_for(refusal_recorded, what="the navigation's refusal")
        self.assertEqual(server.paths, [])
        self.assertEqual(session.url(), "kavelo://localhost/index.html")
        # The bridge is still the program's own.
        self.assertEqual(session.invoke("get_app_info")[0], True)

    def test_local_storage_survives_a_restart_of_the_program(self):
        session = self.start_session()
        session.execute("localStorage.setItem('notar.theme.mode', 'dark');")
        window = self.desktop.wait_for_window("Kavelo", pid=session.browser_pid())
        self.desktop.close(window)
        wait_for(lambda: not self.desktop.top_windows("Kavelo"), what="the window to close")
        session.quit()

        second = self.start_session()
        self.assertEqual(second.execute("return localStorage.getItem('notar.theme.mode')"), "dark")
        self.assertTrue(os.path.isdir(os.path.join(self.profile.env["XDG_DATA_HOME"], "at.kavelo.kanzlei.app.v11")))

    def test_closing_the_window_ends_with_exit_code_0(self):
        # The output goes to nowhere: an unread pipe could fill up and block the program.
        process = subprocess.Popen([KAVELO], env=self.profile.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        window = self.desktop.wait_for_window("Kavelo", pid=process.pid)
        self.desktop.close(window)
        self.assertEqual(process.wait(timeout=60), 0)

    def test_failed_context_ends_with_exit_code_101_before_any_window(self):
        env = dict(self.profile.env, KAVELO_TEST_FAULT="app-context")
        self.desktop.watch_top_level()
        result = subprocess.run([KAVELO], env=env, capture_output=True, text=True, timeout=20)
        self.assertEqual(result.returncode, 101)
        self.assertIn("the generated application context failed during its creation", result.stderr)
        self.assertEqual(self.desktop.windows_mapped_since_watch(), 0)

    def test_restart_app_starts_the_program_anew(self):
        session = self.start_session()
        first = self.desktop.wait_for_window("Kavelo", pid=session.browser_pid())
        # The answer (null) cannot come back over the automation connection,
        # which ends with the old process; the dispatcher tests check it.
        self.desktop.watch_top_level()
        session.execute("setTimeout(() => window.kavelo.invoke('restart_app'), 300);")
        second = self.desktop.wait_for_replacement(first, "Kavelo")
        wait_for(lambda: [w.id for w in self.desktop.top_windows("Kavelo")] == [second.id],
                 what="only the new window to remain")
        self.desktop.close(second)
        wait_for(lambda: not self.desktop.top_windows("Kavelo"), what="the new window to close")


if __name__ == "__main__":
    KAVELO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
