#!/usr/bin/env python3
"""Writes the 16-colour strip bitmaps of the toolbar drawing tests beside this script.

Each image is 16 x 15 pixels in the six colours the drawing maps to the system's button
colours; the tests look for the pixels of the shapes drawn here. Run it again after a change
and commit the bitmaps with it.
"""
import os
import struct

# The standard 16-colour table (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (128, 128, 128),
    (192, 192, 192), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK, FACE, WHITE, BLUE, MAGENTA = 0, 7, 8, 15, 12, 13
W, H = 16, 15


def image(*blocks):
    """A face-coloured image with filled blocks (colour, x0, y0, x1, y1), ends inclusive."""
    pixels = [[FACE] * W for _ in range(H)]
    for colour, x0, y0, x1, y1 in blocks:
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                pixels[y][x] = colour
    return pixels


def bmp(images, palette=PALETTE, colors_used=0, rows_claimed=None):
    """A 4-bit BMP file of the images side by side; rows_claimed overstates the height."""
    width = W * len(images)
    stride = (width * 4 + 31) // 32 * 4
    rows = []
    for y in range(H - 1, -1, -1):  # bottom-up
        line = []
        for img in images:
            line.extend(img[y])
        data = bytearray()
        for x in range(0, width, 2):
            data.append((line[x] << 4) | line[x + 1])
        data.extend(b"\0" * (stride - len(data)))
        rows.append(bytes(data))
    bits = b"".join(rows)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    height = rows_claimed if rows_claimed else H
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, 0, 2835, 2835,
                       colors_used, 0)
    offset = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return head + info + table + bits


# Strip A, image 0: a black square (4..11, 3..10), a dark grey block (13..14, 1..2), a white
# block (1..2, 1..2), a blue block (1..2, 12..13) and a magenta block (13..14, 12..13).
# Image 1: a black bar (2..13, 7..8).
STRIP_A = [
    image((BLACK, 4, 3, 11, 10), (DARK, 13, 1, 14, 2), (WHITE, 1, 1, 2, 2),
          (BLUE, 1, 12, 2, 13), (MAGENTA, 13, 12, 14, 13)),
    image((BLACK, 2, 7, 13, 8)),
]
# Strip B, image 0: a black column (7..8, 1..13); image 1: empty face.
STRIP_B = [image((BLACK, 7, 1, 8, 13)), image()]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    files = {
        "paint_strip_a.bmp": bmp(STRIP_A),
        "paint_strip_b.bmp": bmp(STRIP_B),
        # Two colour entries only (biClrUsed 2): index 0 black, index 1 white; pixels that
        # name the face (8) would lie outside the table, so this image uses 0 and 1 only.
        "paint_two_colors.bmp": bmp([[[0 if 4 <= x <= 11 else 1 for x in range(W)]
                                      for _ in range(H)]],
                                    palette=[(0, 0, 0), (255, 255, 255)], colors_used=2),
        # A header that claims ten times the rows the file holds.
        "paint_truncated.bmp": bmp([image((BLACK, 4, 3, 11, 10))], rows_claimed=10 * H),
    }
    for name, data in files.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
