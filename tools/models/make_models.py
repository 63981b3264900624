#!/usr/bin/env python3
"""Writes the game's low-poly models into content/models/ (or the folder given), one OBJ each:

  python3 tools/models/make_models.py [OUT_DIR]     # default: content/models

Run it from the repository root after changing a model; its output is committed and never
edited by hand (the test `models.RegenerateMatchesTheCommittedFiles` makes them again in a
temporary folder and compares).

Conventions: y is up; the commanders face +z (the way they walk); signs face -z (toward the game
camera). A model that stands in for a scaled primitive (stones, rocks, planks, decks, bricks, the
tower roof, the antenna dish, the soldier's body, the water) fits the unit box, so its renderer's Size keeps
meaning its extent; the others are in world units around their object's origin, drawn with a Size
of [1, 1, 1]. Parts carry vertex colours that multiply the material's colour: a part meant to
take an owner's or a material's colour is white.
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from mesh import (Mesh, box, cylinder, hex_rgb, lathe, letters, normalized, placement, prism,  # noqa: E402
                  shade, sphere)

WHITE = (1.0, 1.0, 1.0)
SKIN = hex_rgb("#f0c8a0")
DARK = hex_rgb("#2b2b33")
BOOT = hex_rgb("#3a2a1e")
TROUSERS = hex_rgb("#46506a")
WOOD = hex_rgb("#b07a45")
WOOD_DARK = hex_rgb("#7a5230")
BRICK = hex_rgb("#c0603a")
CONCRETE = hex_rgb("#9aa0a6")
SANDBAG = hex_rgb("#c8b07a")
SAND = hex_rgb("#ead9a4")
WET_SAND = hex_rgb("#c9b27c")
IRON = hex_rgb("#5a5f66")
SIGN_BOARD = hex_rgb("#2f5d8a")
STONE_WALL = hex_rgb("#e6dcc8")


def noise(p, seed):
    """A fixed pseudo-random value in -1..1 for a point: the same input, the same bumps."""
    x = math.sin(p[0] * 12.9898 + p[1] * 78.233 + p[2] * 37.719 + seed * 4.581) * 43758.5453
    return (x - math.floor(x)) * 2 - 1


def bumpy(amount, seed):
    def fn(p):
        r = math.sqrt(p[0] ** 2 + p[1] ** 2 + p[2] ** 2)
        if r < 1e-9:
            return p
        k = 1 + amount * noise((round(p[0], 3), round(p[1], 3), round(p[2], 3)), seed)
        return (p[0] * k, p[1] * k, p[2] * k)
    return fn


def shaded(mesh, brightness):
    """A copy whose every face is white times brightness(the face's centre)."""
    out = Mesh()
    for a, b, c, _, _, _, k, uv in mesh.tris:
        col = shade(WHITE, brightness(tuple((a[i] + b[i] + c[i]) / 3 for i in range(3))))
        out.tris.append((a, b, c, col, col, col, k, uv))
    return out


def fit_unit_box(mesh):
    """Scales and moves a mesh so that it just fills -0.5..0.5 on every axis."""
    pts = [p for t in mesh.tris for p in t[:3]]
    lo = [min(p[i] for p in pts) for i in range(3)]
    hi = [max(p[i] for p in pts) for i in range(3)]
    centre = [(lo[i] + hi[i]) / 2 for i in range(3)]
    size = [hi[i] - lo[i] for i in range(3)]
    return mesh.transformed(lambda p: tuple((p[i] - centre[i]) / size[i] for i in range(3)))


# ============================== commanders ==============================
# A commander stands 2.2 high: legs from the hips (0.9) down, torso up to the shoulders (1.55),
# head around 1.9. The torso, arms and legs hang from their own objects so the walk and the
# swing can turn them (see LimbPose).

def commander_torso():
    """Around the torso object's origin (hips at 0.9 above the feet, origin at 1.0): owner-
    coloured through the skin picture, a dark belt."""
    profile = [(0.0, -0.12), (0.33, -0.12), (0.35, -0.02), (0.34, 0.06), (0.33, 0.1), (0.40, 0.32),
               (0.42, 0.45), (0.36, 0.56), (0.16, 0.62), (0.0, 0.62)]
    colours = [DARK, DARK, DARK, DARK, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE]
    body = lathe(profile, 10, WHITE, crease=60, colours=colours, phase=0.5).moved(scale=(1, 1, 0.78))
    # A buckle in front.
    body.merge(box((0.16, 0.1, 0.04), shade(WHITE, 0.9), (0, 0.03, 0.27), bevel=0.01))
    return body


def commander_head():
    """Around the head object's origin: a round head, eyes and a nose toward +z."""
    head = sphere(0.3, SKIN, rings=7, segments=12, squash=(1, 1.05, 0.95))
    for x in (-0.1, 0.1):
        head.merge(box((0.07, 0.1, 0.05), DARK, (x, 0.04, 0.27)))
    head.merge(sphere(0.05, shade(SKIN, 0.92), rings=3, segments=6, centre=(0, -0.04, 0.3)))
    # Ears.
    for x in (-0.3, 0.3):
        head.merge(sphere(0.06, shade(SKIN, 0.95), rings=3, segments=6, centre=(x, 0.0, 0.0), squash=(0.6, 1, 1)))
    return head


def commander_cap():
    """A cap with its peak toward +z, around the hat object's origin."""
    crown = lathe([(0.0, 0.0), (0.33, 0.0), (0.33, 0.08), (0.29, 0.18), (0.16, 0.25), (0.0, 0.26)], 12,
                  WHITE, crease=55)
    peak = prism([(-0.22, 0.18), (0.22, 0.18), (0.18, 0.5), (-0.18, 0.5)], 0.0, 0.04, WHITE)
    button = sphere(0.04, shade(WHITE, 1.3), rings=3, segments=6, centre=(0, 0.27, 0))
    return crown.merge(peak).merge(button)


def commander_arm():
    """From the shoulder (the origin) down: a sleeve in the owner's colour and a darker glove."""
    sleeve = lathe([(0.0, -0.52), (0.09, -0.52), (0.11, -0.3), (0.13, -0.05), (0.1, 0.02), (0.0, 0.02)], 8,
                   WHITE, crease=60)
    glove = sphere(0.11, shade(WHITE, 0.55), rings=4, segments=8, centre=(0, -0.6, 0.0))
    return sleeve.merge(glove)


def commander_leg():
    """From the hip (the origin) down: a trouser leg and a boot whose toe points +z."""
    leg = lathe([(0.0, -0.72), (0.12, -0.72), (0.14, -0.4), (0.15, 0.0), (0.0, 0.0)], 8, TROUSERS, crease=60)
    boot = box((0.22, 0.18, 0.36), BOOT, (0, -0.81, 0.06), bevel=0.05)
    return leg.merge(boot)


def hammer():
    """Held in the glove (the origin), its head forward along +z and up."""
    handle = cylinder(0.035, 0.75, 6, WOOD, base=-0.1).moved(rotate_x=90)
    head = box((0.16, 0.16, 0.32), IRON, (0, 0, 0), bevel=0.03).moved((0, 0.0, 0.66), rotate_x=90)
    return handle.merge(head.moved((0, 0, 0)))


def soldier_body():
    """A soldier's body and legs within the unit box (its Body's Size gives the extent): white,
    so the commander's look paints it, with a darker belt and boots."""
    torso = lathe([(0.0, 0.0), (0.2, 0.0), (0.22, 0.06), (0.21, 0.1), (0.25, 0.35), (0.22, 0.5), (0.1, 0.56),
                   (0.0, 0.56)], 10, WHITE, crease=60,
                  colours=[shade(WHITE, 0.35)] * 3 + [WHITE] * 5, phase=0.5).moved(scale=(1, 1, 0.8))
    body = torso
    for x in (-0.1, 0.1):
        body.merge(lathe([(0.0, -0.42), (0.08, -0.42), (0.09, -0.1), (0.1, 0.02), (0.0, 0.02)], 6, shade(WHITE, 0.8),
                         crease=60).moved((x, 0, 0)))
        body.merge(box((0.13, 0.1, 0.2), shade(WHITE, 0.3), (x, -0.45, 0.03), bevel=0.03))
    return fit_unit_box(body)


# ============================== stones and rocks ==============================

def stone():
    """A boulder within the unit box; near-white so the plain and the golden materials colour it."""
    s = sphere(0.5, WHITE, rings=6, segments=9, crease=70, jitter=bumpy(0.16, 3))
    # Faces a little lighter on top, darker at the foot, so the form reads from above.
    return fit_unit_box(shaded(s, lambda p: 0.82 + 0.18 * (p[1] + 0.5)))


def rock_piece():
    return fit_unit_box(sphere(0.5, WHITE, rings=3, segments=5, crease=30, jitter=bumpy(0.25, 7)))


# ============================== the market ==============================

def market_stall():
    """Around the stall object's origin (1.25 above the plot, 1.5 behind its centre): a wooden
    booth open toward the camera, a counter with bricks stacked on it."""
    m = Mesh()
    m.merge(box((5.0, 0.2, 3.0), WOOD_DARK, (0, -1.15, 0), bevel=0.04))          # floor
    m.merge(box((5.0, 2.3, 0.2), WOOD, (0, -0.05, 1.4), bevel=0.04))             # back wall
    for x in (-2.35, 2.35):
        m.merge(box((0.25, 2.5, 0.25), WOOD_DARK, (x, 0.0, -1.3), bevel=0.05))   # front posts
        m.merge(box((0.25, 2.5, 0.25), WOOD_DARK, (x, 0.0, 1.3), bevel=0.05))    # back posts
        m.merge(box((0.12, 1.2, 2.4), WOOD, (x, -0.6, 0.05), bevel=0.03))        # side boards
    m.merge(box((4.6, 1.0, 0.5), WOOD, (0, -0.7, -1.1), bevel=0.06))             # counter
    m.merge(box((4.8, 0.12, 0.7), WOOD_DARK, (0, -0.14, -1.1), bevel=0.03))      # counter top
    # Planks on the counter's front.
    for k in range(5):
        m.merge(box((0.86, 0.9, 0.04), shade(WOOD, 0.9 + 0.05 * (k % 2)), (-1.84 + 0.92 * k, -0.7, -1.37)))
    # Bricks on the counter, in two stacks.
    for sx in (-1.2, 1.2):
        for level in range(3):
            for j in range(2 - (level == 2)):
                x = sx - 0.22 + 0.44 * j + (0.22 if level == 2 else 0)
                m.merge(box((0.4, 0.18, 0.26), shade(BRICK, 0.9 + 0.1 * ((j + level) % 2)),
                            (x, -0.0 + 0.19 * level, -1.1), bevel=0.02))
    # A shelf of bricks on the back wall.
    m.merge(box((3.6, 0.1, 0.4), WOOD_DARK, (0, 0.3, 1.15)))
    for k in range(7):
        m.merge(box((0.4, 0.18, 0.26), shade(BRICK, 0.85 + 0.05 * (k % 3)), (-1.5 + 0.5 * k, 0.45, 1.15), bevel=0.02))
    return m


def market_awning():
    """Around the roof object's origin (2.65 above the plot): a striped awning sloping down
    toward the camera; white and shaded stripes so the owner's colour paints it."""
    m = Mesh()
    stripes = 8
    w = 6.0 / stripes
    for k in range(stripes):
        col = WHITE if k % 2 == 0 else shade(WHITE, 0.7)
        x0 = -3.0 + k * w
        # The slope: back edge high (z = 2, y = 0.35), front edge low (z = -2, y = -0.25).
        m.merge(prism([(x0, -2.0), (x0 + w, -2.0), (x0 + w, 2.0), (x0, 2.0)], 0, 0.12, col)
                .transformed(lambda p: (p[0], p[1] + 0.05 + 0.15 * p[2], p[2])))
        # The scalloped valance along the front.
        m.merge(box((w - 0.04, 0.35, 0.06), col, (x0 + w / 2, -0.45, -2.0), bevel=0.02))
    return m


def market_sign():
    """A board over the stall, facing the camera: WE BUY / BRICKS, with a brick and a coin."""
    m = Mesh()
    m.merge(box((4.6, 1.9, 0.14), SIGN_BOARD, (0, 0, 0), bevel=0.05))
    m.merge(box((4.8, 0.12, 0.2), WOOD_DARK, (0, 1.0, 0), bevel=0.03))
    m.merge(box((4.8, 0.12, 0.2), WOOD_DARK, (0, -1.0, 0), bevel=0.03))
    m.merge(letters("WE BUY", 0.075, 0.06, WHITE, (0.35, 0.45, -0.07)))
    m.merge(letters("BRICKS", 0.1, 0.06, hex_rgb("#ffd34d"), (0.35, -0.42, -0.07)))
    # A brick on the left.
    m.merge(box((0.8, 0.36, 0.2), BRICK, (-1.75, 0.0, -0.12), bevel=0.04))
    for x in (-1.95, -1.55):
        m.merge(box((0.02, 0.36, 0.02), shade(BRICK, 0.6), (x, 0.0, -0.23)))
    # Posts that carry it.
    for x in (-2.0, 2.0):
        m.merge(box((0.16, 1.2, 0.16), WOOD_DARK, (x, -1.5, 0.1), bevel=0.03))
    return m


def cart():
    """Around the cart object's origin (0.25 above the plot): a barrow with two wheels and bricks."""
    m = Mesh()
    m.merge(box((2.0, 0.12, 1.4), WOOD_DARK, (0, -0.05, 0), bevel=0.03))
    for z in (-0.66, 0.66):
        m.merge(box((2.0, 0.4, 0.08), WOOD, (0, 0.2, z), bevel=0.02))
    for x in (-0.96, 0.96):
        m.merge(box((0.08, 0.4, 1.4), WOOD, (x, 0.2, 0), bevel=0.02))
    for x in (-0.6, 0.6):
        for z in (-0.75, 0.75):
            wheel = cylinder(0.24, 0.1, 10, DARK, base=-0.05).moved(rotate_x=90)
            m.merge(wheel.moved((x, -0.12, z)))
    for k in range(4):
        m.merge(box((0.4, 0.18, 0.26), shade(BRICK, 0.9 + 0.05 * (k % 2)), (-0.6 + 0.4 * k, 0.1, 0.1 * (k % 2)),
                    bevel=0.02))
    return m


def coin():
    """The market's logo: a coin of diameter 1 and thickness 0.2 about y, with a raised rim."""
    return lathe([(0.0, -0.1), (0.5, -0.1), (0.5, 0.1), (0.42, 0.1), (0.4, 0.06), (0.0, 0.06)], 14, WHITE,
                 crease=50)


# ============================== the bunker ==============================

def bunker_shell():
    """Around the bunker object's origin (1 above the plot): a low concrete blockhouse behind
    sandbags, its door toward the camera."""
    m = Mesh()
    m.merge(box((3.6, 1.5, 3.4), CONCRETE, (0, -0.25, 0.1), bevel=0.18))
    m.merge(box((4.0, 0.35, 3.8), shade(CONCRETE, 0.9), (0, 0.6, 0.1), bevel=0.12))  # roof slab
    m.merge(box((1.0, 1.1, 0.12), DARK, (0, -0.45, -1.62)))                           # door
    for x in (-1.2, 1.2):
        m.merge(box((0.7, 0.16, 0.1), DARK, (x, 0.12, -1.62)))                        # slits
    # Sandbags in two rows around the front corners.
    for row in range(2):
        for k in range(5):
            x = -2.0 + k * 0.95 + 0.45 * row
            if -0.7 < x < 0.7:
                continue  # the way in
            bag = sphere(0.5, shade(SANDBAG, 0.92 + 0.08 * ((k + row) % 2)), rings=3, segments=8, crease=70,
                         squash=(0.95, 0.32, 0.6))
            m.merge(bag.moved((x, -0.85 + 0.3 * row, -2.05)))
    return m


def bunker_trim():
    """The bunker's part in the owner's colour (the bunker object's own renderer, which the plot
    paints): a band round the roof and a flag on a pole."""
    m = Mesh()
    m.merge(box((4.08, 0.12, 3.88), WHITE, (0, 0.43, 0.1)))
    m.merge(cylinder(0.05, 1.8, 6, shade(WHITE, 0.5), base=0.75).moved((1.6, 0, 1.5)))
    m.merge(box((0.9, 0.55, 0.04), WHITE, (2.07, 2.25, 1.5)))
    return m


# ============================== towers ==============================

def tower_keep():
    """Around the keep object's origin (its middle; 3.2 wide and 3.6 high): a round stone keep
    whose courses alternate in shade."""
    courses = 9
    h = 3.6
    m = Mesh()
    for k in range(courses):
        y0 = -h / 2 + k * h / courses
        col = shade(WHITE, 0.9 + 0.1 * (k % 2))
        ring = lathe([(1.6, y0), (1.6, y0 + h / courses)], 12, col, crease=50, phase=0.5 * (k % 2))
        m.merge(ring)
    m.merge(lathe([(0.0, h / 2), (1.6, h / 2)][::-1], 12, WHITE, crease=50))
    # A plinth.
    m.merge(lathe([(1.78, -h / 2), (1.78, -h / 2 + 0.3), (1.6, -h / 2 + 0.4)], 12, shade(WHITE, 0.8), crease=50))
    return m


def tower_roof():
    """A pointed roof with a small overhang, within the unit box (base at -0.5, apex at +0.5)."""
    r = lathe([(0.0, -0.5), (0.5, -0.5), (0.5, -0.42), (0.42, -0.38), (0.0, 0.5)], 10, WHITE, crease=35)
    return r


# ============================== bridges and plot props ==============================

def plank():
    """A bridge plank within the unit box, its edges bevelled and its grain in two shades."""
    return shaded(box((1.0, 1.0, 1.0), WHITE, bevel=0.12), lambda p: 0.9 + 0.1 * math.cos(p[2] * 9))


def deck():
    """A bridge deck within the unit box: planks across it (along z), side by side along x with
    narrow gaps, in two shades."""
    m = Mesh()
    n = 16
    for k in range(n):
        x0 = -0.5 + k / n
        m.merge(box((1.0 / n - 0.006, 1.0, 1.0), shade(WHITE, 0.88 + 0.12 * (k % 2)), (x0 + 0.5 / n, 0, 0)))
    return m


def brick():
    """A brick within the unit box, its edges bevelled and its top a little lighter."""
    return shaded(box((1.0, 1.0, 1.0), WHITE, bevel=0.1), lambda p: 0.9 + 0.1 * (p[1] + 0.5))


def sign_post():
    """The for-sale sign of a plot, around its object's origin (the middle of a 1.6 high post):
    a post and a small board with a dollar sign facing the camera; in the material's colour."""
    m = Mesh()
    m.merge(box((0.16, 1.6, 0.16), WHITE, (0, 0, 0), bevel=0.03))
    m.merge(box((0.9, 0.62, 0.08), shade(WHITE, 1.1), (0.0, 0.5, -0.12), bevel=0.03))
    m.merge(letters("$", 0.07, 0.04, shade(WHITE, 0.45), (0.0, 0.5, -0.16)))
    return m


def tile():
    """A plot's floor (7.8 by 0.5), its top edges rounded off."""
    return box((7.8, 0.5, 7.8), WHITE, bevel=0.14)


def antenna_mast():
    """A normal plot's antenna mast, around its object's origin (the middle of a 3 high mast):
    a tapering lattice of three legs with rungs."""
    m = Mesh()
    legs = [(math.cos(a), math.sin(a)) for a in (math.radians(90), math.radians(210), math.radians(330))]
    bottom, top, h = 0.42, 0.12, 3.0
    for cx, cz in legs:
        leg = cylinder(0.035, h, 5, WHITE, base=-h / 2)
        m.merge(leg.transformed(lambda p, cx=cx, cz=cz: (
            p[0] + cx * (bottom + (top - bottom) * (p[1] + h / 2) / h),
            p[1],
            p[2] + cz * (bottom + (top - bottom) * (p[1] + h / 2) / h))))
    for k in range(5):
        y = -h / 2 + 0.3 + k * 0.62
        r = bottom + (top - bottom) * (y + h / 2) / h
        m.merge(lathe([(r + 0.02, y - 0.025), (r + 0.02, y + 0.025)], 3, shade(WHITE, 0.8), crease=20, phase=0.25))
        m.merge(lathe([(r - 0.01, y + 0.025), (r - 0.01, y - 0.025)], 3, shade(WHITE, 0.8), crease=20, phase=0.25))
    m.merge(sphere(0.08, hex_rgb("#ff4030"), rings=3, segments=6, centre=(0, h / 2 + 0.05, 0)))
    return m


def antenna_dish():
    """The dish on a mast within the unit box: a shallow bowl opening upward with a feed arm."""
    outer = lathe([(0.0, -0.5), (0.2, -0.45), (0.4, -0.25), (0.5, 0.05)], 12, WHITE, crease=60)
    inner = lathe([(0.47, 0.05), (0.37, -0.22), (0.18, -0.4), (0.0, -0.44)], 12, shade(WHITE, 0.85), crease=60)
    rim = lathe([(0.5, 0.05), (0.47, 0.05)], 12, WHITE, crease=60)
    feed = cylinder(0.025, 0.7, 4, shade(WHITE, 0.6), base=-0.42)
    tip = sphere(0.06, shade(WHITE, 0.6), rings=3, segments=6, centre=(0, 0.3, 0))
    return outer.merge(inner).merge(rim).merge(feed).merge(tip)


def prison():
    """Around the cell object's origin (its middle; 5 wide, 3 high): a stone lock-up with a
    barred front toward the camera and a flat roof."""
    m = Mesh()
    m.merge(box((5.0, 0.3, 5.0), shade(WHITE, 0.75), (0, -1.35, 0), bevel=0.06))
    m.merge(box((4.6, 2.6, 0.35), WHITE, (0, 0.0, 2.1), bevel=0.08))           # back wall
    for x in (-2.12, 2.12):
        m.merge(box((0.35, 2.6, 4.6), WHITE, (x, 0.0, 0.0), bevel=0.08))        # side walls
    m.merge(box((5.0, 0.35, 5.0), shade(WHITE, 0.85), (0, 1.45, 0), bevel=0.08))  # roof
    m.merge(box((4.6, 0.25, 0.3), shade(WHITE, 0.7), (0, 1.15, -2.15), bevel=0.04))
    m.merge(box((4.6, 0.25, 0.3), shade(WHITE, 0.7), (0, -1.1, -2.15), bevel=0.04))
    # The bars either side of the doorway; the door (prison_door) closes the middle.
    for k in (0, 1, 2, 6, 7, 8):
        m.merge(cylinder(0.06, 2.2, 6, IRON, base=-1.1).moved((-1.9 + k * 0.475, 0, -2.15)))
    return m


def prison_door():
    """Around the gate's middle (1.9 wide, in the prison's doorway): four bars in an iron frame, a
    lock on the right."""
    m = Mesh()
    for y in (-1.0, 1.0):
        m.merge(box((1.9, 0.14, 0.12), IRON, (0, y, 0), bevel=0.03))
    for x in (-0.9, 0.9):
        m.merge(box((0.12, 2.1, 0.12), IRON, (x, 0, 0), bevel=0.03))
    for k in range(4):
        m.merge(cylinder(0.05, 2.0, 6, IRON, base=-1.0).moved((-0.71 + k * 0.475, 0, 0)))
    m.merge(box((0.22, 0.3, 0.2), shade(WHITE, 0.6), (0.75, 0.05, -0.08), bevel=0.03))
    return m


def reward():
    """Around the sculpture object's origin (its middle; 3 high): a pedestal carrying a large cut
    gem."""
    m = Mesh()
    m.merge(box((2.4, 0.4, 2.4), shade(WHITE, 0.55), (0, -1.3, 0), bevel=0.08))
    m.merge(box((1.6, 0.8, 1.6), shade(WHITE, 0.7), (0, -0.7, 0), bevel=0.08))
    gem = lathe([(0.0, -0.3), (0.8, 0.45), (0.55, 0.95), (0.0, 1.0)], 8, WHITE, crease=20)
    m.merge(gem.moved((0, -0.05, 0)))
    return m


def brick_table():
    """Around the table object's origin (its middle; 4 by 2 and 1 high): a workbench with bricks
    stacked on it."""
    m = Mesh()
    m.merge(box((4.0, 0.16, 2.0), WOOD, (0, 0.42, 0), bevel=0.04))
    for x in (-1.8, 1.8):
        for z in (-0.8, 0.8):
            m.merge(box((0.16, 0.84, 0.16), WOOD_DARK, (x, -0.08, z), bevel=0.03))
    m.merge(box((3.7, 0.08, 1.7), WOOD_DARK, (0, -0.3, 0)))
    # Its bricks are its places (the table shows them from its stock); a few spare ones lie on
    # the shelf below.
    for j, x in enumerate((-1.3, -0.85, 1.1)):
        m.merge(box((0.4, 0.18, 0.26), shade(BRICK, 0.88 + 0.06 * (j % 2)), (x, -0.17, 0.2 * (j % 2)), bevel=0.02))
    return m


# ============================== water and shore ==============================

def water():
    """The sea: the unit box with its top cut into a grid, so the swell can lift it."""
    m = Mesh()
    nx, nz = 72, 40
    for i in range(nx):
        for k in range(nz):
            x0, x1 = -0.5 + i / nx, -0.5 + (i + 1) / nx
            z0, z1 = -0.5 + k / nz, -0.5 + (k + 1) / nz
            m.quad((x0, 0.5, z1), (x1, 0.5, z1), (x1, 0.5, z0), (x0, 0.5, z0), WHITE, crease=5)
    bottom = box((1, 1, 1), WHITE, crease=5)
    for t in bottom.tris:
        n = normalized(cross_tri(t))
        if n[1] < 0.5:  # every side but the top
            m.tris.append(t)
    return m


def cross_tri(t):
    a, b, c = t[0], t[1], t[2]
    u = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
    v = (c[0] - a[0], c[1] - a[1], c[2] - a[2])
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def rounded_square(half, radius, per_corner=4):
    """Points (x, z) of a square with rounded corners, from +x toward +z and round."""
    pts = []
    for corner, (cx, cz, a0) in enumerate([(1, 1, 0), (-1, 1, 90), (-1, -1, 180), (1, -1, 270)]):
        for k in range(per_corner + 1):
            a = math.radians(a0 + 90 * k / per_corner)
            pts.append((cx * (half - radius) + radius * math.cos(a), cz * (half - radius) + radius * math.sin(a)))
    return pts


def ring(inner, outer, y_in, y_out, colours, uv=False):
    """The band between two closed outlines of equal length, made by rounded_square, facing up; with uv, v runs from 0 on the inner outline to 1 on the outer."""
    m = Mesh()
    n = len(inner)
    for i in range(n):
        j = (i + 1) % n
        a, b = (inner[i][0], y_in, inner[i][1]), (inner[j][0], y_in, inner[j][1])
        c, d = (outer[j][0], y_out, outer[j][1]), (outer[i][0], y_out, outer[i][1])
        m.tri(a, b, c, colours[0], 30, (colours[0], colours[0], colours[1]), ((0, 0), (0, 0), (0, 1)) if uv else None)
        m.tri(a, c, d, colours[0], 30, (colours[0], colours[1], colours[1]), ((0, 0), (0, 1), (0, 1)) if uv else None)
    return m


ISLAND_HALF = 20.0  # five plots of 8 around the island's centre


def shore():
    """The beach round an island (around the island's root, the middle of its centre plot): sand
    from under the plots' edges down into the sea, a few pebbles on it."""
    h = ISLAND_HALF
    outlines = [(rounded_square(h - 0.4, 2.0), -0.3), (rounded_square(h + 1.2, 3.0), -0.75),
                (rounded_square(h + 2.8, 4.0), -1.25), (rounded_square(h + 4.6, 5.0), -1.9)]
    cols = [SAND, SAND, WET_SAND, shade(WET_SAND, 0.8)]
    m = Mesh()
    for k in range(len(outlines) - 1):
        (a, ya), (b, yb) = outlines[k], outlines[k + 1]
        m.merge(ring(a, b, ya, yb, (cols[k], cols[k + 1])))
    for k in range(14):
        a = 2 * math.pi * k / 14 + 0.3
        r = h + 1.0 + 0.5 * noise((k, 1, 2), 5)
        x, z = r * math.cos(a), r * math.sin(a)
        x, z = max(-h - 1.2, min(h + 1.2, x)), max(-h - 1.2, min(h + 1.2, z))
        pebble = sphere(0.3 + 0.15 * noise((k, 3, 4), 6), shade(CONCRETE, 0.85), rings=3, segments=6, crease=30,
                        jitter=bumpy(0.2, k), squash=(1.2, 0.6, 1.0))
        m.merge(pebble.moved((x, -0.7, z), rotate_y=37 * k))
    return m


def surf():
    """The foam round an island, just over the sea (whose top is 1.1 below the island's root): v runs
    from the beach (0) out to sea (1), for the foam's bands."""
    h = ISLAND_HALF
    return ring(rounded_square(h + 2.4, 3.8), rounded_square(h + 6.0, 6.5), -1.04, -1.05, (WHITE, WHITE), uv=True)


# ============================== revenge vehicles ==============================
# Around each object's origin on the ground, facing +z (the way they drive); parts meant to take
# the owner's colour are white. The deck of a bridge is 3 wide: nothing here is wider than 2.3.
OLIVE_DARK = hex_rgb("#3c4030")
GLASS = hex_rgb("#5a7a90")
RED = hex_rgb("#d63a2f")


def along_z(mesh):
    """A lathe about y laid along +z."""
    return mesh.moved(rotate_x=90)


def tank_hull():
    """The tank's hull on its tracks, 2.3 wide and 2.8 long; the turret sits on it at 1.0."""
    m = Mesh()
    m.merge(box((1.7, 0.55, 2.5), WHITE, (0, 0.62, 0), bevel=0.06))
    m.merge(box((1.5, 0.12, 1.9), shade(WHITE, 0.85), (0, 0.95, -0.1), bevel=0.03))
    for x in (-0.95, 0.95):
        m.merge(box((0.4, 0.55, 2.8), DARK, (x, 0.32, 0), bevel=0.08))
        for k in range(5):
            wheel = cylinder(0.22, 0.42, 10, IRON, base=-0.21).moved(rotate_z=-90)
            m.merge(wheel.moved((x, 0.26, -1.1 + 0.55 * k)))
    return m


def tank_turret():
    """The turret about its pivot, its gun along +z."""
    m = Mesh()
    m.merge(box((1.1, 0.45, 1.2), WHITE, (0, 0.22, -0.05), bevel=0.08))
    m.merge(box((0.5, 0.16, 0.4), shade(WHITE, 0.8), (-0.2, 0.52, -0.25), bevel=0.04))
    m.merge(along_z(cylinder(0.1, 1.5, 10, IRON, base=0.45)).moved((0, 0.25, 0)))
    m.merge(along_z(cylinder(0.14, 0.2, 10, DARK, base=1.85)).moved((0, 0.25, 0)))
    return m


def jeep_body():
    """The jeep without its wheels: bonnet, open cabin with two seats, a roll bar."""
    m = Mesh()
    m.merge(box((1.6, 0.45, 2.6), WHITE, (0, 0.7, 0), bevel=0.06))
    m.merge(box((1.5, 0.2, 0.9), shade(WHITE, 0.9), (0, 1.0, 0.8), bevel=0.05))
    m.merge(box((1.5, 0.5, 0.06), GLASS, (0, 1.3, 0.32)))
    for x in (-0.4, 0.4):
        m.merge(box((0.5, 0.15, 0.5), DARK, (x, 0.98, -0.25), bevel=0.03))
        m.merge(box((0.5, 0.5, 0.12), DARK, (x, 1.2, -0.5), bevel=0.03))
    for x in (-0.72, 0.72):
        m.merge(box((0.08, 0.7, 0.08), DARK, (x, 1.25, -0.8)))
    m.merge(box((1.52, 0.08, 0.08), DARK, (0, 1.6, -0.8)))
    m.merge(box((0.6, 0.12, 0.06), hex_rgb("#ffe9a0"), (0, 0.85, 1.31)))
    return m


def jeep_wheel():
    """A wheel about its axle (x), tyre and hub."""
    m = cylinder(0.36, 0.3, 12, DARK, base=-0.15).moved(rotate_z=-90)
    m.merge(cylinder(0.18, 0.32, 8, IRON, base=-0.16).moved(rotate_z=-90))
    return m


def cannon_carriage():
    """The gun carriage: its trail to the back, where its rival pushes, and the axle."""
    m = Mesh()
    m.merge(box((0.9, 0.3, 0.8), WHITE, (0, 0.75, 0.1), bevel=0.05))
    for x in (-0.3, 0.3):
        m.merge(box((0.14, 0.18, 1.6), shade(WHITE, 0.85), (x, 0.45, -0.75), bevel=0.03).moved(rotate_x=0))
    m.merge(box((1.5, 0.12, 0.12), IRON, (0, 0.55, 0.1)))
    m.merge(box((0.7, 0.08, 0.12), WOOD_DARK, (0, 0.62, -1.45)))
    return m


def cannon_barrel():
    """The barrel about its trunnions, along +z."""
    m = along_z(lathe([(0.0, -0.55), (0.26, -0.55), (0.3, -0.4), (0.22, -0.2), (0.17, 1.3), (0.21, 1.4),
                       (0.21, 1.5), (0.0, 1.5)], 12, IRON, crease=50))
    m.merge(box((0.7, 0.12, 0.12), DARK, (0, 0, 0)))
    return m


def cannon_wheel():
    """A spoked wooden wheel about its axle (x)."""
    m = Mesh()
    rim = lathe([(0.5, -0.06), (0.56, -0.06), (0.56, 0.06), (0.5, 0.06)], 16, WOOD_DARK, crease=50)
    m.merge(rim.moved(rotate_z=-90))
    m.merge(cylinder(0.1, 0.2, 8, IRON, base=-0.1).moved(rotate_z=-90))
    for k in range(6):
        m.merge(box((0.05, 0.95, 0.07), WOOD, (0, 0, 0)).moved(rotate_x=30 * k))
    return m


def fighter():
    """The rival's fighter aircraft about its centre, nose along +z, 4.4 across the wings."""
    m = Mesh()
    m.merge(along_z(lathe([(0.0, -2.2), (0.3, -2.1), (0.42, -1.2), (0.45, 0.6), (0.3, 1.6), (0.0, 2.3)], 12,
                          WHITE, crease=60)))
    m.merge(sphere(0.32, GLASS, centre=(0, 0.32, 0.9), squash=(0.8, 0.7, 1.6)))
    m.merge(prism([(-2.2, -0.6), (2.2, -0.6), (0.4, 0.9), (-0.4, 0.9)], -0.05, 0.06, shade(WHITE, 0.9)))
    m.merge(prism([(-1.0, -2.2), (1.0, -2.2), (0.2, -1.5), (-0.2, -1.5)], 0.0, 0.06, shade(WHITE, 0.9)))
    fin = prism([(-0.06, -2.2), (0.06, -2.2), (0.06, -1.4), (-0.06, -1.4)], 0.0, 1.0, shade(WHITE, 0.8))
    m.merge(fin.transformed(lambda p: (p[0], p[1], p[2] + 0.45 * p[1])))
    for x in (-1.4, 1.4):
        m.merge(along_z(cylinder(0.07, 0.8, 6, RED, base=-0.4)).moved((x, -0.14, 0.0)))
    m.merge(along_z(cylinder(0.2, 0.2, 10, DARK, base=-2.35)))
    return m


def missile():
    """A missile 1 long along +z: red nose, pale body, dark fins."""
    m = along_z(lathe([(0.0, -0.5), (0.09, -0.5), (0.09, 0.25), (0.0, 0.5)], 8, hex_rgb("#e8e8e0"), crease=60))
    m.merge(along_z(lathe([(0.085, 0.24), (0.09, 0.25), (0.0, 0.5), (0.0, 0.24)], 8, RED, crease=60)))
    for k in range(4):
        m.merge(box((0.02, 0.34, 0.22), DARK, (0, 0, -0.38)).moved(rotate_z=45 + 90 * k))
    return m


def land_mine():
    """A flat round mine with a raised cap; its light is a separate object."""
    m = lathe([(0.0, 0.0), (0.42, 0.0), (0.45, 0.06), (0.4, 0.14), (0.16, 0.16), (0.12, 0.22), (0.0, 0.22)], 14,
              OLIVE_DARK, crease=50)
    for k in range(6):
        m.merge(box((0.08, 0.05, 0.08), IRON, (0.3, 0.15, 0)).moved(rotate_y=60 * k))
    return m


MODELS = {
    "Commander_Torso": commander_torso,
    "Commander_Head": commander_head,
    "Commander_Cap": commander_cap,
    "Commander_Arm": commander_arm,
    "Commander_Leg": commander_leg,
    "Hammer": hammer,
    "Soldier_Body": soldier_body,
    "Stone": stone,
    "RockPiece": rock_piece,
    "Market_Stall": market_stall,
    "Market_Awning": market_awning,
    "Market_Sign": market_sign,
    "Cart": cart,
    "Coin": coin,
    "Bunker_Shell": bunker_shell,
    "Bunker_Trim": bunker_trim,
    "Tower_Keep": tower_keep,
    "Tower_Roof": tower_roof,
    "Antenna_Mast": antenna_mast,
    "Antenna_Dish": antenna_dish,
    "Prison": prison,
    "Prison_Door": prison_door,
    "Reward": reward,
    "Brick_Table": brick_table,
    "Plank": plank,
    "Deck": deck,
    "Brick": brick,
    "SignPost": sign_post,
    "Tile": tile,
    "Water": water,
    "Shore": shore,
    "Surf": surf,
    "Tank_Hull": tank_hull,
    "Tank_Turret": tank_turret,
    "Jeep_Body": jeep_body,
    "Jeep_Wheel": jeep_wheel,
    "Cannon_Carriage": cannon_carriage,
    "Cannon_Barrel": cannon_barrel,
    "Cannon_Wheel": cannon_wheel,
    "Fighter": fighter,
    "Missile": missile,
    "Land_Mine": land_mine,
}


# ============================== escape craft and the player's answers ==============================
# The rival's helicopter in parts that fly apart at the hit (each part a model of its own about the
# helicopter's origin, so that put together they make the whole craft), and the player's missile
# launcher with its rack. White parts take the owner's colour.


def heli_cabin():
    """The helicopter's cabin about its centre, nose along +z, 3.4 long; the glass in front."""
    m = along_z(lathe([(0.0, -1.5), (0.55, -1.3), (0.85, -0.5), (0.9, 0.4), (0.7, 1.2), (0.0, 1.7)], 10,
                      WHITE, crease=55)).moved((0, 1.6, 0.2))
    m.merge(sphere(0.6, GLASS, centre=(0, 1.85, 1.05), squash=(1.0, 0.75, 1.0)))
    m.merge(cylinder(0.12, 0.35, 6, DARK, base=2.4))
    return m


def heli_tail():
    """Its tail boom along -z with the fin and the small rotor."""
    m = along_z(cylinder(0.28, 3.6, 8, WHITE, base=-5.0, top_radius=0.14)).moved((0, 1.85, 0))
    m.merge(prism([(-0.05, -5.1), (0.05, -5.1), (0.05, -4.4), (-0.05, -4.4)], 1.8, 3.0, shade(WHITE, 0.85)))
    m.merge(box((0.06, 0.9, 0.12), DARK, (0.22, 2.4, -4.9)))
    return m


def heli_rotor():
    """The main rotor: two blades across, 7 wide, on its hub."""
    m = cylinder(0.22, 0.2, 8, DARK, base=2.75)
    for k in range(2):
        m.merge(box((7.0, 0.05, 0.32), DARK, (0, 2.85, 0)).moved(rotate_y=90 * k))
    return m


def heli_skids():
    """Its two landing skids on their struts."""
    m = Mesh()
    for x in (-0.75, 0.75):
        m.merge(along_z(cylinder(0.07, 2.8, 6, IRON, base=-1.4)).moved((x, 0.1, 0.1)))
        for z in (-0.7, 0.8):
            m.merge(box((0.08, 0.8, 0.08), IRON, (x * 0.85, 0.5, z)))
    return m


def launcher_chassis():
    """The missile launcher's truck, nose along +z, 2 wide and 3.6 long, on six wheels."""
    m = Mesh()
    m.merge(box((1.9, 0.5, 3.6), WHITE, (0, 0.75, 0), bevel=0.05))
    m.merge(box((1.8, 0.9, 1.0), WHITE, (0, 1.4, 1.25), bevel=0.06))
    m.merge(box((1.6, 0.4, 0.05), GLASS, (0, 1.6, 1.76)))
    m.merge(box((0.5, 0.5, 0.5), OLIVE_DARK, (0, 1.2, -0.9)))
    for x in (-0.95, 0.95):
        for z in (-1.2, 0.0, 1.2):
            m.merge(cylinder(0.42, 0.3, 10, DARK, base=-0.15).moved((x, 0.42, z), rotate_z=90))
    return m


def launcher_rack():
    """The rack that tilts up, hinged at its back end: four tubes along +z, 3 long."""
    m = Mesh()
    m.merge(box((1.5, 0.12, 3.0), shade(WHITE, 0.8), (0, 0, 1.4)))
    for x in (-0.5, 0.5):
        for y in (0.2, 0.5):
            m.merge(along_z(cylinder(0.16, 2.8, 8, WHITE, base=0.0)).moved((x, y, 0.0)))
            m.merge(along_z(cylinder(0.1, 0.05, 8, RED, base=2.8)).moved((x, y, 0.0)))
    return m


MODELS.update({
    "Heli_Cabin": heli_cabin,
    "Heli_Tail": heli_tail,
    "Heli_Rotor": heli_rotor,
    "Heli_Skids": heli_skids,
    "Launcher_Chassis": launcher_chassis,
    "Launcher_Rack": launcher_rack,
})


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join("content", "models")
    os.makedirs(out, exist_ok=True)
    for name, make in MODELS.items():
        text = make().obj("%s: %s" % (name, (make.__doc__ or "").strip().split("\n")[0]))
        with open(os.path.join(out, name + ".obj"), "w", newline="\n") as f:
            f.write(text)


# ---------------------------------------------------------------- watercraft
# The escapes by water: the rival's jetski and boat, and the player's boat that hunts the boat.
# Their white parts take their owner's colour; each faces +z, the way it runs.


def jetski_hull():
    """The jetski about its keel, bow along +z, 2.6 long: hull, seat and handlebar."""
    m = prism([(-0.45, -1.2), (0.45, -1.2), (0.5, 0.5), (0.0, 1.4), (-0.5, 0.5)], 0.0, 0.4, WHITE)
    m.merge(prism([(-0.38, -1.1), (0.38, -1.1), (0.4, 0.4), (0.0, 1.1), (-0.4, 0.4)], 0.4, 0.5,
                  shade(WHITE, 0.85)))
    m.merge(box((0.36, 0.22, 1.0), DARK, (0, 0.6, -0.45), bevel=0.05))
    m.merge(box((0.3, 0.35, 0.3), shade(WHITE, 0.9), (0, 0.65, 0.35), bevel=0.04))
    m.merge(box((0.9, 0.06, 0.06), DARK, (0, 0.9, 0.4)))
    m.merge(box((0.5, 0.12, 0.2), GLASS, (0, 0.82, 0.55)))
    return m


def boat_hull():
    """A motor boat about its keel, bow along +z, 5.2 long: hull, deck, cabin and windscreen."""
    m = prism([(-1.0, -2.4), (1.0, -2.4), (1.05, 1.0), (0.0, 2.8), (-1.05, 1.0)], 0.0, 0.7, WHITE)
    m.merge(prism([(-0.9, -2.3), (0.9, -2.3), (0.95, 0.9), (0.0, 2.5), (-0.95, 0.9)], 0.7, 0.8,
                  hex_rgb("#d8c9a6")))
    m.merge(box((1.5, 0.7, 1.4), shade(WHITE, 0.9), (0, 1.15, -0.6), bevel=0.06))
    m.merge(box((1.4, 0.45, 0.08), GLASS, (0, 1.25, 0.14)))
    m.merge(box((1.56, 0.08, 1.5), DARK, (0, 1.52, -0.6)))
    m.merge(box((0.4, 0.5, 0.5), DARK, (0, 0.75, -2.5), bevel=0.04))
    return m


def boat_gun():
    """The player's boat's gun on its bow: a turret ring and a barrel along +z."""
    m = cylinder(0.35, 0.25, 10, IRON)
    m.merge(along_z(cylinder(0.09, 1.1, 8, DARK, base=0.0)).moved((0, 0.22, 0.1)))
    return m


MODELS.update({
    "Jetski_Hull": jetski_hull,
    "Boat_Hull": boat_hull,
    "Boat_Gun": boat_gun,
})


if __name__ == "__main__":
    main()
