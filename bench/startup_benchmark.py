"""From start to the start page showing its version: the program against a
bare WebKitGTK window loading a local page, both started by WebKitWebDriver
in one run, alternating. Prints the medians and their ratio (goal: at most
1.20).

    xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/startup_benchmark.py \\
        build/bench/src/kavelo build/bench/bench/bench_bare_webview [RUNS]
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.webkitgtk.options import Options

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gui"))
from desktop import UserProfile, free_port, wait_for  # noqa: E402

BARE_PAGE = """<!doctype html>
<html lang="de"><head><meta charset="UTF-8"><title>Bare</title></head>
<body><h1>Kavelo</h1><p id="version">Version 2.1.6</p></body></html>
"""


def ready(url):
    try:
        with urllib.request.urlopen(url + "/status", timeout=1):
            return True
    except Exception:
        return False


def time_to_shown(binary, name, args, condition, profile):
    """Seconds from asking WebKitWebDriver for a session (which starts the
    program) until the condition holds in its page."""
    port = free_port()
    driver = subprocess.Popen(["WebKitWebDriver", "--port=%d" % port, "--host=127.0.0.1"], env=profile.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = "http://127.0.0.1:%d" % port
    try:
        wait_for(lambda: ready(url), what="WebKitWebDriver")
        options = Options()
        options.binary_location = binary
        for arg in args:
            options.add_argument(arg)
        options.set_capability("browserName", name)
        session = None
        start = time.perf_counter()
        session = webdriver.Remote(command_executor=url, options=options)
        # One call that waits inside the page: repeated automation calls
        # would compete with the page for its main thread.
        session.set_script_timeout(60)
        session.execute_async_script(
            "const done = arguments[0];"
            "const check = () => (" + condition + ") ? done() : setTimeout(check, 5);"
            "check();")
        elapsed = time.perf_counter() - start
        try:
            session.quit()
        except Exception:
            pass  # The program may close its window before the answer.
        return elapsed
    finally:
        driver.terminate()
        driver.wait(timeout=10)


def main():
    kavelo, bare = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    folder = tempfile.mkdtemp(prefix="kavelo-bench-")
    page = os.path.join(folder, "bare.html")
    with open(page, "w", encoding="utf-8") as out:
        out.write(BARE_PAGE)
    program_times, bare_times = [], []
    profile = UserProfile()
    try:
        # One warm-up of each, so that both find the files in the page cache.
        time_to_shown(kavelo, "Kavelo", ["--automation"], "!!document.querySelector('.dashboard-version')", profile)
        time_to_shown(bare, "BareWebView", ["--automation", page], "!!document.getElementById('version')", profile)
        for _ in range(runs):
            program_times.append(time_to_shown(kavelo, "Kavelo", ["--automation"],
                                               "!!document.querySelector('.dashboard-version')", profile))
            bare_times.append(time_to_shown(bare, "BareWebView", ["--automation", page],
                                            "!!document.getElementById('version')", profile))
    finally:
        profile.remove()
    program, yardstick = statistics.median(program_times), statistics.median(bare_times)
    print("runs: %d" % runs)
    print("kavelo, start to version shown: median %.0f ms (min %.0f, max %.0f)"
          % (program * 1000, min(program_times) * 1000, max(program_times) * 1000))
    print("bare WebKitGTK window, start to local page shown: median %.0f ms (min %.0f, max %.0f)"
          % (yardstick * 1000, min(bare_times) * 1000, max(bare_times) * 1000))
    print("ratio: %.2f (goal: at most 1.20)" % (program / yardstick))


if __name__ == "__main__":
    main()
