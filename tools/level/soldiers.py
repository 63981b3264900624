"""The soldiers of a war: for now plain figures that stand where the war flow puts them (the
player's at his tower doors, a rival's at its bunker). The war flow's stand-in duels make them
fall in turn until the soldiers fight for themselves."""
from .common import shape


def soldier(name, material):
    return {"name": name, "scale": [0.6, 0.6, 0.6], "children": [
        shape("Body", 3, (1.0, 2.0, 1.0), material, (0, 1.0, 0)),
        shape("Helmet", 2, (0.8, 0.5, 0.8), "Hat", (0, 2.1, 0))]}


def templates():
    return [soldier("Soldier Principal", "Door"), soldier("Soldier Enemy", "Brick Dark")]


def game_fields():
    return {"Soldiers": {"template": "Soldier Principal"}}
