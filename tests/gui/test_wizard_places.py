"""The place of a person in the real program under Xvfb: read from pasted
office text and picked from the address suggestions, it is stored alike and
the Word document prints both persons' addresses alike. The suggestions come
from a stand-in for the page's fetch: no request leaves the machine.

Run as: test_wizard_places.py PATH_TO_KAVELO (inside an X display). With the
environment variable KAVELO_WIZARD_SCREENSHOTS set to a folder, the
screenshots are kept there."""

import glob
import json
import os
import sys
import tempfile
import unittest

import docx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_wizard import Page, button, field, heading  # noqa: E402
from desktop import SETTLED_PAGE, Program, UserProfile, wait_for  # noqa: E402

KAVELO = None

OFFICE_TEXT = "\n".join([
    "Rolle(n): Vollmachtgeberin",
    "Frau Mag.a Eva Berger",
    "Stephansplatz 1",
    "1010 Wien",
    "geboren am 2.2.1952",
    "Rolle(n): Bevollmächtigter",
    "Herr Karl Berger",
    "Gasse 9, 8002 Zürich, Schweiz",
    "geboren am 1.1.1950",
])

# One suggestion, as a geocoding service of the Photon kind answers it.
ANSWER = {"features": [{
    "properties": {"street": "Stephansplatz", "housenumber": "1", "postcode": "1010", "city": "Wien",
                   "state": "Wien", "country": "Österreich"},
    "geometry": {"coordinates": [16.37, 48.21]}}]}


class PlacesTest(unittest.TestCase):
    def setUp(self):
        self.profile = UserProfile()
        self.addCleanup(self.profile.remove)
        os.makedirs(os.path.join(self.profile.root, "Downloads"))
        self.documents = tempfile.mkdtemp(prefix="kavelo-documents-", dir=self.profile.root)
        self.shots = os.environ.get("KAVELO_WIZARD_SCREENSHOTS") or os.path.join(self.profile.root, "shots")
        os.makedirs(self.shots, exist_ok=True)
        self.session = Program(KAVELO, self.profile.env)
        self.addCleanup(self.session.quit)
        wait_for(lambda: self.session.execute("return document.querySelector('.dashboard') !== null"),
                 what="the start page")
        ok, answer = self.session.invoke("set_save_dir", {"kind": "documents", "path": self.documents})
        self.assertTrue(ok, answer)
        ok, settings = self.session.invoke("add_notar", {"notar": {
            "titel": "Dr.", "vorname": "Anna", "nachname": "Ortstest", "zusatz": "Notarin",
            "isSubstitute": False, "substitutesFor": []}})
        self.assertTrue(ok, settings)
        self.notary_id = [n["id"] for n in settings["notaries"] if n["nachname"] == "Ortstest"][0]
        self.page = Page(self.session)
        # The address service's stand-in: the page's own fetch answers every search.
        self.session.execute(
            "window.__searches = [];"
            "const original = window.fetch;"
            "window.fetch = (url, options) => {"
            "  if (!String(url).includes('/api/?')) return original(url, options);"
            "  window.__searches.push(String(url));"
            "  return Promise.resolve(new Response(arguments[0], {status: 200,"
            "    headers: {'Content-Type': 'application/json'}}));"
            "};", json.dumps(ANSWER))

    def snap(self, name):
        for theme in ("light", "dark"):
            self.session.execute("document.documentElement.setAttribute('data-theme', arguments[0]);", theme)
            self.session.execute_async(SETTLED_PAGE)  # the controls fade to the new colours
            with open(os.path.join(self.shots, "%s-%s.png" % (name, theme)), "wb") as shot:
                shot.write(self.page.screenshot())
        self.session.execute("document.documentElement.removeAttribute('data-theme');")

    def test_read_and_picked_places_print_alike(self):
        page = self.page
        page.click("//*[normalize-space()='Vertrag erstellen' and not(self::h1)]")
        page.find(heading("Vertragstyp"))
        page.click(field("Notar", control="option[@value='%s']" % self.notary_id))
        page.paste(field("Parteien-Freitext"), OFFICE_TEXT)
        page.click(button("Weiter"))

        page.find(heading("Vollmachtgeber"))
        self.assertEqual([page.property(field(label), "value") for label in ("Adresse *", "Ort *", "Staat *")],
                         ["Stephansplatz 1", "Wien", "Österreich"])
        page.click(button("Weiter"))

        page.find(heading("Bevollmächtigte Personen"))
        # Read from the text: the country that the address names.
        self.assertEqual([page.property(field(label), "value") for label in ("Adresse *", "Ort *", "Staat *")],
                         ["Gasse 9", "Zürich", "Schweiz"])
        page.clear(field("Adresse *"))
        page.type(field("Adresse *"), "Stephansp")
        page.click("//*[contains(@class,'suggestion-list')]//button[contains(normalize-space(),'Stephansplatz 1')]")
        wait_for(lambda: page.property(field("Ort *"), "value") == "Wien", what="the picked place")
        self.assertEqual([page.property(field(label), "value") for label in ("Adresse *", "Ort *", "Staat *")],
                         ["Stephansplatz 1", "Wien", "Österreich"])
        self.assertTrue(self.session.execute("return window.__searches.length") >= 1)
        page.click(field("Relation *", control="option[@value='spouse_male']"))
        self.snap("picked-place")
        page.click(button("Weiter"))

        page.find(heading("Zusammenfassung & Word-Export"))
        page.click(button("Word-Dokument generieren"))
        page.find(heading("Export abgeschlossen"), timeout=60)
        [written] = glob.glob(os.path.join(self.documents, "*.docx"))
        persons = [paragraph.text for paragraph in docx.Document(written).paragraphs
                   if "BERGER, geboren am" in paragraph.text]
        self.assertEqual(len(persons), 2, persons)
        self.assertTrue(persons[0].startswith("Frau Mag.a Eva BERGER, geboren am 02.02.1952"), persons[0])
        self.assertTrue(persons[1].startswith("Herr Karl BERGER, geboren am 01.01.1950"), persons[1])
        for text in persons:
            self.assertIn("), Stephansplatz 1, Wien, Österreich", text)


if __name__ == "__main__":
    KAVELO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
