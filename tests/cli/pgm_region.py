#!/usr/bin/env python3
"""pgm_region.py IMAGE.pgm X0 Y0 X1 Y1: the number of dark pixels (value
below 128) inside the rectangle of pixel rows and columns, ends included,
of a binary PGM image as pdftoppm -gray writes it."""
import sys


def read_pgm(path):
    data = open(path, 'rb').read()
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b'#':
            position = data.index(b'\n', position) + 1
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b'P5':
        raise SystemExit('not a binary PGM')
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:]


width, height, pixels = read_pgm(sys.argv[1])
x0, y0, x1, y1 = (int(value) for value in sys.argv[2:6])
dark = 0
for row in range(max(0, y0), min(height - 1, y1) + 1):
    for column in range(max(0, x0), min(width - 1, x1) + 1):
        if pixels[row * width + column] < 128:
            dark += 1
print(dark)
