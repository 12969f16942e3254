"""The contract wizard in the real program under Xvfb: pasted office text,
the four steps with a correction that survives going back and forth, the
representation order, the Word document written into the documents folder
(read with python-docx), a refusal of the program shown word for word, and
screenshots of every step in the light and the dark theme.

Run as: test_wizard.py PATH_TO_KAVELO (inside an X display). With the
environment variable KAVELO_WIZARD_SCREENSHOTS set to a folder, the
screenshots are kept there."""

import glob
import os
import sys
import tempfile
import time
import unittest

import docx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.common.exceptions import WebDriverException  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

from desktop import Program, UserProfile, wait_for  # noqa: E402

KAVELO = None

OFFICE_TEXT = "\r\n".join([
    "Rolle(n): Vollmachtgeberin",
    "Frau Mag. Maria Huber",
    "Hauptstraße 5/2",
    "4600 Wels (Österreich)",
    "geboren am 3.4.1950",
    "SVNr 1234 030450",
    "Rolle(n): Bevollmächtigte",
    "Herr Dr. Thomas Huber",
    "Ringstraße 10, 4020 Linz, Österreich",
    "geboren am 12.11.1980",
    "Herr Josef\u00a0Huber",
    "Ringstraße 12",
    "4020 Linz",
    "geboren am 01.01.1948",
])

FOUR_PEOPLE = "\n".join([
    "Rolle(n): Vollmachtgeber",
    "Herr Karl Berger", "Gasse 1", "1010 Wien", "geboren am 1.1.1950",
    "Rolle(n): Bevollmächtigte",
    "Frau Eva Berger", "Gasse 1", "1010 Wien", "geboren am 2.2.1952",
    "Herr Paul Berger", "Gasse 2", "1010 Wien", "geboren am 3.3.1980",
    "Frau Lena Berger", "Gasse 3", "1010 Wien", "geboren am 4.4.1982",
    "Frau Ida Berger", "Gasse 4", "1010 Wien", "geboren am 5.5.1984",
])

REFUSAL = "Bitte vergeben Sie jeden Rang der Vertretungsreihenfolge genau einmal."


class Page:
    """The page of one WebDriver session, driven through its elements."""

    def __init__(self, session):
        self.session = session

    def find_all(self, xpath):
        return self.session.driver.find_elements(By.XPATH, xpath)

    def find(self, xpath, timeout=10):
        return wait_for(lambda: (self.find_all(xpath) or [None])[0], timeout=timeout, what=xpath)

    def click(self, xpath):
        self.find(xpath).click()

    def type(self, xpath, text):
        self.find(xpath).send_keys(text)

    def clear(self, xpath):
        self.find(xpath).clear()

    def property(self, xpath, name):
        return self.find(xpath).get_property(name)

    def text(self, xpath):
        return self.find(xpath).text

    def enabled(self, xpath):
        return self.find(xpath).is_enabled()

    def paste(self, xpath, text):
        """Puts the text into a text box as a paste from the clipboard does:
        one input event of the kind insertFromPaste."""
        self.session.execute(
            "const box = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;"
            "box.focus();"
            "const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;"
            "setter.call(box, arguments[1]);"
            "box.dispatchEvent(new InputEvent('input', {bubbles: true, inputType: 'insertFromPaste'}));",
            xpath, text)

    def screenshot(self):
        # WebKit's snapshot may fail while the machine is busy; a second try serves.
        for attempt in range(3):
            try:
                return self.session.driver.get_screenshot_as_png()
            except WebDriverException:
                if attempt == 2:
                    raise
                time.sleep(1)


def field(label, index=1, control="*[self::input or self::select or self::textarea]"):
    """The control of the index-th field whose caption is the label."""
    return "(//label[span[@class='field-label' and normalize-space()='%s']]//%s)[%d]" % (label, control, index)


def button(name):
    """A button of the wizard (the top bar has a "Zurück" of its own)."""
    return "//main[contains(@class,'wizard-page')]//button[normalize-space()='%s']" % name


def heading(name):
    return "//h2[normalize-space()='%s']" % name


class WizardTest(unittest.TestCase):
    def setUp(self):
        self.profile = UserProfile()
        self.addCleanup(self.profile.remove)
        # The default folders of fresh settings must exist.
        os.makedirs(os.path.join(self.profile.root, "Downloads"))
        self.documents = tempfile.mkdtemp(prefix="kavelo-documents-", dir=self.profile.root)
        self.shots = os.environ.get("KAVELO_WIZARD_SCREENSHOTS") or os.path.join(self.profile.root, "shots")
        os.makedirs(self.shots, exist_ok=True)
        self.session = Program(KAVELO, self.profile.env)
        self.addCleanup(self.session.quit)
        wait_for(lambda: self.session.execute("return document.querySelector('.dashboard') !== null"),
                 what="the start page")
        ok, settings = self.session.invoke("set_save_dir", {"kind": "documents", "path": self.documents})
        self.assertTrue(ok, settings)
        ok, settings = self.session.invoke("add_notar", {"notar": {
            "titel": "Dr.", "vorname": "Anna", "nachname": "Wizardtest", "zusatz": "Notarin",
            "isSubstitute": False, "substitutesFor": []}})
        self.assertTrue(ok, settings)
        self.notary_id = [n["id"] for n in settings["notaries"] if n["nachname"] == "Wizardtest"][0]
        self.page = Page(self.session)

    def open_wizard(self):
        self.page.click("//*[normalize-space()='Vertrag erstellen' and not(self::h1)]")
        self.page.find(heading("Vertragstyp"))
        # The notary of this test, whatever the program stores besides.
        self.page.click(field("Notar", control="option[@value='%s']" % self.notary_id))

    def snap(self, name):
        for theme in ("light", "dark"):
            self.session.execute("document.documentElement.setAttribute('data-theme', arguments[0]);", theme)
            time.sleep(0.5)  # the controls fade to the new colours
            with open(os.path.join(self.shots, "%s-%s.png" % (name, theme)), "wb") as shot:
                shot.write(self.page.screenshot())
        self.session.execute("document.documentElement.removeAttribute('data-theme');")

    def test_from_pasted_text_to_the_word_document(self):
        page = self.page
        self.open_wizard()
        page.paste(field("Parteien-Freitext"), OFFICE_TEXT)
        self.snap("step-0")
        page.click(button("Weiter"))

        page.find(heading("Vollmachtgeber"))
        self.assertEqual(page.property(field("Vorname *"), "value"), "Maria")
        self.assertEqual(page.property(field("Geburtsdatum *"), "value"), "03.04.1950")
        self.assertEqual(page.property(field("Ort *"), "value"), "Wels")
        # A correction, typed: the surname and the birth date through its mask.
        page.clear(field("Nachname *"))
        page.type(field("Nachname *"), "Huber-Lechner")
        page.clear(field("Geburtsdatum *"))
        page.type(field("Geburtsdatum *"), "04031950")
        self.assertEqual(page.property(field("Geburtsdatum *"), "value"), "04.03.1950")
        self.snap("step-1")
        page.click(button("Weiter"))

        page.find(heading("Bevollmächtigte Personen"))
        self.assertEqual(page.property(field("Vorname *", 1), "value"), "Josef")
        self.assertEqual(page.property(field("Relation *", 1), "value"), "spouse_male")
        self.assertEqual(page.property(field("Relation *", 2), "value"), "child_male")
        page.click(field("Relation *", 2, control="option[@value='custom']"))
        page.type(field("Sonderrelation *"), "Neffe")
        self.snap("step-2")

        # Back to the first step and on again: the corrections stay.
        page.click(button("Zurück"))
        page.click(button("Zurück"))
        page.find(heading("Vertragstyp"))
        page.click(button("Weiter"))
        self.assertEqual(page.property(field("Nachname *"), "value"), "Huber-Lechner")
        page.click(button("Weiter"))
        self.assertEqual(page.property(field("Sonderrelation *"), "value"), "Neffe")
        page.click(button("Weiter"))

        page.find(heading("Zusammenfassung & Word-Export"))
        page.click("//label[span[normalize-space()='Vertretungsreihenfolge festlegen']]/input")
        page.click("//select[@aria-label='Priorität für Dr. Thomas Huber']/option[@value='0']")
        self.assertEqual(page.property("//select[@aria-label='Priorität für Dr. Thomas Huber']", "value"), "0")
        self.snap("step-3")
        page.click(button("Word-Dokument generieren"))

        page.find(heading("Export abgeschlossen"), timeout=60)
        self.snap("step-3-done")
        written = glob.glob(os.path.join(self.documents, "Vorsorgevollmacht-*.docx"))
        self.assertEqual(len(written), 1)
        self.assertIn(os.path.basename(written[0]), page.text("//section[contains(@class,'result-panel')]"))
        text = "\n".join(paragraph.text for paragraph in docx.Document(written[0]).paragraphs)
        # The deed writes surnames in capitals.
        for words in ("Frau Mag. Maria HUBER-LECHNER, geboren am 04.03.1950", "Herr Dr. Thomas HUBER",
                      "Herr Josef HUBER", "Dr. Anna WIZARDTEST, Notarin"):
            self.assertIn(words, text)
        # Thomas was ranked first, and is the nephew.
        self.assertIn("primär von ihrem Neffe, Herrn Dr. Thomas HUBER und erst hilfsweise von ihrem Ehemann, "
                      "Herrn Josef HUBER", text)

        page.click(button("Dokument neu generieren"))
        page.find(heading("Vertragstyp"))
        self.assertEqual(page.property(field("Notar"), "value"), "")

    def test_a_refusal_of_the_program_is_shown_word_for_word(self):
        page = self.page
        self.open_wizard()
        page.paste(field("Parteien-Freitext"), FOUR_PEOPLE)
        page.click(button("Weiter"))
        page.find(heading("Vollmachtgeber"))
        page.click(button("Weiter"))
        page.find(heading("Bevollmächtigte Personen"))
        page.click(button("Weiter"))
        page.find(heading("Zusammenfassung & Word-Export"))
        page.click("//label[span[normalize-space()='Vertretungsreihenfolge festlegen']]/input")
        page.click(button("Word-Dokument generieren"))
        shown = page.text("//p[contains(@class,'error-message')]")
        self.assertEqual(shown, REFUSAL)
        self.assertEqual(glob.glob(os.path.join(self.documents, "*")), [])
        self.assertTrue(page.enabled(button("Zurück")))
        self.snap("refusal")


if __name__ == "__main__":
    KAVELO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
