"""The default level file: the map generator and its pictures, the water, the camera, the ad
manager, the game controller with the level design record, and what the families add."""
import math

from .common import OFFSET, box, model, ref
from .commanders import TYPES
from .plans import COLOURS, PLANS, TILES, Layout

WORLD = "World01"


def level_record():
    """The default level's design record."""
    n = len(PLANS)
    return {
        "NameWorld": WORLD,
        "TypeCharacters": [["Principal", "Competitor", "Boss"].index(k) for k in TYPES],
        "SoldierPrice": [100] * n,
        "LimiteGround": [0, 4, 5, 0, 6],
        "LimiteBuilding": [0, 1, 2, 0, 2],
        "CapacityTowers": [0, 5, 6, 0, 8],
        "UnlockTowers": [1, 1, 2, 2],
        "UnlockGrounds": [3, 4, 5, 6],
        "UnlockSoldiers": [2, 4, 6, 8],
        "NumberPrisoners": [0, 0, 4, 0, 0],
        "NumberModels": [0, 0, 0, 0, 1],
        "MinPriceNormalGround": [20, 40, 60, 80, 100],
        "MaxPriceNormalGround": [60, 100, 140, 180, 220],
        "MinPriceStoneGround": [30, 50, 70, 90, 110],
        "MaxPriceStoneGround": [60, 90, 120, 150, 180],
        "MinPriceTowerGround": [40, 60, 80, 100, 120],
        "MaxPriceTowerGround": [80, 120, 160, 200, 240],
        "Bosses_Health": [0, 0, 0, 30, 0],
        "Water": ref("/Water"),
    }


def generator(world=WORLD):
    kinds = list(COLOURS.keys())
    return {"name": "Generator", "components": [{
        "type": "MapGenerator",
        "Point_Island": "Point_Island.png", "Point_Competitors": "Point_Competitors.png",
        "Map_Texture": "Map_Texture.png", "Arrange_Islands": "Arrange_Islands.png",
        "Arrange_Bridges": "Arrange_Bridges.png",
        "MapColors": ["#%02x%02x%02x" % COLOURS[k] for k in kinds],
        "Map": [{"template": TILES[k]} for k in kinds],
        "Parent_Water": {"template": "Water Root"}, "Parent_Bridge": {"template": "Bridge Root"},
        "Parent_World": {"template": "World Root"}, "Parent_Island": {"template": "Island Root"},
        "Parent_Competitors": {"template": "Spawn Point"},
        "World": world, "OffSet": OFFSET, "OriginalPosition": [0, 0, 0], "Position": [0, 0, 0]}]}


# The camera director's rig: it looks down at 42 degrees, and its offset from the commander lies
# along that angle (47 units away), so that he stands in the middle of the view. The camera sits on
# its inner point, which the shake moves. Full-screen panels leave only the UI layer drawn.
CAMERA_DISTANCE = 47.2
CAMERA_PITCH = 42


def camera_rig():
    pitch = math.radians(CAMERA_PITCH)
    offset = [0, round(CAMERA_DISTANCE * math.sin(pitch), 2), round(-CAMERA_DISTANCE * math.cos(pitch), 2)]
    return {"name": "Main Camera", "tag": "MainCamera", "position": [16, 40, -20],
            "rotation": [CAMERA_PITCH, 0, 0],
            "components": [{"type": "MainCamera", "LocalTransform": {"ref": "Camera"},
                            "Camera": {"ref": "Camera"}, "Everthing_Mask": -1, "UI_Mask": 1 << 5,
                            "OffSet": offset}],
            "children": [{"name": "Camera", "tag": "MainCamera",
                          "components": [{"type": "Camera", "FieldOfView": 50}]}]}


def house_ads():
    """The HUD's house advertisements (tools/level/hud.py draws them), on the manager's object."""
    panel = "/AdCanvas/Frame/PanelHouseAd/"
    card = panel + "Card/"
    return {"type": "HouseAds", "PanelHouseAd": ref(panel[:-1]), "Text_AdTitle": ref(card + "Text_AdTitle"),
            "Text_AdBody": ref(card + "Text_AdBody"), "Text_AdCountdown": ref(card + "Text_AdCountdown"),
            "Button_CloseAd": ref(card + "Button_CloseAd"),
            "Text_CloseAd": ref(card + "Button_CloseAd/Text_CloseAd"),
            "BannerHouseAd": ref("/Canvas/HUD/BannerHouseAd")}


def level(families, record=None, plans=PLANS, game_fields=None):
    """The level document; MainGame takes the fields every family sets, in family order, then
    `game_fields` (a level of tools/make_level.py: its commanders). `record` and `plans` are the
    default level's unless given."""
    record = record or level_record()
    layout = Layout(plans)
    width, rows = layout.cols * OFFSET, layout.rows
    game = {"type": "MainGame", "LevelGenerators": [record]}
    objects = []
    for family in families:
        for name, value in getattr(family, "game_fields", dict)().items():
            assert name not in game, "MainGame field %s set by two families" % name
            game[name] = value
        objects += getattr(family, "level_objects", list)()
    game.update(game_fields or {})
    return {"objects": [
        generator(record["NameWorld"]),
        model(box("Water", (width + 200, 0.2, rows * OFFSET + 200), "Water",
                  (width / 2 - OFFSET / 2, -1.2, (rows + 1) * OFFSET / 2), layer=4), "Water"),
        camera_rig(),
        {"name": "AdManager", "components": [{"type": "AdManager", "InterstitialTimer": 180,
                                              "AndroidInterstitialID": ["interstitial-0", "interstitial-1"],
                                              "AndroidRewardvideoID": ["rewarded-0"]}]},
        {"name": "HouseAds", "components": [house_ads()]},
        {"name": "MainGame", "active": False, "components": [game, {"type": "AudioSource"}]},
    ] + objects}
