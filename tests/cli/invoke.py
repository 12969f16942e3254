"""Runs kavelo-invoke against a settings file in a folder of its own."""

import json
import os
import shutil
import subprocess
import tempfile

INVOKE = None  # set by the test script from its first argument


class Profile:
    """A home with a Downloads folder and an application-data folder."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kavelo-cli-")
        os.chmod(self.root, 0o755)
        self.home = os.path.join(self.root, "home")
        self.downloads = os.path.join(self.home, "Downloads")
        os.makedirs(self.downloads)
        self.data = os.path.join(self.root, "data")
        self.folder = os.path.join(self.data, "at.kavelo.kanzlei.app.v11")
        self.settings = os.path.join(self.folder, "settings.json")
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=self.data,
                        XDG_CONFIG_HOME=os.path.join(self.root, "config"))
        self.env.pop("KAVELO_TEST_FAULT", None)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def invoke(self, name, arguments=None, env=None, as_user=None, timeout=60):
        """Returns (ok, value): the answer's JSON value, or the rejection text.
        A command that takes longer than `timeout` seconds fails the test."""
        command = [INVOKE, name, json.dumps(arguments if arguments is not None else {}, ensure_ascii=False)]
        if as_user is not None:
            command = ["setpriv", "--reuid=%d" % as_user, "--regid=%d" % as_user, "--clear-groups"] + command
        result = subprocess.run(command, env=dict(self.env, **(env or {})), capture_output=True, timeout=timeout)
        if result.returncode not in (0, 1):
            raise AssertionError("kavelo-invoke failed: %r" % result.stderr)
        return result.returncode == 0, json.loads(result.stdout.decode())

    def write_settings(self, content):
        os.makedirs(self.folder, exist_ok=True)
        with open(self.settings, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)

    def settings_bytes(self):
        with open(self.settings, "rb") as f:
            return f.read()

    def settings_json(self):
        return json.loads(self.settings_bytes().decode())
