"""Soldiers of both sides: a small figure (body, head, fists) that takes its commander's look, a
dark cap to read it at phone size, its blood, and the splats left where it falls. The war spawns
"Soldier Player" at the player's tower doors and "Soldier Enemy" at a rival's bunker."""
from .common import model, ref, shape

SPLATS = ["Splat Round", "Splat Long"]


def materials():
    return [{"name": "Blood", "Color": "#b3141e"}]


def figure():
    """The figure the clips pose: every part but the cap wears the commander's look."""
    parts = [model(shape("Body", 3, (0.5, 0.9, 0.45), None, (0, 0.45, 0)), "Soldier_Body"),
             shape("Head", 2, (0.38, 0.38, 0.38), None, (0, 1.08, 0)),
             shape("Fist L", 2, (0.18, 0.18, 0.18), None, (-0.22, 0.72, 0.25)),
             shape("Fist R", 2, (0.18, 0.18, 0.18), None, (0.22, 0.72, 0.25)),
             shape("Cap", 1, (0.42, 0.12, 0.42), "Hat", (0, 1.28, 0))]
    return {"name": "Model", "children": parts}, ["Model/Body", "Model/Head", "Model/Fist L", "Model/Fist R"]


def soldier(name, component):
    model, meshes = figure()
    blood = shape("Blood", 2, (0.35, 0.35, 0.35), "Blood", (0, 0.9, 0.15), active=False)
    # On the soldiers' layer, whose bodies do not meet each other (game/GameLayers.h).
    return {"name": name, "layer": "Soldier", "components": [
        {"type": component, "FX_Blood": ref("Blood"), "FX_Splat": [{"template": s} for s in SPLATS],
         "Meshes": [ref(m) for m in meshes], "Model": ref("Model"), "BoxingTimer": 0.3, "HitTimer": 0.5},
        # Off the mesh until the soldier's role sends it running; a radius of 0.4 lets two
        # fighters come within 0.9 of each other.
        {"type": "NavAgent", "enabled": False, "Speed": 6, "Acceleration": 20, "Radius": 0.4, "Height": 1.4},
        # A trigger on a kinematic body: it meets the bridge's deck and pushes nobody.
        {"type": "Rigidbody", "IsKinematic": True, "UseGravity": False},
        {"type": "CapsuleCollider", "IsTrigger": True, "Radius": 0.3, "Height": 1.3, "Center": [0, 0.65, 0]}],
        "children": [model, blood]}


def splat(name, size):
    # The soldier lays its splat turned 90 degrees about x; the drop is turned back to lie flat.
    drop = shape("Drop", 1, size, "Blood", (0, 0, 0), rotation=[-90, 0, 0])
    return {"name": name, "children": [drop]}


def templates():
    return [soldier("Soldier Player", "PrincipalSoldiers"), soldier("Soldier Enemy", "EnemySoldiers"),
            splat("Splat Round", (0.9, 0.02, 0.9)), splat("Splat Long", (1.2, 0.02, 0.6))]


def game_fields():
    # The template the war flow sends across the bridge for the player.
    return {"Soldiers": {"template": "Soldier Player"}}
