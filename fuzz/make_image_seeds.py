#!/usr/bin/env python3
"""Writes the seeds of the picture inspection fuzzer into fuzz/corpus/image_inspect/.

Small PNG files of every 8-bit colour type, plain and interlaced, with every row
filter, and JPEG marker skeletons (frame headers of several kinds, a JFIF segment) for
the marker walk.
"""

import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent / "corpus" / "image_inspect"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, color_type, interlaced):
    bpp = CHANNELS[color_type]
    pixels = bytes((i * 37 + 11) & 0xFF for i in range(width * height * bpp))
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    raw = bytearray()
    row_number = 0
    for x0, y0, dx, dy in passes:
        if x0 >= width:
            continue
        for y in range(y0, height, dy):
            raw.append(row_number % 5)  # every filter; the decoder undoes what it reads
            row_number += 1
            for x in range(x0, width, dx):
                at = (y * width + x) * bpp
                raw += pixels[at:at + bpp]
    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 1 if interlaced else 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    if color_type == 3:
        out += chunk(b"PLTE", bytes(range(48))) + chunk(b"tRNS", bytes([0, 128, 255]))
    return out + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")


def jpeg(marker, precision):
    jfif = b"\xFF\xE0\x00\x10JFIF\x00\x01\x02\x00\x00\x01\x00\x01\x00\x00"
    frame = bytes([0xFF, marker, 0, 11, precision, 0, 8, 0, 8, 1, 1, 0x11, 0])
    return b"\xFF\xD8" + jfif + frame + b"\xFF\xD9"


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for color_type in CHANNELS:
        for interlaced in (False, True):
            name = f"png_type{color_type}{'_adam7' if interlaced else ''}"
            (OUT / name).write_bytes(png(5, 3, color_type, interlaced))
    for marker, precision, name in [(0xC0, 8, "baseline"), (0xC2, 8, "progressive"), (0xC3, 8, "lossless"),
                                    (0xC1, 12, "twelve_bit"), (0xC5, 8, "hierarchical")]:
        (OUT / f"jpeg_{name}").write_bytes(jpeg(marker, precision))


if __name__ == "__main__":
    main()
