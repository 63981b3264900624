"""Escapes: the helicopter a beaten rival flees in, the player's missile launcher that answers it
and the launcher's missile, and the level object that holds them (PlayerAnswers: the escape
craft by scene, the player's answering vehicles). Models from content/models
(tools/models/make_models.py); every craft faces +z, its white parts take its owner's colour.

The helicopter's parts are separate objects under its root, so that at the hit each flies off on
its own. It takes the rival aboard at its landing height and flies PointEscape.z along +z from
where it was made, at the height PointEscape.y; the launcher's missile outruns it (90 against
its 50) and arrives within 10 of it, heights ignored."""
from . import watercraft
from .common import model, ref, shape
from .vehicles import part

HELICOPTER_PARTS = [("Cabin", "Heli_Cabin"), ("Tail", "Heli_Tail"), ("Rotor", "Heli_Rotor"), ("Skids", "Heli_Skids")]
RACK_POINTS = [(-0.5, 0.2), (0.5, 0.2), (-0.5, 0.5), (0.5, 0.5)]


def launcher_missile():
    body = {"name": "Body", "children": [part("Mesh", "Missile", scale=[1.6, 1.6, 1.6])]}
    booster = {"name": "Booster", "position": [0, 0, -1.0],
               "components": [{"type": "Rigidbody", "IsKinematic": True, "UseGravity": True}],
               "children": [part("Mesh", "Missile", scale=[1.4, 1.4, 0.8])]}
    smoke = shape("Smoke", 2, (0.6, 0.6, 1.2), "Smoke", (0, 0, -1.2), active=False)
    trail = shape("Trail", 2, (0.35, 0.35, 2.4), "Fire", (0, 0, -1.8), active=False)
    return {"name": "Missile Launcher Missile", "components": [
        {"type": "Missile", "Type": 0, "Speed": 90, "RotationSpeed": 220, "OffSet": [0, 0, 0],
         "Child": ref("Body"), "FX_Smoke": ref("Smoke"), "FX_Trail": ref("Trail"), "DownPart": ref("Booster"),
         "ArriveDistance": 10, "LifeTime": 12, "StallTime": 1.5, "ClimbHeight": 15, "ClimbTime": 2}],
        "children": [body, booster, smoke, trail]}


def helicopter():
    parts = [part(name, mesh) for name, mesh in HELICOPTER_PARTS]
    burst = shape("Burst", 2, (6, 6, 6), "Fire", (0, 1.6, 0), active=False)
    return {"name": "Helicopter", "components": [
        {"type": "Helicopter", "AllPart": [ref(name) for name, _ in HELICOPTER_PARTS], "FX_Explode": [ref("Burst")],
         "Point_Competitor": ref("Point_Competitor"), "SpeedUP": 8, "SpeedDown": 12, "SpeedForward": 20,
         "MaxSpeed": 50, "Acceleration": 20, "LandHeight": 0.1, "PointEscape": [0, 30, 600]}],
        "children": parts + [burst, {"name": "Point_Competitor", "position": [2.2, 0, 0.4]}]}


def missile_launcher():
    rack = {"name": "Rack", "position": [0, 1.15, -1.5], "children": [part("Mesh", "Launcher_Rack")] + [
        {"name": "Point %d" % (k + 1), "position": [x, y, 3.0]} for k, (x, y) in enumerate(RACK_POINTS)]}
    return {"name": "Missile Launcher", "components": [
        {"type": "MissileLauncher", "Missile": {"template": "Missile Launcher Missile"}, "MissileCarrier": ref("Rack"),
         "PositionMissileCarrier": ref("Rack Pose"),
         "MissilesPoint": [ref("Rack/Point %d" % (k + 1)) for k in range(len(RACK_POINTS))],
         "Mesh": [ref("Chassis"), ref("Rack/Mesh")], "Speed": 5, "RackSpeed": 100, "GiveUp": 20}],
        # The rack's firing pose: raised 60 degrees.
        "children": [part("Chassis", "Launcher_Chassis"), rack,
                     {"name": "Rack Pose", "position": [0, 1.15, -1.5], "rotation": [-60, 0, 0]}]}


def templates():
    return [launcher_missile(), helicopter(), missile_launcher()]


def level_objects():
    return [{"name": "Escapes", "components": [
        dict({"type": "PlayerAnswers", "Helicopter": {"template": "Helicopter"},
              "MissileLauncher": {"template": "Missile Launcher"}}, **watercraft.ANSWERS)]}]
