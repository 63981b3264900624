#!/usr/bin/env python3
"""Draws the marker pictures of the default level from the island plans below.

The map generator reads five pictures on one grid (column 0, row 0 at the bottom left):
  Point_Island.png       island roots: alpha = (number + 0.5) / 10
  Point_Competitors.png  commander spawn points, same alpha rule
  Map_Texture.png        one pixel per tile; the colour picks the tile template
  Arrange_Islands.png    for ground tiles: the island they belong to (alpha rule)
  Arrange_Bridges.png    for bridge tiles: the island they start from (alpha rule)
It also writes the level file (level.json) and the templates it uses (content/templates/), so the
colour table, the tile templates and the level design record stay in step with the plans.
Run it from the repository root after changing a plan; its output is committed.
"""
import os
import struct
import zlib

# One plan per island, top row first. Legend:
#   n normal plot for sale    N free normal plot
#   s stone plot for sale     S free stone plot
#   t tower plot for sale     M market   B bunker
#   P prison   R reward model   K brick table   @ free normal plot with the spawn point
PLANS = [
    # 0: home
    ["n s n t n",
     "s n M n n",
     "N S @ N t",
     "n n B s n",
     "t n n n n"],
    # 1: rival
    ["n t n s n",
     "s n M n t",
     "N n @ S n",
     "n B n s n",
     "t n n n s"],
    # 2: rival with a prison
    ["n s n t n",
     "t n M n P",
     "N S @ n s",
     "n B n s n",
     "n n t n n"],
    # 3: boss
    ["n n t n n",
     "s n M n s",
     "N S @ N t",
     "n n B s n",
     "t n n n n"],
    # 4: rival with a reward model and a brick table
    ["n s n t n",
     "R n M n s",
     "N S @ N K",
     "n B n s n",
     "t n n n t"],
]

# Tile colours, in the order of the generator's colour table.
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
}
# The spawn cell is a free normal plot.
TILE_OF = {"@": "N"}

SIZE = 5  # plots per side of an island
GAP = 1   # columns between two islands (the bridge column)
ROWS = SIZE
COLS = len(PLANS) * SIZE + (len(PLANS) - 1) * GAP
BRIDGE_ROW = SIZE // 2


def alpha_of(number):
    # Lands inside the number's tenth: 13 is island 0, 39 island 1, ...
    return 13 + 26 * number


def write_png(path, pixels):
    """pixels[row][col] = (r, g, b, a), row 0 at the bottom."""
    raw = b""
    for row in reversed(pixels):  # PNG rows run top to bottom
        raw += b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", COLS, ROWS, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def blank():
    return [[(0, 0, 0, 0) for _ in range(COLS)] for _ in range(ROWS)]


def main():
    out = os.path.join("content", "levels", "default")
    os.makedirs(out, exist_ok=True)
    islands, spawns, tiles, arrange, bridges = blank(), blank(), blank(), blank(), blank()
    for number, plan in enumerate(PLANS):
        assert len(plan) == SIZE
        c0 = number * (SIZE + GAP)
        for top_row, line in enumerate(plan):
            cells = line.split()
            assert len(cells) == SIZE, (number, line)
            row = SIZE - 1 - top_row
            for i, cell in enumerate(cells):
                col = c0 + i
                kind = TILE_OF.get(cell, cell)
                r, g, b = COLOURS[kind]
                tiles[row][col] = (r, g, b, 255)
                arrange[row][col] = (0, 0, 0, alpha_of(number))
                if cell == "@":
                    spawns[row][col] = (0, 0, 0, alpha_of(number))
        centre = c0 + SIZE // 2
        islands[SIZE // 2][centre] = (0, 0, 0, alpha_of(number))
        if number + 1 < len(PLANS):
            col = c0 + SIZE
            r, g, b = COLOURS["="]
            tiles[BRIDGE_ROW][col] = (r, g, b, 255)
            bridges[BRIDGE_ROW][col] = (0, 0, 0, alpha_of(number))
    for name, pixels in [("Point_Island", islands), ("Point_Competitors", spawns), ("Map_Texture", tiles),
                         ("Arrange_Islands", arrange), ("Arrange_Bridges", bridges)]:
        write_png(os.path.join(out, name + ".png"), pixels)
    print("wrote %d x %d marker pictures to %s" % (COLS, ROWS, out))




# ---------------------------------------------------------------- level file and templates

import json

WORLD = "World01"
OFFSET = 8.0
PLOT = 7.8  # a plot's side; the gap between two plots shows the sea line

MATERIALS = [
    ("Grass", "#7cc85a"), ("Grass Free", "#64b04a"), ("Rock Field", "#a8a29a"), ("Stone", "#8d8d93"),
    ("Gold", "#ffcc33"), ("Tower Site", "#d9a066"), ("Market", "#f2c14e"), ("Bunker", "#4a5a8a"),
    ("Prison", "#8a3b3b"), ("Reward", "#c45ec4"), ("Table", "#8c5a2b"), ("Wood", "#b07a45"),
    ("Border", "#ffffff"), ("For Sale", "#f4f1de"), ("Water", "#2f8fd8"), ("Antenna", "#dddddd"),
    ("Brick", "#c0603a"), ("Hat", "#333333"),
]
# Owner colours start white; each commander's skin paints its own at level start.
OWNERS = ["Owner %d" % i for i in range(len(PLANS))]
# Skin pictures: pixel (0, 0) is the owner colour.
SKINS = [("Skin Player", (40, 110, 230)), ("Skin Rival 1", (220, 50, 50)), ("Skin Rival 2", (240, 140, 30)),
         ("Skin Boss", (130, 50, 170)), ("Skin Rival 4", (40, 170, 90))]
TYPES = ["Principal", "Competitor", "Competitor", "Boss", "Competitor"]


def ref(path):
    return {"ref": path}


def box(name, size, material, position=(0, 0, 0), **extra):
    node = {"name": name, "position": list(position),
            "components": [{"type": "MeshRenderer", "Shape": 0, "Size": list(size), "Material": material}]}
    node.update(extra)
    return node


def shape(name, kind, size, material, position=(0, 0, 0), **extra):
    node = box(name, size, material, position, **extra)
    node["components"][0]["Shape"] = kind
    return node


def plot_template(name, kind, free, floor_material, extra_children=(), ground_fields=None):
    ground = {"type": "Ground", "Types": kind, "Free": free, "Floor": ref("Floor"), "Border": ref("Border"),
              "ObjectLocked": ref("Locked"), "ObjectUnlocked": ref("Unlocked"), "TM_Price": ref("Locked/Price")}
    ground.update(ground_fields or {})
    floor = box("Floor", (PLOT, 0.5, PLOT), floor_material, (0, -0.25, 0))
    # Walkable over the whole cell, so neighbouring plots join into one walkable island.
    floor["components"].append({"type": "NavSurface", "Size": [OFFSET, 0.5, OFFSET]})
    children = [
        floor,
        # The rim: a slab a little wider than the floor, just below its top, so only its edge shows.
        box("Border", (PLOT + 0.3, 0.1, PLOT + 0.3), "Border", (0, -0.06, 0)),
        # The for-sale look: a pale slab with a sign post, the price, and the frame that notices
        # a buyer.
        {"name": "Locked", "active": not free, "children": [
            box("Slab", (PLOT - 1.0, 0.06, PLOT - 1.0), "For Sale", (0, 0.03, 0)),
            box("Sign", (0.2, 1.6, 0.2), "Wood", (-PLOT / 2 + 0.8, 0.8, -PLOT / 2 + 0.8)),
            {"name": "Price", "position": [0, 0.1, 0], "components": [{"type": "Text", "Value": "0"}]},
            {"name": "Frame", "components": [
                {"type": "DetectCadre", "Ground": ref("../..")},
                {"type": "BoxCollider", "Size": [PLOT - 0.4, 2.0, PLOT - 0.4], "Center": [0, 1.0, 0], "IsTrigger": True}]},
        ]},
        {"name": "Unlocked", "active": free, "children": list(extra_children)},
    ]
    return {"name": name, "components": [ground], "children": children}


def antennas():
    out = []
    for i, x in enumerate((-2.0, 2.0)):
        out.append({"name": "Antenna %d" % i, "active": False, "position": [x, 0, 2.0], "children": [
            shape("Mast", 1, (0.25, 3.0, 0.25), "Antenna", (0, 1.5, 0)),
            shape("Dish", 4, (1.2, 0.6, 1.2), "Antenna", (0, 3.1, 0)),
        ]})
    return out


def stones():
    places = [(-2.2, -2.2), (2.2, -2.2), (-2.2, 2.2), (2.2, 2.2), (0, 0)]
    out = []
    for i, (x, z) in enumerate(places):
        stone = shape("Stone %d" % i, 2, (1.8, 1.5, 1.8), "Stone", (x, 0.75, z), tag="Stone", active=False)
        stone["components"] += [
            {"type": "BoxCollider", "Size": [1.8, 1.5, 1.8]},
            {"type": "Stone", "Rocks": {"template": "Rock Group"}, "DefaultMaterial": "Stone",
             "GoldenStoneMaterial": "Gold"}]
        out.append(stone)
    return {"name": "Stones", "children": out}


def templates():
    t = []
    normal_fields = {"AllAntenne": [ref("Unlocked/Antenna 0"), ref("Unlocked/Antenna 1")]}
    t.append(plot_template("Plot Normal", 0, False, "Grass", antennas(), normal_fields))
    t.append(plot_template("Plot Normal Free", 0, True, "Grass Free", antennas(), normal_fields))
    stone_fields = {"AllStones": [ref("Unlocked/Stones/Stone %d" % i) for i in range(5)],
                    "Parent_Stone": ref("Unlocked/Stones")}
    t.append(plot_template("Plot Stone", 1, False, "Rock Field", [stones()], stone_fields))
    t.append(plot_template("Plot Stone Free", 1, True, "Rock Field", [stones()], stone_fields))
    t.append(plot_template("Plot Tower", 2, False, "Tower Site",
                           [box("Building", (5, 0.3, 5), "Tower Site", (0, 0.15, 0), tag="Building")],
                           {"Building": ref("Unlocked/Building")}))
    t.append(plot_template("Plot Market", 3, True, "Grass Free",
                           [{"name": "Market", "tag": "Untagged", "components": [
                               {"type": "Market", "Selling_Point": ref("Selling_Point"), "Order_Point": ref("Path/Order_Point"),
                                "Coins_Point": ref("Coins_Point"), "Cartridge": ref("Cartridge"),
                                "ListOrder_Point": [ref("Path/P0"), ref("Path/P1"), ref("Path/Order_Point")],
                                "Meshes": [ref("Roof")], "Logo": ref("Logo")},
                               {"type": "BoxCollider", "Size": [7.0, 3.0, 7.0], "Center": [0, 1.5, 0], "IsTrigger": True}],
                             "children": [
                               box("Stall", (5, 2.5, 3), "Market", (0, 1.25, 1.5)),
                               box("Roof", (6, 0.3, 4), "Wood", (0, 2.65, 1.5)),
                               box("Cartridge", (2, 0.5, 1.5), "Wood", (0, 0.25, -2)),
                               shape("Logo", 1, (1.0, 0.2, 1.0), "Gold", (0, 3.3, 1.5), rotation=[90, 0, 0]),
                               {"name": "Selling_Point", "position": [0, 0, -1]},
                               {"name": "Coins_Point", "position": [0, 2.0, 1.0]},
                               {"name": "Path", "children": [
                                   {"name": "P0", "position": [0, 2.5, -0.5]},
                                   {"name": "P1", "position": [0, 2.8, 0.5]},
                                   {"name": "Order_Point", "position": [0, 1.8, 1.2]}]},
                           ]}], {"Market": ref("Unlocked/Market")}))
    t.append(plot_template("Plot Bunker", 4, True, "Grass Free",
                           [box("Bunker", (4, 2, 4), "Bunker", (0, 1, 0), tag="Bunker",
                                components=[{"type": "MeshRenderer", "Shape": 0, "Size": [4, 2, 4], "Material": "Bunker"},
                                            {"type": "BoxCollider", "Size": [4.6, 2, 4.6], "IsTrigger": True}])],
                           {"Bunker": ref("Unlocked/Bunker")}))
    t.append(plot_template("Plot Prison", 6, True, "Grass Free",
                           [{"name": "Prison", "tag": "Prison", "components": [{"type": "Prison"}],
                             "children": [box("Cell", (5, 3, 5), "Prison", (0, 1.5, 0))]}],
                           {"Prison": ref("Unlocked/Prison")}))
    t.append(plot_template("Plot RewardModel", 7, True, "Grass Free",
                           [{"name": "RewardModel", "tag": "RewardModel", "components": [{"type": "RewardModel"}],
                             "children": [box("Sculpture", (3, 3, 3), "Reward", (0, 1.5, 0))]}],
                           {"RewardModel": ref("Unlocked/RewardModel")}))
    t.append(plot_template("Plot TableBrick", 8, True, "Grass Free",
                           [box("TableBrick", (4, 1, 2), "Table", (0, 0.5, 0), tag="TableBrick")],
                           {"TableBrick": ref("Unlocked/TableBrick")}))
    t.append({"name": "Bridge Tile", "components": [
        {"type": "Bridge", "ObjectLocked": ref("Locked"), "ObjectUnlocked": ref("Unlocked"),
         "Building": ref("Unlocked/Building"), "Point_Competitors": ref("Point_Competitors")}],
        "children": [
            {"name": "Locked", "children": [
                box("Deck", (OFFSET + 0.4, 0.3, 3.0), "Wood", (0, -0.15, 0)),
                box("Barrier", (0.4, 1.5, 3.0), "Border", (-OFFSET / 2 + 0.3, 0.75, 0), tag="Bridge"),
            ]},
            {"name": "Unlocked", "active": False, "children": [
                box("Deck", (OFFSET + 0.4, 0.3, 3.0), "Wood", (0, -0.15, 0),
                    components=[{"type": "MeshRenderer", "Shape": 0, "Size": [OFFSET + 0.4, 0.3, 3.0], "Material": "Wood"},
                                {"type": "NavSurface", "Size": [OFFSET + 0.4, 0.3, 3.0]}]),
                box("Building", (1.5, 0.4, 3.0), "Tower Site", (-OFFSET / 2 + 1.0, 0.2, 0), tag="Building"),
            ]},
            {"name": "Point_Competitors", "position": [0, 0, 0]},
        ]})
    pieces = []
    for i, (x, z) in enumerate([(-0.4, -0.4), (0.4, -0.4), (-0.4, 0.4), (0.4, 0.4), (0, 0), (0, 0.6)]):
        piece = box("Piece %d" % i, (0.35, 0.3, 0.35), "Stone", (x, 0.3 + 0.2 * (i % 2), z))
        piece["components"] += [{"type": "BoxCollider", "Size": [0.35, 0.3, 0.35]},
                                {"type": "Rigidbody", "Mass": 0.2}]
        pieces.append(piece)
    t.append({"name": "Rock Group", "components": [
        {"type": "Rock", "AllRocks": [ref("Piece %d" % i) for i in range(len(pieces))]}], "children": pieces})
    t.append({"name": "Water Root"})
    t.append({"name": "Bridge Root"})
    t.append({"name": "World Root", "active": False})
    t.append({"name": "Island Root", "components": [{"type": "Island"}]})
    t.append({"name": "Spawn Point"})
    # Commanders: a capsule body with a hat, and the brick stack slots on its back.
    slots = [box("Slot %d" % i, (0.6, 0.25, 0.4), "Brick", (0, 0.3 + 0.27 * i, -0.6), active=False)
             for i in range(21)]
    for i, (skin, _) in enumerate(SKINS):
        kind = TYPES[i]
        name = {"Principal": "Commander Player", "Boss": "Commander Boss"}.get(kind, "Commander Rival %d" % i)
        comp = {"Principal": "Character", "Competitor": "Competitors", "Boss": "Boss"}[kind]
        fields = {"type": comp, "SMR": ref("Body"), "Model": ref(".")}
        if kind != "Boss":
            fields["LengthBricksAppear"] = 20
        extra = []
        if kind == "Principal":
            fields["ListBrick"] = [ref("Back/BrickHolder/Slot %d" % k) for k in range(21)]
            fields["BrickHolder"] = ref("Back/BrickHolder")
            fields["BrickFollowBody"] = ref("Back")
            fields["BrickUnfollowBody"] = ref("Stand")
            extra = [{"type": "PlayerController", "Speed": 7},
                     {"type": "AudioSource"},
                     {"type": "Rigidbody", "UseGravity": False, "Constraints": 116, "CanSleep": False},
                     {"type": "CapsuleCollider", "Radius": 0.5, "Height": 2.0, "Center": [0, 1.0, 0]}]
        layer = {"Principal": 8, "Competitor": 9, "Boss": 26}[kind]
        scale = 1.8 if kind == "Boss" else 1.0
        children = [shape("Body", 3, (1.0, 2.0, 1.0), skin, (0, 1.0, 0)),
                    shape("Hat", 1, (1.1, 0.3, 1.1), "Hat", (0, 2.05, 0))]
        if kind == "Principal":
            children += [{"name": "Back", "children": [{"name": "BrickHolder", "children": slots}]},
                         {"name": "Stand"}]
        t.append({"name": name, "tag": "Player", "layer": layer, "scale": [scale, scale, scale],
                  "components": [fields] + extra, "children": children})
    return t


def level_record():
    n = len(PLANS)
    return {
        "NameWorld": WORLD,
        "TypeCharacters": [["Principal", "Competitor", "Boss"].index(k) for k in TYPES],
        "SoldierPrice": [100] * n,
        "LimiteGround": [0, 4, 5, 0, 6],
        "LimiteBuilding": [0, 1, 2, 0, 2],
        "CapacityTowers": [0, 5, 6, 0, 8],
        "UnlockTowers": [1, 1, 2, 2],
        "UnlockGrounds": [3, 4, 5, 6],
        "UnlockSoldiers": [2, 4, 6, 8],
        "NumberPrisoners": [0, 0, 4, 0, 0],
        "NumberModels": [0, 0, 0, 0, 1],
        "MinPriceNormalGround": [20, 40, 60, 80, 100],
        "MaxPriceNormalGround": [60, 100, 140, 180, 220],
        "MinPriceStoneGround": [30, 50, 70, 90, 110],
        "MaxPriceStoneGround": [60, 90, 120, 150, 180],
        "MinPriceTowerGround": [40, 60, 80, 100, 120],
        "MaxPriceTowerGround": [80, 120, 160, 200, 240],
        "Bosses_Health": [0, 0, 0, 30, 0],
        "Water": ref("/Water"),
    }


# ---------------------------------------------------------------- HUD

# Layouts are made for the reference screen of 1080 x 1920 (y up, centre at 0, 0).
REF_W, REF_H = 1080, 1920
WHITE, BLACK = "#ffffff", "#000000"
CLIPS = ["Clip_Coins", "Clip_Rocks", "Clip_StartWar", "Clip_Explode", "Clip_Typing", "Clip_FootSteps",
         "Clip_BasicGun", "Clip_Batle", "Clip_Building", "Clip_Diamond", "Clip_MissileToAir", "Clip_GunToAir",
         "Clip_Win", "Clip_Lose", "Clip_NewLand", "Clip_SpaceshipMove"]


def hud_rect(name, parent, anchor, offset, size, pivot=(0.5, 0.5), components=(), children=(), active=True):
    """A HUD rectangle whose pivot sits `offset` away from the `anchor` point of its parent.

    parent is (size, pivot) of the parent rectangle; the local position follows from it, so the
    JSON holds plain positions that read back as the anchored offsets."""
    (pw, ph), (ppx, ppy) = parent
    local = [(anchor[0] - ppx) * pw + offset[0], (anchor[1] - ppy) * ph + offset[1], 0]
    node = {"name": name, "position": local,
            "components": [{"type": "RectTransform", "Anchor": list(anchor), "Pivot": list(pivot),
                            "Size": list(size)}] + list(components)}
    if children:
        node["children"] = list(children)
    if not active:
        node["active"] = False
    return node


def picture(sprite="", tint=WHITE, **extra):
    image = {"type": "Image", "Sprite": sprite, "Tint": tint, "RaycastTarget": False}
    image.update(extra)
    return image


def label(value, size=56, tint=WHITE):
    return {"type": "Text", "Value": value, "FontSize": size, "Tint": tint}


def counter(parent, icon_name, sprite, text_name, value, x, tint=WHITE):
    """An icon with its number to the right, centred on x of the parent's middle line."""
    return [hud_rect(icon_name, parent, (0.5, 0.5), (x - 75, 0), (90, 90), components=[picture(sprite, tint)]),
            hud_rect(text_name, parent, (0.5, 0.5), (x + 45, 0), (150, 90), components=[label(value)])]


def hud_canvas():
    frame = ((REF_W, REF_H), (0.5, 0.5))
    top = ((1040, 130), (0.5, 1))
    counters = (counter(top, "Rect_Coins", "Coin", "Text_Money", "0", -390)
                + counter(top, "Icon_Bricks", "Brick", "Text_Bricks", "0", -130)
                + counter(top, "Icon_Soldiers", "Soldier", "Text_Soldiers", "0", 130)
                + counter(top, "Rect_Diamond", "Diamond", "Text_Diamonds", "0 $", 390))
    small = ((420, 100), (0.5, 0.5))
    enemy = ((320, 100), (1, 1))
    progress = ((600, 60), (0.5, 1))
    children = [
        hud_rect("TopBar", frame, (0.5, 1), (0, -24), (1040, 130), pivot=(0.5, 1),
                 components=[picture(tint="#141f338c")], children=counters),
        # The bars other parts of the game show and hide: bricks still missing on a tower or a
        # bridge, the enemy's soldiers in a war, the reward model's progress.
        hud_rect("Bar_Tower", frame, (0.5, 0), (0, 420), (420, 100), components=[picture(tint="#141f338c")],
                 children=counter(small, "Icon_TowerBrick", "Brick", "Text_TowerBrick", "0", 0), active=False),
        hud_rect("Bar_Bridge", frame, (0.5, 0), (0, 420), (420, 100), components=[picture(tint="#141f338c")],
                 children=counter(small, "Icon_BridgeBrick", "Brick", "Text_BridgeBrick", "0", 0), active=False),
        hud_rect("Bar_EnemySoldiers", frame, (1, 1), (-20, -170), (320, 100), pivot=(1, 1),
                 components=[picture(tint="#5a14148c")],
                 children=counter(enemy, "Icon_EnemySoldiers", "Soldier", "Text_EnemySoldiers", "0", 0,
                                  tint="#ff5050"), active=False),
        hud_rect("BarProgressRewardModel", frame, (0.5, 1), (0, -180), (600, 60), pivot=(0.5, 1),
                 components=[picture(tint="#00000059")], active=False, children=[
                     hud_rect("Progress_RewardModel", progress, (0, 0.5), (0, 0), (600, 60), pivot=(0, 0.5),
                              components=[picture(tint="#59d959", Fill=1, FillAmount=0)]),
                     hud_rect("Text_RewardModel", progress, (0.5, 0.5), (0, 0), (200, 60),
                              components=[label("0%", 44)])]),
        # Floating texts rise from here, a little above the commander.
        hud_rect("RectFXText", frame, (0.5, 0.5), (0, 250), (10, 10)),
    ]
    # A reference-sized frame in the middle of the canvas: the layout keeps its shape on any screen.
    return {"name": "Canvas", "layer": 5, "components": [{"type": "Canvas"}], "children": [
        hud_rect("HUD", ((REF_W, REF_H), (0.5, 0.5)), (0.5, 0.5), (0, 0), (REF_W, REF_H), children=children)]}


def hud_templates():
    return [
        # A floating text: a box with a label inside; it rises and fades, MainGame ends it after 1 s.
        {"name": "FX_Text", "layer": 5, "components": [
            {"type": "RectTransform", "Size": [600, 90]},
            {"type": "FloatingText", "Lifetime": 1, "RiseSpeed": 150, "FadeStart": 0.5, "DestroyAtEnd": False}],
         "children": [{"name": "Text", "layer": 5, "components": [
             {"type": "RectTransform", "Size": [600, 90]}, label("", 60, BLACK)]}]},
        # A reward coin: bursts out of its anchor (scale 0.4 to 1), then flies to the money icon.
        {"name": "FX_IMGMoney", "layer": 5, "scale": [0.4, 0.4, 1], "components": [
            {"type": "RectTransform", "Size": [90, 90]}, picture("Coin"), {"type": "Collect"}]},
        # A coin or diamond flying from the world to its HUD icon.
        {"name": "CollectFX", "components": [
            {"type": "Collect", "World": ref("World"), "Coins": ref("World/Coins"),
             "Diamond": ref("World/Diamond")}],
         "children": [{"name": "World", "active": False, "children": [
             shape("Coins", 1, (0.6, 0.12, 0.6), "Gold", rotation=[90, 0, 0], active=False),
             shape("Diamond", 4, (0.5, 0.7, 0.5), "Border", rotation=[180, 0, 0], active=False)]}]},
    ]


def hud_fields():
    """The HUD fields of MainGame: its labels, anchors, templates, sound source and clips."""
    top = "/Canvas/HUD/TopBar/"
    fields = {
        "Text_Money": ref(top + "Text_Money"), "Text_Bricks": ref(top + "Text_Bricks"),
        "Text_Soldiers": ref(top + "Text_Soldiers"), "Text_Diamonds": ref(top + "Text_Diamonds"),
        "Text_EnemySoldiers": ref("/Canvas/HUD/Bar_EnemySoldiers/Text_EnemySoldiers"),
        "Text_TowerBrick": ref("/Canvas/HUD/Bar_Tower/Text_TowerBrick"),
        "Text_BridgeBrick": ref("/Canvas/HUD/Bar_Bridge/Text_BridgeBrick"),
        "Text_RewardModel": ref("/Canvas/HUD/BarProgressRewardModel/Text_RewardModel"),
        "Progress_RewardModel": ref("/Canvas/HUD/BarProgressRewardModel/Progress_RewardModel"),
        "Rect_Coins": ref(top + "Rect_Coins"), "Rect_Diamond": ref(top + "Rect_Diamond"),
        "RectFXText": ref("/Canvas/HUD/RectFXText"),
        "FX_Text": {"template": "FX_Text"}, "FX_IMGMoney": {"template": "FX_IMGMoney"},
        "CollectFX": {"template": "CollectFX"},
        "AS": ref("."),
    }
    fields.update({clip: clip for clip in CLIPS})
    return fields


def level_file():
    tile_of_kind = {"n": "Plot Normal", "N": "Plot Normal Free", "s": "Plot Stone", "S": "Plot Stone Free",
                    "t": "Plot Tower", "M": "Plot Market", "B": "Plot Bunker", "P": "Plot Prison",
                    "R": "Plot RewardModel", "K": "Plot TableBrick", "=": "Bridge Tile"}
    kinds = list(COLOURS.keys())
    width = COLS * OFFSET
    return {"objects": [
        {"name": "Generator", "components": [{
            "type": "MapGenerator",
            "Point_Island": "Point_Island.png", "Point_Competitors": "Point_Competitors.png",
            "Map_Texture": "Map_Texture.png", "Arrange_Islands": "Arrange_Islands.png",
            "Arrange_Bridges": "Arrange_Bridges.png",
            "MapColors": ["#%02x%02x%02x" % COLOURS[k] for k in kinds],
            "Map": [{"template": tile_of_kind[k]} for k in kinds],
            "Parent_Water": {"template": "Water Root"}, "Parent_Bridge": {"template": "Bridge Root"},
            "Parent_World": {"template": "World Root"}, "Parent_Island": {"template": "Island Root"},
            "Parent_Competitors": {"template": "Spawn Point"},
            "World": WORLD, "OffSet": OFFSET, "OriginalPosition": [0, 0, 0], "Position": [0, 0, 0]}]},
        box("Water", (width + 200, 0.2, ROWS * OFFSET + 200), "Water",
            (width / 2 - OFFSET / 2, -1.2, (ROWS + 1) * OFFSET / 2), layer=4),
        {"name": "Main Camera", "tag": "MainCamera", "position": [16, 40, -20], "rotation": [55, 0, 0],
         "components": [{"type": "Camera", "FieldOfView": 50}, {"type": "FollowCamera", "Offset": [0, 38, -28]}]},
        {"name": "AdManager", "components": [{"type": "AdManager", "InterstitialTimer": 180,
                                              "AndroidInterstitialID": ["interstitial-0", "interstitial-1"],
                                              "AndroidRewardvideoID": ["rewarded-0"]}]},
        {"name": "MainGame", "active": False, "components": [{
            "type": "MainGame",
            "LevelGenerators": [level_record()],
            "CommanderTemplates": [{"template": "Commander Player"}, {"template": "Commander Rival 1"},
                          {"template": "Commander Rival 2"}, {"template": "Commander Rival 1"},
                          {"template": "Commander Rival 4"}],
            "Boss": {"template": "Commander Boss"},
            "CompetitorsMaterials": OWNERS, **hud_fields()}, {"type": "AudioSource"}]},
        hud_canvas(),
    ]}


def write_json(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def write_content():
    os.makedirs(os.path.join("content", "templates", "skins"), exist_ok=True)
    materials = [{"name": n, "Color": c} for n, c in MATERIALS]
    materials += [{"name": n, "Color": "#ffffff"} for n in OWNERS]
    for name, rgb in SKINS:
        file = "skins/%s.png" % name.lower().replace(" ", "_")
        # 2 x 2: the owner colour at (0, 0), a lighter shade elsewhere.
        light = tuple(min(255, c + 60) for c in rgb)
        pixels = [[rgb + (255,), light + (255,)], [light + (255,), light + (255,)]]
        write_png_sized(os.path.join("content", "templates", file), pixels)
        materials.append({"name": name, "Color": "#ffffff", "MainTexture": file})
    write_json(os.path.join("content", "templates", "default.json"),
               {"materials": materials, "templates": templates() + hud_templates()})
    write_json(os.path.join("content", "levels", "default", "level.json"), level_file())


def write_png_sized(path, pixels):
    global COLS, ROWS
    saved = COLS, ROWS
    ROWS, COLS = len(pixels), len(pixels[0])
    write_png(path, pixels)
    COLS, ROWS = saved


if __name__ == "__main__":
    main()
    write_content()
