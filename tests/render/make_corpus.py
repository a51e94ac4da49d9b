#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_png into corpus/: small PNGs of every colour type and depth,
interlaced and not, plus a few broken ones. Run from this folder; the output is committed."""
import os
import struct
import zlib

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def pack_row(samples, depth):
    if depth >= 8:
        fmt = ">" + ("B" if depth == 8 else "H") * len(samples)
        return struct.pack(fmt, *samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def png(width, height, depth, colour, pixel, interlace=False, extra=b""):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            xs = range(x0, width, dx)
            if not xs:
                continue
            samples = [v for x in xs for v in pixel(x, y)[:channels]]
            raw += b"\0" + pack_row(samples, depth)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlace else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(bytes(raw)))
            + chunk(b"IEND", b""))


def main():
    os.makedirs("corpus", exist_ok=True)
    seeds = {
        "rgba8.png": png(5, 4, 8, 6, lambda x, y: (x * 50, y * 60, 90, 255 - x * 40)),
        "rgba8_interlaced.png": png(9, 9, 8, 6, lambda x, y: (x * 28, y * 28, 7, 200), interlace=True),
        "rgb16.png": png(3, 3, 16, 2, lambda x, y: (x * 20000, y * 20000, 65535)),
        "grey1.png": png(11, 2, 1, 0, lambda x, y: ((x + y) & 1,)),
        "grey4_interlaced.png": png(6, 5, 4, 0, lambda x, y: ((x * 3 + y) & 15,), interlace=True),
        "grey_alpha8.png": png(4, 4, 8, 4, lambda x, y: (x * 60, y * 60)),
        "palette_trns.png": png(4, 2, 2, 3, lambda x, y: ((x + y) & 3,),
                                extra=chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9]))
                                + chunk(b"tRNS", bytes([255, 128, 0]))),
        "grey_trns.png": png(3, 1, 8, 0, lambda x, y: (x * 100,), extra=chunk(b"tRNS", struct.pack(">H", 100))),
        "text_chunk.png": png(2, 2, 8, 2, lambda x, y: (1, 2, 3), extra=chunk(b"tEXt", b"Title\0memo page")),
    }
    good = seeds["rgba8.png"]
    seeds["truncated.png"] = good[: len(good) // 2]
    seeds["bad_crc.png"] = good[:-20] + bytes([good[-20] ^ 0x5A]) + good[-19:]
    tiny = png(1, 1, 8, 6, lambda x, y: (0, 0, 0, 0))
    seeds["huge_header.png"] = tiny[:8] + chunk(b"IHDR", struct.pack(">IIBBBBB", 60000, 60000, 8, 6, 0, 0, 0)) + tiny[33:]
    for name, data in seeds.items():
        with open(os.path.join("corpus", name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
