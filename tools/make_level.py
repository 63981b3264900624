#!/usr/bin/env python3
"""Makes a level of one's own from a level description (tools/level/design.py says its fields;
docs/making-a-level.md walks through one):

    tools/make_level.py PLAN.json --out DIR

writes DIR/level.json and the map generator's five marker pictures, for the game's own templates
(the templates under content/ that tools/make_default_level.py writes). Play it with
`bridgehead --level DIR`, check it with `bridgehead level check DIR`. A bad description gives one
line naming the file and the place in it, and exit status 2; nothing is written then.
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_default_level import FAMILIES  # noqa: E402
from level.common import write_json  # noqa: E402
from level.design import DesignError, commander_fields, load  # noqa: E402
from level.level_file import level  # noqa: E402
from level.plans import Layout, write_markers  # noqa: E402


def make(design, out):
    """Every level carries the level objects and MainGame fields of the default level's families
    (the HUD, the tutorial director, the soldiers' template...); their templates are the game's."""
    doc = level(FAMILIES, design.record, design.plans, commander_fields(design.types))
    for node in doc["objects"]:
        for component in node.get("components", []):
            if component.get("type") == "MainTutorial":
                component["ActiveTutorial"] = design.tutorial
    os.makedirs(out, exist_ok=True)
    write_markers(out, design.plans, routes=False)
    write_json(os.path.join(out, "level.json"), doc)


def main(argv):
    parser = argparse.ArgumentParser(prog="make_level.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("plan", metavar="PLAN", help="the level description (a .json file)")
    parser.add_argument("--out", metavar="DIR", required=True, help="the level folder to write")
    args = parser.parse_args(argv)
    try:
        design = load(args.plan)
    except DesignError as e:
        print("make_level.py: %s" % e, file=sys.stderr)
        return 2
    if os.path.exists(args.out) and not os.path.isdir(args.out):
        print("make_level.py: %s: is not a folder" % args.out, file=sys.stderr)
        return 2
    try:
        make(design, args.out)
    except OSError as e:
        print("make_level.py: %s: cannot write the level (%s)" % (args.out, e.strerror or e), file=sys.stderr)
        return 2
    layout = Layout(design.plans)
    print("wrote %s: %d islands on a %d x %d map" % (os.path.join(args.out, "level.json"), len(design.plans),
                                                    layout.cols, layout.rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
