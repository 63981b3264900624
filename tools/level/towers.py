"""Towers: the building site a commander fills brick by brick on a tower plot, the finished
tower with its door, soldier points, purchase spot and fill label, and the pieces it bursts into
when a missile blows it up."""
import math

from .common import box, model, ref, shape

RING = 1.35        # radius of the brick courses, to the middle of a brick
PER_COURSE = 8     # bricks around one course
COURSES = 3        # courses laid on the site before the tower stands
BRICK = (0.95, 0.45, 0.45)  # along the ring, up, across
TOWER_RADIUS = 1.6
TOWER_HEIGHT = 3.6
PURCHASE_Z = -2.85  # the purchase spot, in front of the door (the camera looks from -z)


def brick_count():
    """Brick pieces of a site: every course, and the top stone the finishing step stands in for."""
    return PER_COURSE * COURSES + 1


def bricks():
    """The pieces in laying order, course by course, each course half a brick round from the one
    below like a real wall. A piece's first child is what drops into place."""
    out = []
    for i in range(PER_COURSE * COURSES):
        course, k = divmod(i, PER_COURSE)
        angle = 2 * math.pi * (k + 0.5 * (course % 2)) / PER_COURSE
        x, z = RING * math.sin(angle), RING * math.cos(angle)
        out.append({"name": "Brick %d" % i, "active": False,
                    "position": [round(x, 4), round(BRICK[1] / 2 + course * BRICK[1], 4), round(z, 4)],
                    "rotation": [0, round(math.degrees(angle), 3), 0],
                    "children": [model(box("Piece", (BRICK[0], BRICK[1] - 0.04, BRICK[2]),
                                           "Brick" if (i + course) % 3 else "Brick Dark"), "Brick")]})
    # The top stone: never laid on its own, the finished tower replaces the site.
    out.append({"name": "Brick %d" % (PER_COURSE * COURSES), "active": False,
                "position": [0, COURSES * BRICK[1] + 0.2, 0],
                "children": [shape("Piece", 1, (1.0, 0.4, 1.0), "Brick")]})
    return out


def finished_tower():
    """The tower that pops up once the site is full: a round keep with battlements, a roof in
    the owner's colour, a door and a flag carrying the fill label."""
    h = TOWER_HEIGHT
    battlements = []
    for k in range(8):
        a = 2 * math.pi * k / 8
        battlements.append(box("Merlon %d" % k, (0.6, 0.5, 0.4), "Tower",
                               (round(TOWER_RADIUS * 0.9 * math.sin(a), 4), h + 0.25,
                                round(TOWER_RADIUS * 0.9 * math.cos(a), 4)),
                               rotation=[0, round(math.degrees(a), 3), 0]))
    # The keep is carved out of the walkable area while it stands: nobody walks into it.
    keep = [2 * TOWER_RADIUS, h, 2 * TOWER_RADIUS]
    return {"name": "Complete", "active": False,
            "components": [{"type": "NavObstacle", "Size": keep, "Center": [0, h / 2, 0]}], "children": [
        model(shape("Keep", 1, (2 * TOWER_RADIUS, h, 2 * TOWER_RADIUS), "Tower", (0, h / 2, 0)), "Tower_Keep",
              (1, 1, 1)),
        shape("Band", 1, (2 * TOWER_RADIUS + 0.1, 0.35, 2 * TOWER_RADIUS + 0.1), "Border", (0, h * 0.62, 0)),
        model(shape("Roof", 4, (2 * TOWER_RADIUS + 0.3, 1.6, 2 * TOWER_RADIUS + 0.3), "Border", (0, h + 1.1, 0)),
              "Tower_Roof"),
        box("Door", (1.0, 1.6, 0.2), "Door", (0, 0.8, -TOWER_RADIUS + 0.02)),
        box("Window", (0.5, 0.6, 0.2), "Door", (0, h * 0.8, -TOWER_RADIUS + 0.02)),
        {"name": "Battlements", "children": battlements},
        {"name": "CapacityFlag", "position": [TOWER_RADIUS + 0.3, 0, -0.6], "children": [
            shape("Pole", 1, (0.12, 3.2, 0.12), "Wood", (0, 1.6, 0)),
            box("Flag", (1.1, 0.7, 0.06), "Border", (0.6, 2.8, 0)),
            {"name": "TM_Capacity", "position": [0.2, 3.5, 0],
             # On a dark backing after a soldier's picture, as the plots' prices.
             "components": [{"type": "Text", "Value": "0/10", "FontSize": 72, "Tint": "#ffffff"},
                            {"type": "WorldTag", "Icon": "Soldier", "Backing": "#141f33e6", "MinPixelSize": 16}]},
        ]},
    ]}


def purchase_point():
    """The soldier purchase spot in front of the door; its trigger opens the purchase panel."""
    return {"name": "Purchase_Point", "tag": "Building", "position": [0, 0, PURCHASE_Z], "components": [
        {"type": "BoxCollider", "Size": [1.8, 2.0, 1.6], "Center": [0, 1.0, 0], "IsTrigger": True,
         "enabled": False},
        # The plots' tags fade where they would cover the green spot he is sent to.
        {"type": "TagClearance", "Offset": [0, 0.2, 0], "Radius": 1.1}],
        "children": [shape("Pad", 1, (1.7, 0.06, 1.7), "Purchase", (0, 0.03, 0)),
                     shape("Ring", 1, (1.9, 0.04, 1.9), "Border", (0, 0.01, 0))]}


def soldier_points():
    out = []
    for k, (x, z) in enumerate([(-2.6, -2.0), (2.6, -2.0), (-2.9, 0.6), (2.9, 0.6), (-2.0, 2.8), (2.0, 2.8)]):
        out.append({"name": "Point %d" % k, "tag": "Empty", "position": [x, 0, z]})
    return out


def tower_site():
    """The site on a bought tower plot (the plot's `Building`): mud, the brick courses, the
    finished tower, the purchase spot, the soldiers' standing points and door."""
    n = brick_count()
    return {"name": "Building", "tag": "Building", "position": [0, 0.02, 0], "components": [
        {"type": "Building", "Types": 0, "Timer": 0.2,
         "Building_Complete": ref("Complete"), "Mud": ref("Mud"), "Purchase_Point": ref("Purchase_Point"),
         "CapacityFlag": ref("Complete/CapacityFlag"), "TM_Capacity": ref("Complete/CapacityFlag/TM_Capacity"),
         "AllBricks": [ref("Bricks/Brick %d" % i) for i in range(n)],
         "PointSoldiers": [ref("Soldier Points/Point %d" % k) for k in range(6)],
         "DoorPoint_Soldiers": ref("Door"),
         "Meshes": [ref("Complete/Roof"), ref("Complete/Band")], "Sprites": [ref("Complete/CapacityFlag/Flag")],
         "TriggerTower": ref("."), "TriggerPurchaseSoldier": ref("Purchase_Point"),
         "FX_Explode": {"template": "Tower Explosion"}, "CellFracture_Building": {"template": "Tower Pieces"},
         "FX_Complete": ref("Burst")},
        # The construction trigger: standing on the site lays bricks.
        {"type": "BoxCollider", "Size": [3.8, 2.0, 3.8], "Center": [0, 1.0, 0], "IsTrigger": True}],
        "children": [
            box("Mud", (4.2, 0.06, 4.2), "Mud", (0, 0.03, 0)),
            shape("Footing", 1, (2 * RING + 1.0, 0.05, 2 * RING + 1.0), "Tower Site", (0, 0.06, 0)),
            {"name": "Bricks", "children": bricks()},
            finished_tower(),
            purchase_point(),
            {"name": "Soldier Points", "children": soldier_points()},
            {"name": "Door", "position": [0, 0, -TOWER_RADIUS - 0.6]},
            # Gold sparks thrown up from the roof as the finished tower pops up.
            {"name": "Burst", "position": [0, TOWER_HEIGHT + 0.8, 0], "components": [
                {"type": "ParticleEffect", "StartColor": "#ffd54a", "StartSize": 0.55, "StartSpeed": 8,
                 "Lifetime": 0.9, "Duration": 0.15, "Count": 36, "SpreadAngle": 75, "Gravity": 12,
                 "PlayOnAwake": False}]},
        ]}


def explosion():
    return {"name": "Tower Explosion", "children": [
        shape("Fire", 2, (3.2, 3.2, 3.2), "Fire"),
        shape("Smoke", 2, (2.4, 2.4, 2.4), "Smoke", (0.6, 0.9, 0.3))]}


def pieces():
    """The tower in pieces: chunks of wall that are thrown up and fall through the ground."""
    out = []
    for k in range(10):
        a = 2 * math.pi * k / 10
        y = 0.4 + 0.9 * (k % 3)
        piece = box("Piece %d" % k, (0.9, 0.7, 0.5), "Tower",
                    (round(1.2 * math.sin(a), 4), y - 2.0, round(1.2 * math.cos(a), 4)),
                    rotation=[0, round(math.degrees(a), 3), 0])
        piece["components"] += [{"type": "BoxCollider", "Size": [0.9, 0.7, 0.5]},
                                {"type": "Rigidbody", "Mass": 1.0}]
        out.append(piece)
    return {"name": "Tower Pieces", "children": out}


def templates():
    return [explosion(), pieces()]
