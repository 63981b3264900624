"""Bridges: the tile between two islands. Locked, it shows a closed deck with a barrier, the
three counts its island still needs on a sign, and the trigger that opens the info panel.
Unlocked, it shows its building site: planks laid one by one over the beams, behind a barrier
that blocks the way (a collider and a carving obstacle of the navigation mesh) until the site is
finished; then the open deck with the "Bridge" trigger that soldiers cross.

The tile's local x runs from the island it starts from (-x) to the next one (+x)."""
from .common import OFFSET, box, model, ref, shape

LENGTH = OFFSET + 0.4  # the deck overlaps both islands' plots a little
WIDTH = 3.0
PLANKS = 16            # planks laid before the bridge stands
PLANK = LENGTH / PLANKS
BARRIER_X = -1.0       # the barrier, a few steps onto the bridge
PANEL_X = (-LENGTH / 2 + BARRIER_X - 0.4) / 2  # the near end, up to the barrier
PANEL_SIZE = (BARRIER_X - 0.4 + LENGTH / 2 - 0.2, 2.0, WIDTH)
# The locked bridge's info trigger: the near end, 1.5 more onto the island, 1 wider each side.
PANEL_TRIGGER_SIZE = (PANEL_SIZE[0] + 1.5, 2.0, WIDTH + 2.0)
PANEL_TRIGGER_X = PANEL_X - 0.75
# The sign's tags: side by side along the deck, above the barrier's posts.
SIGN_STEP = 4.0
SIGN_HEIGHT = 2.2


def barrier(name, **extra):
    """A red and white bar across the deck, solid, and carved out of the walkable mesh so that
    nobody (player, soldier, rival) finds a way across it."""
    size = [0.5, 1.4, WIDTH + 0.6]
    node = box(name, size, "Barrier", (BARRIER_X, 0.7, 0), **extra)
    node["components"] += [{"type": "BoxCollider", "Size": size}, {"type": "NavObstacle", "Size": size}]
    node["children"] = [shape("Post L", 1, (0.3, 1.8, 0.3), "Border", (0, 0.2, -WIDTH / 2 - 0.2)),
                        shape("Post R", 1, (0.3, 1.8, 0.3), "Border", (0, 0.2, WIDTH / 2 + 0.2))]
    return node


def sign():
    """The three counts its island still needs, over the closed deck beyond the barrier: a tower, a
    plot and a soldier, each a tag with its picture before its "0/1" or "Done" on a dark backing
    (as a plot's price), standing above the posts and read at any window's size; the middle one's
    badge says what they are for."""
    rows = [("TM_Tower", "Tower"), ("TM_Ground", "Land"), ("TM_Soldier", "Soldier")]
    children = []
    for k, (name, icon) in enumerate(rows):
        tag = {"type": "WorldTag", "Icon": icon, "Backing": "#141f33e6", "MinPixelSize": 18}
        if k == 1:
            tag.update({"BadgeIcon": "Brick", "BadgeText": "TO OPEN"})
        children.append({"name": name, "position": [round(SIGN_STEP * k, 4), SIGN_HEIGHT, 0],
                         "components": [{"type": "Text", "Value": "0/0", "FontSize": 90, "Tint": "#ffffff"}, tag]})
    # The plots' tags fade where they would cover one of the sign's own.
    clear = [{"type": "TagClearance", "Offset": [round(SIGN_STEP * k, 4), SIGN_HEIGHT, 0], "Radius": 1.6}
             for k in range(len(rows))]
    return {"name": "Sign", "position": [-4.0, 0, 0], "components": clear, "children": children}


def locked():
    return {"name": "Locked", "children": [
        model(box("Deck", (LENGTH, 0.3, WIDTH), "Wood", (0, -0.15, 0)), "Deck"),
        barrier("Barrier"),
        sign(),
        # Walking up to the near end opens the info panel, from straight on or from either side:
        # the trigger reaches a little onto the island and past both edges of the deck.
        {"name": "Panel Trigger", "tag": "Bridge", "position": [PANEL_TRIGGER_X, 0, 0], "components": [
            {"type": "BoxCollider", "Size": list(PANEL_TRIGGER_SIZE), "Center": [0, 1.0, 0], "IsTrigger": True}]},
    ]}


def tutorial():
    """Before the tutorial reaches the bridge: scaffolding, closed like the locked bridge."""
    return {"name": "Tutorial", "active": False, "children": [
        model(box("Deck", (LENGTH, 0.3, WIDTH), "Scaffold", (0, -0.15, 0)), "Deck"),
        barrier("Barrier"),
    ]}


def planks():
    """The planks in laying order, from the near island to the far one. A plank's first child is
    what drops into place. The last one is never laid on its own: the finished deck replaces them."""
    out = []
    for i in range(PLANKS + 1):
        x = -LENGTH / 2 + PLANK * (i + 0.5) if i < PLANKS else 0
        piece = model(box("Piece", (PLANK - 0.06, 0.12, WIDTH - 0.1), "Plank" if i % 2 else "Wood"), "Plank")
        if i == PLANKS:
            piece = model(box("Piece", (0.2, 0.12, WIDTH - 0.1), "Plank"), "Plank")
        out.append({"name": "Plank %d" % i, "active": False, "position": [round(x, 4), 0.0, 0],
                    "children": [piece]})
    return out


def finished_deck():
    return {"name": "Complete", "active": False, "children": [
        model(box("Deck", (LENGTH, 0.3, WIDTH), "Plank", (0, -0.15, 0)), "Deck"),
        box("Rail L", (LENGTH, 0.15, 0.15), "Wood", (0, 0.9, -WIDTH / 2 + 0.1)),
        box("Rail R", (LENGTH, 0.15, 0.15), "Wood", (0, 0.9, WIDTH / 2 - 0.1)),
    ] + [shape("Post %d" % k, 1, (0.15, 0.9, 0.15), "Wood",
               (round(-LENGTH / 2 + 0.3 + k * (LENGTH - 0.6) / 4, 4), 0.45, side * (WIDTH / 2 - 0.1)))
         for k in range(5) for side in (-1, 1)]}


def site():
    """The bridge's building site (a Building of kind 1): standing on the near end lays planks."""
    n = PLANKS + 1
    return {"name": "Building", "tag": "Building", "components": [
        {"type": "Building", "Types": 1, "Timer": 0.2,
         "AllBricks": [ref("Planks/Plank %d" % i) for i in range(n)],
         "Building_Complete": ref("Complete"), "Mud": ref("Mud"),
         "BridgeOpen": ref("Open"), "BridgeClose": ref("Close"), "ColliderBridge": ref("Close"),
         "CellFracture_Building": {"template": "Bridge Pieces"}},
        {"type": "BoxCollider", "Size": list(PANEL_SIZE), "Center": [PANEL_X, 1.0, 0], "IsTrigger": True}],
        "children": [
            box("Mud", (PANEL_SIZE[0], 0.04, WIDTH - 0.4), "Mud", (PANEL_X, 0.02, 0)),
            {"name": "Planks", "children": planks()},
            finished_deck(),
            barrier("Close"),
            # The open bridge: soldiers who walk onto it have reached the bridge.
            {"name": "Open", "tag": "Bridge", "active": False, "components": [
                {"type": "BoxCollider", "Size": [LENGTH, 2.0, WIDTH], "Center": [0, 1.0, 0], "IsTrigger": True}]},
        ]}


def unlocked():
    """The site over its two beams; the planks lie on the beams."""
    return {"name": "Unlocked", "active": False, "children": [
        box("Beam L", (LENGTH, 0.3, 0.3), "Beam", (0, -0.2, -WIDTH / 2 + 0.25)),
        box("Beam R", (LENGTH, 0.3, 0.3), "Beam", (0, -0.2, WIDTH / 2 - 0.25)),
        site(),
    ]}


def bridge_tile():
    return {"name": "Bridge Tile", "components": [
        {"type": "Bridge", "ObjectLocked": ref("Locked"), "ObjectUnlocked": ref("Unlocked"),
         "ObjectTutorial": ref("Tutorial"), "Building": ref("Unlocked/Building"),
         "FX_Explode": {"template": "Bridge Explosion"}, "Point_Competitors": ref("Point_Competitors"),
         "TM_Tower": ref("Locked/Sign/TM_Tower"), "TM_Ground": ref("Locked/Sign/TM_Ground"),
         "TM_Soldier": ref("Locked/Sign/TM_Soldier")}],
        "children": [
            # Walkable end to end, whatever it shows: the barriers of each look carve it.
            {"name": "Walkway", "position": [0, -0.15, 0],
             "components": [{"type": "NavSurface", "Size": [LENGTH, 0.3, WIDTH]}]},
            shape("Pile L", 1, (0.5, 2.0, 0.5), "Beam", (-LENGTH / 2 + 0.6, -1.2, -WIDTH / 2)),
            shape("Pile R", 1, (0.5, 2.0, 0.5), "Beam", (-LENGTH / 2 + 0.6, -1.2, WIDTH / 2)),
            shape("Pile L2", 1, (0.5, 2.0, 0.5), "Beam", (LENGTH / 2 - 0.6, -1.2, -WIDTH / 2)),
            shape("Pile R2", 1, (0.5, 2.0, 0.5), "Beam", (LENGTH / 2 - 0.6, -1.2, WIDTH / 2)),
            locked(),
            tutorial(),
            unlocked(),
            # The far end of the deck, on the next island's side: where a revenge vehicle blows the
            # bridge, past the mine it left at the middle.
            {"name": "Point_Competitors", "position": [round(LENGTH / 2 - 1.0, 4), 0, 0]},
        ]}


def explosion():
    return {"name": "Bridge Explosion", "children": [
        shape("Fire", 2, (4.0, 3.0, 3.5), "Fire", (0, 1.0, 0)),
        shape("Smoke", 2, (3.0, 2.4, 3.0), "Smoke", (1.0, 1.8, 0.4))]}


def pieces():
    """The deck in pieces: planks thrown up that fall into the sea."""
    out = []
    for k in range(8):
        plank = model(box("Piece %d" % k, (0.9, 0.12, WIDTH - 0.4), "Plank", (round(-3.5 + k, 4), 0.1, 0)), "Plank")
        plank["components"] += [{"type": "BoxCollider", "Size": [0.9, 0.12, WIDTH - 0.4]},
                                {"type": "Rigidbody", "Mass": 1.0}]
        out.append(plank)
    return {"name": "Bridge Pieces", "children": out}


def templates():
    return [explosion(), pieces(), bridge_tile()]
