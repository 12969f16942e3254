"""The contract wizard in the real program under Xvfb: pasted office text,
the four steps with a correction that survives going back and forth, the
representation order, the Word document written into the documents folder
(read with python-docx), a refusal of the program shown word for word, the
long message of a four-person document read in full, a damaged settings file
told in the wizard and on the settings pages, no address sent to the address
service after a person is removed, degrees after a name and a comma read as
titles, birth dates typed with their dots and told when wrong, missing fields
marked and brought into view, every step opened at its top, and screenshots
of every step in the light and the dark theme.

Run as: test_wizard.py PATH_TO_KAVELO (inside an X display). With the
environment variable KAVELO_WIZARD_SCREENSHOTS set to a folder, the
screenshots are kept there."""

import glob
import os
import sys
import tempfile
import unittest

import docx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.common.exceptions import WebDriverException  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

from desktop import SETTLED_PAGE, Program, UserProfile, wait_for, wait_for_x_window, xdotool  # noqa: E402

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

# An export as the office software gives it: the principal with degrees
# behind the name and a comma, four authorised persons.
TITLED_FOUR_PEOPLE = FOUR_PEOPLE.replace("Herr Karl Berger", "Herr Mag. Dr. Florian Huber-Lechner, BSc")

REFUSAL = "Der ausgewählte Notar ist nicht mehr hinterlegt."
INCOMPLETE_PEOPLE = "Bitte füllen Sie bei jeder bevollmächtigten Person Rolle, Personendaten und Relation vollständig aus."
IMPOSSIBLE_DATE = "Den 31.02.1950 gibt es nicht. Bitte prüfen Sie Tag und Monat."
INCOMPLETE_DATE = "Bitte geben Sie das Datum vollständig ein (TT.MM.JJJJ)."
APP_FOLDER = "at.kavelo.kanzlei.app.v11"
MANY_PERSONS_HINT = ("Hinweis: Der Unterschriftenblock der Vorlage bietet Platz für drei Bevollmächtigte – "
                     "bitte weitere Unterschriftszeilen manuell ergänzen.")
ORDER_NOT_OFFERED = "Eine Vertretungsreihenfolge kann nur für zwei oder drei bevollmächtigte Personen festgelegt werden."

# Every element of the result rows whose content is wider than its box, or
# that is cut off by its row: a text that cannot be read in full.
CUT_IN_RESULT_ROWS = """
const cut = [];
for (const row of document.querySelectorAll('.result-row')) {
  const box = row.getBoundingClientRect();
  for (const element of [row, ...row.querySelectorAll('*')]) {
    const own = element.getBoundingClientRect();
    if (element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight
        || own.right > box.right + 0.5 || own.bottom > box.bottom + 0.5) {
      cut.push(element.className || element.tagName);
    }
  }
}
return cut;
"""

# A stand-in for the address service inside the page: every request the
# address field sends is recorded and answered with one suggestion, so
# nothing leaves the machine.
RECORD_ADDRESS_REQUESTS = """
window.__addressRequests = [];
window.fetch = (input) => {
  const url = typeof input === 'string' ? input : input.url;
  window.__addressRequests.push(decodeURIComponent(url.replace(/\\+/g, ' ')));
  const body = {features: [{properties: {street: 'Gasse', housenumber: '9', postcode: '1010', city: 'Wien',
                                         country: 'Österreich'}, geometry: {coordinates: [16.37, 48.21]}}]};
  return Promise.resolve(new Response(JSON.stringify(body), {status: 200,
                                                             headers: {'Content-Type': 'application/json'}}));
};
"""


# Where an element stands in the page's own scrolling area below the top bar:
# [top, bottom] of the element and of the area that shows it.
IN_VIEW = """
const element = arguments[0];
const main = document.querySelector('main');
const own = element.getBoundingClientRect();
const area = main.getBoundingClientRect();
const bar = document.querySelector('.topbar').getBoundingClientRect();
return {top: own.top, bottom: own.bottom, areaTop: Math.max(area.top, bar.bottom), areaBottom: area.bottom,
        scrollTop: main.scrollTop};
"""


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
                self.session.execute_async(SETTLED_PAGE)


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

    def snap(self, name, widths=(None,), show=None):
        """Screenshots in both themes; with widths, also at those window widths;
        with show, a selector of the element scrolled into the middle first."""
        for width in widths:
            if width is not None:
                self.resize(width)
            if show is not None:
                self.session.execute("document.querySelector(arguments[0]).scrollIntoView({block: 'center'});", show)
            for theme in ("light", "dark"):
                self.session.execute("document.documentElement.setAttribute('data-theme', arguments[0]);", theme)
                # The controls fade to the new colours before the pixels are read.
                self.session.execute_async(SETTLED_PAGE)
                suffix = "" if width is None else "-%d" % width
                with open(os.path.join(self.shots, "%s-%s%s.png" % (name, theme, suffix)), "wb") as shot:
                    shot.write(self.page.screenshot())
        self.session.execute("document.documentElement.removeAttribute('data-theme');")
        if widths != (None,):
            self.resize(1120)

    def resize(self, width):
        window = wait_for_x_window("Kavelo")
        xdotool("windowsize", window, width, 760)
        wait_for(lambda: self.session.execute("return window.innerWidth") == width, what="the width %d" % width)

    def to_export_step(self, text):
        page = self.page
        page.paste(field("Parteien-Freitext"), text)
        page.click(button("Weiter"))
        page.find(heading("Vollmachtgeber"))
        page.click(button("Weiter"))
        page.find(heading("Bevollmächtigte Personen"))
        page.click(button("Weiter"))
        page.find(heading("Zusammenfassung & Word-Export"))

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
        self.to_export_step(OFFICE_TEXT)
        # The chosen notary is deleted meanwhile, elsewhere.
        ok, answer = self.session.invoke("delete_notar", {"id": self.notary_id})
        self.assertTrue(ok, answer)
        page.click(button("Word-Dokument generieren"))
        shown = page.text("//p[contains(@class,'error-message')]")
        self.assertEqual(shown, REFUSAL)
        self.assertEqual(glob.glob(os.path.join(self.documents, "*")), [])
        self.assertTrue(page.enabled(button("Zurück")))
        self.snap("refusal")

    def test_four_persons_give_a_document_whose_message_is_read_in_full(self):
        page = self.page
        self.open_wizard()
        self.to_export_step(FOUR_PEOPLE)
        # No ranks for four persons, and one line that says why.
        box = "//div[contains(@class,'primary-selection-box')]"
        self.assertEqual(page.text(box + "//p"), ORDER_NOT_OFFERED)
        self.assertEqual(page.find_all(box + "//input[@type='checkbox']"), [])
        self.snap("four-persons", widths=(1120, 880), show=".primary-selection-box")
        page.click(button("Word-Dokument generieren"))

        page.find(heading("Export abgeschlossen"), timeout=60)
        message = page.text("//div[contains(@class,'result-row')]//span[contains(@class,'result-message')]")
        self.assertTrue(message.endswith(MANY_PERSONS_HINT), message)
        for width in (1120, 880):
            self.resize(width)
            self.assertEqual(self.session.execute(CUT_IN_RESULT_ROWS), [], "cut at %d px" % width)
            # The message wraps onto more lines instead of running out of sight.
            # (the file name above it is one line)
            lines = self.session.execute(
                "const row = document.querySelector('.result-row');"
                "return row.querySelector('.result-message').getBoundingClientRect().height"
                "  / row.querySelector('strong').getBoundingClientRect().height;")
            self.assertGreaterEqual(lines, 1.9, "one line at %d px" % width)
        self.resize(1120)
        self.snap("four-persons-done", widths=(1120, 880), show=".result-panel")
        self.assertEqual(len(glob.glob(os.path.join(self.documents, "Vorsorgevollmacht-*.docx"))), 1)

    def test_removing_a_person_sends_no_address_to_the_address_service(self):
        page = self.page
        self.open_wizard()
        self.session.execute(RECORD_ADDRESS_REQUESTS)
        requests = lambda: self.session.execute("return window.__addressRequests;")  # noqa: E731
        page.paste(field("Parteien-Freitext"), FOUR_PEOPLE)
        page.click(button("Weiter"))
        page.find(heading("Vollmachtgeber"))
        page.click(button("Weiter"))
        page.find(heading("Bevollmächtigte Personen"))
        self.assertEqual(page.property(field("Adresse *", 1), "value"), "Gasse 1")

        # The stand-in hears the field when the user types in it.
        page.type(field("Adresse *", 4), "a")
        wait_for(lambda: len(requests()) == 1, what="the request of the typed address")
        self.assertIn("q=Gasse 4a", requests()[0])
        self.snap("address-list", widths=(1120, 880), show=".suggestion-list")
        # Moving on with Tab, through the one suggestion to "Ort *", closes the
        # list, which no longer covers the next fields.
        page.find(field("Adresse *", 4)).send_keys("\ue004")
        wait_for(lambda: self.session.execute("return document.activeElement.closest('.suggestion-list') !== null"),
                 what="the focus on the suggestion")
        self.session.driver.switch_to.active_element.send_keys("\ue004")
        wait_for(lambda: not page.find_all("//ul[contains(@class,'suggestion-list')]"), what="the list to close")
        self.assertTrue(self.session.execute("return document.activeElement === arguments[0]",
                                             page.find(field("Ort *", 4))))

        # The first person goes; every other card keeps its own address.
        # The button is pressed through the page itself: on a loaded machine
        # the page was seen scrolling back towards the focused field of the
        # fourth card while WebDriver aimed at the first card's button.
        self.session.execute("arguments[0].click();", page.find("(//button[@aria-label='Person entfernen'])[1]"))
        wait_for(lambda: len(page.find_all("//article[contains(@class,'person-card')]")) == 3, what="three cards")
        self.assertEqual([page.property(field("Adresse *", index), "value") for index in (1, 2, 3)],
                         ["Gasse 2", "Gasse 3", "Gasse 4a"])
        # A search that the removal started would run before this one, typed afterwards.
        page.type(field("Adresse *", 1), "b")
        wait_for(lambda: len(requests()) >= 2, what="the request of the second typed address")
        self.assertEqual(len(requests()), 2, requests())
        self.assertIn("q=Gasse 2b", requests()[1])

    def test_a_damaged_settings_file_is_told_in_the_wizard_and_on_the_settings_pages(self):
        page = self.page
        path = os.path.join(self.profile.env["XDG_DATA_HOME"], APP_FOLDER, "settings.json")
        with open(path, "w", encoding="utf-8") as damaged:
            damaged.write('{"notaries": [')
        self.open_wizard_without_notary()
        hint = page.text("//label[span[normalize-space()='Notar']]//span[contains(@class,'field-error-text')]")
        self.assertTrue(hint.startswith("Die Einstellungen konnten nicht gelesen werden, daher steht kein Notar zur "
                                        "Auswahl. Einstellungen sind beschädigt: "), hint)
        self.assertEqual(page.find_all("//*[contains(normalize-space(), 'Legen Sie welche unter Einstellungen')]"), [])
        page.paste(field("Parteien-Freitext"), OFFICE_TEXT)
        page.click(button("Weiter"))
        self.assertEqual(page.text("//p[contains(@class,'error-message')]"), hint)
        self.snap("settings-unreadable-wizard", widths=(1120, 880))

        page.click("//*[contains(@class,'topbar')]//button[@aria-label='Zurück']")
        page.click("//button[@aria-label='Einstellungen']")
        sentence = page.text("//div[contains(@class,'settings-unreadable-row')]//code")
        self.assertTrue(sentence.startswith("Einstellungen sind beschädigt: "), sentence)
        self.assertEqual(hint.split(" Auswahl. ", 1)[1], sentence)
        self.assertEqual(page.find_all("//code[normalize-space()='Wird geladen…']"), [])
        self.assertEqual(len(page.find_all("//code[normalize-space()='Nicht verfügbar']")), 3)
        self.snap("settings-unreadable-overview", widths=(1120, 880))
        page.click("//button[contains(@class,'settings-nav-row')][.//strong[normalize-space()='Stammdaten']]")
        page.click("//button[contains(@class,'settings-nav-row')][.//strong[normalize-space()='Notare']]")
        self.assertEqual(page.text("//div[contains(@class,'settings-unreadable-row')]//code"), sentence)
        self.assertEqual(page.find_all("//*[normalize-space()='Keine Notare vorhanden']"), [])
        self.snap("settings-unreadable-notaries")

    def assert_in_view(self, element, what):
        place = self.session.execute(IN_VIEW, element)
        self.assertGreaterEqual(place["top"], place["areaTop"], "%s above the view: %s" % (what, place))
        self.assertLessEqual(place["bottom"], place["areaBottom"], "%s below the view: %s" % (what, place))

    def erase(self, xpath):
        """Empties a field as a person does, with Ctrl+A and Backspace: the
        page hears each key (WebDriver's clear sets the value behind its back)."""
        self.page.find(xpath).send_keys("\ue009a\ue009\ue003")
        wait_for(lambda: self.page.property(xpath, "value") == "", what="the field to be empty")

    def field_message(self, label, index=1):
        """The error text beside the index-th field of that caption, or None."""
        found = self.page.find_all("(//label[span[@class='field-label' and normalize-space()='%s']])[%d]"
                                   "//span[contains(@class,'field-error-text')]" % (label, index))
        return found[0].text if found else None

    def test_names_and_dates_as_an_office_types_them_and_missing_fields_shown(self):
        page = self.page
        main = lambda: self.session.execute("return document.querySelector('main');")  # noqa: E731
        self.open_wizard()
        page.paste(field("Parteien-Freitext"), TITLED_FOUR_PEOPLE)
        # Weiter pressed at the bottom of a long first step: the next step
        # opens at its top, its heading below the top bar.
        self.session.execute("document.querySelector('main').scrollTop = 10000;")
        self.assertGreater(self.session.execute("return document.querySelector('main').scrollTop;"), 0)
        page.click(button("Weiter"))
        page.find(heading("Vollmachtgeber"))
        self.assertEqual(self.session.execute("return document.querySelector('main').scrollTop;"), 0)
        self.assert_in_view(page.find(heading("Vollmachtgeber")), "the heading of step 2")

        # The degrees after the name and the comma are titles.
        self.assertEqual([page.property(field(label), "value") for label in ("Titel", "Vorname *", "Nachname *")],
                         ["Mag. Dr. BSc", "Florian", "Huber-Lechner"])

        # A birth date typed with one-digit day and month, with its dots.
        date = field("Geburtsdatum *")
        self.erase(date)
        page.type(date, "1.2.1950")
        self.assertEqual(page.property(date, "value"), "01.02.1950")
        self.assertTrue(page.enabled(button("Weiter")))
        self.assertIsNone(self.field_message("Geburtsdatum *"))
        # An impossible one says so at once, beside the field.
        self.erase(date)
        page.type(date, "31.02.1950")
        wait_for(lambda: self.field_message("Geburtsdatum *") == IMPOSSIBLE_DATE, what="the impossible date's message")
        self.assertEqual(page.find(date).get_dom_attribute("aria-invalid"), "true")
        self.assertFalse(page.enabled(button("Weiter")))
        self.snap("date-impossible", widths=(1120, 880), show=".person-grid")
        # An incomplete one once the field is left.
        self.erase(date)
        page.type(date, "1.12.")
        self.assertEqual(page.property(date, "value"), "01.12.")
        self.assertIsNone(self.field_message("Geburtsdatum *"))
        page.click(field("Ort *"))
        wait_for(lambda: self.field_message("Geburtsdatum *") == INCOMPLETE_DATE, what="the incomplete date's message")
        self.assertFalse(page.enabled(button("Weiter")))
        self.snap("date-incomplete", widths=(1120, 880), show=".person-grid")
        page.type(date, "1950")
        self.assertEqual(page.property(date, "value"), "01.12.1950")
        wait_for(lambda: self.field_message("Geburtsdatum *") is None, what="the message to go")

        self.session.execute("document.querySelector('main').scrollTop = 10000;")
        page.click(button("Weiter"))
        page.find(heading("Bevollmächtigte Personen"))
        self.assertEqual(self.session.execute("return document.querySelector('main').scrollTop;"), 0)
        self.assert_in_view(page.find(heading("Bevollmächtigte Personen")), "the heading of step 3")
        self.snap("step-2-opened", widths=(1120, 880))

        # The principal's surname differs from the others', so no relation is
        # guessed; persons 1 to 3 get theirs, person 4 stays at "Bitte
        # auswählen", and Weiter is pressed at the bottom of the four cards.
        for index, code in ((1, "partner_female"), (2, "child_male"), (3, "child_female")):
            page.click(field("Relation *", index, control="option[@value='%s']" % code))
        self.assertEqual(page.property(field("Relation *", 4), "value"), "")
        self.session.execute("document.querySelector('main').scrollTop = 10000;")
        page.click(button("Weiter"))
        self.assertEqual(page.text("//p[contains(@class,'error-message')]"), INCOMPLETE_PEOPLE)
        relation = page.find(field("Relation *", 4))
        wait_for(lambda: relation.get_dom_attribute("aria-invalid") == "true", what="the relation marked")
        self.assertIn("input-invalid", relation.get_attribute("class"))
        self.assertEqual(self.field_message("Relation *", 4), "Bitte wählen Sie eine Relation aus.")
        self.assertEqual(len(page.find_all("//*[@aria-invalid='true']")), 1)
        # The missing field is brought into view and has the focus.
        wait_for(lambda: self.session.execute("return document.activeElement === arguments[0];", relation),
                 what="the focus on the missing relation")
        self.session.execute_async(SETTLED_PAGE)
        self.assert_in_view(relation, "the missing relation")
        self.snap("missing-relation", widths=(1120, 880), show=".authorized-list [aria-invalid='true']")

        page.click(field("Relation *", 4, control="option[@value='child_female']"))
        wait_for(lambda: relation.get_dom_attribute("aria-invalid") is None, what="the mark to go")
        page.click(button("Weiter"))
        page.find(heading("Zusammenfassung & Word-Export"))
        self.assertEqual(self.session.execute("return document.querySelector('main').scrollTop;"), 0)

    def open_wizard_without_notary(self):
        self.page.click("//*[normalize-space()='Vertrag erstellen' and not(self::h1)]")
        self.page.find(heading("Vertragstyp"))


if __name__ == "__main__":
    KAVELO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
