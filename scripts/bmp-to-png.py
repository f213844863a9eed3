#!/usr/bin/env python3
"""Converts uncompressed 24- or 32-bit BMP files to PNG, with the standard library alone.

Usage: bmp-to-png.py picture.bmp [more.bmp ...] [--scale N]
Each PNG is written beside its BMP; --scale N enlarges every pixel to N x N.
"""
import struct
import sys
import zlib


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if compression != 0 or bits not in (24, 32):
        raise ValueError(f"{path}: only uncompressed 24- and 32-bit BMP files are read")
    step = bits // 8
    row_bytes = (width * step + 3) & ~3
    top_down = height < 0
    height = abs(height)
    rows = []
    for y in range(height):
        source = y if top_down else height - 1 - y
        start = offset + source * row_bytes
        row = bytearray()
        for x in range(width):
            b, g, r = data[start + x * step:start + x * step + 3]
            row += bytes((r, g, b))
        rows.append(bytes(row))
    return width, height, rows


def scale_rows(width, rows, factor):
    scaled = []
    for row in rows:
        wide = bytearray()
        for x in range(width):
            wide += row[x * 3:x * 3 + 3] * factor
        scaled.extend([bytes(wide)] * factor)
    return width * factor, scaled


def write_png(path, width, rows):
    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main(arguments):
    factor = 1
    paths = []
    i = 0
    while i < len(arguments):
        if arguments[i] == "--scale":
            factor = int(arguments[i + 1])
            i += 2
        else:
            paths.append(arguments[i])
            i += 1
    if not paths or factor < 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for path in paths:
        width, _, rows = read_bmp(path)
        if factor > 1:
            width, rows = scale_rows(width, rows, factor)
        target = (path[:-4] if path.lower().endswith(".bmp") else path) + ".png"
        write_png(target, width, rows)
        print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
