"""The shell's services in the real program under Xvfb: the served page and
its content-security policy, the grant as the page meets it, the GTK file
dialogs answered with xdotool, and file drops from a drag-source program.

Run as: test_shell_services.py PATH_TO_KAVELO PAGE_FOLDER (inside an X display)."""

import base64
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (FOLDER_LISTING, Desktop, Program, UserProfile, focus_window, wait_for,  # noqa: E402
                     wait_for_x_window, window_shows_content, xdotool)

KAVELO = None
PAGE_FOLDER = None
HERE = os.path.dirname(os.path.abspath(__file__))
# In answer_dialog's keys: wait for the dialog's folder listing (see FOLDER_LISTING).
LISTING = object()
PDF_FILTER = [{"name": "PDF-Dateien", "extensions": ["pdf"]}]
MIME_TYPES = {".html": "text/html", ".js": "text/javascript", ".css": "text/css"}


class ProgramTest(unittest.TestCase):
    """One program for the whole class; each test gets a fresh page."""

    @classmethod
    def setUpClass(cls):
        cls.profile = UserProfile()
        cls.log_path = os.path.join(cls.profile.root, "program.log")
        cls.program = Program(KAVELO, cls.profile.env, cls.log_path)

    @classmethod
    def tearDownClass(cls):
        cls.program.quit()
        cls.profile.remove()

    def setUp(self):
        self.program.driver.refresh()
        wait_for(lambda: self.program.execute("return document.readyState") == "complete", what="the page")
        self.files = tempfile.mkdtemp(prefix="kavelo-files-")
        self.addCleanup(shutil.rmtree, self.files, True)

    def make_file(self, relative, content=b"%PDF-1.4\n"):
        path = os.path.join(self.files, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(content)
        return path


class PageAndGrantTest(ProgramTest):
    def fetch(self, path):
        return self.program.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch(arguments[0]).then(async (r) => {"
            "  const bytes = new Uint8Array(await r.arrayBuffer());"
            "  let text = ''; for (const b of bytes) text += String.fromCharCode(b);"
            "  done([r.status, r.headers.get('content-type'), r.headers.get('content-security-policy'), btoa(text)]);"
            "}, (e) => done(String(e)));", path)

    def test_served_assets_their_types_and_the_policy(self):
        served = []
        for folder, _, names in os.walk(PAGE_FOLDER):
            for name in names:
                served.append(os.path.relpath(os.path.join(folder, name), PAGE_FOLDER))
        self.assertIn("index.html", served)
        scripts = [name for name in served if name.endswith(".js")]
        self.assertEqual(len(scripts), 1)
        with open(os.path.join(PAGE_FOLDER, scripts[0]), "rb") as script:
            script_hash = "'sha256-%s'" % base64.b64encode(hashlib.sha256(script.read()).digest()).decode()
        for relative in served:
            status, mime, policy, body = self.fetch("/" + relative)
            with open(os.path.join(PAGE_FOLDER, relative), "rb") as source:
                content = source.read()
            # What was compressed into the program comes back byte for byte.
            self.assertEqual((status, base64.b64decode(body)), (200, content), relative)
            extension = os.path.splitext(relative)[1]
            if extension in MIME_TYPES:
                self.assertEqual(mime, MIME_TYPES[extension], relative)
            directives = dict((part.strip().split(" ", 1) + [""])[:2] for part in policy.split(";") if part.strip())
            self.assertEqual(directives["script-src"], "'self' " + script_hash, relative)
            self.assertEqual(directives["style-src"], "'self'")
            self.assertEqual(directives["connect-src"], "'self' https://photon.komoot.io")
            self.assertEqual(directives["object-src"], "'none'")
            self.assertEqual(directives["base-uri"], "'none'")
        self.assertEqual(self.fetch("/nicht-da.js")[0], 404)

    def test_injected_inline_script_never_runs(self):
        # The page's own script ran (it answers through the bridge) ...
        self.assertIs(self.program.execute("return typeof window.kavelo.invoke === 'function'"), True)
        with open(self.log_path, "rb") as log:
            log_start = len(log.read())
        self.program.execute(
            "window.__violations = [];"
            "document.addEventListener('securitypolicyviolation',"
            "  (e) => window.__violations.push([e.effectiveDirective, e.blockedURI]));"
            "const script = document.createElement('script');"
            "script.textContent = 'window.__inline = window.kavelo.invoke(\"get_settings\")';"
            "document.body.appendChild(script);"
            "document.body.insertAdjacentHTML('beforeend', '<img src=\"/nicht-da.png\" onerror=\"window.__attribute = 1\">"
            "<a id=\"bad-link\" href=\"javascript:window.__link = 1\">x</a>"
            "<iframe srcdoc=\"<script>parent.__frame = 1<\\/script>\"></iframe>"
            "<object data=\"/index.html\"></object>');"
            "document.getElementById('bad-link').click();"
            "try { eval('window.__eval = 1'); } catch (e) { window.__evalError = e.name; }")
        # Each attempt is refused where it would otherwise run: the handler when the image fails, the link
        # when it is followed, the frame when it is to be loaded, which the program refuses and records.
        violations = wait_for(lambda: (lambda v: v if len(v) >= 5 else None)(
            self.program.execute("return window.__violations")), what="the policy to act")
        self.assertEqual(sorted(violations), [
            ["object-src", "kavelo://localhost/index.html"],
            ["script-src", "eval"],
            ["script-src-attr", "inline"],
            ["script-src-elem", "inline"],  # the added script
            ["script-src-elem", "inline"],  # the javascript: link
        ])

        def frame_refused():
            with open(self.log_path, "rb") as log:
                return b"navigation to a foreign address refused: about:srcdoc\n" in log.read()[log_start:]
        wait_for(frame_refused, what="the frame's refusal")
        self.assertEqual(self.program.execute(
            "return [window.__inline, window.__attribute, window.__link, window.__frame, window.__eval]"),
            [None, None, None, None, None])
        self.assertEqual(self.program.execute("return window.__evalError"), "EvalError")

    def test_the_grant_as_the_page_meets_it(self):
        invoke = self.program.invoke
        self.assertEqual(invoke("plugin:window|set_title", {"label": "main", "value": "Fremd"}),
                         (False, "Der Vorgang `plugin:window|set_title` ist für diese Seite nicht freigegeben."))
        self.assertEqual(Desktop().wait_for_window("Kavelo", pid=self.program.browser_pid()).get_wm_name(), "Kavelo")
        ok, focused = invoke("plugin:window|is_focused", {"label": "main"})
        self.assertTrue(ok)
        self.assertIsInstance(focused, bool)
        self.assertEqual(invoke("plugin:window|internal_toggle_maximize", {"label": "main"}), (True, None))
        self.assertEqual(invoke("plugin:window|internal_toggle_maximize", {"label": "main"}), (True, None))
        self.assertEqual(invoke("plugin:opener|open_path", {"path": "/etc/passwd"}),
                         (False, "Der Vorgang `plugin:opener|open_path` ist für diese Seite nicht freigegeben."))
        for address in ["file:///etc/passwd", "ftp://example.org/datei"]:
            self.assertEqual(invoke("plugin:opener|open_url", {"url": address}),
                             (False, "Die Adresse `%s` darf nicht geöffnet werden." % address))
        self.assertEqual(invoke("plugin:opener|open_url", {"url": "file:///etc", "with": "nautilus"}),
                         (False, "Die Adresse `file:///etc` darf nicht geöffnet werden (mit `nautilus`)."))
        # Revealing is granted: its handler runs and finds no such file.
        self.assertEqual(invoke("plugin:opener|reveal_item_in_dir", {"path": "/nicht/da.pdf"}),
                         (False, "Die Datei wurde nicht gefunden: /nicht/da.pdf"))
        # The Downloads folder (the shell's base folder 7) is known; no other
        # base folder is offered.
        self.assertEqual(invoke("plugin:path|resolve_directory", {"directory": 7}),
                         (True, os.path.join(self.profile.root, "Downloads")))
        self.assertEqual(invoke("plugin:path|resolve_directory", {"directory": 6}),
                         (False, "Der Vorgang `plugin:path|resolve_directory` ist auf dieser Plattform nicht verfügbar."))
        for name in ["plugin:path|join", "plugin:dialog|message", "plugin:webview|get_all_webviews"]:
            self.assertEqual(invoke(name, {}),
                             (False, "Der Vorgang `%s` ist auf dieser Plattform nicht verfügbar." % name))
        self.assertEqual(invoke("get_app_info"), (True, {"name": "Kavelo", "version": "2.1.6"}))

    def test_events_reach_their_listeners_until_they_stop_listening(self):
        result = self.program.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "const heard = [];"
            "const handler = window.kavelo.callback((message) => heard.push(message));"
            # A second listener hears every emission after the first would have: what it has heard, the
            # first has had its chance to hear. It is polled until the script's deadline.
            "const seen = [];"
            "const watcher = window.kavelo.callback((message) => seen.push(message.payload.n));"
            "const seenBy = (n) => new Promise((resolve) => {"
            "  const check = () => seen.includes(n) ? resolve() : setTimeout(check, 20); check(); });"
            "const target = {kind: 'Webview', label: 'main'};"
            "(async () => {"
            "  const id = await window.kavelo.invoke('plugin:event|listen', {event: 'probe', handler, target});"
            "  for (const event of ['probe', 'other'])"
            "    await window.kavelo.invoke('plugin:event|listen', {event, handler: watcher, target});"
            "  await window.kavelo.invoke('plugin:event|emit', {event: 'probe', payload: {n: 1}});"
            "  await window.kavelo.invoke('plugin:event|emit', {event: 'other', payload: {n: 2}});"
            "  await seenBy(2);"
            "  await window.kavelo.invoke('plugin:event|unlisten', {event: 'probe', eventId: id});"
            "  await window.kavelo.invoke('plugin:event|emit', {event: 'probe', payload: {n: 3}});"
            "  await seenBy(3);"
            "  done([id, heard, seen]);"
            "})().catch((e) => done(String(e)));")
        listener, heard, seen = result
        self.assertEqual(seen, [1, 2, 3])
        self.assertEqual(heard, [{"event": "probe", "id": listener, "payload": {"n": 1}}])


class FileDialogTest(ProgramTest):
    def visible_windows(self):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.program.browser_pid()), ""],
                                capture_output=True, text=True)
        return result.stdout.split()

    def answer_dialog(self, key, operation, options, keys):
        """Opens the dialog through the bridge, types into it, answers its result once the dialog is gone.
        The keys reach the dialog in order; the last one ends it, which the answer shows."""
        self.program.start_invoke(key, "plugin:dialog|" + operation, {"options": options})
        window = wait_for_x_window(options["title"])
        focus_window(window)
        for key_or_text in keys:
            if key_or_text is LISTING:
                time.sleep(FOLDER_LISTING)
            elif isinstance(key_or_text, tuple):
                xdotool("type", "--delay", "20", key_or_text[1])
            else:
                xdotool("key", key_or_text)
        answer = self.program.answer(key)
        wait_for(lambda: window not in self.visible_windows(), what="the dialog to close")
        return answer

    def test_open_one_file(self):
        path = self.make_file("Akten/Brief.PDF")
        options = {"title": "PDF-Datei auswählen", "multiple": False, "directory": False, "filters": PDF_FILTER}
        self.assertEqual(self.answer_dialog("one", "open", options, ["ctrl+l", ("type", path), "Return"]), (True, path))
        self.assertEqual(self.answer_dialog("none", "open", options, ["Escape"]), (True, None))

    def test_open_several_files_through_the_pdf_filter(self):
        first = self.make_file("Mappe/a.pdf")
        second = self.make_file("Mappe/B.PDF")
        self.make_file("Mappe/notiz.txt", b"kein PDF")
        options = {"title": "PDF-Dateien auswählen", "multiple": True, "directory": False, "filters": PDF_FILTER,
                   "defaultPath": os.path.dirname(first)}
        # Select everything the filter shows: both PDFs, in any letter case, and not the text file.
        ok, paths = self.answer_dialog("several", "open", options, [LISTING, "ctrl+a", "Return"])
        self.assertTrue(ok)
        self.assertEqual(sorted(paths), sorted([first, second]))

    def test_choose_a_folder(self):
        folder = os.path.join(self.files, "Ablage")
        os.makedirs(folder)
        options = {"title": "Speicherordner auswählen", "multiple": False, "directory": True}
        self.assertEqual(self.answer_dialog("folder", "open", options, ["ctrl+l", ("type", folder), "Return"]),
                         (True, folder))

    def test_save_asks_before_replacing_a_file(self):
        existing = self.make_file("Ausgang/zusammengefuehrt.pdf", b"alt")
        options = {"title": "PDF speichern", "defaultPath": existing, "filters": PDF_FILTER}
        self.program.start_invoke("save", "plugin:dialog|save", {"options": options})
        window = wait_for_x_window("PDF speichern")
        focus_window(window)
        # The proposed name is there; saving it raises the question, which holds the answer back.
        windows = set(self.visible_windows())
        xdotool("key", "Return")
        question = wait_for(lambda: [w for w in set(self.visible_windows()) - windows if window_shows_content(w)],
                            what="the question whether to replace")
        self.assertEqual(len(question), 1)
        self.assertIsNone(self.program.execute("return (window.__answers || {}).save || null"))
        focus_window(question.pop())
        xdotool("key", "Return")  # "Replace", the question's default
        self.assertEqual(self.program.answer("save"), (True, existing))
        wait_for(lambda: window not in self.visible_windows(), what="the dialog to close")
        with open(existing, "rb") as unchanged:
            self.assertEqual(unchanged.read(), b"alt")

        new = os.path.join(self.files, "Ausgang", "neu.pdf")
        self.assertEqual(self.answer_dialog("new", "save", options, ["ctrl+a", ("type", new), "Return"]), (True, new))
        self.assertFalse(os.path.exists(new))


class FileDropTest(ProgramTest):
    WINDOW_CENTRE = (960, 540)
    WINDOW_ORIGIN = (400, 160)

    def setUp(self):
        super().setUp()
        self.program.execute(
            "window.__events = [];"
            "for (const name of ['enter', 'over', 'drop', 'leave']) {"
            "  const handler = window.kavelo.callback((message) => window.__events.push(message));"
            "  window.kavelo.invoke('plugin:event|listen', {event: 'kavelo://drag-' + name, handler,"
            "    target: {kind: 'Webview', label: 'main'}});"
            "}"
            "document.addEventListener('dragenter', () => window.__events.push({event: 'page-dragenter'}));"
            "window.__pageOver = [];"
            "document.addEventListener('dragover', (e) => window.__pageOver.push({x: e.clientX, y: e.clientY}));")

    def start_source(self, *args):
        source = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "drag_source.py"), "Ziehquelle", "20", "20"]
                                  + list(args), stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (source.terminate(), source.wait(10)))
        self.source_lines = []
        threading.Thread(target=lambda: self.source_lines.extend(iter(source.stdout.readline, "")),
                         daemon=True).start()
        wait_for(lambda: "ready\n" in self.source_lines, what="the drag source")
        wait_for_x_window("Ziehquelle")

    def source_said(self, line):
        wait_for(lambda: line + "\n" in self.source_lines, what="the drag source to say " + line)

    def over_at(self, point):
        """Whether the page or the program has seen the drag over point (a screen position)."""
        inside = {"x": point[0] - self.WINDOW_ORIGIN[0], "y": point[1] - self.WINDOW_ORIGIN[1]}
        events, page_over = self.program.execute("return [window.__events, window.__pageOver]")
        return inside in page_over or any(
            event["event"] == "kavelo://drag-over" and event["payload"]["position"] == inside for event in events)

    def drag(self, end, ended):
        """Presses in the source, moves over the window's centre, releases at end; returns the events recorded
        once ended(names of the events) holds. Each stage waits for its sign: the source under the pointer,
        the drag begun, the drag seen over the window's centre and over the end point (or gone from the
        window when the end lies outside)."""
        xdotool("mousemove", 120, 120)
        self.source_said("pointer")
        xdotool("mousedown", 1)
        xdotool("mousemove", 135, 135)  # beyond GTK's drag threshold
        self.source_said("begin")
        x, y = self.WINDOW_CENTRE
        # The source sends one position at a time and waits for its answer, folding the motion in between
        # into the latest position; the short pauses spread the motion so that the window sees several.
        for step in range(1, 21):
            xdotool("mousemove", 135 + (x - 135) * step // 20, 135 + (y - 135) * step // 20)
            time.sleep(0.05)
        wait_for(lambda: self.over_at((x, y)), what="the drag over the window's centre")
        xdotool("mousemove", x + 10, y + 5)
        wait_for(lambda: self.over_at((x + 10, y + 5)), what="the drag beside the window's centre")
        for step in range(1, 11):
            xdotool("mousemove", x + 10 + (end[0] - x - 10) * step // 10, y + 5 + (end[1] - y - 5) * step // 10)
            time.sleep(0.05)
        left, top = self.WINDOW_ORIGIN
        if left <= end[0] < left + 1120 and top <= end[1] < top + 760:
            wait_for(lambda: self.over_at(end), what="the drag over its end point")
        else:
            wait_for(lambda: self.events_if(lambda names: "kavelo://drag-leave" in names), what="the drag to leave")
        xdotool("mouseup", 1)
        return wait_for(lambda: self.events_if(ended), what="the end of the drag")

    def events_if(self, ended):
        events = self.program.execute("return window.__events")
        return events if ended([event["event"] for event in events]) else None

    def test_dropped_files_reach_the_page_with_their_paths(self):
        pdf = self.make_file("Eingang/Bank Bestätigung.PDF")
        folder = os.path.join(self.files, "Ordner")
        os.makedirs(folder)
        gone = os.path.join(self.files, "gelöscht.pdf")
        self.start_source(pdf, folder, gone)
        events = self.drag(end=(self.WINDOW_CENTRE[0] + 100, self.WINDOW_CENTRE[1] + 50),
                           ended=lambda names: "kavelo://drag-drop" in names)
        names = [event["event"] for event in events]
        self.assertEqual(names[0], "kavelo://drag-enter")
        self.assertEqual(names[-1], "kavelo://drag-drop")
        self.assertGreater(names.count("kavelo://drag-over"), 3)
        self.assertEqual(set(names[1:-1]), {"kavelo://drag-over"})
        self.assertEqual(events[0]["payload"]["paths"], [pdf, folder, gone])
        self.assertEqual(events[-1]["payload"]["paths"], [pdf, folder, gone])
        # Positions are the pointer's, inside the page (window at 400, 160).
        self.assertEqual(events[-1]["payload"]["position"], {"x": 660, "y": 430})
        self.assertEqual(set(events[1]["payload"]), {"position"})

    def test_a_drag_that_leaves_again(self):
        pdf = self.make_file("a.pdf")
        self.start_source(pdf)
        events = self.drag(end=(120, 120), ended=lambda names: "kavelo://drag-leave" in names)
        names = [event["event"] for event in events]
        self.assertEqual(names[0], "kavelo://drag-enter")
        self.assertEqual(names[-1], "kavelo://drag-leave")
        self.assertIsNone(events[-1]["payload"])
        self.assertNotIn("kavelo://drag-drop", names)

    def test_a_drag_without_files_goes_to_the_page(self):
        self.start_source("--text", "nur Text")
        events = self.drag(end=(self.WINDOW_CENTRE[0] + 100, self.WINDOW_CENTRE[1] + 50),
                           ended=lambda names: "page-dragenter" in names)
        names = [event["event"] for event in events]
        self.assertIn("page-dragenter", names)
        self.assertEqual([name for name in names if name.startswith("kavelo://")], [])


if __name__ == "__main__":
    KAVELO = os.path.abspath(sys.argv.pop(1))
    PAGE_FOLDER = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
