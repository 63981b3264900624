"""The empty roots the map generator puts the level under: water, bridges, the world, each
island and each commander's spawn point."""


def templates():
    return [{"name": "Water Root"}, {"name": "Bridge Root"}, {"name": "World Root", "active": False},
            {"name": "Island Root", "components": [{"type": "Island"}]}, {"name": "Spawn Point"}]
