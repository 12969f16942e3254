"""A small GTK window that offers its file paths as a drag (text/uri-list);
the test moves the pointer with xdotool from it onto the program's window.

Run as: pdf_drag_source.py TITLE X Y PATH..."""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    title, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    uris = [GLib.filename_to_uri(path, None) for path in sys.argv[4:]]

    window = Gtk.Window(title=title)
    window.set_default_size(160, 160)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="Dateien"))
    window.add(box)
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                        Gdk.DragAction.COPY)
    box.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris(uris))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    print("ready", flush=True)
    Gtk.main()


if __name__ == "__main__":
    main()
