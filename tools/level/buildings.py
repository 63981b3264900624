"""Buildings: the plots that carry an island's market and bunker (the prison and the brick table
are the workers' family, level/workers.py; the reward model the rewards family, level/rewards.py)."""
from .common import box, model, ref, shape
from .plots import plot_template


# The market's selling spot: a strip along its front (toward -z, where the plans put the spawn
# plot), the width of the stall.
SELLING_SPOT_SIZE = (5.0, 3.0, 2.5)
SELLING_SPOT_Z = -2.5


def market():
    return {"name": "Market", "tag": "Untagged", "components": [
        {"type": "Market", "Selling_Point": ref("Selling_Point"), "Order_Point": ref("Path/Order_Point"),
         "Coins_Point": ref("Coins_Point"), "Cartridge": ref("Cartridge"),
         "ListOrder_Point": [ref("Path/P0"), ref("Path/P1"), ref("Path/Order_Point")],
         "Meshes": [ref("Roof")], "Logo": ref("Logo")},
        # It sells on its selling spot only: the mat in front of the stall, on the side of the
        # spawn plot. The spot keeps clear of the plots to either side (their frames reach 3.7
        # from their centres, the spot 2.5 from the market's), so a commander selling there is
        # never in another plot's frame: his fresh coins go to no plot he did not walk onto.
        {"type": "BoxCollider", "Size": list(SELLING_SPOT_SIZE), "Center": [0, 1.5, SELLING_SPOT_Z],
         "IsTrigger": True},
        # The plots' tags fade where they would cover the sign.
        {"type": "TagClearance", "Offset": [0, 4.0, 1.6], "Radius": 2.4}],
        "children": [
            box("Selling_Spot", (SELLING_SPOT_SIZE[0] - 0.4, 0.04, SELLING_SPOT_SIZE[2] - 0.3), "Gold",
                (0, 0.02, SELLING_SPOT_Z)),
            model(box("Stall", (5, 2.5, 3), "Model", (0, 1.25, 1.5)), "Market_Stall", (1, 1, 1)),
            model(box("Roof", (6, 0.3, 4), "Wood", (0, 2.65, 1.5)), "Market_Awning", (1, 1, 1)),
            # The sign over the awning says what the market takes; its top leans back to face
            # the game camera.
            model(box("Sign", (4.6, 1.9, 0.2), "Model", (0, 4.0, 1.6), rotation=[20, 0, 0]), "Market_Sign",
                  (1, 1, 1)),
            model(box("Cartridge", (2, 0.5, 1.5), "Model", (0, 0.25, -2)), "Cart", (1, 1, 1)),
            model(shape("Logo", 1, (1.0, 0.2, 1.0), "Gold", (0, 5.6, 1.9), rotation=[90, 0, 0]), "Coin",
                  (1, 1, 1)),
            # Where the tutorial stands the player for his first sale: on the selling spot.
            {"name": "Selling_Point", "position": [0, 0, SELLING_SPOT_Z]},
            {"name": "Coins_Point", "position": [0, 2.0, 1.0]},
            {"name": "Path", "children": [
                {"name": "P0", "position": [0, 2.5, -0.5]},
                {"name": "P1", "position": [0, 2.8, 0.5]},
                {"name": "Order_Point", "position": [0, 1.8, 1.2]}]},
        ]}


def barn():
    return box("Barn", (4, 2.5, 0.3), "Wood", (0, 1.25, 2), tag="Barn")


def animal(name, material, position):
    """A barn animal: a body and a head, walking on the island's navigation mesh. Its object is
    named as its stored pose is (the level's key check forms the keys from the object's name)."""
    return {"name": name, "position": list(position), "tag": "Animals",
            "components": [{"type": "Animals", "Name": name, "WalkSpeed": 1.5, "RunSpeed": 4.0},
                           {"type": "NavAgent", "Speed": 4.0, "Radius": 0.4, "Height": 1.0}],
            "children": [box("Body", (0.6, 0.6, 1.0), material, (0, 0.5, 0)),
                         box("Head", (0.4, 0.4, 0.4), material, (0, 0.8, 0.6))]}


def templates():
    return [
        plot_template("Plot Market", 3, True, "Grass Free", [market()], {"Market": ref("Unlocked/Market")}),
        plot_template("Plot Bunker", 4, True, "Grass Free",
                      # The bunker's own renderer is its trim, which the plot paints in the
                      # owner's colour; the concrete shell keeps its own colours.
                      [box("Bunker", (4, 2, 4), "Bunker", (0, 1, 0), tag="Bunker",
                           components=[{"type": "MeshRenderer", "Shape": 0, "Size": [1, 1, 1], "Material": "Bunker",
                                        "Mesh": "models/Bunker_Trim.obj"},
                                       {"type": "BoxCollider", "Size": [4.6, 2, 4.6], "IsTrigger": True}],
                           children=[model(box("Shell", (4, 2, 4), "Model"), "Bunker_Shell", (1, 1, 1))])],
                      {"Bunker": ref("Unlocked/Bunker")}),
        # The barn: an open shed the island's animals run into when a war starts from it. The
        # home island's grazes two low-poly animals beside it, each under a name of its own; the
        # other barns wait for the animals the player's conquests bring.
        plot_template("Plot Barn", 5, True, "Grass Free", [barn()]),
        plot_template("Plot Barn Home", 5, True, "Grass Free",
                      [barn(), animal("AnimalSheep", "Foam", (2.5, 0, -2.5)),
                       animal("AnimalPig", "Reward", (-2.5, 0, -2.5))]),
    ]
