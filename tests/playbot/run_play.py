#!/usr/bin/env python3
"""Runs one play of the playthrough bot on the real game, headless.

  run_play.py --source ROOT --bin DIR --work DIR --play first|second [--shots DIR]
              [--stories ja|en]

Writes the scripts from the world table (authoring/playbot/playbot.py) into WORK/scripts, plays
WORK/scripts/PLAY.txt with `wardrobe --headless` on the data folder WORK/data (the first play
starts it afresh, the second plays on from the first play's save), then reads WORK/data/save.bin
with `wardrobe-save dump` and fails unless it holds every flag the play should have set. The
script itself ends on the title. A failed line is reported with the room and the step it
belongs to. Prints the wall time of the play. With --stories the bot taps through every story
instead of skipping them, on a device set to that language.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time


def step_of(script_lines, line_no):
    """The bot's comment ("# room N: step") that the failing line belongs to."""
    for i in range(min(line_no, len(script_lines)) - 1, -1, -1):
        if script_lines[i].startswith("# room"):
            return script_lines[i][2:]
    return "before the first room (title, menu, how-to-play pages)"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--bin", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--play", choices=("first", "second"), required=True)
    p.add_argument("--shots")
    p.add_argument("--stories", choices=("ja", "en"))
    a = p.parse_args()

    scripts = os.path.join(a.work, "scripts")
    data = os.path.join(a.work, "data")
    gen = [sys.executable, os.path.join(a.source, "authoring/playbot/playbot.py"),
           "--rooms", os.path.join(a.source, "content/world/rooms.json"),
           "--kigae", os.path.join(a.source, "content/world/kigae.json"),
           "--flags", os.path.join(a.source, "src/state/flag_id.h"), "--out", scripts]
    if a.shots:
        gen += ["--shots", a.shots]
    env = dict(os.environ)
    if a.stories:
        gen += ["--stories", os.path.join(a.source, "content/world/stories"), "--language", a.stories]
        # The device language decides the game's texts.
        env.pop("LANGUAGE", None)
        env["LC_ALL"] = {"ja": "ja_JP.UTF-8", "en": "en_US.UTF-8"}[a.stories]
    subprocess.run(gen, check=True)
    if a.play == "first":
        shutil.rmtree(data, ignore_errors=True)
    elif not os.path.exists(os.path.join(data, "save.bin")):
        sys.exit(f"playbot: no first-play save in {data} (the first play did not run or failed)")
    os.makedirs(data, exist_ok=True)

    script = os.path.join(scripts, a.play + ".txt")
    with open(script, encoding="utf-8") as f:
        lines = f.read().split("\n")
    started = time.monotonic()
    run = subprocess.run([os.path.join(a.bin, "wardrobe"), "--headless", "--data-dir", data, "--script", script],
                         capture_output=True, text=True, env=env)
    wall = time.monotonic() - started
    sys.stderr.write(run.stderr)
    print(f"playbot: {a.play} play: {wall:.1f} s wall time, exit status {run.returncode}")
    if run.returncode != 0:
        m = re.search(re.escape(script) + r":(\d+): (.*)", run.stderr)
        where = f"at {step_of(lines, int(m.group(1)))}: {m.group(2)}" if m else "(no failing line named)"
        sys.exit(f"playbot: {a.play} play stopped {where}")

    dump = subprocess.run([os.path.join(a.bin, "wardrobe-save"), "dump", os.path.join(data, "save.bin")],
                          capture_output=True, text=True)
    if dump.returncode != 0:
        sys.exit(f"playbot: wardrobe-save dump failed: {dump.stderr.strip()}")
    have = {f.removeprefix("FLAG_ID_") for f in json.loads(dump.stdout)["flag"]}
    with open(os.path.join(scripts, a.play + ".flags"), encoding="utf-8") as f:
        want = {w for w in f.read().split() if w}
    missing = sorted(want - have)
    if missing:
        sys.exit(f"playbot: after the {a.play} play save.bin lacks the flags {', '.join(missing)}")
    print(f"playbot: save.bin holds all {len(want)} flags of the {a.play} play")


if __name__ == "__main__":
    main()
