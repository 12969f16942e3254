"""The updater of the real program against a stand-in HTTPS server on
127.0.0.1, trusted through a test certificate authority (a setting of test
builds only), with packages signed by minisign.

Run as: test_updater.py PATH_TO_KAVELO (inside an X display)."""

import json
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Program, UserProfile, wait_for  # noqa: E402
from update_server import SigningKey, TestAuthority, UpdateServer, signature_field  # noqa: E402

KAVELO = None
PLATFORM = "linux-x86_64"
LINUX_INSTALL = ("Updates können unter Linux nicht vom Programm installiert werden. Bitte installieren Sie die "
                 "neue Version über die Paketverwaltung.")


class UpdaterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="kavelo-updater-")
        cls.authority = TestAuthority(cls.folder)
        cls.key = SigningKey(cls.folder, "right")
        cls.other_key = SigningKey(cls.folder, "other")
        cls.server = UpdateServer(cls.authority)
        # A package of several chunks.
        cls.package = os.urandom(300 * 1024 + 17)
        cls.package_path = os.path.join(cls.folder, "Kavelo_2.2.0.tar")
        with open(cls.package_path, "wb") as out:
            out.write(cls.package)

        cls.profile = UserProfile()
        cls.temp = os.path.join(cls.profile.root, "tmp")
        os.makedirs(cls.temp)
        env = dict(cls.profile.env, TMPDIR=cls.temp,
                   KAVELO_TEST_UPDATER_ENDPOINT=cls.server.base + "/updater/latest.json",
                   KAVELO_TEST_UPDATER_PUBKEY=cls.key.public_text,
                   KAVELO_TEST_UPDATER_CA=cls.authority.ca)
        cls.program = Program(KAVELO, env)
        wait_for(lambda: cls.program.execute("return document.readyState") == "complete", what="the page")

    @classmethod
    def tearDownClass(cls):
        cls.program.quit()
        cls.server.close()
        cls.profile.remove()

    # Helpers

    def offer(self, version="2.2.0", package=None, signature=None, size=None, url=None, route_mode="plain"):
        """Serves a manifest that offers the package."""
        body = self.package if package is None else package
        if signature is None:
            signature = self.key.sign(self.package_path, version=version)
        self.server.routes["/pkg/kavelo.tar"] = {"body": body, "mode": route_mode}
        manifest = {
            "version": version,
            "notes": "Fehlerbehebungen",
            "pub_date": "2026-12-01T09:00:00Z",
            "platforms": {PLATFORM: {
                "url": url or self.server.base + "/pkg/kavelo.tar",
                "signature": signature_field(signature),
                "size": len(self.package) if size is None else size,
            }},
        }
        self.serve_manifest(json.dumps(manifest).encode())

    def serve_manifest(self, body, delay=0):
        self.server.routes["/updater/latest.json"] = {"body": body, "delay": delay}

    def check(self, timeout=15000):
        return self.program.invoke("plugin:updater|check", {"timeout": timeout})

    def download(self, rid):
        """Downloads the held update; answers (ok, payload, events)."""
        result = self.program.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "const events = [];"
            "const onEvent = window.kavelo.callback((event) => events.push(event));"
            "window.kavelo.invoke('plugin:updater|download', {rid: arguments[0], onEvent})"
            "  .then((value) => done([true, value, events]), (error) => done([false, error, events]));",
            rid)
        return result[0], result[1], result[2]

    def checked_offer(self):
        ok, update = self.check()
        self.assertTrue(ok, update)
        self.assertIsNotNone(update)
        return update

    def assert_nothing_left_behind(self):
        self.assertEqual(os.listdir(self.temp), [])
        for folder, _, files in os.walk(self.profile.root):
            for name in files:
                path = os.path.join(folder, name)
                if os.path.getsize(path) == len(self.package):
                    with open(path, "rb") as data:
                        self.assertNotEqual(data.read(), self.package, path)

    # Tests

    def test_only_a_strictly_newer_version_is_offered(self):
        for version in ["2.1.6", "2.1.5", "1.9.9", "2.0.10"]:
            self.offer(version=version)
            self.assertEqual(self.check(), (True, None), version)
        self.offer(version="2.1.7")
        ok, update = self.check()
        self.assertTrue(ok, update)
        self.assertEqual((update["currentVersion"], update["version"], update["date"], update["body"]),
                         ("2.1.6", "2.1.7", "2026-12-01T09:00:00Z", "Fehlerbehebungen"))
        self.assertIsInstance(update["rid"], int)
        self.assertEqual(self.program.invoke("plugin:resources|close", {"rid": update["rid"]}), (True, None))

    def test_valid_package_downloads_with_progress_in_order_and_install_refuses_here(self):
        for legacy in [False, True]:
            self.offer(signature=self.key.sign(self.package_path, legacy=legacy))
            update = self.checked_offer()
            ok, package, events = self.download(update["rid"])
            self.assertTrue(ok, package)
            kinds = [event["event"] for event in events]
            self.assertEqual(kinds[0], "Started")
            self.assertEqual(kinds[-1], "Finished")
            self.assertEqual(set(kinds[1:-1]), {"Progress"})
            self.assertGreater(len(kinds), 3)
            self.assertEqual(events[0]["data"], {"contentLength": len(self.package)})
            self.assertEqual(sum(event["data"]["chunkLength"] for event in events[1:-1]), len(self.package))

            # Nothing is installed on this platform, and nothing claims so.
            self.assertEqual(self.program.invoke("plugin:updater|install",
                                                 {"rid": update["rid"], "packageRid": package["rid"]}),
                             (False, LINUX_INSTALL))
            self.assertEqual(self.program.invoke("plugin:updater|download_and_install", {"rid": update["rid"]}),
                             (False, "Der Vorgang `plugin:updater|download_and_install` ist auf dieser Plattform "
                                     "nicht verfügbar."))
            for rid in [package["rid"], update["rid"]]:
                self.assertEqual(self.program.invoke("plugin:resources|close", {"rid": rid}), (True, None))
            self.assertEqual(self.program.invoke("plugin:resources|close", {"rid": update["rid"]}),
                             (False, "Die Ressource %d gibt es nicht." % update["rid"]))
            self.assertEqual(self.program.invoke("plugin:updater|download", {"rid": update["rid"]}),
                             (False, "Es wurde kein Update zum Herunterladen gefunden."))
        self.assert_nothing_left_behind()

    def test_bad_signatures_are_refused_and_leave_nothing_behind(self):
        good = self.key.sign(self.package_path)
        # A correctly signed older installer, offered under a higher number.
        older = self.key.sign(self.package_path, version="2.1.5")
        lines = good.split("\n")
        edited_comment = "\n".join(lines[:2] + [lines[2] + " (bearbeitet)"] + lines[3:])
        tampered = bytearray(self.package)
        tampered[1000] ^= 0x01
        cases = [
            ("tampered package", dict(package=bytes(tampered)),
             "Die Signatur des Updates ist ungültig: Das Paket wurde verändert oder falsch signiert."),
            ("wrong key", dict(signature=self.other_key.sign(self.package_path)),
             "Das Update wurde nicht mit dem Schlüssel dieses Programms signiert."),
            ("edited trusted comment", dict(signature=edited_comment),
             "Die Signatur des Updates ist ungültig: Der signierte Kommentar wurde verändert."),
            ("not a signature", dict(signature="kein minisign"), "Die Signatur des Updates ist unlesbar."),
            ("older installer as 2.2.0", dict(signature=older),
             "Das Update ist für Version 2.1.5 signiert, angeboten wurde aber Version 2.2.0; das Update wurde "
             "verworfen."),
            ("older installer as 2.1.5 is not offered", dict(version="2.1.5", signature=older), None),
            ("signature without version", dict(signature=self.key.sign(self.package_path, comment="Kavelo 2.2.0")),
             "Die Signatur des Updates nennt keine Version; das Update wurde verworfen."),
            ("two versions signed", dict(signature=self.key.sign(self.package_path,
                                                                 comment="version:2.2.0 version:2.1.5")),
             "Die Signatur des Updates nennt mehr als eine Version; das Update wurde verworfen."),
        ]
        for name, offer, message in cases:
            self.offer(**offer)
            if message is None:
                self.assertEqual(self.check(), (True, None), name)
                continue
            update = self.checked_offer()
            ok, text, events = self.download(update["rid"])
            self.assertEqual((ok, text), (False, message), name)
            self.assertNotIn("Finished", [event["event"] for event in events][:-1], name)
            # Without a verified package there is nothing to install.
            self.assertEqual(self.program.invoke("plugin:updater|install", {"rid": update["rid"], "packageRid": 0}),
                             (False, "Das Update wurde noch nicht vollständig heruntergeladen und geprüft."), name)
        self.assert_nothing_left_behind()

    def test_more_bytes_than_announced_are_refused(self):
        announced = len(self.package) - 100
        for mode in ["plain", "unannounced"]:
            self.offer(size=announced, route_mode=mode)
            update = self.checked_offer()
            ok, text, _ = self.download(update["rid"])
            self.assertEqual((ok, text), (False, "Das Update-Paket ist größer als angekündigt (%d Bytes) und wurde "
                                                 "verworfen." % announced), mode)
        # Fewer bytes than announced are an incomplete package.
        self.offer(size=len(self.package) + 5)
        update = self.checked_offer()
        ok, text, _ = self.download(update["rid"])
        self.assertEqual((ok, text), (False, "Das Update-Paket ist unvollständig (%d von %d Bytes)."
                                      % (len(self.package), len(self.package) + 5)))
        self.assert_nothing_left_behind()

    def test_https_only(self):
        self.offer(url="http://127.0.0.1:%d/pkg/kavelo.tar" % self.server.port)
        self.assertEqual(self.check(), (False, "Das Update-Paket muss über HTTPS geladen werden."))
        # A redirect to plain HTTP is not followed.
        self.offer()
        self.server.routes["/pkg/kavelo.tar"] = {
            "mode": "redirect", "location": "http://127.0.0.1:%d/pkg/plain.tar" % self.server.port}
        update = self.checked_offer()
        ok, text, events = self.download(update["rid"])
        self.assertFalse(ok)
        self.assertTrue(text.startswith("Das Update-Paket konnte nicht geladen werden: "), text)
        self.assertEqual(events, [])
        self.assertNotIn("/pkg/plain.tar", self.server.requests)

    def test_malformed_manifest_and_time_out(self):
        self.serve_manifest(b"{\"version\": ")
        self.assertEqual(self.check(), (False, "Das Update-Manifest ist ungültig: kein JSON-Objekt."))
        self.serve_manifest(json.dumps({"version": "2.3.0", "platforms": {"windows-x86_64": {}}}).encode())
        self.assertEqual(self.check(),
                         (False, "Das Update-Manifest enthält kein Paket für diese Plattform (%s)." % PLATFORM))
        self.serve_manifest(b"{}", delay=6)
        started = time.monotonic()
        self.assertEqual(self.check(timeout=1000),
                         (False, "Zeitüberschreitung beim Laden: Das Update-Manifest."))
        self.assertLess(time.monotonic() - started, 5)
        # No time-out from the page switches the limit off: at least 1 s.
        for timeout in [0, -5, 0.5]:
            started = time.monotonic()
            self.assertEqual(self.check(timeout=timeout),
                             (False, "Zeitüberschreitung beim Laden: Das Update-Manifest."), timeout)
            self.assertLess(time.monotonic() - started, 5, timeout)
        del self.server.routes["/updater/latest.json"]
        ok, text = self.check()
        self.assertEqual((ok, text), (False, "Das Update-Manifest konnte nicht geladen werden: Der Server antwortete "
                                             "mit Status 404."))


if __name__ == "__main__":
    KAVELO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
