#!/usr/bin/env python3
"""Reads an 8-bit RGB or RGBA PNG and prints: distinct colours, dark pixels, heading-blue pixels."""
import struct
import sys
import zlib


def pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, colour = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("unsupported PNG layout")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    previous = bytearray(stride)
    row_start = 0
    for _ in range(height):
        kind = raw[row_start]
        line = bytearray(raw[row_start + 1:row_start + 1 + stride])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        for i in range(0, stride, step):
            yield line[i], line[i + 1], line[i + 2]
        previous = line
        row_start += 1 + stride


def main():
    colours, dark, blue = set(), 0, 0
    for r, g, b in pixels(sys.argv[1]):
        colours.add((r, g, b))
        if r < 90 and g < 90 and b < 90:
            dark += 1
        if abs(r - 0x29) < 12 and abs(g - 0x51) < 12 and abs(b - 0x8C) < 12:
            blue += 1
    print(len(colours), dark, blue)


if __name__ == "__main__":
    try:
        main()
    except (OSError, ValueError, zlib.error) as problem:
        print("cannot read PNG:", problem)
        sys.exit(1)
