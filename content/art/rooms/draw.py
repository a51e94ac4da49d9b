"""Drawing pieces for the room pictures: flat shapes, one ink outline, the palette of
content/art/README.md. Every function returns SVG text; sizes are design units."""
import math

INK = '#4A3B36'
CREAM = '#FFF6E8'
WOOD = '#C99A6B'
GRAIN = '#B3845A'
DARK = '#8E5E3C'
EDGE = '#A8734C'
TERRA = '#D98C5F'
COL = {'red': '#E05A4F', 'blue': '#4A7FC1', 'yellow': '#F2C94C', 'green': '#6BAA5C',
       'purple': '#9B6BC3', 'white': '#FAFAFA', 'orange': '#EE9A3A', 'black': '#3A3434',
       'pink': '#F4A7B0', 'brown': '#9A6A45'}
WALLS = {0: ('#F3E2C7', '#E8D3B0'), 1: ('#DCEBCB', '#C8DDB4'), 2: ('#5F6E82', '#53617A'),
         3: ('#E6DAF0', '#D6C6E6')}
W, H = 540, 760
FLOOR = 580


def f(v):
    return ('%.1f' % v).rstrip('0').rstrip('.')


def rect(x, y, w, h, fill, r=10, sw=6, stroke=INK):
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" fill="{fill}" '
            f'stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"/>')


def circle(cx, cy, r, fill, sw=6, stroke=INK):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}"/>'


def poly(points, fill, sw=6, stroke=INK):
    pts = ' '.join(f'{f(x)},{f(y)}' for x, y in points)
    return (f'<polygon points="{pts}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}" '
            f'stroke-linejoin="round"/>')


def path(d, fill='none', sw=6, stroke=INK):
    return (f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def line(x1, y1, x2, y2, sw=5, stroke=INK):
    return (f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="{stroke}" '
            f'stroke-width="{sw}" stroke-linecap="round"/>')


def text(x, y, s, size=64, fill=INK):
    # centred on (x, y): the baseline sits a third of the size below the middle
    return (f'<text x="{f(x)}" y="{f(y + size * 0.36)}" font-family="Noto Sans, sans-serif" '
            f'font-weight="bold" font-size="{f(size)}" text-anchor="middle" fill="{fill}">{s}</text>')


def star_points(cx, cy, r, n=5, inner=0.45):
    pts = []
    for i in range(2 * n):
        a = -math.pi / 2 + i * math.pi / n
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


# --- shapes: the colour key and the shape pad --------------------------------------------------

def shape(name, cx, cy, r, fill=CREAM, sw=4):
    if name == 'circle':
        return circle(cx, cy, r * 0.8, fill, sw)
    if name == 'triangle':
        return poly([(cx, cy - r), (cx + r * 0.95, cy + r * 0.75), (cx - r * 0.95, cy + r * 0.75)], fill, sw)
    if name == 'square':
        return rect(cx - r * 0.75, cy - r * 0.75, r * 1.5, r * 1.5, fill, 3, sw)
    if name == 'cross':
        t = r * 0.32
        return poly([(cx - t, cy - r), (cx + t, cy - r), (cx + t, cy - t), (cx + r, cy - t), (cx + r, cy + t),
                     (cx + t, cy + t), (cx + t, cy + r), (cx - t, cy + r), (cx - t, cy + t), (cx - r, cy + t),
                     (cx - r, cy - t), (cx - t, cy - t)], fill, sw)
    if name == 'diamond':
        return poly([(cx, cy - r), (cx + r * 0.8, cy), (cx, cy + r), (cx - r * 0.8, cy)], fill, sw)
    if name == 'ring':
        return circle(cx, cy, r * 0.75, 'none', sw + 5) + circle(cx, cy, r * 0.75, 'none', 3, fill)
    if name == 'hexagon':
        return poly([(cx + r * math.cos(a), cy + r * math.sin(a)) for a in [i * math.pi / 3 for i in range(6)]], fill, sw)
    if name == 'bar':
        return rect(cx - r, cy - r * 0.3, 2 * r, r * 0.6, fill, 4, sw)
    if name == 'crescent':
        return path(f'M{f(cx + r * .3)},{f(cy - r * .9)} A{f(r)},{f(r)} 0 1,0 {f(cx + r * .3)},{f(cy + r * .9)} '
                    f'A{f(r * .7)},{f(r * .7)} 0 1,1 {f(cx + r * .3)},{f(cy - r * .9)} Z', fill, sw)
    if name == 'wave':
        return path(f'M{f(cx - r)},{f(cy)} q{f(r / 2)},{f(-r * .7)} {f(r)},0 t{f(r)},0', 'none', sw + 2, fill) + \
            path(f'M{f(cx - r)},{f(cy)} q{f(r / 2)},{f(-r * .7)} {f(r)},0 t{f(r)},0', 'none', 2)
    if name == 'star':
        return poly(star_points(cx, cy, r), fill, sw)
    raise KeyError(name)


SHAPES = {'red': 'circle', 'yellow': 'triangle', 'blue': 'square', 'green': 'cross', 'purple': 'diamond',
          'white': 'ring', 'orange': 'hexagon', 'black': 'bar', 'pink': 'crescent', 'brown': 'wave'}


def colour_mark(colour, cx, cy, r):
    """A coloured disc with its colour's shape in cream: readable without colour vision."""
    mark_fill = INK if colour in ('white', 'yellow', 'pink') else CREAM
    return circle(cx, cy, r, COL[colour]) + shape(SHAPES[colour], cx, cy, r * 0.55, mark_fill, 3)


# --- pictures for dials and clues --------------------------------------------------------------

def pattern(name, x, y, w, h, colour=None):
    """A swatch of cloth: colour (with its shape in the corner) and a pattern."""
    fill = COL[colour] if colour else CREAM
    out = [rect(x, y, w, h, fill, 10)]
    ink = INK if colour in (None, 'yellow', 'white') else CREAM
    if name == 'hearts':
        for i, (px, py) in enumerate([(0.3, 0.32), (0.7, 0.32), (0.5, 0.7)]):
            hx, hy, s = x + w * px, y + h * py, min(w, h) * 0.13
            out.append(path(f'M{f(hx)},{f(hy + s)} C{f(hx - 2.2 * s)},{f(hy - s)} {f(hx - .6 * s)},{f(hy - 2 * s)} '
                            f'{f(hx)},{f(hy - .6 * s)} C{f(hx + .6 * s)},{f(hy - 2 * s)} {f(hx + 2.2 * s)},{f(hy - s)} '
                            f'{f(hx)},{f(hy + s)} Z', ink, 2, ink))
    elif name == 'dots':
        for px, py in [(0.25, 0.28), (0.75, 0.28), (0.5, 0.52), (0.25, 0.76), (0.75, 0.76)]:
            out.append(circle(x + w * px, y + h * py, min(w, h) * 0.08, ink, 0))
    elif name == 'stars':
        for px, py in [(0.3, 0.3), (0.72, 0.45), (0.35, 0.74)]:
            out.append(poly(star_points(x + w * px, y + h * py, min(w, h) * 0.15), ink, 0))
    elif name == 'stripes':
        for i in range(4):
            xx = x + w * (0.2 + 0.2 * i)
            out.append(line(xx, y + 10, xx, y + h - 10, 7, ink))
    return ''.join(out)


def sky(name, cx, cy, r):
    if name == 'sun':
        rays = ''.join(line(cx + r * .75 * math.cos(a), cy + r * .75 * math.sin(a), cx + r * math.cos(a),
                            cy + r * math.sin(a), 5) for a in [i * math.pi / 4 for i in range(8)])
        return rays + circle(cx, cy, r * 0.5, COL['yellow'])
    if name == 'moon':
        return shape('crescent', cx, cy, r * 0.85, COL['yellow'], 5)
    if name == 'star':
        return poly(star_points(cx, cy, r * 0.9), COL['yellow'], 5)
    if name == 'cloud':
        return path(f'M{f(cx - r * .8)},{f(cy + r * .35)} a{f(r * .35)},{f(r * .35)} 0 0,1 {f(r * .2)},{f(-r * .65)} '
                    f'a{f(r * .45)},{f(r * .45)} 0 0,1 {f(r * .8)},{f(-r * .1)} a{f(r * .35)},{f(r * .35)} 0 0,1 '
                    f'{f(r * .6)},{f(r * .75)} Z', CREAM, 5)
    if name == 'rain':
        return sky('cloud', cx, cy - r * .25, r * .8) + ''.join(
            line(cx + dx, cy + r * .35, cx + dx - 6, cy + r * .7, 5, COL['blue']) for dx in (-r * .4, 0, r * .4))
    if name == 'snow':
        return ''.join(line(cx - r * .8 * math.cos(a), cy - r * .8 * math.sin(a), cx + r * .8 * math.cos(a),
                            cy + r * .8 * math.sin(a), 6) for a in [i * math.pi / 3 for i in range(3)])
    if name == 'rainbow':
        return ''.join(path(f'M{f(cx - rr)},{f(cy + r * .4)} A{f(rr)},{f(rr)} 0 0,1 {f(cx + rr)},{f(cy + r * .4)}',
                            'none', 9, c) for rr, c in [(r * .85, COL['red']), (r * .62, COL['yellow']),
                                                         (r * .39, COL['blue'])])
    if name == 'lightning':
        return poly([(cx + r * .2, cy - r * .9), (cx - r * .45, cy + r * .1), (cx, cy + r * .1),
                     (cx - r * .2, cy + r * .9), (cx + r * .45, cy - r * .15), (cx, cy - r * .15)], COL['yellow'], 5)
    raise KeyError(name)


def moon_phase(name, cx, cy, r):
    base = circle(cx, cy, r, '#3C4A66')
    lit = COL['yellow']
    if name == 'new':
        return base
    if name == 'full':
        return circle(cx, cy, r, lit)
    if name == 'half':
        return base + path(f'M{f(cx)},{f(cy - r)} A{f(r)},{f(r)} 0 0,1 {f(cx)},{f(cy + r)} Z', lit, 5)
    if name == 'crescent':
        return base + path(f'M{f(cx)},{f(cy - r)} A{f(r)},{f(r)} 0 0,1 {f(cx)},{f(cy + r)} '
                           f'A{f(r * .55)},{f(r)} 0 0,0 {f(cx)},{f(cy - r)} Z', lit, 5)
    raise KeyError(name)


def animal(name, cx, cy, r):
    """A head or a body that reads at 40 units."""
    e = lambda dx, dy: circle(cx + dx * r, cy + dy * r, r * 0.08, INK, 0)
    if name == 'cat':
        return (poly([(cx - r * .8, cy - r * .2), (cx - r * .6, cy - r), (cx - r * .15, cy - r * .6)], '#FFFFFF', 5) +
                poly([(cx + r * .8, cy - r * .2), (cx + r * .6, cy - r), (cx + r * .15, cy - r * .6)], '#FFFFFF', 5) +
                circle(cx, cy, r * .75, '#FFFFFF') + e(-.3, -.05) + e(.3, -.05) + circle(cx, cy + r * .2, r * .09, '#F4A7B0', 0))
    if name == 'bear':
        return (circle(cx - r * .6, cy - r * .6, r * .3, '#C8A27A') + circle(cx + r * .6, cy - r * .6, r * .3, '#C8A27A') +
                circle(cx, cy, r * .75, '#C8A27A') + circle(cx, cy + r * .25, r * .3, '#EED9BE', 4) + e(-.3, -.15) + e(.3, -.15))
    if name == 'bird':
        return (circle(cx, cy, r * .7, COL['red']) + poly([(cx + r * .6, cy - r * .1), (cx + r * 1.0, cy + r * .05),
                                                             (cx + r * .6, cy + r * .2)], COL['yellow'], 4) + e(.25, -.2) +
                path(f'M{f(cx - r * .3)},{f(cy + r * .1)} q{f(r * .3)},{f(r * .35)} {f(r * .55)},0', 'none', 4))
    if name == 'fish':
        return (path(f'M{f(cx - r * .8)},{f(cy)} Q{f(cx)},{f(cy - r * .8)} {f(cx + r * .6)},{f(cy)} '
                     f'Q{f(cx)},{f(cy + r * .8)} {f(cx - r * .8)},{f(cy)} Z', COL['blue'], 5) +
                poly([(cx + r * .55, cy), (cx + r * 1.0, cy - r * .4), (cx + r * 1.0, cy + r * .4)], COL['blue'], 5) +
                e(-.4, -.08))
    if name == 'mouse':
        return (circle(cx - r * .5, cy - r * .45, r * .35, '#B9B4B0') + circle(cx + r * .5, cy - r * .45, r * .35, '#B9B4B0') +
                circle(cx, cy, r * .62, '#B9B4B0') + e(-.22, -.05) + e(.22, -.05) + circle(cx, cy + r * .3, r * .09, '#F4A7B0', 0))
    if name == 'butterfly':
        return (path(f'M{f(cx)},{f(cy)} C{f(cx - r)},{f(cy - r * 1.1)} {f(cx - r * 1.1)},{f(cy + r * .2)} {f(cx)},{f(cy)} Z', COL['red'], 5) +
                path(f'M{f(cx)},{f(cy)} C{f(cx + r)},{f(cy - r * 1.1)} {f(cx + r * 1.1)},{f(cy + r * .2)} {f(cx)},{f(cy)} Z', COL['red'], 5) +
                path(f'M{f(cx)},{f(cy)} C{f(cx - r * .8)},{f(cy + r * .2)} {f(cx - r * .5)},{f(cy + r * .9)} {f(cx)},{f(cy)} Z', COL['yellow'], 5) +
                path(f'M{f(cx)},{f(cy)} C{f(cx + r * .8)},{f(cy + r * .2)} {f(cx + r * .5)},{f(cy + r * .9)} {f(cx)},{f(cy)} Z', COL['yellow'], 5))
    if name == 'rabbit':
        return (rect(cx - r * .45, cy - r * 1.05, r * .3, r * .8, '#FFFFFF', 8, 5) + rect(cx + r * .15, cy - r * 1.05, r * .3, r * .8, '#FFFFFF', 8, 5) +
                circle(cx, cy + r * .05, r * .6, '#FFFFFF') + e(-.22, 0) + e(.22, 0))
    if name == 'dog':
        return (circle(cx, cy, r * .65, TERRA) + path(f'M{f(cx - r * .55)},{f(cy - r * .45)} q{f(-r * .4)},{f(r * .3)} {f(-r * .15)},{f(r * .8)}', '#8E5E3C', 5) +
                path(f'M{f(cx + r * .55)},{f(cy - r * .45)} q{f(r * .4)},{f(r * .3)} {f(r * .15)},{f(r * .8)}', '#8E5E3C', 5) +
                e(-.25, -.1) + e(.25, -.1) + circle(cx, cy + r * .25, r * .12, INK, 0))
    if name == 'owl':
        return (circle(cx, cy, r * .75, '#9A6A45') + circle(cx - r * .3, cy - r * .15, r * .25, CREAM, 4) +
                circle(cx + r * .3, cy - r * .15, r * .25, CREAM, 4) + e(-.3, -.15) + e(.3, -.15) +
                poly([(cx - r * .1, cy + r * .1), (cx + r * .1, cy + r * .1), (cx, cy + r * .3)], COL['yellow'], 3))
    raise KeyError(name)


def fruit(name, cx, cy, r):
    if name == 'apple':
        return circle(cx, cy + r * .1, r * .7, COL['red']) + line(cx, cy - r * .55, cx + r * .1, cy - r * .85, 5) + \
            path(f'M{f(cx + r * .1)},{f(cy - r * .7)} q{f(r * .35)},{f(-r * .2)} {f(r * .45)},{f(r * .05)}', COL['green'], 4)
    if name == 'banana':
        return path(f'M{f(cx - r * .8)},{f(cy - r * .3)} Q{f(cx - r * .3)},{f(cy + r * .9)} {f(cx + r * .8)},{f(cy - r * .4)} '
                    f'Q{f(cx - r * .1)},{f(cy + r * .35)} {f(cx - r * .8)},{f(cy - r * .3)} Z', COL['yellow'], 5)
    if name == 'grape':
        return ''.join(circle(cx + dx * r, cy + dy * r, r * .24, COL['purple'], 4) for dx, dy in
                       [(-.3, -.35), (0, -.35), (.3, -.35), (-.15, 0), (.15, 0), (0, .35)])
    if name == 'cherry':
        return (path(f'M{f(cx - r * .35)},{f(cy + r * .3)} Q{f(cx - r * .1)},{f(cy - r * .5)} {f(cx + r * .1)},{f(cy - r * .8)} '
                     f'Q{f(cx + r * .2)},{f(cy - r * .3)} {f(cx + r * .4)},{f(cy + r * .25)}', 'none', 4) +
                circle(cx - r * .35, cy + r * .4, r * .3, COL['red']) + circle(cx + r * .4, cy + r * .35, r * .3, COL['red']))
    raise KeyError(name)


def dice(n, cx, cy, s):
    pips = {1: [(0, 0)], 2: [(-1, -1), (1, 1)], 3: [(-1, -1), (0, 0), (1, 1)], 4: [(-1, -1), (1, -1), (-1, 1), (1, 1)],
            5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)], 6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)]}
    return rect(cx - s / 2, cy - s / 2, s, s, CREAM, 12) + ''.join(
        circle(cx + dx * s * .27, cy + dy * s * .27, s * .09, INK, 0) for dx, dy in pips[n])


def bell(cx, cy, r, fill=COL['yellow']):
    return path(f'M{f(cx - r)},{f(cy + r * .6)} Q{f(cx - r * .8)},{f(cy - r)} {f(cx)},{f(cy - r)} '
                f'Q{f(cx + r * .8)},{f(cy - r)} {f(cx + r)},{f(cy + r * .6)} Z', fill, 5) + circle(cx, cy + r * .75, r * .18, INK, 0)


def mark(name, cx, cy, r):
    """Lock marks: the sign a lock shares with its drawer and its clue."""
    body = {
        # an outfit check's door: the judge, a yellow button with four holes
        'judge': lambda: circle(cx, cy, r * .7, COL['yellow'], 4) + ''.join(circle(cx + dx * r * .25, cy + dy * r * .25, r * .12, INK, 0)
                                                                      for dx in (-1, 1) for dy in (-1, 1)),
        'flower': lambda: ''.join(circle(cx + r * .45 * math.cos(a), cy + r * .45 * math.sin(a), r * .32, COL['pink'], 4)
                                  for a in [i * 2 * math.pi / 5 for i in range(5)]) + circle(cx, cy, r * .25, COL['yellow'], 4),
        'shape': lambda: shape('triangle', cx - r * .35, cy - r * .2, r * .4, CREAM, 4) + shape('circle', cx + r * .35, cy + r * .25, r * .45, CREAM, 4),
        'hat': lambda: rect(cx - r * .75, cy + r * .2, r * 1.5, r * .25, DARK, 5, 4) + rect(cx - r * .45, cy - r * .6, r * .9, r * .85, DARK, 6, 4),
        'book': lambda: rect(cx - r * .6, cy - r * .7, r * 1.2, r * 1.4, COL['blue'], 4, 4) + line(cx - r * .3, cy - r * .7, cx - r * .3, cy + r * .7, 4),
        'clock': lambda: circle(cx, cy, r * .75, CREAM, 4) + line(cx, cy, cx, cy - r * .5, 4) + line(cx, cy, cx + r * .35, cy, 4),
        'window': lambda: rect(cx - r * .7, cy - r * .7, r * 1.4, r * 1.4, '#BFD9EE', 4, 4) + line(cx, cy - r * .7, cx, cy + r * .7, 4) + line(cx - r * .7, cy, cx + r * .7, cy, 4),
        'fruit bowl': lambda: path(f'M{f(cx - r * .8)},{f(cy)} A{f(r * .8)},{f(r * .7)} 0 0,0 {f(cx + r * .8)},{f(cy)} Z', TERRA, 4) + circle(cx - r * .25, cy - r * .2, r * .25, COL['red'], 3) + circle(cx + r * .25, cy - r * .25, r * .25, COL['green'], 3),
        'bell': lambda: bell(cx, cy, r * .7),
        'crown': lambda: poly([(cx - r * .75, cy + r * .5), (cx - r * .75, cy - r * .45), (cx - r * .35, cy), (cx, cy - r * .6), (cx + r * .35, cy), (cx + r * .75, cy - r * .45), (cx + r * .75, cy + r * .5)], COL['yellow'], 4),
        'moon': lambda: shape('crescent', cx, cy, r * .75, COL['yellow'], 4),
        'spool': lambda: rect(cx - r * .55, cy - r * .7, r * 1.1, r * .25, WOOD, 3, 4) + rect(cx - r * .4, cy - r * .45, r * .8, r * .9, COL['red'], 3, 4) + rect(cx - r * .55, cy + r * .45, r * 1.1, r * .25, WOOD, 3, 4),
        'letters': lambda: text(cx, cy + 2, 'A', r * 1.2),
        'tile': lambda: rect(cx - r * .7, cy - r * .7, r * 1.4, r * 1.4, CREAM, 6, 4) + circle(cx - r * .3, cy - r * .3, r * .14, INK, 0) + circle(cx + r * .3, cy + r * .3, r * .14, INK, 0),
        'notepad': lambda: rect(cx - r * .6, cy - r * .75, r * 1.2, r * 1.5, '#FFFFFF', 4, 4) + line(cx - r * .3, cy - r * .3, cx + r * .35, cy - r * .3, 3) + line(cx - r * .3, cy + r * .1, cx + r * .35, cy + r * .1, 3),
        'hanger': lambda: path(f'M{f(cx)},{f(cy - r * .3)} L{f(cx - r * .8)},{f(cy + r * .4)} L{f(cx + r * .8)},{f(cy + r * .4)} Z', 'none', 5) + path(f'M{f(cx)},{f(cy - r * .3)} q0,{f(-r * .35)} {f(r * .25)},{f(-r * .45)}', 'none', 4),
        'paw': lambda: circle(cx, cy + r * .25, r * .38, COL['pink'], 4) + ''.join(circle(cx + dx * r, cy - r * .35, r * .16, COL['pink'], 3) for dx in (-.45, -.15, .15, .45)),
        'die': lambda: dice(5, cx, cy, r * 1.4),
        'card': lambda: rect(cx - r * .5, cy - r * .75, r, r * 1.5, CREAM, 6, 4) + poly(star_points(cx, cy, r * .35), COL['yellow'], 3),
        'flag': lambda: line(cx - r * .6, cy - r * .8, cx - r * .6, cy + r * .8, 5) + poly([(cx - r * .6, cy - r * .8), (cx + r * .7, cy - r * .45), (cx - r * .6, cy - r * .1)], COL['red'], 4),
        'ribbon': lambda: poly([(cx - r * .8, cy - r * .5), (cx, cy), (cx - r * .8, cy + r * .5)], COL['blue'], 4) + poly([(cx + r * .8, cy - r * .5), (cx, cy), (cx + r * .8, cy + r * .5)], COL['blue'], 4) + circle(cx, cy, r * .18, COL['blue'], 4),
    }[name]
    return circle(cx, cy, r, CREAM, 5) + body()
