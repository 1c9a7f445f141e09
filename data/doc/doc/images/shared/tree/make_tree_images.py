#!/usr/bin/env python3
"""Draws the folder, file and parent-folder icons of the server's directory
listings and writes them as baseline JPEG files, with the standard library
only. Run it from anywhere; it writes beside itself."""

import math
import os
import struct

WHITE = (255, 255, 255)


def canvas(width, height):
    return [[WHITE for _ in range(width)] for _ in range(height)]


def fill(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def folder(width=17, height=14):
    img = canvas(width, height)
    edge, body, tab = (150, 110, 20), (246, 200, 80), (230, 178, 50)
    fill(img, 1, 1, 7, 3, edge)
    fill(img, 2, 2, 6, 3, tab)
    fill(img, 0, 3, width - 1, height - 1, edge)
    fill(img, 1, 4, width - 2, height - 2, body)
    fill(img, 1, 4, width - 2, 5, (252, 222, 130))
    return img


def page(width=14, height=17):
    img = canvas(width, height)
    edge, paper, text = (110, 110, 120), (252, 252, 252), (150, 160, 190)
    fill(img, 0, 0, width - 5, height - 1, edge)
    fill(img, 0, 4, width - 1, height - 1, edge)
    fill(img, 1, 1, width - 6, height - 2, paper)
    fill(img, 1, 5, width - 2, height - 2, paper)
    for i in range(4):  # the folded corner
        img[i][width - 5 + i] = edge
        fill(img, width - 5, i + 1, width - 5 + i, i + 1, (215, 215, 222))
    for y in range(7, height - 2, 2):
        fill(img, 3, y, width - 4, y, text)
    return img


def parent(width=15, height=13):
    img = canvas(width, height)
    edge, body, arrow = (150, 110, 20), (246, 200, 80), (32, 56, 112)
    fill(img, 0, 3, width - 1, height - 1, edge)
    fill(img, 1, 4, width - 2, height - 2, body)
    fill(img, 1, 1, 6, 3, edge)
    centre = width // 2
    for row in range(4):  # arrow head pointing up
        fill(img, centre - row, 4 + row, centre + row, 4 + row, arrow)
    fill(img, centre - 1, 8, centre + 1, height - 3, arrow)
    return img


def zigzag():
    order = []
    for s in range(15):
        rows = range(min(s, 7), max(0, s - 7) - 1, -1) if s % 2 == 0 else range(max(0, s - 7), min(s, 7) + 1)
        order.extend((r, s - r) for r in rows)
    return order


ZIGZAG = zigzag()
QUANT = 2  # one flat table; fine detail matters more than size for icons this small
# Fixed-length codes are a valid Huffman table: 4 bits for the 12 DC
# categories, 8 bits for the 162 AC symbols, none of them all ones.
DC_SYMBOLS = list(range(12))
AC_SYMBOLS = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]
DC_CODES = {s: (i, 4) for i, s in enumerate(DC_SYMBOLS)}
AC_CODES = {s: (i, 8) for i, s in enumerate(AC_SYMBOLS)}
COS = [[math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)] for u in range(8)]


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc = self.count = 0

    def flush(self):
        while self.count:
            self.put(1, 1)


def category(value):
    return abs(value).bit_length()


def amplitude(value, size):
    return value if value >= 0 else value + (1 << size) - 1


def encode_block(bits, block, previous_dc):
    coefficients = []
    for v in range(8):
        for u in range(8):
            cu = 1 / math.sqrt(2) if u == 0 else 1.0
            cv = 1 / math.sqrt(2) if v == 0 else 1.0
            total = sum(block[y][x] * COS[u][x] * COS[v][y] for y in range(8) for x in range(8))
            coefficients.append(((v, u), 0.25 * cu * cv * total))
    table = dict(coefficients)
    zz = [max(-1023, min(1023, int(round(table[pos] / QUANT)))) for pos in ZIGZAG]
    diff = zz[0] - previous_dc
    size = category(diff)
    bits.put(*DC_CODES[size])
    if size:
        bits.put(amplitude(diff, size), size)
    run = 0
    last = max((i for i in range(1, 64) if zz[i]), default=0)
    for i in range(1, last + 1):
        if zz[i] == 0:
            run += 1
            continue
        while run > 15:
            bits.put(*AC_CODES[0xF0])
            run -= 16
        size = category(zz[i])
        bits.put(*AC_CODES[(run << 4) | size])
        bits.put(amplitude(zz[i], size), size)
        run = 0
    if last < 63:
        bits.put(*AC_CODES[0x00])
    return zz[0]


def segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def huffman_table(table_class, symbols, length):
    counts = [0] * 16
    counts[length - 1] = len(symbols)
    return bytes([table_class]) + bytes(counts) + bytes(symbols)


def jpeg(img):
    height, width = len(img), len(img[0])
    planes = [[[0.0] * width for _ in range(height)] for _ in range(3)]
    for y in range(height):
        for x in range(width):
            r, g, b = img[y][x]
            planes[0][y][x] = 0.299 * r + 0.587 * g + 0.114 * b
            planes[1][y][x] = -0.1687 * r - 0.3313 * g + 0.5 * b + 128
            planes[2][y][x] = 0.5 * r - 0.4187 * g - 0.0813 * b + 128
    bits = Bits()
    previous = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for c in range(3):
                block = [[planes[c][min(by + y, height - 1)][min(bx + x, width - 1)] - 128
                          for x in range(8)] for y in range(8)]
                previous[c] = encode_block(bits, block, previous[c])
    bits.flush()
    out = b"\xFF\xD8"
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xDB, bytes([0]) + bytes([QUANT] * 64))
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) +
                   b"".join(bytes([c + 1, 0x11, 0]) for c in range(3)))
    out += segment(0xC4, huffman_table(0x00, DC_SYMBOLS, 4) + huffman_table(0x10, AC_SYMBOLS, 8))
    out += segment(0xDA, bytes([3]) + b"".join(bytes([c + 1, 0x00]) for c in range(3)) +
                   bytes([0, 63, 0]))
    return out + bytes(bits.out) + b"\xFF\xD9"


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, img in (("folder.jpg", folder()), ("file.jpg", page()), ("up1.jpg", parent())):
        with open(os.path.join(here, name), "wb") as f:
            f.write(jpeg(img))
