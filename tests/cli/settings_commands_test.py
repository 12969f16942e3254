"""Sequences of the settings commands through the real dispatcher against a
real settings.json: notaries and substitutes, relations, save folders and
integrations. A command that fails writes nothing."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import invoke  # noqa: E402
from invoke import Profile  # noqa: E402

SUBSTITUTE_RULE = "Bitte ordnen Sie dem Substituten mindestens einen vorhandenen normalen Notar zu."
# The refusal to delete a notary that substitutes stand for names them as
# the settings list them, so that the user knows whose form to open.
ASSIGNED_TO_ONE = ("Dieser Notar ist dem Substituten „{}“ zugeordnet. Bitte stellen Sie zuerst im Formular des "
                   "Substituten die Funktion auf „Notar“ und speichern Sie; danach können Sie diesen Notar löschen "
                   "und den Substituten wieder als „Notarsubstitut“ speichern.")
ASSIGNED_TO_SEVERAL = ("Dieser Notar ist den Substituten {} zugeordnet. Bitte stellen Sie zuerst in den Formularen "
                       "dieser Substituten die Funktion auf „Notar“ und speichern Sie; danach können Sie diesen Notar "
                       "löschen und die Substituten wieder als „Notarsubstitut“ speichern.")
CORE_SUBSTITUTE = "Magister Matthias Grubinger, Master of Laws"


def notar_input(surname, substitute=False, **extra):
    return dict({"titel": "", "vorname": "Vorname", "nachname": surname, "isSubstitute": substitute}, **extra)


class CommandTest(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.remove)
        ok, self.settings = self.profile.invoke("get_settings")
        self.assertTrue(ok, self.settings)

    def ok(self, name, arguments=None):
        ok, value = self.profile.invoke(name, arguments)
        self.assertTrue(ok, "%s failed: %s" % (name, value))
        self.assertEqual(value, self.profile.settings_json(), "the answer is what was saved")
        return value

    def refused(self, name, arguments, text):
        before = self.profile.settings_bytes()
        ok, value = self.profile.invoke(name, arguments)
        self.assertFalse(ok, "%s should fail" % name)
        self.assertEqual(value, text)
        self.assertEqual(self.profile.settings_bytes(), before, "a failed command writes nothing")

    @staticmethod
    def by_surname(settings, surname):
        return next(n for n in settings["notaries"] if n["nachname"] == surname)


class NotaryCommandTest(CommandTest):
    def test_substitutes_stand_for_the_normal_notaries_of_their_last_change(self):
        core = [n["id"] for n in self.settings["notaries"] if not n["isSubstitute"]]
        added = self.ok("add_notar", {"notar": notar_input(" Wagner ", True, titel="  ", zusatz=" LL.M. ",
                                                           substitutesFor=["ignored"])})
        wagner = self.by_surname(added, "Wagner")
        self.assertEqual((wagner["titel"], wagner["zusatz"], wagner["substitutesFor"]), ("", "LL.M.", core))
        self.assertEqual(len(wagner["id"]), 36)

        later = self.ok("add_notar", {"notar": notar_input("Koller")})
        koller = self.by_surname(later, "Koller")
        self.assertEqual(self.by_surname(later, "Wagner")["substitutesFor"], core)  # not joined yet
        changed = self.ok("update_notar", {"notar": dict(wagner, vorname="Eva")})
        self.assertEqual(self.by_surname(changed, "Wagner")["substitutesFor"], core + [koller["id"]])
        self.assertEqual([n["id"] for n in changed["notaries"]], [n["id"] for n in later["notaries"]])

        # Turning a substitute into a normal notary empties its list.
        normal = self.ok("update_notar", {"notar": dict(wagner, isSubstitute=False)})
        self.assertEqual(self.by_surname(normal, "Wagner")["substitutesFor"], [])

    def test_update_rules(self):
        koller = self.by_surname(self.ok("add_notar", {"notar": notar_input("Koller", zusatz="MBA")}), "Koller")
        # A missing suffix reads as empty and clears the stored one.
        cleared = self.ok("update_notar", {"notar": {"id": koller["id"], "titel": " Dr. ", "vorname": "Jan",
                                                     "nachname": "Koller"}})
        self.assertEqual(self.by_surname(cleared, "Koller")["zusatz"], "")
        self.assertEqual(self.by_surname(cleared, "Koller")["titel"], "Dr.")
        for wrong in (koller["id"].upper(), " " + koller["id"], ""):
            self.refused("update_notar", {"notar": dict(koller, id=wrong)}, "Notar wurde nicht gefunden.")
        self.refused("update_notar", {"notar": dict(koller, nachname=" \u3000")}, "Nachname ist erforderlich.")
        self.refused("add_notar", {"notar": notar_input("  ")}, "Nachname ist erforderlich.")

        # No substitute stands for Koller, so Koller may become one.
        self.ok("update_notar", {"notar": dict(koller, isSubstitute=True)})
        # A core notary that a substitute stands for cannot become a substitute.
        first = self.settings["notaries"][0]
        self.refused("update_notar", {"notar": dict(first, isSubstitute=True)}, SUBSTITUTE_RULE)

    def test_deleting_notaries_that_substitutes_stand_for(self):
        first, second, substitute = self.settings["notaries"]
        self.refused("delete_notar", {"id": first["id"]}, ASSIGNED_TO_ONE.format(CORE_SUBSTITUTE))
        self.refused("delete_notar", {"id": "nobody"}, "Notar wurde nicht gefunden.")
        self.refused("delete_notar", {"id": ""}, "Notar wurde nicht gefunden.")
        self.ok("delete_notar", {"id": substitute["id"]})
        self.ok("delete_notar", {"id": first["id"]})
        remaining = self.ok("delete_notar", {"id": second["id"]})
        self.assertEqual(remaining["notaries"], [])
        # With no normal notary left, a substitute cannot be added.
        self.refused("add_notar", {"notar": notar_input("Wagner", True)}, SUBSTITUTE_RULE)
        # An argument given as an array of its first three values.
        added = self.ok("add_notar", {"notar": ["Mag.", "Eva", "Huber"]})
        self.assertEqual(added["notaries"][0]["zusatz"], "")
        self.assertFalse(added["notaries"][0]["isSubstitute"])

    def test_the_refusal_names_every_substitute_that_stands_for_the_notary(self):
        first = self.settings["notaries"][0]
        self.ok("add_notar", {"notar": notar_input("Wagner", True, titel="Mag.", vorname="Eva")})
        self.refused("delete_notar", {"id": first["id"]},
                     ASSIGNED_TO_SEVERAL.format("„%s“ und „Mag. Eva Wagner“" % CORE_SUBSTITUTE))
        self.ok("add_notar", {"notar": notar_input("Koller", True, vorname="", zusatz="LL.M.")})
        self.refused("delete_notar", {"id": first["id"]},
                     ASSIGNED_TO_SEVERAL.format("„%s“, „Mag. Eva Wagner“ und „Koller, LL.M.“" % CORE_SUBSTITUTE))
        # The way the sentence shows: saved as a normal notary, a substitute
        # stands for none; the other two still do.
        wagner = self.by_surname(self.profile.settings_json(), "Wagner")
        self.ok("update_notar", {"notar": dict(wagner, isSubstitute=False)})
        self.refused("delete_notar", {"id": first["id"]},
                     ASSIGNED_TO_SEVERAL.format("„%s“ und „Koller, LL.M.“" % CORE_SUBSTITUTE))

    def test_a_broken_substitute_in_the_file_blocks_adding_and_changing(self):
        settings = self.profile.settings_json()
        substitute = settings["notaries"][2]
        for broken in ([substitute["id"]], ["gone"]):
            settings["notaries"][2]["substitutesFor"] = broken
            self.profile.write_settings(json.dumps(settings, ensure_ascii=False, indent=2))
            self.refused("add_notar", {"notar": notar_input("Koller")}, SUBSTITUTE_RULE)
            self.refused("update_notar", {"notar": settings["notaries"][0]}, SUBSTITUTE_RULE)
            # Changing the broken substitute itself mends it.
            mended = self.ok("update_notar", {"notar": substitute})
            self.assertEqual(mended["notaries"][2]["substitutesFor"], [n["id"] for n in settings["notaries"][:2]])
        # A substitute that names only missing notaries can be deleted.
        settings["notaries"][2]["substitutesFor"] = ["gone"]
        self.profile.write_settings(json.dumps(settings, ensure_ascii=False, indent=2))
        self.ok("delete_notar", {"id": substitute["id"]})
        self.ok("add_notar", {"notar": notar_input("Koller")})

    def test_argument_errors_name_the_key_and_run_no_body(self):
        before = self.profile.settings_bytes()
        ok, text = self.profile.invoke("add_notar", {"notar": {"titel": "", "vorname": "Eva"}})
        self.assertFalse(ok)
        self.assertEqual(text, "Ungültiges Argument `notar` für den Befehl `add_notar`: missing field `nachname`")
        ok, text = self.profile.invoke("update_notar", {"notar": ["id", "", "Eva"]})
        self.assertEqual(text, "Ungültiges Argument `notar` für den Befehl `update_notar`: "
                               "invalid length 3, expected struct Notar with 7 elements")
        self.assertEqual(self.profile.settings_bytes(), before)


class RelationCommandTest(CommandTest):
    def names(self, settings):
        return [r["name"] for r in settings["relations"]]

    def test_adding_and_renaming_with_ascii_case_duplicates(self):
        same = self.ok("add_relation", {"relation": {"name": " eheMANN ", "gender": "männlich"}})
        self.assertEqual(len(same["relations"]), 10)
        added = self.ok("add_relation", {"relation": {"name": " Nichte\n", "gender": " weiblich "}})
        self.assertEqual(added["relations"][-1]["name"], "Nichte")
        self.assertEqual(added["relations"][-1]["gender"], "weiblich")
        nichte = added["relations"][-1]

        # Renaming to the name of an earlier entry removes the renamed one ...
        renamed = self.ok("update_relation", {"relation": dict(nichte, name="tochter")})
        self.assertNotIn(nichte["id"], [r["id"] for r in renamed["relations"]])
        # ... and renaming an earlier entry to a later name removes the later one.
        tochter_id = "child_female"
        neffe = self.ok("add_relation", {"relation": {"name": "Neffe", "gender": "männlich"}})["relations"][-1]
        result = self.ok("update_relation", {"relation": {"id": "child_male", "name": "NEFFE", "gender": "männlich"}})
        self.assertNotIn(neffe["id"], [r["id"] for r in result["relations"]])
        self.assertIn("NEFFE", self.names(result))
        self.assertIn(tochter_id, [r["id"] for r in result["relations"]])

    def test_refusals(self):
        self.refused("add_relation", {"relation": {"name": " \t", "gender": "weiblich"}}, "Relation ist erforderlich.")
        self.refused("add_relation", {"relation": {"name": "Onkel", "gender": "Männlich"}},
                     "Grammatikalisches Geschlecht ist ungültig.")
        self.refused("update_relation", {"relation": {"id": "nope", "name": "Onkel", "gender": "männlich"}},
                     "Relation wurde nicht gefunden.")
        self.refused("delete_relation", {"id": "SPOUSE_MALE"}, "Relation wurde nicht gefunden.")

    def test_deleting_the_last_entry_brings_back_the_defaults(self):
        added = self.ok("add_relation", {"relation": {"name": "Onkel", "gender": "männlich"}})
        for entry in added["relations"][:-1]:
            self.ok("delete_relation", {"id": entry["id"]})
        last = self.profile.settings_json()["relations"]
        self.assertEqual([r["name"] for r in last], ["Onkel"])
        restored = self.ok("delete_relation", {"id": last[0]["id"]})
        self.assertEqual([r["id"] for r in restored["relations"]][:2], ["spouse_male", "spouse_female"])
        self.assertEqual(len(restored["relations"]), 10)


class SaveFolderCommandTest(CommandTest):
    def folder(self, name):
        path = os.path.join(self.profile.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def test_kinds_change_their_keys(self):
        ablage = self.folder(" Ablage ")
        answer = self.ok("set_save_dir", {"kind": "default", "path": ablage})
        self.assertEqual({answer[k] for k in ("defaultSaveDir", "pdfTextSaveDir", "pdfMergeSaveDir",
                                              "documentSaveDir")}, {ablage})
        merge = self.folder("merge")
        answer = self.ok("set_save_dir", {"kind": "pdfMerge", "path": merge})
        self.assertEqual((answer["pdfMergeSaveDir"], answer["pdfTextSaveDir"]), (merge, ablage))
        answer = self.ok("set_save_dir", {"kind": "documents", "path": merge})
        self.assertEqual(answer["documentSaveDir"], merge)
        answer = self.ok("reset_save_dir", {"kind": "pdfText"})
        self.assertEqual((answer["pdfTextSaveDir"], answer["defaultSaveDir"]), (self.profile.downloads, ablage))

    def test_folder_check_comes_before_the_kind(self):
        existing = self.folder("ok")
        for kind in ("document", "Default", " pdfText"):
            self.refused("set_save_dir", {"kind": kind, "path": existing}, "Unbekannter Speicherort-Typ.")
        self.refused("reset_save_dir", {"kind": "documentz"}, "Unbekannter Speicherort-Typ.")
        missing = os.path.join(self.profile.root, "fehlt")
        self.refused("set_save_dir", {"kind": "document", "path": missing}, "Der ausgewählte Ordner existiert nicht.")
        a_file = os.path.join(existing, "notiz.txt")
        open(a_file, "w").close()
        self.refused("set_save_dir", {"kind": "pdfText", "path": a_file}, "Der ausgewählte Pfad ist kein Ordner.")
        self.refused("set_save_dir", {"kind": "pdfText", "path": existing + " "},
                     "Der ausgewählte Ordner existiert nicht.")

    def test_unwritable_folder_for_a_user_without_rights(self):
        locked = self.folder("gesperrt")
        os.chmod(locked, 0o555)
        before = self.profile.settings_bytes()
        ok, text = self.profile.invoke("set_save_dir", {"kind": "pdfText", "path": locked}, as_user=65534)
        self.assertFalse(ok)
        self.assertEqual(text, "Der Ordner ist nicht beschreibbar: " + locked + " (keine Schreibberechtigung für "
                               "diesen Ordner) – Technische Angabe: Permission denied (os error 13)")
        self.assertEqual(self.profile.settings_bytes(), before)

    def test_integrations_keep_only_supported_values(self):
        answer = self.ok("set_integration", {"kind": "pdfTextSignatureApp", "value": "adobeSign"})
        self.assertEqual(answer["integrations"]["pdfTextSignatureApp"], "cyberdocGenius")
        answer = self.ok("set_integration", {"kind": "documentTextProfile", "value": " kanzleiRoles "})
        self.assertEqual(answer["integrations"]["documentTextProfile"], " kanzleiRoles ")
        self.refused("set_integration", {"kind": "pdfTextSignatureAPP", "value": "x"}, "Unbekannter Integrations-Typ.")


if __name__ == "__main__":
    invoke.INVOKE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
