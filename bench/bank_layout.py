#!/usr/bin/env python3
"""Times the layout of the bank signature page in the program's own engine:
three full A4 pages of pasted text (paragraphs with bold, italic and
underlined words, a header block and hyphen rows) laid out by the page's
layout function in the real program under Xvfb.

    xvfb-run -a -s "-screen 0 1920x1080x24" bench/bank_layout.py BUILD/src/kavelo [RUNS]

The program must come from a build with KAVELO_TEST_HOOKS=ON (automation
mode). Prints the first call on a freshly opened page (the engine's code
not yet optimised, as when the user clicks), the median and the slowest of
RUNS further layouts (default 30), and whether the first call and the
median meet the goal of at most 30 ms (the engine's clock has a resolution
of about 1 ms; the slowest run shows garbage collection and machine load)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gui"))
from desktop import Program, UserProfile, wait_for  # noqa: E402

SENTENCE = ("Die Bank bestätigt, dass <strong>Frau Mag. Anna Huber</strong> die Urkunde am <em>14. März 2026</em> "
            "in der Filiale <u>persönlich</u> unterschrieben und sich mit einem gültigen Lichtbildausweis "
            "ausgewiesen hat; die Daten des Ausweises wurden geprüft und festgehalten. ")


def three_pages():
    header = ("<p>Musterbank AG</p><p>Filiale Wien-Innere Stadt</p><p>Kärntner Straße 1, 1010 Wien</p>"
              "<p>Datum ---------- 17.12.2026</p><p><br></p><p><strong>Unterschriftsbestätigung</strong></p>")
    body = "".join("<p>%s</p><p><br></p>" % (SENTENCE * 3) for _ in range(14))
    return header + body


def main():
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    profile = UserProfile()
    program = Program(binary, profile.env)
    try:
        wait_for(lambda: program.execute("return document.querySelector('.module-tile') !== null"), what="start page")
        program.execute("Array.from(document.querySelectorAll('.module-tile'))"
                        "  .find((tile) => tile.textContent.includes('PDF mit Text zusammenfügen')).click();")
        wait_for(lambda: program.execute("return typeof window.kaveloBankLayout === 'function'"), what="the page")
        program.execute("const s = document.querySelector('.rte-surface'); s.innerHTML = arguments[0];"
                        "s.dispatchEvent(new Event('input', {bubbles: true}));", three_pages())
        # The editor's content is on the screen before the click, as in use.
        program.driver.execute_async_script(
            "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 200)));")
        result = program.execute(
            "const runs = arguments[0]; const times = []; let layout;"
            "const coldStart = performance.now(); window.kaveloBankLayout();"
            "const first = performance.now() - coldStart;"
            "for (let i = 0; i < runs; i++) {"
            "  const start = performance.now(); layout = window.kaveloBankLayout();"
            "  times.push(performance.now() - start);"
            "}"
            "times.sort((a, b) => a - b);"
            "return {median: times[Math.floor(times.length / 2)], slowest: times[times.length - 1],"
            "        first, pages: layout.pages.length, items: layout.pages.reduce((n, p) => n + p.items.length, 0),"
            "        lines: layout.pages.map((p) => new Set(p.items.map((i) => i.y)).size)};", runs)
    finally:
        program.quit()
        profile.remove()
    print("layoutSignaturePage, %d pages (%s lines), %d items, %d runs" % (
        result["pages"], "+".join(str(n) for n in result["lines"]), result["items"], runs))
    print("  first call (cold engine) %.2f ms" % result["first"])
    print("  median  %.2f ms" % result["median"])
    print("  slowest %.2f ms" % result["slowest"])
    met = result["first"] <= 30 and result["median"] <= 30
    print("  goal: first call and median at most 30 ms -> %s" % ("met" if met else "MISSED"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
