#!/usr/bin/env python3
"""Writes the SVG sources of the pictures that share one template: the sub-mode buttons (from a table), the
digit badges littleNum_N, and Surprise's opened blocks spN_I with their popups addNumN. The resource build
renders them like the hand-written SVGs.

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

# Surprise's bonuses: points, how many prize pictures each has (its weight among the draws), colour.
PRIZES = [(2, 8, "#53D769"), (5, 8, "#3FA9F5"), (10, 4, "#F5A623"), (20, 3, "#FC3E39")]
PRIZE_WIDTH, PRIZE_HEIGHT = 192, 342  # one tile of the 4 x 4 board; the game stretches it to the tile
POPUP_WIDTH, POPUP_HEIGHT = 160, 80
# The small emblem above the number: one shape per picture of a bonus, so blocks of a row differ.
EMBLEMS = [
    '<path d="M0 -26 L7.6 -8 L27 -8 L11.5 4 L17 23 L0 12 L-17 23 L-11.5 4 L-27 -8 L-7.6 -8 Z"/>',  # star
    '<path d="M0 22 C-30 2 -24 -22 -8 -22 C-3 -22 0 -18 0 -14 C0 -18 3 -22 8 -22 C24 -22 30 2 0 22 Z"/>',  # heart
    '<path d="M0 -26 L22 0 L0 26 L-22 0 Z"/>',  # diamond
    '<circle r="22"/>',
    '<path d="M0 -24 L24 20 L-24 20 Z"/>',  # triangle
    '<rect x="-19" y="-19" width="38" height="38" rx="6"/>',
    '<path d="M-24 14 L-24 -14 L-12 0 L0 -22 L12 0 L24 -14 L24 14 Z"/>',  # crown
    '<path d="M0 -26 C14 -8 20 2 20 10 A20 20 0 0 1 -20 10 C-20 2 -14 -8 0 -26 Z"/>',  # drop
]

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


def prize_svg(points, picture, colour):
    # An opened block: the bonus's colour, a white frame, the emblem of this picture and the points won.
    w, h = PRIZE_WIDTH, PRIZE_HEIGHT
    emblem = EMBLEMS[picture % len(EMBLEMS)]
    body = (f'  <rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="14" fill="{colour}" stroke="#FFFFFF" '
            f'stroke-width="6"/>\n'
            f'  <g transform="translate({w / 2} {h * 0.3:.1f}) scale(1.3)" fill="#FFFFFF">{emblem}</g>\n'
            + text_element(f"+{points}", w / 2, h * 0.62, w - 40, 92, False))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}</svg>\n')


def popup_svg(points, colour):
    # "+N" popping up over an opened block: the bonus's colour with a white outline, on nothing.
    w, h = POPUP_WIDTH, POPUP_HEIGHT
    size = min(70, (w - 12) / label_width_em(f"+{points}", False))
    body = (f'  <text x="{w / 2}" y="{h / 2 + size * 0.33:.2f}" text-anchor="middle" font-family="{LATIN_FONT}" '
            f'font-weight="bold" font-size="{size:.2f}" fill="{colour}" stroke="#FFFFFF" stroke-width="4" '
            f'paint-order="stroke">+{points}</text>\n')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}</svg>\n')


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
    for points, count, colour in PRIZES:
        for picture in range(count):
            out.append((f"sp{points}_{picture}.svg", prize_svg(points, picture, colour)))
        out.append((f"addNum{points}.svg", popup_svg(points, colour)))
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
