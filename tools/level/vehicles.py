"""Revenge vehicles: the cannon, the jeep, the tank and the rival's fighter aircraft that a rival
who beat off an attack sends across the player's launch bridge, their missiles, and the land
mine they (and the boss) leave on a bridge before it blows up. Models from content/models
(tools/models/make_models.py); every vehicle faces +z, the way it drives, and its white parts take
its rival's colour when it comes out.

The deck of a bridge is 3 wide and walkable 2 wide: a ground vehicle's navigation agent is at
most 1 in radius (`bridgehead level check` refuses a wider one). Each ground vehicle is a
kinematic body with a trigger collider, so that the bridge's "Bridge" trigger meets it."""
from .common import box, model, ref, shape

# Missiles: (template, launcher kind, speed, turn rate in degrees a second, launch climb in degrees).
# They fly faster than anything they are fired at, and their turn radius (speed / turn rate in
# radians) stays well under their targets' distances (`bridgehead level check` compares them).
# The camera rides each shot at a tower, so a shot flies long enough to be watched: the ground
# vehicles' leave nosed up and arc over onto the tower, the aircraft's dives from cruise height.
MISSILES = [("Missile Aircraft", 1, 20, 150, 0), ("Missile Tank", 2, 10, 60, 45),
            ("Missile Cannon", 3, 9, 55, 50), ("Missile Jeep", 4, 10, 60, 45)]


def materials():
    return [{"name": "Mine Light", "Color": "#ff2020"}]


def part(name, mesh, position=(0, 0, 0), **extra):
    return model(box(name, (1, 1, 1), "Model", position, **extra), mesh)


def ground_body(size, radius, speed):
    """The navigation agent, the kinematic body and its trigger of a ground vehicle."""
    return [{"type": "NavAgent", "Speed": speed, "Acceleration": 12, "AngularSpeed": 240, "Radius": radius,
             "Height": 1.6},
            {"type": "Rigidbody", "IsKinematic": True, "UseGravity": False},
            {"type": "BoxCollider", "IsTrigger": True, "Size": list(size), "Center": [0, size[1] / 2, 0]}]


def missile(name, kind, speed, turn, climb):
    body = {"name": "Body", "children": [part("Mesh", "Missile")]}
    smoke = shape("Smoke", 2, (0.45, 0.45, 0.9), "Smoke", (0, 0, -0.8), active=False)
    return {"name": name, "components": [
        {"type": "Missile", "Type": kind, "Speed": speed, "RotationSpeed": turn, "OffSet": [0, 2.5, 0],
         "LaunchClimb": climb, "Child": ref("Body"), "FX_Smoke": ref("Smoke"), "LifeTime": 6, "StallTime": 1}],
        "children": [body, smoke]}


def tank():
    turret = {"name": "Turret", "position": [0, 1.0, 0], "children": [
        part("Mesh", "Tank_Turret"), {"name": "Point_Shot", "position": [0, 0.25, 2.1]}]}
    return {"name": "Tank", "components": [
        {"type": "Tank", "Types": 0, "Missile": {"template": "Missile Tank"}, "LandMine": {"template": "Land Mine"},
         "Gun": ref("Turret"), "Point_Shot": ref("Turret/Point_Shot"), "Mesh": [ref("Hull"), ref("Turret/Mesh")]}]
        + ground_body((2.2, 1.5, 2.8), 1.0, 6),
        "children": [part("Hull", "Tank_Hull"), turret]}


def jeep():
    wheels = [part("Wheel %s" % n, "Jeep_Wheel", (x, 0.36, z)) for n, x, z in
              (("FL", -0.8, 0.85), ("FR", 0.8, 0.85), ("BL", -0.8, -0.85), ("BR", 0.8, -0.85))]
    driver = model(box("Driver", (0.45, 0.8, 0.4), "Model", (-0.4, 1.35, -0.25)), "Soldier_Body")
    gun = {"name": "Gun", "position": [0.4, 1.3, -0.3], "children": [
        shape("Rack", 1, (0.5, 0.3, 0.5), "Hat", (0, 0.05, 0)), {"name": "Point_Shot", "position": [0, 0.4, 0.6]}]}
    return {"name": "Jeep", "components": [
        {"type": "Tank", "Types": 1, "Missile": {"template": "Missile Jeep"}, "LandMine": {"template": "Land Mine"},
         "Gun": ref("Gun"), "Point_Shot": ref("Gun/Point_Shot"), "Mesh": [ref("Body")],
         "Jeep_Soldier": ref("Driver"), "Wheels": [ref(w["name"]) for w in wheels]}]
        + ground_body((1.8, 1.5, 2.8), 0.9, 7),
        "children": [part("Body", "Jeep_Body"), driver, gun] + wheels}


def cannon():
    wheels = [part("Wheel %s" % n, "Cannon_Wheel", (x, 0.56, 0.1)) for n, x in (("L", -0.85), ("R", 0.85))]
    # The barrel is raised a little: it aims by its direction with heights ignored.
    barrel = {"name": "Barrel", "position": [0, 0.95, 0.2], "rotation": [-10, 0, 0], "children": [
        part("Mesh", "Cannon_Barrel"), {"name": "Point_Shot", "position": [0, 0, 1.6]}]}
    return {"name": "Cannon", "components": [
        {"type": "Cannon", "Missile": {"template": "Missile Cannon"}, "LandMine": {"template": "Land Mine"},
         "Gun": ref("Barrel"), "Point_Captain": ref("Point_Captain"), "Point_Shot": ref("Barrel/Point_Shot"),
         "Wheels": [ref(w["name"]) for w in wheels], "Mesh": [ref("Carriage")]}]
        + ground_body((1.9, 1.4, 3.0), 0.9, 3.5),
        "children": [part("Carriage", "Cannon_Carriage"), barrel] + wheels + [
            {"name": "Point_Captain", "position": [0, 0, -2.1]}]}


def fighter_aircraft():
    return {"name": "FighterAircraft", "components": [
        {"type": "FighterAircraft", "Types": 0, "Missile": {"template": "Missile Aircraft"},
         "MissilesPoint": [ref("Point L"), ref("Point R")], "Point_Camera": ref("Point_Camera"), "Height": 14,
         "Speedup": 6, "SpeedForward": 14, "RotationSpeed": 0, "MeshFighterAirCraft": [ref("Body")]}],
        "children": [part("Body", "Fighter", (0, 0.6, 0)),
                     {"name": "Point L", "position": [-1.4, 0.3, 0.6]},
                     {"name": "Point R", "position": [1.4, 0.3, 0.6]},
                     {"name": "Point_Camera", "position": [0, 4, -12]}]}


def land_mine():
    """The mine left on a bridge: its light blinks until the bridge blows."""
    return {"name": "Land Mine", "components": [
        {"type": "LandMine", "Signal": ref("Light"), "Signal_Color": "#ff2020"}],
        "children": [part("Case", "Land_Mine"), shape("Light", 2, (0.2, 0.2, 0.2), "Mine Light", (0, 0.3, 0))]}


def templates():
    return [missile(*m) for m in MISSILES] + [land_mine(), tank(), jeep(), cannon(), fighter_aircraft()]
