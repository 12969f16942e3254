"""The settings store through the real dispatcher: creating settings.json,
reading damaged and unusual files, the one-time steps and when the file is
written back."""

import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import invoke  # noqa: E402
from invoke import Profile  # noqa: E402

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
UUID = re.compile(rb"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")
CORE_SURNAMES = ["Hofbauer", "Leitner", "Grubinger"]


def mask(content, downloads):
    """Numbers the UUIDs by first appearance and names the Downloads folder."""
    seen = {}

    def number(match):
        seen.setdefault(match.group(0), len(seen) + 1)
        return b"<uuid-%d>" % seen[match.group(0)]

    return UUID.sub(number, content).replace(downloads.encode(), b"<downloads>")


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


class SettingsStoreTest(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.remove)

    def load(self):
        return self.profile.invoke("get_settings")

    def file_state(self):
        info = os.stat(self.profile.settings)
        return info.st_ino, info.st_mtime_ns, self.profile.settings_bytes()

    def test_first_load_creates_the_file_and_the_second_leaves_it(self):
        ok, answer = self.load()
        self.assertTrue(ok, answer)
        with open(os.path.join(FIXTURES, "new_settings.golden.json"), "rb") as golden:
            self.assertEqual(mask(self.profile.settings_bytes(), self.profile.downloads), golden.read())
        # The answer is the same record in the compact form.
        self.assertEqual(compact(answer), compact(self.profile.settings_json()))
        before = self.file_state()
        ok, again = self.load()
        self.assertTrue(ok)
        self.assertEqual(again, answer)
        self.assertEqual(self.file_state(), before)

    def test_files_that_are_refused_stay_untouched(self):
        # The file named with its path, what helps, the reader's words last.
        help = ("Die Datei " + self.profile.settings + " ist keine gültige Einstellungsdatei. Abhilfe: die Datei "
                "umbenennen oder löschen; Kavelo legt beim nächsten Zugriff eine neue an, mit dem Downloads-Ordner "
                "als Speicherort und den vorgegebenen Notaren (selbst angelegte Notare und Beziehungen sind dann neu "
                "einzutragen) – Technische Angabe: ")
        damaged = "Einstellungen sind beschädigt: " + help
        cases = [
            (b"", damaged),
            (b"  \n ", damaged),
            (b"{} trailing", damaged),
            (b'{"notaries": null}', damaged + "invalid type: null, expected a sequence"),
            (b'{"notaries": [{"id":"1","titel":"","vorname":"A","nachname":"B","zusatz":null}]}',
             damaged + "invalid type: null, expected a string"),
            (b'{"notaries": [["1","","Eva"]]}',
             damaged + "invalid length 3, expected struct Notar with 7 elements"),
            (b'{"notaries": [["1","","Eva","Huber","",false,[],"x"]]}',
             damaged + "invalid length 8, expected fewer elements in array"),
            (b'{"notaries": [{"id":"1","Titel":"Dr.","vorname":"Eva","nachname":"Huber"}]}',
             damaged + "missing field `titel`"),
            (b'{"relations": [["a","Onkel"]]}',
             damaged + "invalid length 2, expected struct RelationEntry with 3 elements"),
            (b'{"defaultSaveDir": "/home/\xff"}',
             "Einstellungen konnten nicht gelesen werden: " + help + "stream did not contain valid UTF-8"),
        ]
        for content, expected in cases:
            with self.subTest(content=content):
                self.profile.write_settings(content)
                ok, text = self.load()
                self.assertFalse(ok)
                if expected.endswith(": "):
                    self.assertTrue(text.startswith(expected), text)
                    self.assertGreater(len(text), len(expected))
                else:
                    self.assertEqual(text, expected)
                self.assertEqual(self.profile.settings_bytes(), content)

    def test_empty_object_gets_every_default_and_is_written_back(self):
        self.profile.write_settings("{}")
        ok, answer = self.load()
        self.assertTrue(ok, answer)
        for key in ("defaultSaveDir", "pdfTextSaveDir", "pdfMergeSaveDir", "documentSaveDir"):
            self.assertEqual(answer[key], self.profile.downloads)
        self.assertEqual([n["nachname"] for n in answer["notaries"]], CORE_SURNAMES)
        self.assertEqual(len(answer["relations"]), 10)
        self.assertTrue(answer["notaryDefaultsRemoved"] and answer["coreNotariesSeeded"])
        self.assertEqual(self.profile.settings_json(), answer)

    def test_array_root_counts_as_lacking_every_key(self):
        self.profile.write_settings(json.dumps(
            ["/srv/ablage", "", "", "", [["n1", "", "Eva", "Huber"]], True, True, [["x", "Onkel", "männlich"]]]))
        ok, answer = self.load()
        self.assertTrue(ok, answer)
        self.assertEqual(answer["defaultSaveDir"], "/srv/ablage")
        self.assertEqual(answer["pdfMergeSaveDir"], "/srv/ablage")
        self.assertEqual(answer["notaries"], [])  # discarded; seeding already done by the flag
        self.assertEqual(answer["relations"][0]["id"], "spouse_male")
        self.assertEqual(self.profile.settings_json(), answer)  # written back as an object

    def test_notary_forms_and_repeated_keys(self):
        self.profile.write_settings(json.dumps({
            "notaryDefaultsRemoved": True, "coreNotariesSeeded": True, "relations": [],
            "integrations": {"pdfTextSignatureApp": "cyberdocGenius"},
            "notaries": [["n1", "Dr.", "Eva", "Huber"], {"id": "n2", "titel": "", "vorname": "Jan", "nachname": "Berg",
                                                            "unknown": 1}],
        })[:-1] + ', "defaultSaveDir": "/a", "defaultSaveDir": "/b"}')
        before = self.file_state()
        ok, answer = self.load()
        self.assertTrue(ok, answer)
        self.assertEqual(answer["notaries"][0], {"id": "n1", "titel": "Dr.", "vorname": "Eva", "nachname": "Huber",
                                                 "zusatz": "", "isSubstitute": False, "substitutesFor": []})
        self.assertEqual(answer["defaultSaveDir"], "/b")
        self.assertEqual(answer["documentSaveDir"], "/b")
        # An empty relation list is answered with the built-in ones but not written.
        self.assertEqual(len(answer["relations"]), 10)
        self.assertEqual(answer["integrations"]["documentTextProfile"], "kanzleiRoles")
        self.assertEqual(self.file_state(), before)

    def test_blank_folders_and_foreign_integrations_are_answered_normalised_without_writing(self):
        self.profile.write_settings(json.dumps({
            "defaultSaveDir": "   ", "pdfTextSaveDir": "\t", "pdfMergeSaveDir": " /srv/merge ", "documentSaveDir": "",
            "notaries": [], "notaryDefaultsRemoved": True, "coreNotariesSeeded": True, "relations": [],
            "integrations": {"pdfTextSignatureApp": "adobe", "documentTextProfile": " kanzleiRoles "}}))
        before = self.file_state()
        ok, answer = self.load()
        self.assertTrue(ok, answer)
        self.assertEqual(answer["defaultSaveDir"], self.profile.downloads)
        self.assertEqual(answer["pdfTextSaveDir"], self.profile.downloads)
        self.assertEqual(answer["pdfMergeSaveDir"], " /srv/merge ")
        self.assertEqual(answer["integrations"], {"pdfTextSignatureApp": "cyberdocGenius",
                                                  "documentTextProfile": " kanzleiRoles "})
        self.assertEqual(self.file_state(), before)

    def test_missing_integrations_key_is_written_back(self):
        self.profile.write_settings(json.dumps({"notaries": [], "notaryDefaultsRemoved": True,
                                                "coreNotariesSeeded": True, "relations": []}))
        ok, answer = self.load()
        self.assertTrue(ok, answer)
        written = self.profile.settings_json()
        self.assertEqual(written["integrations"], {"pdfTextSignatureApp": "cyberdocGenius",
                                                   "documentTextProfile": "kanzleiRoles"})
        self.assertEqual(len(written["relations"]), 10)

    def test_example_notaries_are_removed_once(self):
        notaries = [{"id": "x", "titel": "", "vorname": "Erika", "nachname": " MUSTERFRAU "},
                    {"id": "y", "titel": "", "vorname": "Jan", "nachname": "Berg"}]
        base = {"notaries": notaries, "coreNotariesSeeded": True, "relations": [], "integrations": {}}
        self.profile.write_settings(json.dumps(dict(base, notaryDefaultsRemoved=False)))
        ok, answer = self.load()
        self.assertTrue(ok, answer)
        self.assertEqual([n["id"] for n in answer["notaries"]], ["y"])
        self.assertTrue(self.profile.settings_json()["notaryDefaultsRemoved"])

        self.profile.write_settings(json.dumps(dict(base, notaryDefaultsRemoved=True)))
        ok, answer = self.load()
        self.assertEqual([n["id"] for n in answer["notaries"]], ["x", "y"])

    def test_core_notaries_already_present_are_updated_in_place(self):
        self.profile.write_settings(json.dumps({
            "notaries": [{"id": "own", "titel": "", "vorname": "Jan", "nachname": "Berg"},
                         {"id": "core-1", "titel": "Dr.", "vorname": "ANDREAS", "nachname": "hofbauer",
                          "zusatz": "MBA", "isSubstitute": True, "substitutesFor": ["own"]}],
            "notaryDefaultsRemoved": True, "coreNotariesSeeded": False, "relations": [], "integrations": {}}))
        ok, answer = self.load()
        self.assertTrue(ok, answer)
        ids = [n["id"] for n in answer["notaries"]]
        self.assertEqual(ids[:2], ["own", "core-1"])
        self.assertEqual([n["nachname"] for n in answer["notaries"]], ["Berg", "hofbauer", "Leitner", "Grubinger"])
        core = answer["notaries"][1]
        self.assertEqual((core["titel"], core["zusatz"], core["isSubstitute"], core["substitutesFor"]),
                         ("Magister", "", False, []))
        self.assertEqual(answer["notaries"][3]["substitutesFor"], ["core-1", ids[2]])
        self.assertEqual(self.profile.settings_json(), answer)

    def test_missing_file_with_unwritable_downloads_folder_creates_nothing(self):
        os.chmod(self.profile.downloads, 0o555)
        ok, text = self.profile.invoke("get_settings", as_user=65534)
        self.assertFalse(ok)
        self.assertEqual(text, "Der Ordner ist nicht beschreibbar: " + self.profile.downloads + " (keine "
                               "Schreibberechtigung für diesen Ordner) – Technische Angabe: Permission denied (os error "
                               "13)")
        self.assertFalse(os.path.exists(self.profile.settings))

    def test_read_only_file_that_needs_writing_back_fails_the_load(self):
        self.profile.write_settings("{}")
        os.chown(self.profile.folder, 65534, 65534)
        os.chmod(self.profile.settings, 0o444)
        ok, text = self.profile.invoke("get_settings", as_user=65534)
        self.assertFalse(ok)
        self.assertEqual(text, "Einstellungen konnten nicht gespeichert werden: Permission denied (os error 13)")
        self.assertEqual(self.profile.settings_bytes(), b"{}")

    def test_interrupted_save_keeps_the_previous_file_whole(self):
        ok, _ = self.load()
        self.assertTrue(ok)
        before = self.profile.settings_bytes()
        ok, text = self.profile.invoke("add_notar", {"notar": {"titel": "", "vorname": "Eva", "nachname": "Huber"}},
                                       env={"KAVELO_TEST_FAULT": "interrupted-write"})
        self.assertFalse(ok)
        self.assertEqual(text, "Einstellungen konnten nicht gespeichert werden: "
                               "No space left on device (os error 28)")
        self.assertEqual(self.profile.settings_bytes(), before)
        # Nothing but the file and the lock file of the settings commands.
        self.assertEqual(sorted(os.listdir(self.profile.folder)), ["settings.json", "settings.lock"])


if __name__ == "__main__":
    invoke.INVOKE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
