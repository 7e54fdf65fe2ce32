#!/usr/bin/env python3
"""Writes the seed pictures of fuzz_imageprobe into the folder given: a whole 3x2 PNG, and the marker
sequences of a baseline and a progressive JPEG up to their first scan (what the probe reads)."""
import os
import struct
import sys
import zlib

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height):
    rows = b"".join(b"\0" + bytes([200, 30, 30]) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body


def jpeg(frame_marker, width, height):
    jfif = segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
    quant = segment(0xDB, b"\0" + bytes([1] * 64))
    frame = segment(frame_marker, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\0")
    huffman = segment(0xC4, b"\0" + bytes([0, 1] + [0] * 14) + b"\0")
    scan = segment(0xDA, b"\x01\x01\0\0\x3f\0")
    return b"\xff\xd8" + jfif + quant + frame + huffman + scan + b"\0\0\xff\xd9"


with open(os.path.join(out, "small.png"), "wb") as f:
    f.write(png(3, 2))
with open(os.path.join(out, "baseline.jpg"), "wb") as f:
    f.write(jpeg(0xC0, 640, 480))
with open(os.path.join(out, "progressive.jpg"), "wb") as f:
    f.write(jpeg(0xC2, 4096, 4096))
