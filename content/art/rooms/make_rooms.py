#!/usr/bin/env python3
"""Draws the 74 room views and writes layout.json beside them, from content/world/rooms.json.

Run from anywhere: python3 content/art/rooms/make_rooms.py. Every tap target is drawn where the
layout puts it, so the generator that builds room prefabs from table + layout finds each hotspot
on its object. The content build holds layout.json to the table (wardrobe-worldcheck --layout)."""
import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw import *  # noqa: E402,F403

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = json.load(open(os.path.join(HERE, '..', '..', 'world', 'rooms.json')))
ROOMS = {r['no']: r for r in TABLE['rooms']}


class View:
    def __init__(self, room):
        self.room = room
        self.no = room['no']
        self.parts = []
        self.extra = {}  # further pictures: name -> svg body
        self.lay = {'no': self.no, 'art': f'bg{self.no:03d}.svg'}

    def add(self, *svg):
        self.parts.extend(svg)

    def place(self, field, key, r):
        if key is None:
            self.lay[field] = [round(v) for v in r]
        else:
            self.lay.setdefault(field, {})[str(key)] = [round(v) for v in r]

    def obj(self, field, r):
        self.lay.setdefault('objects', {}).setdefault(field, []).append([round(v) for v in r])

    def svg(self, body):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
                f'{body}</svg>\n')


def backdrop(v):
    wall, panel = WALLS[v.room['area']]
    v.add(f'<rect width="{W}" height="{H}" fill="{wall}"/>')
    for x in range(60, W, 120):
        v.add(line(x, 0, x, FLOOR, 4, panel))
    v.add(f'<rect y="{FLOOR}" width="{W}" height="{H - FLOOR}" fill="{WOOD}"/>', line(0, FLOOR, W, FLOOR, 6))
    for y in (FLOOR + 60, FLOOR + 130):
        v.add(line(0, y, W, y, 4, GRAIN))


def paper_star(v, x, y):
    """The second play's object in every classed room."""
    v.obj('m_endItem', (x - 30, y - 30, 60, 60))
    v.extra['endItem'] = line(x, 0, x, y - 26, 3) + poly(star_points(x, y, 28), COL['yellow'], 5)


# --- things a room can hold, each drawn inside its rectangle -------------------------------------

def thing(kind, x, y, w, h):
    cx, cy = x + w / 2, y + h / 2
    if kind == 'door':
        return rect(x, y, w, h, DARK, 14) + rect(x + 14, y + 14, w - 28, h / 2 - 24, EDGE, 8, 4) + \
            rect(x + 14, y + h / 2 + 6, w - 28, h / 2 - 24, EDGE, 8, 4) + circle(x + w - 26, cy, 8, COL['yellow'], 4)
    if kind == 'chest':
        rows = 3
        out = rect(x, y, w, h, DARK, 12)
        for i in range(rows):
            ry = y + 14 + i * (h - 28) / rows
            out += rect(x + 14, ry, w - 28, (h - 28) / rows - 10, EDGE, 8, 4) + circle(cx, ry + (h - 28) / rows / 2 - 5, 7, COL['yellow'], 3)
        return out
    if kind == 'table':
        return rect(x, y, w, 24, WOOD, 8) + rect(x + 16, y + 24, 18, h - 24, WOOD, 4) + rect(x + w - 34, y + 24, 18, h - 24, WOOD, 4)
    if kind == 'frame':
        return rect(x, y, w, h, WOOD, 10) + rect(x + 14, y + 14, w - 28, h - 28, CREAM, 6, 4)
    if kind == 'window':
        return rect(x, y, w, h, '#BFD9EE', 10) + line(cx, y, cx, y + h, 5) + line(x, cy, x + w, cy, 5)
    if kind == 'shelf':
        out = rect(x, y, w, h, DARK, 10)
        for i in range(1, 3):
            out += line(x + 8, y + i * h / 3, x + w - 8, y + i * h / 3, 6)
        return out
    if kind == 'stairs':
        return ''.join(rect(x + i * w / 5, y + h - (i + 1) * h / 5, w - i * w / 5, h / 5, WOOD, 4, 5) for i in range(5))
    if kind == 'box':
        return rect(x, y + h * .25, w, h * .75, WOOD, 8) + rect(x - 6, y, w + 12, h * .3, EDGE, 8)
    if kind == 'armchair':
        return rect(x, y + h * .3, w, h * .7, COL['red'], 20) + rect(x + w * .15, y, w * .7, h * .55, COL['red'], 20)
    if kind == 'stand':
        return line(cx, y + 20, cx, y + h, 8) + line(cx - w * .35, y + h, cx + w * .35, y + h, 8) + circle(cx, y + 16, 12, WOOD)
    if kind == 'dummy':
        return rect(cx - w * .3, y + h * .2, w * .6, h * .55, CREAM, 30) + circle(cx, y + h * .1, h * .1, CREAM) + \
            line(cx, y + h * .75, cx, y + h, 8) + rect(cx + w * .02, y + h * .45, w * .2, h * .12, EDGE, 6, 4)
    if kind == 'bed':
        return rect(x, y + h * .35, w, h * .5, '#BFD9EE', 14) + rect(x, y, w * .18, h, WOOD, 10) + rect(x + w * .22, y + h * .2, w * .3, h * .2, CREAM, 12, 4)
    return rect(x, y, w, h, CREAM, 14)


KIND_WORDS = [('door', 'door'), ('arch', 'door'), ('chest', 'chest'), ('desk', 'table'), ('table', 'table'),
              ('window', 'window'), ('curtain', 'window'), ('panes', 'window'), ('sill', 'table'), ('shelf', 'shelf'),
              ('bookshelf', 'shelf'), ('painting', 'frame'), ('picture', 'frame'), ('poster', 'frame'),
              ('portrait', 'frame'), ('calendar', 'frame'), ('stairs', 'stairs'), ('box', 'box'), ('corner', 'armchair'),
              ('nook', 'box'), ('stand', 'stand'), ('dummy', 'dummy'), ('bedside', 'table'), ('rack', 'shelf'),
              ('coat', 'stand'), ('seat', 'box'), ('wardrobe', 'door')]


def kind_of(obj):
    for word, kind in KIND_WORDS:
        if word in obj:
            return kind
    return 'frame'


# --- clue drawings: what a room shows so that its lock can be read --------------------------------

def bands(v, cx, cy, colours, who):
    """A hat with three coloured bands, each with its colour's shape."""
    v.add(animal(who, cx, cy + 120, 110))
    v.add(rect(cx - 95, cy - 150, 190, 200, DARK, 18))
    for i, c in enumerate(colours):
        y = cy - 130 + i * 60
        v.add(rect(cx - 80, y, 160, 44, COL[c], 8, 4), shape(SHAPES[c], cx, y + 22, 16, CREAM if c not in ('yellow',) else INK, 3))
    v.add(rect(cx - 130, cy + 40, 260, 26, DARK, 10))


def clue_row(v, y, items, draw_one, size=90):
    n = len(items)
    gap = (W - 40 - n * size) / max(n - 1, 1) if n > 1 else 0
    for i, it in enumerate(items):
        x = 20 + i * (size + gap) if n > 1 else (W - size) / 2
        v.add(draw_one(it, x + size / 2, y + size / 2, size / 2))


CLUES = {}


def clue(no):
    def register(fn):
        CLUES[no] = fn
        return fn
    return register


@clue(2)
def _(v):
    v.add(thing('frame', 90, 40, 360, 500))
    bands(v, W / 2, 250, ['red', 'yellow', 'blue'], 'cat')
    # the mirror beside the painting, the dummy's shoulder in it, where the red tie shows once taken
    v.add(rect(462, 150, 70, 260, '#BFD9EE', 8, 5), poly([(470, 250), (500, 236), (528, 250), (528, 400), (470, 400)], '#E8D3B0', 4))
    v.obj('m_nekutai', (486, 252, 30, 50))
    v.extra['nekutai'] = poly([(501, 254), (514, 264), (508, 297), (501, 304), (494, 297), (488, 264)], COL['red'], 4)


@clue(18)
def _(v):
    v.add(thing('frame', 90, 40, 360, 500))
    bands(v, W / 2, 250, ['green', 'red', 'green'], 'bear')
    v.place('remarks', 26, (90, 40, 360, 500))


@clue(5)
def _(v):
    v.add(thing('table', 30, 420, 480, 160))
    v.add(rect(50, 300, 150, 120, '#FFFFFF', 6))  # the dented notepad
    for y in (330, 360, 390):
        v.add(line(70, y, 180, y, 3, '#C8BBA8'))
    v.place('remarks', 17, (50, 300, 150, 120))
    for i, (c, p) in enumerate([('red', 'hearts'), ('blue', 'stars'), ('yellow', 'dots'), ('green', 'stripes')]):
        x = 225 + (i % 2) * 140
        y = 190 + (i // 2) * 118
        v.add(pattern(p, x, y, 120, 100, c), shape(SHAPES[c], x + 100, y + 20, 13, INK if c == 'yellow' else CREAM, 3))
    v.place('remarks', 18, (220, 185, 270, 230))


@clue(25)
def _(v):
    v.add(thing('table', 20, 360, 500, 220))
    for i, c in enumerate(['yellow', 'red', 'green', 'blue']):
        cx = 85 + i * 123
        v.add(line(cx, 300, cx, 250, 6, COL['green']), colour_mark(c, cx, 230, 38),
              poly([(cx - 40, 300), (cx + 40, 300), (cx + 30, 356), (cx - 30, 356)], TERRA))
    v.place('remarks', 32, (30, 180, 480, 176))
    for i, n in enumerate([3, 1, 4, 1, 2, 4, 2, 3]):  # the tiles on the cabinet's front
        x, y = 42 + (i % 4) * 118, 400 + (i // 4) * 84
        v.add(rect(x, y, 100, 70, CREAM, 8, 5))
        for k in range(n):
            v.add(circle(x + 20 + k * 20, y + 35, 7, INK, 0))
    v.place('remarks', 33, (36, 394, 470, 164))


def end_item(v, r, body):
    """The second play's object of the room, drawn as its own picture over the view."""
    v.obj('m_endItem', r)
    v.extra['endItem'] = body


@clue(9)
def _(v):
    v.add(thing('table', 60, 420, 420, 160))
    v.add(animal('bird', 150, 330, 80), rect(138, 395, 24, 25, WOOD, 4, 4))  # the bird lamp
    v.place('remarks', 22, (70, 240, 160, 180))
    v.add(rect(260, 200, 240, 210, CREAM, 14))  # the card: a frame colour goes with a thing
    for i, (c, thing_) in enumerate([('red', 'clock'), ('blue', 'cup'), ('yellow', 'key')]):
        y = 215 + i * 64
        v.add(rect(275, y, 70, 56, 'none', 6, 9, COL[c]), shape(SHAPES[c], 310, y + 28, 14, COL[c], 3))
        v.add(line(355, y + 28, 385, y + 28, 5))
        if thing_ == 'clock':
            v.add(mark('clock', 440, y + 28, 26))
        elif thing_ == 'cup':
            v.add(rect(418, y + 10, 40, 36, CREAM, 6, 4), path(f'M458,{y + 18} q14,10 0,20', 'none', 4))
        else:
            v.add(circle(425, y + 28, 12, COL['yellow'], 4), line(437, y + 28, 468, y + 28, 6), line(460, y + 28, 460, y + 40, 5))
    v.place('remarks', 21, (260, 200, 240, 210))


@clue(11)
def _(v):
    v.add(thing('frame', 250, 40, 260, 330))
    v.add(animal('cat', 380, 250, 95))
    v.add(poly([(305, 190), (305, 110), (340, 150), (380, 95), (420, 150), (455, 110), (455, 190)], COL['yellow']))
    v.add(colour_mark('purple', 340, 162, 22), colour_mark('blue', 420, 162, 22))
    v.place('remarks', 23, (250, 40, 260, 330))
    v.add(thing('dummy', 40, 150, 190, 420))
    v.place('card', None, (60, 150, 170, 420))
    v.obj('m_nekutai', (110, 230, 50, 80))
    v.extra['nekutai'] = poly([(135, 235), (155, 250), (145, 310), (135, 320), (125, 310), (115, 250)], COL['red'], 5)
    v.obj('m_q', (30, 600, 60, 60)); v.obj('m_q', (100, 600, 60, 60)); v.obj('m_q', (170, 600, 60, 60))
    end_item(v, (150, 190, 50, 50), poly(star_points(175, 215, 24), COL['yellow'], 5))


@clue(14)
def _(v):
    v.add(thing('frame', 90, 60, 360, 460))
    for i, s_ in enumerate(['square', 'circle', 'star', 'triangle']):  # bottom sheet first, top last
        off = (3 - i) * 12
        v.add(rect(120 + off, 90 + off, 300 - 2 * off, 400 - 2 * off, ['#FFFFFF', '#FFF6E8', '#FBEBD2', '#F6E0C0'][i], 8, 5))
    v.add(shape('triangle', 270, 290, 100, CREAM, 6), text(150, 120, '1', 40))
    v.place('tap', None, (90, 60, 360, 460))
    # the sheets under the top one, as the pictures the taps uncover
    for i, (n, s_) in enumerate([('2', 'star'), ('3', 'circle'), ('4', 'square')]):
        v.extra[f'sheet{i + 2}'] = rect(120, 90, 300, 400, '#FFFFFF', 8, 5) + shape(s_, 270, 290, 100, CREAM, 6) + text(150, 120, n, 40)


@clue(15)
def _(v):
    v.add(thing('window', 110, 60, 320, 300), thing('table', 40, 420, 460, 160))
    v.add(animal('butterfly', 360, 150, 50))
    v.place('remarks', 25, (300, 90, 120, 120))
    v.add(circle(170, 330, 80, CREAM), line(170, 330, 170, 270, 7), line(170, 330, 128, 355, 7))  # seven o'clock
    for h in range(12):
        a = h * math.pi / 6
        v.add(circle(170 + 64 * math.sin(a), 330 - 64 * math.cos(a), 4, INK, 0))
    v.place('remarks', 24, (90, 250, 160, 160))


@clue(21)
def _(v):
    v.add(thing('table', 30, 420, 480, 160))
    for i in range(5):
        x = 60 + i * 92
        v.add(rect(x, 360, 56, 48, CREAM, 8), path(f'M{x + 56},372 q16,12 0,24', 'none', 5))
    v.place('remarks', 28, (50, 350, 440, 64))
    v.add(rect(170, 230, 200, 110, DARK, 10))  # the open box, its inside dark
    # the lid and the box's front, its own picture so that the lid can lift: shut, the box hides
    # the card inside
    v.extra['hako'] = rect(170, 230, 200, 110, WOOD, 10) + rect(160, 200, 220, 50, EDGE, 10)
    v.place('card', None, (160, 200, 220, 140))
    v.obj('m_hako', (160, 200, 220, 50))
    v.obj('m_card', (200, 240, 140, 80))
    v.extra['card'] = rect(230, 238, 80, 96, CREAM, 8) + poly(star_points(270, 286, 26), COL['yellow'], 4)
    note = rect(40, 40, 460, 120, '#FFFFFF', 6, 4)
    for i, what in enumerate(['bird', 'glass', 'shelf', 'shelf', 'glass']):
        cx = 95 + i * 88
        note += {'bird': animal('bird', cx, 100, 36), 'glass': rect(cx - 30, 68, 60, 64, '#BFD9EE', 4, 4) + line(cx, 68, cx, 132, 4),
                 'shelf': rect(cx - 30, 68, 60, 64, DARK, 4, 4) + line(cx - 26, 100, cx + 26, 100, 4)}[what]
    end_item(v, (40, 40, 460, 120), note)


@clue(23)
def _(v):
    v.add(thing('shelf', 40, 60, 460, 510))
    for i, a in enumerate(['bird', 'fish', 'butterfly', 'mouse']):
        x = 70 + i * 75
        v.add(rect(x, 90, 64, 150, [CREAM, '#E8D3B0', CREAM, '#E8D3B0'][i], 6), animal(a, x + 32, 160, 26))
    v.place('remarks', 29, (60, 80, 310, 170))
    v.add(rect(90, 290, 200, 130, CREAM, 8))  # the songbook: seven notes
    for i, hgt in enumerate([1, 3, 5, 3, 2, 4, 1]):
        v.add(circle(110 + i * 27, 405 - hgt * 20, 10, INK, 0))
    v.place('remarks', 30, (80, 280, 220, 150))
    v.add(animal('mouse', 420, 370, 60))
    v.place('remarks', 31, (370, 300, 110, 130))


@clue(29)
def _(v):
    v.add(thing('window', 40, 80, 460, 420))
    for i, s_ in enumerate(['moon', 'cloud', 'sun']):
        v.add(sky(s_, 120 + i * 150, 200, 60))
    v.place('remarks', 34, (50, 120, 440, 160))


@clue(30)
def _(v):
    v.add(thing('table', 30, 470, 480, 110), rect(100, 90, 340, 370, WOOD, 16))
    for i, (a, c) in enumerate([('fish', 'blue'), ('bird', 'yellow'), ('mouse', 'green'), ('butterfly', 'red')]):
        x, y = 120 + (i % 2) * 160, 110 + (i // 2) * 170
        v.add(rect(x, y, 140, 150, COL[c], 8), shape(SHAPES[c], x + 118, y + 22, 13, INK if c == 'yellow' else CREAM, 3),
              animal(a, x + 70, y + 80, 46))
    v.place('remarks', 35, (100, 90, 340, 370))
    v.place('card', None, (380, 480, 110, 80))
    v.obj('m_card', (380, 480, 110, 80))
    v.extra['card'] = rect(395, 470, 80, 100, CREAM, 8) + poly(star_points(435, 520, 26), COL['yellow'], 4)


@clue(32)
def _(v):
    v.add(rect(120, 140, 300, 40, WOOD, 10))
    for i in range(3):
        x = 190 + i * 80
        v.add(line(x, 180, x, 220, 6), circle(x, 250, 22, COL['yellow']), line(x, 272, x, 340, 9), line(x, 320, x + 18, 320, 7))
    v.place('remarks', 36, (120, 130, 300, 240))


@clue(33)
def _(v):
    v.add(line(40, 140, 500, 140, 8))
    for i, c in enumerate(['red', 'blue', 'yellow', 'green']):
        x = 100 + i * 113
        v.add(path(f'M{x},{140} L{x - 45},{230} L{x + 45},{230} Z', COL[c], 7), shape(SHAPES[c], x, 205, 14, INK if c == 'yellow' else CREAM, 3))
    v.place('remarks', 37, (40, 130, 460, 120))
    body = animal('bird', 270, 330, 50) + rect(255, 370, 30, 20, COL['yellow'], 4, 4)
    for i, c in enumerate(['yellow', 'green', 'red', 'blue']):  # the hops, in turn
        v_ = i + 1
        x = 100 + ['red', 'blue', 'yellow', 'green'].index(c) * 113
        body += circle(x, 265, 16, CREAM, 4) + text(x, 266, str(v_), 22)
    end_item(v, (200, 260, 140, 140), body)


@clue(36)
def _(v):
    v.add(thing('armchair', 40, 300, 220, 280), thing('box', 320, 380, 180, 200))
    v.place('hotspots', 'single', (320, 380, 180, 200))
    v.obj('m_q', (120, 240, 60, 60))
    board = rect(140, 40, 260, 180, CREAM, 12, 6)
    for i, n in enumerate([4, 1, 6, 2, 5, 3]):
        board += dice(n, 190 + (i % 3) * 80, 90 + (i // 3) * 80, 66)
    end_item(v, (140, 40, 260, 180), board)


@clue(37)
def _(v):
    v.add(thing('stairs', 40, 250, 460, 330))
    for i in range(5):
        v.add(bell(100 + i * 90, 520 - i * 66 - 40, 40 - i * 5))
    v.place('remarks', 38, (40, 180, 460, 400))


@clue(38)
def _(v):
    v.add(thing('frame', 30, 60, 240, 300))
    v.add(path('M70,120 A80,60 0 0,1 230,120 Z', TERRA, 5))  # the bowl, on top: hung upside down
    for (fr, x, y) in [('grape', 105, 200), ('apple', 195, 200), ('cherry', 105, 290), ('banana', 195, 290)]:
        v.add(fruit(fr, x, y, 40))
    v.place('remarks', 39, (30, 60, 240, 300))
    poster = rect(290, 60, 220, 300, CREAM, 10)
    for i, (a, b) in enumerate([('cat', 'fish'), ('bear', 'honey'), ('bird', 'nest'), ('bee', 'flower')]):
        y = 100 + i * 68
        pic = lambda n, x: pair_picture(n, x, y, 24)
        poster += pic(a, 350) + line(375, y, 425, y, 4) + pic(b, 450)
    v.add(poster)
    v.place('remarks', 40, (290, 60, 220, 300))


@clue(39)
def _(v):
    v.add(thing('window', 60, 60, 420, 260), rect(130, 380, 280, 60, DARK, 20), line(270, 440, 270, 570, 9))
    for i, ph in enumerate(['half', 'full', 'new', 'crescent']):
        v.add(moon_phase(ph, 130 + i * 93, 190, 36))
    v.place('remarks', 41, (60, 120, 420, 140))
    v.obj('m_q', (20, 20, 60, 60))
    flags = line(40, 360, 500, 360, 4)
    for i, (c, p) in enumerate([('green', 'hearts'), ('red', 'dots'), ('yellow', 'stars'), ('blue', 'stripes')]):
        flags += pattern(p, 60 + i * 115, 370, 95, 90, c) + shape(SHAPES[c], 60 + i * 115 + 78, 388, 11, INK if c == 'yellow' else CREAM, 3)
    end_item(v, (40, 360, 460, 110), flags)


def block(v, letter, colour, creature, remark):
    v.add(rect(150, 250, 240, 240, WOOD, 16), rect(150, 250, 240, 240, 'none', 14, 16, COL[colour]),
          text(270, 370, letter, 150), colour_mark(colour, 375, 265, 24), animal(creature, 440, 470, 40))
    v.place('remarks', remark, (140, 240, 330, 270))


CLUES[40] = lambda v: block(v, 'P', 'red', 'bird', 42)
CLUES[45] = lambda v: block(v, 'A', 'blue', 'bear', 45)
CLUES[50] = lambda v: block(v, 'L', 'yellow', 'cat', 50)


@clue(44)
def _(v):
    v.add(thing('window', 60, 40, 420, 300), rect(80, 360, 260, 60, DARK, 20), mark('moon', 130, 390, 26))
    v.add(path('M320,460 L120,460', 'none', 8), poly([(120, 445), (90, 460), (120, 475)], INK, 0))
    for i, n in enumerate('4321'):
        v.add(text(140 + i * 55, 500, n, 40))
    v.place('remarks', 43, (80, 350, 270, 180))
    for i, c in enumerate(['red', 'blue', 'yellow']):
        v.add(colour_mark(c, 390 + i * 40, 395, 20))
    v.place('remarks', 44, (360, 360, 140, 80))
    v.place('hotspots', 'single', (380, 460, 120, 110))
    v.add(thing('box', 380, 460, 120, 110))


@clue(46)
def _(v):
    for i, (what, count) in enumerate([('hat', 'star'), ('spool', 'spool'), ('coat', 'button')]):
        x = 40 + i * 160
        v.add(rect(x, 30, 140, 140, CREAM, 10))
        v.add({'hat': mark('hat', x + 70, 100, 45), 'spool': mark('spool', x + 70, 100, 45), 'coat': mark('hanger', x + 70, 100, 45)}[what])
        v.add({'star': poly(star_points(x + 70, 195, 18), COL['yellow'], 4), 'spool': mark('spool', x + 70, 195, 18),
               'button': circle(x + 70, 195, 15, COL['yellow'], 4)}[count])
    v.place('remarks', 46, (40, 30, 460, 190))
    v.add(thing('table', 150, 520, 240, 60))
    v.add(rect(210, 470, 120, 60, '#EED9BE', 12), line(230, 470, 240, 455, 3), line(300, 470, 310, 455, 3))
    v.place('remarks', 91, (200, 455, 140, 80))
    for i, h in enumerate(v.room['hotspots']):
        x = 20 + i * 128
        kinds = ['stand', 'shelf', 'stand', 'box']
        v.add(thing(kinds[i], x + 10, 250, 108, 180))
        v.place('hotspots', h['index'], (x + 10, 250, 108, 180))


@clue(47)
def _(v):
    v.add(thing('stand', 170, 120, 200, 460))
    v.place('tap', None, (200, 230, 140, 350))  # the stand: a tap hangs the hat, another takes it down
    v.obj('m_hat', (120, 40, 300, 190))
    v.extra['hat'] = rect(120, 180, 300, 40, DARK, 10) + rect(175, 40, 190, 150, DARK, 14) + rect(175, 130, 190, 46, COL['red'], 6, 5) + \
        ''.join(poly(star_points(215 + i * 55, 153, 18), COL['yellow'], 4) for i in range(3))
    v.place('remarks', 47, (130, 40, 280, 180))  # on the hat, shown with it


@clue(48)
def _(v):
    v.add(thing('shelf', 60, 120, 420, 400))
    for i in range(6):
        x, y = 120 + (i % 3) * 150, 180 + (i // 3) * 133
        v.add(mark('spool', x, y, 40))
    v.place('remarks', 48, (60, 120, 420, 400))


@clue(49)
def _(v):
    v.add(rect(150, 80, 240, 460, COL['blue'], 40))
    for i in range(8):
        v.add(circle(270, 120 + i * 54, 16, COL['yellow'], 4))
    v.place('remarks', 49, (150, 80, 240, 460))



def marks_at(v, field, x, y, n, step=66):
    for i in range(n):
        v.obj(field, (x + i * step, y, 56, 56))


def door_at(v, key, x, y, w, h, colour=DARK, field='hotspots'):
    v.add(rect(x, y, w, h, colour, 14), rect(x + 16, y + 16, w - 32, h / 2 - 26, EDGE, 8, 4),
          rect(x + 16, y + h / 2 + 8, w - 32, h / 2 - 26, EDGE, 8, 4), circle(x + w - 26, y + h / 2, 9, COL['yellow'], 4))
    v.place(field, key, (x, y, w, h))


def judge(v, cx, cy, r=40):
    v.add(rect(cx - r * 1.1, cy + r * .8, r * 2.2, r * .6, COL['red'], 12), circle(cx, cy, r, COL['yellow']))
    for dx, dy in ((-.3, -.3), (.3, -.3), (-.3, .3), (.3, .3)):
        v.add(circle(cx + dx * r, cy + dy * r, r * .13, INK, 0))


def ceiling_lamp(v, x, star=True):
    v.add(line(x, 0, x, 70, 4), path(f'M{x - 40},110 Q{x},40 {x + 40},110 Z', COL['yellow'], 5))
    if star:
        end_item(v, (x + 20, 110, 50, 60), line(x + 45, 100, x + 45, 120, 3) + poly(star_points(x + 45, 140, 22), COL['yellow'], 5))


@clue(1)
def _(v):
    ceiling_lamp(v, 270)
    v.add(thing('frame', 330, 150, 170, 150))  # the framed painting
    v.add(animal('cat', 415, 240, 40), rect(385, 185, 60, 22, COL['red'], 4, 3))
    v.place('hotspots', 2, (330, 150, 170, 150))
    # the open bedroom door, the dummy inside
    v.add(rect(170, 200, 150, 380, '#E8D3B0', 6), rect(300, 200, 30, 380, DARK, 6))
    v.add(thing('dummy', 190, 300, 110, 260))
    v.place('hotspots', 1, (170, 200, 160, 380))
    marks_at(v, 'm_q', 160, 130, 3, 60)
    v.obj('m_nekutai', (230, 350, 30, 50))
    v.extra['nekutai'] = poly([(245, 352), (258, 362), (252, 395), (245, 402), (238, 395), (232, 362)], COL['red'], 4)
    v.add(thing('table', 20, 450, 140, 130), rect(40, 410, 80, 40, '#FFFFFF', 4, 4))
    v.place('hotspots', 0, (20, 400, 140, 180))
    v.add(thing('stand', 380, 340, 120, 240), path('M410,380 q30,40 60,0', 'none', 6))
    v.place('remarks', 14, (380, 340, 120, 240))


@clue(8)
def _(v):
    v.add(thing('bed', 10, 330, 200, 250), thing('table', 30, 260, 90, 70), animal('bird', 75, 230, 28))
    v.place('hotspots', 0, (20, 190, 110, 140))
    v.add(thing('chest', 140, 330, 130, 250))
    v.place('hotspots', 1, (140, 330, 130, 250))
    marks_at(v, 'm_q', 140, 260, 3, 45)
    v.add(thing('dummy', 280, 200, 100, 380))
    v.place('hotspots', 2, (280, 200, 100, 380))
    v.obj('m_nekutai', (315, 260, 30, 50))
    v.extra['nekutai'] = poly([(330, 262), (343, 272), (337, 305), (330, 312), (323, 305), (317, 272)], COL['red'], 4)
    v.add(thing('chest', 390, 250, 140, 330))
    v.place('hotspots', 3, (390, 250, 140, 330))
    v.lay['objects']['m_q'].extend([[390 + i * 45, 180, 56, 56] for i in range(3)])
    end_item(v, (20, 300, 40, 50), poly(star_points(35, 320, 18), COL['yellow'], 4))


@clue(13)
def _(v):
    v.add(thing('frame', 30, 60, 200, 240), shape('triangle', 130, 180, 60, CREAM, 5))
    v.place('hotspots', 0, (30, 60, 200, 240))
    v.add(thing('window', 300, 60, 210, 200), thing('table', 290, 260, 230, 40))
    v.place('hotspots', 1, (290, 60, 230, 240))
    door_at(v, 2, 170, 320, 200, 260)
    judge(v, 430, 520, 36)
    v.obj('m_q', (242, 330, 56, 56))
    end_item(v, (320, 430, 40, 50), poly(star_points(340, 450, 18), COL['yellow'], 4))


@clue(17)
def _(v):
    v.add(thing('shelf', 20, 120, 160, 330))
    v.place('hotspots', 0, (20, 120, 160, 330))
    door_at(v, 1, 200, 200, 160, 380, COL['blue'])
    v.obj('m_q', (252, 140, 56, 56))
    end_item(v, (290, 380, 40, 50), poly(star_points(310, 400, 18), COL['yellow'], 4))
    v.add(thing('table', 380, 480, 140, 100), rect(410, 440, 80, 40, WOOD, 8))
    v.place('hotspots', 2, (380, 430, 140, 150))
    v.add(thing('frame', 380, 120, 140, 180), animal('bear', 450, 230, 40))
    v.place('hotspots', 3, (380, 120, 140, 180))


@clue(24)
def _(v):
    v.add(thing('table', 20, 380, 240, 200))
    for i, c in enumerate(['yellow', 'red', 'green', 'blue']):
        v.add(colour_mark(c, 50 + i * 60, 350, 22))
    v.place('hotspots', 0, (20, 320, 240, 260))
    door_at(v, 1, 300, 180, 200, 400, COL['green'])
    v.obj('m_q', (372, 120, 56, 56))
    chart = rect(30, 60, 240, 230, CREAM, 10)
    for i, sk in enumerate(['sun', 'moon', 'star', 'cloud']):
        y = 88 + i * 52
        for k in range(i + 1):
            chart += circle(50 + k * 22, y, 7, INK, 0)
        chart += line(150, y, 175, y, 4) + sky(sk, 225, y, 24)
    end_item(v, (30, 60, 240, 230), chart)


@clue(27)
def _(v):
    v.add(thing('window', 30, 80, 180, 220), rect(20, 70, 60, 240, COL['red'], 10), rect(160, 70, 60, 240, COL['red'], 10))
    v.place('hotspots', 0, (20, 70, 200, 240))
    door_at(v, 1, 230, 240, 130, 340)
    # the stair door open: the tower's steps climbing away behind it
    steps = ''.join(rect(250 + k * 12, 540 - k * 50, 100 - k * 12, 40, WOOD, 4, 4) for k in range(6))
    v.extra['door'] = rect(230, 240, 130, 340, '#FFF0C8', 14) + steps + rect(230, 240, 34, 340, DARK, 10)
    v.obj('m_q', (267, 180, 56, 56))
    end_item(v, (310, 420, 40, 50), poly(star_points(330, 440, 18), COL['yellow'], 4))
    v.add(rect(380, 160, 150, 420, DARK, 14), rect(390, 175, 62, 390, COL['green'], 8, 4), rect(458, 175, 62, 390, COL['green'], 8, 4))
    v.place('hotspots', 2, (380, 160, 150, 420))
    v.add(path('M20,580 q30,-90 60,0', COL['green'], 5), path('M60,580 q30,-120 60,0', COL['green'], 5))


def curtains(v, x, y, w, h, keys, room_open):
    """Two closed curtains over an opening, and their open pictures for m_carten."""
    half = w / 2
    for i, key in enumerate(keys):
        cx = x + i * half
        v.add(rect(cx, y, half, h, COL['red'], 10))
        for k in range(1, 4):
            v.add(line(cx + k * half / 4, y + 10, cx + k * half / 4, y + h - 10, 4, '#B9473E'))
        v.place('hotspots', key, (cx, y, half, h))
        v.obj('m_carten', (cx, y, half, h))
        gx = cx if i == 0 else cx + half - 50
        v.extra[f'carten{i}'] = room_open(i) + rect(gx, y, 50, h, COL['red'], 10)


@clue(28)
def _(v):
    def opened(i):
        if i == 0:  # panes with stickers above, the sill below
            # the stickers clear of the open curtain's folds on the left
            return rect(40, 80, 230, 270, '#BFD9EE', 6) + ''.join(sky(s_, 125 + k * 58, 200, 24) for k, s_ in enumerate(['moon', 'cloud', 'sun'])) + \
                rect(40, 350, 230, 130, WOOD, 6) + rect(100, 360, 110, 90, '#FFF0C8', 6, 4)
        return rect(270, 80, 230, 400, '#BFD9EE', 6) + rect(270, 350, 230, 130, WOOD, 6) + \
            rect(340, 290, 80, 70, COL['blue'], 12) + path('M420,300 l40,-30', 'none', 8)
    v.add(rect(30, 70, 480, 420, WOOD, 10))
    curtains(v, 40, 80, 460, 400, [0, 1], opened)
    # behind the left curtain: the panes (29) above, the sill (30) below
    v.place('hotspots', 2, (60, 100, 190, 230))
    v.place('hotspots', 3, (60, 360, 190, 110))
    v.place('remarks', 90, (320, 280, 130, 90))


@clue(31)
def _(v):
    v.add(rect(60, 60, 420, 520, DARK, 16))

    def opened(i):
        x = 80 + i * 190
        inside = rect(x, 80, 190, 480, '#E8D3B0', 6)
        return inside + (line(x + 40, 200, x + 150, 200, 8) if i == 0 else line(x + 10, 140, x + 180, 140, 8))
    curtains(v, 80, 80, 380, 480, [0, 1], opened)
    end_item(v, (240, 20, 60, 60), poly(star_points(270, 50, 26), COL['yellow'], 5))


@clue(34)
def _(v):
    places = [(0, 'shelf', (20, 60, 150, 230)), (1, 'door', (190, 60, 160, 260)), (4, 'window', (370, 60, 150, 200)),
              (2, 'armchair', (20, 340, 150, 240)), (3, 'stairs', (190, 360, 160, 220)), (5, 'table', (370, 400, 150, 180))]
    for key, kind, r in places:
        v.add(thing(kind, *r))
        v.place('hotspots', key, r)
    v.add(poly([(60, 200), (95, 160), (130, 200)], COL['yellow']))  # the crown behind glass
    marks_at(v, 'm_q', 380, 290, 3, 45)
    v.lay['objects']['m_q'][2] = [95, 120, 56, 56]
    end_item(v, (20, 20, 500, 40), ''.join(line(60 + k * 100, 0, 60 + k * 100, 20, 3) + poly(star_points(60 + k * 100, 36, 16), COL['yellow'], 4) for k in range(5)))


@clue(43)
def _(v):
    v.add(thing('chest', 30, 300, 180, 280))
    v.place('hotspots', 0, (30, 300, 180, 280))
    marks_at(v, 'm_q', 30, 230, 3, 62)
    door_at(v, 1, 240, 240, 130, 340)
    v.add(circle(450, 200, 70, '#BFD9EE'), line(380, 200, 520, 200, 5), line(450, 130, 450, 270, 5))
    v.place('hotspots', 2, (380, 130, 140, 140))
    frames = ''
    for i, c in enumerate(['yellow', 'red', 'blue']):
        x = 40 + i * 120
        frames += rect(x, 60, 90, 110, CREAM, 8) + poly([(x + 25, 170), (x + 45, 192), (x + 65, 170)], COL[c], 4) + \
            shape(SHAPES[c], x + 45, 115, 18, COL[c], 3)
    end_item(v, (40, 60, 330, 140), frames)



@clue(3)
def _(v):
    v.add(thing('frame', 70, 120, 400, 320), path('M140,360 q130,40 260,0', '#BFD9EE', 5))
    v.add(poly([(270, 180), (270, 330), (360, 330)], CREAM), poly([(255, 200), (255, 330), (190, 330)], CREAM),
          path('M170,340 L370,340 L340,375 L200,375 Z', COL['red'], 5))
    v.place('remarks', 15, (70, 120, 400, 320))


@clue(4)
def _(v):
    v.add(rect(120, 90, 300, 400, '#FFFFFF', 12), rect(120, 90, 300, 70, COL['red'], 12))
    for k in range(20):
        x, y = 150 + (k % 5) * 60, 200 + (k // 5) * 70
        v.add(circle(x, y + 6, 9, COL['pink'], 3), *[circle(x + dx, y - 10, 4, COL['pink'], 0) for dx in (-8, 0, 8)])
    v.place('remarks', 16, (120, 90, 300, 400))


@clue(6)
def _(v):
    v.add(thing('table', 40, 460, 460, 120), path('M150,300 Q270,120 390,300 Z', COL['red']),
          circle(220, 240, 16, CREAM, 4), circle(320, 260, 12, CREAM, 4), rect(240, 300, 60, 160, CREAM, 12))
    v.place('remarks', 19, (140, 170, 260, 290))


@clue(7)
def _(v):
    v.add(thing('table', 40, 460, 460, 120), path('M210,460 L190,340 L350,340 L330,460 Z', COL['blue']))
    for k, c in enumerate(['yellow', 'pink', 'white', 'orange']):
        x = 200 + k * 45
        v.add(line(270, 340, x, 230, 4, COL['green']), mark('flower', x, 220, 28))
    v.place('remarks', 20, (160, 180, 220, 280))


@clue(19)
def _(v):
    for k in range(3):
        x = 40 + k * 160
        v.add(rect(x, 140, 140, 180, '#FFFFFF', 8), thing('chest', x + 30, 170, 80, 120))
        v.add(poly([(x + 70, 175 + k * 38), (x + 100, 190 + k * 38), (x + 70, 205 + k * 38)], COL['red'], 3))  # the drawer it means
    v.lay.setdefault('objects', {})['m_q1'] = [[40 + k * 160 + 42, 340, 56, 56] for k in range(3)]
    v.lay['objects']['m_q2'] = [[40 + k * 160 + 42, 410, 56, 56] for k in range(3)]
    end_item(v, (200, 470, 140, 100), rect(200, 470, 140, 100, '#FFFFFF', 8) + poly(star_points(270, 520, 30), COL['yellow'], 4))


@clue(20)
def _(v):
    v.add(rect(70, 80, 400, 400, '#3C4A66', 14), line(270, 80, 270, 480, 6), line(70, 280, 470, 280, 6))
    for x, y in ((130, 140), (220, 200), (380, 130), (330, 230), (160, 380)):
        v.add(poly(star_points(x, y, 12), COL['yellow'], 3))
    v.add(shape('crescent', 400, 380, 40, COL['yellow'], 5))
    v.place('remarks', 27, (70, 80, 400, 400))
    v.obj('m_q', (230, 500, 80, 70))  # shown once the front door is opened: the garden lit for the party
    v.extra['q'] = ''.join(circle(110 + k * 80, 450, 12, COL['yellow'], 4) for k in range(5))
    end_item(v, (90, 490, 50, 50), poly(star_points(115, 515, 22), COL['yellow'], 4))


def generic(v):
    """A view of the room's tap targets laid out in rows, each drawn as the thing it names."""
    taps = []
    for h in v.room.get('hotspots', []):
        if str('single' if h.get('index') is None else h['index']) in v.lay.get('hotspots', {}):
            continue
        taps.append(('hotspots', 'single' if h.get('index') is None else h['index'], h['object'], h.get('behind')))
    for m in v.room.get('remarks', []):
        if str(m['remark']) not in v.lay.get('remarks', {}):
            taps.append(('remarks', m['remark'], m['object'], m.get('behind')))
    if v.room.get('card') and 'card' not in v.lay:
        taps.append(('card', None, 'card', None))
    if v.no in (14, 47) and 'tap' not in v.lay:
        taps.append(('tap', None, 'painting' if v.no == 14 else 'stand', None))
    if not taps:
        return
    cols = 2 if len(taps) > 1 else 1
    rows = (len(taps) + cols - 1) // cols
    cw, ch = (W - 60) / cols, min(260, (FLOOR - 40) / rows)
    for i, (field, key, obj, behind) in enumerate(taps):
        x = 30 + (i % cols) * cw + 10
        y = FLOOR - rows * ch + (i // cols) * ch + 10 if rows > 1 else FLOOR - ch - 20
        w, h = cw - 20, ch - 20
        v.add(thing(kind_of(obj), x, y, w, h))
        v.place(field, key, (x, y, w, h))


# --- locks ------------------------------------------------------------------------------------

def symbol(name, cx, cy, r):
    if name in COL:
        return colour_mark(name, cx, cy, r * .8)
    for fn in (sky, moon_phase, animal, fruit):
        try:
            return fn(name, cx, cy, r * .8)
        except KeyError:
            pass
    if name in ('hearts', 'dots', 'stars', 'stripes'):
        return pattern(name, cx - r * .8, cy - r * .8, r * 1.6, r * 1.6)
    if name in ('circle', 'triangle', 'square', 'star'):
        return shape(name, cx, cy, r * .7, CREAM, 5)
    return text(cx, cy, name, 64)


LOCK_MARK = {42: 'crown', 52: 'flower', 53: 'shape', 54: 'hat', 55: 'book', 56: 'clock', 57: 'window',
             58: 'fruit bowl', 59: 'bell', 60: 'moon', 61: 'spool', 62: 'letters', 63: 'tile', 64: 'notepad',
             65: 'hanger', 66: 'paw', 67: 'die', 68: 'card', 69: 'flag', 70: 'ribbon'}


def pair_picture(name, x, y, r):
    """The pictures of the card board and of the pairs poster that shows which belong together."""
    if name in ('cat', 'fish', 'bear', 'bird'):
        return animal(name, x, y, r)
    return {'honey': rect(x - r * .7, y - r * .6, r * 1.4, r * 1.3, COL['yellow'], 10, 5) + line(x - r * .7, y - r * .2, x + r * .7, y - r * .2, 4),
            'nest': path(f'M{f(x - r)},{f(y)} A{f(r)},{f(r * .7)} 0 0,0 {f(x + r)},{f(y)} Z', WOOD, 5) + ''.join(circle(x + dx, y - 4, r * .2, CREAM, 4) for dx in (-r * .4, 0, r * .4)),
            'bee': circle(x, y, r * .6, COL['yellow'], 5) + line(x - r * .2, y - r * .55, x - r * .2, y + r * .55, 5) + line(x + r * .2, y - r * .55, x + r * .2, y + r * .55, 5) +
            path(f'M{f(x - r * .2)},{f(y - r * .5)} q{f(-r * .4)},{f(-r * .6)} {f(-r * .1)},{f(-r * .8)}', CREAM, 4),
            'flower': mark('flower', x, y, r)}[name]


# Where the dials or pads of a lock sit: (cx, cy) per slot, and the size of one.
def arrangement(no, n):
    if no == 54:  # two hats, three pattern dials each, top to bottom
        return [(170 + (i // 3) * 200, 280 + (i % 3) * 130) for i in range(n)], 110
    if no == 58:  # a square, read like a book
        return [(200 + (i % 2) * 140, 290 + (i // 2) * 150) for i in range(n)], 120
    cols = {1: 1, 2: 2, 3: 3, 4: 4, 5: 3, 6: 3, 7: 4, 8: 4}[n]
    size = 130 if cols <= 3 else 100
    rows = (n + cols - 1) // cols
    top = 400 - (rows - 1) * (size + 30) / 2
    return [(W / 2 + ((i % cols) - (cols - 1) / 2) * (size + 16), top + (i // cols) * (size + 30)) for i in range(n)], size


def framed(colour, cx, cy, size):
    return rect(cx - size / 2 - 8, cy - size / 2 - 8, size + 16, size + 16, 'none', 20, 10, COL[colour]) + \
        colour_mark(colour, cx + size / 2, cy - size / 2, 16)


LOCK_FRAMES = {56: ['red', 'blue', 'yellow'], 69: ['red', 'blue', 'yellow', 'green'], 70: ['yellow', 'red', 'blue']}


def lock_room(v):
    lock = v.room['lock']
    no = v.no
    v.add(f'<rect width="{W}" height="{H}" fill="{DARK}"/>', rect(30, 40, 480, 680, CREAM, 28))
    v.add(mark(LOCK_MARK[no], W / 2, 110, 48))
    dev = {}
    if lock['device'] in ('picture', 'digits', 'letters'):
        n = lock['slots']
        places, size = arrangement(no, n)
        if no in LOCK_FRAMES:
            size -= 20  # room for the colour frames between the dials
        syms = lock.get('symbols') or [str(i) for i in range(10)]
        if no == 54:
            for k, who in enumerate(['cat', 'bear']):
                x = 170 + k * 200
                v.add(rect(x - 85, 205, 170, 400, DARK, 24))
                if who == 'cat':
                    v.add(poly([(x - 70, 210), (x - 50, 170), (x - 25, 210)], '#FFFFFF', 5), poly([(x + 70, 210), (x + 50, 170), (x + 25, 210)], '#FFFFFF', 5))
                else:
                    v.add(circle(x - 55, 195, 22, '#C8A27A'), circle(x + 55, 195, 22, '#C8A27A'))
        if no == 58:
            v.add(path('M130,520 A140,70 0 0,0 410,520 Z', TERRA, 6))
        if no == 61:
            for k, icon in enumerate(['star', 'spool', 'button']):
                cx = places[k][0]
                v.add({'star': poly(star_points(cx, 250, 30), COL['yellow'], 5), 'spool': mark('spool', cx, 250, 32),
                       'button': circle(cx, 250, 26, COL['yellow'], 5) + circle(cx - 7, 250, 4, INK, 0) + circle(cx + 7, 250, 4, INK, 0)}[icon])
        if no == 62:
            v.add(path('M150,560 Q270,650 390,560', 'none', 8))
            for k, c in enumerate(['red', 'blue', 'yellow']):
                v.add(colour_mark(c, 200 + k * 70, 600 - (k == 1) * -14, 22))
        if no == 64:
            v.add(mark('notepad', W / 2, 250, 40))
        dials = []
        for i, (cx, cy) in enumerate(places):
            # the dial's face; its symbol is the dial's own picture, laid over it by the game
            v.add(rect(cx - size / 2, cy - size / 2, size, size, CREAM, 18))
            if no in LOCK_FRAMES:
                v.add(framed(LOCK_FRAMES[no][i], cx, cy, size))
            if no == 58:
                v.add(text(cx - size / 2 + 16, cy - size / 2 + 16, str(i + 1), 26))
            v.add(poly([(cx - 10, cy + size / 2 + 12), (cx + 10, cy + size / 2 + 12), (cx, cy + size / 2 + 24)], INK, 0))
            dials.append([round(cx - size / 2), round(cy - size / 2), round(size), round(size)])
        dev['dials'] = dials
        for i, s_ in enumerate(syms):
            v.extra[f'pic{i}'] = symbol(s_, 60, 60, 55)
    elif lock['device'] == 'taps':
        n = lock['buttons']
        places, size = arrangement(no, n)
        size = max(size, 110)
        syms = lock.get('symbols') or []
        pads = []
        for i, (cx, cy) in enumerate(places):
            v.add(rect(cx - size / 2, cy - size / 2, size, size, CREAM, 24))
            if no == 59:  # five bells, the biggest on the left
                v.add(bell(cx, cy, 46 - i * 6))
            elif no == 67:  # six plain buttons in two rows of three
                v.add(circle(cx, cy, 16, INK, 0))
            else:
                v.add(symbol(syms[i], cx, cy, size / 2 - 8))
            pads.append([round(cx - size / 2), round(cy - size / 2), round(size), round(size)])
        dev['pads'] = pads
    elif lock['device'] == 'cards':
        cards = []
        for i in range(8):
            cx = 105 + (i % 4) * 110
            cy = 330 + (i // 4) * 190
            v.add(rect(cx - 48, cy - 75, 96, 150, CREAM, 12), poly(star_points(cx, cy, 32), COL['yellow'], 4))
            cards.append([cx - 48, cy - 75, 96, 150])
            v.extra[f'face{i}'] = rect(cx - 48, cy - 75, 96, 150, '#FFFFFF', 12) + pair_picture(lock['faces'][i], cx, cy, 36)
        dev['cards'] = cards
    v.lay['device'] = dev


def judge_pose(cx, cy, pose):
    """Mr Button pleased (arms up, smiling) or disappointed (tilted, arms down, frowning)."""
    tilt = ' transform="rotate(-14 %d %d)"' % (cx, cy) if pose == 'disappointed' else ''
    arms = (line(cx - 75, cy - 10, cx - 110, cy - 70, 8) + line(cx + 75, cy - 10, cx + 110, cy - 70, 8) if pose == 'pleased'
            else line(cx - 75, cy + 10, cx - 100, cy + 60, 8) + line(cx + 75, cy + 10, cx + 100, cy + 60, 8))
    mouth = (path(f'M{cx - 30},{cy + 40} q30,26 60,0', 'none', 6) if pose == 'pleased'
             else path(f'M{cx - 30},{cy + 52} q30,-22 60,0', 'none', 6))
    holes = ''.join(circle(cx + dx, cy + dy, 10, INK, 0) for dx, dy in ((-22, -22), (22, -22), (-22, 14), (22, 14)))
    return arms + f'<g{tilt}>' + circle(cx, cy, 80, COL['yellow']) + holes + mouth + '</g>'


def outfit_room(v):
    lock = v.room['lock']
    v.add(f'<rect width="{W}" height="{H}" fill="#F3E2C7"/>', rect(20, 440, 500, 170, WOOD, 20))
    v.add(rect(30, 40, 480, 150, CREAM, 28))  # the question panel
    v.obj('m_comment', (50, 60, 440, 110))
    # the dressed cat itself stands here (the game's character, not part of the drawing)
    v.obj('m_chara', (40, 200, 220, 240))
    # the judge: a yellow button with four holes, on a cushion
    v.add(rect(330, 400, 160, 50, COL['red'], 20), circle(410, 320, 80, COL['yellow']))
    for dx, dy in ((-22, -22), (22, -22), (-22, 22), (22, 22)):
        v.add(circle(410 + dx, 320 + dy, 10, INK, 0))
    v.obj('m_ossan', (330, 240, 160, 210))
    v.extra['judge1'] = judge_pose(410, 320, 'pleased')
    v.extra['judge2'] = judge_pose(410, 320, 'disappointed')
    marks = []
    n = len(lock['checks'])
    for i in range(n):
        cx = W / 2 + (i - (n - 1) / 2) * 90
        v.add(circle(cx, 520, 34, CREAM, 5))
        marks.append([round(cx - 34), 486, 68, 68])
    v.extra['right'] = circle(34, 34, 24, 'none', 9, COL['red'])
    v.extra['wrong'] = line(12, 12, 56, 56, 9, COL['blue']) + line(56, 12, 12, 56, 9, COL['blue'])
    # the check button beside the bottom centre, where the back arrow sits; its caption opposite
    v.add(rect(330, 630, 190, 80, CREAM, 40))
    v.lay['device'] = {'marks': marks, 'check': [330, 630, 190, 80], 'caption': [20, 630, 190, 80]}


def drawer_room(v):
    drawers = v.room['drawers']
    n = len(drawers)
    x, w = 90, 360
    if v.no == 41:  # the crown shelf behind a glass door
        v.add(rect(110, 140, 320, 400, '#BFD9EE', 16), line(110, 340, 430, 340, 6))
        v.place('drawers', 0, (110, 140, 320, 400))
        v.obj('m_q', (240, 80, 60, 60))
        v.add(mark('crown', 270, 110, 30))
        v.extra['open0'] = rect(110, 140, 320, 400, CREAM, 16) + line(110, 340, 430, 340, 6)
        return
    horizontal = v.no == 35
    v.add(rect(60, 160, 420, 220, DARK, 16) if horizontal else rect(60, 120, 420, 460, DARK, 16))
    for d in drawers:
        i = d['index']
        if horizontal:
            r = (80 + i * 200, 190, 180, 150)
        else:
            r = (x, 140 + i * 145, w, 125)
        v.add(rect(*r, EDGE, 12), circle(r[0] + r[2] / 2, r[1] + r[3] - 26, 10, COL['yellow'], 4))
        v.place('drawers', i, r)
        v.obj('m_q', (r[0] + r[2] / 2 - 28, r[1] + 8, 56, 56))
        v.extra[f'open{i}'] = rect(r[0] - 10, r[1] - 10, r[2] + 20, r[3] + 40, CREAM, 12) + rect(r[0] + 10, r[1] + 10, r[2] - 20, r[3], '#E8D3B0', 8, 4)
    if horizontal:
        generic_hotspots_row(v, 420)


def generic_hotspots_row(v, y):
    hs = [h for h in v.room.get('hotspots', [])]
    n = len(hs)
    for i, h in enumerate(hs):
        w = (W - 40) / n - 10
        x = 20 + i * (w + 10)
        v.add(thing(kind_of(h['object']), x, y, w, 150))
        v.place('hotspots', h['index'], (x, y, w, 150))


DOOR_COLOURS = {16: DARK, 22: COL['blue'], 26: COL['green']}


def door_room(v):
    door_at(v, None, 150, 110, 240, 470, DOOR_COLOURS[v.no], 'door')
    v.obj('m_q', (240, 40, 60, 60))
    v.add(circle(440, 500, 46, COL['yellow']))  # the judge beside the door
    for dx, dy in ((-13, -13), (13, -13), (-13, 13), (13, 13)):
        v.add(circle(440 + dx, 500 + dy, 6, INK, 0))
    v.extra['door'] = rect(150, 110, 240, 470, '#FFF0C8', 14) + rect(150, 110, 60, 470, DARK, 10)


def build(room):
    v = View(room)
    no = room['no']
    if room.get('lock') and room['lock']['device'] == 'outfit':
        outfit_room(v)
    elif room.get('lock'):
        lock_room(v)
    else:
        backdrop(v)
        if room.get('drawers'):
            drawer_room(v)
        elif room.get('door') and no != 27:
            door_room(v)
        if no in CLUES:
            CLUES[no](v)
        if not room.get('drawers'):
            generic(v)
        for o in room.get('objects', []):
            if o['field'] == 'm_q' and 'm_q' not in v.lay.get('objects', {}):
                n = max(len(o.get('F') or []), len(o.get('S') or []))
                for i in range(n):
                    v.obj('m_q', (20 + i * 70, 20, 60, 60))
            if o['field'] in ('m_q1', 'm_q2') and o['field'] not in v.lay.get('objects', {}):
                n = max(len(o.get('F') or []), len(o.get('S') or []))
                for i in range(n):
                    v.obj(o['field'], (100 + i * 130, 60 if o['field'] == 'm_q1' else 140, 60, 60))
            if o['field'] == 'm_endItem' and 'endItem' not in v.extra:
                paper_star(v, 470, 90)
    draw_marks(v)
    return v


def mark_of(flag):
    """The picture of a lock's mark where a room's table entry names none: the one another room
    shows for the same lock, or the judge for an outfit check."""
    for r in TABLE['rooms']:
        for o in r.get('objects', []):
            for play in ('F', 'S'):
                names = (o.get('pictures') or {}).get(play) or []
                for f, name in zip(o.get(play) or [], names):
                    if f == flag and name:
                        return name
    for r in TABLE['rooms']:
        if r.get('lock', {}).get('flag') == flag and r['lock']['device'] == 'outfit':
            return 'judge'
    raise SystemExit(f'make_rooms: no mark picture for the lock of {flag}')


def draw_marks(v):
    """Each mark holds one picture per play (the second play's are its own)."""
    for o in v.room.get('objects', []):
        pics = o.get('pictures')
        places = v.lay.get('objects', {}).get(o['field'], [])
        if not pics and o['field'] == 'm_q' and not o.get('shownWhen'):
            pics = {play: [mark_of(flag) for flag in (o.get(play) or [])] for play in ('F', 'S')}
        if not pics:
            continue
        for play in ('F', 'S'):
            for i, name in enumerate(pics[play]):
                if name and i < len(places):
                    x, y, w, h = places[i]
                    v.extra[f'{o["field"][2:]}{play}{i}'] = mark(name, x + w / 2, y + h / 2, w / 2)


def main():
    layouts = []
    for no in range(1, 75):
        v = build(ROOMS[no])
        open(os.path.join(HERE, f'bg{no:03d}.svg'), 'w').write(v.svg(''.join(v.parts)))
        for name, body in v.extra.items():
            if name.startswith('pic'):
                out = f'<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">{body}</svg>\n'
            elif name in ('right', 'wrong'):
                out = f'<svg xmlns="http://www.w3.org/2000/svg" width="68" height="68" viewBox="0 0 68 68">{body}</svg>\n'
            else:
                out = v.svg(body)
            open(os.path.join(HERE, f'bg{no:03d}_{name}.svg'), 'w').write(out)
        layouts.append(v.lay)
    doc = {'comment': 'Where each tap target and object of a room sits in its picture: [x, y, w, h] in design '
                      'units of the room view (origin top left). Written by make_rooms.py.',
           'view': [W, H], 'rooms': layouts}
    with open(os.path.join(HERE, 'layout.json'), 'w') as out:
        out.write('{\n  "comment": ' + json.dumps(doc['comment']) + ',\n  "view": [540, 760],\n  "rooms": [\n')
        out.write(',\n'.join('    ' + json.dumps(l) for l in layouts))
        out.write('\n  ]\n}\n')


if __name__ == '__main__':
    main()
