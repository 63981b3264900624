"""Ground plots: the tile every island is made of, for sale or free, and what grows on it."""
from .common import OFFSET, PLOT, box, model, ref, shape
from .towers import tower_site

# The side of a plot's frame: 1.2 inside the plot's edges on every side.
FRAME = PLOT - 2.4


def plot_template(name, kind, free, floor_material, extra_children=(), ground_fields=None):
    """A ground tile of `kind` (Ground::Type); what it holds once bought goes under "Unlocked"."""
    ground = {"type": "Ground", "Types": kind, "Free": free, "Floor": ref("Floor"), "Border": ref("Border"),
              "ObjectLocked": ref("Locked"), "ObjectUnlocked": ref("Unlocked"), "TM_Price": ref("Locked/Price")}
    ground.update(ground_fields or {})
    floor = model(box("Floor", (PLOT, 0.5, PLOT), floor_material, (0, -0.25, 0)), "Tile", (1, 1, 1))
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
            model(box("Sign", (0.2, 1.6, 0.2), "Wood", (-PLOT / 2 + 0.8, 0.8, -PLOT / 2 + 0.8)), "SignPost", (1, 1, 1)),
            # The price tag: a coin and the price over a dark backing that fills as money drains
            # in, under a badge with what the plot holds (the plot names its kind at set-up). It
            # stands on the far half of the plot, so a buyer in the middle stays in sight.
            {"name": "Price", "position": [0, 0.1, 2.2], "components": [
                {"type": "Text", "Value": "0", "FontSize": 110, "Tint": "#ffffff"},
                {"type": "WorldTag", "Icon": "Coin", "Backing": "#141f33db", "FillTint": "#3fbf4ff2",
                 "MinPixelSize": 15}]},
            # Inset from the plot's edges, so that walking along the seam between two plots or
            # cutting across a corner opens no frame: a buyer steps onto the plot on purpose.
            {"name": "Frame", "components": [
                {"type": "DetectCadre", "Ground": ref("../..")},
                {"type": "BoxCollider", "Size": [FRAME, 2.0, FRAME], "Center": [0, 1.0, 0], "IsTrigger": True}]},
        ]},
        {"name": "Unlocked", "active": free, "children": list(extra_children)},
    ]
    return {"name": name, "components": [ground], "children": children}


def antennas():
    out = []
    for i, x in enumerate((-2.0, 2.0)):
        out.append({"name": "Antenna %d" % i, "active": False, "position": [x, 0, 2.0], "components": [
            {"type": "Antenne", "Transform_Antenne": ref("Dish"), "Meshes": [ref("Mast"), ref("Dish")]}],
            "children": [
            model(shape("Mast", 1, (0.25, 3.0, 0.25), "Antenna", (0, 1.5, 0)), "Antenna_Mast", (1, 1, 1)),
            model(shape("Dish", 4, (1.2, 0.6, 1.2), "Antenna", (0, 3.1, 0)), "Antenna_Dish"),
        ]})
    return out


def stones():
    places = [(-2.2, -2.2), (2.2, -2.2), (-2.2, 2.2), (2.2, 2.2), (0, 0)]
    out = []
    for i, (x, z) in enumerate(places):
        stone = model(shape("Stone %d" % i, 2, (1.8, 1.5, 1.8), "Stone", (x, 0.75, z), tag="Stone", active=False),
                      "Stone")
        stone["components"] += [
            {"type": "BoxCollider", "Size": [1.8, 1.5, 1.8]},
            {"type": "Stone", "Rocks": {"template": "Rock Group"}, "DefaultMaterial": "Stone",
             "GoldenStoneMaterial": "Gold"}]
        out.append(stone)
    return {"name": "Stones", "children": out}


def templates():
    normal_fields = {"AllAntenne": [ref("Unlocked/Antenna 0"), ref("Unlocked/Antenna 1")]}
    stone_fields = {"AllStones": [ref("Unlocked/Stones/Stone %d" % i) for i in range(5)],
                    "Parent_Stone": ref("Unlocked/Stones")}
    return [
        plot_template("Plot Normal", 0, False, "Grass", antennas(), normal_fields),
        plot_template("Plot Normal Free", 0, True, "Grass Free", antennas(), normal_fields),
        plot_template("Plot Stone", 1, False, "Rock Field", [stones()], stone_fields),
        plot_template("Plot Stone Free", 1, True, "Rock Field", [stones()], stone_fields),
        plot_template("Plot Tower", 2, False, "Tower Site",
                      [tower_site()],
                      {"Building": ref("Unlocked/Building")}),
    ]
