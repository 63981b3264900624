"""The HUD: the canvas of counters and bars, the floating texts and flying coins, and the
MainGame fields that point at them."""
from .common import ref, shape

# Layouts are made for the reference screen of 1080 x 1920 (y up, centre at 0, 0).
REF_W, REF_H = 1080, 1920
WHITE, BLACK = "#ffffff", "#000000"
# The middle of the bars of bricks still missing, above the bottom of the frame.
BRICK_BAR_Y = 660
# The backings of the bars along the top of the screen.
BAR_OVER_WORLD, ENEMY_BAR_OVER_WORLD = "#141f33f2", "#5a1414f2"


def hud_rect(name, parent, anchor, offset, size, pivot=(0.5, 0.5), components=(), children=(), active=True):
    """A HUD rectangle whose pivot sits `offset` away from the `anchor` point of its parent.

    parent is (size, pivot) of the parent rectangle; the local position follows from it, so the
    JSON holds plain positions that read back as the anchored offsets."""
    (pw, ph), (ppx, ppy) = parent
    local = [(anchor[0] - ppx) * pw + offset[0], (anchor[1] - ppy) * ph + offset[1], 0]
    node = {"name": name, "position": local,
            "components": [{"type": "RectTransform", "Anchor": list(anchor), "Pivot": list(pivot),
                            "Size": list(size)}] + list(components)}
    if children:
        node["children"] = list(children)
    if not active:
        node["active"] = False
    return node


def wide(offset, scale=1):
    """Where a panel sits on a wide screen (the reference turned to 1920 x 1080), when its place on
    a tall one would not fit the shorter frame: its offset from its anchor and a scale for it all."""
    return {"type": "WideLayout", "Offset": list(offset), "Scale": scale}


def picture(sprite="", tint=WHITE, **extra):
    image = {"type": "Image", "Sprite": sprite, "Tint": tint, "RaycastTarget": False}
    image.update(extra)
    return image


def label(value, size=56, tint=WHITE):
    return {"type": "Text", "Value": value, "FontSize": size, "Tint": tint}


def counter(parent, icon_name, sprite, text_name, value, x, tint=WHITE):
    """An icon with its number to the right, centred on x of the parent's middle line."""
    return [hud_rect(icon_name, parent, (0.5, 0.5), (x - 75, 0), (90, 90), components=[picture(sprite, tint)]),
            hud_rect(text_name, parent, (0.5, 0.5), (x + 45, 0), (150, 90), components=[label(value)])]


def button(name, parent, anchor, offset, size, operation, tint, children=(), target="/MainGame"):
    """A button that calls `operation` of `target` (the game controller) when pressed."""
    return hud_rect(name, parent, anchor, offset, size, children=children, components=[
        {"type": "Image", "Tint": tint, "RaycastTarget": True},
        {"type": "Button", "Target": ref(target), "Operation": operation}])


def purchase_panel(frame):
    """The soldier purchase panel a finished tower opens: the tower's fill as "4 / 10" (or
    "FULL") over its bar, a buy button with the price, and a close button."""
    size = (900, 440)
    panel = (size, (0.5, 0))
    bar = ((700, 56), (0.5, 0.5))
    buy = ((560, 130), (0.5, 0.5))
    close = ((96, 96), (0.5, 0.5))
    return hud_rect("PanelPurchaseSoldiers", frame, (0.5, 0), (0, 90), size, pivot=(0.5, 0), active=False,
                    components=[picture(tint="#141f33d9", RaycastTarget=True)], children=[
        hud_rect("Icon_CapacitySoldiers", panel, (0.5, 1), (-190, -70), (90, 90), components=[picture("Soldier")]),
        hud_rect("Title_CapacitySoldiers", panel, (0.5, 1), (30, -70), (320, 90),
                 components=[label("SOLDIERS", 56, "#ffd966")]),
        hud_rect("Text_CapacitySoldiers", panel, (0.5, 1), (0, -160), (500, 90), components=[label("0 / 10", 76)]),
        hud_rect("Bar_CapacitySoldiers", panel, (0.5, 1), (0, -235), (700, 56),
                 components=[picture(tint="#00000080")], children=[
                     hud_rect("Progress_CapacitySoldiers", bar, (0, 0.5), (0, 0), (700, 56), pivot=(0, 0.5),
                              components=[picture(tint="#59d959", Fill=1, FillAmount=0)])]),
        button("Button_PurchaseSoldier", panel, (0.5, 0), (0, 95), (560, 130), "PurchaseSoldiers", "#2e9e44",
               children=[
                   hud_rect("Label_PurchaseSoldier", buy, (0.5, 0.5), (-60, 0), (300, 110),
                            components=[label("BUY", 64)]),
                   hud_rect("Icon_PurchaseSoldier", buy, (0.5, 0.5), (90, 0), (80, 80), components=[picture("Coin")]),
                   hud_rect("Price_PurchaseSoldier", buy, (0.5, 0.5), (190, 0), (140, 110),
                            components=[label("100", 60)])]),
        button("Button_ExitPanelPurchaseSoldiers", panel, (1, 1), (-60, -60), (96, 96),
               "ExitPanelPurchaseSoldiers", "#c0392b",
               children=[hud_rect("Label_ExitPanel", close, (0.5, 0.5), (0, 0), (96, 96), components=[label("X", 60)])]),
        # A refusal ("NOT ENOUGH MONEY", "CAPACITY FULL") floats up from 100 over this point: from
        # the panel's top edge, clear of the fill line, the title and the close button.
        hud_rect("RectFXTextPurchase", panel, (0.5, 1), (0, 0), (10, 10)),
    ])


def bridge_panel(frame):
    """The info panel a locked bridge opens: what its island still needs, one line each for the
    towers, the plots and the soldiers, with a fill bar and, while it is missing, a hint."""
    size = (940, 820)
    panel = (size, (0.5, 0))
    # Each line's icon: a tower's wall colour, a plot's grass, the soldier picture.
    lines = [("Towers", picture(tint="#e6dcc8"), "BuildMoreTowers", "BUILD MORE TOWERS"),
             ("Grounds", picture(tint="#7cc85a"), "BuyMoreGrounds", "BUY MORE LAND"),
             ("Soldiers", picture("Soldier"), "BuyMoreSoldiers", "BUY MORE SOLDIERS")]
    children = [
        hud_rect("Title_BridgeInfo", panel, (0.5, 1), (0, -70), (800, 90),
                 components=[label("TO OPEN THE BRIDGE", 60, "#ffd966")]),
        button("Button_ExitPanelBridge", panel, (1, 1), (-60, -60), (96, 96), "ExitPanelBridge", "#c0392b",
               children=[hud_rect("Label_ExitPanelBridge", ((96, 96), (0.5, 0.5)), (0.5, 0.5), (0, 0), (96, 96),
                                  components=[label("X", 60)])]),
    ]
    line = ((860, 200), (0.5, 0.5))
    bar = ((520, 44), (0, 0.5))
    for k, (what, icon_picture, hint, hint_text) in enumerate(lines):
        icon = [icon_picture]
        children.append(hud_rect("Line_Bridge" + what, panel, (0.5, 1), (0, -240 - 200 * k), (860, 200), children=[
            hud_rect("Icon_Bridge" + what, line, (0, 0.5), (70, 20), (100, 100), components=icon),
            hud_rect("Text_Bridge" + what, line, (0, 0.5), (300, 45), (300, 90), components=[label("0 / 0", 72)]),
            hud_rect("Bar_Bridge" + what, line, (0, 0.5), (150, -20), (520, 44), pivot=(0, 0.5),
                     components=[picture(tint="#00000080")], children=[
                         hud_rect("Progress_Bridge" + what, bar, (0, 0.5), (0, 0), (520, 44), pivot=(0, 0.5),
                                  components=[picture(tint="#59d959", Fill=1, FillAmount=0)])]),
            hud_rect(hint, line, (0, 0.5), (410, -75), (620, 60), components=[label(hint_text, 44, "#ff9f80")]),
        ]))
    # On a wide screen, a little smaller, so that it stays under the goal tracker's strip.
    return hud_rect("PanelBridgeInfo", frame, (0.5, 0), (0, 90), size, pivot=(0.5, 0), active=False,
                    components=[picture(tint="#141f33d9", RaycastTarget=True), wide((0, 90), 0.84)],
                    children=children)


def fight_panel(frame):
    """The versus panel of a war's first 3 s: each side's commander (its icon on a cloth in its
    colour) over its soldier count, and the VS between them on the two colours."""
    size = (1000, 560)
    panel = (size, (0.5, 0.5))
    side = ((360, 360), (0.5, 0.5))
    children = []
    for n, x in (("01", -280), ("02", 280)):
        children.append(hud_rect("ClothFighter_" + n, panel, (0.5, 0.5), (x, 30), (360, 360),
                                 components=[picture(tint=WHITE)], children=[
                                     hud_rect("Soldiers_IconFight_" + n, side, (0.5, 0.5), (0, 0), (260, 260),
                                              components=[picture("Soldier")])]))
        children.append(hud_rect("Icon_FightSoldiers_" + n, panel, (0.5, 0.5), (x - 60, -210), (80, 80),
                                 components=[picture("Soldier")]))
        children.append(hud_rect("Text_FightSoldiers_" + n, panel, (0.5, 0.5), (x + 40, -210), (140, 90),
                                 components=[label("0", 72)]))
        children.append(hud_rect("VS_" + n, panel, (0.5, 0.5), (x / 4, 30), (70, 160), components=[picture(tint=WHITE)]))
    children.append(hud_rect("VS", panel, (0.5, 0.5), (0, 30), (200, 160), components=[label("VS", 110, "#ffd966")]))
    # A ribbon in the enemy's colour along the top of its side (the game tints it at the war's start).
    children.append(hud_rect("IMG_HatEnemy", panel, (0.5, 0.5), (280, 232), (360, 14), components=[picture()]))
    # On a wide screen, below the middle: clear of the bars under the counters.
    return hud_rect("Panel_Fight", frame, (0.5, 0.5), (0, 200), size, active=False,
                    components=[picture(tint="#141f33d9"), wide((0, -140))], children=children)


def result_panel(frame, name, text, tint, summary=False):
    """A war's result: shown from 2 s after the end, for 2 s. A won war's says under the banner
    what was won (the goal tracker writes it)."""
    size = (900, 460 if summary else 300)
    inner = (size, (0.5, 0.5))
    children = [hud_rect("Text_" + name, inner, (0.5, 0.5), (0, 80 if summary else 0), (860, 200),
                         components=[label(text, 120, tint)])]
    if summary:
        children.append(hud_rect("Text_WinSummary", inner, (0.5, 0.5), (0, -110), (860, 160),
                                 components=[label("", 54)]))
    return hud_rect(name, frame, (0.5, 0.5), (0, 200), size, active=False,
                    components=[picture(tint="#141f33d9"), wide((0, -100))], children=children)


def goal_tracker(frame):
    """What the next bridge still needs, under the counters' bar and clear of the pause button at
    its right: a tower, a plot and a soldier, each over "have/need", and across a divider the
    rival's soldiers in red. The goal tracker shows it once the tutorial has shown the bridge."""
    size = (880, 120)
    panel = (size, (0.5, 1))
    # Centred on the panel's middle line.
    def item(name, sprite, text_name, x, tint=WHITE):
        return [hud_rect(name, panel, (0.5, 0.5), (x, 0), (80, 80), components=[picture(sprite, tint)]),
                hud_rect(text_name, panel, (0.5, 0.5), (x + 95, 0), (120, 90), components=[label("0/0", 60)])]
    rival = ((200, 120), (0.5, 0.5))
    children = [hud_rect("Title_Goal", panel, (0.5, 0.5), (-365, 0), (150, 110),
                         components=[dict(label("NEXT\nBRIDGE", 32, "#ffd966"), Alignment=1)])]
    children += item("Icon_GoalTowers", "Tower", "Text_GoalTowers", -250)
    children += item("Icon_GoalGrounds", "Land", "Text_GoalGrounds", -65)
    children += item("Icon_GoalSoldiers", "Soldier", "Text_GoalSoldiers", 120)
    children.append(hud_rect("Rival_Goal", panel, (0.5, 0.5), (340, 0), (200, 120), active=False, children=[
        hud_rect("Divider_Goal", rival, (0, 0.5), (0, 0), (6, 90), components=[picture(tint="#ffffff59")]),
        hud_rect("Icon_GoalRival", rival, (0.5, 0.5), (-30, 0), (80, 80), components=[picture("Soldier", "#ff5050")]),
        hud_rect("Text_GoalRival", rival, (0.5, 0.5), (55, 0), (100, 90), components=[label("0", 60, "#ff7070")])]))
    return hud_rect("Panel_GoalTracker", frame, (0.5, 1), (-70, -170), size, pivot=(0.5, 1), active=False,
                    components=[picture(tint=BAR_OVER_WORLD)], children=children)


# The house banner's height: the HUD's lowest panels start above it (at 90).
BANNER_H = 80


def banner_strip(frame):
    """The house banner along the bottom of the screen: one of the game's own lines."""
    size = (REF_W, BANNER_H)
    return hud_rect("BannerHouseAd", frame, (0.5, 0), (0, 0), size, pivot=(0.5, 0), active=False,
                    components=[picture(tint="#1d2b4a")], children=[
                        hud_rect("Text_BannerHouseAd", (size, (0.5, 0)), (0.5, 0.5), (0, 0), (1000, BANNER_H),
                                 components=[label("AD  \u00b7  Bridgehead: build the bridge, take the island", 40,
                                                   "#f4d35e")])])


def house_ad_panel(frame):
    """A house advertisement over everything: a card of the game's own, its title ("ADVERTISEMENT"
    or "REWARDED VIDEO"), its message, a countdown and a close button. The backing covers the
    whole screen and takes the taps, so nothing below it is pressed."""
    card = (900, 1100)
    inner = (card, (0.5, 0.5))
    close = ((420, 120), (0.5, 0.5))
    return hud_rect("PanelHouseAd", frame, (0.5, 0.5), (0, 0), (REF_W * 3, REF_H * 3), active=False,
                    components=[picture(tint="#05081af0", RaycastTarget=True)], children=[
                        hud_rect("Card", ((REF_W * 3, REF_H * 3), (0.5, 0.5)), (0.5, 0.5), (0, 0), card,
                                 components=[picture(tint="#243b6b"), wide((0, 0), 0.9)], children=[
                                     hud_rect("Text_AdTitle", inner, (0.5, 1), (0, -90), (860, 100),
                                              components=[label("ADVERTISEMENT", 64, "#f4d35e")]),
                                     hud_rect("Icon_AdCard", inner, (0.5, 0.5), (0, 150), (300, 300),
                                              components=[picture("Soldier")]),
                                     hud_rect("Text_AdBody", inner, (0.5, 0.5), (0, -80), (860, 120),
                                              components=[label("", 48)]),
                                     hud_rect("Text_AdCountdown", inner, (0.5, 0), (0, 260), (860, 90),
                                              components=[label("", 52, "#9be7ff")]),
                                     button("Button_CloseAd", inner, (0.5, 0), (0, 110), (420, 120), "CloseAd",
                                            "#c0392b", target="/HouseAds", children=[
                                                hud_rect("Text_CloseAd", close, (0.5, 0.5), (0, 0), (420, 120),
                                                         components=[label("CLOSE", 44)])]),
                                 ])])


def canvas():
    from . import rewards  # the cards panel, which the house ads (their own canvas) cover while a video plays
    frame = ((REF_W, REF_H), (0.5, 0.5))
    top = ((1040, 130), (0.5, 1))
    counters = (counter(top, "Rect_Coins", "Coin", "Text_Money", "0", -390)
                + counter(top, "Icon_Bricks", "Brick", "Text_Bricks", "0", -130)
                + counter(top, "Icon_Soldiers", "Soldier", "Text_Soldiers", "0", 130)
                + counter(top, "Rect_Diamond", "Diamond", "Text_Diamonds", "0 $", 390))
    small = ((420, 100), (0.5, 0.5))
    enemy = ((320, 100), (1, 1))
    progress = ((600, 60), (0.5, 1))
    children = [
        # The counters' bar and the enemy's soldier bar sit over the far end of the view, where
        # the plots' price tags crowd: their backings are all but opaque, so that no tag shows
        # through and muddles the numbers.
        hud_rect("TopBar", frame, (0.5, 1), (0, -24), (1040, 130), pivot=(0.5, 1),
                 components=[picture(tint=BAR_OVER_WORLD)], children=counters),
        # The bars other parts of the game show and hide: bricks still missing on a tower or a
        # bridge, the enemy's soldiers in a war, the reward model's progress. The brick bars stand
        # clear above the tutorial's dialogue box (up to 580), which can show while he builds.
        hud_rect("Bar_Tower", frame, (0.5, 0), (0, BRICK_BAR_Y), (420, 100), components=[picture(tint="#141f338c")],
                 children=counter(small, "Icon_TowerBrick", "Brick", "Text_TowerBrick", "0", 0), active=False),
        hud_rect("Bar_Bridge", frame, (0.5, 0), (0, BRICK_BAR_Y), (420, 100), components=[picture(tint="#141f338c")],
                 children=counter(small, "Icon_BridgeBrick", "Brick", "Text_BridgeBrick", "0", 0), active=False),
        # Below the pause button, which takes the top right corner under the counters.
        hud_rect("Bar_EnemySoldiers", frame, (1, 1), (-20, -310), (320, 100), pivot=(1, 1),
                 components=[picture(tint=ENEMY_BAR_OVER_WORLD)],
                 children=counter(enemy, "Icon_EnemySoldiers", "Soldier", "Text_EnemySoldiers", "0", 0,
                                  tint="#ff5050"), active=False),
        # Below the goal tracker's strip under the counters.
        hud_rect("BarProgressRewardModel", frame, (0.5, 1), (0, -330), (600, 60), pivot=(0.5, 1),
                 components=[picture(tint="#00000059")], active=False, children=[
                     hud_rect("Progress_RewardModel", progress, (0, 0.5), (0, 0), (600, 60), pivot=(0, 0.5),
                              components=[picture(tint="#59d959", Fill=1, FillAmount=0)]),
                     hud_rect("Text_RewardModel", progress, (0.5, 0.5), (0, 0), (200, 60),
                              components=[label("0%", 44)])]),
        goal_tracker(frame),
        purchase_panel(frame),
        bridge_panel(frame),
        fight_panel(frame),
        result_panel(frame, "PanelYouWin", "YOU WIN", "#59d959", summary=True),
        result_panel(frame, "PanelYouLose", "YOU LOSE", "#ff5050"),
        # Floating texts rise from here, a little above the commander.
        hud_rect("RectFXText", frame, (0.5, 0.5), (0, 250), (10, 10)),
        rewards.panel(frame),
        rewards.logo_money(frame),
        banner_strip(frame),
    ]
    # A reference-sized frame in the middle of the canvas: the layout keeps its shape on any screen.
    return {"name": "Canvas", "layer": 5, "components": [{"type": "Canvas"}], "children": [
        hud_rect("HUD", ((REF_W, REF_H), (0.5, 0.5)), (0.5, 0.5), (0, 0), (REF_W, REF_H), children=children)]}


def templates():
    return [
        # A floating text: a box with a label inside; it rises and fades, MainGame ends it after 1 s.
        {"name": "FX_Text", "layer": 5, "components": [
            {"type": "RectTransform", "Size": [600, 90]},
            {"type": "FloatingText", "Lifetime": 1, "RiseSpeed": 150, "FadeStart": 0.5, "DestroyAtEnd": False}],
         # A refusal ("NOT ENOUGH MONEY") shows its backing, sized to its words, under them.
         "children": [{"name": "Backing", "layer": 5, "active": False, "components": [
             {"type": "RectTransform", "Size": [600, 110]}, picture(tint="#141f33eb")]},
             {"name": "Text", "layer": 5, "components": [
              {"type": "RectTransform", "Size": [600, 90]}, label("", 60, BLACK)]}]},
        # A reward coin: bursts out of its anchor (scale 0.4 to 1), then flies to the money icon.
        {"name": "FX_IMGMoney", "layer": 5, "scale": [0.4, 0.4, 1], "components": [
            {"type": "RectTransform", "Size": [90, 90]}, picture("Coin"), {"type": "Collect"}]},
        # A coin or diamond flying from the world to its HUD icon.
        {"name": "CollectFX", "components": [
            {"type": "Collect", "World": ref("World"), "Coins": ref("World/Coins"),
             "Diamond": ref("World/Diamond")}],
         "children": [{"name": "World", "active": False, "children": [
             shape("Coins", 1, (0.6, 0.12, 0.6), "Gold", rotation=[90, 0, 0], active=False),
             shape("Diamond", 4, (0.5, 0.7, 0.5), "Border", rotation=[180, 0, 0], active=False)]}]},
    ]


def game_fields():
    """MainGame's labels, anchors, templates, sound source and clips."""
    top = "/Canvas/HUD/TopBar/"
    fields = {
        "Text_Money": ref(top + "Text_Money"), "Text_Bricks": ref(top + "Text_Bricks"),
        "Text_Soldiers": ref(top + "Text_Soldiers"), "Text_Diamonds": ref(top + "Text_Diamonds"),
        "Text_EnemySoldiers": ref("/Canvas/HUD/Bar_EnemySoldiers/Text_EnemySoldiers"),
        "Text_TowerBrick": ref("/Canvas/HUD/Bar_Tower/Text_TowerBrick"),
        "Text_BridgeBrick": ref("/Canvas/HUD/Bar_Bridge/Text_BridgeBrick"),
        "Text_RewardModel": ref("/Canvas/HUD/BarProgressRewardModel/Text_RewardModel"),
        "Progress_RewardModel": ref("/Canvas/HUD/BarProgressRewardModel/Progress_RewardModel"),
        "Rect_Coins": ref(top + "Rect_Coins"), "Rect_Diamond": ref(top + "Rect_Diamond"),
        "RectFXText": ref("/Canvas/HUD/RectFXText"),
        "Bar_Tower": ref("/Canvas/HUD/Bar_Tower"), "Bar_Bridge": ref("/Canvas/HUD/Bar_Bridge"),
        "PanelPurchaseSoldiers": ref("/Canvas/HUD/PanelPurchaseSoldiers"),
        "Text_CapacitySoldiers": ref("/Canvas/HUD/PanelPurchaseSoldiers/Text_CapacitySoldiers"),
        "Progress_CapacitySoldiers": ref("/Canvas/HUD/PanelPurchaseSoldiers/Bar_CapacitySoldiers/Progress_CapacitySoldiers"),
        "Rect_ButtonPurchaseSoldier": ref("/Canvas/HUD/PanelPurchaseSoldiers/RectFXTextPurchase"),
        # The buy button's green, and the grey it takes while a press would be refused.
        "Button_PurchaseSoldier": ref("/Canvas/HUD/PanelPurchaseSoldiers/Button_PurchaseSoldier"),
        "PurchaseReadyTint": "#2e9e44", "PurchaseUnavailableTint": "#6b7280",
        "PanelBridgeInfo": ref("/Canvas/HUD/PanelBridgeInfo"),
        "Panel_Fight": ref("/Canvas/HUD/Panel_Fight"),
        "IMG_HatEnemy": ref("/Canvas/HUD/Panel_Fight/IMG_HatEnemy"),
        "ClothFighter_01": ref("/Canvas/HUD/Panel_Fight/ClothFighter_01"),
        "ClothFighter_02": ref("/Canvas/HUD/Panel_Fight/ClothFighter_02"),
        "VS_01": ref("/Canvas/HUD/Panel_Fight/VS_01"), "VS_02": ref("/Canvas/HUD/Panel_Fight/VS_02"),
        "Soldiers_IconFight_01": ref("/Canvas/HUD/Panel_Fight/ClothFighter_01/Soldiers_IconFight_01"),
        "Soldiers_IconFight_02": ref("/Canvas/HUD/Panel_Fight/ClothFighter_02/Soldiers_IconFight_02"),
        "Text_FightSoldiers_01": ref("/Canvas/HUD/Panel_Fight/Text_FightSoldiers_01"),
        "Text_FightSoldiers_02": ref("/Canvas/HUD/Panel_Fight/Text_FightSoldiers_02"),
        "Soldiers_Icon_Opponent": ref("/Canvas/HUD/Bar_EnemySoldiers/Icon_EnemySoldiers"),
        "Bar_EnemySoldiers": ref("/Canvas/HUD/Bar_EnemySoldiers"),
        "PanelYouWin": ref("/Canvas/HUD/PanelYouWin"), "PanelYouLose": ref("/Canvas/HUD/PanelYouLose"),
        "FX_Text": {"template": "FX_Text"}, "FX_IMGMoney": {"template": "FX_IMGMoney"},
        "CollectFX": {"template": "CollectFX"},
        "AS": ref("."),
    }
    for what, hint in (("Towers", "BuildMoreTowers"), ("Grounds", "BuyMoreGrounds"), ("Soldiers", "BuyMoreSoldiers")):
        line = "/Canvas/HUD/PanelBridgeInfo/Line_Bridge" + what + "/"
        fields["Text_Bridge" + what] = ref(line + "Text_Bridge" + what)
        fields["Progress_Bridge" + what] = ref(line + "Bar_Bridge" + what + "/Progress_Bridge" + what)
        fields[hint] = ref(line + hint)
    return fields


def ad_canvas():
    # The house ads' card over everything, the tutorial's canvas and the guide's marker included:
    # while it shows, the game stands still under it.
    frame = ((REF_W, REF_H), (0.5, 0.5))
    return {"name": "AdCanvas", "layer": 5, "components": [{"type": "Canvas", "SortOrder": 2}], "children": [
        hud_rect("Frame", frame, (0.5, 0.5), (0, 0), (REF_W, REF_H), children=[house_ad_panel(frame)])]}


def level_objects():
    return [canvas(), ad_canvas()]
