#!/usr/bin/env python3
"""Writes the game screen: content/scenes/GameMainScene.json (the layout), one room prefab per
room of content/world/rooms.json under content/prefabs/rooms/ and the screen's art under
content/art/game/ and content/art/items/.

Each room prefab is built from the world table (the room's class, its fields and its tap
targets), the room layout content/art/rooms/layout.json (where each target and object lies) and
the drawn view with its overlays in content/art/rooms/: invisible buttons over the drawn
objects, the overlays as the pictures the room shows or hides. It fails naming room and field
when the three disagree.

Run from the repository root: python3 authoring/gamescene/make_game_scene.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WORLD = json.load(open(os.path.join(ROOT, "content/world/rooms.json")))
INK, CREAM, WALL, LINE = "#4A3B36", "#FFF6E8", "#F3E2C7", "#E8D3B0"
WOOD, WOOD2, DARK, DARK2 = "#C99A6B", "#B3845A", "#8E5E3C", "#A8734C"
RED, BLUE, YELLOW, GREEN, PURPLE = "#E05A4F", "#4A7FC1", "#F2C94C", "#6BAA5C", "#9B6BC3"


def write(rel, text):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def dump(doc, comment):
    return "".join("// " + line + "\n" for line in comment.split("\n")) + json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


# ------------------------------------------------------------------------------------------
# Node helpers

def node(name, pos=(0, 0), size=None, comps=None, children=None, active=True):
    n = {"name": name, "position": list(pos)}
    if size:
        n["size"] = list(size)
    if not active:
        n["active"] = False
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def image(sprite=None, color="#FFFFFF", ray=False, when_shown=False):
    c = {"type": "Image", "color": color, "raycastTarget": ray}
    if sprite:
        c["sprite"] = sprite
    if when_shown:
        c["loadWhenShown"] = True
    return c


def room_image(sprite):
    """A room's picture: read when the room is first drawn (74 rooms of pictures would make the
    game's start slow), let go when the player has moved far away (QuizData)."""
    return image(sprite, when_shown=True)


def label(text="", size=24, color=INK, align="Center", wrap=True):
    return {"type": "Label", "text": text, "fontSize": size, "color": color, "alignment": align, "wrap": wrap}


def button(target, method, arg=None):
    call = {"target": target, "method": method}
    if arg is not None:
        call["arg"] = arg
    return {"type": "Button", "onClick": [call]}


def back_action(target, method):
    """What the back key does while the node shows: the same as its close button."""
    return {"type": "BackAction", "onBack": [{"target": target, "method": method}]}


def with_back(n, target, method):
    n["components"].append(back_action(target, method))
    return n


def text_node(name, text, pos, size, font=24, color=INK, align="Center"):
    return node(name, pos, size, [label(text, font, color, align)])


def pill(name, caption, pos, size, target, method, arg=None, sprite="art/game/game_pill.png", font=22, children=None):
    kids = [text_node("Text", caption, (0, 2), (size[0] - 16, size[1] - 8), font)]
    return node(name, pos, size, [image(sprite, ray=True), button(target, method, arg)], kids + (children or []))


# ------------------------------------------------------------------------------------------
# Art

def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {w} {h}" width="{w}" height="{h}">\n'
            f'  <g stroke="{INK}" stroke-linejoin="round" stroke-linecap="round">\n{body}\n  </g>\n</svg>\n')


def art():
    a = {}
    a["pill"] = svg(200, 64, f'<rect x="3" y="3" width="194" height="58" rx="29" fill="{CREAM}" stroke-width="6"/>')
    a["pill_dark"] = svg(200, 64, f'<rect x="3" y="3" width="194" height="58" rx="29" fill="{INK}" stroke="{CREAM}" stroke-width="4"/>')
    a["round"] = svg(96, 96, f'<circle cx="48" cy="48" r="44" fill="{CREAM}" stroke-width="6"/>')
    arrow = '<path d="M60 26 L34 48 L60 70" fill="none" stroke-width="9"/>'
    a["arrow_left"] = svg(96, 96, f'<circle cx="48" cy="48" r="44" fill="{CREAM}" stroke-width="6"/>{arrow}')
    a["arrow_right"] = svg(96, 96, f'<circle cx="48" cy="48" r="44" fill="{CREAM}" stroke-width="6"/>'
                                   f'<g transform="translate(96 0) scale(-1 1)">{arrow}</g>')
    a["arrow_back"] = svg(96, 96, f'<circle cx="48" cy="48" r="44" fill="{CREAM}" stroke-width="6"/>'
                                  '<path d="M26 38 L48 62 L70 38" fill="none" stroke-width="9"/>')
    icons = {
        "icon_menu": '<path d="M28 34 H68 M28 48 H68 M28 62 H68" stroke-width="7"/>',
        "icon_memo": f'<rect x="28" y="22" width="40" height="52" rx="6" fill="#FFFFFF" stroke-width="5"/>'
                     f'<path d="M36 36 H60 M36 48 H60 M36 60 H52" stroke-width="4"/>',
        "icon_warp": f'<path d="M48 76 C30 56 26 48 26 40 A22 22 0 0 1 70 40 C70 48 66 56 48 76 Z" fill="{RED}" stroke-width="5"/>'
                     f'<circle cx="48" cy="40" r="8" fill="{CREAM}" stroke-width="4"/>',
        "icon_okigae": f'<path d="M30 30 L40 24 Q48 32 56 24 L66 30 L74 42 L64 46 L62 74 H34 L32 46 L22 42 Z" fill="{GREEN}" stroke-width="5"/>',
        "icon_hint": f'<path d="M36 52 A16 16 0 1 1 60 52 Q56 58 56 64 H40 Q40 58 36 52 Z" fill="{YELLOW}" stroke-width="5"/>'
                     f'<path d="M40 72 H56" stroke-width="5"/>',
        "icon_skip": f'<path d="M26 30 L46 48 L26 66 Z M48 30 L68 48 L48 66 Z" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="4"/>',
    }
    for k, v in icons.items():
        a[k] = svg(96, 96, v)
    a["bar"] = svg(540, 64, f'<rect x="6" y="4" width="528" height="56" rx="12" fill="{CREAM}" stroke-width="5"/>')
    a["strip"] = svg(540, 84, f'<rect x="0" y="0" width="540" height="84" fill="{DARK}" stroke="none"/>'
                              f'<path d="M0 3 H540" stroke-width="6"/>')
    a["toolbar"] = svg(540, 92, f'<rect x="0" y="0" width="540" height="92" fill="{WOOD}" stroke="none"/>'
                                f'<path d="M0 3 H540" stroke-width="6"/>')
    a["slot"] = svg(84, 84, f'<rect x="4" y="4" width="76" height="76" rx="12" fill="{CREAM}" stroke-width="5"/>')
    a["select"] = svg(92, 92, f'<rect x="4" y="4" width="84" height="84" rx="14" fill="none" stroke="{RED}" stroke-width="7"/>')
    a["small_arrow"] = svg(48, 84, f'<path d="M34 16 L12 42 L34 68" fill="none" stroke="{CREAM}" stroke-width="8"/>')
    a["detail"] = svg(496, 420, f'<rect x="4" y="4" width="488" height="412" rx="18" fill="{CREAM}" stroke-width="6"/>'
                                f'<rect x="40" y="36" width="416" height="300" rx="12" fill="#FFFFFF" stroke="{LINE}" stroke-width="4"/>')
    a["card_counter"] = svg(150, 64, f'<rect x="4" y="4" width="142" height="56" rx="28" fill="{CREAM}" stroke-width="5"/>'
                                     f'<rect x="18" y="12" width="30" height="40" rx="4" fill="{YELLOW}" stroke-width="4"/>'
                                     f'<path d="M33 22 L36 30 L44 30 L38 35 L40 43 L33 38 L26 43 L28 35 L22 30 L30 30 Z" fill="{CREAM}" stroke-width="2"/>')
    a["panel"] = svg(480, 440, f'<rect x="4" y="4" width="472" height="432" rx="18" fill="{CREAM}" stroke-width="6"/>'
                               f'<path d="M24 84 H456" stroke="{LINE}" stroke-width="4"/>')
    a["bubble"] = svg(300, 120, f'<path d="M14 6 H286 A10 10 0 0 1 296 16 V84 A10 10 0 0 1 286 94 H170 L150 116 L130 94 H14 A10 10 0 0 1 4 84 V16 A10 10 0 0 1 14 6 Z" fill="{CREAM}" stroke-width="5"/>')
    for k, v in a.items():
        write(f"content/art/game/game_{k}.svg", v)
    for no, body in ITEMS.items():
        pic = svg(200, 200, body)
        write(f"content/art/items/item{no:03d}.svg", pic)
        write(f"content/art/items/item{no:03d}_icon.svg", pic.replace('width="200" height="200"', 'width="72" height="72"', 1))


TOP = '<path d="M60 50 L85 38 Q100 52 115 38 L140 50 L170 80 L150 95 L145 88 V170 H55 V88 L50 95 L30 80 Z" fill="{c}" stroke-width="6"/>'
BOTTOM = '<path d="M56 40 H144 L152 170 H110 L100 90 L90 170 H48 Z" fill="{c}" stroke-width="6"/>'
ITEMS = {
    1: TOP.format(c=GREEN) + '<rect x="70" y="110" width="24" height="22" rx="4" fill="#FFF6E8" stroke-width="4"/>',
    2: TOP.format(c=PURPLE) + '<path d="M100 44 V170" stroke-width="4"/>',
    3: TOP.format(c=BLUE) + '<path d="M80 100 L85 112 L98 112 L88 120 L92 132 L80 124 L68 132 L72 120 L62 112 L75 112 Z" fill="#F2C94C" stroke-width="3"/>',
    4: BOTTOM.format(c="#8E5E3C"),
    5: BOTTOM.format(c="#E05A4F") + '<path d="M56 80 H146 M52 120 H148 M80 40 L70 170 M120 40 L130 170" stroke="#FFF6E8" stroke-width="5"/>',
    6: '<path d="M40 60 Q100 20 160 60 Q176 120 130 160 H70 Q24 120 40 60 Z" fill="#D98C5F" stroke-width="6"/><path d="M100 40 V160 M70 48 Q60 100 76 158 M130 48 Q140 100 124 158" stroke-width="4" fill="none"/>',
    7: '<ellipse cx="100" cy="130" rx="84" ry="26" fill="#F2C94C" stroke-width="6"/><path d="M56 128 Q56 60 100 60 Q144 60 144 128 Z" fill="#F2C94C" stroke-width="6"/><path d="M58 112 H142" stroke="#E05A4F" stroke-width="12"/>',
    8: '<path d="M40 80 Q100 110 160 80 L160 100 Q100 130 40 100 Z" fill="#E05A4F" stroke-width="6"/><path d="M120 100 L130 170 L150 166 L140 96" fill="#E05A4F" stroke-width="6"/>',
    9: '<path d="M30 100 Q80 50 140 100 Q80 150 30 100 Z" fill="#4A7FC1" stroke-width="6"/><path d="M140 100 L176 72 V128 Z" fill="#4A7FC1" stroke-width="6"/><circle cx="64" cy="94" r="6" fill="#4A3B36"/>',
    10: '<path d="M40 150 L30 70 L70 100 L100 50 L130 100 L170 70 L160 150 Z" fill="#F2C94C" stroke-width="6"/><circle cx="76" cy="126" r="10" fill="#9B6BC3" stroke-width="4"/><circle cx="124" cy="126" r="10" fill="#4A7FC1" stroke-width="4"/>',
    11: '<circle cx="100" cy="100" r="60" fill="none" stroke="#E05A4F" stroke-width="16"/><circle cx="100" cy="160" r="18" fill="#F2C94C" stroke-width="5"/><path d="M92 166 H108" stroke-width="4"/>',
    12: '<path d="M96 20 H104 V130 H96 Z" fill="#C99A6B" stroke-width="6"/><path d="M70 130 H130" stroke-width="10"/><rect x="92" y="134" width="16" height="40" rx="4" fill="#8E5E3C" stroke-width="5"/>',
    13: '<rect x="46" y="24" width="108" height="152" rx="12" fill="#F2C94C" stroke-width="6"/><path d="M100 60 L112 88 L142 88 L118 106 L126 136 L100 118 L74 136 L82 106 L58 88 L88 88 Z" fill="#FFF6E8" stroke-width="4"/>',
}


# ------------------------------------------------------------------------------------------
# Rooms

ROOM_COMMENT = ("Room {no}, made by authoring/gamescene/make_game_scene.py from the world table, the room\n"
                "layout and the drawn view content/art/rooms/bg{no:03d}.svg:\n{view}")

LAYOUT_DOC = json.load(open(os.path.join(ROOT, "content/art/rooms/layout.json")))
LAYOUT = {r["no"]: r for r in LAYOUT_DOC["rooms"]}
VIEW_W, VIEW_H = LAYOUT_DOC["view"]
ROOM_W, ROOM_H = 540, 720
# The view hangs from the room's top edge; its lowest 40 units lie under the information line,
# which has no tap target (the layout keeps every target above y 720).
VIEW_POS = (0, (ROOM_H - VIEW_H) / 2)
CLEAR = "#FFFFFF00"
# The size the dressed cat is drawn at (its node, times the scale of its "Visual"), to fit it
# into the outfit check's place for it.
CHARA = json.loads("".join(l for l in open(os.path.join(ROOT, "content/prefabs/chara1.json"))
                           if not l.lstrip().startswith("//")))["node"]
CHARA_VISUAL = next(c for c in CHARA["children"] if c["name"] == "Visual").get("scale", 1)
CHARA_SIZE = [v * CHARA_VISUAL for v in CHARA["size"]]
ITEM_IDS = ["ITEM_ID_HUKU1", "ITEM_ID_HUKU2", "ITEM_ID_HUKU3", "ITEM_ID_ZUBON1", "ITEM_ID_ZUBON2",
            "ITEM_ID_ZUBON3", "ITEM_ID_HAT", "ITEM_ID_MAFURA", "ITEM_ID_FISH", "ITEM_ID_OUKAN",
            "ITEM_ID_KUBIWA", "ITEM_ID_SWORD"]


class RoomArt:
    """One room's layout and drawn pictures; every lookup fails naming room and field."""

    def __init__(self, no):
        self.no = no
        if no not in LAYOUT:
            self.fail("no entry in content/art/rooms/layout.json")
        self.lay = LAYOUT[no]
        self.picture("")

    def fail(self, what):
        raise SystemExit(f"make_game_scene: room {self.no}: {what}")

    def rect(self, section, key=None):
        v = self.lay.get(section)
        if v is not None and key is not None:
            v = v.get(str(key)) if isinstance(v, dict) else (v[key] if isinstance(key, int) and key < len(v) else None)
        if v is None:
            self.fail(f"layout has no {section}" + ("" if key is None else f" {key}"))
        return v

    def objects(self, field, count):
        v = self.lay.get("objects", {}).get(field)
        if v is None or len(v) != count:
            self.fail(f"layout objects.{field} holds {0 if v is None else len(v)} rectangles, the table {count}")
        return v

    def has(self, suffix):
        return os.path.exists(os.path.join(ROOT, f"content/art/rooms/bg{self.no:03d}{suffix}.svg"))

    def picture(self, suffix):
        if not self.has(suffix):
            self.fail(f"no picture content/art/rooms/bg{self.no:03d}{suffix}.svg")
        return f"art/rooms/bg{self.no:03d}{suffix}.png"

    def overlay(self, name, suffix, parent=(0, 0), active=False, children=None):
        """A picture drawn at the view's size, placed on the view inside a node centred at parent."""
        pos = (VIEW_POS[0] - parent[0], VIEW_POS[1] - parent[1])
        return node(name, pos, (VIEW_W, VIEW_H), [room_image(self.picture(suffix))], children, active=active)


def centre(rect):
    x, y, w, h = rect
    return (x + w / 2 - VIEW_W / 2, VIEW_POS[1] + VIEW_H / 2 - (y + h / 2))


def target(name, rect, me, method, arg=None, children=None):
    """An invisible button over the drawn object."""
    return node(name, centre(rect), rect[2:], [image(color=CLEAR, ray=True), button(me, method, arg)], children)


def mark_node(art, name, path, field, o, i, rect, parent=(0, 0)):
    """Mark i of a mark field at its place in the view, holding the mark's picture in each play
    that has one; its PlayPicture shows the current play's (the locks differ between the plays).
    `path` is the node's path in the prefab."""
    at = centre(rect)
    prefix = {"m_q": "q", "m_q1": "q1", "m_q2": "q2"}[field]
    kids, comp = [], {"type": "PlayPicture"}
    for play, key, child in (("F", "m_first", "First"), ("S", "m_second", "Second")):
        flags = o.get(play) or []
        suffix = f"_{prefix}{play}{i}"
        if art.has(suffix):
            kids.append(art.overlay(child, suffix, at, active=False))
            comp[key] = f"{path}/{child}"
        elif i < len(flags) and flags[i] not in ("", "CLEAR"):
            art.fail(f"{field} mark {i} has no picture for the lock of {flags[i]} (content/art/rooms/bg{art.no:03d}{suffix}.svg)")
    return node(name, (at[0] - parent[0], at[1] - parent[1]), rect[2:], [comp] if kids else None, kids)


NAV = {"BG001", "BG002", "BG008", "BG013", "BG017", "BG019", "BG020", "BG024", "BG028", "BG031", "BG032",
       "BG033", "BG034", "BG036", "BG039", "BG043", "BG044", "BG046"}
DOORS = {"BG016", "BG022", "BG026", "BG027"}
# The door rooms whose one OnClick() is the door; room 27's stair door is its hotspot 1.
DOOR_HOTSPOT = {"BG016", "BG022", "BG026"}
DRAWERS = {"BG010", "BG012", "BG035", "BG041", "BG051"}
LOCKS = {f"BG{n:03d}" for n in [42] + list(range(52, 68)) + [69, 70]}
# The fields each room class takes beside the neighbours.
CLASS_FIELDS = {}
for c in NAV:
    CLASS_FIELDS[c] = {"m_endItem", "m_nekutai", "m_q", "m_q1", "m_q2", "m_carten"}
for c in DOORS:
    CLASS_FIELDS[c] = {"m_endItem", "m_nekutai", "m_q", "m_carten", "m_door"}
for c in DRAWERS:
    CLASS_FIELDS[c] = {"m_hikidashi", "m_hikidashiItem", "m_hikidashiCard", "m_q"}
for c in LOCKS:
    CLASS_FIELDS[c] = {"m_img", "m_answer"}
CLASS_FIELDS["BG011"] = {"m_nekutai"}
CLASS_FIELDS["BG021"] = {"m_hako", "m_card", "m_endItem"}
CLASS_FIELDS["BG030"] = {"m_card"}
CLASS_FIELDS["BG068"] = {"m_card", "m_pair"}
CLASS_FIELDS["BG071"] = {"m_marubatuAnim", "m_kind", "m_no", "m_comment", "m_btnText", "m_checkText", "m_commentNo",
                         "m_clearFlag", "m_ossan", "m_chara"}
CLASS_FIELDS["BG014"] = {"m_img"}
CLASS_FIELDS["BG047"] = {"m_hat"}
CLASS_FIELDS["QuizBG"] = set()


def room_prefab(r):
    no, cls = r["no"], r["class"]
    if cls not in CLASS_FIELDS:
        cls = "QuizBG"  # a class still to come: its hotspots lead where the table says
    art = RoomArt(no)
    name = f"BG{no:03d}"
    me = f"{name}#{cls}"
    fields = {"type": cls, "m_leftBg": r["left"], "m_rightBg": r["right"], "m_backBg": r["back"],
              "m_bgmNo": WORLD["areaMusic"][r["area"]]}
    takes = CLASS_FIELDS[cls]
    pictures = [node("Picture", VIEW_POS, (VIEW_W, VIEW_H), [room_image(art.picture(""))])]
    taps, behind = [], []  # buttons; those behind a curtain lie over it, so they come last

    def add_tap(n, obj):
        (behind if obj.get("behind") is not None else taps).append(n)

    for h in r.get("hotspots", []):
        idx = h.get("index")
        hname = "Hotspot" if idx is None else f"Hotspot{idx}"
        rect = art.rect("hotspots", "single" if idx is None else idx)
        if cls == "QuizBG":
            add_tap(target(hname, rect, me, "ChangeBG", h["to"]), h)
        else:
            add_tap(target(hname, rect, me, "OnClick", idx), h)
    if r.get("door") and cls in DOOR_HOTSPOT:
        taps.append(target("Hotspot", art.rect("door"), me, "OnClick"))
    # A remark behind a curtain is a child of the curtain's open picture: it can be tapped only
    # once the curtain is open, and a tap on the shut curtain reaches the curtain.
    covered = {}
    for i, rem in enumerate(r.get("remarks", [])):
        tap = target(f"Remark{i}", art.rect("remarks", rem["remark"]), me, "SetInfoText", rem["remark"])
        if rem.get("behind") is None:
            taps.append(tap)
        else:
            tap["position"] = [tap["position"][0] - VIEW_POS[0], tap["position"][1] - VIEW_POS[1]]
            covered.setdefault(rem["behind"], []).append(tap)
    drawers = r.get("drawers", [])
    for o in r.get("objects", []):
        f = o.get("field")
        if f not in takes:
            continue
        if f == "m_endItem":
            art.objects(f, 1)
            pictures.append(art.overlay("EndItem", "_endItem"))
            fields[f] = f"{name}/EndItem"
        elif f == "m_nekutai":
            art.objects(f, 1)
            pictures.append(art.overlay("Nekutai", "_nekutai"))
            fields[f] = f"{name}/Nekutai"
        elif f in ("m_q1", "m_q2"):
            row = 0 if f == "m_q1" else 1
            n = max(len(o.get("F") or []), len(o.get("S") or []), 1)
            rects = art.objects(f, n)
            for i in range(n):
                pictures.append(mark_node(art, f"Mark{row}{i}", f"{name}/Mark{row}{i}", f, o, i, rects[i]))
            fields[f] = [f"{name}/Mark{row}{i}" for i in range(n)]
        elif f == "m_q" and o.get("shownWhen"):
            art.objects(f, 1)
            pictures.append(art.overlay("Stars", "_q"))
            fields[f] = [f"{name}/Stars"]
        elif f == "m_q" and not drawers:
            n = max(len(o.get("F") or []), len(o.get("S") or []), 1)
            rects = art.objects(f, n)
            for i in range(n):
                pictures.append(mark_node(art, f"Mark{i}", f"{name}/Mark{i}", f, o, i, rects[i]))
            fields[f] = [f"{name}/Mark{i}" for i in range(n)]
    curtains = [h["curtain"] for h in r.get("hotspots", []) if h.get("curtain") is not None]
    opened = []  # the open curtains, over every button so that what they uncover can be tapped
    if curtains and "m_carten" in takes:
        art.objects("m_carten", len(curtains))
        for i in range(len(curtains)):
            opened.append(art.overlay(f"Curtain{i}", f"_carten{i}", children=covered.pop(i, None)))
        fields["m_carten"] = [f"{name}/Curtain{i}" for i in range(len(curtains))]
    if covered:
        art.fail(f"remarks behind curtain {sorted(covered)}, which the room does not have")
    if r.get("door") and cls in DOORS:
        # right over the view: what hangs on the door (room 27's star) stays in front of it
        pictures.insert(1, art.overlay("Door", "_door"))
        fields["m_door"] = f"{name}/Door"
    if cls in ("BG021", "BG030"):
        art.objects("m_card", 1)
        pictures.append(art.overlay("Card", "_card"))
        fields["m_card"] = f"{name}/Card"
        if cls == "BG021":
            art.objects("m_hako", 1)
            pictures.append(art.overlay("Hako", "_hako", active=True))
            fields["m_hako"] = f"{name}/Hako"
        taps.append(target("Hotspot", art.rect("card"), me, "OnClick"))
    if cls == "BG011":
        taps.append(target("Hotspot", art.rect("card"), me, "OnClick"))
    if cls == "BG014":
        # The view shows the whole stack with the top sheet; each sheet below is its own picture.
        # Layer3 is the top sheet (the view itself), Layer0 the bottom one.
        for i, suffix in enumerate(("_sheet4", "_sheet3", "_sheet2", "")):
            pictures.append(art.overlay(f"Layer{i}", suffix, active=True))
        fields["m_img"] = [f"{name}/Layer{3 - i}" for i in range(4)]
        taps.append(target("Hotspot", art.rect("tap"), me, "OnClick"))
    if cls == "BG047":
        art.objects("m_hat", 1)
        pictures.append(art.overlay("Hat", "_hat"))
        fields["m_hat"] = f"{name}/Hat"
        taps.append(target("Hotspot", art.rect("tap"), me, "OnClick"))
    if drawers:
        mq = next((o for o in r.get("objects", []) if o.get("field") == "m_q"), {})
        marks = art.objects("m_q", len(drawers))
        opens, items, cards, dm = [], [], [], []
        for d in drawers:
            k = d["index"]
            rect = art.rect("drawers", k)
            at = centre(rect)
            inside_at = (at[0] - VIEW_POS[0], at[1] - VIEW_POS[1])  # the drawer's centre in the open picture
            side = min(110, rect[3] - 10)
            ino = ITEM_IDS.index(d["F"]["item"]) + 1
            inside = [node("Item", inside_at, (side, side), [room_image(f"art/items/item{ino:03d}.png")])]
            if cls != "BG041":
                inside.append(node("Card", inside_at, (side * 0.75, side), [room_image("art/items/item013.png")]))
            mark_at = centre(marks[k])
            kids = [node("Mark", (mark_at[0] - at[0], mark_at[1] - at[1]), marks[k][2:], [],
                         [mark_node(art, "Picture", f"{name}/Drawer{k}/Mark/Picture", "m_q", mq, k, marks[k], mark_at)]),
                    art.overlay("Open", f"_open{k}", at, children=inside)]
            taps.append(target(f"Drawer{k}", rect, me, "OnClick", k, kids))
            opens.append(f"{name}/Drawer{k}/Open")
            items.append(f"{name}/Drawer{k}/Open/Item")
            if cls != "BG041":
                cards.append(f"{name}/Drawer{k}/Open/Card")
            dm.append(f"{name}/Drawer{k}/Mark")
        fields.update({"m_hikidashi": opens, "m_hikidashiItem": items, "m_q": dm})
        if cards:
            fields["m_hikidashiCard"] = cards
    lock = r.get("lock")
    if lock:
        dev = lock["device"]
        if dev in ("picture", "digits", "letters"):
            imgs = []
            for k in range(lock["slots"]):
                rect = art.rect("device", "dials")
                if k >= len(rect):
                    art.fail(f"layout device.dials has {len(rect)} dials, the table {lock['slots']}")
                rect = rect[k]
                # one drawn picture per symbol; digit and letter dials list theirs in the table
                pics = lock.get("pictures", [4] * lock["slots"])[k] if dev == "picture" else len(lock["symbols"])
                syms = [node(f"S{j}", (0, 0), rect[2:], [room_image(art.picture(f"_pic{j}"))], active=(j == 0))
                        for j in range(pics)]
                inner = [node("Symbols", (0, 0), rect[2:], children=syms)]
                imgs.append(f"{name}/Dial{k}/Symbols")
                taps.append(target(f"Dial{k}", rect, me, "OnClick", k, inner))
            fields["m_img"] = imgs
            fields["m_answer"] = lock["answer"]
        elif dev == "taps":
            pads = art.rect("device", "pads")
            if len(pads) != lock["buttons"]:
                art.fail(f"layout device.pads has {len(pads)} pads, the table {lock['buttons']}")
            for k in range(lock["buttons"]):
                taps.append(target(f"Pad{k}", pads[k], me, "OnClick", k))
            fields["m_answer"] = lock["answer"]
        elif dev == "cards":
            rects = art.rect("device", "cards")
            if len(rects) != len(lock["faces"]):
                art.fail(f"layout device.cards has {len(rects)} cards, the table {len(lock['faces'])}")
            cards = []
            for k, rect in enumerate(rects):
                taps.append(target(f"Card{k}", rect, me, "OnClick", k, [art.overlay("Face", f"_face{k}", centre(rect))]))
                cards.append(f"{name}/Card{k}/Face")
            fields["m_card"] = cards
            fields["m_pair"] = lock["pairs"]
        elif dev == "outfit":
            checks = lock["checks"]
            rects = art.rect("device", "marks")
            if len(rects) != len(checks):
                art.fail(f"layout device.marks has {len(rects)} marks, the table {len(checks)}")
            marks = []
            for k, rect in enumerate(rects):
                pictures.append(node(f"Check{k}", centre(rect), rect[2:],
                                     [{"type": "Animator", "controller": "anim/Hantei.controller.json"}],
                                     [node("Ok", (0, 0), rect[2:], [room_image(art.picture("_right"))], active=False),
                                      node("Ng", (0, 0), rect[2:], [room_image(art.picture("_wrong"))], active=False)]))
                marks.append(f"{name}/Check{k}#Animator")
            # The neutral judge is part of the drawn view; the other two are drawn over it.
            judge = art.objects("m_ossan", 1)[0]
            pictures.append(node("JudgeNeutral", centre(judge), judge[2:]))
            pictures.append(art.overlay("JudgePleased", "_judge1"))
            pictures.append(art.overlay("JudgeDisappointed", "_judge2"))
            judges = [f"{name}/Judge{pose}" for pose in ("Neutral", "Pleased", "Disappointed")]
            comment = art.objects("m_comment", 1)[0]
            pictures.append(node("Comment", centre(comment), (comment[2] - 16, comment[3] - 12), [label("", 20)]))
            chara = art.objects("m_chara", 1)[0]
            cw, ch = CHARA_SIZE
            pictures.append({"prefab": "prefabs/chara1", "name": "Cat", "position": list(centre(chara)),
                             "scale": round(min(chara[2] / cw, chara[3] / ch), 3)})
            check = art.rect("device", "check")
            taps.append(target("CheckButton", check, me, "OnClick",
                               children=[text_node("Text", "", (0, 2), (check[2] - 20, check[3] - 12), 26)]))
            caption = art.rect("device", "caption")
            pictures.append(node("CheckCaption", centre(caption), caption[2:], [label("", 22)]))
            fields.update({"m_marubatuAnim": marks, "m_kind": [c["kind"] for c in checks], "m_no": [c["no"] for c in checks],
                           "m_comment": f"{name}/Comment#Label", "m_btnText": f"{name}/CheckButton/Text#Label",
                           "m_checkText": f"{name}/CheckCaption#Label", "m_commentNo": lock["commentNo"],
                           "m_clearFlag": FLAG_BITS[lock["flag"]], "m_ossan": judges,
                           "m_chara": f"{name}/Cat#OshareChara"})
    return {"node": node(name, (0, 0), (ROOM_W, ROOM_H), [fields], pictures + taps + behind + opened)}


def flag_bits():
    # The flag names in bit order, as the state library numbers them.
    text = open(os.path.join(ROOT, "src/state/flag_id.h")).read()
    bits = {}
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("X(FLAG_ID_"):
            name, bit = line[2:].split(")")[0].split(", ")
            bits[name[len("FLAG_ID_"):]] = int(bit)
    return bits


FLAG_BITS = flag_bits()


# ------------------------------------------------------------------------------------------
# The screen

G = "Game#GameMainScene"


def scene():
    rooms = [{"prefab": f"prefabs/rooms/BG{r['no']:03d}"} for r in WORLD["rooms"]]
    slots = [node(f"Slot{i}", (-150 + 100 * i, 0), (76, 76), [image("art/game/game_slot.png", ray=True), button("Game/ItemList#ItemList", "OnListClick", i)])
             for i in range(4)]
    icons = [node(f"Icon{n:03d}", (0, 0), (64, 64), [image(f"art/items/item{n:03d}_icon.png"), {"type": "ItemListObject"}], active=False)
             for n in range(1, 14)]
    pictures = [node(f"Picture{n:03d}", (0, 0), (280, 280), [image(f"art/items/item{n:03d}.png"), {"type": "ItemDetailObject"}], active=False)
                for n in range(1, 14)]
    warp_groups = []
    y = 0
    for g in WORLD["warp"]:
        btns = []
        for i, room in enumerate(g["rooms"]):
            view = next(r for r in WORLD["rooms"] if r["no"] == room)["view"].split(":")[0]
            btns.append(node(f"Warp{room}", (-135 + 135 * (i % 3), -42 - 85 * (i // 3)), (128, 80),
                             [image("art/game/game_pill.png", ray=True), {"type": "WarpButton", "onClick": [{"target": G, "method": "OnWarp", "arg": room}]},
                              {"type": "WarpButtonEvent"}],
                             [text_node("Text", view, (0, 2), (118, 70), 15)]))
        rows = (len(g["rooms"]) + 2) // 3
        warp_groups.append(node(f"Group{g['group']}", (0, -y), (420, 85 * rows), children=btns))
        y += 85 * rows
    n_groups = len(warp_groups)
    game = node("Game", (0, 0), (540, 960), [{
        "type": "GameMainScene",
        "m_detailWindow": "Game/DetailWindow#DetailWindow",
        "m_itemList": "Game/ItemList#ItemList",
        "m_menu": "Game/Menu#Menu",
        "m_leftButton": "Game/LeftButton", "m_rightButton": "Game/RightButton", "m_backButton": "Game/BackButton",
        "m_changeText": ["Game/Story/SkipButton/Text#Label", "Game/Toolbar/MemoButton/Text#Label",
                         "Game/Toolbar/HintButton/Text#Label", "Game/Toolbar/OkigaeButton/Text#Label",
                         "Game/Toolbar/WarpButton/Text#Label", "Game/Tuto/Text#Label"],
        "m_script": "Game/Story/ScriptLayer#TevScript",
        "m_storyLayer": "Game/Story",
        "m_chara": [f"Game/Story/Charas/chara{i}" for i in range(1, 5)],
        "m_scriptBg": [f"Game/Story/Bgs/bg{i}" for i in range(100, 105)],
        "m_quiz": "Game/QuizData#QuizData",
        "m_clickNgObject": "Game/ClickNG",
        "m_infoText": "Game/InfoBar/InfoText#Label",
        "m_card": "Game/Card", "m_cardNumText": "Game/Card/CardNumText#Label",
        "m_scriptMaskBG": "Game/Story/ScriptMask", "m_scriptMask": "Game/Story/ScriptMask#Image",
        "m_hintButton": "Game/Toolbar/HintButton",
        "m_warpBG": "Game/WarpBG",
        "m_warpButtonGroup": [f"Game/WarpBG/Panel/List/Content/Group{i}" for i in range(n_groups)],
        "m_warpContent": "Game/WarpBG/Panel/List/Content",
        "m_warpScroll": "Game/WarpBG/Panel/List#ScrollView",
        "m_resetBG2_1": "Game/QuizData/BG055#BG055", "m_resetBG2_2": "Game/QuizData/BG056#BG056",
        "m_resetBG2_3": "Game/QuizData/BG057#BG057",
        "m_skipImg": ["Game/Story/SkipButton/Icon#Image"],
        "m_tutoBG": "Game/Tuto",
        "m_okigaeBtn": "Game/Toolbar/OkigaeButton#Button",
        "m_memo": "Game/Memo#Memo",
        "m_answer": "Game/Menu/AnswerBG/Content/Answer#Answer",
        "m_charaData": ["Game/Story/Charas/chara1#OshareChara", "Game/Story/Charas/chara2#OshareChara"],
    }], [
        node("Backdrop", (0, 0), (540, 960), [image(color=DARK)]),
        node("QuizData", (0, 120), (540, 720), [{"type": "QuizData"}], rooms),
        node("LeftButton", (-226, 120), (76, 76), [image("art/game/game_arrow_left.png", ray=True), button(G, "OnLRButtonClick", True)], active=False),
        node("RightButton", (226, 120), (76, 76), [image("art/game/game_arrow_right.png", ray=True), button(G, "OnLRButtonClick", False)], active=False),
        node("BackButton", (0, -192), (76, 76), [image("art/game/game_arrow_back.png", ray=True), button(G, "OnBackButtonClick")], active=False),
        # The card counter sits on the floor right of the back arrow, where no view draws a clue.
        node("Card", (190, -190), (150, 64), [image("art/game/game_card_counter.png")],
             [node("CardNumText", (24, 0), (80, 50), [label("0", 30, INK, "Center", False)])], active=False),
        node("InfoBar", (0, -272), (540, 64), [image("art/game/game_bar.png")],
             [node("InfoText", (0, 0), (508, 56), [label("", 19, INK, "Center")])]),
        node("ItemList", (0, -346), (540, 84), [image("art/game/game_strip.png"), {
            "type": "ItemList", "m_selectImage": "Game/ItemList/Select", "m_leftButton": "Game/ItemList/ListLeft",
            "m_rightButton": "Game/ItemList/ListRight", "m_listImage": "Game/ItemList/Slots"}], [
            node("ListLeft", (-236, 0), (44, 76), [image("art/game/game_small_arrow.png", ray=True), button("Game/ItemList#ItemList", "OnLRButtonClick", True)]),
            dict(node("ListRight", (236, 0), (44, 76), [image("art/game/game_small_arrow.png", ray=True), button("Game/ItemList#ItemList", "OnLRButtonClick", False)]), scale=[-1, 1]),
            node("Slots", (0, 0), (400, 76), children=slots),
            node("Item", (0, 0), (10, 10), children=icons, active=False),
            node("Select", (0, 0), (84, 84), [image("art/game/game_select.png")], active=False),
        ]),
        node("Toolbar", (0, -434), (540, 92), [image("art/game/game_toolbar.png")], [
            node("MenuButton", (-216, 0), (72, 72), [image("art/game/game_icon_menu.png", ray=True), button(G, "MenuButtonClick")]),
            tool("MemoButton", -108, "icon_memo", "MemoButtonClick"),
            tool("WarpButton", 0, "icon_warp", "OnWarpButton"),
            tool("OkigaeButton", 108, "icon_okigae", "OnStart", target="Game/KigaeList#KigaeList", arg=True),
            tool("HintButton", 216, "icon_hint", "OnClickHintButton", active=False),
        ]),
        node("Tuto", (108, -300), (300, 120), [image("art/game/game_bubble.png")],
             [node("Text", (0, 10), (270, 80), [label("", 20)])], active=False),
        {"prefab": "prefabs/KigaeList", "name": "KigaeList"},
        {"prefab": "prefabs/Memo", "name": "Memo"},
        node("ClickNG", (0, 0), (540, 960), [image(color="#00000000", ray=True)], active=False),
        node("DetailWindow", (0, 120), (496, 420), [{"type": "Animator", "controller": "anim/DetailWindow.controller.json"},
                                                    {"type": "DetailWindow", "m_itemParent": "Game/DetailWindow/Panel/Pictures"},
                                                    button("Game/DetailWindow#DetailWindow", "OnClick")], [
            node("Panel", (0, 0), (496, 420), [image("art/game/game_detail.png", ray=True),
                                               back_action("Game/DetailWindow#DetailWindow", "OnClick")],
                 [node("Pictures", (0, 34), (300, 300), children=pictures)], active=False)]),
        node("WarpBG", (0, 0), (540, 960), [image(color="#4A3B3680", ray=True)], [
            node("Panel", (0, 60), (480, 440), [image("art/game/game_panel.png", ray=True)], [
                node("Icon", (0, 176), (64, 64), [image("art/game/game_icon_warp.png")]),
                node("List", (0, -44), (440, 330), [image(color="#00000000", ray=True),
                                                   {"type": "ScrollView", "content": "Game/WarpBG/Panel/List/Content", "vertical": True, "horizontal": False},
                                                   {"type": "WarpScroll"}, {"type": "RectMask"}],
                     [dict(node("Content", (0, 165), (420, 510), children=warp_groups), pivot=[0.5, 1])]),
                with_back(pill("WarpClose", "×", (196, 176), (64, 64), G, "OnWarpOffButton", sprite="art/game/game_round.png",
                               font=34), G, "OnWarpOffButton"),
            ])], active=False),
        node("Story", (0, 0), (540, 960), [], [
            node("Bgs", (0, 0), (540, 960), children=[{"prefab": f"prefabs/bg{i}"} for i in range(100, 105)]),
            node("Charas", (0, 0), (540, 960), children=[{"prefab": f"prefabs/chara{i}"} for i in range(1, 5)]),
            {"prefab": "prefabs/ScriptLayer"},
            node("ScriptMask", (0, 0), (540, 960), [image(color="#000000", ray=False)], active=False),
            node("SkipButton", (200, 396), (120, 56), [image("art/game/game_pill_dark.png", ray=True), button(G, "OnScriptSkip"),
                                                     {"type": "EventTrigger", "pointerDown": [{"target": G, "method": "OnScriptSkipDown"}],
                                                      "pointerUp": [{"target": G, "method": "OnScriptSkipUp"}]}],
                 [node("Icon", (-34, 0), (40, 40), [image("art/game/game_icon_skip.png")]),
                  node("Text", (14, 2), (70, 44), [label("", 20, "#FFFFFF")])]),
        ], active=False),
        {"prefab": "prefabs/Menu"},
    ])
    camera = node("GameCamera", (0, 0), (540, 960), [
        {"type": "Camera", "orthographicSize": 480, "depth": 0, "clearColor": DARK}, {"type": "CameraAwake"}])
    return {"nodes": [camera, game]}


def tool(name, x, icon, method, active=True, target=G, arg=None):
    return node(name, (x, 8), (64, 64), [image(f"art/game/game_{icon}.png", ray=True), button(target, method, arg)],
                [node("Text", (0, -40), (104, 20), [label("", 15, CREAM, "Center", False)])], active=active)


def main():
    art()
    for r in WORLD["rooms"]:
        write(f"content/prefabs/rooms/BG{r['no']:03d}.json",
              dump(room_prefab(r), ROOM_COMMENT.format(no=r["no"], view=r.get("view", ""))))
    write("content/scenes/GameMainScene.json",
          dump(scene(), "The game screen: the room view with its arrows, the card counter, the information line,\n"
                        "the inventory strip, the tool bar (menu, memo, warp, dress-up, hint), the detail window,\n"
                        "the warp panel, the story layer with its mask and fast-forward button, and the menu.\n"
                        "Written by authoring/gamescene/make_game_scene.py."))


if __name__ == "__main__":
    main()
