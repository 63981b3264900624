"""The shared palette: plain colours that tiles, buildings and effects draw with."""

PALETTE = [
    ("Grass", "#7cc85a"), ("Grass Free", "#64b04a"), ("Rock Field", "#a8a29a"), ("Stone", "#8d8d93"),
    ("Gold", "#ffcc33"), ("Tower Site", "#d9a066"), ("Market", "#f2c14e"), ("Bunker", "#4a5a8a"),
    ("Prison", "#8a3b3b"), ("Reward", "#c45ec4"), ("Table", "#8c5a2b"), ("Wood", "#b07a45"),
    ("Border", "#ffffff"), ("For Sale", "#f4f1de"), ("Water", "#2a86cc"), ("Antenna", "#dddddd"),
    ("Brick", "#c0603a"), ("Hat", "#333333"),
    # towers
    ("Brick Dark", "#a14a2c"), ("Mud", "#6b4a2b"), ("Tower", "#e6dcc8"), ("Door", "#3b2a1a"),
    ("Purchase", "#4fbf5a"), ("Fire", "#ff8c1a"), ("Smoke", "#5a5a5a"),
    # bridges
    ("Plank", "#c8924f"), ("Beam", "#7a5230"), ("Barrier", "#d63a2f"), ("Sign", "#2b2f3a"),
    ("Scaffold", "#9a9a9a"),
    # barn animals: a sheep's wool, a pig's hide
    ("Wool", "#f2efe6"), ("Hide", "#eba3a8"),
]


# Models (content/models) carry their own colours; these materials leave them as they are, or
# move them: the sea rolls, the surf round the islands breathes.
MOVING = {"Water": 1, "Foam": 2}
MODELS = [("Model", "#ffffff"), ("Foam", "#ffffffd0")]


def materials():
    out = [{"name": n, "Color": c} for n, c in PALETTE + MODELS]
    for m in out:
        if m["name"] in MOVING:
            m["Surface"] = MOVING[m["name"]]
    return out
