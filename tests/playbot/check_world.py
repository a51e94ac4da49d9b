#!/usr/bin/env python3
"""Two checks of the world table against what a player meets.

  check_world.py --source ROOT --assets DIR

1. No lock opens with the answer of a neighbouring lock: each lock is played, as the bot plays
   it, with the answer of the locks beside it of the same kind of device (the other locks of the
   same chest in the same play and the locks numbered one below and one above) and must stay
   shut.
2. Every remark ("ST_INFO_" + remark) and every item text ("ST_INFO_" + item id) is non-empty in
   Japanese and in English in the built string table DIR/strings/string.json.
Prints every fault and exits 1 when there is one.
"""
import argparse
import collections
import json
import os
import sys

DIALS = ("picture", "digits", "letters")
CARD_ITEM_ID = 13  # the card's item number: outfit pieces use 1 to 12


def dial_counts(lock):
    return lock.get("pictures") or [len(lock["symbols"])] * lock["slots"]


def played(lock, other):
    """Whether playing `other`'s answer on `lock` (fresh) opens it; None if it cannot be played."""
    d = lock["device"]
    if d in DIALS:
        counts = dial_counts(lock)
        taps = other["answer"]
        if len(taps) > len(counts):
            return None  # a dial that is not there
        shown = [t % n for t, n in zip(taps, counts)] + [0] * (len(counts) - len(taps))
        return shown[:lock["compared"]] == lock["answer"][:lock["compared"]]
    if d == "taps":
        if max(other["tapOrder"]) >= lock["buttons"]:
            return None
        return other["tapOrder"][-lock["length"]:] == lock["tapOrder"]
    if d == "cards":
        return len(other["pairs"]) == len(lock["pairs"]) and pairing(other) == pairing(lock)
    if d == "outfit":
        worn = {(c["kind"], c["no"]) for c in other["checks"]}
        return all((c["kind"], c["no"]) in worn for c in lock["checks"])
    return None


def pairing(lock):
    groups = collections.defaultdict(set)
    for card, pair in enumerate(lock["pairs"]):
        groups[pair].add(card)
    return sorted(sorted(g) for g in groups.values())


def family(device):
    return "dials" if device in DIALS else device


def neighbours(rooms):
    locks = {no: r["lock"] for no, r in rooms.items() if r.get("lock")}
    pairs = set()
    for r in rooms.values():
        for play in ("F", "S"):
            chest = [d[play]["lock"] for d in r.get("drawers", []) if d[play]["lock"]]
            pairs |= {(a, b) for a in chest for b in chest if a != b}
    pairs = {(a, b) for a, b in pairs if family(locks[a]["device"]) == family(locks[b]["device"])}
    for no, lock in locks.items():  # an answer of another device cannot be played at all
        for other in (no - 1, no + 1):
            if other in locks and family(locks[other]["device"]) == family(lock["device"]):
                pairs.add((no, other))
    return locks, sorted(pairs)


def check_locks(rooms):
    locks, pairs = neighbours(rooms)
    faults = []
    for no, other in pairs:
        if played(locks[no], locks[other]):
            faults.append(f"room {no}: opens with the answer of lock {other}")
    return faults, len(pairs)


def check_texts(rooms, kigae, table_path):
    with open(table_path, encoding="utf-8") as f:
        table = json.load(f)
    header = table[0]
    cols = {lang: header.index(lang) for lang in ("JA", "EN")}
    strings = {row[0]: row for row in table[1:]}
    wanted = []  # (string id, what it is)
    for no, r in sorted(rooms.items()):
        for k, rem in enumerate(r.get("remarks", [])):
            wanted.append((f"ST_INFO_{rem['remark']:03d}", f"room {no} Remark{k} ({rem['object']})"))
    ids = [int(row[0]) for row in kigae[1:] if int(row[3]) >= 0] + [CARD_ITEM_ID]
    wanted += [(f"ST_INFO_{i:03d}", f"item {i}") for i in sorted(ids)]
    faults = []
    for sid, what in wanted:
        row = strings.get(sid)
        for lang, col in cols.items():
            if row is None or col >= len(row) or not str(row[col]).strip():
                faults.append(f"{what}: {sid} is empty in {lang}")
    return faults, len(wanted)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--assets", required=True)
    a = p.parse_args()
    with open(os.path.join(a.source, "content/world/rooms.json"), encoding="utf-8") as f:
        rooms = {r["no"]: r for r in json.load(f)["rooms"]}
    with open(os.path.join(a.source, "content/world/kigae.json"), encoding="utf-8") as f:
        kigae = json.load(f)
    lock_faults, npairs = check_locks(rooms)
    text_faults, ntexts = check_texts(rooms, kigae, os.path.join(a.assets, "strings/string.json"))
    for fault in lock_faults + text_faults:
        print(fault)
    print(f"check_world: {npairs} neighbouring lock pairs, {ntexts} texts in two languages")
    sys.exit(1 if lock_faults or text_faults else 0)


if __name__ == "__main__":
    main()
