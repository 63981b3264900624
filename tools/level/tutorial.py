"""The tutorial of the first island and the guide marker: the tutorial director with its nine
step texts, its panel (dialogue, counter, pointing hand, valid button) on a canvas above the HUD,
and the guide that shows the marker template over the next goal."""
import math

from .common import ref
from .hud import REF_H, REF_W, hud_rect, label, picture, wide

# The tutorial plays for a new player on the default level; a run may switch it off
# (--tutorial off; scenario scripts play without it unless they say `tutorial on`).
ACTIVE = True

# One text a step, typed a character at a time; lines are broken by hand for the dialogue box.
TEXTS = {
    "Text_Stone": "See that shiny rock? That's stone.\nWalk into it to smash it into\nbricks - they stack on your back!",
    "Text_Market": "Nice haul! Carry your bricks to\nthe market stall and stand there:\nevery brick sells for one coin.",
    "Text_Ground": "Coins buy land! Stand on this plot\nand your coins pay for it. Short of\ncoins? Smash and sell more stone!",
    "Text_Tower": "It's yours! Stand on the site\nand your bricks go into it,\none by one, until a tower stands.",
    "Text_Soldier": "What a tower! Step onto the green\nspot in front of it to hire\nsoldiers, 100 coins each.",
    "Text_CapacityTower": "The flag shows how many soldiers\nthe tower holds. More towers,\nmore room for soldiers.",
    "Text_Bridge": "This bridge leads to the next\nisland. Meet its needs - towers,\nland, soldiers - then build it!",
    "Text_Prison": "Far over there stands a prison.\nConquer its island and the\nprisoners will work for you.",
    "Text_RewardModel": "A reward model! Knock it down\nwith the catapult and coins\nrain down on you.",
    # The plot step when the plot costs more than he has, and the soldier step's wait.
    "Text_GroundEarnMore": "This plot costs more than you have.\nSmash stones, sell the bricks, then\nstand on it: your coins pay for it.",
    "Text_SoldierAway": "Your first tower stands! Now walk\na few steps away from it to see\nwhat it is for.",
}


def view_offset(distance, pitch=42):
    """The camera's offset from a subject that keeps it in the middle of the view (the rig looks
    down at `pitch` degrees)."""
    p = math.radians(pitch)
    return [0, round(distance * math.sin(p), 2), round(-distance * math.cos(p), 2)]


OFFSETS = {
    "OffSet_Stone": view_offset(26), "OffSet_Market": view_offset(28), "OffSet_Ground": view_offset(28),
    "OffSet_Tower": view_offset(30), "OffSet_Soldier": view_offset(30), "OffSet_CapacityTower": view_offset(28),
    "OffSet_Bridge": view_offset(38), "OffSet_Prison": view_offset(44),
}

# The hand points up at the step's subject, which the camera puts in the middle of the screen;
# positions are the holder's, in reference units from the screen's centre, one a step.
HAND_POSITIONS = [[120, -60], [60, -210], [60, -200], [60, -170], [70, -250], [170, 40], [60, -220],
                  [60, -200], [60, -220]]
HAND_ANGLES = [[0, 0, 40], [0, 0, 10], [0, 0, 10], [0, 0, 10], [0, 0, 5], [0, 0, 10], [0, 0, 10], [0, 0, 10],
               [0, 0, 10]]

FRAME = ((REF_W, REF_H), (0.5, 0.5))


def panel():
    """The tutorial panel: a dialogue box at the bottom with the counter and the valid button,
    and the pointing hand above it."""
    box_size = (1000, 470)
    box = (box_size, (0.5, 0))
    button = ((380, 130), (0.5, 0.5))
    dialogue = hud_rect("PanelDialogue", ((10, 10), (0.5, 0)), (0.5, 0), (0, 0), box_size, pivot=(0.5, 0),
                        components=[picture(tint="#141f33eb", RaycastTarget=True)], children=[
        hud_rect("Title_Tutorial", box, (0, 1), (190, -55), (320, 70), components=[label("TUTORIAL", 44, "#ffd966")]),
        hud_rect("Valid_Text", box, (1, 1), (-110, -55), (180, 70), components=[label("1 / 9", 48, "#ffd966")]),
        hud_rect("Text_Dialogue", box, (0.5, 1), (0, -200), (920, 230),
                 components=[dict(label("", 52), Alignment=0)]),
        hud_rect("Valid_Button", box, (0.5, 0), (0, 85), (380, 130), active=False, components=[
            {"type": "Image", "Tint": "#2e9e44", "RaycastTarget": True},
            {"type": "Button", "Target": ref("/MainTutorial"), "Operation": "Valid"}],
            children=[hud_rect("Label_Valid", button, (0.5, 0.5), (0, 0), (380, 130), components=[label("OK!", 64)])]),
    ])
    # On a wide screen the hand and its places about the step's subject keep about the size they
    # have on a phone, clear of the price tags around the subject.
    hand = hud_rect("HandFrame", FRAME, (0.5, 0.5), (0, 0), (10, 10), components=[wide((0, 0), 0.6)], children=[
        hud_rect("Parent_Hand", ((10, 10), (0.5, 0.5)), (0.5, 0.5), (0, 0), (10, 10), children=[
            hud_rect("Hand", ((10, 10), (0.5, 0.5)), (0.5, 0.5), (0, 0), (150, 150), components=[picture("Hand")])])])
    # The box pops up from its holder's point (the tutorial tweens its scale); on a wide screen the
    # holder makes it smaller, so that it keeps below the step's subject in the middle and the hand.
    holder = hud_rect("DialogueHolder", FRAME, (0.5, 0), (0, 110), (10, 10), pivot=(0.5, 0),
                      components=[wide((0, 100), 0.7)], children=[dialogue])
    return hud_rect("PanelTutorial", FRAME, (0.5, 0.5), (0, 0), (REF_W, REF_H), active=False,
                    children=[hand, holder])


def tutorial_canvas():
    # Above the HUD; the marker under the panel, so that the dialogue stays readable over it.
    return {"name": "TutorialCanvas", "layer": 5, "components": [{"type": "Canvas", "SortOrder": 1}], "children": [
        hud_rect("Frame", FRAME, (0.5, 0.5), (0, 0), (REF_W, REF_H), children=[
            hud_rect("WayPoints", FRAME, (0.5, 0.5), (0, 0), (REF_W, REF_H)),
            panel()])]}


def director():
    base = "/TutorialCanvas/Frame/PanelTutorial/"
    fields = {
        "type": "MainTutorial", "ActiveTutorial": ACTIVE,
        "PanelTutorial": ref(base[:-1]), "PanelDialogue": ref(base + "DialogueHolder/PanelDialogue"),
        "Valid_Button": ref(base + "DialogueHolder/PanelDialogue/Valid_Button"),
        "Parent_Hand": ref(base + "HandFrame/Parent_Hand"), "Hand": ref(base + "HandFrame/Parent_Hand/Hand"),
        "PositionHand": HAND_POSITIONS, "RotationHand": HAND_ANGLES,
        "Text_Dialogue": ref(base + "DialogueHolder/PanelDialogue/Text_Dialogue"),
        "Valid_Text": ref(base + "DialogueHolder/PanelDialogue/Valid_Text"),
        # Seconds a character: a panel's three lines type in about two and a half seconds.
        "TimerWriteText": 0.025,
    }
    fields.update(TEXTS)
    fields.update(OFFSETS)
    # Switched on by the game once the run's switch is known, before the level starts.
    return {"name": "MainTutorial", "active": False, "components": [fields, {"type": "AudioSource"}]}


def guide():
    # The marker never shows over a panel: the tutorial's, a purchase, the bridge's needs, a war's,
    # the reward cards, a house advertisement.
    panels = ["/TutorialCanvas/Frame/PanelTutorial", "/Canvas/HUD/PanelPurchaseSoldiers", "/Canvas/HUD/PanelBridgeInfo",
              "/Canvas/HUD/Panel_Fight", "/Canvas/HUD/PanelYouWin", "/Canvas/HUD/PanelYouLose",
              "/Canvas/HUD/PanelRewardModel", "/AdCanvas/Frame/PanelHouseAd"]
    return {"name": "WayPoints", "components": [{
        "type": "WayPointGuide", "WayPoint": {"template": "WayPoint"}, "Canvas": ref("/TutorialCanvas/Frame/WayPoints"),
        "Panels": [ref(p) for p in panels]}]}


def marker():
    """The guide marker: a badge with the goal's icon; off the screen an arrow circles it toward the
    goal and the distance shows under it. Its frame (transparent) is as large as all of that, so the
    screen margins keep the arrow and the distance on the screen."""
    size = (380, 380)
    root = (size, (0.5, 0.5))
    badge = ((130, 150), (0.5, 0.5))
    return {"name": "WayPoint", "layer": 5, "components": [
        {"type": "RectTransform", "Size": list(size)},
        {"type": "WayPoint", "Default_WayPoint": ref("Frame"), "IMG_WayPoint": ref("Badge/Icon"),
         "WayPoint_Stone": "StoneIcon", "WayPoint_Market": "Coin", "WayPoint_Ground": "Land",
         "WayPoint_Tower": "Tower", "WayPoint_Bridge": "Brick", "WayPoint_Prison": "Prison",
         "WayPoint_RewardModel": "Diamond", "Invisible": ref("Invisible"), "Direction": ref("Invisible/Direction"),
         "TextDistance": ref("Invisible/TextDistance"), "OffSet": [0, 90], "DistanceRadius": 125,
         "Badge": ref("Badge")}],
        "children": [
            hud_rect("Frame", root, (0.5, 0.5), (0, 0), size, components=[picture(tint="#00000000")]),
            hud_rect("Badge", root, (0.5, 0.5), (0, 0), (130, 150), components=[picture("Marker")], children=[
                hud_rect("Icon", badge, (0.5, 0.5), (0, 12), (70, 70), components=[picture("StoneIcon")])]),
            hud_rect("Invisible", root, (0.5, 0.5), (0, 0), size, active=False, children=[
                hud_rect("Direction", root, (0.5, 0.5), (0, 0), (10, 10), children=[
                    hud_rect("Arrow", ((10, 10), (0.5, 0.5)), (0.5, 0.5), (0, 125), (96, 96),
                             components=[picture("Arrow")])]),
                hud_rect("TextDistance", root, (0.5, 0.5), (0, -125), (190, 70),
                         components=[picture(tint="#141f33d9"), label("0 m", 52, "#ffffff")])]),
        ]}


def templates():
    return [marker()]


def tracker():
    """The goal tracker: the next bridge's needs on the HUD and the guide marker on the next of them."""
    panel = "/Canvas/HUD/Panel_GoalTracker/"
    return {"name": "GoalTracker", "components": [{
        "type": "GoalTracker", "Panel": ref(panel[:-1]), "Text_GoalTowers": ref(panel + "Text_GoalTowers"),
        "Text_GoalGrounds": ref(panel + "Text_GoalGrounds"), "Text_GoalSoldiers": ref(panel + "Text_GoalSoldiers"),
        "Rival": ref(panel + "Rival_Goal"), "Text_GoalRival": ref(panel + "Rival_Goal/Text_GoalRival"),
        "Text_WinSummary": ref("/Canvas/HUD/PanelYouWin/Text_WinSummary"),
        "MetTint": "#59d959", "OpenTint": "#ffffff", "Interval": 0.25}]}


def level_objects():
    return [tutorial_canvas(), director(), guide(), tracker()]
