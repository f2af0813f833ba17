#!/usr/bin/env python3
"""Writes the sample game's configuration-dialog banner: a 24-bit BMP of a dusk sky
over a row of towers (no text; the dialog's title names the game)."""
import struct
import sys

WIDTH, HEIGHT = 480, 160


def pixel(x, y):
    # Rows count from the top here; the file stores them bottom-up.
    t = y / (HEIGHT - 1)
    sky = (int(40 + 150 * t), int(30 + 90 * t), int(90 + 60 * (1 - t)))
    tower_width = 40
    column = x // tower_width
    height = 50 + (column * 37) % 70
    inside = x % tower_width
    if y > HEIGHT - height and 4 < inside < tower_width - 4:
        lit = (inside // 6 + y // 9 + column) % 5 == 0
        return (230, 200, 90) if lit else (25, 25, 45)
    return sky


def main(path):
    row_bytes = (WIDTH * 3 + 3) & ~3
    image = bytearray()
    for y in range(HEIGHT - 1, -1, -1):
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        image += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + image)


if __name__ == "__main__":
    main(sys.argv[1])
