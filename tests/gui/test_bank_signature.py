"""The bank signature page in the real program under Xvfb: the text layout in
the program's own engine against golden forms, a real paste from the X
clipboard, and the whole road from the open dialog to the written PDF.

Run as: test_bank_signature.py PATH_TO_KAVELO (inside an X display)."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from desktop import (SETTLED_PAGE, GtkKeys, Program, keep_in_keymap, UserProfile, wait_for, wait_for_x_window,  # noqa: E402
                     xdotool)

KAVELO = None
FIXTURES = os.path.join(HERE, "fixtures", "bank")
CLIPBOARD_FIXTURES = os.path.join(HERE, "..", "..", "ui", "src", "bank", "editor", "fixtures")
OUTPUT_FOLDER = os.environ.get("KAVELO_BANK_ARTIFACTS")


def fixture_text(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as source:
        return source.read()


def golden(name):
    return json.loads(fixture_text(name + ".json"))


class BankPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.profile = UserProfile()
        # The settings' default folders lie in the user's Downloads folder.
        os.makedirs(os.path.join(cls.profile.root, "Downloads"), exist_ok=True)
        cls.program = Program(KAVELO, cls.profile.env)
        # The save dialog is given a name with an umlaut. (Bound while the
        # program holds the display: X resets its keymap when its last
        # client leaves.)
        keep_in_keymap(("adiaeresis", "Adiaeresis"))

    @classmethod
    def tearDownClass(cls):
        cls.program.quit()
        cls.profile.remove()

    def setUp(self):
        self.program.driver.refresh()
        wait_for(lambda: self.program.execute("return document.querySelector('.module-tile') !== null"),
                 what="the start page")
        self.program.execute(
            "Array.from(document.querySelectorAll('.module-tile'))"
            "  .find((tile) => tile.textContent.includes('PDF mit Text zusammenfügen')).click();")
        wait_for(lambda: self.program.execute("return typeof window.kaveloBankLayout === 'function'"),
                 what="the bank signature page")
        self.files = tempfile.mkdtemp(prefix="kavelo-bank-")
        self.addCleanup(shutil.rmtree, self.files, True)

    def set_editor(self, html):
        self.program.execute(
            "const surface = document.querySelector('.rte-surface');"
            "surface.innerHTML = arguments[0];"
            "surface.dispatchEvent(new Event('input', {bubbles: true}));", html)

    def paste(self, html_fixture, text_fixture):
        owner = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "clipboard_owner.py"),
                                  os.path.join(CLIPBOARD_FIXTURES, html_fixture),
                                  os.path.join(CLIPBOARD_FIXTURES, text_fixture)],
                                 stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (owner.terminate(), owner.wait(10)))
        self.assertEqual(owner.stdout.readline().strip(), "ready")
        self.program.execute("const s = document.querySelector('.rte-surface'); s.focus();"
                             "const range = document.createRange(); range.selectNodeContents(s);"
                             "const selection = getSelection(); selection.removeAllRanges(); selection.addRange(range);")
        window = wait_for_x_window("Kavelo")
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "ctrl+v")
        wait_for(lambda: "hier einfügen" not in self.editor_text(),
                 what="the pasted text")
        # The paste is cleaned and its leaders laid out at once; a scroll bar
        # the longer text brings narrows the surface, and the editor lays the
        # leaders out anew when its resize observer reports that in the next
        # frame. Two frames later that has happened.
        wait_for(lambda: self.program.execute(
            "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));"),
            what="two frames after the paste")

    def editor_text(self):
        return self.program.execute("return document.querySelector('.rte-surface').textContent")

    def layout(self):
        return self.program.execute("return window.kaveloBankLayout();")

    def assert_form_equal(self, actual, expected):
        self.assertEqual(actual["pageWidth"], expected["pageWidth"])
        self.assertEqual(actual["pageHeight"], expected["pageHeight"])
        self.assertEqual(len(actual["pages"]), len(expected["pages"]))
        for page_index, (page, expected_page) in enumerate(zip(actual["pages"], expected["pages"])):
            for item_index, (item, expected_item) in enumerate(zip(page["items"], expected_page["items"])):
                self.assertEqual(item, expected_item, "page %d, item %d" % (page_index, item_index))
            self.assertEqual(len(page["items"]), len(expected_page["items"]), "items of page %d" % page_index)


class LayoutInTheEngineTest(BankPageTest):
    def test_golden_forms(self):
        for name in ["default", "checkpoints", "formatting", "line-breaks"]:
            with self.subTest(name):
                self.set_editor(fixture_text(name + ".html"))
                self.assert_form_equal(self.layout(), golden(name))

    def test_the_page_starts_with_its_default_text(self):
        self.assert_form_equal(self.layout(), golden("default"))

    def test_checkpoints_of_the_measure(self):
        self.set_editor(fixture_text("checkpoints.html"))
        items = self.layout()["pages"][0]["items"]
        baselines = sorted({item["y"] for item in items}, reverse=True)
        self.assertEqual(baselines[:3], [760.29, 745.89, 717.09])
        # Every justified line of the body ends at the right margin.
        for y in baselines[3:5]:
            line = [item for item in items if item["y"] == y]
            self.assertAlmostEqual(line[-1]["x"] + line[-1]["width"], 524.72, delta=0.011)
            self.assertEqual(line[0]["x"], 70.56)

    def test_a_page_holds_49_lines(self):
        lines = "".join("<div>Zeile %d</div>" % n for n in range(1, 51))
        self.set_editor(lines)
        pages = self.layout()["pages"]
        self.assertEqual([len(page["items"]) for page in pages], [98, 2])
        self.assertEqual(pages[0]["items"][-1]["y"], 69.09)
        self.assertEqual(pages[0]["items"][-1]["text"], "49")
        self.assertEqual([item["y"] for item in pages[1]["items"]], [760.29, 760.29])

        # A blank paragraph at the bottom starts no page by itself; the next line does.
        first_49 = "".join("<div>Zeile %d</div>" % n for n in range(1, 50))
        self.set_editor(first_49 + "<div><br></div>")
        self.assertEqual(len(self.layout()["pages"]), 1)
        self.set_editor(first_49 + "<div><br></div><div>Weiter</div>")
        pages = self.layout()["pages"]
        self.assertEqual(len(pages), 2)
        self.assertEqual(pages[1]["items"], [dict(pages[1]["items"][0], x=70.56, y=760.29, text="Weiter")])

    def test_text_without_visible_content_gives_an_empty_page(self):
        self.set_editor("<div> </div><p><br></p><div>-----</div><div>\u2014</div>")
        self.assertEqual(self.layout(), {"pageWidth": 595.28, "pageHeight": 841.89, "pages": [{"items": []}]})

    def test_computed_styles_decide_the_faces(self):
        self.set_editor('<div><span style="font-weight:600">a</span> <b><i>b</i></b> '
                        '<span style="font-style:italic">c</span> <span class="MsoUnderline">d</span></div>')
        items = self.layout()["pages"][0]["items"]
        self.assertEqual([(item["text"], item["font"], item["underline"], item["size"]) for item in items],
                         [("a", "Times-Bold", False, 12), ("b", "Times-BoldItalic", False, 12),
                          ("c", "Times-Italic", False, 12), ("d", "Times-Roman", True, 12)])


class PasteTest(BankPageTest):
    def surface_html(self):
        return self.program.execute("return document.querySelector('.rte-surface').innerHTML")

    def assert_no_foreign_attributes(self):
        attributes = self.program.execute(
            "return Array.from(document.querySelectorAll('.rte-surface *')).flatMap((element) =>"
            "  Array.from(element.attributes).map((a) => element.tagName + '.' + a.name + '=' + a.value));")
        allowed = {"SPAN.data-tab-leader=dash", "SPAN.contenteditable=false"}
        self.assertEqual([a for a in attributes if a not in allowed and not a.startswith("SPAN.style=width:")], [])

    def leader_geometry(self):
        """How far the first leader ends before its paragraph's right edge, and its width."""
        return self.program.execute(
            "const leader = document.querySelector('.rte-surface [data-tab-leader=\"dash\"]');"
            "const p = leader.closest('p');"
            "return [p.getBoundingClientRect().right - leader.getBoundingClientRect().right,"
            "        leader.getBoundingClientRect().width];")

    def test_libreoffice_document(self):
        self.paste("letter.html", "plain-text.txt")
        self.assert_no_foreign_attributes()
        # The row of hyphens became a leader that reaches 1 px before its paragraph's right edge.
        gap, width = self.leader_geometry()
        self.assertAlmostEqual(gap, 1, delta=0.01)
        self.assertGreater(width, 100)
        # A narrower window shortens the leader; it still ends 1 px before the edge.
        window = wait_for_x_window("Kavelo")
        self.addCleanup(xdotool, "windowsize", window, 1120, 760)
        xdotool("windowsize", window, 1000, 760)
        wait_for(lambda: self.leader_geometry()[1] < width - 20, what="the leader to follow the window")
        self.assertAlmostEqual(self.leader_geometry()[0], 1, delta=0.01)
        self.assertEqual(self.program.execute(
            "return document.querySelector('.rte-surface [data-tab-leader]').getAttribute('contenteditable')"), "false")
        self.assert_form_equal(self.layout(), golden("libreoffice-paste"))

    def test_word_clipboard(self):
        self.paste("word-clipboard.html", "plain-text.txt")
        html = self.surface_html()
        self.assert_no_foreign_attributes()
        for gone in ["mso-", "<img", "<table", "<a ", "<o:p", "Stempel"]:
            self.assertNotIn(gone, html)
        for kept in ["<strong>Herr Dr. Karl Gruber</strong>", "<em>1. Jänner 1960</em>", "<u>eigenhändig</u>",
                     "<em>AT61 1904</em>", "<p>Link</p>", "<p><br></p>"]:
            self.assertIn(kept, html)


    def test_soft_line_breaks_end_lines_on_the_appended_page(self):
        # LibreOffice's paragraphs with line breaks, as its clipboard gives them.
        self.paste("line-breaks.html", "line-breaks.txt")
        self.assertEqual(self.program.execute(
            "return document.querySelectorAll('.rte-surface p br').length"), 6)
        form = self.layout()
        self.assert_form_equal(form, golden("line-breaks"))

        source = os.path.join(self.files, "Bankformular.pdf")
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + source, "-c",
                        "/Helvetica findfont 24 scalefont setfont 72 700 moveto (Formular) show showpage"],
                       check=True)
        output = os.path.join(self.files, "Bestätigung.pdf")
        self.program.start_invoke("create", "create_bank_signature_confirmation", {
            "form": {"pdfPath": source, "pageWidth": form["pageWidth"], "pageHeight": form["pageHeight"],
                     "pages": form["pages"]},
            "outputPath": output})
        ok, answer = self.program.answer("create", timeout=120)
        self.assertTrue(ok, answer)
        text = subprocess.run(["pdftotext", "-layout", "-f", "2", "-l", "2", output, "-"],
                              capture_output=True, text=True, check=True).stdout
        lines = [" ".join(re.sub(r"-{5,}$", "", line.strip()).split()) for line in text.splitlines()]
        # One text line per line of the editor; the empty lines in between stay out of the way.
        self.assertEqual([line for line in lines if line], [
            "Max Mustermann", "Musterstraße 1", "1010 Wien", "Bestätigung",
            "Wir bestätigen hiermit, dass die nachstehend genannte Person die Urkunde heute vor uns",
            "eigenhändig unterschrieben hat.", "Wien, am 17. Dezember 2026", "Ort", "Datum"])
        if OUTPUT_FOLDER:
            os.makedirs(OUTPUT_FOLDER, exist_ok=True)
            subprocess.run(["pdftoppm", "-f", "2", "-l", "2", "-r", "80", "-png", output,
                            os.path.join(OUTPUT_FOLDER, "line-breaks-page")], check=True)


class DropIntoEditorTest(BankPageTest):
    def test_dragged_html_passes_the_sanitiser(self):
        result = self.program.execute(
            "const surface = document.querySelector('.rte-surface');"
            "surface.innerHTML = '<p>Anfang</p>';"
            "const box = surface.querySelector('p').getBoundingClientRect();"
            "const data = new DataTransfer();"
            "data.setData('text/html', '<p class=\"MsoNormal\" style=\"color:red\"><span style=\"font-weight:bold\">Fett</span>'"
            "  + ' Name ------</p><img src=\"x\" onerror=\"window.__ran = 1\"><script>window.__ran = 2</script>');"
            "data.setData('text/plain', 'Fett Name ------');"
            "const drop = new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true,"
            "  clientX: box.right - 2, clientY: box.top + box.height / 2});"
            "const taken = !surface.dispatchEvent(drop);"
            "return [taken, surface.innerHTML, window.__ran || 0];")
        taken, html, ran = result
        self.assertTrue(taken)
        self.assertEqual(ran, 0)
        self.assertIn("<strong>Fett</strong> Name <span data-tab-leader=\"dash\"", html)
        self.assertNotIn("style=\"color", html)
        self.assertNotIn("<img", html)
        self.assertNotIn("<script", html)
        self.assertNotIn("MsoNormal", html)


class EndToEndTest(BankPageTest):
    def answer_dialog(self, title, keys):
        """Focuses the native dialog and sends the keys, each waited for
        until the dialog has handled it; the last one closes the dialog."""
        dialog = GtkKeys(wait_for_x_window(title, timeout=30), timeout=30)
        try:
            dialog.focus()
            for key_or_text in keys:
                if isinstance(key_or_text, tuple):
                    dialog.type(key_or_text[1], delay=20)
                else:
                    dialog.key(key_or_text)
            wait_for(lambda: not dialog.is_open(), timeout=30, what="the dialog " + title + " to close")
        finally:
            dialog.close()

    def make_source_pdf(self):
        path = os.path.join(self.files, "Eingang", "Bankformular.pdf")
        os.makedirs(os.path.dirname(path))
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + path, "-c",
                        "/Helvetica findfont 24 scalefont setfont 72 700 moveto (Formular Seite 1) show showpage "
                        "72 700 moveto (Formular Seite 2) show showpage"], check=True)
        return path

    def click_button(self, label):
        self.program.execute(
            "Array.from(document.querySelectorAll('button'))"
            "  .find((button) => button.textContent.trim() === arguments[0]).click();", label)

    def test_choose_paste_create(self):
        source = self.make_source_pdf()
        output = os.path.join(self.files, "Ausgang", "Bestätigung.pdf")
        os.makedirs(os.path.dirname(output))

        self.click_button("PDF auswählen")
        self.answer_dialog("PDF-Datei auswählen", ["ctrl+l", ("type", source), "Return"])
        wait_for(lambda: self.program.execute(
            "return document.querySelector('.file-picker strong').textContent") == "Bankformular.pdf",
            what="the chosen PDF")

        self.paste("letter.html", "plain-text.txt")
        expected = golden("libreoffice-paste")
        self.assert_form_equal(self.layout(), expected)

        self.click_button("Nur zusammenführen")
        self.answer_dialog("PDF speichern", ["ctrl+a", ("type", output), "Return"])
        wait_for(lambda: self.program.execute("return document.querySelector('.result-panel') !== null"),
                 timeout=120, what="the result")
        self.assertIn("PDF wurde mit der Textseite zusammengefügt",
                      self.program.execute("return document.querySelector('.result-panel').textContent"))

        info = subprocess.run(["pdfinfo", output], capture_output=True, text=True, check=True).stdout
        self.assertRegex(info, r"Pages:\s+3\n")
        self.assertIn("Formular Seite 1", subprocess.run(["pdftotext", "-f", "1", "-l", "1", output, "-"],
                                                         capture_output=True, text=True).stdout)
        self.assert_words_at_golden_positions(output, 3, expected["pages"][0]["items"])

        if OUTPUT_FOLDER:
            os.makedirs(OUTPUT_FOLDER, exist_ok=True)
            subprocess.run(["pdftoppm", "-f", "3", "-l", "3", "-r", "80", "-png", output,
                            os.path.join(OUTPUT_FOLDER, "appended-page")], check=True)
            shutil.copy(output, os.path.join(OUTPUT_FOLDER, "confirmation.pdf"))

    def test_a_cut_off_source_is_named_once_with_its_cause_in_german(self):
        """A bank PDF cut off in a download: both ways of appending fail for
        the same reason, and the page says so once, with qpdf's words last."""
        whole = self.make_source_pdf()
        source = os.path.join(os.path.dirname(whole), "Bankformular-abgeschnitten.pdf")
        with open(whole, "rb") as data:
            content = data.read()
        with open(source, "wb") as out:
            out.write(content[:len(content) // 2])
        output = os.path.join(self.files, "Ausgang", "Bestätigung.pdf")
        os.makedirs(os.path.dirname(output))

        self.click_button("PDF auswählen")
        self.answer_dialog("PDF-Datei auswählen", ["ctrl+l", ("type", source), "Return"])
        wait_for(lambda: self.program.execute(
            "return document.querySelector('.file-picker strong').textContent") == "Bankformular-abgeschnitten.pdf",
            what="the chosen PDF")
        self.set_editor("<p>Die Unterschrift wurde geprüft.</p>")
        self.click_button("Nur zusammenführen")
        self.answer_dialog("PDF speichern", ["ctrl+a", ("type", output), "Return"])
        error = wait_for(lambda: self.program.execute(
            "const e = document.querySelector('.error-message'); return e ? e.textContent : null;"),
            timeout=60, what="the error line")
        self.assertEqual(error, "PDF konnte nicht gelesen werden (%s): die Datei ist beschädigt oder unvollständig "
                                "(etwa abgeschnitten) (Fallback ebenfalls fehlgeschlagen: aus demselben Grund) – "
                                "Technische Angabe: unable to find trailer dictionary while recovering damaged file"
                         % source)
        self.assertEqual(os.listdir(os.path.dirname(output)), [])
        shots = os.environ.get("KAVELO_SCREENSHOT_DIR")
        if shots:
            os.makedirs(shots, exist_ok=True)
            for mode in ("light", "dark"):
                self.program.execute("document.documentElement.setAttribute('data-theme', arguments[0]);", mode)
                self.program.execute_async(SETTLED_PAGE)
                with open(os.path.join(shots, "bank-cut-off-source-%s.png" % mode), "wb") as shot:
                    shot.write(self.program.driver.get_screenshot_as_png())
            self.program.execute("document.documentElement.removeAttribute('data-theme');")

    def assert_words_at_golden_positions(self, pdf, page, items):
        bbox = subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-"],
                              capture_output=True, text=True, check=True).stdout
        words = [(float(m.group(1)), float(m.group(2)), float(m.group(3)), m.group(4)) for m in re.finditer(
            r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', bbox)]
        offsets = {}
        previous = None
        for item in items:
            flush = previous is not None and previous["y"] == item["y"] and \
                abs(previous["x"] + previous["width"] - item["x"]) < 0.02
            previous = item
            if flush:
                continue  # set flush against the word before (a hyphen fill, a change of face): poppler joins them
            top_down = 841.89 - item["y"]
            match = [w for w in words if abs(w[0] - item["x"]) < 0.05 and abs(w[2] - top_down) < 4]
            self.assertEqual(len(match), 1, "word %r at %s" % (item["text"], (item["x"], item["y"])))
            self.assertTrue(match[0][3].startswith(item["text"]), (match[0][3], item["text"]))
            offsets.setdefault(item["font"], []).append(match[0][2] - top_down)
        # Every baseline sits where the form put it: one descent of its face above the box's bottom.
        for font, found in offsets.items():
            self.assertLess(max(found) - min(found), 0.02, font)
            self.assertTrue(0 <= found[0] < 0.3 * 12, (font, found[0]))


if __name__ == "__main__":
    KAVELO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
