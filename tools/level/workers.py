"""Workers: the prison and its prisoners, the worker figure, and the brick table the workers fill.

The worker is made with the commanders' own figure, legs and brick-slot pieces
(level/commanders.py), so it has the structure the game reads of every carrier of bricks: its
ListBrick[i] is the brick holder's child i, the holder hangs under the follow anchor ("Back"),
its SMR is its body. `bridgehead level check` verifies that structure on every template."""
from .common import box, model, ref
from .commanders import BRICK_SLOTS, body_parts, brick_slots, figure, legs
from .plots import plot_template

WORKER = "Worker"
# How many bricks a worker shows on its back, and gathers before it walks to the table.
WORKER_SLOTS_SHOWN = 10
WORKER_LOAD = 20
# Where the prisoners stand inside the cell (its middle at (0, 1.5, 0) of the plot), one each; the
# level check refuses a level with more prisoners than points.
PRISONER_POINTS = [(-1.3, 0.8), (0.0, 1.0), (1.3, 0.8), (-0.7, -0.3), (0.7, -0.3)]
# The brick table: its places in filling order (two layers of 5 x 2 on the bench), and its capacity.
TABLE_PLACES = [(x, layer, z) for layer in range(2) for z in (-0.35, 0.35) for x in (-1.4, -0.7, 0.0, 0.7, 1.4)]
TABLE_CAPACITY = 2000


def worker():
    """A freed prisoner: a small figure in the player's skin (it takes his at start) with the
    player's cap colour, a bag and the brick stack on its back, on layer 10 and tagged "Logger"; a
    navigation agent walks it once it is free."""
    look = "Model/"
    fields = {"type": "Logger", "SMR": ref(look + "Body"), "Model": ref("Model"),
              "LengthBricksAppear": WORKER_SLOTS_SHOWN,
              "ListBrick": [ref(look + "Back/BrickHolder/Slot %d" % k) for k in range(BRICK_SLOTS)],
              "BrickHolder": ref(look + "Back/BrickHolder"), "CarryBag": ref(look + "Back/Bag"),
              "Hammer": ref(look + "Body/Arm R/Hammer"), "BrickFollowBody": ref(look + "Back"),
              "BrickUnfollowBody": ref(look + "Stand"), "BrickCanCollect": WORKER_LOAD, "Timer": 0.2}
    agent = {"type": "NavAgent", "enabled": False, "Speed": 4.5, "Acceleration": 20, "AngularSpeed": 540,
             "Radius": 0.4, "Height": 1.6}
    limbs = {"type": "LimbPose", "ArmL": ref(look + "Body/Arm L"), "ArmR": ref(look + "Body/Arm R"),
             "LegL": ref(look + "Leg L"), "LegR": ref(look + "Leg R"), "Body": ref(look + "Body"),
             "StepLength": 1.4, "WalkSpeed": 2.4}
    figure_root = {"name": "Model", "scale": [0.8, 0.8, 0.8], "children": [
        figure("Skin Player", hat="Owner 0")] + legs() + [
        {"name": "Back", "children": [box("Bag", (0.8, 0.5, 0.3), "Owner 0", (0, 1.2, -0.55)),
                                      {"name": "BrickHolder", "children": brick_slots()}]},
        {"name": "Stand"}]}
    return {"name": WORKER, "tag": "Logger", "layer": 10, "components": [fields, agent, limbs] + body_parts(),
            "children": [figure_root]}


def prison():
    """The cell with its barred door (a gate that swings open on its hinge at the left), the
    door's volume (tagged "Prison") in front of it, the sign over it and the prisoners' points."""
    points = [{"name": "Point %d" % i, "position": [x, 0, z], "rotation": [0, 180, 0]}
              for i, (x, z) in enumerate(PRISONER_POINTS)]
    return {"name": "Prison", "tag": "Prison", "components": [
        {"type": "Prison", "Prisoners": {"template": WORKER}, "Canvas": ref("Sign"),
         "PrisonersPoint": [ref("Points/Point %d" % i) for i in range(len(PRISONER_POINTS))],
         "Trigger": ref("."), "Door": ref("Door")},
        # The door's volume: in front of the barred side, toward the camera.
        {"type": "BoxCollider", "Size": [2.4, 2.0, 1.6], "Center": [0, 1.0, -3.0], "IsTrigger": True}],
        "children": [
            model(box("Cell", (5, 3, 5), "Prison", (0, 1.5, 0)), "Prison", (1, 1, 1)),
            {"name": "Door", "position": [-0.95, 0, -2.15], "children": [
                model(box("Gate", (1, 1, 1), "Prison", (0.95, 1.5, 0)), "Prison_Door", (1, 1, 1))]},
            {"name": "Sign", "position": [0, 3.6, -2.3], "children": [
                box("Board", (3.4, 0.9, 0.12), "Sign", (0, 0, 0), rotation=[20, 0, 0]),
                {"name": "Text_Prison", "position": [0, 0.05, -0.2],
                 "components": [{"type": "Text", "Value": "FREE US!", "FontSize": 80, "Tint": "#ffd24a"}]}]},
            {"name": "Points", "children": points},
            # The middle of the door's volume: where one walks to open it.
            {"name": "Door Point", "position": [0, 0, -3.0]},
        ]}


def table():
    """The workbench (its top painted in the owner's colour), its brick places, the point the
    workers unload at (on the camera's side), its volume (tagged "TableBrick") and the stock label."""
    places = [model(box("Place %d" % i, (0.6, 0.25, 0.4), "Brick", (x, 1.13 + 0.26 * layer, z), active=False),
                    "Brick")
              for i, (x, layer, z) in enumerate(TABLE_PLACES)]
    return {"name": "TableBrick", "tag": "TableBrick", "components": [
        {"type": "TableBrick", "MaxStorage": TABLE_CAPACITY,
         "ListBricks": [ref("Places/Place %d" % i) for i in range(len(TABLE_PLACES))],
         "Discharge_Point": ref("Discharge_Point"), "Meshes": [ref("Top")], "Text_Stock": ref("Text_Stock")},
        {"type": "BoxCollider", "Size": [5.2, 2.0, 3.6], "Center": [0, 1.0, -0.4], "IsTrigger": True}],
        "children": [
            model(box("Bench", (4, 1, 2), "Model", (0, 0.5, 0)), "Brick_Table", (1, 1, 1)),
            box("Top", (4.0, 0.04, 2.0), "Table", (0, 1.01, 0)),
            {"name": "Places", "children": places},
            {"name": "Discharge_Point", "position": [0, 0, -1.8]},
            {"name": "Text_Stock", "position": [0, 2.6, 0.3], "components": [
                {"type": "Text", "Value": "0 / %d" % TABLE_CAPACITY, "FontSize": 90, "Tint": "#ffffff"},
                {"type": "WorldTag", "Icon": "Brick", "Backing": "#141f33db", "MinPixelSize": 15}]},
        ]}


def templates():
    return [
        worker(),
        plot_template("Plot Prison", 6, True, "Grass Free", [prison()], {"Prison": ref("Unlocked/Prison")}),
        plot_template("Plot TableBrick", 8, True, "Grass Free", [table()], {"TableBrick": ref("Unlocked/TableBrick")}),
    ]
