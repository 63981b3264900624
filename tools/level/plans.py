"""The island plans and the marker pictures the map generator reads.

The map generator reads five pictures on one grid (column 0, row 0 at the bottom left):
  Point_Island.png       island roots: alpha = (number + 0.5) / 10
  Point_Competitors.png  commander spawn points, same alpha rule
  Map_Texture.png        one pixel per tile; the colour picks the tile template
  Arrange_Islands.png    for ground tiles: the island they belong to (alpha rule)
  Arrange_Bridges.png    for bridge tiles: the island they start from (alpha rule)
"""
import os

from .common import write_png

# One plan per island, top row first. Legend:
#   n normal plot for sale    N free normal plot
#   s stone plot for sale     S free stone plot
#   t tower plot for sale     M market   B bunker
#   b barn (free)   A the home barn with its animals (free)   P prison   R reward model   K brick table   @ free normal plot with the spawn point
PLANS = [
    # 0: home. A newcomer walks from the spawn point to the market, the plot the tutorial teaches
    # (the cheapest tower plot: the first in list order, beside the bridge), each tower site and
    # then the bridge over ground that is free or his by then (check_routes), and no stone field
    # lies across those ways: its stones would stop him at every step.
    ["n s A t n",
     "s n M t n",
     "N S @ N t",
     "n n B s n",
     "n n n n n"],
    # 1: rival with a reward model. A rival buys plots in list order (bottom row first, left to
    # right) and builds only on the tower plots it has bought by then, so its first LimiteBuilding
    # plots for sale are tower plots; a free stone field on either side of its spawn point always
    # leaves it a stone more than 4 away. The reward model stands beside the bridge's landing, its
    # catapult toward it, so that the conqueror reaches it over free plots.
    ["n t n s b",
     "R n M n t",
     "S n @ n S",
     "n B n s n",
     "t n n n s"],
    # 2: rival with a prison and a brick table (every island from the prison's on has one: the
    # freed workers fill the table of the player's newest island that has one)
    ["b s n t K",
     "n n M n P",
     "S n @ n S",
     "n B n s n",
     "t t n n n"],
    # 3: boss, with a brick table
    ["K b t n n",
     "s n M n s",
     "N S @ N t",
     "n n B s n",
     "t n n n n"],
    # 4: rival with a reward model and a brick table
    ["n s n t n",
     "R n M n s",
     "S n @ S K",
     "n B n s n",
     "t t n n n"],
]

# Tile colours, in the order of the generator's colour table; "=" is a bridge tile.
COLOURS = {
    "n": (120, 200, 80),
    "N": (90, 170, 60),
    "s": (150, 150, 150),
    "S": (110, 110, 110),
    "t": (200, 120, 60),
    "M": (240, 200, 40),
    "B": (60, 60, 160),
    "P": (160, 40, 40),
    "R": (200, 60, 200),
    "K": (140, 90, 40),
    "=": (230, 230, 230),
    "b": (170, 110, 70),
    "A": (190, 120, 80),
}
# The template each tile colour places (templates of the plots and buildings families).
TILES = {"n": "Plot Normal", "N": "Plot Normal Free", "s": "Plot Stone", "S": "Plot Stone Free",
         "t": "Plot Tower", "M": "Plot Market", "B": "Plot Bunker", "P": "Plot Prison",
         "R": "Plot RewardModel", "K": "Plot TableBrick", "b": "Plot Barn", "A": "Plot Barn Home", "=": "Bridge Tile"}
# The spawn cell is a free normal plot.
TILE_OF = {"@": "N"}

SIZE = 5  # plots per side of an island of the default level
GAP = 1   # columns between two islands (the bridge column)
# Water in a plan: no tile (only levels made with tools/make_level.py use it).
WATER = "."


class Layout:
    """Where the islands of `plans` lie on the map: left to right, one bridge column between two
    neighbours, each island's middle row on the map's middle row (the bridges' row)."""

    def __init__(self, plans):
        self.plans = plans
        self.sizes = [(len(plan), len(plan[0].split())) for plan in plans]  # (rows, columns)
        self.rows = max(h for h, _ in self.sizes)
        self.bridge_row = self.rows // 2
        self.first_column, c = [], 0
        for _, w in self.sizes:
            self.first_column.append(c)
            c += w + GAP
        self.cols = c - GAP
        # The bottom row of each island on the map (row 0 is the bottom).
        self.first_row = [self.bridge_row - h // 2 for h, _ in self.sizes]


ROWS = Layout(PLANS).rows
COLS = Layout(PLANS).cols
BRIDGE_ROW = ROWS // 2
BRIDGE_ROW_IN_PLAN = SIZE - 1 - BRIDGE_ROW  # the same row counted from the plan's top


def alpha_of(number):
    # Lands inside the number's tenth: 13 is island 0, 39 island 1, ...
    return 13 + 26 * number


def blank(layout=None):
    layout = layout or Layout(PLANS)
    return [[(0, 0, 0, 0) for _ in range(layout.cols)] for _ in range(layout.rows)]


# Plots that are owned from the start (upper case), and so never take a buyer's money.
FREE = set("NSMBPRKbA@")


def check_selling_spots(plans):
    """A market sells on its front (toward -z: the next row down in a plan, buildings.market());
    the plot there must be owned from the start, so that the coins a commander earns at the market
    drain into no plot for sale."""
    for number, plan in enumerate(plans):
        rows = [line.split() for line in plan]
        for r, cells in enumerate(rows):
            for c, cell in enumerate(cells):
                if cell != "M":
                    continue
                front = rows[r + 1][c] if r + 1 < len(rows) else None
                assert front in FREE, "island %d: the plot in front of the market (%s) is for sale" % (number, front)


def reachable(rows, start, owned):
    """The cells a commander reaches from `start` stepping between side neighbours over cells that
    are free or in `owned` (row, column pairs), without crossing a stone field: its stones stop
    whoever walks into them."""
    seen, todo = {start}, [start]
    while todo:
        r, c = todo.pop()
        for nr, nc in ((r - 1, c), (r + 1, c), (r, c - 1), (r, c + 1)):
            if 0 <= nr < len(rows) and 0 <= nc < len(rows[nr]) and (nr, nc) not in seen:
                if (rows[nr][nc] in FREE and rows[nr][nc] != "S") or (nr, nc) in owned:
                    seen.add((nr, nc))
                    todo.append((nr, nc))
    return seen


def check_routes(plan):
    """The home island: from the spawn point the market, the taught plot (the first tower plot in
    list order: the bottom row first, left to right, as prices are drawn), every tower site and the
    bridge's end are reached without stepping on a plot for sale; a plot one steps onto to buy it is
    reached when a side neighbour is. The taught plot counts as his once the tutorial has sold it."""
    rows = [line.split() for line in plan]
    cells = [(r, c) for r in range(len(rows)) for c in range(len(rows[r]))]
    spawn = next(rc for rc in cells if rows[rc[0]][rc[1]] == "@")
    order = sorted(cells, key=lambda rc: (-rc[0], rc[1]))
    towers = [rc for rc in order if rows[rc[0]][rc[1]] == "t"]

    def next_to(region, cell):
        r, c = cell
        return cell in region or any(n in region for n in ((r - 1, c), (r + 1, c), (r, c - 1), (r, c + 1)))

    start = reachable(rows, spawn, set())
    market = next(rc for rc in cells if rows[rc[0]][rc[1]] == "M")
    assert market in start, "home island: the market is not reached over free ground"
    assert towers and next_to(start, towers[0]), "home island: the taught tower plot is not reached over free ground"
    taught = reachable(rows, spawn, {towers[0]})
    for t in towers:
        assert next_to(taught, t), "home island: the tower plot at %s is not reached over free or owned ground" % (t,)
    assert (BRIDGE_ROW_IN_PLAN, SIZE - 1) in taught, "home island: the bridge is not reached over free or owned ground"


def write_markers(out, plans=PLANS, routes=True):
    """Draws the five marker pictures of `plans` (one per island, top row first) into the level
    folder `out`; `routes`: the home island's routes of the tutorial are checked."""
    check_selling_spots(plans)
    if routes:
        check_routes(plans[0])
    layout = Layout(plans)
    islands, spawns, tiles, arrange, bridges = (blank(layout) for _ in range(5))
    for number, plan in enumerate(plans):
        h, w = layout.sizes[number]
        c0, r0 = layout.first_column[number], layout.first_row[number]
        for top_row, line in enumerate(plan):
            cells = line.split()
            assert len(cells) == w, (number, line)
            row = r0 + h - 1 - top_row
            for i, cell in enumerate(cells):
                if cell == WATER:
                    continue
                col = c0 + i
                kind = TILE_OF.get(cell, cell)
                r, g, b = COLOURS[kind]
                tiles[row][col] = (r, g, b, 255)
                arrange[row][col] = (0, 0, 0, alpha_of(number))
                if cell == "@":
                    spawns[row][col] = (0, 0, 0, alpha_of(number))
        islands[r0 + h // 2][c0 + w // 2] = (0, 0, 0, alpha_of(number))
        if number + 1 < len(plans):
            col = c0 + w
            r, g, b = COLOURS["="]
            tiles[layout.bridge_row][col] = (r, g, b, 255)
            bridges[layout.bridge_row][col] = (0, 0, 0, alpha_of(number))
    for name, pixels in [("Point_Island", islands), ("Point_Competitors", spawns), ("Map_Texture", tiles),
                         ("Arrange_Islands", arrange), ("Arrange_Bridges", bridges)]:
        write_png(os.path.join(out, name + ".png"), pixels)
