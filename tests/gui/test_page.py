"""The real program's page under Xvfb, driven by Selenium through
WebKitWebDriver: start page, navigation, top bar, colour theme across a
restart, and the start page's layout at the window sizes that matter, with
screenshots in light and dark.

Run as: test_page.py PATH_TO_KAVELO (inside an X display). Screenshots go to
KAVELO_SCREENSHOT_DIR when it is set."""

import os
import struct
import subprocess
import sys
import unittest
import urllib.request
import zlib

from Xlib import X

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.webkitgtk.options import Options

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import SETTLED_PAGE, Desktop, UserProfile, _is_zombie, free_port, wait_for  # noqa: E402

KAVELO = None

TILES = ["PDF mit Text zusammenfügen", "PDFs zusammenführen", "Vertrag erstellen"]
EYEBROWS = ["PDF + Text", "PDF", "Vertrag"]

# Facts about the start page that a person would see as faults: anything
# wider than the window, cut or overlapping texts, tiles on top of each other.
LAYOUT_PROBE = """
const rect = (el) => { const r = el.getBoundingClientRect();
  return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height}; };
const tiles = [...document.querySelectorAll('.module-tile')];
const cut = [...document.querySelectorAll('.module-title, .module-eyebrow, .brand, .dashboard-intro h1, .dashboard-version')]
  .filter((el) => el.scrollWidth > el.clientWidth + 1)
  .map((el) => el.className || el.tagName);
const outside = tiles.filter((tile) => {
  const t = tile.getBoundingClientRect();
  return [...tile.children].some((part) => { const r = part.getBoundingClientRect();
    return r.left < t.left || r.right > t.right || r.top < t.top || r.bottom > t.bottom; }); }).length;
const titleOverArrow = tiles.filter((tile) => {
  const t = tile.querySelector('.module-title').getBoundingClientRect();
  const a = tile.querySelector('.module-open').getBoundingClientRect();
  return t.right > a.left && t.bottom > a.top && t.left < a.right && t.top < a.bottom; }).length;
return {
  innerWidth: window.innerWidth,
  scrollWidth: document.documentElement.scrollWidth,
  tiles: tiles.map(rect),
  topbar: rect(document.querySelector('.topbar')),
  cut: cut,
  titleOverArrow: titleOverArrow,
  outside: outside,
};
"""


def window_png(window):
    """The window's pixels as they are on the X display, as a PNG file's bytes
    (the webview's own snapshot is blank under Xvfb)."""
    geometry = window.get_geometry()
    width, height = geometry.width, geometry.height
    image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    stride = len(data) // height
    rows = bytearray()
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        rows.append(0)
        pixels = bytearray(width * 3)
        pixels[0::3] = row[2::4]
        pixels[1::3] = row[1::4]
        pixels[2::3] = row[0::4]
        rows += pixels

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def colour(session, selector, prop):
    return session.execute_script(
        "return getComputedStyle(document.querySelector(arguments[0]))[arguments[1]];", selector, prop)


class PageTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.profile = UserProfile()
        self.addCleanup(self.profile.remove)

    def start(self):
        """Starts WebKitWebDriver with the test's profile, and through it the
        program; answers the Selenium session once the version shows."""
        port = free_port()
        driver = subprocess.Popen(["WebKitWebDriver", "--port=%d" % port, "--host=127.0.0.1"], env=self.profile.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        url = "http://127.0.0.1:%d" % port
        wait_for(lambda: self._ready(url), what="WebKitWebDriver")
        options = Options()
        options.binary_location = KAVELO
        options.add_argument("--automation")
        # WebKitWebDriver matches the name the program reports for itself.
        options.set_capability("browserName", "Kavelo")
        session = webdriver.Remote(command_executor=url, options=options)
        session.driver_process = driver
        self.addCleanup(self.stop, session)
        wait_for(lambda: session.find_elements(By.CSS_SELECTOR, ".dashboard-version"), what="the version")
        return session

    @staticmethod
    def _ready(url):
        try:
            with urllib.request.urlopen(url + "/status", timeout=1):
                return True
        except Exception:
            return False

    def stop(self, session):
        """Ends the session and the driver, and makes sure the program is gone."""
        driver = session.driver_process
        if driver.poll() is not None:
            return
        browser = self.program_pid(session)
        try:
            session.quit()
        except Exception:
            pass
        driver.terminate()
        driver.wait(timeout=10)
        if browser is not None:
            try:
                wait_for(lambda: not os.path.exists("/proc/%d" % browser) or _is_zombie(browser), timeout=5, what="exit")
            except AssertionError:
                os.kill(browser, 9)

    def click_button(self, session, name):
        buttons = [b for b in session.find_elements(By.CSS_SELECTOR, "button")
                   if b.get_attribute("aria-label") == name or b.text.replace("\n", " ").find(name) >= 0]
        self.assertEqual(len(buttons), 1, "one button " + name)
        buttons[0].click()

    def labelled(self, session, name):
        return session.find_elements(By.CSS_SELECTOR, "button[aria-label='%s']" % name)

    def assert_dashboard(self, session):
        self.assertEqual(len(session.find_elements(By.CSS_SELECTOR, "main.dashboard[aria-label='Dashboard']")), 1)
        self.assertEqual(len(self.labelled(session, "Einstellungen")), 1)
        self.assertEqual(self.labelled(session, "Zurück"), [])

    def test_start_page_shows_its_tiles_and_the_version(self):
        session = self.start()
        self.assertEqual(session.title, "Kavelo")
        self.assert_dashboard(session)
        tiles = session.find_elements(By.CSS_SELECTOR, "section[aria-label='Module'] .module-tile")
        self.assertEqual([t.find_element(By.CSS_SELECTOR, ".module-title").text for t in tiles], TILES)
        # The eyebrow is set in capitals by the style sheet; its text is as written.
        self.assertEqual([t.find_element(By.CSS_SELECTOR, ".module-eyebrow").get_attribute("textContent")
                          for t in tiles], EYEBROWS)
        self.assertEqual(session.find_element(By.CSS_SELECTOR, ".dashboard-version").text, "Version 2.1.6")
        self.assertEqual(session.find_element(By.CSS_SELECTOR, ".brand small").text, "Version 2.1.6")
        self.assertEqual(session.find_element(By.ID, "dashboard-title").text, "Kavelo")
        # Only the served files were loaded, and the style sheet applies.
        self.assertEqual(colour(session, ".topbar", "height"), "76px")

    def test_each_module_opens_and_the_back_button_returns(self):
        session = self.start()
        for title in TILES:
            self.click_button(session, title)
            wait_for(lambda: not session.find_elements(By.CSS_SELECTOR, "main.dashboard"), what=title + " to open")
            self.assertEqual(len(session.find_elements(By.CSS_SELECTOR, ".app-shell > main")), 1)
            self.assertEqual(self.labelled(session, "Einstellungen"), [])
            self.assertEqual(session.find_element(By.CSS_SELECTOR, ".brand small").text, "Version 2.1.6")
            # The top bar's back button (a page may have a "Zurück" of its own).
            back = self.labelled(session, "Zurück")
            self.assertEqual(len(back), 1)
            back[0].click()
            wait_for(lambda: session.find_elements(By.CSS_SELECTOR, "main.dashboard"), what="the start page")
            self.assert_dashboard(session)

    def test_top_bar_on_the_settings_page(self):
        session = self.start()
        self.click_button(session, "Einstellungen")
        wait_for(lambda: not session.find_elements(By.CSS_SELECTOR, "main.dashboard"), what="the settings")
        back = self.labelled(session, "Zurück")
        self.assertEqual(len(back), 1)
        self.assertTrue(back[0].find_element(By.XPATH, "..").get_attribute("class") == "nav-cluster")
        self.assertEqual(self.labelled(session, "Einstellungen"), [])
        # The overview of the settings is no sub-page: no home button.
        self.assertEqual(self.labelled(session, "Zur Startseite"), [])
        self.assertEqual(session.find_element(By.CSS_SELECTOR, ".brand > span").text, "Kavelo")
        back[0].click()
        wait_for(lambda: session.find_elements(By.CSS_SELECTOR, "main.dashboard"), what="the start page")
        self.assert_dashboard(session)

    def test_theme_is_kept_across_a_restart(self):
        session = self.start()
        # First start: mode "system", no attribute, and "system" stored at once.
        self.assertIsNone(session.execute_script("return document.documentElement.getAttribute('data-theme')"))
        self.assertEqual(session.execute_script("return localStorage.getItem('notar.theme.mode')"), "system")
        light_bar = colour(session, ".topbar", "backgroundColor")
        session.execute_script("localStorage.setItem('notar.theme.mode', 'dark');")
        pid = self.program_pid(session)
        self.desktop.close(self.desktop.wait_for_window("Kavelo", pid=pid))
        wait_for(lambda: not self.desktop.top_windows("Kavelo"), what="the window to close")
        self.stop(session)

        second = self.start()
        self.assertEqual(second.execute_script("return document.documentElement.getAttribute('data-theme')"), "dark")
        self.assertEqual(colour(second, "html", "backgroundColor"), "rgb(15, 18, 24)")
        self.assertEqual(colour(second, ".topbar", "backgroundColor"), "rgb(11, 15, 23)")
        self.assertNotEqual(colour(second, ".topbar", "backgroundColor"), light_bar)
        self.assertEqual(second.execute_script("return localStorage.getItem('notar.theme.mode')"), "dark")

    def test_unrecognised_stored_theme_reads_as_system(self):
        session = self.start()
        session.execute_script("localStorage.setItem('notar.theme.mode', 'Dark');")
        session.refresh()
        wait_for(lambda: session.find_elements(By.CSS_SELECTOR, ".dashboard-version"), what="the version")
        self.assertIsNone(session.execute_script("return document.documentElement.getAttribute('data-theme')"))
        self.assertEqual(session.execute_script("return localStorage.getItem('notar.theme.mode')"), "system")
        self.assertEqual(colour(session, "html", "backgroundColor"), "rgb(244, 247, 252)")

    def test_start_page_layout_and_screenshots(self):
        session = self.start()
        window = self.desktop.wait_for_window("Kavelo", pid=self.program_pid(session))
        folder = os.environ.get("KAVELO_SCREENSHOT_DIR")
        for width in (1120, 880):
            self.resize(window, width, 760)
            wait_for(lambda: session.execute_script("return window.innerWidth") == width, what="the new width")
            for theme in ("light", "dark"):
                session.execute_script("document.documentElement.setAttribute('data-theme', arguments[0]);", theme)
                facts = session.execute_script(LAYOUT_PROBE)
                where = "%s at %d" % (theme, width)
                if folder:
                    os.makedirs(folder, exist_ok=True)
                    # Let the page settle in the theme before the pixels are read.
                    session.execute_async_script(SETTLED_PAGE)
                    with open(os.path.join(folder, "start-%s-%d.png" % (theme, width)), "wb") as png:
                        png.write(window_png(window))
                self.assertLessEqual(facts["scrollWidth"], facts["innerWidth"], where + ": wider than the window")
                self.assertEqual(facts["cut"], [], where + ": cut texts")
                self.assertEqual(facts["titleOverArrow"], 0, where + ": a title under the arrow")
                tiles = facts["tiles"]
                self.assertEqual(len(tiles), 3)
                for left, right in zip(tiles, tiles[1:]):
                    self.assertLessEqual(left["right"], right["left"], where + ": tiles overlap")
                    self.assertEqual(left["top"], right["top"], where + ": tiles in one row")
                self.assertLessEqual(tiles[-1]["right"], facts["innerWidth"], where + ": a tile is cut")
                self.assertEqual(facts["outside"], 0, where + ": a tile's content outside the tile")
                self.assertEqual(facts["topbar"]["height"], 76)

    def program_pid(self, session):
        """The program that the session started: the child of WebKitWebDriver."""
        folder = "/proc/%d/task" % session.driver_process.pid
        for task in os.listdir(folder) if os.path.isdir(folder) else []:
            try:
                with open(os.path.join(folder, task, "children")) as children:
                    pids = children.read().split()
            except OSError:
                continue
            if pids:
                return int(pids[0])
        return None

    def resize(self, window, width, height):
        window.configure(width=width, height=height)
        self.desktop.display.sync()


if __name__ == "__main__":
    KAVELO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
