#!/usr/bin/env python3
"""Writes the playthrough bot's harness scripts from the world table.

  playbot.py --rooms rooms.json --kigae kigae.json --flags flag_id.h --out DIR [--shots DIR]
             [--stories DIR --language ja|en]

DIR/first.txt plays a fresh data folder from the title to the first ending; DIR/second.txt plays
on from that save to the true ending. DIR/first.flags and DIR/second.flags list the flags the
save must hold afterwards, one a line. With --shots the scripts also walk into every room they
can reach and screenshot each room view and each lock unsolved and solved into that folder (the
contact sheet). Without --stories the bot switches story skip on in the title's menu; with it,
the bot taps through every story line by line (the story sources of DIR tell it the lines and
choices, and it takes every choice's first answer), checking that the speakers' names are those
of --language.

The bot acts only by tapping named nodes, as a player would. It keeps a model of the progress
flags, walks breadth-first over the rooms the flags open to the nearest room where something is
left to do (a lock, a drawer, a card, an unvisited room when shooting) and ends at the exit door
once nothing else is left. Every step is preceded by a comment naming the room and the step, so
a failed line of the harness says where the play stopped.
"""
import argparse
import collections
import json
import os
import re
import sys

FREE_PLAY = 100  # the game scene's phase while the player may act
NAV_WAIT = 600   # frames a room change may take (door animations, fades)
SETTLE = 12      # frames after a room change before the next tap counts
DOOR_ANIM = 200  # frames a door takes to open once its outfit check is passed

ARROWS = (("left", "LeftButton"), ("right", "RightButton"), ("back", "BackButton"))


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def flag_numbers(header):
    """FLAG_ID names (without the prefix) by number, from the X-macro list of flag_id.h."""
    with open(header, encoding="utf-8") as f:
        pairs = re.findall(r"X\(FLAG_ID_(\w+),\s*(\d+)\)", f.read())
    if not pairs:
        sys.exit(f"playbot: no flags found in {header}")
    return {int(n): name for name, n in pairs}


class Plan:
    """The script under construction and the model of the game it drives."""

    def __init__(self, world, kigae, flags_by_no, play, start_flags, start_room, shots, stories=None):
        self.rooms = {r["no"]: r for r in world["rooms"]}
        self.stories = stories  # a Stories to tap through, or None when story skip is on
        self.cards = 0
        self.play = play  # "F" or "S"
        self.flags = set(start_flags)
        self.shots = shots
        self.room = start_room
        self.curtains = set()  # (room, curtain) open since the scene started
        self.visited = set()
        self.lines = []
        self.story_rooms = {s["room"]: s["flag"] for s in world.get("scripts", [])}
        self.story_of_room = {s["room"]: s["script"] for s in world.get("scripts", [])}
        header = kigae[0]
        self.pieces = {}  # (kind index, no) -> flag name
        for row in kigae[1:]:
            r = dict(zip(header, row))
            if int(r["flag"]) >= 0:
                self.pieces[(int(r["kind"]) - 1, int(r["no"]))] = flags_by_no[int(r["flag"])]

    # --- the model ------------------------------------------------------------------------

    def closed(self, spot):
        c = spot.get("closed", "never")
        if c == "never":
            return False
        need = c.get(self.play) or []
        return bool(need) and all(f in self.flags for f in need)

    def lock_flag(self, no):
        lock = self.rooms[no].get("lock")
        return lock["flag"] if lock else None

    def exits(self, no):
        """(target room, [tap lines]) for every way out of room `no` in the modelled state."""
        r = self.rooms[no]
        name = room_name(no)
        out = []
        for key, button in ARROWS:
            if r.get(key):
                out.append((r[key], [f"tap {button}"]))
        for h in r.get("hotspots", []):
            if "to" not in h or self.closed(h):
                continue
            if h.get("behind") is not None and (no, h["behind"]) not in self.curtains:
                continue
            if h.get("curtain") is not None and (no, h["curtain"]) not in self.curtains:
                continue  # a curtain leads on once it is open
            to = h["to"]
            when = h.get("toWhen")
            if when and when["flag"] in self.flags:
                to = when["to"]
            out.append((to, [f"tap Game/QuizData/{name}/{hotspot_name(h.get('index'))}"]))
        door = r.get("door")
        if door and not any(h.get("to") == door["lock"] for h in r.get("hotspots", [])):
            to = door["to"] if door["flag"] in self.flags else door["lock"]
            if to:
                out.append((to, [f"tap Game/QuizData/{name}/Hotspot"]))
        for d in r.get("drawers", []):
            mine = d[self.play]
            if mine["lock"] and mine["openFlag"] not in self.flags:
                out.append((mine["lock"], [f"tap Game/QuizData/{name}/Drawer{d['index']}"]))
        return out

    def arrive(self, no):
        """What entering a room sets by itself: its story, its door, drawers after their lock."""
        r = self.rooms[no]
        self.room = no
        self.visited.add(no)
        if no in self.story_rooms and self.story_rooms[no] not in self.flags:
            self.lines.extend(self.story(self.story_of_room[no]))
            self.flags.add(self.story_rooms[no])
        door = r.get("door")
        if door and door["lockFlag"] in self.flags and door["flag"] not in self.flags:
            # The door opens on screen first; taps are ignored until it has (nothing tells when).
            self.lines.append(f"frames {DOOR_ANIM}")
            self.flags.add(door["flag"])
        for d in r.get("drawers", []):
            mine = d[self.play]
            if mine["lock"] and self.lock_flag(mine["lock"]) in self.flags:
                self.flags.add(mine["openFlag"])

    def tasks(self, no):
        """The next thing to do in room `no` as (label, action), or None."""
        r = self.rooms[no]
        lock = r.get("lock")
        if lock and lock["play"] == self.play and lock["flag"] not in self.flags:
            if lock.get("requires") in (None, "") or lock["requires"] in self.flags:
                if all(self.pieces[(c["kind"], c["no"])] in self.flags for c in lock.get("checks", [])):
                    return ("solve the lock", lambda: self.solve(no))
        curtain = self.curtain_task(no)
        if curtain:
            return curtain
        for d in r.get("drawers", []):
            mine = d[self.play]
            if mine["lock"] and mine["openFlag"] in self.flags and mine["itemFlag"] not in self.flags:
                return (f"empty drawer {d['index']}", lambda d=d: self.take(no, d))
        card = r.get("card")
        if card and self.play == "S" and card["flag"] not in self.flags:
            return ("take the card", lambda: self.take_card(no, card))
        return None

    def curtain_task(self, no):
        for h in self.rooms[no].get("hotspots", []):
            if h.get("curtain") is not None and (no, h["curtain"]) not in self.curtains and not self.closed(h):
                return (f"open curtain {h['curtain']}", lambda h=h: self.open_curtain(no, h))
        return None

    # --- script lines ---------------------------------------------------------------------

    def say(self, text):
        self.lines.append(f"# room {self.room}: {text}")

    def wait_free(self, within=NAV_WAIT):
        self.lines.append(f"until state /phase = {FREE_PLAY} within {within}")
        self.lines.append(f"frames {SETTLE}")

    def go(self, to, taps):
        self.say(f"to room {to}")
        self.lines.extend(taps)
        self.lines.append(f"until state /bgNo = {to} within {NAV_WAIT}")
        self.arrive(to)
        self.wait_free()
        self.shoot(f"room{to:02d}")

    def shoot(self, what):
        if self.shots:
            self.lines.append(f"screenshot {os.path.join(self.shots, f'{self.play}-{what}.png')}")

    def route(self, want):
        """Breadth-first from the current room to the nearest room where want(room) holds."""
        prev = {self.room: None}
        queue = collections.deque([self.room])
        while queue:
            no = queue.popleft()
            if want(no):
                path = []
                while prev[no]:
                    path.append((no, prev[no][1]))
                    no = prev[no][0]
                return list(reversed(path))
            for to, taps in self.exits(no):
                if to in self.rooms and to not in prev:
                    prev[to] = (no, taps)
                    queue.append(to)
        return None

    def travel(self, path):
        for to, taps in path:
            # Recomputed on the way: arriving may open drawers or doors.
            self.go(to, taps)

    def solve(self, no):
        lock = self.rooms[no]["lock"]
        name = room_name(no)
        self.shoot(f"lock{no:02d}-unsolved")
        taps = device_taps(lock, name, self.pieces)
        self.lines.extend(taps)
        self.lines.append("frames 2")
        self.shoot(f"lock{no:02d}-solved")
        self.flags.add(lock["flag"])
        self.lines.append(f"until state /bgNo = {lock['to']} within {NAV_WAIT}")
        self.arrive(lock["to"])
        self.wait_free()

    def open_curtain(self, no, h):
        self.lines.append(f"tap Game/QuizData/{room_name(no)}/{hotspot_name(h.get('index'))}")
        self.lines.append(f"frames {SETTLE}")
        self.curtains.add((no, h["curtain"]))
        self.shoot(f"room{no:02d}-curtain{h['curtain']}")

    def take(self, no, d):
        mine = d[self.play]
        tap = f"tap Game/QuizData/{room_name(no)}/Drawer{d['index']}"
        self.lines += [tap, "frames 40", tap]  # the first tap pulls the drawer out, the second takes
        self.close_detail()
        self.flags.add(mine["itemFlag"])
        if mine["item"] == "ITEM_ID_CARD":
            self.card_taken()

    def take_card(self, no, card):
        tap = f"tap Game/QuizData/{room_name(no)}/Hotspot"
        if no == 11:  # asked first, then told
            self.lines += [tap, "until active Button2_0 within 120", "frames 20", "tap Button2_0",
                           "until inactive Button2_0 within 120", "until active PurposeWindow/Window within 120",
                           "frames 30", "tap PurposeWindow/Window", "until inactive PurposeWindow/Window within 120"]
        elif no == 21:  # the lid lifts first
            self.lines += [tap, f"frames {SETTLE}", tap]
        else:
            self.lines.append(tap)
        self.close_detail()
        self.flags.add(card["flag"])
        self.card_taken()

    def card_taken(self):
        # The eleventh card starts story 7 once its detail window is closed.
        self.cards += 1
        if self.cards == 11:
            self.lines.extend(self.story(7))
            self.wait_free()

    def story(self, no):
        return self.stories.taps(no) if self.stories else []

    def close_detail(self):
        self.lines += ["until active Game/DetailWindow/Panel within 120", "frames 30", "tap Game/DetailWindow",
                       "until inactive Game/DetailWindow/Panel within 120"]
        self.wait_free()

    def run(self):
        """Plays until nothing is left, then leaves by the exit door."""
        self.arrive(self.room)
        self.shoot(f"room{self.room:02d}")
        while True:
            # Shooting, every room is looked at before anything is solved that may close it;
            # then what is left here (a player empties the drawer just opened), then the nearest.
            path = self.route(lambda no: no not in self.visited or self.curtain_task(no)) if self.shots else None
            if path is not None:
                self.travel(path)
                curtain = self.curtain_task(self.room)
                if curtain:
                    self.say(curtain[0])
                    curtain[1]()
                continue
            path = [] if self.tasks(self.room) else self.route(lambda no: self.tasks(no) is not None)
            if path is None:
                break
            self.travel(path)
            label, act = self.tasks(self.room)
            self.say(label)
            act()
        exit_room = next(no for no, r in self.rooms.items() if r.get("door") and r["door"]["to"] == 0)
        path = self.route(lambda no: no == exit_room)
        if path is None:
            sys.exit(f"playbot: play {self.play}: the exit door (room {exit_room}) cannot be reached from room {self.room}")
        self.travel(path)
        door = self.rooms[exit_room]["door"]
        if door["flag"] not in self.flags:
            sys.exit(f"playbot: play {self.play}: room {exit_room}'s door stays shut (lock {door['lock']} unsolved)")
        self.say("leave by the exit door")
        self.lines.append(f"tap Game/QuizData/{room_name(exit_room)}/Hotspot")
        if self.play == "S":  # the second play asks before the door opens
            self.lines += ["until active Button2_0 within 120", "frames 20", "tap Button2_0"]
        self.lines.extend(self.story(8 if self.play == "S" else 5))


class Stories:
    """The story sources, read as a player meets them: the pages to tap through, in order."""

    STORY = "Game/Story/ScriptLayer"

    def __init__(self, folder, language):
        self.folder = folder
        self.language = language

    def statements(self, no):
        path = os.path.join(self.folder, f"adv{no}.adv")
        out = []  # (line number, words, [indented lines])
        with open(path, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                if line[0] in " \t":
                    if out:
                        out[-1][2].append(line.strip())
                    continue
                out.append((n, line.split(), []))
        return path, out

    def taps(self, no):
        """Harness lines that tap through story `no`, line by line: a question takes its first
        answer; the review prompt is declined."""
        path, st = self.statements(no)
        labels = {w[1]: i for i, (_, w, _) in enumerate(st) if w[0] == "label"}
        functions = {w[2]: int(w[3]) for _, w, _ in st if w[:2] == ["define", "function"]}
        names = {}
        for _, w, sub in st:
            if w[:2] == ["define", "character"]:
                for s_ in sub:
                    parts = s_.split(None, 2)
                    if parts[0] == "name" and parts[1] == self.language:
                        names[w[2]] = parts[2]
        # What the player meets, in order: ("line", statement, answers) and ("review",).
        events, pc, steps = [], 0, 0
        while pc < len(st):
            steps += 1
            if steps > 10000:
                sys.exit(f"playbot: {path}: the story never ends when every first answer is taken")
            n, w, sub = st[pc]
            pc += 1
            if w[0] in ("say", "narrate"):
                answers = [s_.split("->")[1].strip() for s_ in sub if s_.startswith("choice")]
                events.append(("line", (n, w), answers))
                if answers:
                    pc = labels[answers[0]]
            elif w[0] == "goto":
                pc = labels[w[1]]
            elif w[0] == "call" and functions.get(w[1]) == REVIEW_FUNCTION:
                events.append(("review",))
        lines, shown, checked_name = [f"# story {no}: tapped through ({self.language})"], 0, False
        review = "active PurposeWindow/Window/Button2Node/Button2_1"
        for i, event in enumerate(events):
            if event[0] == "review":
                lines += ["frames 20", "tap PurposeWindow/Window/Button2Node/Button2_1", f"until not {review} within 120"]
                continue
            (n, w), answers = event[1], event[2]
            shown += 1
            lines.append(f"until state /story/lines = {shown} within 3000")
            if w[0] == "say" and not checked_name:
                if w[1] not in names:
                    sys.exit(f"playbot: {path}:{n}: {w[1]} has no {self.language} name")
                lines.append(f'expect text {self.STORY}/Window/NameText = "{names[w[1]]}"')
                checked_name = True
            if answers:
                lines += [f"until active {self.STORY}/Select/Button0 within 300", "frames 20",
                          f"tap {self.STORY}/Select/Button0"]
            else:
                # A tap finishes the line being written, the next turns the page: tap on until
                # the next line, the review prompt or the story's end comes.
                then = review if i + 1 < len(events) and events[i + 1][0] == "review" else f"not state /story/lines = {shown}"
                lines.append(f"tap {self.STORY}/TapArea until {then} within 3000")
        return lines


REVIEW_FUNCTION = 20  # the scene function that asks for a store review (a yes/no window)


def room_name(no):
    return f"BG{no:03d}"


def hotspot_name(index):
    return "Hotspot" if index is None else f"Hotspot{index}"


def device_taps(lock, name, pieces):
    """The taps that solve a lock as the table says it is played."""
    at = f"Game/QuizData/{name}"
    device = lock["device"]
    if device in ("picture", "digits", "letters"):
        return [f"tap {at}/Dial{k}" for k, n in enumerate(lock["answer"]) for _ in range(n)]
    if device == "taps":
        return [f"tap {at}/Pad{k}" for k in lock["tapOrder"]]
    if device == "cards":
        by_pair = collections.defaultdict(list)
        for card, pair in enumerate(lock["pairs"]):
            by_pair[pair].append(card)
        out = []
        for pair in sorted(by_pair):
            if out:
                out.append("frames 40")  # the matched pair settles face up
            for card in by_pair[pair]:
                out += ["frames 20", f"tap {at}/Card{card}"]
        return out
    if device == "outfit":
        out = ["tap OkigaeButton", "until active KigaeClose within 300", "tap Chara0", "frames 20"]
        for c in lock["checks"]:
            if (c["kind"], c["no"]) not in pieces:
                sys.exit(f"playbot: {name}: outfit check asks for kind {c['kind']} piece {c['no']}, which no flag earns")
            out += [f"tap Kind{c['kind']}", "frames 10", f"tap Piece{c['no']}", "frames 10"]
        out += ["tap KigaeClose", "until inactive KigaeClose within 300", "frames 12", f"tap {at}/CheckButton"]
        return out
    sys.exit(f"playbot: {name}: unknown lock device {device!r}")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--rooms", required=True)
    p.add_argument("--kigae", required=True)
    p.add_argument("--flags", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--shots")
    p.add_argument("--stories", help="the story sources: tap through the stories instead of skipping them")
    p.add_argument("--language", choices=("ja", "en"), default="en", help="the language the stories show")
    a = p.parse_args()
    stories = Stories(a.stories, a.language) if a.stories else None
    world, kigae, flags_by_no = load_json(a.rooms), load_json(a.kigae), flag_numbers(a.flags)
    os.makedirs(a.out, exist_ok=True)
    if a.shots:
        os.makedirs(a.shots, exist_ok=True)

    # The title's buttons take taps only once its entrance has played (about 2 s).
    title = ["until scene TitleScene within 900", "until active Title/NewGameButton within 600", "frames 120"]
    # A fresh data folder shows the first-start panel over the title.
    first_start = ["until active Title/OtherMat/Panel/Close within 600", "frames 60",
                   "tap Title/OtherMat/Panel/Close", "until inactive Title/OtherMat/Panel within 120", "frames 30"]
    story_skip = ["tap Title/MenuButton", "until active StoryButton within 120", "frames 20",
                  "expect state /save/scriptSkip = false", "tap StoryButton", "frames 10",
                  "expect state /save/scriptSkip = true", "tap Title/Menu/Panel/Card/Close",
                  "until inactive StoryButton within 120", "frames 10"]
    # The phase is free play while the screen still fades in from black, and nothing tells when
    # the fade ends: the bot waits it out.
    enter = ["until scene GameMainScene within 900"]
    in_rooms = [f"until state /phase = {FREE_PLAY} within 900", "frames 150"]
    # The how-to-play pages open over the first game: four pages, each left by its "Next".
    how_to = ["until active Game/Menu/Info/Page0 within 300", "frames 30"]
    for page in range(4):
        how_to += [f"until active Game/Menu/Info/Page{page}/Card/Next within 120", "frames 20",
                   f"tap Game/Menu/Info/Page{page}/Card/Next", "frames 20"]
    how_to += ["until inactive Game/Menu/Info/Page3 within 300", "frames 10"]
    ending = ["until scene TitleScene within 3000", "until active Title/NewGameButton within 900"]

    first = Plan(world, kigae, flags_by_no, "F", set(), world["start"], a.shots, stories)
    first.run()
    first_flags = first.flags | {"CLEAR"}
    # "Continue" resumes where the save was last written: at the exit door.
    second_start = first.room
    second = Plan(world, kigae, flags_by_no, "S", first_flags, second_start, a.shots, stories)
    second.run()
    story = stories.taps if stories else (lambda no: [])

    scripts = {
        "first": title + first_start + ([] if stories else story_skip) + ["tap Title/NewGameButton"] + enter
        + story(1) + in_rooms + how_to + [f"expect state /bgNo = {world['start']}"] + first.lines + ending,
        "second": title + ["tap Title/ContinueButton"] + enter + story(6) + in_rooms
        + [f"expect state /bgNo = {second_start}"] + second.lines + ending,
    }
    wanted = {"first": first_flags, "second": second.flags}
    for key, lines in scripts.items():
        with open(os.path.join(a.out, key + ".txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        with open(os.path.join(a.out, key + ".flags"), "w", encoding="utf-8") as f:
            f.write("\n".join(sorted(wanted[key])) + "\n")


if __name__ == "__main__":
    main()
