#!/usr/bin/python3
"""Draws the circuit elements' pictures (64 x 32 pixels, 16 colours, BMP files): a dark frame around a
silver field with the element's symbol or caption and a terminal mark at the middle of each side edge,
16 pixels below the top. Writes them as C++ byte arrays into the headers the element tables include.

Run from the repository root: /usr/bin/python3 tools/bitmaps/component_bitmaps.py
"""
import struct

W, H = 64, 32
BLACK, GRAY, SILVER, WHITE = 0, 8, 7, 15
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]

FONT = {
    "B": ["1111.", "1...1", "1...1", "1111.", "1...1", "1...1", "1111."],
    "C": [".111.", "1...1", "1....", "1....", "1....", "1...1", ".111."],
    "E": ["11111", "1....", "1....", "1111.", "1....", "1....", "11111"],
    "G": [".111.", "1...1", "1....", "1.111", "1...1", "1...1", ".111."],
    "I": [".111.", "..1..", "..1..", "..1..", "..1..", "..1..", ".111."],
    "J": ["..111", "...1.", "...1.", "...1.", "...1.", "1..1.", ".11.."],
    "L": ["1....", "1....", "1....", "1....", "1....", "1....", "11111"],
    "O": [".111.", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."],
    "P": ["1111.", "1...1", "1...1", "1111.", "1....", "1....", "1...."],
    "S": [".1111", "1....", "1....", ".111.", "....1", "....1", "1111."],
    "T": ["11111", "..1..", "..1..", "..1..", "..1..", "..1..", "..1.."],
    "U": ["1...1", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."],
    "V": ["1...1", "1...1", "1...1", "1...1", "1...1", ".1.1.", "..1.."],
    "W": ["1...1", "1...1", "1...1", "1.1.1", "1.1.1", "1.1.1", ".1.1."],
    "a": [".....", ".....", ".111.", "....1", ".1111", "1...1", ".1111"],
    "c": [".....", ".....", ".111.", "1....", "1....", "1...1", ".111."],
    "d": ["....1", "....1", ".1111", "1...1", "1...1", "1...1", ".1111"],
    "e": [".....", ".....", ".111.", "1...1", "11111", "1....", ".111."],
    "f": ["..11.", ".1..1", ".1...", "111..", ".1...", ".1...", ".1..."],
    "g": [".....", ".1111", "1...1", "1...1", ".1111", "....1", ".111."],
    "h": ["1....", "1....", "1.11.", "11..1", "1...1", "1...1", "1...1"],
    "i": ["..1..", ".....", ".11..", "..1..", "..1..", "..1..", ".111."],
    "n": [".....", ".....", "1.11.", "11..1", "1...1", "1...1", "1...1"],
    "o": [".....", ".....", ".111.", "1...1", "1...1", "1...1", ".111."],
    "p": [".....", "1111.", "1...1", "1...1", "1111.", "1....", "1...."],
    "r": [".....", ".....", "1.11.", "11..1", "1....", "1....", "1...."],
    "s": [".....", ".....", ".1111", "1....", ".111.", "....1", "1111."],
    "t": [".1...", ".1...", "111..", ".1...", ".1...", ".1..1", "..11."],
    "u": [".....", ".....", "1...1", "1...1", "1...1", "1..11", ".11.1"],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def frame():
    px = [[SILVER] * W for _ in range(H)]
    for x in range(W):
        px[0][x] = px[H - 1][x] = GRAY
    for y in range(H):
        px[y][0] = px[y][W - 1] = GRAY
    for x in list(range(0, 5)) + list(range(W - 5, W)):  # terminals, 16 pixels below the top
        px[16][x] = BLACK
    return px


def text(px, s, y):
    width = len(s) * 6 - 1
    x0 = (W - width) // 2
    for i, ch in enumerate(s):
        for r, row in enumerate(FONT[ch]):
            for c, bit in enumerate(row):
                if bit == "1":
                    px[y + r][x0 + i * 6 + c] = BLACK


def leads(px, x1, x2):
    for x in list(range(5, x1)) + list(range(x2, W - 5)):
        px[16][x] = BLACK


def line(px, x0, y0, x1, y1):
    steps = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(steps + 1):
        px[round(y0 + (y1 - y0) * i / steps)][round(x0 + (x1 - x0) * i / steps)] = BLACK


def resistor(px):
    leads(px, 14, 50)
    points = [(14, 16), (17, 10), (23, 22), (29, 10), (35, 22), (41, 10), (47, 22), (50, 16)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        line(px, x0, y0, x1, y1)


def capacitor(px):
    leads(px, 29, 35)
    for y in range(8, 25):
        px[y][29] = px[y][30] = px[y][34] = px[y][35] = BLACK


def caption(*lines):
    def draw(px):
        if len(lines) == 1:
            text(px, lines[0], 12)
        else:
            text(px, lines[0], 6)
            text(px, lines[1], 19)
    return draw


def bmp(px):
    rows = b""
    for y in reversed(range(H)):
        row = px[y]
        rows += bytes((row[x] << 4) | row[x + 1] for x in range(0, W, 2))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + palette + rows


def write(path, comment, pictures):
    out = ["// " + comment, "// Written by tools/bitmaps/component_bitmaps.py; do not edit.", "#pragma once", ""]
    for ident, draw in pictures:
        px = frame()
        draw(px)
        data = bmp(px)
        out.append("alignas(4) static const unsigned char Bitmap%d[%d] = {" % (ident, len(data)))
        for i in range(0, len(data), 24):
            out.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 24]) + ",")
        out.append("};")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    write("analysis/circuit/StandardBitmaps.h", "Pictures of the built-in circuit elements.",
          [(209, caption("W")), (210, caption("Tanh")), (211, capacitor), (212, caption("CPE")),
           (213, caption("Ger")), (214, caption("Ind")), (215, caption("Coth")), (216, resistor)])
    write("components/userdefined/UserDefinedBitmaps.h", "Pictures of the user-defined elements.",
          [(104, caption("Jonscher")), (106, caption("Voight")), (107, resistor)])
    write("components/transmissionlines/TransmissionLineBitmaps.h", "Pictures of the transmission-line elements.",
          [(101, caption("BTO", "open end")), (102, caption("BTS", "short end")), (103, caption("UTL", "unified"))])


if __name__ == "__main__":
    main()
