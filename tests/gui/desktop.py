"""Helpers for driving the real program under Xvfb: X11 window queries,
WebKitWebDriver sessions through Selenium, xdotool and a loopback HTTP server."""

import http.server
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time

from Xlib import X, Xatom, display, protocol


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, timeout=20.0, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError("timed out waiting for " + what)


# For execute_async before a screenshot: resolves once every finite
# animation and transition of the page has ended (a new theme's colours fade
# in) and two frames have been painted after that.
SETTLED_PAGE = """
const done = arguments[arguments.length - 1];
getComputedStyle(document.documentElement).color;
const running = document.getAnimations().filter(
    (animation) => animation.effect && animation.effect.getComputedTiming().endTime !== Infinity);
Promise.all(running.map((animation) => animation.finished.catch(() => null)))
    .then(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));
"""


# The one fixed pause left in the GUI suites: GTK's file dialog reads the
# folder it shows in the background and gives no sign outside the dialog
# when it is done, and Ctrl+A selects only the rows listed by then. Too short
# a pause fails the test (fewer files chosen); it cannot make it pass.
FOLDER_LISTING = 1.0


def keep_in_keymap(*pairs):
    """Binds each (lower, upper) pair of keysym names, such as ("adiaeresis",
    "Adiaeresis"), to a spare keycode of the display. xdotool then types these
    characters from the keymap; otherwise it rebinds a keycode for every
    such keystroke, and a busy program may read the key with the old map."""
    from Xlib import XK
    screen = display.Display()
    try:
        first = screen.display.info.min_keycode
        count = screen.display.info.max_keycode - first + 1
        mapping = screen.get_keyboard_mapping(first, count)
        spare = [first + index for index, symbols in enumerate(mapping) if not any(symbols)]
        if len(spare) < len(pairs):
            raise AssertionError("no spare keycodes for %r" % (pairs,))
        for (lower, upper), keycode in zip(pairs, reversed(spare)):
            screen.change_keyboard_mapping(keycode, [(XK.string_to_keysym(lower), XK.string_to_keysym(upper))])
        screen.sync()
    finally:
        screen.close()


class Desktop:
    """The X display the tests run on."""

    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root

    def top_windows(self, title):
        found = []
        for window in self.root.query_tree().children:
            try:
                name = window.get_wm_name()
                attributes = window.get_attributes()
            except Exception:
                continue
            if name == title and attributes.map_state == X.IsViewable:
                found.append(window)
        return found

    def window_pid(self, window):
        atom = self.display.intern_atom("_NET_WM_PID")
        try:
            prop = window.get_full_property(atom, X.AnyPropertyType)
        except Exception:
            return None
        return prop.value[0] if prop is not None and len(prop.value) > 0 else None

    def wait_for_window(self, title, pid=None, timeout=30.0):
        """The window with the title; with pid, the one of that process (a
        window of an earlier run may still be on its way out)."""
        windows = wait_for(
            lambda: [w for w in self.top_windows(title) if pid is None or self.window_pid(w) == pid],
            timeout=timeout,
            what="a window titled " + title,
        )
        return windows[0]

    def watch_top_level(self):
        """Starts recording the creation and destruction of top-level windows."""
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def windows_mapped_since_watch(self):
        """The number of top-level windows mapped since watch_top_level."""
        self.display.sync()
        mapped = 0
        while self.display.pending_events():
            if self.display.next_event().type == X.MapNotify:
                mapped += 1
        return mapped

    def wait_for_replacement(self, window, title, timeout=30.0):
        """Waits until the window has been destroyed and a new window with the
        title has been mapped (X may give the new window the same id)."""
        destroyed = False
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.display.pending_events():
                event = self.display.next_event()
                if event.type == X.DestroyNotify and event.window.id == window.id:
                    destroyed = True
                elif event.type == X.MapNotify and destroyed:
                    try:
                        if event.window.get_wm_name() == title:
                            return event.window
                    except Exception:
                        pass
            time.sleep(0.05)
        raise AssertionError("timed out waiting for the window to be replaced (destroyed: %s)" % destroyed)

    def geometry(self, window):
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return {"x": -origin.x, "y": -origin.y, "width": geometry.width, "height": geometry.height}

    def screen_size(self):
        screen = self.display.screen()
        return screen.width_in_pixels, screen.height_in_pixels

    def min_size(self, window):
        hints = window.get_wm_normal_hints()
        return hints.min_width, hints.min_height

    def icon_size(self, window):
        atom = self.display.intern_atom("_NET_WM_ICON")
        prop = window.get_full_property(atom, X.AnyPropertyType)
        if prop is None or len(prop.value) < 2:
            return None
        return prop.value[0], prop.value[1]

    def close(self, window):
        """Asks the window to close, as a window manager's close button does."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        self.display.flush()


def _is_zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class RecordingServer:
    """A loopback HTTP server that records the paths it was asked for."""

    def __init__(self):
        self.paths = []
        recorder = self.paths

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                recorder.append(self.path)
                body = b"<html><body>fremd</body></html>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class UserProfile:
    """A fresh home and data folder, so that runs do not share state."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kavelo-gui-")
        self.env = dict(os.environ)
        self.env["HOME"] = self.root
        self.env["XDG_DATA_HOME"] = os.path.join(self.root, "data")
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.root, "config")
        self.env["XDG_CACHE_HOME"] = os.path.join(self.root, "cache")

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Program:
    """The program started in automation mode and driven through Selenium's
    WebKitGTK driver (WebKitWebDriver)."""

    def __init__(self, binary, env, log_path=None):
        """With log_path, the driver's and the program's error output go to that file."""
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options
        from selenium.webdriver.webkitgtk.service import Service

        options = Options()
        options.binary_location = binary
        options.add_argument("--automation")
        # The name the program reports to the driver.
        options.set_capability("browserName", "Kavelo")
        self.service = Service(executable_path="WebKitWebDriver", port=free_port(), env=env,
                               service_args=["--host=127.0.0.1"], log_path=log_path)
        self.service.start()
        try:
            self.driver = webdriver.Remote(command_executor=self.service.service_url, options=options)
        except Exception:
            self.service.stop()
            raise
        self.driver.set_script_timeout(60)

    def url(self):
        return self.driver.current_url

    def execute(self, script, *args):
        return self.driver.execute_script(script, *args)

    def execute_async(self, script, *args):
        return self.driver.execute_async_script(script, *args)

    def invoke(self, name, arguments=None):
        """Calls through the page's bridge; returns (ok, payload)."""
        return tuple(self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "window.kavelo.invoke(arguments[0], arguments[1]).then("
            "  (value) => done([true, value]), (error) => done([false, error]));",
            name, arguments if arguments is not None else {}))

    def start_invoke(self, key, name, arguments=None):
        """Starts a call whose answer arrives later (a dialog); read it with answer(key)."""
        self.execute(
            "window.__answers = window.__answers || {};"
            "const key = arguments[0];"
            "window.kavelo.invoke(arguments[1], arguments[2]).then("
            "  (value) => { window.__answers[key] = [true, value]; },"
            "  (error) => { window.__answers[key] = [false, error]; });",
            key, name, arguments if arguments is not None else {})

    def answer(self, key, timeout=30.0):
        return tuple(wait_for(lambda: self.execute("return (window.__answers || {})[arguments[0]] || null;", key),
                              timeout=timeout, what="the answer of " + key))

    def browser_pid(self):
        pids = []
        task_folder = "/proc/%d/task" % self.service.process.pid
        for task in os.listdir(task_folder) if os.path.isdir(task_folder) else []:
            try:
                with open(os.path.join(task_folder, task, "children")) as children:
                    pids += [int(pid) for pid in children.read().split()]
            except OSError:
                pass
        return pids[0] if pids else None

    def quit(self):
        pid = self.browser_pid()
        try:
            self.driver.quit()
        except Exception:
            pass
        self.service.stop()
        if pid is not None:
            try:
                wait_for(lambda: not os.path.exists("/proc/%d" % pid) or _is_zombie(pid), timeout=5, what="exit")
            except AssertionError:
                os.kill(pid, 9)


def xdotool(*args):
    """Runs xdotool and answers its output."""
    return subprocess.run(["xdotool"] + [str(a) for a in args], check=True, capture_output=True,
                          text=True, timeout=30).stdout.strip()


def wait_for_x_window(name, timeout=20.0):
    """The id of a mapped window whose name is name."""
    def find():
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                                capture_output=True, text=True)
        ids = result.stdout.split()
        return ids[-1] if ids else None
    return wait_for(find, timeout=timeout, what="the window " + name)


def window_viewable(window_id):
    """Whether the window exists and is viewable."""
    result = subprocess.run(["xwininfo", "-id", str(window_id)], capture_output=True, text=True)
    return result.returncode == 0 and "Map State: IsViewable" in result.stdout


def window_shows_content(window_id):
    """False for the input-only helper windows that GTK maps beside a dialog."""
    result = subprocess.run(["xwininfo", "-id", str(window_id)], capture_output=True, text=True)
    return result.returncode == 0 and "Class: InputOutput" in result.stdout


def focus_window(window_id, timeout=20.0):
    """Gives the window the keyboard focus; returns once X reports it
    viewable and holding the focus (keys pressed from then on reach it)."""
    window_id = str(window_id)
    wait_for(lambda: window_viewable(window_id), timeout=timeout, what="the window %s to be viewable" % window_id)

    def focused():
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], capture_output=True, timeout=30)
        result = subprocess.run(["xdotool", "getwindowfocus", "-f"], capture_output=True, text=True)
        return result.returncode == 0 and result.stdout.strip() == window_id
    wait_for(focused, timeout=timeout, what="the window %s to hold the focus" % window_id)


class GtkKeys:
    """Keys for a GTK window (a native dialog), each followed by a wait until
    the window has handled it. GTK stamps the time of every key press it
    handles into the window's _NET_WM_USER_TIME and handles X events in
    order: once the stamp of a Shift pressed after the keys has arrived, the
    keys before it have been handled. A dialog that closes on a key is seen
    by its window no longer being viewable (X carries out a client's
    requests in order, so the unmap is done before any later stamp)."""

    def __init__(self, window_id, timeout=20.0):
        self.window_id = str(window_id)
        self.timeout = timeout
        # A connection of its own, so that no event of another one is taken.
        self.display = display.Display()
        self.clock = self.display.screen().root.create_window(
            0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly, X.CopyFromParent, event_mask=X.PropertyChangeMask)
        self.clock_atom = self.display.intern_atom("KAVELO_TEST_CLOCK")
        self.user_time_atom = self.display.intern_atom("_NET_WM_USER_TIME")
        self.user_time_window_atom = self.display.intern_atom("_NET_WM_USER_TIME_WINDOW")

    def close(self):
        self.display.close()

    def is_open(self):
        return window_viewable(self.window_id)

    def focus(self):
        focus_window(self.window_id, self.timeout)

    def key(self, name):
        xdotool("key", name)
        self.wait_handled()

    def type(self, text, delay=15):
        # The delay paces the keystrokes: xdotool remaps a spare key for
        # letters outside the keyboard map between two of them.
        xdotool("type", "--delay", delay, text)
        self.wait_handled()

    def wait_handled(self):
        """Waits until the window has handled every key sent so far, or has closed."""
        earlier = self.server_time()
        stamp = wait_for(lambda: (lambda now: now if now > earlier else None)(self.server_time()),
                         timeout=self.timeout, interval=0.002, what="the X clock to move on")
        xdotool("key", "shift")
        wait_for(lambda: not self.is_open() or (self.user_time() or 0) >= stamp, timeout=self.timeout,
                 interval=0.02, what="the window %s to handle the keys" % self.window_id)

    def server_time(self):
        """The X server's clock in ms, read from the stamp of a property change."""
        self.clock.change_property(self.clock_atom, Xatom.STRING, 8, b"t")
        self.display.sync()
        while True:
            event = self.display.next_event()
            if event.type == X.PropertyNotify and event.window.id == self.clock.id:
                return event.time

    def user_time(self):
        """The latest stamp on the window or on the window it names for it
        (GTK has been seen to write it on the window itself)."""
        stamps = []
        try:
            window = self.display.create_resource_object("window", int(self.window_id))
            holders = [window]
            named = window.get_full_property(self.user_time_window_atom, X.AnyPropertyType)
            if named is not None and len(named.value) > 0:
                holders.append(self.display.create_resource_object("window", named.value[0]))
            for holder in holders:
                prop = holder.get_full_property(self.user_time_atom, X.AnyPropertyType)
                if prop is not None and len(prop.value) > 0:
                    stamps.append(prop.value[0])
        except Exception:
            return None
        return max(stamps) if stamps else None
