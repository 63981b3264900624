#!/usr/bin/env python3
"""Tests of tools/make_level.py (run by ctest): a bad description is one line naming the file and
the place, exit status 2 and nothing written; the shipped second level is what its description
makes, byte for byte."""
import filecmp
import json
import os
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
ISLES = os.path.join(TOOLS, "..", "content", "levels", "isles")


def make(plan, out):
    return subprocess.run([sys.executable, os.path.join(TOOLS, "make_level.py"), plan, "--out", out],
                          capture_output=True, text=True)


def main():
    base = json.load(open(os.path.join(ISLES, "plan.json")))
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "level")
        r = make(os.path.join(ISLES, "plan.json"), out)
        if r.returncode != 0:
            failures.append("the shipped plan is refused: " + r.stderr)
        for name in sorted(os.listdir(ISLES)):
            if (name == "level.json" or name.endswith(".png")) and not filecmp.cmp(os.path.join(ISLES, name), os.path.join(out, name), False):
                failures.append("content/levels/isles/%s differs from what make_level.py makes of plan.json" % name)

        def broken(edit):
            doc = json.loads(json.dumps(base))
            edit(doc)
            return doc

        def letter(doc):
            doc["Islands"][1]["Plan"][0] = "n n T n n"

        def ragged(doc):
            doc["Islands"][0]["Plan"][1] = "s n M t"

        def no_market(doc):
            doc["Islands"][2]["Plan"][1] = "s n n n t n"

        def bridges(doc):
            doc["Bridges"].pop()

        def field(doc):
            doc["Islands"][2]["LimiteGrounds"] = 4

        def water_landing(doc):
            doc["Islands"][1]["Plan"][2] = ". S @ N t"

        def too_many(doc):
            doc["Islands"] += [doc["Islands"][2]] * 9

        cases = [
            (letter, "Islands[1] (island 1): Plan: row 1 (from the top), column 3: unknown plan letter 'T'"),
            (ragged, "Islands[0] (island 0): Plan: row 2 (from the top) has 4 cells, row 1 has 5"),
            (no_market, "Islands[2] (island 2): Plan: an island needs exactly one market ('M'), this one has 0"),
            (bridges, "Bridges: expected 2 bridges"),
            (field, 'Islands[2] (island 2): unknown field "LimiteGrounds" (the fields: Type, Plan, SoldierPrice'),
            (water_landing, "Islands[1] (island 1): Plan: row 3 (from the top), column 1: bridge 0 lands on this west"),
            (too_many, "Islands: 12 islands; the map's markers number at most 10"),
        ]
        for edit, says in cases:
            plan = os.path.join(tmp, "plan.json")
            json.dump(broken(edit), open(plan, "w"))
            fresh = os.path.join(tmp, "fresh-" + edit.__name__)
            r = make(plan, fresh)
            lines = r.stderr.splitlines()
            if r.returncode != 2 or len(lines) != 1 or says not in lines[0] or plan not in lines[0]:
                failures.append("%s: status %d, stderr %r; wanted one line with %r" % (edit.__name__, r.returncode,
                                                                                    r.stderr, says))
            if os.path.exists(fresh):
                failures.append("%s: wrote %s although the plan was refused" % (edit.__name__, fresh))
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
