"""The empty roots the map generator puts the level under: water, bridges, the world, each
island (with its beach and surf) and each commander's spawn point."""
from .common import box, model


def templates():
    shore = [model(box("Shore", (1, 1, 1), "Model"), "Shore"),
             model(box("Surf", (1, 1, 1), "Foam"), "Surf")]
    return [{"name": "Water Root"}, {"name": "Bridge Root"}, {"name": "World Root", "active": False},
            {"name": "Island Root", "components": [{"type": "Island"}], "children": shore},
            {"name": "Spawn Point"}]
