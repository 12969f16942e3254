#!/bin/bash
# make_heavy_files.sh FOLDER: the heaviest files for Ghostscript's PDF/A-1b
# conversion that the time limit is measured against (bench_pdfa_time_limit),
# one for each kind of work it weighs, made by script (ReportLab, Python's
# zlib). With bench/make_scans.sh's scans they give the rates in
# src/pdf/pdfa/time_limit.cpp:
#   plan-transparent-400k.pdf  one A3 page of 400,000 half-transparent
#                              rectangles of up to 120 pt (about 5 MB, as the
#                              office's plan that took Ghostscript 362 s)
#   plan-transparent-100k.pdf  the same with 100,000
#   plan-opaque-1m.pdf         one A3 page of 1,000,000 opaque rectangles
#   text-1000.pdf              1,000 A4 pages of text (ReportLab)
#   transparent-pages-100.pdf  100 A4 pages of text, each with a
#                              half-transparent box: 100 pictures
#   images-rgb-5.pdf           5 A4 pages, each an RGB image of 2480 x 3508
#                              stored with Flate (decoded, compressed anew)
#   soft-mask-photo.pdf        one page with a 3000 x 2000 photo with a soft
#                              mask
#   fonts-40.pdf               40 pages, each in another TrueType font
# Needs python3-reportlab and fonts-dejavu-core (further fonts are used when
# installed).
set -euo pipefail
folder=${1:?Aufruf: make_heavy_files.sh ORDNER}
mkdir -p "$folder"
/usr/bin/python3 - "$folder" "$(cd "$(dirname "$0")/../tests/tools" && pwd)" <<'PY'
import glob, os, random, sys, zlib

folder = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from hand_pdf import stream, write  # noqa: E402


def write_pdf(path, objects):
    """objects: list of bytes, numbered from 1; 1 is the catalog."""
    write(os.path.join(folder, path), objects)


def compressed(dictionary, payload):
    return stream(dictionary + b" /Filter /FlateDecode", zlib.compress(payload, 6))


def plan(path, count, alpha):
    random.seed(7)
    ops = [b"/G1 gs"]
    for i in range(count):
        if i % 50 == 0:
            ops.append(b"%.3f %.3f %.3f rg" % (random.random(), random.random(), random.random()))
        ops.append(b"%.2f %.2f %.2f %.2f re f" % (random.uniform(0, 1150), random.uniform(0, 830),
                                                  random.uniform(1, 120), random.uniform(1, 120)))
    write_pdf(path, [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1191 842] /Contents 4 0 R "
        b"/Resources << /ExtGState << /G1 << /Type /ExtGState /ca %g /CA %g >> >> >> >>" % (alpha, alpha),
        compressed(b"", b"\n".join(ops)),
    ])


plan("plan-transparent-400k.pdf", 400000, 0.5)
plan("plan-transparent-100k.pdf", 100000, 0.5)
plan("plan-opaque-1m.pdf", 1000000, 1)

from reportlab.lib.colors import Color
from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas


def text_page(c, number, font="Helvetica"):
    c.setFont(font, 10)
    for line in range(60):
        c.drawString(50, 800 - 12.5 * line,
                     "Seite %d, Zeile %d: Die Parteien vereinbaren das Folgende und unterfertigen." % (number, line + 1))


c = canvas.Canvas(os.path.join(folder, "text-1000.pdf"), pagesize=A4)
for number in range(1, 1001):
    text_page(c, number)
    c.showPage()
c.save()

c = canvas.Canvas(os.path.join(folder, "transparent-pages-100.pdf"), pagesize=A4)
for number in range(1, 101):
    text_page(c, number)
    c.setFillColor(Color(0.2, 0.4, 0.8, alpha=0.4))
    c.rect(100, 100, 200, 100, fill=1, stroke=0)
    c.showPage()
c.save()

# RGB images that Ghostscript decodes and compresses anew: a gradient with
# a little noise, so that Flate neither shrinks them to nothing nor fails.
width, height = 2480, 3508
random.seed(11)
row = bytes((x * 7 + random.randrange(8)) & 255 for x in range(width * 3))
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [%s] /Count 5 >>" %
           b" ".join(b"%d 0 R" % (3 + 3 * i) for i in range(5))]
for page in range(5):
    pixels = b"".join(row[(y * (page + 3)) % 300:] + row[:(y * (page + 3)) % 300] for y in range(height))
    base = 3 + 3 * page
    objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                   b"/Resources << /XObject << /Im1 %d 0 R >> >> >>" % (base + 1, base + 2))
    objects.append(stream(b"", b"q 595 0 0 842 0 0 cm /Im1 Do Q"))
    objects.append(compressed(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                              b"/BitsPerComponent 8" % (width, height), pixels))
write_pdf("images-rgb-5.pdf", objects)

width, height = 3000, 2000
row = bytes((x * 5 + random.randrange(6)) & 255 for x in range(width * 3))
photo = b"".join(row[(y * 3) % 200:] + row[:(y * 3) % 200] for y in range(height))
mask_row = bytes(min(255, abs(x - width // 2) // 4) for x in range(width))
mask = mask_row * height
write_pdf("soft-mask-photo.pdf", [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Contents 4 0 R "
    b"/Resources << /XObject << /Im1 5 0 R >> >> >>",
    stream(b"", b"q 842 0 0 595 0 0 cm /Im1 Do Q"),
    compressed(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               b"/SMask 6 0 R" % (width, height), photo),
    compressed(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray /BitsPerComponent 8"
               % (width, height), mask),
])

fonts = sorted(glob.glob("/usr/share/fonts/truetype/*/*.ttf"))[:40]
c = canvas.Canvas(os.path.join(folder, "fonts-40.pdf"), pagesize=A4)
for number, path in enumerate(fonts * (40 // len(fonts) + 1), 1):
    if number > 40:
        break
    name = "Schrift%d" % number
    pdfmetrics.registerFont(TTFont(name, path))
    text_page(c, number, name)
    c.showPage()
c.save()
PY
ls -l "$folder"
