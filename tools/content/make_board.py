#!/usr/bin/env python3
"""Draws the board picture (assets/art/board/board.svg) and puts the points of the spaces into the
game-screen template (assets/templates/GameScreen.xml), from one layout: the fast track as the outer
loop of 48 spaces, the rat race as the inner loop of 24, both clockwise from their top-left corner.

The template keeps the names and kinds of the spaces; this script moves only their x and y, and
draws each space around its point in the colours and with the symbol of its kind. The picture holds
no words: the board view writes the rat-race kinds into the label strips and draws the fast-track
icons of the game data over the medallions and tiles left for them.

  make_board.py            writes both files
  make_board.py --check    fails when either file is not what the layout gives
"""
import math
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SVG_PATH = ROOT / "assets/art/board/board.svg"
TEMPLATE_PATH = ROOT / "assets/templates/GameScreen.xml"

# The picture is placed at (0, PICTURE_Y) of the design screen, 1024 x 760.
PICTURE_Y = 4
WIDTH, HEIGHT = 1024, 760

# Layout in design units of the screen. The header band above y 80 and the strip below y 672 stay
# clear for the player badges and the log.
FT = dict(x0=8.0, y0=88.0, x1=1016.0, y1=664.0, row=62.0, across=16, down=8)
RR = dict(x0=86.0, y0=162.0, x1=938.0, y1=590.0, row=84.0, across=9, down=3)
# Where the pieces stand in a rat-race space (from its top) and its label strip below them; the
# board view's template entry "boardSpaceLabel" places the texts at the same offsets.
RR_POINT_DY = 36.0
RR_LABEL_DY, RR_LABEL_H, RR_LABEL_W = 28.0, 18.0, 90.0

INK = "#2E2440"
PAPER, PAPER_SHADE, PAPER_EDGE = "#F4EEDC", "#E6DCC2", "#C9B994"
PLUM, PLUM_DARK, PLUM_LIGHT = "#573664", "#3E2748", "#8A6A94"
BRASS_LIGHT, BRASS, BRASS_DARK, BRASS_DEEP = "#F6D77A", "#E0A92E", "#A8751A", "#7A5310"
FELT, FELT_LIGHT, FELT_DARK = "#2F5D4A", "#3D7A5F", "#1F4034"
MONEY, LOSS = "#3F8F5A", "#C8372D"

# Rat-race kinds: the colour of the label strip and of the symbol.
RR_KINDS = {
    "deal": "#3F8F5A",
    "market": "#3F7FA8",
    "doodad": "#C8372D",
    "payday": "#A8751A",
    "charity": "#6E4E7C",
    "baby": "#B0527A",
    "downsize": "#4A4458",
}


def mix(a, b, t):
    """Colour a mixed with b by t (0 keeps a)."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02X}" for x, y in zip(ca, cb))


def lit(c):
    """The art direction's light from the top: base + 18 % white down to base + 12 % ink."""
    return mix(c, "#FFFFFF", 0.18), mix(c, INK, 0.12)


def f(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


# ---- layout


def loop_cells(d, count):
    """The cells of a loop clockwise from its top-left corner: (x, y, w, h) per position."""
    across, down = d["across"], d["down"]
    assert 2 * across + 2 * down == count
    w = (d["x1"] - d["x0"]) / across
    side = (d["y1"] - d["y0"] - 2 * d["row"]) / down
    cells = []
    for i in range(across):  # top row, left to right
        cells.append((d["x0"] + i * w, d["y0"], w, d["row"]))
    for i in range(down):  # right column, downwards
        cells.append((d["x1"] - w, d["y0"] + d["row"] + i * side, w, side))
    for i in range(across):  # bottom row, right to left
        cells.append((d["x1"] - (i + 1) * w, d["y1"] - d["row"], w, d["row"]))
    for i in range(down):  # left column, upwards
        cells.append((d["x0"], d["y1"] - d["row"] - (i + 1) * side, w, side))
    return cells


def rr_point(cell):
    x, y, w, h = cell
    return x + w / 2, y + RR_POINT_DY


def ft_point(cell):
    x, y, w, h = cell
    return x + w / 2, y + h / 2


# ---- template


SPACE = re.compile(r'<(?P<name>(?P<track>rr|ft)_(?P<kind>[a-z]+)_(?P<pos>\d+)) x="[^"]*" y="[^"]*"')


def read_spaces(text):
    spaces = {"rr": {}, "ft": {}}
    for m in SPACE.finditer(text):
        spaces[m["track"]][int(m["pos"])] = m["kind"]
    return spaces


def placed_template(text, points):
    def move(m):
        x, y = points[m["track"]][int(m["pos"])]
        return f'<{m["name"]} x="{round(x)}" y="{round(y)}"'
    return SPACE.sub(move, text)


# ---- drawing


def defs():
    out = ['<defs>']
    out.append('<filter id="grain" x="0" y="0" width="100%" height="100%">'
               '<feTurbulence type="fractalNoise" baseFrequency="0.9" numOctaves="2" seed="7" result="n"/>'
               '<feColorMatrix in="n" type="matrix" values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0 0 0 0.08 0"/>'
               '<feComposite in2="SourceGraphic" operator="in"/></filter>')
    out.append('<filter id="shadow" x="-5%" y="-5%" width="110%" height="115%">'
               '<feGaussianBlur in="SourceAlpha" stdDeviation="2"/><feOffset dy="3" result="b"/>'
               f'<feFlood flood-color="{INK}" flood-opacity="0.3"/><feComposite in2="b" operator="in"/>'
               '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')
    out.append('<filter id="lift" x="-10%" y="-10%" width="120%" height="130%">'
               '<feGaussianBlur in="SourceAlpha" stdDeviation="1"/><feOffset dy="1.5" result="b"/>'
               f'<feFlood flood-color="{INK}" flood-opacity="0.35"/><feComposite in2="b" operator="in"/>'
               '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')

    def vgrad(name, top, bottom):
        out.append(f'<linearGradient id="{name}" x1="0" y1="0" x2="0" y2="1">'
                   f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')

    vgrad("rim", BRASS_LIGHT, BRASS_DARK)
    vgrad("paper", mix(PAPER, "#FFFFFF", 0.35), PAPER_SHADE)
    vgrad("plumCell", *lit(PLUM))
    vgrad("feltCell", *lit(FELT))
    vgrad("brassCell", BRASS_LIGHT, BRASS)
    vgrad("charityCell", *lit(PLUM_LIGHT))
    vgrad("lossCell", *lit(LOSS))
    vgrad("bed", PLUM_DARK, mix(PLUM_DARK, INK, 0.3))
    for kind, colour in RR_KINDS.items():
        vgrad("band_" + kind, *lit(colour))
    out.append('<radialGradient id="centre" cx="0.5" cy="0.45" r="0.65">'
               f'<stop offset="0" stop-color="{FELT_LIGHT}"/><stop offset="1" stop-color="{FELT_DARK}"/></radialGradient>')
    out.append('<radialGradient id="coin" cx="0.4" cy="0.35" r="0.75">'
               f'<stop offset="0" stop-color="{BRASS_LIGHT}"/><stop offset="0.7" stop-color="{BRASS}"/>'
               f'<stop offset="1" stop-color="{BRASS_DARK}"/></radialGradient>')
    out.append('</defs>')
    return out


def rounded(x, y, w, h, r, fill, stroke=None, sw=0, extra=""):
    s = f' stroke="{stroke}" stroke-width="{f(sw)}"' if stroke else ""
    return f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" fill="{fill}"{s}{extra}/>'


# Symbols, each drawn in a box of about 32 x 32 centred on (cx, cy).

def sym_deal(cx, cy, c):
    # Three rising bars and an arrow up: money that grows.
    out = []
    for i, h in enumerate((9, 15, 21)):
        x = cx - 13 + i * 9
        out.append(rounded(x, cy + 12 - h, 7, h, 1.5, c, INK, 1.5))
    out.append(f'<path d="M{f(cx-14)},{f(cy-2)} L{f(cx+2)},{f(cy-12)} L{f(cx+9)},{f(cy-17)}" fill="none" '
               f'stroke="{INK}" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>')
    out.append(f'<path d="M{f(cx+3)},{f(cy-18)} L{f(cx+12)},{f(cy-19)} L{f(cx+10)},{f(cy-10)} Z" fill="{INK}"/>')
    return out


def sym_market(cx, cy, c):
    # Two arrows passing each other: selling to a buyer.
    out = [f'<circle cx="{f(cx)}" cy="{f(cy)}" r="15" fill="{c}" stroke="{INK}" stroke-width="1.5"/>']
    out.append(f'<path d="M{f(cx-9)},{f(cy-4)} H{f(cx+6)} M{f(cx+2)},{f(cy-9)} L{f(cx+8)},{f(cy-4)} L{f(cx+2)},{f(cy+1)}" '
               f'fill="none" stroke="{PAPER}" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>')
    out.append(f'<path d="M{f(cx+9)},{f(cy+5)} H{f(cx-6)} M{f(cx-2)},{f(cy)} L{f(cx-8)},{f(cy+5)} L{f(cx-2)},{f(cy+10)}" '
               f'fill="none" stroke="{PAPER}" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>')
    return out


def sym_doodad(cx, cy, c):
    # A shopping bag.
    out = [f'<path d="M{f(cx-7)},{f(cy-8)} C{f(cx-7)},{f(cy-19)} {f(cx+7)},{f(cy-19)} {f(cx+7)},{f(cy-8)}" '
           f'fill="none" stroke="{INK}" stroke-width="2.2" stroke-linecap="round"/>']
    out.append(f'<path d="M{f(cx-13)},{f(cy-9)} H{f(cx+13)} L{f(cx+15)},{f(cy+14)} H{f(cx-15)} Z" fill="{c}" '
               f'stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>')
    out.append(f'<circle cx="{f(cx-7)}" cy="{f(cy-4)}" r="1.6" fill="{INK}"/><circle cx="{f(cx+7)}" cy="{f(cy-4)}" r="1.6" fill="{INK}"/>')
    out.append(f'<path d="M{f(cx-11)},{f(cy-7)} H{f(cx+11)}" stroke="#FFFFFF" stroke-opacity="0.5" stroke-width="1"/>')
    return out


def coin_stack(cx, cy, face, edge, n=3, r=11):
    out = []
    for i in range(n):
        y = cy + 10 - i * 6
        out.append(f'<ellipse cx="{f(cx)}" cy="{f(y+3)}" rx="{r}" ry="4.5" fill="{edge}" stroke="{INK}" stroke-width="1.5"/>')
        out.append(f'<ellipse cx="{f(cx)}" cy="{f(y)}" rx="{r}" ry="4.5" fill="{face}" stroke="{INK}" stroke-width="1.5"/>')
    return out


def dollar(cx, cy, size, colour):
    return (f'<text x="{f(cx)}" y="{f(cy + size * 0.36)}" font-family="Liberation Sans" font-weight="bold" '
            f'font-size="{f(size)}" text-anchor="middle" fill="{colour}">$</text>')


def sym_payday(cx, cy, c):
    out = coin_stack(cx - 5, cy + 2, BRASS_LIGHT, BRASS_DARK)
    out.append(f'<circle cx="{f(cx+7)}" cy="{f(cy-7)}" r="10" fill="url(#coin)" stroke="{INK}" stroke-width="1.5"/>')
    out.append(dollar(cx + 7, cy - 7, 14, BRASS_DEEP))
    return out


def heart_path(cx, cy, s):
    return (f'M{f(cx)},{f(cy+9*s)} C{f(cx-15*s)},{f(cy-1*s)} {f(cx-9*s)},{f(cy-14*s)} {f(cx)},{f(cy-6*s)} '
            f'C{f(cx+9*s)},{f(cy-14*s)} {f(cx+15*s)},{f(cy-1*s)} {f(cx)},{f(cy+9*s)} Z')


def sym_charity(cx, cy, c, face=None):
    face = face or c
    out = [f'<path d="{heart_path(cx, cy - 2, 1.15)}" fill="{face}" stroke="{INK}" stroke-width="1.5"/>']
    # a cupped hand under the heart
    out.append(f'<path d="M{f(cx-15)},{f(cy+6)} C{f(cx-10)},{f(cy+16)} {f(cx+10)},{f(cy+16)} {f(cx+15)},{f(cy+6)}" '
               f'fill="none" stroke="{INK}" stroke-width="2.2" stroke-linecap="round"/>')
    out.append(f'<ellipse cx="{f(cx-4)}" cy="{f(cy-8)}" rx="3" ry="2" fill="#FFFFFF" opacity="0.45"/>')
    return out


def sym_baby(cx, cy, c):
    # A pram: the hood, the basket, the handle and two wheels.
    out = [f'<path d="M{f(cx-14)},{f(cy)} A14,14 0 0 1 {f(cx)},{f(cy-14)} V{f(cy)} Z" fill="{mix(c, INK, 0.25)}" '
           f'stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>']
    out.append(f'<path d="M{f(cx-14)},{f(cy)} H{f(cx+12)} A13,9 0 0 1 {f(cx-14)},{f(cy)} Z" fill="{c}" '
               f'stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>')
    out.append(f'<path d="M{f(cx+12)},{f(cy)} L{f(cx+16)},{f(cy-12)} H{f(cx+20)}" fill="none" stroke="{INK}" '
               f'stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>')
    for wx in (cx - 8, cx + 7):
        out.append(f'<circle cx="{f(wx)}" cy="{f(cy+13)}" r="4" fill="{PAPER}" stroke="{INK}" stroke-width="1.5"/>')
    return out


def sym_downsize(cx, cy, c):
    # An office box and an arrow pointing down.
    out = [f'<path d="M{f(cx-14)},{f(cy-1)} H{f(cx+14)} V{f(cy+14)} H{f(cx-14)} Z" fill="{c}" stroke="{INK}" '
           f'stroke-width="1.5" stroke-linejoin="round"/>']
    out.append(f'<path d="M{f(cx-14)},{f(cy-1)} L{f(cx-10)},{f(cy-6)} H{f(cx+10)} L{f(cx+14)},{f(cy-1)}" fill="{mix(c, "#FFFFFF", 0.3)}" '
               f'stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>')
    out.append(f'<path d="M{f(cx)},{f(cy-20)} V{f(cy+4)} M{f(cx-7)},{f(cy-3)} L{f(cx)},{f(cy+5)} L{f(cx+7)},{f(cy-3)}" '
               f'fill="none" stroke="{LOSS}" stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round"/>')
    return out


def sym_tax(cx, cy, c):
    # A form with a percent sign.
    out = [f'<path d="M{f(cx-11)},{f(cy-15)} H{f(cx+6)} L{f(cx+11)},{f(cy-10)} V{f(cy+15)} H{f(cx-11)} Z" '
           f'fill="{PAPER}" stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>']
    out.append(f'<path d="M{f(cx+6)},{f(cy-15)} V{f(cy-10)} H{f(cx+11)}" fill="none" stroke="{INK}" stroke-width="1.2"/>')
    for i in range(3):
        out.append(f'<path d="M{f(cx-7)},{f(cy-9+i*4)} H{f(cx+3)}" stroke="{PAPER_EDGE}" stroke-width="1.5"/>')
    out.append(f'<text x="{f(cx)}" y="{f(cy+13)}" font-family="Liberation Sans" font-weight="bold" font-size="15" '
               f'text-anchor="middle" fill="{LOSS}">%</text>')
    return out


def sym_lawsuit(cx, cy, c):
    # A gavel over its block.
    out = [rounded(cx - 15, cy + 10, 22, 6, 2, BRASS_DARK, INK, 1.5)]
    # the handle, then the head across it, turned as if about to strike
    hx, hy = cx - 3, cy - 6
    out.append(f'<path d="M{f(hx)},{f(hy)} L{f(cx+14)},{f(cy+11)}" stroke="{INK}" stroke-width="5.5" stroke-linecap="round"/>'
               f'<path d="M{f(hx)},{f(hy)} L{f(cx+14)},{f(cy+11)}" stroke="{BRASS}" stroke-width="2.6" stroke-linecap="round"/>')
    out.append(f'<g transform="rotate(45 {f(hx)} {f(hy)})">' + rounded(hx - 6, hy - 12, 12, 24, 3, PAPER, INK, 1.5)
               + rounded(hx - 7.5, hy - 14, 15, 5, 2, PAPER_SHADE, INK, 1.5)
               + rounded(hx - 7.5, hy + 9, 15, 5, 2, PAPER_SHADE, INK, 1.5) + '</g>')
    return out


def sym_divorce(cx, cy, c):
    # A heart broken in two.
    s = 1.15
    left = (f'M{f(cx)},{f(cy+9*s)} C{f(cx-15*s)},{f(cy-1*s)} {f(cx-9*s)},{f(cy-14*s)} {f(cx)},{f(cy-6*s)} '
            f'L{f(cx-3)},{f(cy-1)} L{f(cx+2)},{f(cy+3)} L{f(cx-1)},{f(cy+9*s)} Z')
    right = (f'M{f(cx+2)},{f(cy-6*s)} C{f(cx+11*s)},{f(cy-14*s)} {f(cx+17*s)},{f(cy-1*s)} {f(cx+2)},{f(cy+9*s)} '
             f'L{f(cx+5)},{f(cy+3)} L{f(cx)},{f(cy-1)} Z')
    return [f'<g transform="rotate(-8 {f(cx)} {f(cy)})"><path d="{left}" fill="{PAPER}" stroke="{INK}" stroke-width="1.5" '
            f'stroke-linejoin="round"/></g>',
            f'<g transform="rotate(10 {f(cx)} {f(cy)}) translate(2 0)"><path d="{right}" fill="{PAPER}" stroke="{INK}" '
            f'stroke-width="1.5" stroke-linejoin="round"/></g>']


def sym_moneyflux(cx, cy, c):
    out = coin_stack(cx - 6, cy + 1, PAPER, PAPER_EDGE, n=3, r=10)
    out.append(f'<circle cx="{f(cx+8)}" cy="{f(cy-6)}" r="10" fill="{MONEY}" stroke="{INK}" stroke-width="1.5"/>')
    out.append(dollar(cx + 8, cy - 6, 14, PAPER))
    return out


RR_SYMBOLS = {"deal": sym_deal, "market": sym_market, "doodad": sym_doodad, "payday": sym_payday,
              "charity": sym_charity, "baby": sym_baby, "downsize": sym_downsize}


def rat_race_cell(cell, kind):
    x, y, w, h = cell
    colour = RR_KINDS[kind]
    px, py = rr_point(cell)
    out = [rounded(x + 2, y + 2, w - 4, h - 4, 8, "url(#paper)", PAPER_EDGE, 1.5, ' filter="url(#lift)"')]
    out.append(f'<path d="M{f(x+9)},{f(y+3.5)} H{f(x+w-9)}" stroke="#FFFFFF" stroke-opacity="0.6" stroke-width="1"/>')
    band_y = py + RR_LABEL_DY
    out.append(rounded(px - (w - 10) / 2, band_y, w - 10, RR_LABEL_H, 4, f"url(#band_{kind})", mix(colour, INK, 0.4), 1))
    out.extend(RR_SYMBOLS[kind](px, py - 4, colour))
    return out


FT_STYLE = {
    "dream": "url(#plumCell)",
    "deal": "url(#feltCell)",
    "moneyfluxday": "url(#brassCell)",
    "charity": "url(#charityCell)",
    "tax": "url(#lossCell)",
    "lawsuit": "url(#lossCell)",
    "divorce": "url(#lossCell)",
}
FT_SYMBOLS = {"moneyfluxday": sym_moneyflux, "tax": sym_tax, "lawsuit": sym_lawsuit, "divorce": sym_divorce,
              "charity": lambda cx, cy, c: sym_charity(cx, cy, c, face=LOSS)}


def fast_track_cell(cell, kind):
    x, y, w, h = cell
    cx, cy = ft_point(cell)
    edge = BRASS if kind in ("dream", "moneyfluxday") else mix(BRASS, INK, 0.45)
    out = [rounded(x + 1.5, y + 1.5, w - 3, h - 3, 6, FT_STYLE[kind], edge, 1.2)]
    out.append(f'<path d="M{f(x+7)},{f(y+2.8)} H{f(x+w-7)}" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="1"/>')
    if kind == "dream":
        # The medallion the dream's icon is drawn on.
        out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="21" fill="{PLUM_DARK}" stroke="{BRASS}" stroke-width="1.2" stroke-opacity="0.8"/>')
    elif kind == "deal":
        out.append(rounded(cx - 21, cy - 21, 42, 42, 8, FELT_DARK, mix(BRASS, INK, 0.3), 1.2))
    else:
        out.extend(FT_SYMBOLS[kind](cx, cy, FT_STYLE[kind]))
    return out


def chevron(cx, cy, angle, colour, size=7):
    a = math.radians(angle)
    pts = []
    for dx, dy in ((-size, -size), (0, 0), (-size, size)):
        pts.append((cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a)))
    d = "M" + " L".join(f"{f(px)},{f(py)}" for px, py in pts)
    return f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>'


def centre_piece():
    """The middle of the rat race: felt with a guilloche rosette, the arrows of play and a brass coin."""
    x0 = RR["x0"] + (RR["x1"] - RR["x0"]) / RR["across"]
    x1 = RR["x1"] - (RR["x1"] - RR["x0"]) / RR["across"]
    y0, y1 = RR["y0"] + RR["row"], RR["y1"] - RR["row"]
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    out = [rounded(x0 + 6, y0 + 6, x1 - x0 - 12, y1 - y0 - 12, 14, "url(#centre)", BRASS_DARK, 1.5)]
    out.append(rounded(x0 + 12, y0 + 12, x1 - x0 - 24, y1 - y0 - 24, 10, "none", BRASS, 1, ' stroke-opacity="0.45"'))
    # Rosette: ellipses turned about the middle.
    ring = [f'<g fill="none" stroke="{BRASS_LIGHT}" stroke-opacity="0.16" stroke-width="1">']
    for i in range(24):
        ring.append(f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="108" ry="46" transform="rotate({i * 7.5} {f(cx)} {f(cy)})"/>')
    ring.append('</g>')
    out.extend(ring)
    # The arrows of play, clockwise round the coin.
    for ang in (0, 90, 180, 270):
        a = math.radians(ang)
        ax, ay = cx + 150 * math.cos(a), cy + 92 * math.sin(a)
        out.append(chevron(ax, ay, ang + 90, BRASS_LIGHT, 8))
    out.append(f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="150" ry="92" fill="none" stroke="{BRASS_LIGHT}" '
               f'stroke-opacity="0.35" stroke-width="1.5" stroke-dasharray="3 7"/>')
    # The coin: a brass rim, the ring of the six seat colours, and a Z struck in the middle.
    seats = ["#775478", "#A8B240", "#DB753C", "#769BA3", "#EE4136", "#81888F"]
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy+3)}" r="52" fill="{INK}" opacity="0.35"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="52" fill="url(#coin)" stroke="{BRASS_DEEP}" stroke-width="2"/>')
    for i, col in enumerate(seats):
        a0, a1 = math.radians(-90 + i * 60 + 2), math.radians(-90 + (i + 1) * 60 - 2)
        r = 43
        out.append(f'<path d="M{f(cx + r*math.cos(a0))},{f(cy + r*math.sin(a0))} A{r},{r} 0 0 1 '
                   f'{f(cx + r*math.cos(a1))},{f(cy + r*math.sin(a1))}" fill="none" stroke="{col}" stroke-width="7"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="35" fill="url(#coin)" stroke="{BRASS_DARK}" stroke-width="1.5"/>')
    out.append(f'<path d="M{f(cx-15)},{f(cy-15)} H{f(cx+15)} L{f(cx-15)},{f(cy+15)} H{f(cx+15)}" fill="none" '
               f'stroke="{BRASS_DEEP}" stroke-width="6" stroke-linejoin="round" stroke-linecap="round"/>')
    out.append(f'<path d="M{f(cx-15)},{f(cy-16)} H{f(cx+15)} L{f(cx-15)},{f(cy+14)} H{f(cx+15)}" fill="none" '
               f'stroke="{BRASS_LIGHT}" stroke-opacity="0.6" stroke-width="1.5" stroke-linejoin="round"/>')
    out.append(f'<ellipse cx="{f(cx-18)}" cy="{f(cy-26)}" rx="16" ry="7" fill="#FFFFFF" opacity="0.22"/>')
    return out


def draw(spaces):
    rr_cells = loop_cells(RR, len(spaces["rr"]))
    ft_cells = loop_cells(FT, len(spaces["ft"]))
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" viewBox="0 0 {WIDTH} {HEIGHT}">',
           '<!-- Made by tools/content/make_board.py from the spaces of assets/templates/GameScreen.xml; '
           'edit the script, not this file. -->']
    out.extend(defs())
    out.append(f'<g transform="translate(0 {-PICTURE_Y})">')
    # The board: a slab with a brass rim lying on the table.
    sx0, sy0, sx1, sy1 = 2, FT["y0"] - 8, 1022, FT["y1"] + 8
    out.append(rounded(sx0, sy0, sx1 - sx0, sy1 - sy0, 22, INK, extra=' filter="url(#shadow)"'))
    out.append(rounded(sx0 + 2, sy0 + 2, sx1 - sx0 - 4, sy1 - sy0 - 4, 20, "url(#rim)", BRASS_DEEP, 1))
    out.append(rounded(FT["x0"] - 1, FT["y0"] - 1, FT["x1"] - FT["x0"] + 2, FT["y1"] - FT["y0"] + 2, 16, "url(#bed)", BRASS_DEEP, 1))
    out.append(rounded(FT["x0"] - 1, FT["y0"] - 1, FT["x1"] - FT["x0"] + 2, FT["y1"] - FT["y0"] + 2, 16, "#FFFFFF",
                       extra=' filter="url(#grain)" opacity="0.6"'))
    # Between the tracks: felt, with a brass rule and the arrows of the fast track.
    fw = (FT["x1"] - FT["x0"]) / FT["across"]
    ix0, iy0, ix1, iy1 = FT["x0"] + fw, FT["y0"] + FT["row"], FT["x1"] - fw, FT["y1"] - FT["row"]
    out.append(rounded(ix0 + 2, iy0 + 2, ix1 - ix0 - 4, iy1 - iy0 - 4, 10, FELT_DARK, BRASS_DARK, 1.2))
    out.append(rounded(ix0 + 2, iy0 + 2, ix1 - ix0 - 4, iy1 - iy0 - 4, 10, "#FFFFFF", extra=' filter="url(#grain)" opacity="0.5"'))
    for cells, pick in ((ft_cells, fast_track_cell), (rr_cells, rat_race_cell)):
        track = "ft" if cells is ft_cells else "rr"
        for pos, cell in enumerate(cells):
            out.extend(pick(cell, spaces[track][pos]))
    out.extend(centre_piece())
    # Arrows of play in the gutter between the two tracks, one per side.
    gx = (ix0 + RR["x0"]) / 2
    gy = (iy0 + RR["y0"]) / 2
    mid_x, mid_y = (RR["x0"] + RR["x1"]) / 2, (RR["y0"] + RR["y1"]) / 2
    for ax, ay, ang in ((mid_x, gy, 0), (RR["x1"] + (ix1 - RR["x1"]) / 2, mid_y, 90),
                        (mid_x, RR["y1"] + (iy1 - RR["y1"]) / 2, 180), (gx, mid_y, 270)):
        out.append(chevron(ax + 3 * math.cos(math.radians(ang)), ay + 3 * math.sin(math.radians(ang)), ang,
                           BRASS, 4))
    out.append('</g>')
    out.append('</svg>')
    return "\n".join(out) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    template = TEMPLATE_PATH.read_text(encoding="utf-8")
    spaces = read_spaces(template)
    for track, size in (("rr", 24), ("ft", 48)):
        if sorted(spaces[track]) != list(range(size)):
            sys.exit(f"{TEMPLATE_PATH.name}: the {track} spaces are not positions 0 to {size - 1}")
    points = {"rr": [rr_point(c) for c in loop_cells(RR, 24)], "ft": [ft_point(c) for c in loop_cells(FT, 48)]}
    placed = placed_template(template, points)
    svg = draw(spaces)
    stale = [p for p, text in ((TEMPLATE_PATH, placed), (SVG_PATH, svg)) if p.read_text(encoding="utf-8") != text]
    if check:
        for p in stale:
            print(f"{p.relative_to(ROOT)} is not what tools/content/make_board.py makes of the layout", file=sys.stderr)
        sys.exit(1 if stale else 0)
    TEMPLATE_PATH.write_text(placed, encoding="utf-8")
    SVG_PATH.write_text(svg, encoding="utf-8")


if __name__ == "__main__":
    main()
