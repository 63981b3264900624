#!/usr/bin/env python3
"""Writes the default level and the templates it uses, from the island plans and the families
in tools/level/:
  content/levels/default/*.png       the map generator's marker pictures (level/plans.py)
  content/levels/default/level.json  the level (level/level_file.py)
  content/templates/<family>.json    one file per family below, with the pictures it names
Run it from the repository root after changing a plan or a family; its output is committed and
never edited by hand. A new family is a module in tools/level/ added to FAMILIES.
"""
import os
import sys

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from level import (bridges, buildings, commanders, effects, escapes, hud, materials, plots, rewards, soldiers,  # noqa: E402
                   towers, tutorial, vehicles, watercraft, workers, world)
from level.common import write_json  # noqa: E402
from level.level_file import level  # noqa: E402
from level.plans import COLS, ROWS, write_markers  # noqa: E402

# MainGame takes the families' fields in this order.
FAMILIES = [materials, plots, towers, buildings, workers, rewards, bridges, effects, vehicles, escapes, watercraft,
            soldiers, commanders, hud, tutorial, world]


def write_family(folder, family):
    name = family.__name__.rsplit(".", 1)[-1]
    doc = {}
    for key in ("materials", "templates"):
        items = getattr(family, key, list)()
        if items:
            doc[key] = items
    if hasattr(family, "pictures"):
        family.pictures(folder)
    if doc:
        write_json(os.path.join(folder, name + ".json"), doc)


def main():
    out = os.path.join("content", "levels", "default")
    templates = os.path.join("content", "templates")
    os.makedirs(out, exist_ok=True)
    os.makedirs(templates, exist_ok=True)
    write_markers(out)
    print("wrote %d x %d marker pictures to %s" % (COLS, ROWS, out))
    for family in FAMILIES:
        write_family(templates, family)
    write_json(os.path.join(out, "level.json"), level(FAMILIES))


if __name__ == "__main__":
    main()
