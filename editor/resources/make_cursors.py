#!/usr/bin/env python3
"""Draws the insertion cursors of the diagram windows and writes cursors.rc beside this script.

Every cursor is 32 x 32, monochrome with a transparent background, its hot spot at the tip of
the arrow in the top-left corner. Beside the arrow stands a small picture of what is being
inserted (a statement box, an if with its triangle, a loop, a case, ...), and a black bar
says where it goes:
  <base>a_cur   bar below the picture: inserted after the highlighted construct
  <base>b_cur   bar above the picture: inserted before it
  <base>_cur    the picture in a heavy frame, no bar: it replaces the highlighted placeholder
Run it again after changing a picture; the build takes the files as they are.
"""
import os
import struct

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "cursors")

# Pixel values: None transparent, 0 black, 1 white.
T, B, W = None, 0, 1


def blank():
    return [[T] * SIZE for _ in range(SIZE)]


def put(img, x, y, v):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = v


def hline(img, x0, x1, y, v=B):
    for x in range(x0, x1 + 1):
        put(img, x, y, v)


def vline(img, x, y0, y1, v=B):
    for y in range(y0, y1 + 1):
        put(img, x, y, v)


def line(img, x0, y0, x1, y1, v=B):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        put(img, round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), v)


def fill(img, x0, y0, x1, y1, v):
    for y in range(y0, y1 + 1):
        hline(img, x0, x1, y, v)


def box(img, x0, y0, x1, y1):
    """A white box with a black frame."""
    fill(img, x0, y0, x1, y1, W)
    hline(img, x0, x1, y0)
    hline(img, x0, x1, y1)
    vline(img, x0, y0, y1)
    vline(img, x1, y0, y1)


# A 3 x 5 font for the few letters the condition cursors show.
FONT = {
    "&": ["010", "101", "010", "101", "011"],
    "|": ["010", "010", "010", "010", "010"],
    "^": ["010", "101", "000", "000", "000"],
    "!": ["010", "010", "010", "000", "010"],
    "?": ["110", "001", "010", "000", "010"],
    "+": ["000", "010", "111", "010", "000"],
}


def letter(img, ch, x, y, scale=2):
    for row, bits in enumerate(FONT[ch]):
        for col, bit in enumerate(bits):
            if bit == "1":
                fill(img, x + col * scale, y + row * scale, x + col * scale + scale - 1,
                     y + row * scale + scale - 1, B)


ARROW = [
    "B",
    "BB",
    "BWB",
    "BWWB",
    "BWWWB",
    "BWWWWB",
    "BWWWWWB",
    "BWWWWWWB",
    "BWWWBBBB",
    "BWBWWB",
    "BB BWWB",
    "B   BWWB",
    "     BB",
]


def arrow(img):
    """The pointer: black outline, white inside, tip at (0, 0)."""
    for y, row in enumerate(ARROW):
        for x, ch in enumerate(row):
            if ch != " ":
                put(img, x, y, B if ch == "B" else W)


# --- The pictures: each draws into the square (x0, y0) .. (x0 + 15, y0 + 15). -------------

def p_rect(img, x, y):
    box(img, x, y + 3, x + 15, y + 12)
    hline(img, x + 3, x + 11, y + 7)


def p_if(img, x, y):
    box(img, x, y, x + 15, y + 15)
    line(img, x, y, x + 7, y + 8)
    line(img, x + 15, y, x + 8, y + 8)
    hline(img, x, x + 15, y + 8)
    vline(img, x + 7, y + 8, y + 15)


def p_altif(img, x, y):
    box(img, x, y, x + 15, y + 15)
    line(img, x, y, x + 15, y + 7)
    hline(img, x, x + 15, y + 7)
    hline(img, x + 4, x + 15, y + 11)
    vline(img, x + 4, y + 7, y + 15)


def p_while(img, x, y):
    box(img, x, y, x + 15, y + 15)
    box(img, x + 4, y + 5, x + 15, y + 15)


def p_repeat(img, x, y):
    box(img, x, y, x + 15, y + 15)
    box(img, x + 4, y, x + 15, y + 10)


def p_case(img, x, y):
    box(img, x, y, x + 15, y + 15)
    line(img, x, y, x + 11, y + 6)
    line(img, x + 15, y, x + 11, y + 6)
    hline(img, x, x + 15, y + 6)
    vline(img, x + 5, y + 6, y + 15)
    vline(img, x + 10, y + 6, y + 15)


def p_case_br(img, x, y):
    box(img, x, y + 1, x + 15, y + 14)
    hline(img, x, x + 15, y + 6)
    vline(img, x + 4, y + 6, y + 14)
    hline(img, x + 2, x + 6, y + 3)


def p_cycle(img, x, y):
    box(img, x, y, x + 15, y + 15)
    box(img, x + 4, y + 4, x + 15, y + 11)


def p_cycle_ex(img, x, y):
    box(img, x, y + 3, x + 15, y + 12)
    line(img, x + 5, y + 3, x + 1, y + 7)
    line(img, x + 1, y + 8, x + 5, y + 12)


def p_block(img, x, y):
    box(img, x, y, x + 15, y + 15)
    fill(img, x + 1, y + 1, x + 14, y + 3, B)
    box(img, x + 4, y + 4, x + 15, y + 12)


def p_call(img, x, y):
    box(img, x, y + 3, x + 15, y + 12)
    vline(img, x + 3, y + 3, y + 12)
    vline(img, x + 12, y + 3, y + 12)


def p_leave(img, x, y):
    box(img, x, y + 3, x + 15, y + 12)
    line(img, x + 6, y + 3, x + 1, y + 7)
    line(img, x + 1, y + 8, x + 6, y + 12)
    hline(img, x + 8, x + 13, y + 7)


def p_cobprog(img, x, y):
    box(img, x, y, x + 15, y + 15)
    fill(img, x + 1, y + 1, x + 14, y + 2, B)
    fill(img, x + 1, y + 13, x + 14, y + 14, B)


def p_jmprest(img, x, y):
    box(img, x, y + 3, x + 15, y + 12)
    line(img, x + 12, y + 6, x + 4, y + 6)
    line(img, x + 4, y + 6, x + 6, y + 4)
    line(img, x + 4, y + 6, x + 6, y + 8)
    vline(img, x + 12, y + 6, y + 10)


def with_letter(ch):
    def draw(img, x, y):
        box(img, x, y, x + 15, y + 15)
        letter(img, ch, x + 5, y + 3)
    return draw


def p_entry(img, x, y):
    box(img, x + 4, y + 2, x + 15, y + 13)
    hline(img, x, x + 9, y + 7)
    line(img, x + 9, y + 7, x + 6, y + 4)
    line(img, x + 9, y + 7, x + 6, y + 10)


def p_except(img, x, y):
    p_if(img, x, y)
    letter(img, "!", x + 2, y + 9, 1)


def p_aexcept(img, x, y):
    p_altif(img, x, y)
    letter(img, "!", x + 1, y + 9, 1)


def p_bst(img, x, y):
    box(img, x + 2, y, x + 13, y + 15)
    line(img, x + 9, y, x + 13, y + 4)
    hline(img, x + 5, x + 10, y + 7)
    hline(img, x + 5, x + 10, y + 10)


def p_copy(img, x, y):
    box(img, x, y + 1, x + 10, y + 9)
    box(img, x + 5, y + 6, x + 15, y + 14)
    letter(img, "+", x + 8, y + 7, 1)


def p_move(img, x, y):
    box(img, x, y, x + 15, y + 15)
    hline(img, x + 3, x + 12, y + 7)
    vline(img, x + 7, y + 3, y + 12)
    for d in (1, 2):
        put(img, x + 3 + d, y + 7 - d, B); put(img, x + 3 + d, y + 7 + d, B)
        put(img, x + 12 - d, y + 7 - d, B); put(img, x + 12 - d, y + 7 + d, B)
        put(img, x + 7 - d, y + 3 + d, B); put(img, x + 7 + d, y + 3 + d, B)
        put(img, x + 7 - d, y + 12 - d, B); put(img, x + 7 + d, y + 12 - d, B)


def p_clip(img, x, y):
    box(img, x + 1, y + 2, x + 14, y + 15)
    fill(img, x + 5, y, x + 10, y + 3, B)
    hline(img, x + 4, x + 11, y + 8)
    hline(img, x + 4, x + 11, y + 11)


PICTURES = {
    "copy": p_copy, "move": p_move, "clip": p_clip, "rect": p_rect, "altif": p_altif,
    "if": p_if, "while": p_while, "repeat": p_repeat, "case": p_case, "case_br": p_case_br,
    "cycle": p_cycle, "cycle_ex": p_cycle_ex, "block": p_block, "call": p_call,
    "leave": p_leave, "cobprog": p_cobprog, "jmprest": p_jmprest, "frage": with_letter("?"),
    "and": with_letter("&"), "or": with_letter("|"), "xor": with_letter("^"),
    "not": with_letter("!"), "entry": p_entry, "aexcept": p_aexcept, "except": p_except,
    "bst": p_bst,
}


def cursor_image(base, variant):
    img = blank()
    arrow(img)
    draw = PICTURES[base]
    x0 = 14
    if variant == "a":      # after: the picture, then the bar under it
        draw(img, x0, 8)
        fill(img, 11, 27, 31, 29, B)
        for i in range(3):
            hline(img, 24 - i, 24 + i, 24 + i)
    elif variant == "b":    # before: the bar, then the picture under it
        fill(img, 11, 10, 31, 12, B)
        for i in range(3):
            hline(img, 24 - i, 24 + i, 15 - i)
        draw(img, x0, 16)
    else:                   # replace: the picture in a heavy frame
        fill(img, x0 - 2, 10, x0 + 17, 29, B)
        fill(img, x0 - 1, 11, x0 + 16, 28, W)
        draw(img, x0, 12)
    return img


def cur_bytes(img, hot_x=0, hot_y=0):
    """A .cur file: one 32 x 32 monochrome image (XOR and AND masks, rows bottom-up)."""
    row_bytes = SIZE // 8
    xor_mask = bytearray()
    and_mask = bytearray()
    for y in range(SIZE - 1, -1, -1):
        xbits = abits = 0
        for x in range(SIZE):
            v = img[y][x]
            xbits = (xbits << 1) | (1 if v == W else 0)
            abits = (abits << 1) | (1 if v is T else 0)
        xor_mask += xbits.to_bytes(row_bytes, "big")
        and_mask += abits.to_bytes(row_bytes, "big")
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(xor_mask) + len(and_mask),
                         0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = header + palette + bytes(xor_mask) + bytes(and_mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    return directory + entry + image


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = [
        "// The insertion cursors of the diagram windows, named <base>_cur (replace),",
        "// <base>a_cur (insert after) and <base>b_cur (insert before). Made by make_cursors.py.",
        '#include "editor/resources/cursors_ids.h"',
        "",
    ]
    for base in PICTURES:
        for variant in ("", "a", "b"):
            name = f"{base}{variant}_cur"
            with open(os.path.join(OUT, name + ".cur"), "wb") as f:
                f.write(cur_bytes(cursor_image(base, variant)))
            lines.append(f'{name} CURSOR "editor/resources/cursors/{name}.cur"')
    with open(os.path.join(HERE, "cursors.rc"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
