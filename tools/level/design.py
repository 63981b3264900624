"""A level description: the file a designer writes for tools/make_level.py.

    {
      "NameWorld": "Isles01",
      "Tutorial": false,
      "Islands": [
        {"Type": "Principal", "Plan": ["n s n t n", ...], "MinPriceNormalGround": 20, ...},
        {"Type": "Competitor", "Plan": [...], "LimiteGround": 4, "LimiteBuilding": 1,
         "CapacityTowers": 5, "SoldierPrice": 100, ...},
        {"Type": "Boss", "Plan": [...], "Bosses_Health": 30, ...}
      ],
      "Bridges": [{"UnlockTowers": 1, "UnlockGrounds": 3, "UnlockSoldiers": 2}, ...]
    }

Island i of the list is island i of the game (island 0 is the player's); bridge b leads from
island b to island b + 1. An island's fields are the level design record's, spelled as the record
spells them (content/README.md): each becomes entry i of that record array. Every problem is one
line naming the file and where in it (DesignError).
"""
import json

from .plans import COLOURS, FREE, TILE_OF, WATER

TYPES = ("Principal", "Competitor", "Boss")
LETTERS = sorted(set(COLOURS) - {"="}) + sorted(TILE_OF) + [WATER]
# Per-island fields of the record, with the value an island that does not give one gets (None:
# required, on the islands `required` names).
ISLAND_FIELDS = {
    "SoldierPrice": 100, "LimiteGround": 0, "LimiteBuilding": 0, "CapacityTowers": 0,
    "NumberPrisoners": 0, "NumberModels": 0, "Bosses_Health": 0,
    "MinPriceNormalGround": None, "MaxPriceNormalGround": None,
    "MinPriceStoneGround": None, "MaxPriceStoneGround": None,
    "MinPriceTowerGround": None, "MaxPriceTowerGround": None,
}
BRIDGE_FIELDS = ("UnlockTowers", "UnlockGrounds", "UnlockSoldiers")
PRICED = {"n": "Normal", "s": "Stone", "t": "Tower"}
MAX_ISLANDS = 10  # a marker's alpha x 10 numbers the islands 0 to 9


class DesignError(Exception):
    pass


class Design:
    """A checked level description: its name, its plans (one per island, top row first), who holds
    each island, the level design record and the tutorial switch."""

    def __init__(self, name, plans, types, record, tutorial):
        self.name, self.plans, self.types, self.record, self.tutorial = name, plans, types, record, tutorial


def _fail(where, problem):
    raise DesignError("%s: %s" % (where, problem))


def _whole(where, value, low=0):
    if isinstance(value, bool) or not isinstance(value, int):
        _fail(where, "expected a whole number, got %s" % json.dumps(value))
    if value < low:
        _fail(where, "expected %d or more, got %d" % (low, value))
    return value


def _known(where, doc, allowed):
    for key in doc:
        if key not in allowed:
            _fail(where, 'unknown field "%s" (the fields: %s)' % (key, ", ".join(allowed)))


def check_plan(where, plan):
    """The plan's rows as lists of letters; refuses a ragged plan, an unknown letter, and an island
    without exactly one spawn, market and bunker."""
    if not isinstance(plan, list) or not plan or not all(isinstance(r, str) for r in plan):
        _fail(where, "expected a list of rows (text, letters apart), top row first")
    rows = [r.split() for r in plan]
    width = len(rows[0])
    counts = {}
    for r, cells in enumerate(rows):
        if len(cells) != width or not cells:
            _fail(where, "row %d (from the top) has %d cells, row 1 has %d: an island's rows are alike"
                  % (r + 1, len(cells), width))
        for c, cell in enumerate(cells):
            if cell not in LETTERS:
                _fail(where, "row %d (from the top), column %d: unknown plan letter '%s' (the letters: %s)"
                      % (r + 1, c + 1, cell, " ".join(LETTERS)))
            counts[cell] = counts.get(cell, 0) + 1
    for letter, what in (("@", "spawn point"), ("M", "market"), ("B", "bunker")):
        if counts.get(letter, 0) != 1:
            _fail(where, "an island needs exactly one %s ('%s'), this one has %d" % (what, letter, counts.get(letter, 0)))
    for letter, what in (("P", "prison"), ("R", "reward model"), ("K", "brick table")):
        if counts.get(letter, 0) > 1:
            _fail(where, "an island holds at most one %s ('%s'), this one has %d" % (what, letter, counts[letter]))
    for r, cells in enumerate(rows):
        for c, cell in enumerate(cells):
            if cell == "M":
                front = rows[r + 1][c] if r + 1 < len(rows) else None
                if front not in FREE:
                    _fail(where, "row %d (from the top), column %d: the cell in front of the market (the row "
                          "below it) must be a free plot, so that its selling mat stands on land nobody buys; "
                          "got '%s'" % (r + 2, c + 1, front or "the island's edge"))
    return rows, counts


def from_doc(doc, where):
    if not isinstance(doc, dict):
        _fail(where, "expected an object with NameWorld, Islands and Bridges")
    _known(where, doc, ("NameWorld", "Tutorial", "Islands", "Bridges"))
    name = doc.get("NameWorld")
    if not isinstance(name, str) or not name or not name.isalnum():
        _fail(where + ": NameWorld", "expected a name of letters and digits (it is joined into save keys), got %s"
              % json.dumps(name))
    tutorial = doc.get("Tutorial", False)
    if not isinstance(tutorial, bool):
        _fail(where + ": Tutorial", "expected true or false")
    islands = doc.get("Islands")
    if not isinstance(islands, list) or len(islands) < 2:
        _fail(where + ": Islands", "expected a list of at least two islands (the player's first)")
    if len(islands) > MAX_ISLANDS:
        _fail(where + ": Islands", "%d islands; the map's markers number at most %d (alpha x 10 gives 0 to 9)"
              % (len(islands), MAX_ISLANDS))
    plans, types, record = [], [], {k: [] for k in ISLAND_FIELDS}
    for i, island in enumerate(islands):
        at = "%s: Islands[%d] (island %d)" % (where, i, i)
        if not isinstance(island, dict):
            _fail(at, "expected an object with Type and Plan")
        _known(at, island, ("Type", "Plan") + tuple(ISLAND_FIELDS))
        kind = island.get("Type")
        if kind not in TYPES:
            _fail(at + ": Type", "expected one of %s, got %s" % (", ".join(TYPES), json.dumps(kind)))
        if (i == 0) != (kind == "Principal"):
            _fail(at + ": Type", "island 0 is the player's (Principal), and only island 0")
        rows, counts = check_plan(at + ": Plan", island.get("Plan"))
        plans.append([" ".join(r) for r in rows])
        types.append(kind)
        required = set()
        for letter, kind_name in PRICED.items():
            if counts.get(letter, 0):
                required |= {"MinPrice%sGround" % kind_name, "MaxPrice%sGround" % kind_name}
        if kind == "Competitor":
            required |= {"LimiteGround", "LimiteBuilding", "CapacityTowers"}
        if kind == "Boss":
            required.add("Bosses_Health")
        if counts.get("P"):
            required.add("NumberPrisoners")
        if counts.get("R"):
            required.add("NumberModels")
        for field, default in ISLAND_FIELDS.items():
            if field in island:
                value = _whole(at + ": " + field, island[field], 1 if field == "Bosses_Health" else 0)
            elif field in required:
                _fail(at, 'field "%s" is required on this island' % field)
            else:
                value = default if default is not None else 0
            record[field].append(value)
    # Bridge b joins island b to island b + 1: its west cell is island b's east edge, its east
    # cell island b + 1's west edge, both on the bridges' row.
    bridges = doc.get("Bridges")
    if not isinstance(bridges, list) or len(bridges) != len(islands) - 1:
        _fail(where + ": Bridges", "expected %d bridges (one between each island and the next), got %s"
              % (len(islands) - 1, len(bridges) if isinstance(bridges, list) else json.dumps(bridges)))
    for field in BRIDGE_FIELDS:
        record[field] = []
    for b, bridge in enumerate(bridges):
        at = "%s: Bridges[%d] (island %d to island %d)" % (where, b, b, b + 1)
        if not isinstance(bridge, dict):
            _fail(at, "expected an object with %s" % ", ".join(BRIDGE_FIELDS))
        _known(at, bridge, BRIDGE_FIELDS)
        for field in BRIDGE_FIELDS:
            if field not in bridge:
                _fail(at, 'field "%s" is required' % field)
            record[field].append(_whole(at + ": " + field, bridge[field]))
    from .plans import Layout
    layout = Layout(plans)
    for b in range(len(bridges)):
        for island, side, column in ((b, "east", -1), (b + 1, "west", 0)):
            h = layout.sizes[island][0]
            top_row = h - 1 - (layout.bridge_row - layout.first_row[island])
            cell = plans[island] and plans[island][top_row].split()[column]
            if cell == WATER:
                _fail("%s: Islands[%d] (island %d): Plan" % (where, island, island),
                      "row %d (from the top), column %d: bridge %d lands on this %s edge cell, which is water"
                      % (top_row + 1, len(plans[island][0].split()) if column else 1, b, side))
    out = {"NameWorld": name, "TypeCharacters": [TYPES.index(k) for k in types]}
    for field in ("SoldierPrice", "LimiteGround", "LimiteBuilding", "CapacityTowers") + BRIDGE_FIELDS + (
            "NumberPrisoners", "NumberModels", "MinPriceNormalGround", "MaxPriceNormalGround",
            "MinPriceStoneGround", "MaxPriceStoneGround", "MinPriceTowerGround", "MaxPriceTowerGround",
            "Bosses_Health"):
        out[field] = record[field]
    out["Water"] = {"ref": "/Water"}
    return Design(name, plans, types, out, tutorial)


def load(path):
    try:
        with open(path) as f:
            text = f.read()
    except OSError as e:
        raise DesignError("%s: cannot read it (%s)" % (path, e.strerror or e))
    try:
        doc = json.loads(text)
    except json.JSONDecodeError as e:
        raise DesignError("%s: line %d, column %d: not JSON (%s)" % (path, e.lineno, e.colno, e.msg))
    return from_doc(doc, path)


# The commander templates and owner materials of the game's content (tools/level/commanders.py):
# the player's, the boss's, and the rivals' in turn.
PLAYER = ("Commander Player", "Owner 0")
BOSS = ("Commander Rival 1", "Owner 3")  # the boss comes from MainGame.Boss; the entry is unused
RIVALS = [("Commander Rival 1", "Owner 1"), ("Commander Rival 2", "Owner 2"), ("Commander Rival 4", "Owner 4")]


def commander_fields(types):
    """MainGame's commander templates and owner colours for the islands' holders: rivals take the
    game's three rival figures in turn (a fourth rival looks like the first)."""
    templates, owners, rivals = [], [], 0
    for kind in types:
        if kind == "Principal":
            template, owner = PLAYER
        elif kind == "Boss":
            template, owner = BOSS
        else:
            template, owner = RIVALS[rivals % len(RIVALS)]
            rivals += 1
        templates.append({"template": template})
        owners.append(owner)
    return {"CommanderTemplates": templates, "Boss": {"template": "Commander Boss"}, "CompetitorsMaterials": owners}
