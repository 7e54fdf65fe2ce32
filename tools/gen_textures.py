#!/usr/bin/env python3
"""Writes the SVG sources of the pictures that share one template: the sub-mode buttons (from a table) and
the digit badges littleNum_N. The resource build renders them like the hand-written SVGs.

usage: gen_textures.py --table submode_buttons.tsv --out DIR [--list]
--list prints the names of the SVGs it would write and writes nothing. A file whose content is unchanged
is not rewritten, so the build re-renders only pictures whose source really changed.
"""
import argparse
import os
import sys
from xml.sax.saxutils import escape

LATIN_FONT = "Source Sans Pro"
CJK_FONT = "Noto Sans CJK SC"
ACCENT = "#EA690A"  # the studio orange of the page bar

BUTTON_SIZE = 128   # design units; the sub-mode arcs leave about 140 between button centres
BADGE_SIZE = 48     # design units; drawn at the lower right of a mode cell
BADGE_DIGITS = range(10)

# Advance widths of Source Sans Pro Bold in em, rounded up, for fitting a label into the button.
_NARROW = {" ": 0.21, "-": 0.33, '"': 0.45, "I": 0.29, "J": 0.45, "1": 0.53}
_WIDE = {"M": 0.85, "W": 0.88}


def label_width_em(text, cjk):
    if cjk:
        return sum(1.0 if ord(ch) > 0x7F else 0.55 for ch in text)
    return sum(_NARROW.get(ch, _WIDE.get(ch, 0.62)) for ch in text)


def svg_document(size, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}">\n{body}</svg>\n')


def text_element(text, cx, cy, max_width, max_size, cjk):
    size = min(max_size, max_width / label_width_em(text, cjk))
    # Centre the glyphs' visible height: cap height is about 0.66 em for the Latin face, 0.76 em for CJK.
    baseline = cy + size * (0.38 if cjk else 0.33)
    family = CJK_FONT if cjk else LATIN_FONT
    return (f'  <text x="{cx}" y="{baseline:.2f}" text-anchor="middle" font-family="{family}" '
            f'font-weight="bold" font-size="{size:.2f}" fill="#FFFFFF">{escape(text)}</text>\n')


def button_svg(label, cjk):
    c = BUTTON_SIZE / 2
    body = (f'  <circle cx="{c}" cy="{c}" r="{c - 2}" fill="#000000"/>\n'
            f'  <circle cx="{c}" cy="{c}" r="{c - 6}" fill="{ACCENT}" stroke="#FFFFFF" stroke-width="5"/>\n'
            + text_element(label, c, c, BUTTON_SIZE - 32, 46, cjk))
    return svg_document(BUTTON_SIZE, body)


def badge_svg(digit):
    # Pure white so that the game can tint it to the colour of the cell's name.
    c = BADGE_SIZE / 2
    body = (f'  <circle cx="{c}" cy="{c}" r="{c - 3}" fill="none" stroke="#FFFFFF" stroke-width="4"/>\n'
            + text_element(str(digit), c, c, BADGE_SIZE - 16, 30, False))
    return svg_document(BADGE_SIZE, body)


def read_table(path):
    """Rows of (mode name, button number, English label, Chinese label); exits with a reason on bad rows."""
    rows = []
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        sys.exit(f"gen_textures.py: cannot read {path}: {e.strerror}")
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 4 or not fields[1].isdigit() or not all(fields):
            sys.exit(f"gen_textures.py: {path}:{number}: expected NAME<TAB>NUMBER<TAB>LABEL<TAB>CN LABEL")
        rows.append((fields[0], int(fields[1]), fields[2], fields[3]))
    return rows


def pictures(rows):
    """Every generated SVG as (file name, content), in a fixed order."""
    out = []
    for name, number, label, cn_label in rows:
        out.append((f"{name}_{number}.svg", button_svg(label, False)))
        out.append((f"{name}_{number}CN.svg", button_svg(cn_label, True)))
    for digit in BADGE_DIGITS:
        out.append((f"littleNum_{digit}.svg", badge_svg(digit)))
    return out


def write_if_changed(path, content):
    data = content.encode("utf-8")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()

    generated = pictures(read_table(args.table))
    names = [name for name, _ in generated]
    if len(set(names)) != len(names):
        sys.exit("gen_textures.py: the table names one picture twice")
    if args.list:
        print("\n".join(names))
        return
    os.makedirs(args.out, exist_ok=True)
    for name, content in generated:
        write_if_changed(os.path.join(args.out, name), content)


if __name__ == "__main__":
    main()
