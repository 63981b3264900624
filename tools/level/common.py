"""Helpers every family uses: object nodes, references, the tile size, and the file writers."""
import json
import struct
import zlib

OFFSET = 8.0  # the distance between two tile centres
PLOT = 7.8    # a plot's side; the gap between two plots shows the sea line


def ref(path):
    return {"ref": path}


def box(name, size, material, position=(0, 0, 0), **extra):
    node = {"name": name, "position": list(position),
            "components": [{"type": "MeshRenderer", "Shape": 0, "Size": list(size), "Material": material}]}
    node.update(extra)
    return node


def shape(name, kind, size, material, position=(0, 0, 0), **extra):
    node = box(name, size, material, position, **extra)
    node["components"][0]["Shape"] = kind
    return node


def model(node, mesh, size=None):
    """Draws `node`'s renderer with a model of content/models/ (made by tools/models/make_models.py);
    `size` replaces its Size (models in world units take [1, 1, 1])."""
    renderer = node["components"][0]
    renderer["Mesh"] = "models/%s.obj" % mesh
    if size is not None:
        renderer["Size"] = list(size)
    renderer["Material"] = renderer.pop("Material")  # the mesh first, the material after it
    return node


def write_json(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def write_png(path, pixels):
    """pixels[row][col] = (r, g, b, a), row 0 at the bottom; every row the same length."""
    rows, cols = len(pixels), len(pixels[0])
    raw = b""
    for row in reversed(pixels):  # PNG rows run top to bottom
        raw += b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", cols, rows, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
