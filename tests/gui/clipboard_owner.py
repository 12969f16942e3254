"""Holds the X clipboard with an HTML and a plain-text version of a text, as
a word processor does after "copy". Prints "ready" once it owns the
clipboard and keeps it until it is ended.

Run as: clipboard_owner.py HTML_FILE PLAIN_TEXT_FILE"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    with open(sys.argv[1], encoding="utf-8") as html_file:
        html = html_file.read().encode("utf-8")
    with open(sys.argv[2], encoding="utf-8") as text_file:
        text = text_file.read()

    # A widget owns the selection and answers each requested form.
    window = Gtk.Invisible()
    clipboard_atom = Gdk.Atom.intern("CLIPBOARD", False)
    html_atom = Gdk.Atom.intern("text/html", False)
    for name, info in [("text/html", 0), ("UTF8_STRING", 1), ("text/plain;charset=utf-8", 1), ("STRING", 1)]:
        Gtk.selection_add_target(window, clipboard_atom, Gdk.Atom.intern(name, False), info)

    def on_get(_widget, data, info, _time):
        if info == 0:
            data.set(html_atom, 8, html)
        else:
            data.set_text(text, -1)

    window.connect("selection-get", on_get)
    if not Gtk.selection_owner_set(window, clipboard_atom, Gdk.CURRENT_TIME):
        print("failed", flush=True)
        return 1
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
