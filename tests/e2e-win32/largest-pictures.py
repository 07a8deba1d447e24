#!/usr/bin/env python3
"""Writes the largest picture of each format that the decode limit (256 MiB of decoded
pixels) lets through, each one red, small on disk:
  40001.png  8192 x 8192 RGBA (4 bytes a pixel: exactly the limit)
  40002.jpg  9472 x 9446 greyscale, shown as 24-bit rows (3 bytes a pixel), from cjpeg
  40003.bmp  9472 x 9446 at 1 bit a pixel, shown as 24-bit rows
  40004.pcx  16384 x 16384 at 8 bits a pixel (1 byte a pixel: exactly the limit)
  40005.gif  a 16384 x 16384 screen (its canvas 1 byte a pixel) around a 1 x 1 image
  largest-pictures.py FOLDER"""
import struct
import subprocess
import sys
import zlib

LIMIT = 256 * 1024 * 1024


def png(path, side):
    assert side * side * 4 <= LIMIT
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\x00" + b"\xff\x00\x00\xff" * side
    packer = zlib.compressobj(9)
    parts = [packer.compress(row) for _ in range(side)] + [packer.flush()]
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", b"".join(parts)))
        out.write(chunk(b"IEND", b""))


def jpeg(path, width, height):
    assert width * height * 3 <= LIMIT
    with open(path, "wb") as out:
        coder = subprocess.Popen(["cjpeg", "-grayscale", "-quality", "50"], stdin=subprocess.PIPE, stdout=out)
        coder.stdin.write(b"P5 %d %d 255\n" % (width, height))
        row = b"\x4c" * width  # the grey of pure red
        for _ in range(height):
            coder.stdin.write(row)
        coder.stdin.close()
        assert coder.wait() == 0


def bmp(path, width, height):
    assert width * height * 3 <= LIMIT
    stride = (width + 31) // 32 * 4
    pixels = stride * height
    header = b"BM" + struct.pack("<IHHI", 14 + 40 + 8 + pixels, 0, 0, 14 + 40 + 8)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, pixels, 2835, 2835, 2, 0)
    palette = b"\x00\x00\x00\x00" + b"\x00\x00\xff\x00"  # blue, green, red, 0: black, red
    with open(path, "wb") as out:
        out.write(header + info + palette)
        row = b"\xff" * stride
        for _ in range(height):
            out.write(row)


def pcx(path, side):
    assert side * side <= LIMIT
    header = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, side - 1, side - 1, 72, 72)
    header += b"\x00" * 48 + struct.pack("<BBHH", 0, 1, side, 1) + b"\x00" * 58
    assert len(header) == 128
    runs, rest = divmod(side, 63)
    row = b"\xff\x01" * runs + (bytes([0xC0 | rest, 1]) if rest else b"")
    palette = b"\x00\x00\x00" + b"\xff\x00\x00" + b"\x00\x00\x00" * 254
    with open(path, "wb") as out:
        out.write(header)
        out.write(row * side)
        out.write(b"\x0c" + palette)


def gif(path, side):
    assert side * side <= LIMIT
    screen = b"GIF89a" + struct.pack("<HHBBB", side, side, 0x80, 0, 0) + b"\xff\x00\x00" + b"\x00\x00\x00"
    # One image, 1 x 1 at the corner, colour 0: clear (2), 0, end (3) in 3-bit codes.
    image = b"," + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00"
    with open(path, "wb") as out:
        out.write(screen + image + b";")


def main():
    folder = sys.argv[1]
    png(f"{folder}/40001.png", 8192)
    jpeg(f"{folder}/40002.jpg", 9472, 9446)
    bmp(f"{folder}/40003.bmp", 9472, 9446)
    pcx(f"{folder}/40004.pcx", 16384)
    gif(f"{folder}/40005.gif", 16384)


main()
