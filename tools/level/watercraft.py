"""Escapes by water: the rival's jetski and boat, launched on the farthest plot of its island it
can reach, and the player's answers: his fighter aircraft after the jetski and his boat after the
boat, with the boat's missile. Models from content/models (tools/models/make_models.py); every
craft faces +z, the way it runs, and its white parts take its owner's colour when it comes out.

The craft run on the sea at the height of the plots' tops, a little over the water (the level's
water lies at -1.2): straight out from their island, over nothing but sea once past its plots.
The level draws its sea some 110 beyond the islands: the craft run slowly enough, and the player's
boat fires soon enough (45 beyond the line it set out from), for every chase to end over it."""
from .common import box, model, ref, shape
from .vehicles import fighter_aircraft, part

SEA_HEIGHT = 0.0
# The templates the level's PlayerAnswers object (tools/level/escapes.py) holds for these escapes.
ANSWERS = {"Jetski": {"template": "Jetski"}, "FighterAircraftJetski": {"template": "FighterAircraftJetski"},
           "Boat": {"template": "Boat"}, "AttackBoat": {"template": "Boat Player"}}
# (template, launcher kind, speed, turn rate in degrees a second): faster than the craft it hunts,
# its turn radius well under the distance it is fired from.
MISSILES = [("Missile Boat", 5, 40, 240)]


def explosion():
    return {"name": "Watercraft Explosion", "children": [
        shape("Fire", 2, (3.0, 2.2, 3.0), "Fire", (0, 0.8, 0)),
        shape("Spray", 2, (4.0, 1.2, 4.0), "Smoke", (0, 0.3, 0))]}


def missile(name, kind, speed, turn):
    body = {"name": "Body", "children": [part("Mesh", "Missile")]}
    smoke = shape("Smoke", 2, (0.45, 0.45, 0.9), "Smoke", (0, 0, -0.8), active=False)
    return {"name": name, "components": [
        {"type": "Missile", "Type": kind, "Speed": speed, "RotationSpeed": turn, "OffSet": [0, 0.5, 0],
         "Child": ref("Body"), "FX_Smoke": ref("Smoke"), "LifeTime": 6, "StallTime": 1}],
        "children": [body, smoke]}


def rider_points(board, seat):
    """Where the rival climbs aboard (beside the craft) and where he sits."""
    return [{"name": "Point_Competitor", "position": list(board)}, {"name": "Point_Steering", "position": list(seat)}]


def jetski():
    return {"name": "Jetski", "components": [
        {"type": "Jetski", "FX_Explode": {"template": "Watercraft Explosion"},
         "Point_Competitor": ref("Point_Competitor"), "Point_Steering": ref("Point_Steering"), "Speed": 6,
         "Meshs": [ref("Hull")], "SeaHeight": SEA_HEIGHT, "FarZ": 1900}],
        "children": [part("Hull", "Jetski_Hull")] + rider_points((1.6, 0, 0), (0, 0.55, -0.45))}


def boat():
    """The rival's boat: he stands at its wheel behind the windscreen."""
    return {"name": "Boat", "components": [
        {"type": "Boat", "Types": 0, "FX_Explode": {"template": "Watercraft Explosion"},
         "Point_Competitor": ref("Point_Competitor"), "Point_Steering": ref("Point_Steering"), "Speed": 7,
         "Meshs": [ref("Hull")], "SeaHeight": SEA_HEIGHT, "FarZ": 1900}],
        "children": [part("Hull", "Boat_Hull")] + rider_points((2.4, 0, 0), (0, 0.8, -0.2))}


def player_boat():
    """The player's boat: a gun on the bow and two of his soldiers aboard."""
    crew = [model(box("Crew %d" % k, (0.45, 0.8, 0.4), "Model", (x, 0.8, -1.6)), "Soldier_Body")
            for k, x in ((0, -0.5), (1, 0.5))]
    gun = {"name": "Gun", "position": [0, 0.8, 1.5], "children": [
        part("Mesh", "Boat_Gun"), {"name": "Point_Missile", "position": [0, 0.3, 1.4]}]}
    return {"name": "Boat Player", "components": [
        {"type": "Boat", "Types": 1, "Missile": {"template": "Missile Boat"},
         "FX_Explode": {"template": "Watercraft Explosion"}, "Point_Missile": ref("Gun/Point_Missile"),
         "Point_Steering": ref("Point_Steering"), "Speed": 14, "Meshs": [ref("Hull")],
         "Boat_Soldier": [ref(c["name"]) for c in crew], "SeaHeight": SEA_HEIGHT, "FarZ": 1900, "Lift": 0,
         "ShotLine": 45, "ShotGiveUp": 20}],
        "children": [part("Hull", "Boat_Hull"), gun] + crew + [{"name": "Point_Steering", "position": [0, 0.8, -0.2]}]}


def player_aircraft():
    """The player's fighter aircraft against a jetski: the rival's aircraft in the player's colour,
    a little faster."""
    plane = fighter_aircraft()
    plane["name"] = "FighterAircraftJetski"
    plane["components"][0].update({"Types": 1, "SpeedForward": 16})
    return plane


def templates():
    return [explosion()] + [missile(*m) for m in MISSILES] + [jetski(), boat(), player_boat(), player_aircraft()]
