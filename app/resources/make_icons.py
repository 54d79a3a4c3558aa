#!/usr/bin/env python3
"""Draws the program's two icons (32 x 32, 32-bit colour) as .ico files beside this script.

zuzared.ico: the program, a structure-diagram block with an if triangle.
child.ico:   a diagram window, a page with three stacked blocks.
Run it again after changing a picture; the build takes the .ico files as they are.
"""
import os
import struct

SIZE = 32


def blank(colour):
    return [[colour for _ in range(SIZE)] for _ in range(SIZE)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        img[y0][x] = colour
        img[y1][x] = colour
    for y in range(y0, y1 + 1):
        img[y][x0] = colour
        img[y][x1] = colour


def line(img, x0, y0, x1, y1, colour):
    steps = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i // steps
        y = y0 + (y1 - y0) * i // steps
        img[y][x] = colour


def ico_bytes(img):
    """One 32-bit image with its AND mask (every pixel opaque)."""
    pixels = b""
    for row in reversed(img):  # a DIB stores its rows bottom up
        for (r, g, b, a) in row:
            pixels += bytes((b, g, r, a))
    mask = bytes(SIZE * SIZE // 8)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
BLUE = (0, 64, 160, 255)
TEAL = (0, 128, 128, 255)
YELLOW = (255, 255, 192, 255)


def program_icon():
    img = blank((0, 0, 0, 0))
    rect(img, 2, 2, 29, 29, YELLOW)
    frame(img, 2, 2, 29, 29, BLACK)
    # an if: a header row split by a triangle, two branches below
    frame(img, 2, 2, 29, 13, BLACK)
    line(img, 2, 2, 15, 13, BLUE)
    line(img, 29, 2, 16, 13, BLUE)
    line(img, 15, 13, 15, 29, BLACK)
    rect(img, 4, 17, 12, 18, BLUE)
    rect(img, 18, 17, 27, 18, BLUE)
    rect(img, 4, 23, 10, 24, BLUE)
    return img


def child_icon():
    img = blank((0, 0, 0, 0))
    rect(img, 4, 1, 27, 30, WHITE)
    frame(img, 4, 1, 27, 30, BLACK)
    for top in (5, 13, 21):
        frame(img, 8, top, 23, top + 5, TEAL)
        rect(img, 10, top + 2, 18, top + 3, BLACK)
    return img


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, img in (("zuzared.ico", program_icon()), ("child.ico", child_icon())):
        with open(os.path.join(here, name), "wb") as f:
            f.write(ico_bytes(img))


if __name__ == "__main__":
    main()
