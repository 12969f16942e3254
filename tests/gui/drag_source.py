"""A small GTK window that offers a drag: file paths as text/uri-list, or,
with --text, a plain text only. The test moves the pointer with xdotool and
follows the window's lines: "ready" once shown, "pointer" when the pointer
enters the area that can be dragged, "begin" when a drag starts.

Run as: drag_source.py TITLE X Y (--text TEXT | PATH...)"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    title, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rest = sys.argv[4:]
    text = rest[1] if rest[:1] == ["--text"] else None
    uris = [] if text is not None else [GLib.filename_to_uri(path, None) for path in rest]

    window = Gtk.Window(title=title)
    window.set_default_size(200, 200)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="Ziehen"))
    window.add(box)

    if text is not None:
        targets = [Gtk.TargetEntry.new("text/plain", 0, 1), Gtk.TargetEntry.new("UTF8_STRING", 0, 2)]
    else:
        targets = [Gtk.TargetEntry.new("text/uri-list", 0, 0)]
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, targets, Gdk.DragAction.COPY)

    def on_get(_widget, _context, data, info, _time):
        if info == 0:
            data.set_uris(uris)
        else:
            data.set_text(text, -1)

    def say(line):
        print(line, flush=True)
        return False

    box.add_events(Gdk.EventMask.ENTER_NOTIFY_MASK)
    box.connect("enter-notify-event", lambda *_: say("pointer"))
    box.connect("drag-begin", lambda *_: say("begin"))
    box.connect("drag-data-get", on_get)
    window.connect("destroy", Gtk.main_quit)

    # Ready once the window is on the screen and the main loop answers, so
    # that a button pressed on it starts a drag.
    def on_map(_window, _event):
        GLib.idle_add(lambda: print("ready", flush=True) and False)
        return False

    window.connect("map-event", on_map)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
