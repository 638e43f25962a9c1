#!/usr/bin/env python3
"""A mistake in a level's design data stops the generator with the file, the line or key and what is
wrong, never a traceback or a silently odd course: a table of bad routes and bad design files."""
import os
import sys
import tempfile

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from world import course, design  # noqa: E402
from world.level import LevelDesign  # noqa: E402

ROUTES = [  # (route, words the message must hold)
    ("straight 40\nfinish", None),
    ("straight 40\nwheelie 3\nfinish", ["route line 2", "unknown command 'wheelie'"]),
    ("straight 40", ["never reaches 'finish'"]),
    ("finish\nstraight 10", ["route line 2", "nothing may follow"]),
    ("straight forty\nfinish", ["route line 1", "expects a number", "forty"]),
    ("turn 90 4\nfinish", ["radius is at least 8"]),
    ("straight 40 climb 20\nfinish", ["steeper than 16%"]),
    ("gap 40\nfinish", ["gap", "more than the slowest vehicle"]),
    ("gap 4 lip 3\nfinish", ["at half its speed the car still clears the gap"]),
    ("kicker height 1.5 colour red\nfinish", ["unexpected 'colour red'"]),
    ("balloon 9\nfinish", ["numbered 1 to 5"]),
]

DESIGNS = [  # (design file text, words the message must hold)
    ('name = "A"\ntime = 30\nlandscape = "moon"\n[course]\nroute = "finish"\n', ["landscape", "moon"]),
    ('name = "A"\nlandscape = "meadow"\n[course]\nroute = "finish"\n', ["time", "missing"]),
    ('name = "A"\ntime = 30\nlandscape = "meadow"\nrelief = 4\n[course]\nroute = "finish"\n', ["relief", "unknown key"]),
    ('name = "A"\ntime = 30\nlandscape = "meadow"\n[terrain]\nrelief = "high"\n[course]\nroute = "finish"\n',
     ["terrain.relief", "expects a number"]),
    ('name = "A"\ntime = 30\nlandscape = "meadow"\n[course\nroute = "finish"\n', ["not valid TOML"]),
]


def message(fn):
    try:
        fn()
    except SystemExit as e:
        return str(e.code if e.code is not None else "")
    return None


failures = 0
for route, words in ROUTES:
    got = message(lambda: course.Course("level.toml", route))
    if words is None:
        ok = got is None
    else:
        ok = got is not None and got.startswith("level.toml: ") and all(w in got for w in words)
    if not ok:
        failures += 1
        print("route %r: expected %s, got %r" % (route, words or "no error", got))

with tempfile.TemporaryDirectory() as tmp:
    for n, (text, words) in enumerate(DESIGNS):
        path = os.path.join(tmp, "%d-bad.toml" % (n + 1))
        with open(path, "w") as f:
            f.write(text)
        got = message(lambda: LevelDesign(1, design.load(path)))
        if got is None or "%d-bad.toml" % (n + 1) not in got or not all(w in got for w in words):
            failures += 1
            print("design %r: expected %s, got %r" % (text, words, got))

sys.exit(1 if failures else 0)
