"""The merge page and the settings pages in the real program under Xvfb:
native dialogs driven with xdotool, rows reordered with real pointer moves,
files dropped from another window, settings.json checked after each change,
refusals told where the user looks (in the row of the folder, in view).

Run as: test_pages.py PATH_TO_KAVELO (inside an X display). With
KAVELO_SCREENSHOT_DIR set, the pages are also saved there as PNG files,
light and dark."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.webdriver.common.by import By  # noqa: E402

from desktop import (FOLDER_LISTING, SETTLED_PAGE, Desktop, GtkKeys, Program, UserProfile, free_port, wait_for,  # noqa: E402
                     wait_for_x_window, xdotool)

KAVELO = None
# How long a folder dialog may take to choose a typed folder on its own.
DIALOG_DECISION = 3.0
APP_FOLDER = "at.kavelo.kanzlei.app.v11"


def make_pdf(path, text):
    """A one-page PDF that says text, written by Ghostscript."""
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-o", path, "-c",
                    "/Helvetica findfont 24 scalefont setfont 72 720 moveto (%s) show showpage" % text],
                   check=True, timeout=60)


class Page(Program):
    """The program's session with element clicks, typing and screenshots."""

    def find(self, xpath):
        return self.driver.find_element(By.XPATH, xpath)

    def click(self, xpath):
        wait_for(lambda: self._try_find(xpath), what=xpath).click()

    def type_into(self, xpath, text):
        element = self.find(xpath)
        element.clear()
        element.send_keys(text)

    def _try_find(self, xpath):
        try:
            return self.find(xpath)
        except Exception:
            return None

    def heading(self):
        return self.execute("const h = document.querySelector('main h1'); return h ? h.textContent : null;")

    def wait_heading(self, text):
        wait_for(lambda: self.heading() == text, what="the heading " + text)

    def error_text(self):
        return self.execute("const e = document.querySelector('.error-message'); return e ? e.textContent : null;")

    def screenshot(self, path):
        with open(path, "wb") as out:
            out.write(self.driver.get_screenshot_as_png())


def button(text):
    return "//button[normalize-space(.)='%s']" % text


def nav_row(title):
    return "//button[contains(@class,'settings-nav-row')][.//strong[normalize-space(.)='%s']]" % title


class PagesTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.profile = UserProfile()
        self.addCleanup(self.profile.remove)
        # The default save folder of a new settings file.
        os.makedirs(os.path.join(self.profile.root, "Downloads"))
        self.files = tempfile.mkdtemp(prefix="kavelo-pages-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.files]))
        # No network here: the diagnostics ask a closed port on this machine.
        env = dict(self.profile.env, KAVELO_TEST_UPDATE_BASE_URL="http://127.0.0.1:%d" % free_port())
        self.page = Page(KAVELO, env)
        self.addCleanup(self.page.quit)
        wait_for(lambda: self.page.execute("return document.querySelector('.module-tile') !== null"),
                 what="the start page")
        self.window = self.desktop.wait_for_window("Kavelo", pid=self.page.browser_pid())
        self.shots = os.environ.get("KAVELO_SCREENSHOT_DIR")

    def settings_json(self):
        path = os.path.join(self.profile.env["XDG_DATA_HOME"], APP_FOLDER, "settings.json")
        with open(path, encoding="utf-8") as data:
            return json.load(data)

    def folder(self, name, pdfs=()):
        path = os.path.join(self.files, name)
        os.makedirs(path)
        for text in pdfs:
            make_pdf(os.path.join(path, text.replace(" ", "_") + ".pdf"), text)
        return path

    def in_dialog(self, title, *steps):
        """Focuses the native dialog of that title and runs the key steps,
        each waited for until the dialog has handled it: ("type", text),
        ("key", name), ("key-if-open", name): a key pressed only when the
        dialog is still open once it has handled the steps before, or
        ("listing", None): see FOLDER_LISTING."""
        keys = GtkKeys(wait_for_x_window(title))
        try:
            keys.focus()
            for kind, value in steps:
                if kind == "key-if-open":
                    # GTK may still look a typed folder up after it has
                    # handled the keys: then it either chooses the folder
                    # (the dialog closes) or enters it (and waits for this
                    # key). The key goes only to a dialog that has not
                    # closed within DIALOG_DECISION seconds.
                    try:
                        wait_for(lambda: not keys.is_open(), timeout=DIALOG_DECISION, what="the dialog's decision")
                    except AssertionError:
                        keys.key(value)
                elif kind == "listing":
                    time.sleep(FOLDER_LISTING)
                elif kind == "type":
                    keys.type(value)
                else:
                    keys.key(value)
        finally:
            keys.close()
        wait_for(lambda: not self._window_shown(title), what="the dialog " + title + " to close")

    def _window_shown(self, title):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                                capture_output=True, text=True)
        return result.stdout.strip() != ""

    def choose_all_pdfs_in(self, folder):
        # Delete drops what the location entry completes on its own (a "/"
        # after the folder's name); a completion that comes later leaves the
        # folder the same, so Return enters it either way.
        self.in_dialog("PDF-Dateien auswählen", ("key", "ctrl+l"), ("type", folder), ("key", "Delete"),
                       ("key", "Return"), ("listing", None), ("key", "ctrl+a"), ("key", "Return"))

    def rows(self):
        return self.page.execute(
            "return Array.from(document.querySelectorAll('.file-list .file-row')).map((r) => r.dataset.filePath);")

    def screen_point(self, selector, where="center"):
        box = self.page.execute("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                                "return [r.left, r.top, r.width, r.height];", selector)
        origin = self.desktop.geometry(self.window)
        x = origin["x"] + box[0] + box[2] / 2
        y = origin["y"] + box[1] + (box[3] / 2 if where == "center" else 4)
        return int(x), int(y)

    def save_shots(self, name, widths=(None,), show=None):
        """Screenshots in both themes; with widths, also at those window widths
        (and back to 1120 afterwards); with show, a selector of the element
        brought into view first."""
        if not self.shots:
            return
        os.makedirs(self.shots, exist_ok=True)
        for width in widths:
            if width is not None:
                self.resize(width)
            if show is not None:
                self.page.execute("document.querySelector(arguments[0]).scrollIntoView({block: 'nearest'});", show)
            for mode in ("light", "dark"):
                self.page.execute("document.documentElement.setAttribute('data-theme', arguments[0]);", mode)
                self.page.execute_async(SETTLED_PAGE)
                suffix = "" if width is None else "-%d" % width
                self.page.screenshot(os.path.join(self.shots, "%s-%s%s.png" % (name, mode, suffix)))
        self.page.execute("document.documentElement.removeAttribute('data-theme');")
        if widths != (None,):
            self.resize(1120)

    def resize(self, width):
        xdotool("windowsize", wait_for_x_window("Kavelo"), width, 760)
        wait_for(lambda: self.page.execute("return window.innerWidth") == width, what="the width %d" % width)

    def assert_in_view(self, element, what):
        """The element stands wholly in the page's scrolling area below the top bar."""
        place = self.page.execute(
            "const own = arguments[0].getBoundingClientRect();"
            "const area = document.querySelector('main').getBoundingClientRect();"
            "const bar = document.querySelector('.topbar').getBoundingClientRect();"
            "return {top: own.top, bottom: own.bottom, areaTop: Math.max(area.top, bar.bottom),"
            "        areaBottom: area.bottom};", element)
        self.assertGreaterEqual(place["top"], place["areaTop"], "%s above the view: %s" % (what, place))
        self.assertLessEqual(place["bottom"], place["areaBottom"], "%s below the view: %s" % (what, place))

    # ------------------------------------------------------------------ merge

    def test_merge_three_pdfs_in_an_order_set_with_the_pointer(self):
        sources = self.folder("quellen", ["Seite Eins", "Seite Zwei", "Seite Drei"])
        output = self.folder("ausgabe")
        self.page.click("//button[.//span[normalize-space(.)='PDFs zusammenführen']]")
        self.page.wait_heading("PDFs zusammenführen")
        self.page.click("//button[contains(@class,'empty-dropzone')]")
        self.choose_all_pdfs_in(sources)
        eins, zwei, drei = (os.path.join(sources, n) for n in ("Seite_Eins.pdf", "Seite_Zwei.pdf", "Seite_Drei.pdf"))
        wait_for(lambda: sorted(self.rows() or []) == sorted([eins, zwei, drei]), what="three rows")
        self.assertEqual(self.page.execute("return document.querySelector('.page-head p').textContent"), "3 PDFs")
        listed = self.rows()

        # Every row animation the page starts is recorded: the rows the dragged
        # one passes glide to their new places in 0.18 s.
        self.page.execute(
            "window.__glides = []; const animate = Element.prototype.animate;"
            "Element.prototype.animate = function (frames, options) {"
            "  window.__glides.push([this.dataset.filePath, options.duration]);"
            "  return animate.call(this, frames, options); };")
        # Drag the last row to the top with real pointer moves.
        last = listed[2]
        grip = '.file-row[data-file-path="%s"] .file-drag-handle' % last
        first_row = '.file-row[data-file-path="%s"]' % listed[0]
        x, y = self.screen_point(grip)
        _, top = self.screen_point(first_row, where="top")
        xdotool("mousemove", "--sync", x, y)
        xdotool("mousedown", 1)
        for step in range(1, 11):
            xdotool("mousemove", "--sync", x + step, y + (top - y) * step // 10)
            time.sleep(0.05)
        wait_for(lambda: self.page.execute("return document.querySelector('body > .file-row-floating') !== null"),
                 what="the floating row")
        self.assertEqual(self.page.execute(
            "return document.querySelector('.file-row.is-drag-placeholder').dataset.filePath"), last)
        # The list follows the pointer while the button is still down.
        expected = [last, listed[0], listed[1]]
        wait_for(lambda: self.rows() == expected, what="the dragged row to reach the top")
        glides = self.page.execute("return window.__glides;")
        self.assertEqual(sorted(set(path for path, _ in glides)), sorted([listed[0], listed[1]]), glides)
        self.assertEqual(set(duration for _, duration in glides), {180})
        self.save_shots("merge-dragging")
        xdotool("mouseup", 1)
        wait_for(lambda: self.page.execute("return document.querySelector('.file-row-floating') === null"),
                 what="the floating row to go")
        self.assertEqual(self.rows(), expected)

        self.page.click(button("Nur zusammenführen"))
        target = os.path.join(output, "akt.pdf")
        self.in_dialog("PDF speichern", ("key", "ctrl+a"), ("type", target), ("key", "Delete"),
                       ("key", "Return"))
        wait_for(lambda: self.page.execute("return document.querySelector('.result-panel') !== null"), timeout=120,
                 what="the result")
        self.assertIsNone(self.page.error_text())
        self.assertIn("PDFs wurden zusammengeführt", self.page.execute(
            "return document.querySelector('.result-panel').textContent"))
        text = subprocess.run(["pdftotext", "-layout", target, "-"], capture_output=True, text=True, check=True).stdout
        pages = [page.strip() for page in text.split("\f") if page.strip()]
        names = {eins: "Seite Eins", zwei: "Seite Zwei", drei: "Seite Drei"}
        self.assertEqual(pages, [names[path] for path in expected])
        # The list stays for another merge.
        self.assertEqual(self.rows(), expected)

    def test_pdfs_dropped_onto_the_window_are_added(self):
        folder = self.folder("drop", ["Anlage A", "Anlage B"])
        note = os.path.join(folder, "notiz.txt")
        with open(note, "w") as text:
            text.write("kein PDF")
        self.page.click("//button[.//span[normalize-space(.)='PDFs zusammenführen']]")
        self.page.wait_heading("PDFs zusammenführen")
        pdfs = [os.path.join(folder, "Anlage_A.pdf"), os.path.join(folder, "Anlage_B.pdf")]
        origin = self.desktop.geometry(self.window)
        source = subprocess.Popen(["/usr/bin/python3", "-W", "ignore",
                                   os.path.join(os.path.dirname(os.path.abspath(__file__)), "drag_source.py"),
                                   "Dateiquelle", "10", "10"] + pdfs + [note],
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (source.terminate(), source.wait(timeout=10)))
        # The source says "ready" once its window is shown and its main loop runs.
        self.assertEqual(source.stdout.readline().strip(), "ready")
        wait_for_x_window("Dateiquelle")
        xdotool("mousemove", "--sync", 80, 80)
        xdotool("mousedown", 1)
        target_x, target_y = origin["x"] + 560, origin["y"] + 500
        # The drag protocol needs the motion spread out over several events; the
        # page's highlight is the sign that the drag has reached it.
        for step in range(1, 16):
            xdotool("mousemove", "--sync", 80 + (target_x - 80) * step // 15, 80 + (target_y - 80) * step // 15)
            time.sleep(0.05)
        wait_for(lambda: self.page.execute("return document.querySelector('.work-surface.is-dragging') !== null"),
                 what="the highlight while files are over the window")
        xdotool("mouseup", 1)
        wait_for(lambda: self.rows() == pdfs, what="the dropped PDFs")
        self.assertIsNone(self.page.error_text())
        self.assertFalse(self.page.execute("return document.querySelector('.work-surface.is-dragging') !== null"))
        self.assertEqual(self.page.execute("return document.querySelector('.page-head p').textContent"), "2 PDFs")

    def test_screenshots_of_the_merge_page_with_four_files(self):
        if not self.shots:
            self.skipTest("KAVELO_SCREENSHOT_DIR is not set")
        folder = self.folder("vier", ["Kaufvertrag", "Grundbuchsauszug", "Vollmacht", "Meldezettel mit langem Namen"])
        self.page.click("//button[.//span[normalize-space(.)='PDFs zusammenführen']]")
        self.page.click(button("PDF auswählen"))
        self.choose_all_pdfs_in(folder)
        wait_for(lambda: len(self.rows() or []) == 4, what="four rows")
        self.save_shots("merge-four")

    def start_merge_into(self, target):
        """Presses "Nur zusammenführen" and gives the save dialog the target
        (the proposed name and folder when target is None)."""
        self.page.click(button("Nur zusammenführen"))
        if target is None:
            self.in_dialog("PDF speichern", ("key", "Return"))
        else:
            self.in_dialog("PDF speichern", ("key", "ctrl+a"), ("type", target), ("key", "Delete"), ("key", "Return"))

    def test_merge_messages_name_the_file_and_the_cause(self):
        """A folder that cannot be written to and a source that needs a
        password to open: each message names the folder or file once, says
        the cause in German, and the system's or library's words come last."""
        sources = self.folder("quellen", ["Kaufvertrag"])
        locked = os.path.join(sources, "Kontoauszug.pdf")
        subprocess.run(["qpdf", "--encrypt", "geheim", "eigentuemer", "256", "--",
                        os.path.join(sources, "Kaufvertrag.pdf"), locked], check=True)
        self.page.click("//button[.//span[normalize-space(.)='PDFs zusammenführen']]")
        self.page.wait_heading("PDFs zusammenführen")
        self.page.click("//button[contains(@class,'empty-dropzone')]")
        self.choose_all_pdfs_in(sources)
        wait_for(lambda: len(self.rows() or []) == 2, what="two rows")

        # A folder that even root may not write to: immutable (chattr +i),
        # "Operation not permitted".
        frozen = self.folder("gesperrt")
        if subprocess.run(["chattr", "+i", frozen], capture_output=True).returncode == 0:
            self.addCleanup(lambda: subprocess.run(["chattr", "-i", frozen]))
            self.start_merge_into(os.path.join(frozen, "akt.pdf"))
            wait_for(lambda: self.page.error_text() is not None, timeout=60, what="the error line")
            self.assertEqual(self.page.error_text(),
                             "Der Ordner ist nicht beschreibbar: %s (keine Schreibberechtigung für diesen Ordner) "
                             "– Technische Angabe: Operation not permitted (os error 1)" % frozen)
            self.save_shots("merge-folder-not-writable")
        else:
            print("\nchattr +i is not available here: the unwritable folder is not shown", file=sys.stderr)

        output = self.folder("ausgabe")
        self.start_merge_into(os.path.join(output, "akt.pdf"))
        expected = ("PDF konnte nicht gelesen werden (%s): die Datei ist mit einem Kennwort zum Öffnen geschützt"
                    % locked)
        wait_for(lambda: self.page.error_text() == expected, timeout=60, what="the password sentence")
        self.save_shots("merge-password")
        self.assertEqual(os.listdir(output), [])

    def test_a_damaged_settings_file_is_named_and_merging_goes_on(self):
        """The settings page names the damaged file and what helps; merging,
        which needs no notary, proposes the Downloads folder."""
        folder = os.path.join(self.profile.env["XDG_DATA_HOME"], APP_FOLDER)
        os.makedirs(folder, exist_ok=True)
        settings = os.path.join(folder, "settings.json")
        damaged = b'{"defaultSaveDir": "/home/anna", "notaries": [}'
        with open(settings, "wb") as out:
            out.write(damaged)
        self.page.click("//button[@aria-label='Einstellungen']")
        self.page.wait_heading("Einstellungen")
        shown = wait_for(lambda: self.page.execute(
            "const row = document.querySelector('.settings-unreadable-row code'); return row ? row.textContent : null;"),
            what="the damaged settings")
        self.assertTrue(shown.startswith(
            "Einstellungen sind beschädigt: Die Datei %s ist keine gültige Einstellungsdatei. Abhilfe: die Datei "
            "umbenennen oder löschen; Kavelo legt beim nächsten Zugriff eine neue an, mit dem Downloads-Ordner als "
            "Speicherort und den vorgegebenen Notaren (selbst angelegte Notare und Beziehungen sind dann neu "
            "einzutragen) – Technische Angabe: " % settings), shown)
        self.save_shots("settings-damaged")

        self.page.click("//button[@aria-label='Zurück']")
        wait_for(lambda: self.page.execute("return document.querySelector('.dashboard') !== null"),
                 what="the start page")
        sources = self.folder("quellen", ["Kaufvertrag", "Vollmacht"])
        self.page.click("//button[.//span[normalize-space(.)='PDFs zusammenführen']]")
        self.page.wait_heading("PDFs zusammenführen")
        self.page.click("//button[contains(@class,'empty-dropzone')]")
        self.choose_all_pdfs_in(sources)
        wait_for(lambda: len(self.rows() or []) == 2, what="two rows")
        # The proposed name in the proposed folder, taken as it is.
        self.start_merge_into(None)
        wait_for(lambda: self.page.execute("return document.querySelector('.result-panel') !== null"), timeout=120,
                 what="the result")
        self.assertIsNone(self.page.error_text())
        merged = os.path.join(self.profile.root, "Downloads", "zusammengefuehrt.pdf")
        self.assertTrue(os.path.isfile(merged), os.listdir(os.path.join(self.profile.root, "Downloads")))
        self.save_shots("merge-with-damaged-settings")
        # The damaged file is left as it was.
        with open(settings, "rb") as data:
            self.assertEqual(data.read(), damaged)

    # --------------------------------------------------------------- settings

    def open_settings(self):
        self.page.click("//button[@aria-label='Einstellungen']")
        self.page.wait_heading("Einstellungen")
        wait_for(lambda: "Wird geladen…" not in self.page.execute("return document.querySelector('main').textContent"),
                 what="the settings")

    def house_shown(self):
        return self.page.execute("return document.querySelector('[aria-label=\"Zur Startseite\"]') !== null")

    def test_every_settings_sub_page_opens_and_goes_back(self):
        self.open_settings()
        self.assertFalse(self.house_shown())
        self.save_shots("settings-root")
        for row, title in (("Kontakt", "Kontakt"), ("System & Verbindungen", "System & Verbindungen"),
                           ("Stammdaten", "Stammdaten")):
            self.page.click(nav_row(row))
            self.page.wait_heading(title)
            wait_for(self.house_shown, what="the house button")
            if row == "System & Verbindungen":
                wait_for(lambda: self.page.execute("return document.querySelectorAll('.diagnostic-row').length") == 3,
                         timeout=60, what="the three diagnostics rows")
            self.save_shots("settings-" + row.split(" ")[0].lower())
            if row != "Stammdaten":
                self.page.click("//button[@aria-label='Zurück']")
                self.page.wait_heading("Einstellungen")
                wait_for(lambda: not self.house_shown(), what="the house button to go")
        self.page.click(nav_row("Notare"))
        self.page.wait_heading("Notare")
        self.save_shots("settings-notare")
        self.page.click("//button[@aria-label='Notar anlegen']")
        self.page.wait_heading("Notar anlegen")
        self.save_shots("settings-notar-form")
        for title in ("Notare", "Stammdaten", "Einstellungen"):
            self.page.click("//button[@aria-label='Zurück']")
            self.page.wait_heading(title)
        self.page.click("//button[@aria-label='Zurück']")
        wait_for(lambda: self.page.execute("return document.querySelector('.dashboard') !== null"),
                 what="the start page")
        # The house button leaves the settings from a sub-page at once.
        self.open_settings()
        self.page.click(nav_row("Stammdaten"))
        self.page.click("//button[@aria-label='Zur Startseite']")
        wait_for(lambda: self.page.execute("return document.querySelector('.dashboard') !== null"),
                 what="the start page")

    def test_update_check_on_this_platform_says_it_runs_on_windows_only(self):
        self.open_settings()
        row = "//div[contains(@class,'settings-row')][.//strong[normalize-space(.)='Updates']]"
        text = "return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.textContent"
        self.assertIn("Automatische Updatesuche ist aktuell nur unter Windows aktiv.", self.page.execute(text, row))
        self.page.execute("document.querySelector('main').scrollTop = 10000;")
        self.save_shots("settings-root-end")
        self.page.click(row + "//button[normalize-space(.)='Nach Updates suchen']")
        wait_for(lambda: self.page.execute(
            "const d = document.querySelector('.update-overlay [role=dialog]'); return d ? d.textContent : null;"),
            what="the update dialogue")
        dialog = self.page.execute("return document.querySelector('.update-overlay [role=dialog]').textContent")
        self.assertIn("Updatesuche fehlgeschlagen", dialog)
        self.assertIn("Die Updatesuche ist aktuell nur unter Windows aktiv.", dialog)
        self.save_shots("update-dialog", widths=(1120, 880))
        self.assertEqual(self.page.execute(
            "return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue"
            ".querySelector('code.settings-error-code').textContent", row),
            "Die Updatesuche ist aktuell nur unter Windows aktiv.")
        # Searching again cannot help here: closing is the only action offered.
        self.assertEqual(self.page.execute(
            "return Array.from(document.querySelectorAll('.update-overlay .update-actions button'))"
            ".map((b) => b.textContent);"), ["Schließen"])
        self.page.click("//div[contains(@class,'update-overlay')]" + button("Schließen"))
        wait_for(lambda: self.page.execute("return document.querySelector('.update-overlay') === null"),
                 what="the dialogue to close")

    def test_system_page_shows_its_three_rows(self):
        self.open_settings()
        self.page.click(nav_row("System & Verbindungen"))
        wait_for(lambda: self.page.execute("return document.querySelectorAll('.diagnostic-row').length") == 3,
                 timeout=60, what="the diagnostics")
        rows = self.page.execute(
            "return Array.from(document.querySelectorAll('.diagnostic-row')).map((r) => ["
            "r.dataset.checkId, r.querySelector('strong').textContent, r.querySelector(':scope > div > span').textContent,"
            "r.querySelector('.status-dot').className]);")
        self.assertEqual([row[:2] for row in rows],
                         [["internet", "Internet"], ["pdfA", "PDF/A-Konverter"], ["updates", "Software-Updates"]])
        for network_row in (rows[0], rows[2]):
            self.assertTrue(network_row[2].startswith("Nicht erreichbar · "), network_row[2])
            self.assertEqual(network_row[3], "status-dot status-dot-error")
        self.assertTrue(rows[1][2].startswith("Ghostscript gefunden: "), rows[1][2])
        footnote = self.page.execute(
            "return document.querySelector('.diagnostics-footnote').textContent")
        self.assertRegex(footnote, r"^Zuletzt geprüft\d{1,2}\.\d{1,2}\.\d{4}, \d{2}:\d{2}:\d{2}$")

    def test_a_save_folder_is_changed_through_the_folder_dialog(self):
        chosen = self.folder("zusammengefuehrt")
        self.open_settings()
        row = "//div[contains(@class,'settings-row')][.//strong[normalize-space(.)='PDFs zusammenführen']]"
        self.page.click(row + "//button[normalize-space(.)='Auswählen']")
        # Alt+Home leaves the list of recent files, where no folder can be chosen.
        self.in_dialog("Speicherordner auswählen", ("key", "alt+Home"), ("key", "ctrl+l"), ("type", chosen),
                       ("key", "Delete"), ("key", "Return"),
                       # A folder typed in may first be entered; the next Return chooses it.
                       ("key-if-open", "Return"))
        wait_for(lambda: self.settings_json().get("pdfMergeSaveDir") == chosen, what="the folder in settings.json")
        wait_for(lambda: self.page.execute("return document.evaluate(arguments[0], document, null, 9, null)"
                                           ".singleNodeValue.querySelector('code').textContent", row) == chosen,
                 what="the folder on the page")
        self.assertIsNone(self.page.error_text())

    def test_a_folder_that_cannot_be_written_is_told_in_its_row_in_view(self):
        # No file can be made in sysfs, not even by root.
        unwritable = "/sys/kernel"
        ok, refusal = self.page.invoke("set_save_dir", {"kind": "documents", "path": unwritable})
        self.assertFalse(ok, refusal)
        self.open_settings()
        before = self.settings_json()
        for width in (1120, 880):
            self.resize(width)
            row = "//div[contains(@class,'settings-row')][.//strong[normalize-space(.)='Verträge']]"
            self.page.click(row + "//button[normalize-space(.)='Auswählen']")
            self.in_dialog("Speicherordner auswählen", ("key", "alt+Home"), ("key", "ctrl+l"), ("type", unwritable),
                           ("key", "Delete"), ("key", "Return"), ("key-if-open", "Return"))
            message = wait_for(lambda: self.page._try_find(row + "//code[contains(@class,'settings-error-code')]"),
                               what="the refusal in the row of Verträge")
            self.assertEqual(message.text, refusal)
            self.assertEqual(message.get_dom_attribute("role"), "alert")
            self.assertEqual(len(self.page.driver.find_elements(
                By.XPATH, "//*[normalize-space(.)=%s]" % json.dumps(refusal, ensure_ascii=False))), 1, "told once")
            self.assertIsNone(self.page.error_text())
            self.page.execute_async(SETTLED_PAGE)
            self.assert_in_view(message, "the refusal at %d px" % width)
            self.save_shots("settings-folder-refused-%d" % width)
            self.assertEqual(self.settings_json(), before)
            self.page.execute("document.querySelector('main').scrollTop = 0;")
        self.resize(1120)

    def test_a_notary_is_created_edited_and_deleted(self):
        self.open_settings()
        before = [notar["id"] for notar in self.settings_json().get("notaries", [])]
        self.page.click(nav_row("Stammdaten"))
        self.page.click(nav_row("Notare"))
        self.page.wait_heading("Notare")
        self.page.click("//button[@aria-label='Notar anlegen']")
        self.page.wait_heading("Notar anlegen")
        self.page.type_into("//label[.//span[starts-with(normalize-space(.),'Titel')]]//input", "Mag.")
        self.page.type_into("//label[.//span[starts-with(normalize-space(.),'Vorname')]]//input", "Eva")
        self.page.type_into("//label[.//span[starts-with(normalize-space(.),'Nachname')]]//input", "Huber")
        self.page.type_into("//label[.//span[starts-with(normalize-space(.),'Nachgestellter')]]//input", "LL.M.")
        self.page.click(button("Anlegen"))
        self.page.wait_heading("Notare")
        created = [n for n in self.settings_json()["notaries"] if n["id"] not in before]
        self.assertEqual(len(created), 1)
        self.assertEqual({k: created[0][k] for k in ("titel", "vorname", "nachname", "zusatz", "isSubstitute")},
                         {"titel": "Mag.", "vorname": "Eva", "nachname": "Huber", "zusatz": "LL.M.",
                          "isSubstitute": False})
        notary_id = created[0]["id"]

        self.page.click(nav_row("Mag. Eva Huber, LL.M."))
        self.page.wait_heading("Notar bearbeiten")
        self.page.type_into("//label[.//span[starts-with(normalize-space(.),'Nachname')]]//input", "Huber-Lang")
        self.page.click(button("Änderungen speichern"))
        self.page.wait_heading("Notare")
        stored = {n["id"]: n for n in self.settings_json()["notaries"]}
        self.assertEqual(stored[notary_id]["nachname"], "Huber-Lang")

        self.page.click(nav_row("Mag. Eva Huber-Lang, LL.M."))
        self.page.click(button("Löschen"))
        self.page.wait_heading("Notare")
        self.assertNotIn(notary_id, [n["id"] for n in self.settings_json()["notaries"]])
        self.assertEqual([n["id"] for n in self.settings_json()["notaries"]], before)

        # A notary that the built-in substitute stands for is not deleted; the
        # refusal names the substitute as the list shows it, and is in view.
        for width in (1120, 880):
            self.resize(width)
            self.page.click(nav_row("Magister Andreas Hofbauer"))
            self.page.wait_heading("Notar bearbeiten")
            self.page.click(button("Löschen"))
            refusal = wait_for(self.page.error_text, what="the refusal")
            self.assertEqual(refusal, "Dieser Notar ist dem Substituten „Magister Matthias Grubinger, Master of Laws“ "
                                      "zugeordnet. Bitte stellen Sie zuerst im Formular des Substituten die Funktion "
                                      "auf „Notar“ und speichern Sie; danach können Sie diesen Notar löschen und den "
                                      "Substituten wieder als „Notarsubstitut“ speichern.")
            self.assertEqual([n["id"] for n in self.settings_json()["notaries"]], before)
            self.page.execute_async(SETTLED_PAGE)
            self.assert_in_view(self.page.find("//p[contains(@class,'error-message')]"), "the refusal at %d px" % width)
            self.save_shots("settings-notary-refused-%d" % width)
            self.page.click("//button[@aria-label='Zurück']")
            self.page.wait_heading("Notare")
        self.resize(1120)
        # The form of the substitute named is there to open.
        self.page.click(nav_row("Magister Matthias Grubinger, Master of Laws"))
        self.page.wait_heading("Notar bearbeiten")


if __name__ == "__main__":
    KAVELO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
