"""Reward models: the plot with its sculptures of loose cubes, the catapult and its bullet, the
platform they rise on, and the reward cards panel of the HUD.

A sculpture is a set of unit cubes, each a direct child with a kinematic, rotation-frozen body on
the "Sculpture" layer (what the catapult aims at), tagged "RewardModel" (a bullet that touches one
loosens the model), and its CenterPoint. The sculpture's slab is little wider than the sculpture,
so that a cube knocked away falls off it and counts."""
from .common import box, ref, shape
from .hud import WHITE, button, hud_rect, label, picture, wide
from .plots import plot_template

SCULPTURE_LAYER = "Sculpture"
SCULPTURE_LAYER_INDEX = 7  # game/GameLayers.h
CUBE_COLOURS = [("Cube Red", "#e8505b"), ("Cube Yellow", "#f9d56e"), ("Cube Blue", "#3fa7d6"),
                ("Cube Green", "#59cd90")]
PLATFORM = 4.6  # the side of the sculpture's slab
SCULPTURE_Z = 1.6  # the sculpture stands on the far half of the plot, the catapult on the near one
CATAPULT_Z = -2.2


def layered(levels):
    """Cube centres of a stack: each level a list of (x, z) cells, level n at height n + 0.5."""
    return [(x, n + 0.5, z) for n, cells in enumerate(levels) for (x, z) in cells]


def grid(w, d, shift=0.0):
    return [(i - (w - 1) / 2 + shift, k - (d - 1) / 2 + shift) for i in range(w) for k in range(d)]


# The sculptures a model may show (the level record's NumberModels picks one per island).
SCULPTURES = [
    # a pyramid: 3 x 3, 2 x 2, 1
    ("Pyramid", layered([grid(3, 3), grid(2, 2), grid(1, 1)])),
    # a tower: 2 x 2, four high
    ("Tower", layered([grid(2, 2)] * 4)),
    # a wall with a crown: 4 wide, 3 high, two cubes on top
    ("Wall", layered([grid(4, 1)] * 3 + [[(-1.0, 0.0), (1.0, 0.0)]])),
]


def cube(k, at):
    colour = CUBE_COLOURS[k % len(CUBE_COLOURS)][0]
    node = box("Cube %d" % k, (0.98, 0.98, 0.98), colour, at, tag="RewardModel", layer=SCULPTURE_LAYER)
    node["components"] += [{"type": "BoxCollider", "Size": [1, 1, 1]},
                           {"type": "Rigidbody", "Mass": 1, "IsKinematic": True, "Constraints": 112}]
    return node


def sculpture(name, cells):
    # The centre is the sculpture's foot: a cube counts as knocked off below it.
    return {"name": "Sculpture " + name, "active": False, "position": [0, 0, SCULPTURE_Z],
            "children": [cube(k, at) for k, at in enumerate(cells)] + [{"name": "CenterPoint"}]}


def catapult():
    """A wooden catapult facing +z: a frame, two uprights, the arm on its axle (the bucket at its
    back end holds the loaded bullet), a crank and a rope; the seat is on its left."""
    arm = {"name": "Shooter", "position": [0, 1.4, 0.5], "rotation": [-15, 0, 0], "children": [
        box("Beam", (0.22, 0.22, 2.3), "Wood", (0, 0, -1.05)),
        box("Bucket", (0.7, 0.25, 0.7), "Beam", (0, 0.1, -2.1)),
        {"name": "Bullet_Point", "position": [0, 0.45, -2.1]}]}
    return {"name": "Catapult", "active": False, "position": [0, 0, CATAPULT_Z], "components": [{
        "type": "Catapult", "Bullet": {"template": "Bullet"}, "Bullet_Point": ref("Shooter/Bullet_Point"),
        "Shooter": ref("Shooter"), "Handle": ref("Crank"), "Rope": ref("Rope"),
        "StartPosition": ref("Poses/Rest"), "EndPosition": ref("Poses/Thrown"),
        "AngleRope": 2, "ScaleRope": 150, "Mask": 1 << SCULPTURE_LAYER_INDEX}],
        "children": [
            box("Frame", (1.6, 0.35, 2.6), "Wood", (0, 0.35, 0)),
            box("Upright L", (0.2, 1.3, 0.2), "Beam", (-0.6, 0.95, 0.5)),
            box("Upright R", (0.2, 1.3, 0.2), "Beam", (0.6, 0.95, 0.5)),
            box("Axle", (1.4, 0.12, 0.12), "Beam", (0, 1.4, 0.5)),
            arm,
            {"name": "Crank", "position": [0.85, 0.7, 0.5], "children": [box("Grip", (0.12, 0.6, 0.12), "Beam", (0, 0.3, 0))]},
            {"name": "Rope", "position": [0, 0.55, -0.4], "children": [box("Cord", (0.05, 0.9, 0.05), "Sign", (0, 0.45, 0))]},
            {"name": "Poses", "children": [{"name": "Rest", "rotation": [-15, 0, 0]},
                                           {"name": "Thrown", "rotation": [75, 0, 0]}]},
            box("Seat", (0.8, 0.15, 0.8), "Barrier", (-1.3, 0.45, -0.4)),
            {"name": "Point_Chair", "position": [-1.3, 0.52, -0.4]},
        ]}


def reward_model():
    fields = {"type": "RewardModel",
              "ListModels": [ref("Sculpture " + name) for name, _ in SCULPTURES],
              "Catapult": ref("Catapult"), "Base": ref("Base"), "Collider": ref("Collider"),
              "DetecterPoint": ref("DetecterPoint"), "Trigger": ref("Collider"),
              "Camera_Point": ref("Camera_Point"), "CenterPoint": ref("Sculpture Pyramid/CenterPoint"),
              "Point_Chair": ref("Catapult/Point_Chair"), "Point_Exit": ref("Point_Exit"), "Timer": 1}
    return {"name": "RewardModel", "tag": "RewardModel", "components": [fields], "children": [
        sculpture(name, cells) for name, cells in SCULPTURES] + [
        # The entry: the player walks onto the catapult's spot at the near side of the plot.
        {"name": "Collider", "tag": "RewardModel", "position": [0, 0, CATAPULT_Z], "components": [
            {"type": "BoxCollider", "Size": [2.6, 2.0, 2.0], "Center": [0, 1.0, 0], "IsTrigger": True}]},
        {"name": "DetecterPoint", "position": [0, 0, CATAPULT_Z], "children": [
            shape("Ring", 1, (2.4, 0.05, 2.4), "Gold", (0, 0.03, 0)),
            shape("Pointer", 4, (0.6, 0.7, 0.6), "Gold", (0, 2.2, 0), rotation=[180, 0, 0])]},
        catapult(),
        # Two slabs on one pillar: the sculpture's, a little wider than it, so that a cube knocked
        # away falls off (and counts), and the catapult's deck.
        {"name": "Base", "active": False, "children": [
            {"name": "Platform", "position": [0, -0.25, SCULPTURE_Z], "components": [
                {"type": "MeshRenderer", "Shape": 0, "Size": [PLATFORM, 0.5, PLATFORM], "Material": "Wood"},
                {"type": "BoxCollider", "Size": [PLATFORM, 0.5, PLATFORM]}]},
            box("Deck", (3.4, 0.5, 3.2), "Wood", (-0.4, -0.25, CATAPULT_Z - 0.2)),
            box("Beam", (0.6, 0.3, 1.0), "Beam", (0, -0.35, (SCULPTURE_Z + CATAPULT_Z) / 2 - 0.6)),
            box("Pillar", (1.2, 10, 1.2), "Beam", (0, -5.5, 0))]},
        # The camera's vantage point during the game: behind the catapult and to its right, above
        # the platform, so that neither the arm nor the player hides the sculpture.
        {"name": "Camera_Point", "position": [3, 21, -12], "rotation": [34, -12, 0]},
        # Where he stands again once the game is over, or after a restart in the middle of it: on the
        # plot's near edge, his body clear of the entry volume.
        {"name": "Point_Exit", "position": [0, 0, -4.0]},
    ]}


def bullet():
    return {"name": "Bullet", "scale": [1, 1, 1], "components": [
        {"type": "MeshRenderer", "Shape": 2, "Size": [0.35, 0.35, 0.35], "Material": "Stone"},
        {"type": "SphereCollider", "Radius": 0.175},
        {"type": "Rigidbody", "Mass": 3, "UseGravity": False, "IsKinematic": True, "Constraints": 126},
        {"type": "Bullet", "Trail": ref("Trail"), "FX_Smoke": ref("FX_Smoke")}], "children": [
        # A pale streak behind it while it flies, and a puff left where it first strikes.
        box("Trail", (0.12, 0.12, 0.8), "For Sale", (0, 0, -0.5), active=False),
        shape("FX_Smoke", 2, (0.9, 0.9, 0.9), "Smoke", active=False)]}


def materials():
    return [{"name": n, "Color": c} for n, c in CUBE_COLOURS]


def templates():
    return [plot_template("Plot RewardModel", 7, True, "Grass Free", [reward_model()],
                          {"RewardModel": ref("Unlocked/RewardModel")}),
            bullet()]


# ---------------------------------------------------------------- the reward cards panel

# The cards of the cycle, in offer order: the escape scenario each grants (0 the rival dies on the
# spot, 1 helicopter, 2 jetski, 3 boat, 4 the tower view), its picture, its words and its claim
# colour. Every card's picture is made (tools/make_content.cpp); only the cards that change how the
# next rival leaves are offered.
CARDS = {
    "Helicopter": (1, "Card_Helicopter", "HELICOPTER ESCAPE", "the next rival you beat\nflees by helicopter", "#3fa7d6"),
    "Jetski": (2, "Card_Jetski", "JETSKI ESCAPE", "the next rival you beat\nflees by jetski", "#2bb5a5"),
    "Boat": (3, "Card_Boat", "BOAT ESCAPE", "the next rival you beat\nflees by boat", "#2f6fd6"),
    "Tower": (4, "Card_Tower", "THE TOWER VIEW", "watch your next victory\nfrom a captured tower", "#e0892b"),
    "Flag": (0, "Card_Flag", "PLAIN VICTORY", "the next rival you beat\nfalls on the spot", "#59b94a"),
}
OFFERED = ["Tower", "Flag", "Helicopter", "Jetski", "Boat"]
PANEL = "/Canvas/HUD/PanelRewardModel"
CARDS_LOGIC = PANEL + "/Cards"
CARD_FRAME = (900, 1240)
# The card frame on a wide screen, scaled to fit the height of the turned reference (1080).
WIDE_SCALE = 0.8


def panel(frame):
    """The panel over the whole screen: a card frame with the money paid, the card offered, its
    words, the claim button (a rewarded video) and the decline."""
    screen = (frame[0][0] * 3, frame[0][1] * 3)
    inner = (CARD_FRAME, (0.5, 0.5))
    claim = ((600, 150), (0.5, 0.5))
    cards = []
    for name in OFFERED:
        value, sprite, title, words, _ = CARDS[name]
        cards.append(hud_rect("Card_" + name, inner, (0.5, 0.5), (0, 90), (560, 620), active=False,
                              components=[picture(tint="#ffffff20")], children=[
                                  hud_rect("Picture_" + name, ((560, 620), (0.5, 0.5)), (0.5, 1), (0, -230),
                                           (380, 380), components=[picture(sprite)]),
                                  hud_rect("Title_" + name, ((560, 620), (0.5, 0.5)), (0.5, 0), (0, 170),
                                           (560, 80), components=[label(title, 54, "#ffd966")]),
                                  hud_rect("Words_" + name, ((560, 620), (0.5, 0.5)), (0.5, 0), (0, 70),
                                           (560, 110), components=[label(words, 38)])]))
    # The panel's logic sits on a child of its own, so that the buttons reach it as their target's
    # first component; it opens and closes with the panel.
    fields = {"type": "MainRewardModel", "Panel_RewardModel": ref(".."),
              "ListCards": [ref("../Frame/Card_" + n) for n in OFFERED],
              "ValueCard": [CARDS[n][0] for n in OFFERED],
              "ListBG": ["RewardBG" for _ in OFFERED], "Background": ref("../Frame"),
              "ColorClaim_Button": [CARDS[n][4] for n in OFFERED],
              "Claim_Button": ref("../Frame/Button_Claim"),
              "Text_ClaimUnavailable": ref("../Frame/Button_Claim/Text_ClaimUnavailable"),
              "Text_Money": ref("../Frame/Text_RewardMoney"), "Logo_Money": ref("../../Logo_Money"),
              "RewardMoney": 100}
    return hud_rect("PanelRewardModel", frame, (0.5, 0.5), (0, 0), screen, active=False,
                    components=[picture(tint="#05081ae6", RaycastTarget=True)], children=[
        {"name": "Cards", "components": [fields]},
        hud_rect("Frame", (screen, (0.5, 0.5)), (0.5, 0.5), (0, 40), CARD_FRAME,
                 components=[picture("RewardBG"), wide((0, 0), WIDE_SCALE)], children=[
            hud_rect("Title_Reward", inner, (0.5, 1), (0, -80), (800, 110), components=[label("REWARD!", 96, "#ffd966")]),
            hud_rect("Icon_RewardMoney", inner, (0.5, 1), (-90, -175), (90, 90), components=[picture("Coin")]),
            hud_rect("Text_RewardMoney", inner, (0.5, 1), (50, -175), (220, 90), components=[label("+100", 72)]),
            ] + cards + [
            button("Button_Claim", inner, (0.5, 0), (0, 250), claim[0], "Claim", "#e0892b", target=CARDS_LOGIC, children=[
                hud_rect("Text_Claim", claim, (0.5, 0.5), (30, 0), (420, 120), components=[label("CLAIM", 64)]),
                hud_rect("Icon_ClaimAd", claim, (0.5, 0.5), (-200, 0), (110, 70),
                         components=[picture(tint="#141f33")], children=[
                             hud_rect("Text_ClaimAd", ((110, 70), (0.5, 0.5)), (0.5, 0.5), (0, 0), (110, 70),
                                      components=[label("AD", 40, WHITE)])]),
                hud_rect("Text_ClaimUnavailable", claim, (0.5, 0), (0, -40), (600, 50), active=False,
                         components=[label("no video right now", 34, "#ffb0a0")])]),
            button("Button_NoThanks", inner, (0.5, 0), (0, 90), (420, 100), "NoThanks", "#00000000", target=CARDS_LOGIC,
                   children=[hud_rect("Text_NoThanks", ((420, 100), (0.5, 0.5)), (0.5, 0.5), (0, 0), (420, 100),
                                      components=[label("No thanks", 48, "#d0d6e6")])]),
        ])])


def logo_money(frame):
    """Where the paid coins burst out: over the panel's money line, but outside the panel, so that
    coins still flying when it closes land all the same."""
    return hud_rect("Logo_Money", frame, (0.5, 0.5), (0, 40 + CARD_FRAME[1] / 2 - 175), (10, 10),
                    components=[wide((0, (CARD_FRAME[1] / 2 - 175) * WIDE_SCALE))])


def game_fields():
    return {"BarProgressRewardModel": ref("/Canvas/HUD/BarProgressRewardModel"), "PanelRewardModel": ref(PANEL)}
