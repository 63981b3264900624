"""Commanders: the player's, the rivals' and the boss, one per island, with their skins and the
owner colours they paint at level start."""
import os

from .common import box, model, ref, write_png

# Skin pictures: pixel (0, 0) is the owner colour. One skin per island, in island order.
SKINS = [("Skin Player", (40, 110, 230)), ("Skin Rival 1", (220, 50, 50)), ("Skin Rival 2", (240, 140, 30)),
         ("Skin Boss", (130, 50, 170)), ("Skin Rival 4", (40, 170, 90))]
# Who holds each island (LevelGenerator.TypeCharacters).
TYPES = ["Principal", "Competitor", "Competitor", "Boss", "Competitor"]
# Owner colours start white; each commander's skin paints its own at level start.
OWNERS = ["Owner %d" % i for i in range(len(SKINS))]
# The template MainGame spawns on each island; the boss island's commander comes from "Boss".
SPAWNED = ["Commander Player", "Commander Rival 1", "Commander Rival 2", "Commander Rival 1",
           "Commander Rival 4"]
BRICK_SLOTS = 21


def skin_file(name):
    return "skins/%s.png" % name.lower().replace(" ", "_")


def icon_file(name):
    return "icons/%s.png" % name.lower().replace(" ", "_").replace("skin_", "icon_")


ICON_SIZE = 48


def icon_pixels(rgb):
    """A commander's portrait for the versus panel: head and shoulders in its owner colour under a
    dark cap, on a clear ground. Row 0 is the bottom."""
    n = ICON_SIZE
    dark = (30, 30, 40, 255)
    skin = (240, 205, 170, 255)
    body = tuple(int(c * 0.55) for c in rgb) + (255,)  # darker than the cloth it stands on
    out = []
    for y in range(n):
        row = []
        for x in range(n):
            cx = x - (n - 1) / 2
            px = (0, 0, 0, 0)
            if y < 15 and abs(cx) < 19 - max(0, y - 8) * 0.8:  # shoulders
                px = body
            if (cx * cx + (y - 24) ** 2) < 10 ** 2:  # head
                px = skin
            if (30 <= y < 39 and abs(cx) < 11) or (30 <= y < 32 and abs(cx) < 15):  # the cap and its brim
                px = dark
            row.append(px)
        out.append(row)
    return out


def materials():
    out = [{"name": n, "Color": "#ffffff"} for n in OWNERS]
    out += [{"name": name, "Color": "#ffffff", "MainTexture": skin_file(name)} for name, _ in SKINS]
    return out


def pictures(folder):
    os.makedirs(os.path.join(folder, "skins"), exist_ok=True)
    os.makedirs(os.path.join(folder, "icons"), exist_ok=True)
    for name, rgb in SKINS:
        write_png(os.path.join(folder, icon_file(name)), icon_pixels(rgb))
        # 2 x 2: the owner colour at (0, 0), a lighter shade elsewhere.
        light = tuple(min(255, c + 60) for c in rgb)
        pixels = [[rgb + (255,), light + (255,)], [light + (255,), light + (255,)]]
        write_png(os.path.join(folder, skin_file(name)), pixels)


def figure(skin, hat="Hat"):
    """The body in the skin (the commander's SMR, whose picture gives the owner colour), and what
    moves with it: the head, the cap, the arms and the hammer in the right hand. Models from
    content/models (tools/models/make_models.py); the figure faces +z, the way he walks."""
    arm = lambda side, x: model(box("Arm " + side, (1, 1, 1), skin, (x, 0.52, 0)), "Commander_Arm")  # noqa: E731
    right = arm("R", 0.47)
    right["children"] = [model(box("Hammer", (1, 1, 1), "Model", (0, -0.6, 0.02), rotation=[55, 0, 0]), "Hammer")]
    return model(box("Body", (1, 1, 1), skin, (0, 1.0, 0)), "Commander_Torso") | {"children": [
        model(box("Head", (1, 1, 1), "Model", (0, 0.92, 0)), "Commander_Head"),
        model(box("Hat", (1, 1, 1), hat, (0, 1.1, 0)), "Commander_Cap"),
        arm("L", -0.47), right]}


def legs():
    return [model(box("Leg " + side, (1, 1, 1), "Model", (x, 0.9, 0)), "Commander_Leg")
            for side, x in (("L", -0.17), ("R", 0.17))]


def brick_slots():
    return [model(box("Slot %d" % i, (0.6, 0.25, 0.4), "Brick", (0, 0.3 + 0.27 * i, -0.6), active=False), "Brick")
            for i in range(BRICK_SLOTS)]


# The body is moved by its walk (the stick, or a rival's navigation agent); its rigid body is there
# to meet stones (contacts) and volumes (triggers). Every axis is frozen (126: all positions and
# rotations) so that nothing physics does moves it: a stone pushing it out as it steps into it, or
# a piece of rock, would otherwise leave a velocity that nothing takes away, and it would slide off.
# It sleeps while it stands still (a rival asleep in its bunker): moving it wakes it, and so does a
# stone or a volume that reaches it.
def body_parts():
    return [{"type": "Rigidbody", "UseGravity": False, "Constraints": 126},
            {"type": "CapsuleCollider", "Radius": 0.5, "Height": 2.0, "Center": [0, 1.0, 0]}]


def rival(skin, owner, name):
    """A rival commander: the figure under "Model" (hidden while it sleeps or has retired) in its
    skin, its hat and bag in its owner colour, the brick stack on its back, a hammer in its hand;
    a navigation agent walks it, the commander animation controller (added at start) runs its
    poses, which LimbPose shows on its limbs as it does the player's."""
    model = "Model/"
    fields = {"type": "Competitors", "SMR": ref(model + "Body"), "Model": ref("Model"), "LengthBricksAppear": 20,
              "ListBrick": [ref(model + "Back/BrickHolder/Slot %d" % k) for k in range(BRICK_SLOTS)],
              "BrickHolder": ref(model + "Back/BrickHolder"), "CarryBag": ref(model + "Back/Bag"),
              "Hammer": ref(model + "Body/Arm R/Hammer"), "BrickFollowBody": ref(model + "Back"),
              "BrickUnfollowBody": ref(model + "Stand"), "Icon": icon_file(skin),
              "Soldiers": {"template": "Soldier Enemy"},
              # The revenge vehicles, in the cycle all rivals share.
              "Cannon": {"template": "Cannon"}, "Jeep": {"template": "Jeep"}, "Tank": {"template": "Tank"},
              "FighterAircraft": {"template": "FighterAircraft"}}
    agent = {"type": "NavAgent", "Speed": 5.5, "Acceleration": 20, "AngularSpeed": 540, "Radius": 0.5, "Height": 2.0}
    limbs = {"type": "LimbPose", "ArmL": ref(model + "Body/Arm L"), "ArmR": ref(model + "Body/Arm R"),
             "LegL": ref(model + "Leg L"), "LegR": ref(model + "Leg R"), "Body": ref(model + "Body"),
             "StepLength": 1.8, "WalkSpeed": 3.0}
    body = figure(skin, hat=owner)
    figure_root = {"name": "Model", "children": [
        body] + legs() + [
        {"name": "Back", "children": [box("Bag", (0.8, 0.5, 0.3), owner, (0, 1.2, -0.55)),
                                      {"name": "BrickHolder", "children": brick_slots()}]},
        {"name": "Stand"}]}
    return {"name": name, "tag": "Player", "layer": 9, "components": [fields, agent, limbs] + body_parts(),
            "children": [figure_root]}


def commander(kind, skin, name):
    """A figure in its skin with a cap, walking and swinging its hammer; the player's also
    carries the brick stack slots on its back."""
    comp = {"Principal": "Character", "Boss": "Boss"}[kind]
    # The player's look is the child "Model" (the figure, its legs and the brick stack), so that
    # hiding it (in a vehicle) leaves his body, routines and triggers running; the boss's is its
    # whole object, which its health scales.
    look = "Model/" if kind == "Principal" else ""
    fields = {"type": comp, "SMR": ref(look + "Body"), "Model": ref("Model" if look else "."),
              "Icon": icon_file(skin)}
    if kind != "Boss":
        fields["LengthBricksAppear"] = 20
    if kind == "Boss":
        # Rings of five; a strike every 1.5 s.
        fields.update({"LandMine": {"template": "Land Mine"}, "LengthCircle": 5, "HitTimer": 1.5})
    extra = []
    if kind == "Principal":
        fields["ListBrick"] = [ref(look + "Back/BrickHolder/Slot %d" % k) for k in range(BRICK_SLOTS)]
        fields["BrickHolder"] = ref(look + "Back/BrickHolder")
        fields["BrickFollowBody"] = ref(look + "Back")
        fields["BrickUnfollowBody"] = ref(look + "Stand")
        # His walk places him; the body is there to meet stones (contacts) and volumes (triggers).
        # Every axis is frozen (126: all positions and rotations) so that nothing physics does
        # moves him: a stone pushing him out as he steps into it, or a piece of rock, would
        # otherwise leave a velocity that nothing takes away, and he would slide off on his own.
        extra = [{"type": "PlayerController", "Speed": 7}, {"type": "AudioSource"}] + body_parts() + [
            # Inside a bunker or a barn he shows through its walls in red; off elsewhere.
            {"type": "Outline", "enabled": False, "Mode": 1, "OutlineColor": "#ff2a2acc"},
            # Off under the stick; on while the war holds him (he runs to his bunker under orders).
            {"type": "NavAgent", "enabled": False, "Speed": 7, "Acceleration": 20, "AngularSpeed": 540,
             "Radius": 0.5, "Height": 2.0},
            # The plots' tags fade where they would cover him (his brick stack included).
            {"type": "TagClearance", "Offset": [0, 1.3, 0], "Radius": 1.5}]
    layer = {"Principal": 8, "Boss": 26}[kind]
    scale = 1.8 if kind == "Boss" else 1.0
    children = [figure(skin)] + legs()
    # The walk and the swing turn the limbs (LimbPose); the stride is in world units.
    extra.append({"type": "LimbPose", "ArmL": ref(look + "Body/Arm L"), "ArmR": ref(look + "Body/Arm R"),
                  "LegL": ref(look + "Leg L"), "LegR": ref(look + "Leg R"), "Body": ref(look + "Body"),
                  "StepLength": round(1.8 * scale, 3), "WalkSpeed": round(3.0 * scale, 3)})
    if kind == "Principal":
        children += [{"name": "Back", "children": [{"name": "BrickHolder", "children": brick_slots()}]},
                     {"name": "Stand"}]
        children = [{"name": "Model", "children": children}]
    return {"name": name, "tag": "Player", "layer": layer, "scale": [scale, scale, scale],
            "components": [fields] + extra, "children": children}


def templates():
    out = []
    for i, (skin, _) in enumerate(SKINS):
        kind = TYPES[i]
        if kind == "Competitor":
            out.append(rival(skin, OWNERS[i], "Commander Rival %d" % i))
        else:
            name = {"Principal": "Commander Player", "Boss": "Commander Boss"}[kind]
            out.append(commander(kind, skin, name))
    return out


def game_fields():
    return {"CommanderTemplates": [{"template": t} for t in SPAWNED],
            "Boss": {"template": "Commander Boss"},
            "CompetitorsMaterials": OWNERS}
