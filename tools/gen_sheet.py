#!/usr/bin/env python3
"""Writes the frame list (plist, format 2) of a sprite-frame sheet from its atlas SVG. Each frame is a nested
<svg> viewport, a direct child of the root, whose id is the frame name and whose x, y, width and height give
its place on the sheet in design units; the sheet is rendered at `--scale` pixels per unit, so the plist
gives pixels. One source holds both the pictures and their places: they cannot drift apart.

usage: gen_sheet.py --svg NAME.svg --picture NAME.png --scale 2 --out NAME.plist
Exits with a one-line reason when a frame lacks a number, leaves the sheet or overlaps another.
"""
import argparse
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def frames_of(root):
    frames = []
    for child in root:
        if child.tag != SVG + "svg" or "id" not in child.attrib:
            continue
        name = child.attrib["id"]
        try:
            x, y, w, h = (float(child.attrib[k]) for k in ("x", "y", "width", "height"))
        except (KeyError, ValueError):
            raise SystemExit(f"gen_sheet.py: frame {name} needs numeric x, y, width and height")
        frames.append((name, x, y, w, h))
    return frames


def check(frames, sheet_w, sheet_h):
    for i, (name, x, y, w, h) in enumerate(frames):
        if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > sheet_w or y + h > sheet_h:
            raise SystemExit(f"gen_sheet.py: frame {name} lies outside the {sheet_w:g}x{sheet_h:g} sheet")
        for other, ox, oy, ow, oh in frames[i + 1:]:
            if x < ox + ow and ox < x + w and y < oy + oh and oy < y + h:
                raise SystemExit(f"gen_sheet.py: frames {name} and {other} overlap")


def plist(frames, picture, scale, sheet_w, sheet_h):
    def px(v):
        return f"{v * scale:g}"

    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>", "    <key>frames</key>", "    <dict>"]
    for name, x, y, w, h in sorted(frames):
        lines += [
            f"        <key>{name}</key>",
            "        <dict>",
            f"            <key>frame</key><string>{{{{{px(x)},{px(y)}}},{{{px(w)},{px(h)}}}}}</string>",
            "            <key>offset</key><string>{0,0}</string>",
            "            <key>rotated</key><false/>",
            f"            <key>sourceSize</key><string>{{{px(w)},{px(h)}}}</string>",
            "        </dict>",
        ]
    lines += ["    </dict>", "    <key>metadata</key>", "    <dict>",
              "        <key>format</key><integer>2</integer>",
              f"        <key>textureFileName</key><string>{picture}</string>",
              f"        <key>size</key><string>{{{px(sheet_w)},{px(sheet_h)}}}</string>",
              "    </dict>", "</dict>", "</plist>", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--svg", required=True)
    parser.add_argument("--picture", required=True)
    parser.add_argument("--scale", type=float, default=2)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    try:
        root = ET.parse(args.svg).getroot()
        sheet_w, sheet_h = float(root.attrib["width"]), float(root.attrib["height"])
    except (ET.ParseError, OSError, KeyError, ValueError) as error:
        raise SystemExit(f"gen_sheet.py: cannot read {args.svg}: {error}")
    frames = frames_of(root)
    if not frames:
        raise SystemExit(f"gen_sheet.py: {args.svg} has no frames")
    check(frames, sheet_w, sheet_h)
    text = plist(frames, args.picture, args.scale, sheet_w, sheet_h)
    with open(args.out, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    sys.exit(main())
