"""Effects in the world: the pieces a smashed stone bursts into."""
from .common import box, model, ref


def rock_group():
    pieces = []
    for i, (x, z) in enumerate([(-0.4, -0.4), (0.4, -0.4), (-0.4, 0.4), (0.4, 0.4), (0, 0), (0, 0.6)]):
        piece = model(box("Piece %d" % i, (0.35, 0.3, 0.35), "Stone", (x, 0.3 + 0.2 * (i % 2), z)), "RockPiece")
        # The pieces fall for a moment and then fly to the commander's back: scenery that touches
        # nothing, so a burst next to a commander can never shove him.
        piece["components"] += [{"type": "BoxCollider", "Size": [0.35, 0.3, 0.35], "IsTrigger": True},
                                {"type": "Rigidbody", "Mass": 0.2}]
        pieces.append(piece)
    return {"name": "Rock Group", "components": [
        {"type": "Rock", "AllRocks": [ref("Piece %d" % i) for i in range(len(pieces))]}], "children": pieces}


def templates():
    return [rock_group()]
