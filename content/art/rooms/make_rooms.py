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


@clue(18)
def _(v):
    v.add(thing('frame', 90, 40, 360, 500))
    bands(v, W / 2, 250, ['green', 'red', 'green'], 'bear')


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
    v.place('remarks', [m['remark'] for m in v.room['remarks'] if 'pot' in m['object'] or 'flower' in m['object']][0], (30, 180, 480, 180))


def generic(v):
    """A view of the room's tap targets laid out in rows, each drawn as the thing it names."""
    taps = []
    for h in v.room.get('hotspots', []):
        taps.append(('hotspots', 'single' if h.get('index') is None else h['index'], h['object'], h.get('behind')))
    for m in v.room.get('remarks', []):
        if str(m['remark']) not in v.lay.get('remarks', {}):
            taps.append(('remarks', m['remark'], m['object'], m.get('behind')))
    if v.room.get('card'):
        taps.append(('card', None, 'card', None))
    if v.no in (14, 47):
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


def lock_room(v):
    lock = v.room['lock']
    v.add(f'<rect width="{W}" height="{H}" fill="{DARK}"/>', rect(30, 40, 480, 680, CREAM, 28))
    v.add(mark(LOCK_MARK[v.no], W / 2, 110, 48))
    dev = {}
    if lock['device'] in ('picture', 'digits', 'letters'):
        n = lock['slots']
        cols = min(n, 4 if n != 6 else 3)
        rows = (n + cols - 1) // cols
        size = min(110, (440 - (cols - 1) * 14) / cols)
        syms = lock.get('symbols') or [str(i) for i in range(10)]
        dials = []
        for i in range(n):
            cx = W / 2 + ((i % cols) - (cols - 1) / 2) * (size + 14)
            cy = 300 + (i // cols) * (size + 50) - (rows - 1) * 40
            v.add(rect(cx - size / 2, cy - size / 2, size, size, CREAM, 18), symbol(syms[0], cx, cy, size / 2))
            v.add(poly([(cx - 10, cy + size / 2 + 10), (cx + 10, cy + size / 2 + 10), (cx, cy + size / 2 + 22)], INK, 0))
            dials.append([round(cx - size / 2), round(cy - size / 2), round(size), round(size)])
        dev['dials'] = dials
        # every picture of each dial, for the dial's children
        for i, s in enumerate(syms if lock['device'] == 'picture' else []):
            v.extra[f'pic{i}'] = symbol(s, 60, 60, 55)
    elif lock['device'] == 'taps':
        n = lock['buttons']
        cols = 3 if n in (5, 6) else (2 if n == 4 else n)
        size = 120
        pads = []
        for i in range(n):
            cx = W / 2 + ((i % cols) - (cols - 1) / 2) * (size + 20)
            cy = 300 + (i // cols) * (size + 24)
            label = lock.get('symbols', [None] * n)[i] if lock.get('symbols') else None
            v.add(rect(cx - size / 2, cy - size / 2, size, size, CREAM, 24))
            if label:
                v.add(symbol(label, cx, cy, size / 2 - 10))
            elif v.no == 59:
                v.add(bell(cx, cy, 44 - i * 6))
            else:
                v.add(circle(cx, cy, 14, INK, 0))
            pads.append([round(cx - size / 2), round(cy - size / 2), size, size])
        dev['pads'] = pads
    elif lock['device'] == 'cards':
        cards = []
        for i in range(8):
            cx = 105 + (i % 4) * 110
            cy = 300 + (i // 4) * 170
            v.add(rect(cx - 48, cy - 72, 96, 144, CREAM, 12), poly(star_points(cx, cy, 32), COL['yellow'], 4))
            cards.append([cx - 48, cy - 72, 96, 144])
        dev['cards'] = cards
    v.lay['device'] = dev


def outfit_room(v):
    lock = v.room['lock']
    v.add(f'<rect width="{W}" height="{H}" fill="#F3E2C7"/>', rect(20, 440, 500, 170, WOOD, 20))
    v.add(rect(30, 40, 480, 150, CREAM, 28))  # the question panel
    v.obj('m_comment', (50, 60, 440, 110))
    v.add(animal('cat', 150, 330, 120))
    v.obj('m_chara', (40, 200, 220, 240))
    # the judge: a yellow button with four holes, on a cushion
    v.add(rect(330, 400, 160, 50, COL['red'], 20), circle(410, 320, 80, COL['yellow']))
    for dx, dy in ((-22, -22), (22, -22), (-22, 22), (22, 22)):
        v.add(circle(410 + dx, 320 + dy, 10, INK, 0))
    v.obj('m_ossan', (330, 240, 160, 210))
    marks = []
    n = len(lock['checks'])
    for i in range(n):
        cx = W / 2 + (i - (n - 1) / 2) * 90
        v.add(circle(cx, 520, 34, CREAM, 5))
        marks.append([round(cx - 34), 486, 68, 68])
    v.add(rect(150, 630, 240, 90, CREAM, 45))
    v.lay['device'] = {'marks': marks, 'check': [150, 630, 240, 90]}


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
    v.add(rect(60, 160 if horizontal else 120, 420, 420 if horizontal else 460, DARK, 16))
    for d in drawers:
        i = d['index']
        if horizontal:
            r = (80 + i * 200, 200, 180, 150)
        else:
            r = (x, 140 + i * 145, w, 125)
        v.add(rect(*r, EDGE, 12), circle(r[0] + r[2] / 2, r[1] + r[3] - 26, 10, COL['yellow'], 4))
        v.place('drawers', i, r)
        v.obj('m_q', (r[0] + r[2] / 2 - 28, r[1] + 8, 56, 56))
        v.extra[f'open{i}'] = rect(r[0] - 10, r[1] - 10, r[2] + 20, r[3] + 40, CREAM, 12) + rect(r[0] + 10, r[1] + 10, r[2] - 20, r[3], '#E8D3B0', 8, 4)
    if horizontal:
        generic_hotspots_row(v, 400)


def generic_hotspots_row(v, y):
    hs = [h for h in v.room.get('hotspots', [])]
    n = len(hs)
    for i, h in enumerate(hs):
        w = (W - 40) / n - 10
        x = 20 + i * (w + 10)
        v.add(thing(kind_of(h['object']), x, y, w, 150))
        v.place('hotspots', h['index'], (x, y, w, 150))


def door_room(v):
    v.add(thing('door', 150, 110, 240, 470))
    v.place('door', None, (150, 110, 240, 470))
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
            if o['field'] in ('m_q1', 'm_q2'):
                n = max(len(o.get('F') or []), len(o.get('S') or []))
                for i in range(n):
                    v.obj(o['field'], (100 + i * 130, 60 if o['field'] == 'm_q1' else 140, 60, 60))
            if o['field'] == 'm_endItem':
                paper_star(v, 470, 90)
    return v


def main():
    layouts = []
    for no in range(1, 75):
        v = build(ROOMS[no])
        open(os.path.join(HERE, f'bg{no:03d}.svg'), 'w').write(v.svg(''.join(v.parts)))
        for name, body in v.extra.items():
            if name.startswith('pic'):
                out = f'<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">{body}</svg>\n'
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
