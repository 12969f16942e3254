"""create_document through the real dispatcher against a real settings.json
and the real Word template: the refusals in their order, the choice of the
notary, the written document read back by python-docx, xmllint and
LibreOffice, the entries copied unchanged from the template, the optional
PDF/A-1b, folders, file names, and template variants made by a script."""

import datetime
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import invoke  # noqa: E402
from invoke import Profile  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PREFLIGHT = os.path.join(ROOT, "tests", "tools", "pdfa-preflight")
VARIANTS = os.path.join(ROOT, "tests", "tools", "make_template_variants.py")
OFFICE = json.load(open(os.path.join(ROOT, "config", "app.json"), encoding="utf-8"))["office"]

DOCUMENT_MESSAGE = "Word-Dokument wurde aus der Kanzlei-Vorlage erstellt (Layout unverändert)."
NOTE = (" Hinweis: Der Unterschriftenblock der Vorlage bietet Platz für drei Bevollmächtigte \u2013 bitte "
        "weitere Unterschriftszeilen manuell ergänzen.")
MONTHS = ["Jänner", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
          "November", "Dezember"]

NOTARIES = [
    {"id": "n-1", "titel": "Mag.", "vorname": "Max", "nachname": "Notar", "zusatz": "", "isSubstitute": False,
     "substitutesFor": []},
    {"id": "n-2", "titel": "Dr.", "vorname": "Eva", "nachname": "Kanzler", "zusatz": "LL.M.",
     "isSubstitute": False, "substitutesFor": []},
    {"id": "s-1", "titel": "Mag.", "vorname": "Paul", "nachname": "Vertreter", "zusatz": "", "isSubstitute": True,
     "substitutesFor": ["n-1", "n-2"]},
    {"id": "s-2", "titel": "", "vorname": "Lena", "nachname": "Ersatz", "zusatz": "", "isSubstitute": True,
     "substitutesFor": ["n-2"]},
]


def person(vorname, nachname, code="", geschlecht="", **extra):
    return dict({"rolle": "Bevollmächtigte Person", "titel": "", "geschlecht": geschlecht, "vorname": vorname,
                 "nachname": nachname, "geburtsdatum": "", "adresse": "", "ort": "", "staat": "Österreich",
                 "relationCode": code, "customRelation": "", "rawText": "Rohtext"}, **extra)


def form(**changes):
    value = {
        "documentTitle": "Vorsorgevollmacht",
        "sourceText": "",
        "notar": "",
        "notarId": "",
        "representedNotarId": "",
        "principal": {"titel": "Mag.", "geschlecht": "weiblich", "vorname": "Anna", "nachname": "Müller",
                      "geburtsdatum": "01.02.1950", "adresse": "Hauptstraße 1", "ort": "4600 Wels",
                      "staat": "Österreich", "rawText": "Rohtext"},
        "authorizedPeople": [
            person("Max", "Müller", "spouse_male", geburtsdatum="05.03.1948"),
            person("Eva", "Groß", " spouse_female ", "männlich", titel="Dr."),
            person("Lea", "Beispiel", "custom", "divers", customRelation="Nichte"),
        ],
        "createPdf": False,
    }
    value.update(changes)
    return value


def clause(notary_part, possessive):
    return ("Vor mir, %s mit dem Amtssitz in %s sind heute in %s Amtskanzlei in %s %s, %s, erschienen die "
            "nachgenannten Parteien, deren Identität und Geburtsdaten mir durch amtliche, mit eigenhändiger "
            "Unterschrift versehene Lichtbildausweise nachgewiesen wird, und zwar:"
            % (notary_part, OFFICE["seat"], possessive, OFFICE["postcode"], OFFICE["seat"], OFFICE["street"]))


def raw_entries(path):
    """(name, method, flags & 8, crc, compressed size, size, DOS time, DOS date, compressed bytes) of every
    entry in central-directory order, read from the headers themselves."""
    with open(path, "rb") as f:
        data = f.read()
    end = data.rfind(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    entries = []
    at = offset
    for _ in range(count):
        (_, _, _, flags, method, time, date, crc, csize, usize, nlen, elen, clen, _, _, _,
         local) = struct.unpack_from("<IHHHHHHIIIHHHHHII", data, at)
        name = data[at + 46:at + 46 + nlen].decode()
        lnlen, lelen = struct.unpack_from("<HH", data, local + 26)
        start = local + 30 + lnlen + lelen
        entries.append((name, method, flags & 8, crc, csize, usize, time, date, data[start:start + csize]))
        at += 46 + nlen + elen + clen
    return entries, data[end + 20:end + 22]


def document_xml(path):
    with zipfile.ZipFile(path) as archive:
        return archive.read("word/document.xml").decode()


class CreateDocumentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.template = os.path.join(os.path.dirname(os.path.dirname(invoke.INVOKE)),
                                    "templates", "vorsorgevollmacht_template.docx")
        assert os.path.isfile(cls.template), cls.template

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.remove)
        self.docs = os.path.join(self.profile.root, "Dokumente")
        os.makedirs(self.docs)
        os.chmod(self.docs, 0o777)
        ok, settings = self.profile.invoke("get_settings")
        self.assertTrue(ok, settings)
        settings["notaries"] = NOTARIES
        settings["documentSaveDir"] = self.docs
        self.profile.write_settings(json.dumps(settings, ensure_ascii=False, indent=2))
        os.chmod(self.profile.settings, 0o666)

    def create(self, request, **kwargs):
        return self.profile.invoke("create_document", {"form": request}, **kwargs)

    def created(self, request, **kwargs):
        ok, value = self.create(request, **kwargs)
        self.assertTrue(ok, value)
        return value

    def docs_content(self):
        return sorted(os.listdir(self.docs))

    def test_refusals_come_in_their_order_and_write_nothing(self):
        no_surname = person("Max", "", "spouse_male")
        no_relation = person("Eva", "Groß", "")
        cases = [
            (form(documentTitle=" \t "), "Bitte geben Sie einen Dokumenttyp an."),
            (form(documentTitle=" ", principal=dict(form()["principal"], vorname=""), authorizedPeople=[]),
             "Bitte geben Sie einen Dokumenttyp an."),
            (form(principal=dict(form()["principal"], nachname=" "), authorizedPeople=[]),
             "Bitte ergänzen Sie den Vollmachtgeber."),
            (form(authorizedPeople=[]), "Bitte ergänzen Sie mindestens eine bevollmächtigte Person."),
            (form(authorizedPeople=[no_relation, no_surname]),
             "Bitte ergänzen Sie mindestens eine bevollmächtigte Person."),
            (form(authorizedPeople=[person("Eva", "Groß", "custom", customRelation="  ")]),
             "Bitte wählen Sie bei jeder bevollmächtigten Person eine Relation aus."),
            (form(notar="Niemand Bekannter"),
             "Der ausgewählte Notar ist nicht mehr hinterlegt. Bitte wählen Sie einen vorhandenen Notar aus."),
            (form(notarId="geloescht", notar="Mag. Max Notar"), "Der ausgewählte Notar ist nicht mehr hinterlegt."),
            (form(notarId="s-1"), "Bitte wählen Sie einen für diesen Substituten hinterlegten Notar aus."),
            (form(notarId="s-2", representedNotarId="n-1"),
             "Bitte wählen Sie einen für diesen Substituten hinterlegten Notar aus."),
            (form(authorizedPeople=[person("A", "B", "child_male", priority=1),
                                    person("C", "D", "child_male", priority=1)]),
             "Bitte vergeben Sie jeden Rang der Vertretungsreihenfolge genau einmal."),
        ]
        for request, text in cases:
            ok, value = self.create(request)
            self.assertFalse(ok, text)
            self.assertEqual(value, text)
        self.assertEqual(self.docs_content(), [])

    def test_no_stored_notary(self):
        settings = self.profile.settings_json()
        settings["notaries"] = []
        self.profile.write_settings(json.dumps(settings, ensure_ascii=False, indent=2))
        for request, text in [
            (form(), "Es ist kein Notar hinterlegt. Bitte legen Sie zuerst unter Einstellungen → Stammdaten → "
                     "Notare einen Notar an."),
            (form(notarId="n-1"), "Der ausgewählte Notar ist nicht mehr hinterlegt."),
        ]:
            ok, value = self.create(request)
            self.assertFalse(ok)
            self.assertEqual(value, text)

    def test_the_notary_is_chosen_by_id_by_name_or_first(self):
        first = clause("Mag. Max NOTAR, öffentlicher Notar", "meiner")
        second = clause("Dr. Eva KANZLER, LL.M., öffentlicher Notar", "meiner")
        cases = [
            ({}, first),
            ({"notar": "  Dr. Eva Kanzler "}, second),
            ({"notarId": "n-2", "notar": "Mag. Max Notar"}, second),
            ({"notarId": "s-2"}, clause("Lena ERSATZ, als Substitut des öffentlichen Notars Dr. Eva KANZLER, LL.M.",
                                        "dessen")),
            ({"notarId": "s-1", "representedNotarId": "n-1"},
             clause("Mag. Paul VERTRETER, als Substitut des öffentlichen Notars Mag. Max NOTAR", "dessen")),
        ]
        for changes, expected in cases:
            [result] = self.created(form(**changes))
            self.assertIn("<w:t xml:space=\"preserve\">%s</w:t>" % expected, document_xml(result["filePath"]))
            os.remove(result["filePath"])

    def test_document_reads_back_in_python_docx_and_xmllint(self):
        import docx  # python3-docx
        [result] = self.created(form())
        self.assertEqual(result["message"], DOCUMENT_MESSAGE)
        self.assertNotIn("warning", result)
        stamp = re.fullmatch(r"Vorsorgevollmacht-(\d{8}-\d{6})\.docx", result["fileName"])
        self.assertIsNotNone(stamp, result["fileName"])
        self.assertEqual(result["filePath"], os.path.join(self.docs, result["fileName"]))
        self.assertEqual(self.docs_content(), [result["fileName"]], "no temporary file is left")

        xml = document_xml(result["filePath"])
        self.assertNotIn("{{", xml)
        lint = subprocess.run(["xmllint", "--noout", "-"], input=xml.encode(), capture_output=True)
        self.assertEqual(lint.returncode, 0, lint.stderr)

        document = docx.Document(result["filePath"])
        texts = [p.text for p in document.paragraphs]
        principal = next(p for p in document.paragraphs if "Anna" in p.text and "geboren am" in p.text)
        self.assertEqual(principal.style.name, "Corpus")
        self.assertEqual(principal._p.pPr.numPr.numId.val, 6)
        self.assertTrue(principal.text.startswith(
            "Frau Mag. Anna MÜLLER, geboren am 01.02.1950 (ersten Februar neunzehnhundertfünfzig), Hauptstraße 1, "
            "4600 Wels, Österreich,"), principal.text)
        attorneys = [p for p in document.paragraphs if p._p.pPr is not None and p._p.pPr.numPr is not None]
        # The principal and the three authorised persons, ordered by relation: husband, the wife sent as
        # "männlich" (her code makes her "weiblich"), the niece.
        self.assertEqual([p.text.split(",")[0] for p in attorneys],
                         ["Frau Mag. Anna MÜLLER", "Herr Max MÜLLER", "Frau Dr. Eva GROSS", "Lea BEISPIEL"])
        numbering = document.part.numbering_part.element
        self.assertTrue(numbering.xpath('//w:num[@w:numId="6"]'))
        # The signature block: labels and names of the first three persons.
        self.assertIn("Mag. Anna MÜLLER\tMax MÜLLER", texts)
        self.assertIn("Dr. Eva GROSS\tLea BEISPIEL", texts)
        today = datetime.date.today()
        self.assertIn("vom %s" % today.strftime("%d.%m.%Y"), texts)
        closing = next(t for t in texts if t.startswith("Urkund dessen am "))
        self.assertRegex(closing, r"^Urkund dessen am %s \(\w+ %s zweitausend\w+\)\.$"
                         % (re.escape(today.strftime("%d.%m.%Y")), MONTHS[today.month - 1]))
        # The template's page break became a property of the title after it.
        self.assertNotIn('<w:br w:type="page"/>', xml)
        self.assertIn('<w:pStyle w:val="Urkundentitel"/><w:pageBreakBefore/></w:pPr>'
                      '\n      <w:r><w:t>Vorsorgevollmacht</w:t>', xml)

    def test_every_other_entry_is_copied_byte_for_byte(self):
        [result] = self.created(form())
        template, template_comment = raw_entries(self.template)
        output, output_comment = raw_entries(result["filePath"])
        self.assertEqual(output_comment, b"\0\0", "no archive comment")
        self.assertEqual([e[0] for e in output], [e[0] for e in template])
        for before, after in zip(template, output):
            if before[0] == "word/document.xml":
                self.assertEqual(after[1], 8)
                self.assertEqual(zlib.decompress(after[8], -15).decode(), document_xml(result["filePath"]))
                self.assertEqual(after[3], zlib.crc32(zlib.decompress(after[8], -15)))
            else:
                self.assertEqual(after, before, before[0])

    def test_libreoffice_renders_the_deed_in_order(self):
        [result] = self.created(form(notarId="s-2"))
        work = tempfile.mkdtemp(prefix="kavelo-lo-")
        self.addCleanup(shutil.rmtree, work, True)
        converted = subprocess.run(
            ["soffice", "-env:UserInstallation=file://%s/profile" % work, "--headless", "--convert-to", "pdf",
             "--outdir", work, result["filePath"]], capture_output=True, timeout=240)
        pdf = os.path.join(work, result["fileName"][:-5] + ".pdf")
        self.assertTrue(os.path.isfile(pdf), converted.stderr)
        text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, check=True).stdout.decode()
        flat = " ".join(text.split())
        today = datetime.date.today().strftime("%d.%m.%Y")
        expected = [
            "NOTARIATSAKT", "vom " + today,
            "Vor mir, Lena ERSATZ, als Substitut des öffentlichen Notars Dr. Eva KANZLER, LL.M. mit dem Amtssitz",
            "1. Frau Mag. Anna MÜLLER, geboren am 01.02.1950", "2. Herr Max MÜLLER", "3. Frau Dr. Eva GROSS",
            "4. Lea BEISPIEL", "VORSORGEVOLLMACHT", "Erstens: Vollmacht",
            "Frau Mag. Anna MÜLLER erteilt hiermit ihrem Ehemann, Herrn Max MÜLLER",
            "Drittens: Auftrag", "Fünftens: Erwachsenenvertreter-Verfügung", "Urkund dessen am " + today + " (",
            "als Vollmachts- und Auftragsgeberin", "Mag. Anna MÜLLER",
            "als Notar oder Notarsubstitut",
        ]
        position = 0
        for fragment in expected:
            found = flat.find(fragment, position)
            self.assertGreaterEqual(found, 0, "%r not after position %d in %r" % (fragment, position, flat))
            position = found + len(fragment)
        # The template's own words hold for the substitute too: nowhere "dem Notar".
        self.assertIn("errichten vor mir nachstehende", flat)
        self.assertIn("genehmigt und vor mir unterfertigt.", flat)
        self.assertNotIn("dem Notar", flat)

    def test_four_persons_get_the_note_three_do_not(self):
        four = form()["authorizedPeople"] + [person("Karl", "Bruder", "sibling_male")]
        [result] = self.created(form(authorizedPeople=four))
        self.assertEqual(result["message"], DOCUMENT_MESSAGE + NOTE)
        [result] = self.created(form(authorizedPeople=four[1:]))
        self.assertEqual(result["message"], DOCUMENT_MESSAGE)

    def test_text_pdf_beside_the_document_is_pdfa(self):
        results = self.created(form(createPdf=True, sourceText="Kanzleitext"), env={"TZ": "Europe/Vienna"})
        self.assertEqual([r["message"] for r in results], [DOCUMENT_MESSAGE, "PDF wurde als PDF/A-1b erstellt."])
        self.assertEqual(results[0]["fileName"][:-5], results[1]["fileName"][:-4])
        self.assertTrue(results[1]["fileName"].endswith(".pdf"))
        check = subprocess.run([PREFLIGHT, results[1]["filePath"]], capture_output=True)
        self.assertEqual(check.returncode, 0, check.stderr)
        text = subprocess.run(["pdftotext", results[1]["filePath"], "-"], capture_output=True).stdout.decode()
        for line in ["NOTARIATSAKT", "VORSORGEVOLLMACHT", "Beurkundender Notar: Mag. Max NOTAR",
                     "Hinweis: Der Kanzleitext wurde zur Datenerfassung herangezogen."]:
            self.assertIn(line, text)
        # Long lines wrap within the margins and go on over a second page:
        # every word of the longest fixed lines arrives, none runs past the
        # right margin (595 - 72 points).
        flat = " ".join(text.split())
        for line in ["Die Vertragsparteien nehmen zustimmend zur Kenntnis, dass die zur Errichtung erforderlichen "
                     "Daten verarbeitet und an zuständige Stellen weitergegeben werden können.",
                     "Hierüber wurde dieser Notariatsakt errichtet und von den Parteien anerkannt."]:
            self.assertIn(line, flat)
        boxes = subprocess.run(["pdftotext", "-bbox", results[1]["filePath"], "-"], capture_output=True,
                               check=True).stdout.decode()
        right_edges = [float(x) for x in re.findall(r'xMax="([0-9.]+)"', boxes)]
        self.assertGreater(len(right_edges), 100)
        self.assertLessEqual(max(right_edges), 523.0)
        self.assertGreaterEqual(boxes.count("<page "), 2)
        self.assertEqual(self.docs_content(), sorted(r["fileName"] for r in results))

    def test_failed_conversion_fails_the_command_and_keeps_both_files(self):
        empty = os.path.join(self.profile.root, "leer")
        os.makedirs(empty)
        env = {"PATH": empty, "KAVELO_GHOSTSCRIPT": ""}
        ok, value = self.create(form(createPdf=True), env=env)
        self.assertFalse(ok)
        self.assertEqual(value, "PDF/A-1b-Konvertierung benötigt Ghostscript. Bitte Ghostscript installieren oder "
                                "den Pfad über KAVELO_GHOSTSCRIPT setzen.")
        names = self.docs_content()
        self.assertEqual(len(names), 2, names)
        self.assertTrue(names[0].endswith(".docx") and names[1].endswith(".pdf"), names)
        self.assertEqual(names[0][:-5], names[1][:-4])
        with open(os.path.join(self.docs, names[1]), "rb") as f:
            self.assertTrue(f.read().startswith(b"%PDF-"))

    def test_document_folder_must_exist_and_be_writable(self):
        settings = self.profile.settings_json()
        settings["documentSaveDir"] = os.path.join(self.docs, "fehlt")
        self.profile.write_settings(json.dumps(settings, ensure_ascii=False, indent=2))
        ok, value = self.create(form())
        self.assertEqual((ok, value), (False, "Der ausgewählte Ordner existiert nicht."))

        settings["documentSaveDir"] = self.docs
        self.profile.write_settings(json.dumps(settings, ensure_ascii=False, indent=2))
        os.chmod(self.docs, 0o755)
        ok, value = self.create(form(), as_user=65534)
        self.assertFalse(ok)
        self.assertEqual(value, "Der Ordner ist nicht beschreibbar: " + self.docs + " (keine Schreibberechtigung für "
                                "diesen Ordner) – Technische Angabe: Permission denied (os error 13)")
        self.assertEqual(self.docs_content(), [])

    def test_file_names_from_titles(self):
        cases = [
            ("Vorsorge: Vollmacht / Test", r"Vorsorge-Vollmacht--Test-\d{8}-\d{6}\.docx"),
            ("con", r"-\d{8}-\d{6}\.docx"),
            ("NUL.txt", r"-\d{8}-\d{6}\.docx"),
            ("...", r"-\d{8}-\d{6}\.docx"),
            ("  Vollmacht für Ä*?  ", r"Vollmacht-für-Ä-\d{8}-\d{6}\.docx"),
        ]
        for title, pattern in cases:
            [result] = self.created(form(documentTitle=title))
            self.assertRegex(result["fileName"], "^%s$" % pattern)
            os.remove(result["filePath"])

    def test_long_title_is_cut_so_every_derived_name_fits(self):
        title = "Vorsorgevollmacht " + "ä" * 200
        results = self.created(form(documentTitle=title, createPdf=True), env={"TZ": "Europe/Vienna"})
        base = results[0]["fileName"][:-5]
        # 192 bytes of title: "Vorsorgevollmacht-" (18) and 87 two-byte letters, cut at a letter boundary.
        self.assertEqual(base[:-16], "Vorsorgevollmacht-" + "ä" * 87)
        self.assertLessEqual(len(("." + base + "-pdfa-" + "0" * 36 + ".pdf").encode()), 255)
        self.assertEqual([r["fileName"] for r in results], [base + ".docx", base + ".pdf"])

    def test_a_failed_write_leaves_nothing(self):
        ok, value = self.create(form(), env={"KAVELO_TEST_FAULT": "interrupted-write"})
        self.assertFalse(ok)
        self.assertEqual(value, "Vorlage konnte nicht kopiert werden: No space left on device (os error 28)")
        self.assertEqual(self.docs_content(), [])

    def test_template_variants(self):
        work = tempfile.mkdtemp(prefix="kavelo-variants-")
        self.addCleanup(shutil.rmtree, work, True)
        subprocess.run([sys.executable, VARIANTS, self.template, os.path.join(work, "variants")], check=True)
        # A program folder of its own whose resource folder holds the variant.
        program = os.path.join(work, "program")
        os.makedirs(os.path.join(program, "templates"))
        runner = os.path.join(program, "kavelo-invoke")
        try:
            os.link(invoke.INVOKE, runner)
        except OSError:
            shutil.copy2(invoke.INVOKE, runner)
        installed = os.path.join(program, "templates", "vorsorgevollmacht_template.docx")
        cases = [
            ("split-placeholder", None),
            ("unusual-entries", None),
            ("notary-split", "Die Word-Vorlage enthält keinen Platzhalter {{PARA_NOTAR_INTRO}}."),
            ("duplicated-placeholder", "In der Word-Vorlage muss die sichtbare Einfügestelle {{PARA_73}} genau "
                                       "einmal stehen."),
            ("missing-placeholder", "In der Word-Vorlage muss die sichtbare Einfügestelle {{PARA_84}} genau "
                                    "einmal stehen."),
            ("malformed-xml", "Ungültiges Word-XML: mismatched tag in Zeile "),
            ("invalid-utf8", "Vorlage konnte nicht gelesen werden: word/document.xml ist kein gültiges UTF-8"),
            ("no-document-part", "Vorlage ist unvollständig: Der Eintrag word/document.xml fehlt"),
            ("encrypted", "Vorlage ist unvollständig: Der Eintrag word/document.xml ist verschlüsselt"),
            ("bad-crc", "Vorlage konnte nicht gelesen werden: CRC-Prüfsumme stimmt nicht (word/document.xml)"),
            ("text-file", "Vorlage ist keine gültige DOCX-Datei: Ende des zentralen Verzeichnisses nicht gefunden "
                          "(keine ZIP-Datei)"),
            ("truncated", "Vorlage ist keine gültige DOCX-Datei: Ende des zentralen Verzeichnisses nicht gefunden "
                          "(keine ZIP-Datei)"),
            ("directory-past-end", "Vorlage ist keine gültige DOCX-Datei: Das zentrale Verzeichnis liegt "
                                   "außerhalb der Datei"),
        ]
        for name, error in cases:
            variant = os.path.join(work, "variants", name + ".docx")
            shutil.copyfile(variant, installed)
            command = [runner, "create_document", json.dumps({"form": form()}, ensure_ascii=False)]
            answer = subprocess.run(command, env=self.profile.env, capture_output=True, timeout=60)
            value = json.loads(answer.stdout.decode())
            if error is None:
                self.assertEqual(answer.returncode, 0, "%s: %s" % (name, value))
                path = value[0]["filePath"]
                xml = document_xml(path)
                self.assertNotIn("{{", xml, name)
                self.assertIn("für den Vorsorgefall im Sinn des Punktes Zweitens", xml, name)
                before, _ = raw_entries(variant)
                after, _ = raw_entries(path)
                self.assertEqual([e[0] for e in after], [e[0] for e in before], name)
                for old, new in zip(before, after):
                    if old[0] != "word/document.xml":
                        self.assertEqual(new, old, "%s: %s" % (name, old[0]))
                os.remove(path)
            else:
                self.assertEqual(answer.returncode, 1, name)
                self.assertTrue(value.startswith(error), "%s: %s" % (name, value))
            self.assertEqual(self.docs_content(), [], name)


if __name__ == "__main__":
    invoke.INVOKE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
