"""A small mesh builder for the game's low-poly models: parts (boxes, tapered prisms, spheres,
lathed profiles, pixel letters) in vertex colours, placed by transforms, merged into one mesh,
shaded smooth within a crease angle and written as OBJ ("v x y z r g b", "vn", "f v//vn").

Every face winds so that cross(b - a, c - a) points outward, as the game's own shapes do.
Output is rounded to four decimals and written in a fixed order, so the same script makes the
same bytes on every machine."""
import math


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def length(a):
    return math.sqrt(dot(a, a))


def normalized(a):
    n = length(a)
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


def shade(rgb, k):
    return tuple(max(0.0, min(1.0, c * k)) for c in rgb)


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


class Mesh:
    """Triangles, each with three positions and one colour per corner."""

    def __init__(self):
        # (p0, p1, p2, c0, c1, c2, crease in degrees, texture coordinates of the corners or None)
        self.tris = []

    # ---- building ----
    def tri(self, a, b, c, colour, crease=40.0, colours=None, uvs=None):
        ca, cb, cc = colours if colours else (colour, colour, colour)
        if length(cross(sub(b, a), sub(c, a))) < 1e-10:
            return  # a corner of a cone or a pole: nothing to draw
        self.tris.append((a, b, c, ca, cb, cc, crease, uvs))

    def quad(self, a, b, c, d, colour, crease=40.0):
        self.tri(a, b, c, colour, crease)
        self.tri(a, c, d, colour, crease)

    def merge(self, other):
        self.tris.extend(other.tris)
        return self

    def transformed(self, fn):
        """A copy with every position mapped by fn; a mirroring fn keeps faces outward."""
        out = Mesh()
        flips = determinant_sign(fn) < 0
        for a, b, c, ca, cb, cc, crease, uvs in self.tris:
            pa, pb, pc = fn(a), fn(b), fn(c)
            # An odd number of mirrored axes turns the winding over; put it back.
            if flips:
                pb, pc, cb, cc = pc, pb, cc, cb
                if uvs:
                    uvs = (uvs[0], uvs[2], uvs[1])
            out.tris.append((pa, pb, pc, ca, cb, cc, crease, uvs))
        return out

    def moved(self, offset=(0, 0, 0), rotate_y=0.0, rotate_x=0.0, rotate_z=0.0, scale=(1, 1, 1)):
        return self.transformed(placement(offset, rotate_y, rotate_x, rotate_z, scale))

    def recoloured(self, colour):
        out = Mesh()
        out.tris = [(a, b, c, colour, colour, colour, k, uv) for a, b, c, _, _, _, k, uv in self.tris]
        return out

    # ---- output ----
    def obj(self, title):
        """OBJ text: positions with colours and normals deduplicated, smooth within each
        triangle's crease angle."""
        corners = {}  # rounded position -> list of (face normal, area weight)
        faces = []
        textured = any(t[7] for t in self.tris)
        for a, b, c, ca, cb, cc, crease, uvs in self.tris:
            n = cross(sub(b, a), sub(c, a))
            faces.append((a, b, c, ca, cb, cc, crease, uvs or ((0, 0), (0, 0), (0, 0)), normalized(n)))
            for p in (a, b, c):
                corners.setdefault(key(p), []).append(normalized(n) + (length(n),))
        vindex, nindex, tindex = {}, {}, {}
        vlines, nlines, tlines, flines = [], [], [], []
        for a, b, c, ca, cb, cc, crease, uvs, fn in faces:
            limit = math.cos(math.radians(crease))
            idx = []
            for p, col, uv in ((a, ca, uvs[0]), (b, cb, uvs[1]), (c, cc, uvs[2])):
                total = (0.0, 0.0, 0.0)
                for nx, ny, nz, w in corners[key(p)]:
                    if dot((nx, ny, nz), fn) >= limit - 1e-6:
                        total = add(total, (nx * w, ny * w, nz * w))
                n = normalized(total) if length(total) > 1e-9 else fn
                vt = "v %s %s %s %s %s %s" % (tuple(fmt(x) for x in p) + tuple(fmt(x) for x in col))
                nt = "vn %s %s %s" % tuple(fmt(x) for x in n)
                if vt not in vindex:
                    vindex[vt] = len(vlines) + 1
                    vlines.append(vt)
                if nt not in nindex:
                    nindex[nt] = len(nlines) + 1
                    nlines.append(nt)
                if textured:
                    tt = "vt %s %s" % (fmt(uv[0]), fmt(uv[1]))
                    if tt not in tindex:
                        tindex[tt] = len(tlines) + 1
                        tlines.append(tt)
                    idx.append("%d/%d/%d" % (vindex[vt], tindex[tt], nindex[nt]))
                else:
                    idx.append("%d//%d" % (vindex[vt], nindex[nt]))
            flines.append("f " + " ".join(idx))
        head = ["# %s" % title, "# made by tools/models/make_models.py; regenerate, never edit by hand",
                "o %s" % title.split(":")[0]]
        return "\n".join(head + vlines + tlines + nlines + flines) + "\n"


def fmt(x):
    text = "%.4f" % x
    return "0.0000" if text == "-0.0000" else text


def key(p):
    return (round(p[0], 4), round(p[1], 4), round(p[2], 4))


def determinant_sign(fn):
    o = fn((0, 0, 0))
    ex, ey, ez = sub(fn((1, 0, 0)), o), sub(fn((0, 1, 0)), o), sub(fn((0, 0, 1)), o)
    return 1 if dot(ex, cross(ey, ez)) >= 0 else -1


def placement(offset=(0, 0, 0), rotate_y=0.0, rotate_x=0.0, rotate_z=0.0, scale=(1, 1, 1)):
    """Scale, then turn about z, x and y (degrees), then move."""
    cy, sy = math.cos(math.radians(rotate_y)), math.sin(math.radians(rotate_y))
    cx, sx = math.cos(math.radians(rotate_x)), math.sin(math.radians(rotate_x))
    cz, sz = math.cos(math.radians(rotate_z)), math.sin(math.radians(rotate_z))

    def fn(p):
        x, y, z = p[0] * scale[0], p[1] * scale[1], p[2] * scale[2]
        x, y = x * cz - y * sz, x * sz + y * cz
        y, z = y * cx - z * sx, y * sx + z * cx
        x, z = x * cy + z * sy, -x * sy + z * cy
        return (x + offset[0], y + offset[1], z + offset[2])
    return fn


# ---- parts ----

def box(size, colour, centre=(0, 0, 0), crease=40.0, bevel=0.0):
    """An axis-aligned box; a bevel cuts its edges (a narrow face on each) so that smooth
    shading catches a highlight along them."""
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    m = Mesh()
    if bevel <= 0:
        pts = lambda sx, sy, sz: (centre[0] + sx * hx, centre[1] + sy * hy, centre[2] + sz * hz)  # noqa: E731
        for axis in range(3):
            for sign in (1, -1):
                corners = []
                for u, v in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    c = [0, 0, 0]
                    c[axis] = sign
                    c[(axis + 1) % 3] = u
                    c[(axis + 2) % 3] = v
                    corners.append(pts(*c))
                if sign < 0:
                    corners.reverse()
                m.quad(*corners, colour, crease)
        return m
    # A bevelled box is the hull of three boxes, each shrunk by the bevel on two axes.
    b = min(bevel, hx * 0.9, hy * 0.9, hz * 0.9)
    inner = (hx - b, hy - b, hz - b)
    outer = (hx, hy, hz)

    def corner(sx, sy, sz, axis):
        # The point of the corner region facing `axis`.
        p = [sx * inner[0], sy * inner[1], sz * inner[2]]
        p[axis] = (sx, sy, sz)[axis] * outer[axis]
        return (centre[0] + p[0], centre[1] + p[1], centre[2] + p[2])
    signs = [(sx, sy, sz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    # Main faces.
    for axis in range(3):
        for sign in (1, -1):
            u, v = (axis + 1) % 3, (axis + 2) % 3
            quad = []
            for a, bb in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                s = [0, 0, 0]
                s[axis], s[u], s[v] = sign, a, bb
                quad.append(corner(s[0], s[1], s[2], axis))
            if sign < 0:
                quad.reverse()
            m.quad(*quad, colour, crease)
    # Edge strips between two main faces, and corner triangles.
    for axis in range(3):
        u, v = (axis + 1) % 3, (axis + 2) % 3
        for su in (-1, 1):
            for sv in (-1, 1):
                def pt(sa, ax):
                    s = [0, 0, 0]
                    s[axis], s[u], s[v] = sa, su, sv
                    return corner(s[0], s[1], s[2], ax)
                a0, a1 = pt(-1, u), pt(1, u)
                b0, b1 = pt(-1, v), pt(1, v)
                quad = [a0, a1, b1, b0]
                if outward(quad, centre):
                    m.quad(*quad, colour, crease)
                else:
                    m.quad(*reversed(quad), colour, crease)
    for s in signs:
        tri = [corner(s[0], s[1], s[2], ax) for ax in range(3)]
        if not outward(tri, centre):
            tri.reverse()
        m.tri(*tri, colour, crease)
    return m


def outward(points, centre):
    n = cross(sub(points[1], points[0]), sub(points[2], points[0]))
    mid = tuple(sum(p[i] for p in points) / len(points) for i in range(3))
    return dot(n, sub(mid, centre)) > 0


def lathe(profile, segments, colour, crease=50.0, phase=0.0, colours=None):
    """A surface of revolution about y: profile is [(radius, y), ...] from the bottom up; a
    radius of 0 closes the end. `colours`, one per profile point, paints rings."""
    m = Mesh()
    for i in range(segments):
        a0 = 2 * math.pi * (i + phase) / segments
        a1 = 2 * math.pi * (i + 1 + phase) / segments
        for k in range(len(profile) - 1):
            (r0, y0), (r1, y1) = profile[k], profile[k + 1]
            c0 = colours[k] if colours else colour
            c1 = colours[k + 1] if colours else colour
            p00 = (r0 * math.cos(a0), y0, -r0 * math.sin(a0))
            p01 = (r0 * math.cos(a1), y0, -r0 * math.sin(a1))
            p10 = (r1 * math.cos(a0), y1, -r1 * math.sin(a0))
            p11 = (r1 * math.cos(a1), y1, -r1 * math.sin(a1))
            # Seen from outside, a0 -> a1 runs counter-clockwise about +y.
            m.tri(p00, p01, p11, c0, crease, (c0, c0, c1))
            m.tri(p00, p11, p10, c0, crease, (c0, c1, c1))
    return m


def cylinder(radius, height, segments, colour, base=0.0, crease=50.0, top_radius=None):
    r1 = radius if top_radius is None else top_radius
    profile = [(0, base), (radius, base), (r1, base + height), (0, base + height)]
    return lathe(profile, segments, colour, crease)


def sphere(radius, colour, rings=6, segments=10, centre=(0, 0, 0), squash=(1, 1, 1), crease=80.0,
           jitter=None):
    profile = []
    for k in range(rings + 1):
        phi = math.pi * k / rings
        profile.append((math.sin(phi) * radius, -math.cos(phi) * radius))
    m = lathe(profile, segments, colour, crease)
    if jitter:
        m = m.transformed(jitter)
    return m.moved(centre, scale=squash)


def prism(points, y0, y1, colour, crease=40.0):
    """An extruded convex polygon: points (x, z) in either order, bottom y0, top y1."""
    m = Mesh()
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1] for i in range(n))
    if area < 0:
        points = list(reversed(points))
    top = [(x, y1, z) for x, z in points]
    bottom = [(x, y0, z) for x, z in points]
    # With a positive area in (x, z), cross(b - a, c - a) of a fan a, b, c points down (-y):
    # the top's fan is turned over.
    for i in range(1, n - 1):
        m.tri(top[0], top[i + 1], top[i], colour, crease)
        m.tri(bottom[0], bottom[i], bottom[i + 1], colour, crease)
    for i in range(n):
        j = (i + 1) % n
        m.quad(bottom[i], top[i], top[j], bottom[j], colour, crease)
    return m


# A 5 x 7 pixel font for the words on the game's signs: rows from the top, '#' is ink.
FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "$": ["..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def letters(text, pixel, depth, colour, centre=(0, 0, 0)):
    """Raised letters facing -z (toward the game camera), centred on `centre`; each run of ink
    in a row is one block."""
    m = Mesh()
    width = (len(text) * 6 - 1) * pixel
    x0 = centre[0] - width / 2
    for i, ch in enumerate(text):
        rows = FONT[ch]
        for r, row in enumerate(rows):
            y = centre[1] + (3 - r) * pixel
            c = 0
            while c < 5:
                if row[c] != "#":
                    c += 1
                    continue
                start = c
                while c < 5 and row[c] == "#":
                    c += 1
                x = x0 + (i * 6 + (start + c) / 2.0) * pixel
                m.merge(box(((c - start) * pixel, pixel, depth), colour, (x, y, centre[2] - depth / 2)))
    return m
