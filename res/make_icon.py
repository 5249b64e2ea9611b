#!/usr/bin/env python3
"""Draws Tavrik's icon "SearchIcon" (32 x 32, 16 colours, with its mask) into tavrik.ico.

A grey disk drive with a red lamp at the upper left; a green arrow bends from it down into
a window with a blue title bar, whose yellow client area holds three small program icons.
Run it again after changing the drawing: python3 make_icon.py tavrik.ico
"""
import struct
import sys

# The classic 16-colour palette, (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREEN, NAVY, SILVER, GREY, RED, LIME, YELLOW, BLUE, MAGENTA, CYAN, WHITE = 0, 2, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15
SIZE = 32
pixels = [[None] * SIZE for _ in range(SIZE)]  # None = transparent


def rect(x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            pixels[y][x] = colour


def frame(x0, y0, x1, y1, light, dark):
    for x in range(x0, x1 + 1):
        pixels[y0][x] = light
        pixels[y1][x] = dark
    for y in range(y0, y1 + 1):
        pixels[y][x0] = light
        pixels[y][x1] = dark


# Disk drive: a grey box with a 3-D edge, a slot and a red lamp.
rect(1, 2, 15, 10, SILVER)
frame(1, 2, 15, 10, WHITE, BLACK)
rect(2, 9, 14, 9, GREY)
rect(5, 5, 13, 5, BLACK)
rect(5, 6, 13, 6, GREY)
rect(2, 4, 3, 5, RED)

# Green arrow: out of the drive to the right, then bending down into the window.
rect(16, 5, 23, 6, LIME)
rect(22, 5, 23, 12, LIME)
rect(16, 7, 21, 7, GREEN)
rect(24, 5, 24, 12, GREEN)
for i, half in enumerate(range(4, -1, -1)):
    rect(22 - half - 1 + 1, 12 + i, 23 + half, 12 + i, LIME if half else GREEN)

# Window: black outline, blue title bar, yellow client area.
rect(4, 17, 30, 30, YELLOW)
frame(4, 17, 30, 30, BLACK, BLACK)
rect(5, 18, 29, 20, BLUE)
rect(6, 19, 7, 19, WHITE)
rect(5, 21, 29, 21, BLACK)

# Three small program icons in the client area.
for x0, body in ((7, CYAN), (15, MAGENTA), (23, LIME)):
    rect(x0, 23, x0 + 4, 27, body)
    frame(x0, 23, x0 + 4, 27, WHITE, BLACK)
    rect(x0 + 1, 24, x0 + 3, 24, NAVY)


def ico_bytes():
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):  # DIB rows go bottom-up
        row, mask = bytearray(), 0
        for x in range(0, SIZE, 2):
            hi = pixels[y][x] or 0
            lo = pixels[y][x + 1] or 0
            row.append((hi << 4) | lo)
        for x in range(SIZE):
            if pixels[y][x] is None:
                mask |= 1 << (SIZE - 1 - x)
        xor_rows.append(bytes(row))
        and_rows.append(struct.pack(">I", mask))
    image = b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(image), 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    body = header + palette + image
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(body), 22)
    return directory + body


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "tavrik.ico", "wb") as f:
        f.write(ico_bytes())
