#!/usr/bin/env python3
"""Writes the 16-colour strip bitmaps of the toolbar drawing tests beside this script.

Each image is 16 x 15 pixels in the six colours the drawing maps to the system's button
colours; the tests look for the pixels of the shapes drawn here. The images, the colour
table and the BMP writer are those of the program's own strips (scripts/
make_toolbar_bitmaps.py); two files are then changed the way a malformed or unusual strip
would be. Run it again after a change and commit the bitmaps with it.
"""
import importlib.util
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def load_strip_writer():
    path = os.path.join(HERE, "..", "..", "..", "scripts", "make_toolbar_bitmaps.py")
    spec = importlib.util.spec_from_file_location("make_toolbar_bitmaps", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


strips = load_strip_writer()
BLACK, DARK, FACE, WHITE, BLUE, MAGENTA = (strips.K, strips.D, strips.L, strips.WH, strips.B,
                                           strips.M)
FILE_HEADER = 14  # "BM", file size, two reserved words, offset of the bits
INFO_HEADER = 40


def image(*blocks):
    """A face-coloured image with filled blocks (colour, x0, y0, x1, y1), ends inclusive."""
    img = strips.Image()
    for colour, x0, y0, x1, y1 in blocks:
        img.fill(x0, y0, x1, y1, colour)
    return img


def write(name, images):
    path = os.path.join(HERE, name)
    strips.write_bmp(path, images)
    with open(path, "rb") as f:
        return path, bytearray(f.read())


def with_two_colours(data):
    """The bitmap with a colour table of two entries (biClrUsed 2), black and white: the
    pixels, drawn in black and white only, are renumbered 0 and 1."""
    offset = struct.unpack_from("<I", data, 10)[0]
    bits = data[offset:]
    assert all((b >> 4) in (BLACK, WHITE) and (b & 15) in (BLACK, WHITE) for b in bits)
    renumber = {BLACK: 0, WHITE: 1}
    bits = bytes((renumber[b >> 4] << 4) | renumber[b & 15] for b in bits)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0)
                     for r, g, b in (strips.PALETTE[BLACK], strips.PALETTE[WHITE]))
    info = bytearray(data[FILE_HEADER:FILE_HEADER + INFO_HEADER])
    struct.pack_into("<I", info, 32, 2)  # biClrUsed
    offset = FILE_HEADER + INFO_HEADER + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return head + bytes(info) + table + bits


def with_rows_claimed(data, rows):
    """The bitmap with a header that claims `rows` rows, more than the file holds."""
    struct.pack_into("<i", data, FILE_HEADER + 8, rows)  # biHeight
    return bytes(data)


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
# Black in the middle (columns 4..11), white at the sides.
TWO_COLOURS = [image((WHITE, 0, 0, 15, 14), (BLACK, 4, 0, 11, 14))]


def main():
    write("paint_strip_a.bmp", STRIP_A)
    write("paint_strip_b.bmp", STRIP_B)
    path, data = write("paint_two_colors.bmp", TWO_COLOURS)
    with open(path, "wb") as f:
        f.write(with_two_colours(data))
    # A header that claims ten times the rows the file holds.
    path, data = write("paint_truncated.bmp", [image((BLACK, 4, 3, 11, 10))])
    with open(path, "wb") as f:
        f.write(with_rows_claimed(data, 10 * strips.H))


if __name__ == "__main__":
    main()
