"""The commands against hostile files and concurrent use, through the real
dispatcher: FIFOs and links where files are expected, NUL characters in
paths, numbers beyond every range, long names, and many instances changing
the settings at once. Every command that could block runs with a time limit
of the harness."""

import concurrent.futures
import json
import os
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import invoke  # noqa: E402
from invoke import Profile  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIFO_TEXT = "der Pfad ist eine Pipe (FIFO), keine gewöhnliche Datei"
BUSY = ("Die Einstellungen werden gerade von einer anderen Kavelo-Instanz geändert. Bitte versuchen Sie es in "
        "einigen Sekunden erneut.")
# What no command may take on a FIFO: blocking would run into this limit.
LIMIT = 20


def make_pdf(path, *texts):
    """One page per text, set by Ghostscript."""
    subprocess.run(["bash", "-c", 'source "$0"; ps_pdf "$@"', os.path.join(HERE, "pdf_fixtures.sh"), path] +
                   list(texts), check=True)


def page_count(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    return int([line.split()[-1] for line in out.splitlines() if line.startswith("Pages:")][0])


def form(pdf_path, width=595.28, height=841.89):
    item = {"x": 72, "y": 700, "text": "Zusatz", "font": "Helvetica", "size": 12,
            "color": [0, 0, 0], "underline": False, "width": 50}
    return {"pdfPath": pdf_path, "footerText": "", "pageWidth": width, "pageHeight": height,
            "pages": [{"items": [item]}]}


class SettingsTest(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.remove)

    def test_a_fifo_as_settings_file_is_refused_without_blocking(self):
        os.makedirs(self.profile.folder)
        os.mkfifo(self.profile.settings)
        for name, arguments in [("get_settings", {}),
                                ("add_relation", {"relation": {"name": "Onkel", "gender": "männlich"}}),
                                ("set_integration", {"kind": "pdfTextSignatureApp", "value": "cyberdocGenius"})]:
            with self.subTest(name):
                ok, text = self.profile.invoke(name, arguments, timeout=LIMIT)
                self.assertFalse(ok)
                self.assertEqual(text, "Einstellungen konnten nicht gelesen werden: " + FIFO_TEXT)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.profile.settings).st_mode))

    def test_numbers_beyond_the_range_of_a_double(self):
        self.profile.write_settings('{"relations": [], "x": 1e400}')
        ok, text = self.profile.invoke("get_settings")
        self.assertFalse(ok)
        self.assertTrue(text.startswith("Einstellungen sind beschädigt: "), text)
        self.assertEqual(self.profile.settings_bytes(), b'{"relations": [], "x": 1e400}')
        # As an argument the reading failure is the tool's usage error, not an abort.
        result = subprocess.run([invoke.INVOKE, "add_relation", '{"relation": {"name": 1e400}}'],
                                env=self.profile.env, capture_output=True, timeout=LIMIT)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("ARGS_JSON ist kein gültiges JSON", result.stderr.decode())

    def test_a_linked_settings_file_is_written_through(self):
        self.assertTrue(self.profile.invoke("get_settings")[0])
        elsewhere = os.path.join(self.profile.root, "sicherung")
        os.makedirs(elsewhere)
        target = os.path.join(elsewhere, "settings.json")
        os.rename(self.profile.settings, target)
        os.symlink(target, self.profile.settings)
        ok, answer = self.profile.invoke("add_relation", {"relation": {"name": "Onkel", "gender": "männlich"}})
        self.assertTrue(ok, answer)
        self.assertTrue(os.path.islink(self.profile.settings))
        with open(target, encoding="utf-8") as f:
            self.assertIn("Onkel", [r["name"] for r in json.load(f)["relations"]])
        self.assertEqual(os.listdir(elsewhere), ["settings.json"])

    def test_parallel_changes_are_never_lost(self):
        self.assertTrue(self.profile.invoke("get_settings")[0])
        names = ["Verwandter %02d" % i for i in range(50)]

        def add(name):
            return self.profile.invoke("add_relation", {"relation": {"name": name, "gender": "männlich"}})

        with concurrent.futures.ThreadPoolExecutor(max_workers=50) as pool:
            results = list(pool.map(add, names))
        # Every change answered with success is in the file. On a slow machine
        # (the sanitizer build) an instance may give up waiting for the lock:
        # then it says so and has changed nothing.
        added = [name for name, (ok, _) in zip(names, results) if ok]
        refusals = set(text for ok, text in results if not ok)
        self.assertLessEqual(refusals, {BUSY})
        self.assertGreater(len(added), 0)
        kept = [r["name"] for r in self.profile.settings_json()["relations"]]
        self.assertEqual(sorted(set(kept) & set(names)), added)
        self.assertEqual(len(kept), 10 + len(added))

    def test_tens_of_thousands_of_relations_keep_their_rules(self):
        relations = [{"id": "r%d" % i, "name": "Verwandter %d" % i, "gender": "weiblich"} for i in range(40000)]
        # Case-insensitive repeats of earlier names are dropped.
        relations += [{"id": "d%d" % i, "name": "VERWANDTER %d" % i, "gender": "weiblich"} for i in range(0, 40000, 7)]
        self.profile.write_settings(json.dumps({"relations": relations}))
        ok, answer = self.profile.invoke("add_relation", {"relation": {"name": "Onkel", "gender": "männlich"}},
                                         timeout=120)
        self.assertTrue(ok, answer)
        self.assertEqual(len(answer["relations"]), 40001)
        self.assertEqual(answer["relations"][39999]["id"], "r39999")
        self.assertEqual(answer["relations"][-1]["name"], "Onkel")


class PdfCommandsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixtures = tempfile.mkdtemp(prefix="kavelo-hostile-")
        cls.one = os.path.join(cls.fixtures, "eins.pdf")
        cls.two = os.path.join(cls.fixtures, "zwei.pdf")
        make_pdf(cls.one, "Eins")
        make_pdf(cls.two, "Zwei A", "Zwei B")

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["rm", "-rf", cls.fixtures])

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.remove)
        self.out = os.path.join(self.profile.root, "out")
        os.makedirs(self.out)

    def merge(self, paths, output):
        return self.profile.invoke("merge_pdfs", {"paths": paths, "outputPath": output}, timeout=LIMIT + 100)

    def bank(self, pdf_path, output, **sizes):
        return self.profile.invoke("create_bank_signature_confirmation",
                                   {"form": form(pdf_path, **sizes), "outputPath": output}, timeout=LIMIT + 100)

    def test_a_fifo_as_output_is_refused_without_blocking(self):
        fifo = os.path.join(self.out, "ergebnis.pdf")
        os.mkfifo(fifo)
        for name, run in [("merge_pdfs", lambda: self.merge([self.one, self.two], fifo)),
                          ("bank", lambda: self.bank(self.one, fifo))]:
            with self.subTest(name):
                ok, text = run()
                self.assertFalse(ok)
                self.assertIn("PDF konnte nicht gespeichert werden: " + FIFO_TEXT, text)
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
        self.assertEqual(os.listdir(self.out), ["ergebnis.pdf"])

    def test_a_nul_in_an_input_path_is_a_file_not_found(self):
        secret = os.path.join(self.out, "geheim.txt")
        with open(secret, "w") as f:
            f.write("geheim")
        with_nul = secret + "\u0000.pdf"
        ok, text = self.merge([with_nul, self.one], os.path.join(self.out, "x.pdf"))
        self.assertFalse(ok)
        self.assertEqual(text, "PDF wurde nicht gefunden: " + with_nul)
        ok, text = self.bank(with_nul, os.path.join(self.out, "x.pdf"))
        self.assertFalse(ok)
        self.assertEqual(text, "PDF wurde nicht gefunden: " + with_nul)
        self.assertEqual(sorted(os.listdir(self.out)), ["geheim.txt"])

    def test_long_output_names_and_linked_outputs(self):
        long_name = os.path.join(self.out, "z" * 251 + ".pdf")
        ok, answer = self.merge([self.one, self.two], long_name)
        self.assertTrue(ok, answer)
        self.assertNotIn("warning", answer)
        self.assertEqual(page_count(long_name), 3)
        # A link at the output path: the file it points to gets the result.
        real = os.path.join(self.out, "echt.pdf")
        with open(real, "w") as f:
            f.write("alt")
        link = os.path.join(self.out, "verweis.pdf")
        os.symlink("echt.pdf", link)
        ok, answer = self.bank(self.two, link)
        self.assertTrue(ok, answer)
        self.assertNotIn("warning", answer)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(page_count(real), 3)
        self.assertEqual(sorted(os.listdir(self.out)), sorted([os.path.basename(long_name), "echt.pdf", "verweis.pdf"]))

    def test_the_merge_reads_its_inputs_before_it_checks_the_output(self):
        folder_output = os.path.join(self.out, "ordner.pdf")
        os.makedirs(folder_output)
        broken = os.path.join(self.out, "kaputt.pdf")
        with open(broken, "w") as f:
            f.write("keine PDF\n")
        ok, text = self.merge([self.one, broken], folder_output)
        self.assertFalse(ok)
        self.assertTrue(text.startswith("PDF konnte nicht gelesen werden (%s): " % broken), text)
        ok, text = self.merge([self.one, self.two], folder_output)
        self.assertFalse(ok)
        self.assertEqual(text, "PDF konnte nicht gespeichert werden: Is a directory (os error 21)")

    def test_page_sizes_beyond_what_a_reader_takes_are_refused(self):
        for width, height, where in [(1e19, 842, "pageWidth"), (595, -40000, "pageHeight")]:
            with self.subTest(where):
                ok, text = self.bank(self.one, os.path.join(self.out, "x.pdf"), width=width, height=height)
                self.assertFalse(ok)
                self.assertEqual(text, "Die Angaben zur Textseite enthalten eine Zahl außerhalb des gültigen "
                                       "Bereichs (%s)." % where)
        ok, answer = self.bank(self.one, os.path.join(self.out, "x.pdf"), width=32767, height=300)
        self.assertTrue(ok, answer)
        self.assertEqual(page_count(os.path.join(self.out, "x.pdf")), 2)


if __name__ == "__main__":
    invoke.INVOKE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
