#!/usr/bin/env python3
"""Draws the button images of the toolbar and the toolbox as 16-colour BMPs.

app/resources/toolbar/toolbar.bmp   bitmap 27000: 31 images for the toolbar (496 x 15)
app/resources/toolbar/toolbox1.bmp  bitmap 27001: toolbox images 0-24   (400 x 15)
app/resources/toolbar/toolbox2.bmp  bitmap 27002: toolbox images 25-49  (400 x 15)
app/resources/toolbar/toolbox3.bmp  bitmap 27003: toolbox images 50-74  (400 x 15)

Every image is 16 x 15 pixels, image k at x = 16k. Only the six colours that the toolbar
library maps to the system's button colours are used: black (button text), dark grey
(shadow), light grey (face), white (highlight), blue (selection highlight) and magenta
(window background). Run it again after changing a picture; the build takes the BMPs as
they are.
"""
import os
import struct

W, H = 16, 15

# The standard 16-colour table; the pictures use only the six mapped entries.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (128, 128, 128),
    (192, 192, 192), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
K, D, L, B, M, WH = 0, 7, 8, 12, 13, 15  # black, dark grey, face, blue, magenta, white
MAPPED = {K, D, L, B, M, WH}

# A 3 x 5 font for the letters and digits some pictures carry.
FONT = {
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"], "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"], "F": ["111", "100", "110", "100", "100"],
    "H": ["101", "101", "111", "101", "101"], "I": ["111", "010", "010", "010", "111"],
    "K": ["101", "110", "100", "110", "101"], "L": ["100", "100", "100", "100", "111"],
    "N": ["101", "111", "111", "111", "101"], "O": ["010", "101", "101", "101", "010"],
    "P": ["110", "101", "110", "100", "100"], "R": ["110", "101", "110", "110", "101"],
    "S": ["011", "100", "010", "001", "110"], "T": ["111", "010", "010", "010", "010"],
    "U": ["101", "101", "101", "101", "111"], "V": ["101", "101", "101", "101", "010"],
    "X": ["101", "101", "010", "101", "101"], "Y": ["101", "101", "010", "010", "010"],
    "?": ["110", "001", "010", "000", "010"], "{": ["011", "010", "100", "010", "011"],
    "}": ["110", "010", "001", "010", "110"],
}


class Image:
    def __init__(self):
        self.px = [[L] * W for _ in range(H)]

    def dot(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def box(self, x0, y0, x1, y1, c):
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.dot(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(x0 + round((x1 - x0) * i / steps), y0 + round((y1 - y0) * i / steps), c)

    def text(self, x, y, s, c=K):
        for ch in s:
            for row, bits in enumerate(FONT[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.dot(x + col, y + row, c)
            x += 4

    def art(self, x, y, rows):
        """Pixels from strings: K black, D dark grey, W white, B blue, M magenta; '.' keeps."""
        codes = {"K": K, "D": D, "W": WH, "B": B, "M": M, "L": L}
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch in codes:
                    self.dot(x + dx, y + dy, codes[ch])


# --- Shared shapes -----------------------------------------------------------------------------

def page(img, x0=3, y0=1, x1=12, y1=13, fold=True):
    img.fill(x0, y0, x1, y1, WH)
    img.box(x0, y0, x1, y1, K)
    if fold:
        img.fill(x1 - 2, y0, x1, y0 + 2, L)
        img.line(x1 - 3, y0, x1, y0 + 3, K)
        img.vline(x1 - 3, y0, y0 + 3, K)
        img.hline(x1 - 3, x1, y0 + 3, K)


def block(img, x0, y0, x1, y1, c=WH):
    """A structure-diagram construct: a framed block."""
    img.fill(x0, y0, x1, y1, c)
    img.box(x0, y0, x1, y1, K)


def arrow_right(img, x0, x1, y, c=K):
    img.hline(x0, x1, y, c)
    img.line(x1 - 2, y - 2, x1, y, c)
    img.line(x1 - 2, y + 2, x1, y, c)


def arrow_up(img, x, y0, y1, c=K):
    """From y1 (bottom) up to y0."""
    img.vline(x, y0, y1, c)
    img.line(x - 2, y0 + 2, x, y0, c)
    img.line(x + 2, y0 + 2, x, y0, c)


def arrow_down(img, x, y0, y1, c=K):
    img.vline(x, y0, y1, c)
    img.line(x - 2, y1 - 2, x, y1, c)
    img.line(x + 2, y1 - 2, x, y1, c)


def scissors(img):
    img.art(3, 1, [
        "K.......K",
        ".K.....K.",
        "..K...K..",
        "...K.K...",
        "....K....",
        "...K.K...",
        "..KK.KK..",
        ".K..K..K.",
        ".K..K..K.",
        "..KK.KK..",
    ])


def two_pages(img):
    page(img, 1, 1, 8, 10, fold=False)
    page(img, 6, 4, 13, 13, fold=False)
    for y in (6, 8, 10):
        img.hline(8, 11, y, D)


def clipboard(img):
    img.fill(2, 2, 11, 13, D)
    img.box(2, 2, 11, 13, K)
    img.fill(5, 1, 8, 3, K)
    page(img, 7, 6, 14, 14, fold=False)
    for y in (8, 10, 12):
        img.hline(9, 12, y, D)


def undo_arrow(img):
    img.art(2, 3, [
        "...K.......",
        "..KK.......",
        ".KKKKKKK...",
        "KKKKKKKKK..",
        ".KKK....KK.",
        "..KK.....K.",
        "...K.....K.",
        ".........K.",
        "........K..",
    ])


def help_mark(img):
    img.art(4, 1, [
        "..KKKK..",
        ".KK..KK.",
        ".KK..KK.",
        ".....KK.",
        "....KK..",
        "...KK...",
        "...KK...",
        "........",
        "...KK...",
        "...KK...",
    ])


def pencil(img, x=2, y=1):
    img.art(x, y, [
        "........KK..",
        ".......KWWK.",
        "......KWWKK.",
        ".....KWWKK..",
        "....KWWKK...",
        "...KWWKK....",
        "..KWWKK.....",
        ".KKWKK......",
        ".KKKK.......",
        "KKK.........",
    ])


def magnifier(img):
    img.art(1, 1, [
        "..KKKK....",
        ".KWWWWK...",
        "KWWBWWWK..",
        "KWBWWWWK..",
        "KWWWWWWK..",
        "KWWWWWWK..",
        ".KWWWWK...",
        "..KKKKKK..",
        "......KKK.",
        ".......KKK",
        "........KK",
    ])


def ok_mark(img):
    img.art(2, 3, [
        "...........K",
        "..........KK",
        ".........KK.",
        "K.......KK..",
        "KK.....KK...",
        ".KK...KK....",
        "..KK.KK.....",
        "...KKK......",
        "....K.......",
    ])


def cancel_mark(img):
    for i in range(9):
        img.dot(3 + i, 3 + i, K)
        img.dot(4 + i, 3 + i, K)
        img.dot(11 - i, 3 + i, K)
        img.dot(12 - i, 3 + i, K)


# --- Toolbar images (bitmap 27000) ---------------------------------------------------------------

def tb_new(img):  # 0 New
    page(img)


def tb_open(img):  # 1 Open
    img.art(0, 2, [
        "..KKKK..........",
        ".KWWWWK.........",
        "KWWWWWWKKKKKKK..",
        "KWWWWWWWWWWWWK..",
        "KWWWWKKKKKKKKKKK",
        "KWWWKDDDDDDDDDK.",
        "KWWKDDDDDDDDDK..",
        "KWKDDDDDDDDDK...",
        "KKDDDDDDDDDK....",
        "KKKKKKKKKKK.....",
    ])


def tb_save(img):  # 2 Save
    img.fill(2, 1, 13, 13, K)
    img.fill(4, 2, 11, 6, WH)
    img.fill(5, 9, 10, 13, D)
    img.fill(8, 10, 9, 12, K)


def tb_print(img):  # 3 Print
    page(img, 4, 1, 11, 6, fold=False)
    img.fill(1, 6, 14, 11, D)
    img.box(1, 6, 14, 11, K)
    img.dot(12, 8, B)
    page(img, 4, 10, 11, 13, fold=False)


def tb_edit_text(img):  # 5 edit the text (in place, editor window, external editor)
    page(img, 1, 2, 11, 13, fold=False)
    for y in (5, 7, 9):
        img.hline(3, 7, y, D)
    pencil(img, 4, 1)


def tb_split(img):  # 22 Split
    block(img, 1, 1, 14, 5)
    block(img, 1, 9, 14, 13)
    arrow_up(img, 7, 1, 5)
    arrow_down(img, 7, 9, 13)


def tb_search(img):  # 7 Search/Replace
    magnifier(img)


def tb_continue_search(img):  # 28 Continue search
    magnifier(img)
    img.fill(11, 1, 15, 6, L)
    arrow_right(img, 10, 15, 3)


def tb_overwrite(img):  # 27 Overwrite (in place)
    img.text(1, 5, "OV")
    img.fill(9, 2, 10, 12, K)
    img.hline(8, 11, 2, K)
    img.hline(8, 11, 12, K)


def tb_delete(img):  # 21 Delete
    block(img, 3, 2, 12, 12)
    cancel_mark(img)


def tb_cut(img):  # 8 Cut
    scissors(img)


def tb_copy(img):  # 9 Copy
    two_pages(img)


def tb_paste(img):  # 10 Paste
    clipboard(img)


def tb_undo(img):  # 11 Undo
    undo_arrow(img)


def tb_refine(img):  # 12 Refine: the block opened into its own diagram
    block(img, 1, 1, 9, 7)
    block(img, 6, 7, 14, 13)
    img.hline(8, 12, 10, D)


def tb_push_down(img):  # 13 Push down
    block(img, 2, 9, 13, 13)
    arrow_down(img, 7, 1, 7, B)


def tb_pull_up(img):  # 14 Pull up
    block(img, 2, 1, 13, 5)
    arrow_up(img, 7, 7, 13, B)


def tb_view_down(img):  # 15 View down
    block(img, 1, 1, 14, 13, WH)
    arrow_down(img, 7, 3, 11)


def tb_view_up(img):  # 16 View up
    block(img, 1, 1, 14, 13, WH)
    arrow_up(img, 7, 3, 11)


def tb_view_top(img):  # 17 View top
    block(img, 1, 1, 14, 13, WH)
    img.hline(3, 12, 3, K)
    arrow_up(img, 7, 5, 11)


def tb_view_line(img):  # 18 View line
    block(img, 1, 1, 14, 13, WH)
    img.fill(3, 6, 12, 7, B)


def tb_help(img):  # 20 Help
    help_mark(img)


def tb_help_on_text(img):  # 29 Help on selected text
    help_mark(img)
    img.fill(0, 12, 15, 14, L)
    img.fill(1, 12, 14, 14, B)


def tb_ok(img):  # 25 OK (in place)
    ok_mark(img)


def tb_cancel(img):  # 26 Cancel (in place)
    cancel_mark(img)


def tb_select_all(img):  # 30 Select all
    img.fill(1, 3, 14, 11, B)
    img.text(3, 5, "AB", WH)


TOOLBAR = {
    0: tb_new, 1: tb_open, 2: tb_save, 3: tb_print, 5: tb_edit_text, 7: tb_search,
    8: tb_cut, 9: tb_copy, 10: tb_paste, 11: tb_undo, 12: tb_refine, 13: tb_push_down,
    14: tb_pull_up, 15: tb_view_down, 16: tb_view_up, 17: tb_view_top, 18: tb_view_line,
    20: tb_help, 21: tb_delete, 22: tb_split, 25: tb_ok, 26: tb_cancel, 27: tb_overwrite,
    28: tb_continue_search, 29: tb_help_on_text, 30: tb_select_all,
}

# --- Toolbox images (bitmaps 27001-27003, images 0-74) -------------------------------------------

def bx_quit_insert(img):  # 0 the arrow pointer: no construct chosen
    img.art(4, 1, [
        "K.......",
        "KK......",
        "KWK.....",
        "KWWK....",
        "KWWWK...",
        "KWWWWK..",
        "KWWWWWK.",
        "KWWWKKKK",
        "KWKWK...",
        "KK.KWK..",
        "K..KWK..",
        "....KWK.",
        "....KK..",
    ])


def bx_statement(img):  # 1 statement
    block(img, 1, 3, 14, 11)
    img.hline(4, 11, 7, D)


def bx_if(img):  # 5 if
    block(img, 1, 1, 14, 13)
    img.line(1, 1, 7, 6, K)
    img.line(14, 1, 8, 6, K)
    img.hline(1, 14, 6, K)
    img.vline(7, 6, 13, K)
    img.text(2, 8, "T")


def bx_switch(img):  # 10 switch
    block(img, 1, 1, 14, 13)
    img.line(1, 1, 11, 6, K)
    img.hline(1, 14, 6, K)
    img.vline(5, 6, 13, K)
    img.vline(10, 6, 13, K)


def bx_case(img):  # 11 case
    block(img, 3, 1, 12, 13)
    img.hline(3, 12, 4, K)
    img.text(4, 7, "C")


def bx_default(img):  # 13 default
    block(img, 3, 1, 12, 13)
    img.hline(3, 12, 4, K)
    img.text(4, 7, "D")


def bx_for(img):  # 18 for: a loop tested before, with a counter
    block(img, 1, 1, 14, 13)
    block(img, 5, 5, 14, 13, L)
    for x in (7, 9, 11):
        img.vline(x, 2, 3, K)


def bx_while(img):  # 15 while: condition at the top
    block(img, 1, 1, 14, 13)
    block(img, 5, 5, 14, 13, L)


def bx_do_while(img):  # 16 do while: condition at the bottom
    block(img, 1, 1, 14, 13)
    block(img, 5, 1, 14, 9, L)


def bx_break(img):  # 20 break
    block(img, 1, 3, 14, 11)
    img.line(1, 7, 5, 3, K)
    img.line(1, 7, 5, 11, K)
    arrow_right(img, 7, 13, 7)


def bx_continue(img):  # 49 continue
    block(img, 1, 3, 14, 11)
    arrow_up(img, 7, 5, 9)
    img.hline(7, 11, 9, K)


def bx_return(img):  # 26 return
    block(img, 1, 3, 14, 11)
    img.art(4, 5, [
        "..K....",
        ".KK....",
        "KKKKKK.",
        ".KK..K.",
        "..K..K.",
    ])


def bx_class(img):  # 58 class
    block(img, 1, 1, 14, 13)
    img.hline(1, 14, 5, K)
    img.text(3, 7, "CL")


def bx_access(letter):  # 59-61 private, public, protected
    def draw(img):
        block(img, 3, 2, 12, 12)
        img.text(6, 5, letter)
    return draw


def bx_function(img):  # 40 function
    block(img, 1, 1, 14, 13)
    img.vline(3, 1, 13, K)
    img.vline(12, 1, 13, K)
    img.text(6, 5, "F")


def bx_block(img):  # 62 block in braces
    img.text(2, 5, "{")
    img.text(11, 5, "}")
    block(img, 6, 4, 9, 10)


def bx_insert_file(img):  # 57 insert a file
    page(img, 2, 1, 11, 13)
    arrow_right(img, 7, 15, 9, B)


TOOLBOX = {
    0: bx_quit_insert, 1: bx_statement, 5: bx_if, 10: bx_switch, 11: bx_case,
    13: bx_default, 15: bx_while, 16: bx_do_while, 18: bx_for, 20: bx_break,
    26: bx_return, 40: bx_function, 49: bx_continue, 57: bx_insert_file, 58: bx_class,
    59: bx_access("V"), 60: bx_access("U"), 61: bx_access("O"), 62: bx_block,
}


def draw_strip(count, pictures, first=0):
    images = []
    for k in range(first, first + count):
        img = Image()
        if k in pictures:
            pictures[k](img)
        images.append(img)
    return images


def write_bmp(path, images):
    width = W * len(images)
    row_bytes = (width * 4 + 31) // 32 * 4
    rows = []
    for y in range(H - 1, -1, -1):  # bottom-up
        nibbles = []
        for img in images:
            for x in range(W):
                c = img.px[y][x]
                assert c in MAPPED, "only the six mapped colours"
                nibbles.append(c)
        data = bytearray()
        for i in range(0, len(nibbles), 2):
            hi = nibbles[i]
            lo = nibbles[i + 1] if i + 1 < len(nibbles) else 0
            data.append((hi << 4) | lo)
        data.extend(b"\0" * (row_bytes - len(data)))
        rows.append(bytes(data))
    bits = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, H, 1, 4, 0, len(bits), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette + bits)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "app", "resources", "toolbar")
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, "toolbar.bmp"), draw_strip(31, TOOLBAR))
    for n in range(3):
        write_bmp(os.path.join(out, "toolbox%d.bmp" % (n + 1)), draw_strip(25, TOOLBOX, 25 * n))


if __name__ == "__main__":
    main()
