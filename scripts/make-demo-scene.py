#!/usr/bin/env python3
"""Writes the demo island: its materials, templates and scene, under assets/.

The island is laid out here once, with a fixed hand-placed pattern, so that
the JSON stays easy to read and to edit afterwards by hand.

    scripts/make-demo-scene.py [--out DIR --island N --buildings N]

With --out, into a copy of the assets in DIR instead (the benchmarks' bigger
islands): --island N lays the island's ground and nature out N times, and
--buildings N stands every building N times, each minion hut with N times
its minions a level.
"""
import argparse
import copy
import json
import math
import os

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("--out", help="a copy of the assets to write into, not assets/")
parser.add_argument("--island", type=int, default=1, help="copies of the island's ground and nature")
parser.add_argument("--buildings", type=int, default=1, help="copies of every building")
ARGS = parser.parse_args()
if (ARGS.island != 1 or ARGS.buildings != 1) and not ARGS.out:
    parser.error("a bigger island goes into a copy of the assets: give --out")
if not 1 <= ARGS.island <= 25 or not 1 <= ARGS.buildings <= 25:
    parser.error("--island and --buildings take 1 to 25")
ROOT = ARGS.out or os.path.join(os.path.dirname(__file__), "..", "assets")


def guid(n):
    return f"b7a3c1e0-{n:04d}-4a5b-9c6d-{n:012d}"


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps(data, indent=2) + "\n")


MATERIALS = {
    "Juice": "#a64dff",
    "Water": "#3fa9f5", "Sand": "#f4dca6", "Grass": "#7dd152", "Leaves": "#3fa34d",
    "Berry": "#e8334a", "Trunk": "#8b5a2b", "Crown": "#5cbf4a", "Wood": "#c08a52",
    "Barrier": "#e0584f", "Body": "#ffb347", "Rock": "#a7a9b4", "Flower": "#ffe066",
    "Eye": "#2b2b3a", "Backpack": "#4d8fd6", "Hoover": "#c9a2ff",
    "Nozzle": "#6b6f80", "Bubble": "#ff7eb6", "Gold": "#ffc93c",
    "Plum": "#9b3fd6", "Snow": "#f7f7f2", "Minion": "#6fdcaa",
    "Frost": "#3fb8f5", "Ice": "#bfe9ff",
}
# The hoover's hose glows while it works. The game sets its properties
# under these names; the shader reads them as its glow and its speed.
SPECIAL = {"Hoover": {"shader": "hoover", "floats": [
    {"name": "Glow", "value": 1.0, "input": "Glow"},
    {"name": "SuctionSpeed", "value": 1.0, "input": "GlowSpeed"},
    {"name": "Opacity", "value": 0.5}]}}
# Numbered from 101: the first number went with the demo walkers.
for i, (name, colour) in enumerate(MATERIALS.items(), start=1):
    fields = {"color": colour}
    fields.update(SPECIAL.get(name, {}))
    write(f"materials/{name}.json", {"type": "Material", "guid": guid(100 + i), "fields": fields})


def renderer(mesh, material):
    return {"type": "MeshVisual", "fields": {"mesh": mesh, "material": f"materials/{material}.json"}}


def shape(name, mesh, material, **placement):
    obj = {"name": name}
    obj.update(placement)
    obj["components"] = [renderer(mesh, material)]
    return obj


# The navigation mesh is made from the ground and what stands on it, not
# from every leaf and berry: objects so marked, with what is under them.
WALKABLE = {"type": "NavigationGeometry", "fields": {}}


def walkable(obj):
    obj["components"] = obj.get("components", []) + [WALKABLE]
    return obj


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "UiRect", "fields": {
        "anchorLow": list(anchor_min), "anchorHigh": list(anchor_max or anchor_min),
        "pivot": list(pivot), "offset": list(pos), "size": list(size)}}


def image(colour, sprite="", **fields):
    f = {"color": colour, "sprite": sprite, "takesPointer": False}
    f.update(fields)
    return {"type": "Image", "fields": f}


class T(str):
    """A text by its key in the string tables, assets/locales/*.json: the
    words are there, in every language, never here."""


def text(value, size, colour="#ffffff", alignment=4, shadow=True, upper=False, fit=0.7, wrap=True):
    # Keyed texts shrink to fit their boxes, down to `fit` of their size
    # (0: never); a literal is a number or a mark the game writes over.
    if not isinstance(value, T) and any(c.isalpha() for c in value):
        raise ValueError(f"a player's text in the scene: {value!r}; give its key, T(...)")
    fields = {"text": "" if isinstance(value, T) else value, "fontSize": size, "color": colour,
              "alignment": alignment, "takesPointer": False}
    if isinstance(value, T):
        fields["key"] = str(value)
        if upper:
            fields["upperCase"] = True
    if fit:
        fields["minFontSize"] = round(size * fit, 1)
    if not wrap:
        fields["wrap"] = False
    parts = [{"type": "Text", "fields": fields}]
    if shadow:
        parts.append({"type": "TextShadow", "fields": {"color": [0, 0, 0, 0.35],
                                                   "offset": [0, -4]}})
    return parts


def ui(name, transform, *components, children=None):
    obj = {"name": name, "components": [transform] + [c for part in components
                                                      for c in (part if isinstance(part, list) else [part])]}
    if children:
        obj["children"] = children
    return obj


def call(path, component, method, argument=None):
    c = {"object": path, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


# A label over something on the island stays inside the screen: it slides in
# from an edge it would cross and fades as the thing it names goes off.
# Labels in the world stay on screen, and under the balances and the
# backpack's bar, which would cover them at the top.
SCREEN_KEPT = [{"type": "UiGroup", "fields": {}}, {"type": "ScreenKeptLabel", "fields": {
    "keepBelow": ["HUD/Safe Area/Currencies/Coins", "HUD/Safe Area/Currencies/Juice",
                  "HUD/Safe Area/Container"]}}]


def click_sound():
    return {"type": "SoundSource", "fields": {"clip": "sounds/click.wav", "volume": 0.8}}


def balance(name, x, icon_children, currency):
    # A pill with an icon and the balance, at the top of the screen.
    return ui(name, rect((0.5, 1), pivot=(0.5, 1), pos=(x, -36), size=(300, 96)),
              image([0.13, 0.16, 0.22, 0.55], "Rounded", mode=1), children=[
                  ui("Icon", rect((0, 0.5), pivot=(0.5, 0.5), pos=(52, 0), size=(76, 76)),
                     children=icon_children),
                  ui("Amount", rect((0, 0), (1, 1), pos=(40, 0), size=(-120, 0)),
                     text("0", 54, alignment=3),
                     {"type": "UserCarrierCurrencyView", "fields": {
                         "_text": f"HUD/Safe Area/{name}/Amount", "_currency": f"economy/{currency}.json",
                         "_userCarrier": "profile/UserCarrier.json"}})])


# A bush: leaves with berries sitting on them, all round. A first
# container of 60 fills in about a minute at the first hoover power: a berry
# of 2 juice comes off every 2 seconds, and one eaten grows back while the
# others are picked. The bushes behind the bridges are bigger and richer:
# more berries, more juice each, a little longer to tear off.
def bush_template(file, n, count, size, juice, heal, cooldown, berry_material, berry_size):
    berries = []
    for i in range(count):
        a = i * 2 * math.pi / count + 0.4
        y = 0.5 * size + (0.27 if i % 2 else 0.05) * size
        r = (0.6 * math.sqrt(1 - ((y - 0.5 * size) / (0.5 * size)) ** 2) + 0.03) * size
        berry = shape(f"Berry {i + 1}", "Sphere", berry_material,
                      position=[round(r * math.cos(a), 3), round(y, 3), round(r * math.sin(a), 3)],
                      scale=berry_size)
        berry["components"].append({"type": "BerryController", "fields": {}})
        berries.append(berry)
    write(f"templates/{file}.json", {"type": "Template", "guid": guid(n), "root": {
        "name": "Bush", "components": [
            {"type": "SphereVolume", "fields": {"radius": round(0.8 * size, 3),
                                                "center": [0, 0.5 * size, 0],
                                                "layer": "Bush", "reactsTo": ["Hoover"]}},
            {"type": "NavigationObstacle", "fields": {"center": [0, 0.5 * size, 0],
                                                      "size": [1.2 * size, size, 1.2 * size]}},
            {"type": "BushController", "fields": {
                "cooldownTime": cooldown, "juicyValue": juice, "healPoint": heal,
                "trembleStrength": 0.015, "tearOffStrength": 0.04}},
            # Heard as each berry comes off (the berries play the bush's).
            {"type": "SoundSource", "fields": {"clip": "sounds/pick.wav", "volume": 0.5}}],
        "children": [
            walkable(shape("Leaves", "Sphere", "Leaves", position=[0, 0.5 * size, 0],
                           scale=[1.2 * size, size, 1.2 * size])),
            # A leafy tuft on top, so a bush reads as a bush and not a ball.
            shape("Tuft", "Sphere", "Leaves", position=[-0.12 * size, 0.98 * size, 0.08 * size],
                  scale=[0.55 * size, 0.42 * size, 0.55 * size]),
            {"name": "Berries", "children": berries}]}})


bush_template("Bush", 1, 5, 1.0, 2, 2, 6, "Berry", 0.2)
bush_template("GroveBush", 15, 7, 1.2, 4, 3, 8, "Plum", 0.22)
bush_template("GoldenBush", 16, 6, 1.1, 7, 4, 10, "Gold", 0.22)
bush_template("FrostBush", 18, 8, 1.3, 12, 5, 12, "Frost", 0.24)

# The hoover outfits' looks: the nozzle on the end of the hose.
NOZZLES = [("Classic", 11, [shape("Nozzle", "Cone", "Nozzle", scale=[0.35, 0.35, 0.35])]),
           ("Bubble", 12, [shape("Nozzle", "Cone", "Bubble", scale=[0.3, 0.3, 0.3]),
                           shape("Bubble", "Sphere", "Bubble", position=[0, 0.1, 0], scale=0.22)]),
           ("Golden", 13, [shape("Nozzle", "Cone", "Gold", scale=[0.4, 0.38, 0.4]),
                           shape("Rim", "Cylinder", "Gold", position=[0, -0.18, 0],
                                 scale=[0.44, 0.04, 0.44])]),
           # A green nozzle with a leaf on it.
           ("Leafy", 21, [shape("Nozzle", "Cone", "Leaves", scale=[0.36, 0.36, 0.36]),
                          shape("Leaf", "Sphere", "Crown", position=[0.1, 0.08, 0],
                                rotation=[0, 0, 40], scale=[0.1, 0.26, 0.06])]),
           # Ice blue with a snowball and a frosty rim: the glade's.
           ("Frosty", 22, [shape("Nozzle", "Cone", "Ice", scale=[0.38, 0.38, 0.38]),
                           shape("Rim", "Cylinder", "Frost", position=[0, -0.18, 0],
                                 scale=[0.42, 0.05, 0.42]),
                           shape("Snowball", "Sphere", "Snow", position=[0, 0.12, 0], scale=0.2)]),
           # Juice purple under a little gold crown.
           ("Royal", 23, [shape("Nozzle", "Cone", "Juice", scale=[0.42, 0.4, 0.42]),
                          shape("Band", "Cylinder", "Gold", position=[0, -0.16, 0],
                                scale=[0.46, 0.06, 0.46])] +
            [shape(f"Point ({i + 1})", "Cone", "Gold",
                   position=[round(0.2 * math.cos(i * math.pi / 2), 3), -0.24,
                             round(0.2 * math.sin(i * math.pi / 2), 3)],
                   rotation=[180, 0, 0], scale=[0.09, 0.12, 0.09]) for i in range(4)])]
for name, n, parts in NOZZLES:
    write(f"templates/outfits/{name}.json", {"type": "Template", "guid": guid(n), "root": {
        "name": f"{name} Nozzle", "position": [0, -0.045, 0.4], "rotation": [-70, 0, 0],
        "children": parts}})

# The "+N" over a hoover: a label in the world, turned to the camera. A dark
# ring round the juice's purple reads on grass, sand and the pad alike.
write("templates/FloatingItem.json", {"type": "Template", "guid": guid(14), "root": {
    "name": "Floating Item", "components": [
        {"type": "FloatingItem", "fields": {"_maxTime": 1.0,
                                            "textLabel": "Floating Item/Label/Text"}}],
    "children": [{"name": "Label", "scale": 0.01, "components": [
        rect(size=(300, 110)), {"type": "Canvas", "fields": {"worldSpace": True, "faceCamera": True}}],
        "children": [ui("Text", rect((0, 0), (1, 1), size=(0, 0)),
                        {"type": "Text", "fields": {"text": "", "fontSize": 92, "color": [0.8, 0.55, 1, 0],
                                                    "alignment": 4, "takesPointer": False}},
                        {"type": "TextShadow", "fields": {"color": [0.2, 0.04, 0.32, 0.95],
                                                          "offset": [0, -2], "ring": 6.0}})]}]}})

# The trees sway in the wind under the island's tree swinger.
write("templates/Tree.json", {"type": "Template", "guid": guid(2), "root": {
    "name": "Tree", "children": [
        shape("Trunk", "Cylinder", "Trunk", position=[0, 0.8, 0], scale=[0.35, 1.6, 0.35]),
        shape("Crown", "Cone", "Crown", position=[0, 2.3, 0], scale=[1.8, 2.2, 1.8]),
        shape("Top", "Cone", "Crown", position=[0, 3.2, 0], scale=[1.2, 1.5, 1.2])]}})

PROFILE = "profile/UserCarrier.json"

# --- The island ----------------------------------------------------------------
# Four areas: home, where the character starts and the buildings stand; the
# grove to the north behind the first bridge (home level 1, the tutorial's);
# the golden point to the east behind the second (home level 3); and the
# snowy glade north of the point behind the third (the home's last level),
# the farthest and the richest. The buildings stand south and east of the
# start (their block, below); no bush stands on their ground or right where
# the character starts.
START = (0.0, -1.5)
START_CLEAR = 5.0  # metres round the start
BUILDING_CLEAR = 3.8  # metres round a building's (or the exchange pad's) centre
HOME = {"centre": (0.0, 0.0), "grass": 15.0, "sand": 17.0}
GROVE = {"centre": (0.0, 30.5), "grass": 8.5, "sand": 9.5}
POINT = {"centre": (31.0, 0.0), "grass": 6.0, "sand": 7.0}
GLADE = {"centre": (31.0, 21.0), "grass": 7.0, "sand": 8.0}


def clear_of_start(x, z):
    return math.hypot(x - START[0], z - START[1]) > START_CLEAR


def ring(count, radius_low, radius_high, centre, turn, skip=()):
    # Points round a centre at radii that alternate, leaving the arcs named
    # in `skip` (pairs of angles in degrees) free for paths.
    points = []
    for i in range(count):
        a = turn + i * 360.0 / count
        if any(lo <= a % 360 <= hi for lo, hi in skip):
            continue
        r = radius_low + (radius_high - radius_low) * ((i * 7) % 3) / 2
        points.append((round(centre[0] + r * math.cos(math.radians(a)), 2),
                       round(centre[1] + r * math.sin(math.radians(a)), 2)))
    return points


# Home: a ring between the buildings' room and the shore, leaving the ways
# to both bridges open (east at 0 degrees, north at 90).
home_spots = ring(18, 10.2, 13.2, HOME["centre"], 8, skip=((350, 360), (0, 12), (78, 102)))
# And a nearer arc round the start, open to the north and its bridge.
home_spots += [(round(6.6 * math.cos(math.radians(a)), 2), round(6.6 * math.sin(math.radians(a)), 2))
               for a in (35, 63, 117, 145, 190, 350)]
grove_spots = ring(12, 6.0, 7.2, GROVE["centre"], 15, skip=((255, 285),)) + \
    ring(4, 3.0, 3.0, GROVE["centre"], 40)
point_spots = ring(7, 3.6, 4.6, POINT["centre"], 20, skip=((165, 195),))
# Open to the south, where its bridge comes in from the point.
glade_spots = ring(9, 5.0, 5.8, GLADE["centre"], 0, skip=((250, 290),)) + [GLADE["centre"]]
for x, z in home_spots:
    assert clear_of_start(x, z), (x, z)


def clear_of_buildings(spots, buildings):
    # The spots not on the buildings' ground: each building's centre, and any
    # pad of its own, keep BUILDING_CLEAR free round them.
    places = []
    for b in buildings:
        bx, _, bz = b["position"]
        places.append((bx, bz))
        for child in b.get("children", []):
            if "Pad" in child["name"]:
                places.append((bx + child["position"][0], bz + child["position"][2]))
    return [(x, z) for x, z in spots
            if all(math.hypot(x - px, z - pz) >= BUILDING_CLEAR for px, pz in places)]
# Room to walk between any two bushes, even with their obstacles turned.
for spots, gap in ((home_spots, 2.6), (grove_spots, 3.2), (point_spots, 3.0), (glade_spots, 3.2)):
    for i, (x, z) in enumerate(spots):
        for bx, bz in spots[i + 1:]:
            assert math.hypot(x - bx, z - bz) >= gap, ((x, z), (bx, bz))


def bush_row(name, template, spots):
    return {"name": name, "children": [
        {"template": f"templates/{template}.json", "name": f"{name} Bush ({i + 1})",
         "position": [x, 0.15, z], "rotation": [0, round(i * 37.0 % 360, 1), 0]}
        for i, (x, z) in enumerate(spots)]}


tree_spots = [(-13.5, -5), (12.5, -7.5), (-12, 7.5), (11.5, 8), (-7.5, 12.5), (-14.6, -1.0),
              (1.8, -13.9), (-6.5, -12.5), (7.0, 12.8), (-7.5, 27.5), (7.3, 34.0), (-3.5, 38.3),
              (7.2, 26.0), (35.5, 3.5), (29.0, -6.2), (34.3, 26.7), (25.9, 25.3), (29.7, 28.5)]
rock_spots = [(-4.5, -14.0, 0.9), (13.5, -5.5, 0.7), (-11.5, -9.5, 0.6), (4.5, 38.3, 0.8),
              (36.5, -3.5, 0.6), (26.1, 16.9, 0.7)]
# Trees and rocks stand clear of the bushes, so that a walker reaches every
# bush from some side.
for x, z in tree_spots + [(x, z) for x, z, _ in rock_spots]:
    for bx, bz in home_spots + grove_spots + point_spots + glade_spots:
        assert math.hypot(x - bx, z - bz) >= 2.1, ((x, z), (bx, bz))
trees = [{"template": "templates/Tree.json", "name": f"Tree ({i + 1})",
          "position": [x, 0.15, z], "scale": round(0.85 + 0.12 * (i % 3), 2)}
         for i, (x, z) in enumerate(tree_spots)]
rocks = [shape(f"Rock ({i + 1})", "Sphere", "Rock", position=[x, 0.2, z], scale=[s_, s_ * 0.6, s_])
         for i, (x, z, s_) in enumerate(rock_spots)]
flowers = [shape(f"Flower ({i + 1})", "Disc", "Flower", position=[x, 0.17, z], scale=0.35)
           for i, (x, z) in enumerate([(-9.5, 3.5), (9, 3), (-3, -9.5), (2.5, 11), (-2, 31),
                                       (1.5, 28), (30, 2), (28.6, 20.4), (33.3, 20.0)])]


def ground(name, area, material_grass="Grass"):
    cx, cz = area["centre"]
    return [walkable(shape(f"{name} Sand", "Cylinder", "Sand", position=[cx, -0.1, cz],
                           scale=[2 * area["sand"], 0.4, 2 * area["sand"]])),
            walkable(shape(f"{name} Grass", "Cylinder", material_grass, position=[cx, 0, cz],
                           scale=[2 * area["grass"], 0.3, 2 * area["grass"]]))]


def bridge(name, level, centre, along_x):
    # Planks from shore to shore with rails, and at the home end a red and
    # white barrier with a wooden board whose sign tells the home level that
    # opens it. The barrier carves the way shut for every walker.
    length, width, planks = 7.0, 2.4, 11
    path = f"Island/Bridges/{name}"
    rotation = [0, 90, 0] if along_x else [0, 0, 0]
    board_at = -length / 2 + 0.5
    return {"name": name, "position": [centre[0], 0.05, centre[1]], "components": [
        {"type": "BridgeController", "fields": {
            "signLabel": f"{path}/Sign/Text", "lvlIndex": level, "box": f"{path}/Deck/Barrier",
            "_userCarrier": PROFILE}}], "children": [
        {"name": "Deck", "rotation": rotation, "children": [
            # Only the deck and its rails are ground: the barrier's shapes
            # would close the way for good; its obstacle closes it for a while.
            walkable({"name": "Planks", "children": [
                shape(f"Plank ({i + 1})", "Box", "Wood",
                      position=[0, 0, round(-length / 2 + (i + 0.5) * length / planks, 3)],
                      scale=[width, 0.15, round(length / planks - 0.08, 3)])
                for i in range(planks)]}),
            walkable(shape("Rail Left", "Box", "Trunk", position=[-width / 2 - 0.05, 0.35, 0],
                           scale=[0.12, 0.12, length])),
            walkable(shape("Rail Right", "Box", "Trunk", position=[width / 2 + 0.05, 0.35, 0],
                           scale=[0.12, 0.12, length])),
            {"name": "Barrier", "position": [0, 0, board_at], "components": [
                {"type": "NavigationObstacle", "fields": {"center": [0, 0.6, 0],
                                                          "size": [width + 0.6, 1.2, 0.6]}}],
             "children": [
                shape("Post Left", "Cylinder", "Barrier", position=[-width / 2 - 0.1, 0.6, 0],
                      scale=[0.18, 1.2, 0.18]),
                shape("Post Right", "Cylinder", "Barrier", position=[width / 2 + 0.1, 0.6, 0],
                      scale=[0.18, 1.2, 0.18]),
                shape("Bar", "Box", "Barrier", position=[0, 0.75, 0], scale=[width + 0.3, 0.22, 0.12]),
                shape("Stripe Left", "Box", "Snow", position=[-0.55, 0.75, -0.01],
                      scale=[0.3, 0.23, 0.13]),
                shape("Stripe Right", "Box", "Snow", position=[0.55, 0.75, -0.01],
                      scale=[0.3, 0.23, 0.13]),
                shape("Board Post", "Cylinder", "Trunk", position=[0, 1.2, 0.05],
                      scale=[0.12, 1.0, 0.12]),
                # Turned back to face the camera whichever way the bridge runs.
                shape("Board", "Box", "Wood", position=[0, 1.9, 0],
                      rotation=[0, -90, 0] if along_x else [0, 0, 0], scale=[2.0, 0.75, 0.08])]}]},
        # The sign's writing, in front of the board: it shrinks away as the
        # bridge opens.
        {"name": "Sign", "position": [board_at, 1.9, -0.06] if along_x else [0, 1.9, board_at - 0.06],
         "scale": 0.01, "components": [
             rect(size=(190, 70)), {"type": "Canvas", "fields": {"worldSpace": True}}], "children": [
             # On one line whatever the digit: a wide one wrapped it.
             ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text("", 40, "#4a2f16",
                                                               shadow=False, wrap=False))]}]}


home_c, grove_c, point_c = HOME["centre"], GROVE["centre"], POINT["centre"]
glade_c = GLADE["centre"]
north_gap = (HOME["sand"] + (grove_c[1] - GROVE["sand"])) / 2
east_gap = (HOME["sand"] + (point_c[0] - POINT["sand"])) / 2
glade_gap = (point_c[1] + POINT["sand"] + (glade_c[1] - GLADE["sand"])) / 2
# Each bridge, the home level that opens it and what lies behind it (the
# home's card says what its next level opens).
BRIDGES = [("North Bridge", 1, "grove", (0.0, north_gap), False),
           ("East Bridge", 3, "golden_point", (east_gap, 0.0), True),
           ("Glade Bridge", 6, "snowy_glade", (point_c[0], glade_gap), False)]
bridges = {"name": "Bridges", "children": [
    bridge(name, level, centre, along_x) for name, level, _, centre, along_x in BRIDGES]}


# A hoover's reach looks for bushes only: other hoovers, the character and
# the buildings' zones pass through it unseen, however crowded.
HOOVER_REACH = {"layer": "Hoover", "reactsTo": ["Bush"]}


# The hoover in the character's hands: a hose that glows while it works, the
# worn outfit's nozzle, its mouth (the berries' way in) and its reach.
HOOVER = "Character/Model/Hoover"
hoover = {"name": "Hoover", "position": [0.3, 0.6, 0.35], "components": [
    {"type": "SphereVolume", "fields": {"trigger": True, "radius": 1.2, "center": [0, 0, 0.5],
                                        **HOOVER_REACH}},
    {"type": "SoundSource", "fields": {"clip": "sounds/suction.wav", "volume": 0.6}},
    {"type": "FloatingItemComponent", "fields": {"spawnPoint": "Character/Label Point"}},
    {"type": "HooverController", "fields": {
        "isCharacter": True, "_damage": 1.0, "opacity": 1.5,
        "hooverPointTransform": f"{HOOVER}/Mouth", "hooverDestroyPointTransform": f"{HOOVER}/Intake",
        "_meshRenderer": f"{HOOVER}/Neck/Tube", "hoverNeck": f"{HOOVER}/Neck",
        "_backpackController": "Character", "_floatingItemComponent": HOOVER,
        "_audioSource": HOOVER, "_lootBonus": "stats/LootBonus.json",
        "_sizeUp": "stats/HooverSize.json", "_power": "stats/HooverPower.json",
        "_userCarrier": PROFILE}}], "children": [
    {"name": "Neck", "position": [0, 0.1, 0], "children": [
        shape("Tube", "Cylinder", "Hoover", rotation=[110, 0, 0], scale=[0.12, 0.5, 0.12])]},
    {"name": "Spawner", "components": [{"type": "HooverSpawner", "fields": {"_userCarrier": PROFILE}}],
     "children": [{"template": "templates/outfits/Classic.json"}]},
    {"name": "Mouth", "position": [0, -0.15, 1.0]},
    {"name": "Intake", "position": [0, -0.05, 0.45]}]}

# The player's character: a round body with a backpack whose juice swells as
# it fills, and the hoover held out in front (it faces +z).
character = {"name": "Character", "position": [0, 0.1, -1.5], "components": [
    {"type": "NavigationAgent", "fields": {"speed": 3.0, "radius": 0.4, "height": 1.4,
                                        "turns": False}},
    {"type": "Animator", "fields": {"parameters": [{"name": "Velocity", "value": 0}]}},
    {"type": "CharacterMovementController", "fields": {
        "dynamicJoystick": "Controls/Joystick", "_userCarrier": PROFILE,
        "_movementSpeedStatModel": "stats/MoveSpeed.json"}},
    {"type": "CharacterBackpackController", "fields": {
        "_userCarrier": PROFILE, "_juice": "economy/Juice.json",
        "_backPackModel": "Character/Model/Juice Tank"}}], "children": [
    {"name": "Model", "components": [{"type": "WalkCycle", "fields": {"animator": "Character"}}],
     "children": [
        shape("Body", "Capsule", "Body", position=[0, 0.75, 0], scale=[0.7, 0.6, 0.7]),
        shape("Eye Left", "Sphere", "Eye", position=[-0.14, 1.12, 0.3], scale=0.12),
        shape("Eye Right", "Sphere", "Eye", position=[0.14, 1.12, 0.3], scale=0.12),
        shape("Foot Left", "Sphere", "Eye", position=[-0.17, 0.1, 0.06], scale=[0.22, 0.14, 0.3]),
        shape("Foot Right", "Sphere", "Eye", position=[0.17, 0.1, 0.06], scale=[0.22, 0.14, 0.3]),
        shape("Cap", "Sphere", "Berry", position=[0, 1.3, 0], scale=[0.68, 0.36, 0.68]),
        shape("Cap Peak", "Box", "Berry", position=[0, 1.33, 0.3], rotation=[-10, 0, 0],
              scale=[0.42, 0.05, 0.26]),
        shape("Backpack", "Box", "Backpack", position=[0, 0.8, -0.38], scale=[0.46, 0.52, 0.26]),
        shape("Strap Left", "Box", "Backpack", position=[-0.2, 1.0, -0.1], scale=[0.07, 0.07, 0.5]),
        shape("Strap Right", "Box", "Backpack", position=[0.2, 1.0, -0.1], scale=[0.07, 0.07, 0.5]),
        {"name": "Juice Tank", "position": [0, 1.1, -0.4], "children": [
            shape("Juice", "Sphere", "Juice", position=[0, 0.12, 0], scale=0.32)]},
        hoover]},
    # Clear above the "You" tag, so the "+N" never covers it.
    {"name": "Label Point", "position": [0, 3.75, 0]},
    {"name": "Label", "position": [0, 2.35, 0], "scale": 0.01, "components": [
        rect(size=(240, 70)),
        {"type": "Canvas", "fields": {"worldSpace": True, "faceCamera": True}}, *SCREEN_KEPT], "children": [
        ui("Back", rect((0, 0), (1, 1), size=(0, 0)), image([0.13, 0.16, 0.22, 0.6], "Rounded", mode=1)),
        ui("Name", rect((0, 0), (1, 1), size=(0, 0)), text(T("island.you"), 44, shadow=False))]}]}

# A minion: a small mint worker with a sprout on its head, a juice tank on
# its back and its own hoover, made by a minion building at its door. It
# walks the navigation mesh; its walk state turns it to where it goes.
MINION = "Minion"
write("templates/Minion.json", {"type": "Template", "guid": guid(17), "root": {
    "name": "Minion", "components": [
        {"type": "NavigationAgent", "fields": {"speed": 2.0, "radius": 0.3, "height": 0.9,
                                            "turns": False}},
        {"type": "Animator", "fields": {"parameters": [{"name": "Velocity", "value": 0}]}},
        {"type": "MinionBackpackController", "fields": {
            "_userCarrier": PROFILE, "_juice": "economy/Juice.json"}},
        {"type": "MinionController", "fields": {
            "_navigationAgent": MINION, "_hooverController": f"{MINION}/Model/Hoover",
            "_animator": MINION, "_backpackController": MINION}}], "children": [
        {"name": "Model", "scale": 1.2, "components": [{"type": "WalkCycle", "fields": {
            "animator": MINION, "stepsPerSecond": 5.0, "bounce": 0.06}}], "children": [
            shape("Body", "Capsule", "Minion", position=[0, 0.42, 0], scale=[0.42, 0.36, 0.42]),
            shape("Eye Left", "Sphere", "Eye", position=[-0.08, 0.62, 0.18], scale=0.08),
            shape("Eye Right", "Sphere", "Eye", position=[0.08, 0.62, 0.18], scale=0.08),
            shape("Stalk", "Cylinder", "Trunk", position=[0, 0.86, 0], scale=[0.04, 0.16, 0.04]),
            shape("Sprout", "Sphere", "Crown", position=[0.06, 0.95, 0], scale=[0.16, 0.07, 0.1]),
            shape("Tank", "Sphere", "Juice", position=[0, 0.5, -0.22], scale=0.22),
            {"name": "Hoover", "position": [0.16, 0.36, 0.2], "components": [
                {"type": "SphereVolume", "fields": {"trigger": True, "radius": 0.9,
                                                    "center": [0, 0, 0.4], **HOOVER_REACH}},
                {"type": "HooverController", "fields": {
                    "isCharacter": False, "opacity": 1.5,
                    "hooverPointTransform": f"{MINION}/Model/Hoover/Mouth",
                    "hooverDestroyPointTransform": f"{MINION}/Model/Hoover/Intake",
                    "_meshRenderer": f"{MINION}/Model/Hoover/Neck/Tube",
                    "hoverNeck": f"{MINION}/Model/Hoover/Neck",
                    "_backpackController": MINION, "_userCarrier": PROFILE}}], "children": [
                {"name": "Neck", "children": [
                    shape("Tube", "Cylinder", "Hoover", rotation=[110, 0, 0],
                          scale=[0.07, 0.34, 0.07])]},
                # The nozzle's point on the hose's end, its mouth forward and down.
                shape("Nozzle", "Cone", "Nozzle", position=[0, -0.09, 0.25], rotation=[-70, 0, 0],
                      scale=0.2),
                {"name": "Mouth", "position": [0, -0.1, 0.6]},
                {"name": "Intake", "position": [0, -0.03, 0.28]}]}]}]}})


# What a minion building hands the minions it makes: they come out of its
# door, work the island's bushes, walk a little slower than the character
# and pick as fast as its first hoover (a berry of 2 in 2 seconds), and carry
# half a first container home.
MINION_UPKEEP = {"_minionsSpawnTransform": "Buildings/Minion Hut/Minion Door",
                 "_islandController": "Island", "_minionController": "templates/Minion.json",
                 "_floatingItemPool": "Floating Items", "minionSpeed": 2.2, "minionDamage": 1.0,
                 "maxCapacity": 30}


def container_view():
    # The backpack's fill under the balances: a bar, and amount / capacity.
    path = "HUD/Safe Area/Container"
    return ui("Container", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -148), size=(560, 84)),
              image([0.13, 0.16, 0.22, 0.55], "Rounded", mode=1),
              {"type": "HooverContainerFillView", "fields": {
                  "_progressBar": f"{path}/Bar", "_currentAmountText": f"{path}/Amount",
                  "_capacityText": f"{path}/Capacity", "_userCarrier": PROFILE,
                  "_fullMark": f"{path}/Full"}}, children=[
        ui("Track", rect((0, 0), (1, 1), size=(-28, -28)), image([0, 0, 0, 0.3])),
        ui("Bar", rect((0, 0), (1, 1), size=(-28, -28)), image("#a64dff", mode=2)),
        ui("Amount", rect((0.5, 0.5), pivot=(1, 0.5), pos=(-14, 0), size=(200, 70)),
           text("0", 46, alignment=5)),
        ui("Slash", rect((0.5, 0.5), size=(30, 70)), text("/", 46)),
        ui("Capacity", rect((0.5, 0.5), pivot=(0, 0.5), pos=(14, 0), size=(200, 70)),
           text("0", 46, alignment=3)),
        # Under the bar while nothing more fits.
        dict(ui("Full", rect((0.5, 0), pivot=(0.5, 1), pos=(0, -10), size=(420, 70)),
                image("#ff6b6b", "Rounded", mode=1), children=[
                    ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text(T("hud.backpack_full"), 40))]),
             active=False)])


# --- Upgrades and outfits: the HUD buttons that open their popups ---------------
HUD_BUTTON = 110  # a side of the column's round buttons: 40 points on a phone 390 wide
def hud_popup_button(name, y, colour, icon, popup):
    path = f"HUD/Safe Area/{name}"
    return ui(name, rect((1, 1), pivot=(1, 1), pos=(-30, y), size=(HUD_BUTTON, HUD_BUTTON)),
              image(colour, "Circle", takesPointer=True),
              {"type": "Button", "fields": {"Clicked": [
                  call(path, "PopupOpener", "OpenPopup"), call(path, "SoundSource", "Play")]}},
              {"type": "PopupOpener", "fields": {"_popup": popup, "_spawner": "Popups"}},
              click_sound(), children=[
                  ui("Ring", rect((0, 0), (1, 1), size=(-8, -8)), image([1, 1, 1, 0.6], "Ring")),
                  ui("Icon", rect((0, 0), (1, 1), size=(-40, -40)), image("#ffffff", icon))])
# --- end of the HUD buttons -------------------------------------------------------


# The interface over the island: the balances at the top, inside the safe area,
# and the buttons in a column at the top right. The canvas keeps the whole
# design on screen: a phone taller than 9:16 gets its full width (so the
# balances and the column never meet), a tablet its full height (so nothing
# grows huge).
hud = {"name": "HUD", "components": [{"type": "Canvas", "fields": {"drawOrder": 10, "fitInside": True}}],
       "children": [
  ui("Safe Area", rect((0, 0), (1, 1), size=(0, 0)), {"type": "SafeArea", "fields": {}}, children=[
    balance("Coins", -170, [
        ui("Coin", rect((0, 0), (1, 1), size=(0, 0)), image("#ffc93c", "Circle")),
        ui("Rim", rect((0, 0), (1, 1), size=(-18, -18)), image("#e0a21b", "Ring")),
        ui("Shine", rect((0.5, 0.5), pos=(-10, 12), size=(16, 16)), image([1, 1, 1, 0.7], "Circle"))],
        "Gold"),
    balance("Juice", 170, [
        ui("Drop", rect((0, 0), (1, 1), size=(0, 0)), image("#a64dff", "Drop", keepAspect=True)),
        ui("Shine", rect((0.5, 0.5), pos=(-9, -8), size=(14, 14)), image([1, 1, 1, 0.6], "Circle"))],
        "Juice"),
    # The cog at the top right opens the settings popup, with a click.
    ui("Settings", rect((1, 1), pivot=(1, 1), pos=(-30, -30), size=(HUD_BUTTON, HUD_BUTTON)),
       image([0.13, 0.16, 0.22, 0.55], "Circle", takesPointer=True),
       {"type": "Button", "fields": {"Clicked": [
           call("HUD/Safe Area/Settings", "PopupOpener", "OpenPopup"),
           call("HUD/Safe Area/Settings", "SoundSource", "Play")]}},
       {"type": "PopupOpener", "fields": {"_popup": "templates/SettingsPopup.json",
                                          "_spawner": "Popups"}},
       click_sound(), children=[
           ui("Cog", rect((0, 0), (1, 1), size=(-30, -30)), image("#ffffff", "Gear"))]),
    # --- Upgrades and outfits: under the cog, each opens its popup ---------------
    hud_popup_button("Upgrades", -30 - (HUD_BUTTON + 16), "#4cc25a", "Arrow",
                     "templates/UpgradesPopup.json"),
    hud_popup_button("Outfits", -30 - 2 * (HUD_BUTTON + 16), "#ff7eb6", "Star",
                     "templates/OutfitsPopup.json"),
    # --- end of upgrades and outfits ----------------------------------------------
    container_view(),
    # What to do, for a first look at the island.
    ui("Hint", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 70), size=(760, 96)),
       image([0.13, 0.16, 0.22, 0.45], "Rounded", mode=1), children=[
        ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text(T("tutorial.walk"), 48))])])]}

# Popups go on their own canvas above the HUD; while one is open nothing
# beneath it takes a touch. Like the HUD they keep the whole design on
# screen: across a phone narrower than the design's 9:16, close button and
# all, and no taller than a tablet.
popups = {"name": "Popups", "components": [
    {"type": "Canvas", "fields": {"drawOrder": 20, "fitInside": True}}, rect((0, 0), (1, 1), size=(0, 0)),
    {"type": "InputShield", "fields": {}},
    {"type": "PopupsSpawner", "fields": {"_popupsContainer": "Popups"}}]}

# The stick: the whole screen is its touch area; the finger's first touch
# becomes its centre. The floating kind is never drawn.
controls = {"name": "Controls", "components": [{"type": "Canvas", "fields": {"drawOrder": 0}}],
            "children": [
    ui("Joystick", rect((0, 0), (1, 1), size=(0, 0)), {"type": "UiVisual", "fields": {
        "color": [1, 1, 1, 0]}}, {"type": "FloatingJoystick", "fields": {
            "handleRange": 1.0, "deadZone": 0.05,
            "background": "Controls/Joystick/Background",
            "handle": "Controls/Joystick/Background/Handle"}}, children=[
        ui("Background", rect((0, 0), pos=(540, 420), size=(300, 300)), image([1, 1, 1, 0.35], "Ring"),
           children=[ui("Handle", rect(size=(130, 130)), image([1, 1, 1, 0.8], "Circle"))])])]}

# --- Buildings ------------------------------------------------------------------
# The buildings' looks, one template a level (assets/templates/buildings), and
# their places in the home area near the start. Their level tables are
# authored by hand in assets/buildings.
BUILDING_MATERIALS = {
    "Wall": "#fff1d6", "Roof": "#e8574a", "Door": "#8b5a2b", "Window": "#9fdcff",
    "Plot": "#d9b27a", "Vat": "#b86bff", "Metal": "#8f96a8", "Hut": "#5aa9e6",
    "Awning": "#ff8fb1", "Counter": "#ffd166", "Marking": "#ffffff", "Zone": "#ffe066",
    "Thatch": "#f2a541",
}
for i, (name, colour) in enumerate(BUILDING_MATERIALS.items()):
    fields = {"color": colour}
    if name in ("Marking", "Zone"):
        fields["color"] = colour + "99"
    write(f"materials/buildings/{name}.json",
          {"type": "Material", "guid": guid(700 + i), "fields": fields})


def bmat(name):
    return f"buildings/{name}"


def plot(label_colour="Plot"):
    # Level 0 of a building not yet built: a plot with corner stakes.
    stakes = [shape(f"Stake ({i + 1})", "Box", "Wood", position=[x, 0.3, z], scale=[0.12, 0.6, 0.12])
              for i, (x, z) in enumerate([(-1.1, -1.1), (1.1, -1.1), (-1.1, 1.1), (1.1, 1.1)])]
    return [shape("Plot", "Box", bmat(label_colour), position=[0, 0.05, 0], scale=[2.4, 0.1, 2.4])] + stakes


def home_look(level):
    if level == 0:
        return plot()
    # Past level 4 it grows upwards, not over its plot.
    w = 1.6 + 0.25 * min(level, 4)
    ground_floor = 1.1 + 0.2 * min(level, 4)
    h = ground_floor + (0.9 if level >= 5 else 0)
    parts = [
        shape("Walls", "Box", bmat("Wall"), position=[0, h / 2, 0], scale=[w, h, w * 0.85]),
        shape("Roof", "Cone", bmat("Roof"), position=[0, h + 0.45 + 0.05 * level, 0],
              scale=[w * 1.35, 0.9 + 0.1 * level, w * 1.2]),
        shape("Door", "Box", bmat("Door"), position=[0, 0.4, -w * 0.43], scale=[0.45, 0.8, 0.06]),
        shape("Window Left", "Box", bmat("Window"), position=[-w * 0.3, ground_floor * 0.62, -w * 0.43],
              scale=[0.3, 0.3, 0.06]),
        shape("Window Right", "Box", bmat("Window"), position=[w * 0.3, ground_floor * 0.62, -w * 0.43],
              scale=[0.3, 0.3, 0.06])]
    if level >= 2:
        parts.append(shape("Chimney", "Box", "Rock", position=[w * 0.3, h + 0.7, w * 0.15],
                           scale=[0.25, 0.8, 0.25]))
    if level >= 3:
        parts.append(shape("Porch", "Box", "Wood", position=[0, 0.06, -w * 0.6],
                           scale=[w * 0.8, 0.12, 0.5]))
    if level >= 4:
        parts += [shape("Flag Pole", "Cylinder", "Trunk", position=[-w * 0.55, h + 0.9, 0],
                        scale=[0.06, 1.8, 0.06]),
                  shape("Flag", "Box", "Gold", position=[-w * 0.55 + 0.25, h + 1.55, 0],
                        scale=[0.5, 0.32, 0.03])]
    if level >= 5:
        # An upper floor: its windows and a flower box under each.
        for side, x in (("Left", -w * 0.3), ("Right", w * 0.3)):
            parts += [shape(f"Upper Window {side}", "Box", bmat("Window"),
                            position=[x, ground_floor + 0.4, -w * 0.43], scale=[0.34, 0.34, 0.06]),
                      shape(f"Flower Box {side}", "Box", "Wood",
                            position=[x, ground_floor + 0.16, -w * 0.46], scale=[0.42, 0.1, 0.1]),
                      shape(f"Flowers {side}", "Sphere", "Berry",
                            position=[x, ground_floor + 0.24, -w * 0.47], scale=[0.36, 0.1, 0.1])]
    if level >= 6:
        # The finest house: a little tower with a gold dome and a garden fence.
        parts += [shape("Tower", "Cylinder", bmat("Wall"), position=[w * 0.62, h * 0.6, w * 0.2],
                        scale=[0.7, h * 1.2, 0.7]),
                  shape("Dome", "Sphere", "Gold", position=[w * 0.62, h * 1.2, w * 0.2],
                        scale=[0.78, 0.6, 0.78]),
                  shape("Tower Window", "Box", bmat("Window"),
                        position=[w * 0.62, h * 0.85, w * 0.2 - 0.35], scale=[0.2, 0.28, 0.04])]
        parts += [shape(f"Fence ({i + 1})", "Box", "Snow",
                        position=[round(-w * 0.7 + i * w * 0.35, 3), 0.22, -w * 0.85],
                        scale=[0.08, 0.44, 0.08]) for i in range(5)]
        parts.append(shape("Fence Rail", "Box", "Snow", position=[0, 0.3, -w * 0.85],
                           scale=[w * 1.45, 0.07, 0.05]))
    return parts


def processor_look(level):
    r = 0.9 + 0.15 * min(level, 4)
    parts = [
        shape("Base", "Box", "Wood", position=[0, 0.2, 0], scale=[r * 2.1, 0.4, r * 2.1]),
        shape("Vat", "Cylinder", bmat("Vat"), position=[0, 0.4 + 0.6, 0], scale=[r * 1.6, 1.2, r * 1.6]),
        shape("Lid", "Cylinder", bmat("Metal"), position=[0, 1.65, 0], scale=[r * 1.7, 0.1, r * 1.7]),
        shape("Pipe", "Cylinder", bmat("Metal"), position=[r * 0.95, 0.9, -r * 0.4],
              rotation=[0, 0, 90], scale=[0.18, 0.7, 0.18])]
    if level >= 2:
        parts.append(shape("Funnel", "Cone", bmat("Metal"), position=[0, 2.0, 0],
                           rotation=[180, 0, 0], scale=[r * 0.9, 0.6, r * 0.9]))
    if level >= 3:
        parts.append(shape("Gold Rim", "Cylinder", "Gold", position=[0, 1.05, 0],
                           scale=[r * 1.65, 0.12, r * 1.65]))
    if level >= 4:
        parts.append(shape("Gauge", "Sphere", "Gold", position=[0, 2.45, 0], scale=0.35))
    if level >= 5:
        # A second, smaller vat beside it, piped in gold, and a juice drop
        # over the gauge.
        parts += [shape("Side Vat", "Cylinder", bmat("Vat"), position=[-r * 1.05, 0.75, r * 0.45],
                        scale=[0.8, 1.1, 0.8]),
                  shape("Side Lid", "Cylinder", "Gold", position=[-r * 1.05, 1.35, r * 0.45],
                        scale=[0.86, 0.08, 0.86]),
                  shape("Side Pipe", "Cylinder", "Gold", position=[-r * 0.75, 1.2, r * 0.3],
                        rotation=[0, 30, 90], scale=[0.14, 0.6, 0.14]),
                  shape("Drop", "Sphere", "Juice", position=[0, 2.85, 0], scale=[0.3, 0.38, 0.3])]
    return parts


def minion_look(level):
    if level == 0:
        return plot()
    # Past level 3 it grows things beside it, not over its plot.
    r = 1.2 + 0.2 * min(level, 3)
    h = 1.2 + 0.2 * min(level, 3)  # the walls show under a roof that overhangs little
    roof = 0.9 + 0.2 * min(level, 3)
    parts = [shape("Hut", "Cylinder", bmat("Hut"), position=[0, h / 2, 0], scale=[r * 1.5, h, r * 1.5]),
             shape("Roof", "Cone", bmat("Thatch"), position=[0, h + roof / 2 - 0.05, 0],
                   scale=[r * 1.65, roof, r * 1.65]),
             shape("Door", "Box", bmat("Door"), position=[0, 0.4, -r * 0.72], scale=[0.45, 0.8, 0.06])]
    for i in range(min(level, 3)):
        parts.append(shape(f"Lamp ({i + 1})", "Sphere", "Flower",
                           position=[-0.5 + 0.5 * i, 1.0, -r * 0.74], scale=0.16))
    if level >= 4:
        # A sprout on the roof, as every minion wears, and a bench by the door.
        parts += [shape("Sprout Stem", "Cylinder", "Leaves", position=[0, h + roof + 0.15, 0],
                        scale=[0.1, 0.4, 0.1]),
                  shape("Sprout Leaf", "Sphere", "Minion",
                        position=[0.18, h + roof + 0.35, 0], scale=[0.36, 0.12, 0.2]),
                  shape("Bench", "Box", "Wood", position=[r * 0.8, 0.25, -r * 0.55],
                        rotation=[0, -35, 0], scale=[0.9, 0.12, 0.3])]
    if level >= 5:
        # A little annex with its own thatch and a pennant on the roof.
        parts += [shape("Annex", "Cylinder", bmat("Hut"), position=[-r * 0.95, 0.55, r * 0.35],
                        scale=[1.1, 1.1, 1.1]),
                  shape("Annex Roof", "Cone", bmat("Thatch"), position=[-r * 0.95, 1.4, r * 0.35],
                        scale=[1.3, 0.7, 1.3]),
                  shape("Pennant Pole", "Cylinder", "Trunk", position=[0.0, h + roof + 0.6, 0.15],
                        scale=[0.05, 1.0, 0.05]),
                  shape("Pennant", "Box", "Minion", position=[0.22, h + roof + 0.95, 0.15],
                        scale=[0.4, 0.24, 0.03])]
    return parts


def shop_look(level):
    if level == 0:
        return plot()
    w = 1.8 + 0.25 * min(level, 3)
    parts = [shape("Counter", "Box", bmat("Counter"), position=[0, 0.45, 0], scale=[w, 0.9, 1.0]),
             shape("Post Left", "Cylinder", "Trunk", position=[-w / 2, 1.1, 0.45], scale=[0.1, 2.2, 0.1]),
             shape("Post Right", "Cylinder", "Trunk", position=[w / 2, 1.1, 0.45], scale=[0.1, 2.2, 0.1])]
    stripes = 4 + min(level, 3)
    for i in range(stripes):
        parts.append(shape(f"Awning ({i + 1})", "Box", bmat("Awning") if i % 2 == 0 else bmat("Wall"),
                           position=[-w / 2 + (i + 0.5) * w / stripes, 2.2, 0.1],
                           rotation=[-20, 0, 0], scale=[w / stripes, 0.08, 1.3]))
    for i in range(min(level, 3)):
        parts.append(shape(f"Goods ({i + 1})", "Sphere", "Berry" if i % 2 == 0 else "Gold",
                           position=[-w / 3 + i * 0.5, 1.05, -0.1], scale=0.3))
    if level >= 4:
        # A sign over the awning with a big gold coin on it.
        parts += [shape("Sign Board", "Box", "Wood", position=[0, 2.75, 0.2],
                        scale=[w * 0.6, 0.5, 0.08]),
                  shape("Sign Coin", "Cylinder", "Gold", position=[0, 2.75, 0.12],
                        rotation=[90, 0, 0], scale=[0.38, 0.05, 0.38])]
    if level >= 5:
        # Bunting along the front, and juice and plums among the goods.
        parts += [shape(f"Bunting ({i + 1})", "Cone", bmat("Awning") if i % 2 else "Flower",
                        position=[round(-w / 2 + (i + 0.5) * w / 6, 3), 1.75, -0.5],
                        rotation=[180, 0, 0], scale=[0.22, 0.26, 0.05]) for i in range(6)]
        parts += [shape("Juice Jar", "Cylinder", "Juice", position=[w / 3 - 0.1, 1.1, -0.1],
                        scale=[0.26, 0.4, 0.26]),
                  shape("Plums", "Sphere", "Plum", position=[w / 3 - 0.55, 1.02, -0.15], scale=0.26)]
    if level >= 6:
        # Balloons tied to the right post.
        for i, (material, dx, dy) in enumerate((("Bubble", 0.25, 3.5), ("Frost", 0.6, 3.3),
                                                ("Flower", 0.45, 3.85))):
            parts += [shape(f"Balloon ({i + 1})", "Sphere", material,
                            position=[w / 2 + dx, dy, 0.45], scale=[0.42, 0.5, 0.42]),
                      shape(f"String ({i + 1})", "Cylinder", "Snow",
                            position=[w / 2 + dx / 2, (2.2 + dy - 0.25) / 2, 0.45],
                            rotation=[0, 0, round(math.degrees(math.atan2(dx, dy - 2.45)), 1)],
                            scale=[0.02, round(math.hypot(dx, dy - 2.45), 3), 0.02])]
    return parts


BUILDING_LOOKS = {"Home": (home_look, 7), "JuiceProcessor": (processor_look, 6),
                  "Minion": (minion_look, 6), "Shop": (shop_look, 7)}
for b, (name, (look, levels)) in enumerate(BUILDING_LOOKS.items()):
    for level in range(levels):
        if name == "JuiceProcessor" and level == 0:
            continue  # it starts built
        write(f"templates/buildings/{name}{level}.json", {
            "type": "Template", "guid": guid(720 + b * 10 + level),
            "root": {"name": f"{name} Level {level}", "children": look(level)}})

# The building popups: a card at the bottom of the screen, so that the
# island stays in sight and the stick still walks the character away (they
# go on a canvas without the popups' shield). Each shows its name and level,
# what the next level brings and a buy button with the price.
def buy_button(root, path):
    p = f"{root}/{path}"
    return ui("Buy", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(520, 150)),
              GUIDED, {"type": "UiGroup", "fields": {}},
              image("#4cc25a", "Rounded", mode=1, takesPointer=True),
              {"type": "Button", "fields": {"Clicked": [
                  call(p, "BuildingBuyButtonController", "HandleClick")]}},
              {"type": "BuildingBuyButtonController", "fields": {
                  "_uiGroup": p, "_labelText": f"{p}/Label", "_currencyIcon": f"{p}/Coin",
                  "_priceText": f"{p}/Price", "_shadow": f"{p}/Label",
                  "_buildButtonLabel": "card.build", "_upgradeButtonLabel": "card.upgrade"}},
              children=[
        # Clear of the coin, however long the word.
        ui("Label", rect((0, 0.5), pivot=(0, 0.5), pos=(40, 0), size=(216, 110)),
           text(T("card.build"), 60, alignment=3)),
        ui("Coin", rect((1, 0.5), pivot=(1, 0.5), pos=(-180, 0), size=(70, 70)),
           image("#ffc93c", "Circle")),
        ui("Price", rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(140, 110)),
           text("0", 60, alignment=3))])


def explanation(name, words, active=True):
    o = ui(name, rect((0.5, 1), pivot=(0.5, 1), pos=(0, -150), size=(780, 80)),
           text(words, 42, "#6b3a10", shadow=False))
    if not active:
        o["active"] = False
    return o


def value_row(name, y, label, value_path_leaf="Value", width=300):
    return ui(name, rect((0.5, 1), pivot=(0.5, 1), pos=(0, y), size=(780, 96)),
              image("#ffe7c2", "Rounded", mode=1), children=[
                  ui("Label", rect((0, 0), (1, 1), pos=(30, 0), size=(-60, 0)),
                     text(label, 46, "#6b3a10", alignment=3, shadow=False)),
                  ui(value_path_leaf, rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(width, 90)),
                     text("0 + 0", 50, "#2f8f3a", alignment=5, shadow=False))])


def note_row(name, y):
    # One line across the row: what the next level brings, in words.
    return ui(name, rect((0.5, 1), pivot=(0.5, 1), pos=(0, y), size=(780, 96)),
              image("#ffe7c2", "Rounded", mode=1), children=[
                  ui("Value", rect((0, 0), (1, 1), size=(-40, 0)),
                     text("", 48, "#2f8f3a", shadow=False))])


def home_level_opens(level, top):
    for _, opens_at, area, _, _ in BRIDGES:
        if opens_at == level:
            return f"card.home.opens_{area}"
    return "card.home.finest" if level == top else "card.home.bigger"


def heading(root, colour, size=64):
    p = f"{root}/Card/Heading"
    return ui("Heading", rect((0.5, 1), pos=(0, 0), size=(600, 120)),
              image(colour, "Rounded", mode=1),
              {"type": "NameAndLevelController", "fields": {
                  "_nameText": f"{p}/Name", "_levelText": f"{p}/Level/Text"}}, children=[
        ui("Name", rect((0, 0), (1, 1), pos=(-40, 0), size=(-120, 0)), text("", size)),
        ui("Level", rect((1, 0.5), pivot=(0.5, 0.5), pos=(-20, 0), size=(150, 80)),
           image("#2b2b3a", "Rounded", mode=1), children=[
               ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text("", 36, shadow=False))])])


# The tutorial's hand: a finger that touches the screen, drawn from the
# atlas's shapes (capsules of the sliced rounded box, a disc, a ring). The
# fingertip is at the top centre of its rectangle; the hand hangs below it,
# in a dark outline that reads on any ground, with an orange cuff, and a
# soft shadow and a ring where the finger touches.
HAND_PARTS = [  # name, centre below the fingertip, size, turn (degrees)
    ("Thumb", (-20, -120), (32, 72), 38),
    ("Knuckle 3", (80, -104), (30, 46), 0),
    ("Knuckle 2", (58, -96), (31, 56), 0),
    ("Knuckle 1", (33, -90), (32, 60), 0),
    ("Palm", (34, -134), (104, 92), 0),
    ("Finger", (0, -54), (36, 108), 0),
]
HAND_CUFF = ((38, -190), (98, 34))
HAND_EDGE = 6


def hand(name, transform, scale=1.0, **placement):
    def part(label, centre, size, colour, turn=0, grow=0, sprite="Rounded"):
        obj = ui(label, rect((0.5, 1), pos=(round(centre[0] * scale, 1), round(centre[1] * scale, 1)),
                             size=(round((size[0] + 2 * grow) * scale, 1),
                                   round((size[1] + 2 * grow) * scale, 1))),
                 image(colour, sprite, mode=1 if sprite == "Rounded" else 0))
        if turn:
            obj["rotation"] = [0, 0, turn]
        return obj
    touch = [part("Shadow", (6, -6), (74, 74), [0.1, 0.06, 0.16, 0.22], sprite="Circle"),
             part("Touch", (0, 0), (58, 58), "#ff9a3c", sprite="Ring")]
    edges = [part(f"{n} Edge", c, sz, "#2a2438", t, HAND_EDGE) for n, c, sz, t in HAND_PARTS]
    edges.append(part("Cuff Edge", *HAND_CUFF, "#2a2438", grow=HAND_EDGE))
    fills = [part("Cuff", *HAND_CUFF, "#ff9a3c")]
    fills += [part(n, c, sz, "#fff8f0", t) for n, c, sz, t in HAND_PARTS]
    return dict(ui(name, transform, children=touch + edges + fills), **placement)


def guide(root, button):
    # The tutorial's overlay over the popup: it darkens the rest and points
    # at the button (which has a canvas of its own to be lifted above it).
    path = f"{root}/Guide"
    return ui("Guide", rect((0, 0), (1, 1), size=(0, 0)),
              {"type": "UiGroup", "fields": {"alpha": 0.0, "blocksInput": False,
                                                 "interactable": False}},
              {"type": "InputBlocker", "enabled": False, "fields": {"color": [0.05, 0.08, 0.16, 0.55]}},
              {"type": "PopupTutorialController", "fields": {
                  "_userCarrier": PROFILE, "targetButton": f"{root}/{button}", "uiGroup": path,
                  "arrow": f"{path}/Arrow", "arrowTravel": 30.0}}, children=[
        hand("Arrow", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 120), size=(90, 110)), 0.75)])


GUIDED = {"type": "Canvas", "fields": {"drawOrder": 15, "ownDrawOrder": True}}


def building_popup(kind, guid_n, colour, rows, texts, extra_fields, height=600):
    root = f"{kind} Popup"
    fields = {"_showTime": 0.2, "_hideTime": 0.15,
              "_buyButtonController": f"{root}/Card/Buy",
              "_nameAndLevelController": f"{root}/Card/Heading",
              "_userCarrier": PROFILE,
              "_upgradeTextContainer": f"{root}/Card/Upgrade Text",
              "_buildTextContainer": f"{root}/Card/Build Text",
              "_maxLevelTextContainer": f"{root}/Card/Max Text",
              "_offerContainer": f"{root}/Card/Offer",
              "_tutorialController": f"{root}/Guide"}
    fields.update(extra_fields)
    # The rows of what the next level brings go with the buy button at the
    # last level.
    offer = ui("Offer", rect((0, 0), (1, 1), size=(0, 0)), children=rows)
    card = ui("Card", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 240), size=(860, height)),
              image("#fff6e6", "Rounded", mode=1), children=[
        heading(root, colour),
        explanation("Build Text", texts[0]), explanation("Upgrade Text", texts[1], False),
        explanation("Max Text", texts[2], False), offer, buy_button(root, "Card/Buy")])
    write(f"templates/buildings/{kind}Popup.json", {"type": "Template", "guid": guid(guid_n), "root": ui(
        root, rect((0, 0), (1, 1), size=(0, 0)), {"type": "UiGroup", "fields": {}},
        {"type": f"{kind}BuildingPopup", "fields": fields},
        children=[card, guide(root, "Card/Buy")])})


HOME_LEVELS = BUILDING_LOOKS["Home"][1]
building_popup("Home", 760, "#ff9a3c",
               [note_row("Next Level", -240)],
               [T("card.home.build"), T("card.home.upgrade"), T("card.home.max")],
               {"_maxLevelChangeText": "Home Popup/Card/Offer/Next Level/Value",
                "_levelOpensTexts": [home_level_opens(level, HOME_LEVELS - 1)
                                     for level in range(HOME_LEVELS)]})
building_popup("Shop", 761, "#ff6fa0",
               [note_row("Upgrade Limit", -240)],
               [T("card.shop.build"), T("card.shop.upgrade"), T("card.shop.max")],
               {"_maxLevelChangeText": "Shop Popup/Card/Offer/Upgrade Limit/Value",
                "_limitText": "card.shop.limit"})
building_popup("Minion", 762, "#4d8fd6",
               [value_row("Minions", -240, T("card.minion.minions")),
                value_row("Bonus", -345, T("card.minion.bonus"))],
               [T("card.minion.build"), T("card.minion.upgrade"), T("card.minion.max")],
               {"_minionsAmountText": "Minion Popup/Card/Offer/Minions/Value",
                "_harvestBonusText": "Minion Popup/Card/Offer/Bonus/Value"}, height=700)

# The juice processor's own popup sells nothing: its level and its rate (its
# levels are sold on the exchange card, beside the rate they change).
JP = "JuiceProcessor Popup"
write("templates/buildings/JuiceProcessorPopup.json", {"type": "Template", "guid": guid(763), "root": ui(
    JP, rect((0, 0), (1, 1), size=(0, 0)), {"type": "UiGroup", "fields": {}},
    {"type": "JuiceProcessorBuildingPopup", "fields": {
        "_showTime": 0.2, "_hideTime": 0.15, "_nameAndLevelController": f"{JP}/Card/Heading",
        "_userCarrier": PROFILE, "_rateText": f"{JP}/Card/Rate/Value"}}, children=[
        ui("Card", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 240), size=(860, 420)),
           image("#fff6e6", "Rounded", mode=1), children=[
            # The longest name of the four: a smaller heading keeps it on one line.
            heading(JP, "#a64dff", size=46),
            explanation("Hint", T("card.processor.hint")),
            value_row("Rate", -240, T("card.processor.rate"), width=460)])])})

# The exchange: what the juice is worth in coins, the rate, the processor's
# next level with its buy button, and the sell button (dimmed while the juice
# is worth no coin).
EX = "Exchange Popup"
UP = f"{EX}/Card/Upgrade"


def processor_upgrade_row():
    # The rate now and after the next level, and the level's buy button; the
    # max-level text in their place once the last level is bought.
    button = f"{UP}/Buy"
    return ui("Upgrade", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -352), size=(780, 150)),
              image("#ffe7c2", "Rounded", mode=1),
              {"type": "JuiceProcessorUpgradeRow", "fields": {
                  "_userCarrier": PROFILE, "_buyButtonController": button,
                  "_rateChangeText": f"{UP}/Offer/Change", "_offerContainer": f"{UP}/Offer",
                  "_maxLevelTextContainer": f"{UP}/Max Text"}}, children=[
        ui("Offer", rect((0, 0), (1, 1), size=(0, 0)), children=[
            ui("Label", rect((0, 1), pivot=(0, 1), pos=(30, -12), size=(400, 60)),
               text(T("exchange.faster_vat"), 44, "#6b3a10", alignment=3, shadow=False)),
            ui("Drop", rect((0, 0), pivot=(0, 0), pos=(30, 22), size=(50, 50)),
               image("#a64dff", "Drop", keepAspect=True)),
            ui("Change", rect((0, 0), pivot=(0, 0), pos=(92, 10), size=(330, 74)),
               text("0 \u2192 0", 54, "#a64dff", alignment=3, shadow=False))]),
        dict(ui("Max Text", rect((0, 0), (1, 1), size=(0, 0)),
                text(T("exchange.vat_max"), 44, "#6b3a10", shadow=False)), active=False),
        ui("Buy", rect((1, 0.5), pivot=(1, 0.5), pos=(-16, 0), size=(330, 120)),
           {"type": "UiGroup", "fields": {}},
           image("#4cc25a", "Rounded", mode=1, takesPointer=True),
           {"type": "Button", "fields": {"Clicked": [
               call(button, "BuildingBuyButtonController", "HandleClick")]}},
           {"type": "BuildingBuyButtonController", "fields": {
               "_uiGroup": button, "_labelText": f"{button}/Label",
               "_currencyIcon": f"{button}/Coin", "_priceText": f"{button}/Price",
               "_shadow": f"{button}/Label", "_buildButtonLabel": "card.build",
               "_upgradeButtonLabel": "card.upgrade"}}, children=[
            ui("Label", rect((0, 0.5), pivot=(0, 0.5), pos=(24, 0), size=(150, 90)),
               text(T("card.upgrade"), 40, alignment=3)),
            ui("Coin", rect((1, 0.5), pivot=(1, 0.5), pos=(-96, 0), size=(48, 48)),
               image("#ffc93c", "Circle")),
            ui("Price", rect((1, 0.5), pivot=(1, 0.5), pos=(-10, 0), size=(82, 90)),
               text("0", 42, alignment=3))])])


SELL = f"{EX}/Card/Exchange"
write("templates/buildings/ExchangePopup.json", {"type": "Template", "guid": guid(764), "root": ui(
    EX, rect((0, 0), (1, 1), size=(0, 0)), {"type": "UiGroup", "fields": {}},
    {"type": "JuiceExchangePopup", "fields": {
        "_showTime": 0.2, "_hideTime": 0.15, "_exchangeResultText": f"{EX}/Card/Worth/Coins",
        "_exchangeRateText": f"{EX}/Card/Rate/Value", "_userCarrier": PROFILE,
        "_juiceCurrency": "economy/Juice.json", "_goldCurrency": "economy/Gold.json",
        "TutorialController": f"{EX}/Guide", "_exchangeButton": SELL}}, children=[
        ui("Card", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 240), size=(860, 720)),
           image("#fff6e6", "Rounded", mode=1), children=[
            ui("Heading", rect((0.5, 1), size=(600, 120)), image("#a64dff", "Rounded", mode=1),
               children=[ui("Title", rect((0, 0), (1, 1), size=(0, 0)), text(T("exchange.title"), 64, upper=True))]),
            ui("Worth", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -90), size=(780, 140)), children=[
                ui("Label", rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(420, 100)),
                   text(T("exchange.you_get"), 54, "#6b3a10", alignment=3, shadow=False)),
                ui("Coin", rect((1, 0.5), pivot=(1, 0.5), pos=(-250, 0), size=(100, 100)),
                   image("#ffc93c", "Circle"), children=[
                       ui("Rim", rect((0, 0), (1, 1), size=(-20, -20)), image("#e0a21b", "Ring"))]),
                ui("Coins", rect((1, 0.5), pivot=(1, 0.5), pos=(-20, 0), size=(220, 130)),
                   text("0", 96, "#e0a21b", alignment=3, shadow=False))]),
            ui("Rate", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -240), size=(780, 96)),
               image("#ffe7c2", "Rounded", mode=1), children=[
                ui("Label", rect((0, 0), (1, 1), pos=(30, 0), size=(-60, 0)),
                   text(T("exchange.rate"), 46, "#6b3a10", alignment=3, shadow=False)),
                ui("Drop", rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(56, 56)),
                   image("#a64dff", "Drop", keepAspect=True)),
                ui("Value", rect((1, 0.5), pivot=(1, 0.5), pos=(-100, 0), size=(200, 90)),
                   text("0", 54, "#a64dff", alignment=5, shadow=False))]),
            processor_upgrade_row(),
            ui("Exchange", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 36), size=(520, 150)),
               GUIDED, {"type": "UiGroup", "fields": {}},
               image("#4cc25a", "Rounded", mode=1, takesPointer=True),
               {"type": "Button", "fields": {"Clicked": [
                   call(SELL, "SoundSource", "Play"),
                   call(EX, "JuiceExchangePopup", "SubmitExchange")]}},
               {"type": "BuyButtonController", "fields": {"_uiGroup": SELL,
                                                          "_shadow": f"{SELL}/Label"}},
               click_sound(), children=[
                   ui("Label", rect((0, 0), (1, 1), size=(0, 0)), text(T("exchange.sell"), 64))])]),
        guide(EX, "Card/Exchange")])})


# The buildings in the home area, south of the start, each with its trigger
# (larger than the part that blocks the way), its markings and its burst.
def burst():
    return {"name": "Burst", "components": [{"type": "ParticleBurst", "fields": {
        "count": 36, "capacity": 72, "lifetime": 1.0, "speed": 5.0, "spread": 45,
        "offset": [0, 1.2, 0], "startColor": "#ffe066", "endColor": "#ff7eb600",
        "startSize": 0.4, "endSize": 0.1}}]}


def build_sign(label):
    # Over a plot not yet built: what to build there.
    return {"name": "Build Sign", "position": [0, 2.4, 0], "scale": 0.006, "components": [
        rect(size=(440, 110)), {"type": "Canvas", "fields": {"worldSpace": True, "faceCamera": True}},
        *SCREEN_KEPT],
        "children": [ui("Back", rect((0, 0), (1, 1), size=(0, 0)), image("#4cc25a", "Rounded", mode=1)),
                     # A margin each side, so a long name stays off the sign's edges.
                     ui("Text", rect((0, 0), (1, 1), size=(-36, 0)),
                        text(T("island.build_" + label.lower().replace(" ", "_")), 56,
                             shadow=False, fit=0.55, wrap=False))]}


def building(name, view, position, popup_field, popup, extra_fields=None, children=None, size=2.4,
             label=None):
    path = f"Buildings/{name}"
    fields = {"_userCarrier": PROFILE, "_buildingContainer": f"{path}/Model",
              "_particleSystem": f"{path}/Burst", "_popupsSpawner": "Building Popups",
              "_collider": path, "scaledArea": f"{path}/Build Sign",
              "_selectorArea": f"{path}/Marking", popup_field: popup}
    fields.update(extra_fields or {})
    return {"name": name, "position": position, "components": [
        {"type": "BoxVolume", "fields": {"trigger": True, "size": [size + 1.8, 2, size + 1.8],
                                         "center": [0, 1, 0], "reactsTo": ["Character"]}},
        {"type": "NavigationObstacle", "fields": {"center": [0, 0.5, 0], "size": [size, 1, size]}},
        {"type": view, "fields": fields}], "children": [
        {"name": "Model", "scale": 0.85},
        shape("Marking", "Disc", bmat("Marking"), position=[0, 0.17, 0], scale=size + 1.6),
        build_sign(label or name), burst()] + (children or [])}


PROCESSOR = "Buildings/Juice Processor"
exchange_pad = {"name": "Exchange Pad", "position": [-1.8, 0, 3.6], "components": [
    {"type": "BoxVolume", "fields": {"trigger": True, "size": [2.0, 2, 2.0], "center": [0, 1, 0],
                                     "reactsTo": ["Character"]}},
    {"type": "JuiceExchangeZoneView", "fields": {}}], "children": [
    shape("Pad", "Disc", bmat("Zone"), position=[0, 0.18, 0], scale=2.2),
    {"name": "Gold Point", "position": [0, 2.4, 0]},
    {"name": "Label", "position": [0, 0.5, -1.3], "scale": 0.006, "components": [
        rect(size=(340, 100)), {"type": "Canvas", "fields": {"worldSpace": True, "faceCamera": True}},
        *SCREEN_KEPT],
     "children": [ui("Back", rect((0, 0), (1, 1), size=(0, 0)), image("#a64dff", "Rounded", mode=1)),
                  ui("Text", rect((0, 0), (1, 1), size=(-36, 0)),
                     text(T("island.sell_juice"), 56, shadow=False, fit=0.55, wrap=False))]}]}
# The coins an exchange gives rise over the processor; the coin display
# sets its own scale, so the label under it carries the world canvas.
GOLD = f"{PROCESSOR}/Floating Gold/Label"
floating_gold = {"name": "Floating Gold", "scale": 0.1, "components": [
    {"type": "FloatingGold", "fields": {"_sprite": f"{GOLD}/Coin", "_text": f"{GOLD}/Text"}}],
    "children": [{"name": "Label", "scale": 0.07, "components": [
        rect(size=(240, 100)), {"type": "Canvas", "fields": {"worldSpace": True, "faceCamera": True}}],
        "children": [
            ui("Coin", rect((0, 0.5), pivot=(0, 0.5), size=(90, 90)),
               image([1.0, 0.79, 0.24, 0.0], "Circle")),
            ui("Text", rect((0, 0), (1, 1), pos=(50, 0), size=(-100, 0)),
               {"type": "Text", "fields": {"text": "", "fontSize": 84, "color": [1.0, 0.79, 0.24, 0.0],
                                           "alignment": 3, "takesPointer": False}},
               {"type": "TextShadow", "fields": {"color": [0.4, 0.2, 0, 0.0], "offset": [0, -5]}})]}]}

building_objects = [
    {"name": "Buildings", "children": [
        # Inside the room the island leaves round the start, off the ways
        # east and north to the bridges and west to the nearest bushes.
        building("Home", "HomeBuildingView", [-4.5, 0.1, -6.0], "_shopBuildingInteractionPopup",
                 "templates/buildings/HomePopup.json"),
        building("Juice Processor", "JuiceProcessorBuildingView", [4.5, 0.1, -6.0],
                 "_juiceProcessorBuildingPopup", "templates/buildings/JuiceProcessorPopup.json", {
                     "juiceExchangeZone": f"{PROCESSOR}/Exchange Pad",
                     "_exchangePopup": "templates/buildings/ExchangePopup.json",
                     "_floatingGold": f"{PROCESSOR}/Floating Gold",
                     "_floatingGoldPosition": f"{PROCESSOR}/Exchange Pad/Gold Point",
                     "_audioSource": PROCESSOR}, children=[
                     exchange_pad, floating_gold]),
        building("Shop", "ShopBuildingView", [0.0, 0.1, -8.0], "_shopBuildingInteractionPopup",
                 "templates/buildings/ShopPopup.json"),
        building("Minion Hut", "MinionBuildingView", [-4.5, 0.1, 3.5],
                 "_minionBuildingInteractionPopup", "templates/buildings/MinionPopup.json",
                 {"_buildingIndex": 0, **MINION_UPKEEP}, label="Hut",
                 children=[{"name": "Minion Door", "position": [0, 0, -2.6]}])]},
    # The building popups' canvas: over the HUD, without a shield.
    {"name": "Building Popups", "components": [
        {"type": "Canvas", "fields": {"drawOrder": 15}}, rect((0, 0), (1, 1), size=(0, 0)),
        {"type": "PopupsSpawner", "fields": {"_popupsContainer": "Building Popups"}}]}]
# The processor's coin sound is on its own object.
building_objects[0]["children"][1]["components"].append(
    {"type": "SoundSource", "fields": {"clip": "sounds/coin.wav", "volume": 0.8}})
# The buildings and the exchange pad know the character by a volume of its own.
character["components"].append({"type": "CapsuleVolume", "fields": {
    "radius": 0.4, "height": 1.4, "center": [0, 0.7, 0], "layer": "Character"}})

# --- End of buildings ----------------------------------------------------------

# --- Tutorial -------------------------------------------------------------------
# The first run leads a new player from walking to the first home level. The
# interface and the buildings' markings are hidden and shown step by step
# (every hidden part of the HUD is a panel), the camera flies to each new
# place, an arrow on the ground points the way and a panel at the bottom
# says what to do. Step Ids are fixed here: the profile names the last step
# done by its Id.
TUTORIAL = "Tutorial"


def find_child(obj, name):
    for child in obj.get("children", []):
        if child["name"] == name:
            return child
    raise KeyError(name)


def make_panel(obj, show=0.3, hide=0.25, hidden=False):
    kinds = [c["type"] for c in obj["components"]]
    if "UiGroup" not in kinds:
        obj["components"].append({"type": "UiGroup", "fields": {}})
    obj["components"].append({"type": "Panel", "fields": {"_showTime": show, "_hideTime": hide}})
    if hidden:
        group = next(c for c in obj["components"] if c["type"] == "UiGroup")
        group["fields"].update({"alpha": 0.0, "blocksInput": False, "interactable": False})
        obj["active"] = False


def repath(obj, old, new):
    # The references inside a moved part of the HUD follow it.
    for c in obj.get("components", []):
        for k, v in c.get("fields", {}).items():
            if isinstance(v, str) and v.startswith(old):
                c["fields"][k] = new + v[len(old):]
    for child in obj.get("children", []):
        repath(child, old, new)


safe_area = hud["children"][0]
# The two balances hide and show as one.
balances = [find_child(safe_area, "Coins"), find_child(safe_area, "Juice")]
for b in balances:
    repath(b, f"HUD/Safe Area/{b['name']}", f"HUD/Safe Area/Currencies/{b['name']}")
    safe_area["children"].remove(b)
currencies = ui("Currencies", rect((0, 0), (1, 1), size=(0, 0)), children=balances)
safe_area["children"].insert(0, currencies)
for part in [currencies] + [find_child(safe_area, n) for n in ("Settings", "Upgrades", "Outfits",
                                                                "Container")]:
    make_panel(part)
# The upgrades button rises over the guide that points at it.
find_child(safe_area, "Upgrades")["components"].append(
    {"type": "Canvas", "fields": {"drawOrder": 10, "ownDrawOrder": True}})
# While a popup is open the column's buttons give way (their own canvases
# are switched off), so none sits under a popup's close button to catch a
# tap meant for it; they come back as the last popup closes.
HUD_COLUMN = ["Settings", "Upgrades", "Outfits"]
for name in HUD_COLUMN:
    part = find_child(safe_area, name)
    if not any(c["type"] == "Canvas" for c in part["components"]):
        part["components"].append({"type": "Canvas", "fields": {}})
hud["components"].append({"type": "GivesWayToPopups", "fields": {
    "_popupsSpawner": "Popups", "_parts": [f"HUD/Safe Area/{name}" for name in HUD_COLUMN]}})
make_panel(controls["children"][0], show=0.2, hide=0.2)

# The walking hint: the old line at the bottom, with a hand tracing a loop
# over it, shown only while the tutorial teaches walking.
HINT = "HUD/Safe Area/Hint"
hint = find_child(safe_area, "Hint")
hint["children"].append(hand("Hand", rect((0.5, 1), pivot=(0.5, 1), pos=(0, 250), size=(130, 210))))
hint["components"].append({"type": "MovementTutorialAnimation", "fields": {
    "deltaT": 0.05, "arm": f"{HINT}/Hand", "coef": 110.0}})
make_panel(hint, show=0.35, hide=0.3, hidden=True)

# What to do, at the bottom; it counts the juice while the player collects.
# It stands under the building cards, which the player walks through on the
# way and which would cover it.
PANEL = "HUD/Safe Area/Tutorial Panel"
safe_area["children"].append(ui(
    "Tutorial Panel", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(820, 120)),
    {"type": "UiGroup", "fields": {"alpha": 0.0, "blocksInput": False, "interactable": False}},
    image([0.13, 0.16, 0.22, 0.7], "Rounded", mode=1),
    {"type": "TutorialBottomPanel", "fields": {"_uiGroup": PANEL, "_text": f"{PANEL}/Text"}},
    {"type": "CollectTargetTextController", "fields": {"_tutorialBottom": PANEL,
                                                       "_userCarrier": PROFILE}},
    children=[ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text("", 58))]))

# The guide over the main screen that points at the upgrades button.
GUIDE = "HUD/Upgrades Guide"
hud["children"].append(ui(
    "Upgrades Guide", rect((0, 0), (1, 1), size=(0, 0)),
    {"type": "UiGroup", "fields": {"alpha": 0.0, "blocksInput": False, "interactable": False}},
    {"type": "InputBlocker", "enabled": False, "fields": {}},
    {"type": "PopupTutorialController", "fields": {
        "_userCarrier": PROFILE, "targetButton": "HUD/Safe Area/Upgrades", "uiGroup": GUIDE,
        "arrow": f"{GUIDE}/Arrow", "arrowTravel": 24.0}}, children=[
        ui("Shade", rect((0, 0), (1, 1), size=(0, 0)), image([0.05, 0.08, 0.16, 0.55])),
        # Left of the button, pointing at it, swinging towards it.
        hand("Arrow", rect((1, 1), pivot=(0.5, 0.5), pos=(-200, -200), size=(110, 110)), 0.75,
             rotation=[0, 0, -90]),
        ui("Words", rect((1, 1), pivot=(1, 1), pos=(-140, -290), size=(640, 80)),
           text(T("tutorial.upgrade_gear"), 52, alignment=5))]))

# The arrow on the ground: it walks with the character and lies flat,
# pointing from the character to the target.
ARROW = "Navigation Pointer"
navigation_pointer = {"name": ARROW, "position": [0, 0.2, -1.5], "components": [
    {"type": "NavigationPointerController", "fields": {
        "_pointer": f"{ARROW}/Arrow", "_characterPosition": "Character"}}], "children": [
    {"name": "Arrow", "active": False, "components": [{"type": "NavigationPointer", "fields": {}}],
     "children": [
        # Its up points away from the target once it lies down: the shape
        # points the other way, a little ahead of the character.
        shape("Head", "Cone", "Flower", position=[0, -2.0, 0], rotation=[0, 0, 180],
              scale=[1.0, 0.8, 0.12]),
        shape("Shaft", "Box", "Flower", position=[0, -1.3, 0], scale=[0.38, 0.8, 0.06])]}]}

# The gift: a card with a turning glow behind the coins and a button that
# takes them. It covers the cheapest upgrade (the asset checker says so).
GIFT = "Bonus Popup"
write("templates/BonusPopup.json", {"type": "Template", "guid": guid(2401), "root": ui(
    GIFT, rect((0, 0), (1, 1), size=(0, 0)), {"type": "UiGroup", "fields": {}},
    {"type": "BonusPopup", "fields": {
        "_showTime": 0.25, "_hideTime": 0.2, "flare": f"{GIFT}/Card/Flare",
        "targetButton": f"{GIFT}/Card/Take", "_userCarrier": PROFILE,
        "_bonus": {"Currency": "economy/Gold.json", "Volume": 35}}}, children=[
        ui("Shade", rect((0, 0), (1, 1), size=(0, 0)), image([0.05, 0.08, 0.16, 0.55])),
        ui("Card", rect(pos=(0, 40), size=(820, 700)), image("#fff6e6", "Rounded", mode=1), children=[
            ui("Ribbon", rect((0.5, 1), size=(600, 130)), image("#ff9a3c", "Rounded", mode=1),
               children=[ui("Title", rect((0, 0), (1, 1), size=(0, 0)), text(T("gift.title"), 66))]),
            ui("Flare", rect(pos=(0, 70), size=(440, 440)), image([1.0, 0.88, 0.4, 0.7], "Star")),
            ui("Coin", rect(pos=(-70, 70), size=(170, 170)), image("#ffc93c", "Circle"), children=[
                ui("Rim", rect((0, 0), (1, 1), size=(-30, -30)), image("#e0a21b", "Ring"))]),
            ui("Amount", rect(pos=(110, 70), size=(220, 140)), text("+35", 96, "#e0a21b",
                                                                   alignment=3, shadow=False)),
            ui("Take", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(460, 150)),
               image("#4cc25a", "Rounded", mode=1, takesPointer=True),
               {"type": "Button", "fields": {"Clicked": [
                   call(f"{GIFT}/Card/Take", "SoundSource", "Play"),
                   call(GIFT, "BonusPopup", "HandleClick")]}},
               {"type": "SoundSource", "fields": {"clip": "sounds/coin.wav", "volume": 0.8}},
               children=[ui("Label", rect((0, 0), (1, 1), size=(0, 0)), text(T("gift.take"), 66))])])])})


def camera_move(target, duration=1.2):
    return {"target": target, "ease": 4, "duration": duration}  # in and out, sine


def staged(kind, n, fields):
    base = {"_id": {"_guid": guid(2410 + n)}, "_uiHideController": TUTORIAL,
            "_buildingsHideController": TUTORIAL}
    base.update(fields)
    return {"name": f"{n + 1} {kind}", "components": [{"type": kind, "fields": base}]}


CAMERA = {"_cameraMovementController": "Camera Rig", "_cameraTutorialController": TUTORIAL}
tutorial_steps = [
    staged("MovementTutorialStep", 0, {
        "_movementTutorialPanel": HINT, "_afterHideWaitMiliseconds": 300,
        "_floatingJoystick": "Controls/Joystick"}),
    # At most the capacity a new player starts with: a full first backpack.
    staged("CollectJuiceStep", 1, dict(CAMERA, **{
        "_targetJuiceAmount": 60, "_collectTargetTextController": PANEL, "_userCarrier": PROFILE,
        "_berriesPosition": "Island/Bushes/Home/Home Bush (8)",
        "_navigationPointerController": ARROW,
        "_moveToBerries": camera_move("Island/Bushes/Home/Home Bush (8)"),
        "_moveBack": camera_move("Character", 0.8), "_onBerriesMilliseconds": 1200})),
    staged("ExchangeJuiceStep", 2, dict(CAMERA, **{
        "_userCarrier": PROFILE, "_navigationPointerController": ARROW,
        "_cameraStayMilliseconds": 1500, "_moveTo": camera_move("Buildings/Juice Processor"),
        "_moveBack": camera_move("Character", 0.8),
        "_juiceProcessorBuildingView": "Buildings/Juice Processor",
        "_tutorialBottomPanel": PANEL})),
    staged("MinionStep", 3, dict(CAMERA, **{
        "_userCarrier": PROFILE, "_navigationPointerController": ARROW,
        "_cameraStayMilliseconds": 1500, "_moveTo": camera_move("Buildings/Minion Hut"),
        "_moveBack": camera_move("Character", 0.8), "_minionBuildingView": "Buildings/Minion Hut",
        "_tutorialBottomPanel": PANEL})),
    staged("ReceiveCoinsStep", 4, {"_popupsSpawner": "Popups",
                                   "_bonusPopup": "templates/BonusPopup.json"}),
    staged("BuyUpgradeStep", 5, {"_popupTutorialController": GUIDE, "_userCarrier": PROFILE,
                                 "_popupsSpawner": "Popups"}),
    staged("UpgradeHomeStep", 6, dict(CAMERA, **{
        "_userCarrier": PROFILE, "_navigationPointerController": ARROW,
        "_cameraStayMilliseconds": 1000, "_moveToHome": camera_move("Buildings/Home"),
        "_moveBackToCharacter": camera_move("Character", 0.8),
        "_moveToBridge": camera_move("Island/Bridges/North Bridge", 1.5),
        "_homeBuildingView": "Buildings/Home", "_tutorialBottomPanel": PANEL,
        "_bridgeController": "Island/Bridges/North Bridge"})),
]
tutorial_objects = [navigation_pointer, {"name": TUTORIAL, "components": [
    {"type": "UiHideController", "fields": {
        "_joystickPanel": "Controls/Joystick", "_upgradeButton": "HUD/Safe Area/Upgrades",
        "_outfitButton": "HUD/Safe Area/Outfits",
        "_harvesterContainerView": "HUD/Safe Area/Container",
        "_settingsButton": "HUD/Safe Area/Settings", "_currenciesView": "HUD/Safe Area/Currencies",
        "_joystick": "Controls/Joystick", "_initialState": 63}},
    {"type": "BuildingsViewsHideController", "fields": {
        "_juiceView": "Buildings/Juice Processor", "_minionViews": ["Buildings/Minion Hut"],
        "_homeView": "Buildings/Home"}},
    {"type": "CameraTutorialController", "fields": {
        "_cameraTransform": "Camera Rig", "_cameraMovementController": "Camera Rig"}},
    {"type": "TutorialController", "fields": {
        "_steps": [f"{TUTORIAL}/Steps/{s['name']}" for s in tutorial_steps],
        "_userCarrier": PROFILE}},
    {"type": "TutorialEventsSender", "fields": {"_tutorialController": TUTORIAL}},
    # After the tutorial a full backpack points the arrow to the processor.
    {"type": "HooverContainerFullinessHelper", "fields": {
        "_navigationPointerController": ARROW, "_userCarrier": PROFILE,
        "_juiceExchangeBuilding": "Buildings/Juice Processor"}}],
    "children": [{"name": "Steps", "children": tutorial_steps}]}]
# --- end of the tutorial ------------------------------------------------------------


# --- Bigger islands, for the benchmarks ------------------------------------------
# Copies of the island stand on a grid round it, 60 m apart (the island spans
# less than 56), each cell's home joined to its neighbours' by a causeway that
# passes south and west of the bridges. A copy has the island's ground and
# nature, or only a home ground for the buildings it carries.
SPACING = 60.0


def grid_cells(count):
    # The island's own cell first, then the nearest cells round it.
    cells = sorted(((i, j) for i in range(-2, 3) for j in range(-2, 3)),
                   key=lambda c: (max(abs(c[0]), abs(c[1])), abs(c[0]) + abs(c[1]), c))
    return cells[:count]


def moved(value, old, new):
    # The paths inside a copied building name the copy.
    if isinstance(value, str):
        return new + value[len(old):] if value == old or value.startswith(old + "/") else value
    if isinstance(value, list):
        return [moved(v, old, new) for v in value]
    if isinstance(value, dict):
        return {k: moved(v, old, new) for k, v in value.items()}
    return value


def shifted(obj, dx, dz, name):
    obj = copy.deepcopy(obj)
    obj["name"] = name
    obj["position"] = [obj["position"][0] + dx, obj["position"][1], obj["position"][2] + dz]
    return obj


AREAS_GROUND = (ground("Home", HOME) + ground("Grove", GROVE) + ground("Point", POINT) +
                ground("Glade", GLADE, "Snow"))


def scale_up(scene, islands, buildings):
    if islands == 1 and buildings == 1:
        return
    objects = {o["name"]: o for o in scene["objects"]}
    island = {o["name"]: o for o in objects["Island"]["children"]}
    rows = {r["name"]: r for r in island["Bushes"]["children"]}
    nature = {g: list(island[g]["children"]) for g in ("Trees", "Rocks", "Flowers")}
    block = objects["Buildings"]["children"]
    originals = list(block)
    cells = grid_cells(max(islands, buildings))
    for k, (i, j) in enumerate(cells[1:], start=1):
        dx, dz, n = SPACING * i, SPACING * j, k + 1
        if k < islands:
            objects["Island"]["children"] += [
                shifted(g, dx, dz, f"{g['name']} {n}") for g in AREAS_GROUND]
            for row in ("Home", "Grove", "Point", "Glade"):
                island["Bushes"]["children"].append(bush_row(f"{row} {n}", None, []))
                for bush in rows[row]["children"]:
                    island["Bushes"]["children"][-1]["children"].append(shifted(
                        bush, dx, dz, bush["name"].replace(row, f"{row} {n}", 1)))
            for group, word in (("Trees", "Tree"), ("Rocks", "Rock"), ("Flowers", "Flower")):
                children = island[group]["children"]
                children += [shifted(c, dx, dz, f"{word} ({len(children) + m + 1})")
                             for m, c in enumerate(nature[group])]
        elif k < buildings:
            objects["Island"]["children"] += [shifted(g, dx, dz, f"{g['name']} {n}")
                                              for g in ground("Home", HOME)]
        if k < buildings:
            for b in originals:
                copied = moved(shifted(b, dx, dz, f"{b['name']} ({n})"), f"Buildings/{b['name']}",
                               f"Buildings/{b['name']} ({n})")
                for c in copied["components"]:
                    if c["type"] == "MinionBuildingView":
                        c["fields"]["_buildingIndex"] = k
                block.append(copied)
    # Room in the tile cache for every obstacle: each bush, each building and
    # the barriers, with what the island leaves spare at 1x.
    surface = objects["Island"]["components"][0]["fields"]
    obstacles = sum(len(r["children"]) for r in island["Bushes"]["children"]) + len(block) + len(BRIDGES)
    surface["maxObstacles"] = max(surface.get("maxObstacles", 256), obstacles + 200)
    for i, j in cells:
        for ni, nj, x, z, size in ((i + 1, j, SPACING * (i + 0.5), SPACING * j - 12.5, [SPACING, 0.4, 4]),
                                   (i, j + 1, SPACING * i - 12.5, SPACING * (j + 0.5), [4, 0.4, SPACING])):
            if (ni, nj) in cells:
                objects["Island"]["children"].append(walkable(shape(
                    f"Causeway {i},{j} {ni},{nj}", "Box", "Sand", position=[x, -0.1, z], scale=size)))
    if buildings > 1:
        # A hut's levels each bring N times the minions, and there are N huts.
        with open(os.path.join(ROOT, "buildings/MinionHut.json")) as f:
            hut = json.load(f)
        for level in hut["fields"]["_levelsData"]:
            level["_minionsAmount"] *= buildings
        huts = []
        for k in range(buildings):
            each = copy.deepcopy(hut)
            if k:
                each["guid"], each["name"] = guid(900 + k), f"{hut['name']} ({k + 1})"
            huts.append(f"buildings/MinionHut{k + 1 if k else ''}.json")
            write(huts[-1], each)
        with open(os.path.join(ROOT, "profile/components/Buildings.json")) as f:
            creator = json.load(f)
        creator["fields"]["_minionBuildingsCreators"] = huts
        write("profile/components/Buildings.json", creator)
        # Room in the crowd for every minion the huts can make, as at 1x.
        most = max(level["_minionsAmount"] for level in hut["fields"]["_levelsData"])
        surface["maxAgents"] = max(surface["maxAgents"], buildings * most + 28)


main_scene = {"type": "Scene", "guid": guid(3), "name": "Main", "objects": [
    {"name": "Game", "components": [
        {"type": "Heartbeat", "fields": {"intervalSeconds": 1.0}},
        {"type": "DeviceSettingsController", "fields": {"_userCarrier": "profile/UserCarrier.json"}},
        # No endpoint: events go to analytics.jsonl in the data folder. Set
        # serverUrl here, or --analytics-url / BRAMBLEWICK_ANALYTICS_URL for a
        # run; the key comes from BRAMBLEWICK_ANALYTICS_KEY, never from here.
        {"type": "AnalyticsHelper", "fields": {"apiKey": "", "serverUrl": ""}}]},
    {"name": "Sun", "rotation": [50, -35, 0], "components": [
        {"type": "DirectionalLight", "fields": {"color": [1.0, 0.96, 0.88], "intensity": 1.0,
                                                "ambient": [0.5, 0.55, 0.65]}}]},
    shape("Water", "Plane", "Water", position=[0, -0.25, 0], scale=[400, 1, 400]),
    # Its navigation mesh is baked into navigation/Main.json: bake it again
    # after a change (cmake --build --preset debug --target bake-navigation).
    {"name": "Island", "components": [
        {"type": "NavigationSurface", "fields": {
            "agentRadius": 0.35, "agentHeight": 1.0, "cellSize": 0.25, "tileSize": 48,
            "maxAgents": 128, "bake": "navigation/Main.json"}},
        {"type": "IslandController", "fields": {}}], "children":
        AREAS_GROUND + [
        {"name": "Bushes", "children": [
            bush_row("Home", "Bush", clear_of_buildings(home_spots, building_objects[0]["children"])),
                                        bush_row("Grove", "GroveBush", grove_spots),
                                        bush_row("Point", "GoldenBush", point_spots),
                                        bush_row("Glade", "FrostBush", glade_spots)]},
        walkable({"name": "Trees", "components": [{"type": "TreeSwinger", "fields": {
            "swingSpeedX": 1.6, "swingSpeedRandomnessX": 0.4, "swingSpeedY": 0.9,
            "swingSpeedRandomnessY": 0.3, "swingMaxAngleX": 3.0, "swingMaxAngleRandomnessX": 1.0,
            "swingMaxAngleY": 4.0, "swingMaxAngleRandomnessY": 1.5, "direction": 0.0,
            "directionRandomness": 180.0, "enableYAxisSwinging": False}}],
                  "children": trees}),
        walkable({"name": "Rocks", "children": rocks}),
        {"name": "Flowers", "children": flowers},
        bridges]},
    character,
    *building_objects,
    *tutorial_objects,
    # A save that could not be read whole is told to the player before the
    # tutorial starts.
    {"name": "Save Notice", "components": [{"type": "DamagedSaveNotice", "fields": {
        "_userCarrier": PROFILE, "_popupsSpawner": "Popups",
        "_popup": "templates/DamagedSavePopup.json", "_tutorialController": TUTORIAL}}]},
    # Writes that keep failing are told too, once for each run of failures.
    {"name": "Save Failed Notice", "components": [{"type": "SaveFailedNotice", "fields": {
        "_userCarrier": PROFILE, "_popupsSpawner": "Popups",
        "_popup": "templates/SaveFailedPopup.json"}}]},
    # Back after a while: what the minions brought meanwhile, to be taken.
    {"name": "Welcome Back Notice", "components": [{"type": "WelcomeBackNotice", "fields": {
        "_userCarrier": PROFILE, "_popupsSpawner": "Popups",
        "_popup": "templates/WelcomeBackPopup.json"}}]},
    # One of them at a time, in this order.
    {"name": "Notices", "components": [{"type": "StartupNotices", "fields": {"_notices": [
        "Save Notice", "Welcome Back Notice", "Save Failed Notice"]}}]},
    # The island's soft ambience, for as long as the game runs and the sound
    # setting is on.
    {"name": "Ambience", "components": [
        {"type": "SoundSource", "fields": {"clip": "sounds/ambient.wav", "volume": 0.35,
                                           "playOnCreate": True, "repeat": True}}]},
    # The labels that float over hoovers, one made ready; the click of buttons.
    {"name": "Floating Items", "components": [{"type": "FloatingItemPool", "fields": {
        "floatingItemTemplate": "templates/FloatingItem.json"}}], "children": [
        {"template": "templates/FloatingItem.json"}]},
    {"name": "Interface Sounds", "components": [
        {"type": "SoundSource", "fields": {"clip": "sounds/click.wav"}},
        {"type": "UiSoundManger", "fields": {"_userCarrier": PROFILE,
                                             "_rewardSound": "Interface Sounds/Reward"}}],
     "children": [{"name": "Reward", "components": [
         {"type": "SoundSource", "fields": {"clip": "sounds/reward.wav", "volume": 0.8}}]}]},
    {"name": "Camera Rig", "position": [0, 24, -17], "components": [
        {"type": "CameraMovementController", "fields": {
            "_cameraTransform": "Camera Rig/Camera", "_characterTransform": "Character",
            "_offset": [0, 0, -1.5], "_speed": 4.0}}], "children": [
        {"name": "Camera", "rotation": [55, 0, 0], "components": [
            {"type": "Camera", "fields": {"fieldOfView": 45, "nearPlane": 0.3, "farPlane": 300,
                                          "background": "#8fd3ff"}}]}]},
    hud,
    popups,
    controls]}
scale_up(main_scene, ARGS.island, ARGS.buildings)
write("scenes/Main.json", main_scene)

# The settings popup: a cream card under an orange ribbon, a switch for the
# sound and one for vibration, and a red close button on its corner. It
# fades in and out over a shade that dims the island.
def switch(path, controller):
    def look(name, colour, knob_x, label, label_x, active):
        o = ui(name, rect((0, 0), (1, 1), size=(0, 0)), image(colour, "Rounded", mode=1), children=[
            ui("Knob", rect((knob_x, 0.5), pivot=(knob_x, 0.5), pos=(12 - 24 * knob_x, 0),
                            size=(86, 86)), image("#ffffff", "Circle")),
            ui("Label", rect((label_x, 0.5), pivot=(label_x, 0.5), pos=(24 - 44 * label_x, 0),
                             size=(90, 80)), text(label, 42, shadow=False))])
        if not active:
            o["active"] = False
        return o
    return ui("Switch", rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(210, 110)),
              {"type": "UiVisual", "fields": {"color": [1, 1, 1, 0]}},
              {"type": "Button", "fields": {"Clicked": [
                  call(path, "SimpleToggle", "SwitchState"), call(path, "SoundSource", "Play")]}},
              {"type": "SimpleToggle", "fields": {"_initialState": True, "_onView": path + "/On",
                                                  "_offView": path + "/Off"}},
              {"type": controller, "fields": {"_toggle": path,
                                              "_userCarrier": "profile/UserCarrier.json"}},
              click_sound(), children=[
                  look("On", "#4cc25a", 1, T("settings.on"), 0, True),
                  look("Off", "#b9b4c4", 0, T("settings.off"), 1, False)])


def setting_row(name, y, label, controller):
    path = f"Settings Popup/Card/{name}/Switch"
    return ui(name, rect((0.5, 1), pivot=(0.5, 1), pos=(0, y), size=(700, 150)),
              image("#ffe7c2", "Rounded", mode=1), children=[
                  ui("Label", rect((0, 0), (1, 1), pos=(40, 0), size=(-80, 0)),
                     text(label, 60, "#6b3a10", alignment=3, shadow=False)),
                  switch(path, controller)])


# The language row: a button that shows the chosen language in its own
# words and moves on to the next at a press.
def language_row(y):
    path = "Settings Popup/Card/Language/Choice"
    return ui("Language", rect((0.5, 1), pivot=(0.5, 1), pos=(0, y), size=(700, 150)),
              image("#ffe7c2", "Rounded", mode=1), children=[
                  ui("Label", rect((0, 0), (1, 1), pos=(40, 0), size=(-80, 0)),
                     text(T("settings.language"), 60, "#6b3a10", alignment=3, shadow=False)),
                  ui("Choice", rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(300, 110)),
                     image("#4d8fd6", "Rounded", mode=1, takesPointer=True),
                     {"type": "Button", "fields": {"Clicked": [
                         call(path, "LanguageSwitchController", "SwitchLanguage"),
                         call(path, "SoundSource", "Play")]}},
                     {"type": "LanguageSwitchController", "fields": {
                         "_nameText": f"{path}/Name", "_userCarrier": "profile/UserCarrier.json"}},
                     click_sound(), children=[
                         ui("Name", rect((0, 0), (1, 1), size=(-30, 0)), text("", 46))])])


write("templates/SettingsPopup.json", {"type": "Template", "guid": guid(7), "root": ui(
    "Settings Popup", rect((0, 0), (1, 1), size=(0, 0)),
    {"type": "UiGroup", "fields": {}},
    {"type": "Popup", "fields": {"_showTime": 0.25, "_hideTime": 0.2}}, children=[
        ui("Shade", rect((0, 0), (1, 1), size=(0, 0)), image([0.05, 0.08, 0.16, 0.55])),
        ui("Card", rect(pos=(0, -50), size=(820, 710)), image("#fff6e6", "Rounded", mode=1), children=[
            ui("Ribbon", rect((0.5, 1), pos=(0, 0), size=(560, 130)),
               image("#ff9a3c", "Rounded", mode=1), children=[
                   ui("Title", rect((0, 0), (1, 1), size=(0, 0)), text(T("settings.title"), 72))]),
            setting_row("Sound", -110, T("settings.sound"), "MasterSoundToggleController"),
            setting_row("Vibration", -290, T("settings.vibration"), "VibrationsToggleController"),
            language_row(-470),
            ui("Close", rect((1, 1), pivot=(0.5, 0.5), pos=(-20, -20), size=(110, 110)),
               image("#ff5d5d", "Circle", takesPointer=True),
               {"type": "Button", "fields": {"Clicked": [
                   call("Settings Popup/Card/Close", "SoundSource", "Play"),
                   call("Settings Popup", "Popup", "CloseAndDestroySync")]}},
               click_sound(), children=[
                   ui("Cross", rect((0, 0), (1, 1), size=(-44, -44)), image("#ffffff", "Cross"))])])])})

# --- Upgrades and outfits: their popups --------------------------------------------
# Both are cards like the settings popup's, fading in over the same shade.
def popup_card(root, kind, title, height, children, fields=None, over=(), width=980,
               closable=True):
    return ui(root, rect((0, 0), (1, 1), size=(0, 0)),
              {"type": "UiGroup", "fields": {}},
              {"type": kind, "fields": dict({"_showTime": 0.25, "_hideTime": 0.2}, **(fields or {}))},
              children=[
        ui("Shade", rect((0, 0), (1, 1), size=(0, 0)), image([0.05, 0.08, 0.16, 0.55])),
        ui("Card", rect(pos=(0, -20), size=(width, height)), image("#fff6e6", "Rounded", mode=1),
           children=[
            ui("Ribbon", rect((0.5, 1), pos=(0, 0), size=(560, 130)),
               image("#ff9a3c", "Rounded", mode=1), children=[
                   ui("Title", rect((0, 0), (1, 1), size=(0, 0)), text(title, 72))])] + children + [
            ui("Close", rect((1, 1), pivot=(0.5, 0.5), pos=(-20, -20), size=(110, 110)),
               image("#ff5d5d", "Circle", takesPointer=True),
               {"type": "Button", "fields": {"Clicked": [
                   call(f"{root}/Card/Close", "SoundSource", "Play"),
                   call(root, kind, "CloseAndDestroySync")]}},
               click_sound(), children=[
                   ui("Cross", rect((0, 0), (1, 1), size=(-44, -44)), image("#ffffff", "Cross"))])
        ][:1 if closable else 0])
    ] + list(over))


# The save's popups: a berry on a leaf, with a shine (and whatever is drawn
# over it), and a green button at the bottom that closes the popup.
def save_berry(over=()):
    return ui("Berry", rect((0.5, 1), pos=(0, -190), size=(150, 150)), children=[
        dict(ui("Leaf", rect(pos=(48, 58), size=(70, 90)), image("#4cc25a", "Drop")),
             rotation=[0, 0, -40]),
        ui("Fruit", rect((0, 0), (1, 1), size=(-20, -20)), image("#e8334a", "Circle")),
        ui("Shine", rect(pos=(-28, 26), size=(34, 34)), image([1, 1, 1, 0.7], "Circle"))] +
        list(over))


# The message under the berry and a smaller note beneath it, both filled in
# by the game (which moves the note up under the message's last line).
def message_and_note(note, message_height, note_top):
    return [ui("Message", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -290), size=(760, message_height)),
               text("", 46, "#6b3a10", alignment=1, shadow=False)),
            ui(note, rect((0.5, 1), pivot=(0.5, 1), pos=(0, note_top), size=(760, 120)),
               text("", 38, "#a0622a", alignment=1, shadow=False))]


def play_on(root, kind, label):
    return ui("Play", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(460, 140)),
              image("#4cc25a", "Rounded", mode=1, takesPointer=True),
              {"type": "Button", "fields": {"Clicked": [
                  call(f"{root}/Card/Play", "SoundSource", "Play"),
                  call(root, kind, "CloseAndDestroySync")]}},
              click_sound(), children=[
                  ui("Label", rect((0, 0), (1, 1), size=(0, 0)), text(label, 60))])


# A save that could not be read: a card with a berry, what happened, where
# the old file was kept and a button to play on. The game fills in the
# message from these texts and puts the copy's path under it.
SAVE = "Save Popup"
write("templates/DamagedSavePopup.json", {"type": "Template", "guid": guid(2501), "root": popup_card(
    SAVE, "DamagedSavePopup", T("save.damaged.title"), 900, [
        save_berry(),
        *message_and_note("Copy Place", 340, -600),
        play_on(SAVE, "DamagedSavePopup", T("save.damaged.play"))],
    fields={
        "_message": f"{SAVE}/Card/Message", "_copyPlace": f"{SAVE}/Card/Copy Place",
        "_unreadableText": "save.damaged.unreadable",
        "_readInPartText": "save.damaged.read_in_part",
        "_copyKeptText": "save.damaged.copy_kept",
        "_copyInPageStorageText": "save.damaged.copy_in_browser",
        "_noCopyText": "save.damaged.no_copy"},
    width=860)})

# Progress that cannot be written: the same card, the berry with a cross on
# it, what it means for the player and, under it, why (and on a desktop the
# file that could not be written).
UNSAVED = "Save Failed Popup"
write("templates/SaveFailedPopup.json", {"type": "Template", "guid": guid(2502), "root": popup_card(
    UNSAVED, "SaveFailedPopup", T("save.failed.title"), 860, [
        save_berry([ui("Badge", rect(pos=(52, -52), size=(70, 70)), image("#ff5d5d", "Circle"),
                       children=[ui("Cross", rect((0, 0), (1, 1), size=(-30, -30)),
                                    image("#ffffff", "Cross"))])]),
        *message_and_note("Reason", 300, -560),
        play_on(UNSAVED, "SaveFailedPopup", T("save.failed.play"))],
    fields={
        "_message": f"{UNSAVED}/Card/Message", "_reason": f"{UNSAVED}/Card/Reason",
        "_failedText": "save.failed.message"},
    width=860)})

# Back after a while away: the same card with a jar of juice, how long the
# minions worked, the juice they brought in large letters, and one button
# that takes it (no cross: nothing is paid until it is pressed).
WELCOME = "Welcome Back Popup"
write("templates/WelcomeBackPopup.json", {"type": "Template", "guid": guid(2503), "root": popup_card(
    WELCOME, "WelcomeBackPopup", T("welcome.title"), 820, [
        ui("Jar", rect((0.5, 1), pos=(0, -190), size=(150, 150)), children=[
            ui("Glass", rect((0, 0), (1, 1), size=(-20, 0)), image("#cfe9ff", "Rounded", mode=1)),
            ui("Juice", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 8), size=(110, 90)),
               image("#b5179e", "Rounded", mode=1)),
            ui("Lid", rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, 0), size=(140, 30)),
               image("#ff9a3c", "Rounded", mode=1))]),
        ui("Message", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -290), size=(700, 160)),
           text("", 44, "#6b3a10", alignment=1, shadow=False)),
        ui("Amount", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -450), size=(700, 110)),
           text("", 84, "#b5179e", alignment=4, shadow=False)),
        ui("Take", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(460, 140)),
           image("#4cc25a", "Rounded", mode=1, takesPointer=True),
           {"type": "Button", "fields": {"Clicked": [
               call(f"{WELCOME}/Card/Take", "SoundSource", "Play"),
               call(WELCOME, "WelcomeBackPopup", "Take")]}},
           click_sound(), children=[
               ui("Label", rect((0, 0), (1, 1), size=(0, 0)), text(T("welcome.collect"), 60))])],
    fields={
        "_message": f"{WELCOME}/Card/Message", "_amount": f"{WELCOME}/Card/Amount",
        "_messageText": "welcome.message", "_amountText": "welcome.amount",
        "_hoursText": "welcome.hours", "_minutesText": "welcome.minutes"},
    width=860, closable=False)})

# A level of an upgrade's bar: grey until bought, green once bought, gold
# when every level is.
write("templates/Segment.json", {"type": "Template", "guid": guid(2201), "root": ui(
    "Segment", rect(size=(40, 34)), image("#d8d2c8", "Rounded", mode=1),
    {"type": "Segment", "fields": {
        "_unreachedColor": [0.85, 0.82, 0.78, 1], "_reachedColor": [0.30, 0.76, 0.35, 1],
        "_completedColor": [1.0, 0.76, 0.2, 1], "_targetImage": "Segment"}})})


def coin_icon(name, pos, size):
    # A pale coin in a dark ring, seen on green and on orange alike.
    return ui(name + " Ring", rect((0, 0.5), pivot=(0, 0.5), pos=pos, size=(size, size)),
              image([0.45, 0.25, 0.0, 0.45], "Circle"), children=[
                  ui(name, rect((0, 0), (1, 1), size=(-10, -10)), image("#ffe27a", "Coin"))])


# One upgrade row: its name, the value and the next level's gain, a bar of one
# segment per level, and a green button with the price (MAX once all bought).
UPGRADE_ROWS = [  # the order the player reads them in
    ("Speed", T("upgrades.speed"), "FloatUpgradesProgressBar", "stats/MoveSpeed.json"),
    ("Power", T("upgrades.power"), "IntUpgradesProgressBar", "stats/HooverPower.json"),
    ("Backpack", T("upgrades.backpack"), "UintUpgradesProgressBar", "stats/ContainerCapacity.json"),
    ("Reach", T("upgrades.reach"), "FloatUpgradesProgressBar", "stats/HooverSize.json"),
    ("Bonus", T("upgrades.bonus"), "FloatUpgradesProgressBar", "stats/LootBonus.json"),
]


def upgrade_row(key, label, kind, model, y):
    path = f"Upgrades Popup/Card/{key}"
    button = f"{path}/Buy"
    return ui(key, rect((0.5, 1), pivot=(0.5, 1), pos=(0, y), size=(900, 196)),
              image("#ffe7c2", "Rounded", mode=1),
              {"type": kind, "fields": {
                  "_userCarrier": PROFILE, "_statModel": model, "_progressBar": f"{path}/Bar",
                  "_buyButton": button, "_currentValue": f"{path}/Value",
                  "_valueDelta": f"{path}/Gain"}}, children=[
        ui("Label", rect((0, 1), pivot=(0, 1), pos=(36, -18), size=(340, 70)),
           text(label, 46, "#6b3a10", alignment=3, shadow=False)),
        ui("Value", rect((0, 1), pivot=(0, 1), pos=(380, -18), size=(120, 70)),
           text("", 50, "#6b3a10", alignment=5, shadow=False)),
        ui("Gain", rect((0, 1), pivot=(0, 1), pos=(512, -18), size=(110, 70)),
           text("", 44, "#2f9e44", alignment=3, shadow=False)),
        ui("Bar", rect((0, 0), pivot=(0, 0), pos=(36, 34), size=(580, 44)),
           image([0.42, 0.23, 0.06, 0.12], "Rounded", mode=1),
           {"type": "RowLayout", "fields": {"spacing": 8, "padLeft": 6, "padRight": 6,
                                            "padTop": 5, "padBottom": 5, "fitCross": True,
                                            "fitMain": True}},
           {"type": "SegmentedProgressBar", "fields": {
               "_segmentsContainer": f"{path}/Bar", "_segmentTemplate": "templates/Segment.json"}}),
        ui("Buy", rect((1, 0.5), pivot=(1, 0.5), pos=(-28, 0), size=(230, 130)),
           image("#4cc25a", "Rounded", mode=1, takesPointer=True),
           # Its own canvas, which the tutorial's guide lifts above its shade.
           [{"type": "Canvas", "fields": {"drawOrder": 20, "ownDrawOrder": True}}]
           if key == GUIDED_ROW else [],
           {"type": "UiGroup", "fields": {}},
           {"type": "Button", "fields": {"Clicked": [
               call(button, "UpgradesBuyButtonController", "HandleClick")]}},
           {"type": "UpgradesBuyButtonController", "fields": {
               "_uiGroup": button, "_unclickableOpacity": 0.55,
               "_currencyIcon": f"{button}/Price/Coin Ring/Coin", "_priceText": f"{button}/Price/Amount",
               "_shadow": f"{button}/Price/Amount", "_priceContainer": f"{button}/Price",
               "_maxedContainer": f"{button}/Maxed", "_lockedContainer": f"{button}/Locked",
               "_lockedText": f"{button}/Locked/Text", "_lockedLabel": "upgrades.shop_level"}}, children=[
            ui("Price", rect((0, 0), (1, 1), size=(0, 0)), children=[
                coin_icon("Coin", (22, 0), 62),
                ui("Amount", rect((0, 0), (1, 1), pos=(40, 0), size=(-100, 0)),
                   text("0", 54, alignment=4))]),
            dict(ui("Maxed", rect((0, 0), (1, 1), size=(0, 0)), text(T("upgrades.max"), 54)), active=False),
            # A level the shop does not sell yet: a plate of the card's colours
            # over the green, a padlock and the shop level it waits on.
            dict(ui("Locked", rect((0, 0), (1, 1), size=(0, 0)),
                    image("#ecd9b8", "Rounded", mode=1), children=[
                        ui("Padlock", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -12), size=(50, 50)),
                           image("#a0622a", "Lock")),
                        ui("Text", rect((0, 0), (1, 0), pivot=(0.5, 0), pos=(0, 10), size=(-16, 56)),
                           text("", 34, "#6b3a10", shadow=False))]), active=False)])])


# The tutorial's guide in the popup: a shade over everything but the first
# row's button, and an arrow under it that swings up at it.
GUIDED_ROW = UPGRADE_ROWS[0][0]
upgrades_guide = ui(
    "Guide", rect((0, 0), (1, 1), size=(0, 0)),
    {"type": "UiGroup", "fields": {"alpha": 0, "blocksInput": False, "interactable": False}},
    {"type": "InputBlocker", "enabled": False, "fields": {"color": [1, 1, 1, 0]}},
    {"type": "PopupTutorialController", "fields": {
        "_userCarrier": PROFILE, "targetButton": f"Upgrades Popup/Card/{GUIDED_ROW}/Buy",
        "uiGroup": "Upgrades Popup/Guide", "arrow": "Upgrades Popup/Guide/Arrow",
        "arrowTravel": 30}}, children=[
        ui("Shade", rect((0, 0), (1, 1), size=(0, 0)), image([0.05, 0.08, 0.16, 0.6])),
        hand("Arrow", rect(pos=(307, 270), size=(100, 100)), 0.7)])
write("templates/UpgradesPopup.json", {"type": "Template", "guid": guid(2202), "root": popup_card(
    "Upgrades Popup", "UpgradesPopup", T("upgrades.title"), 1330,
    [upgrade_row(key, label, kind, model, -120 - 238 * i)
     for i, (key, label, kind, model) in enumerate(UPGRADE_ROWS)],
    fields={"_tutorial": "Upgrades Popup/Guide"}, over=[upgrades_guide])})

# One block per hoover outfit: the nozzle's colours, its name and a badge:
# the price while it is locked (under a veil and a padlock), "Wear" once it
# is owned, "Worn" in a gold frame while the hoover wears it.
OUTFIT_BLOCKS = [  # file, name, nozzle colour, its rim
    ("outfits/Classic.json", "Classic", "#6b6f80", "#9a9eae"),
    ("outfits/Bubble.json", "Bubble", "#ff7eb6", "#ffc2dc"),
    ("outfits/Golden.json", "Golden", "#ffc93c", "#e0a21b"),
    ("outfits/Leafy.json", "Leafy", "#3fa34d", "#8fd16a"),
    ("outfits/Frosty.json", "Frosty", "#bfe9ff", "#3fb8f5"),
    ("outfits/Royal.json", "Royal", "#a64dff", "#ffc93c"),
]
# Every block in sight at once, so that none hides below the fold.
OUTFIT_BLOCK = 176


def badge(name, colour, children, *more):
    return ui(name, rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(250, 112)),
              image(colour, "Rounded", mode=1), *more, children=children)


def outfit_block(asset, name, colour, rim):
    path = f"Outfits Popup/Card/Viewport/Content/{name}"
    frame = [0.96, 0.66, 0.12, 1]
    look = OUTFIT_BLOCK - 32
    return ui(name, rect((0, 1), pivot=(0.5, 1), size=(860, OUTFIT_BLOCK)),
              image("#ffe7c2", "Rounded", mode=1, takesPointer=True),
              {"type": "Button", "fields": {"Clicked": [
                  call(path, "HoverOutfitBlock", "HandleClick")]}},
              {"type": "HoverOutfitBlock", "fields": {
                  "_selectionBorder": f"{path}/Selected", "_lockingOverlay": f"{path}/Locked",
                  "_priceText": f"{path}/Locked/Price/Amount", "_hoverOutfit": asset,
                  "_userCarrier": PROFILE, "_unableToBuyButtonAlpha": 0.55,
                  "_buyButtonUiGroup": f"{path}/Locked/Price", "_buyButton": path}}, children=[
        ui("Look", rect((0, 0.5), pivot=(0, 0.5), pos=(30, 0), size=(look, look)),
           image("#fff6e6", "Circle"), children=[
               ui("Rim", rect((0, 0), (1, 1), size=(-24, -24)), image(rim, "Circle")),
               ui("Nozzle", rect((0, 0), (1, 1), size=(-50, -50)), image(colour, "Circle")),
               ui("Shine", rect((0.5, 0.5), pos=(-17, 19), size=(24, 24)),
                  image([1, 1, 1, 0.6], "Circle"))]),
        ui("Name", rect((0, 0.5), pivot=(0, 0.5), pos=(look + 60, 0), size=(320, 90)),
           text(T("outfits." + name.lower()), 58, "#6b3a10", alignment=3, shadow=False)),
        badge("Wear", "#4cc25a", [ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text(T("outfits.wear"), 54))]),
        ui("Locked", rect((0, 0), (1, 1), size=(0, 0)), children=[
            ui("Veil", rect((0, 0.5), pivot=(0, 0.5), pos=(30, 0), size=(look, look)),
               image([0.2, 0.16, 0.25, 0.55], "Circle"), children=[
                   ui("Padlock", rect((0, 0), (1, 1), size=(-60, -60)), image("#ffffff", "Lock"))]),
            # Over the "Wear" badge, which must not show through the price
            # while it is dimmed.
            badge("Backing", "#ffe7c2", []),
            # Dimmed while the coins do not cover it.
            badge("Price", "#ff9a3c", [
                coin_icon("Coin", (22, 0), 62),
                ui("Amount", rect((0, 0), (1, 1), pos=(40, 0), size=(-100, 0)),
                   text("0", 54, "#5a2e0c", shadow=False))],
                  {"type": "UiGroup", "fields": {}})]),
        ui("Selected", rect((0, 0), (1, 1), size=(0, 0)), children=[
            ui("Top", rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 10)), image(frame)),
            ui("Bottom", rect((0, 0), (1, 0), pivot=(0.5, 0), size=(0, 10)), image(frame)),
            ui("Left", rect((0, 0), (0, 1), pivot=(0, 0.5), size=(10, 0)), image(frame)),
            ui("Right", rect((1, 0), (1, 1), pivot=(1, 0.5), size=(10, 0)), image(frame)),
            badge("Worn", "#f5a81f", [ui("Text", rect((0, 0), (1, 1), size=(0, 0)),
                                         text(T("outfits.worn"), 54))])])])


write("templates/OutfitsPopup.json", {"type": "Template", "guid": guid(2203), "root": popup_card(
    "Outfits Popup", "OutfitsPopup", T("outfits.title"), 1340, [
        ui("Viewport", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -110), size=(900, 1200)),
           {"type": "UiVisual", "fields": {"color": [1, 1, 1, 0]}}, {"type": "RectMask", "fields": {}},
           {"type": "ScrollView", "fields": {"content": "Outfits Popup/Card/Viewport/Content"}},
           children=[
               ui("Content", rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 1200)),
                  {"type": "ColumnLayout", "fields": {"spacing": 18, "padTop": 20,
                                                      "padBottom": 20, "align": 1,
                                                      "fitContent": True}},
                  children=[outfit_block(*b) for b in OUTFIT_BLOCKS])])])})
# --- end of the upgrades and outfits popups ------------------------------------------


# The boot: the initial scene hands over to the loader, which shows its
# loading screen for a moment and hands over to the main scene. The profile
# manager lives in a scene both depend on, so it has loaded "main.save"
# before anything of the main scene is made, and it stays across the hand-over.
write("scenes/Profile.json", {"type": "Scene", "guid": guid(4), "name": "Profile", "objects": [
    {"name": "Profile", "components": [{"type": "UserManager", "fields": {
        "_userCarrier": "profile/UserCarrier.json", "_contentTable": "profile/ContentTable.json"}}]}]})
write("scenes/Initial.json", {"type": "Scene", "guid": guid(5), "name": "Initial", "objects": [
    {"name": "Boot", "components": [{"type": "InitialSceneController", "fields": {
        "_loaderScene": "scenes/resources/Loader.json"}}]}]})
write("scenes/Loader.json", {"type": "Scene", "guid": guid(6), "name": "Loader", "objects": [
    {"name": "Loader", "components": [
        {"type": "LoaderSceneController", "fields": {
            "_mainScene": "scenes/resources/Main.json", "_loadDelay": 1200}},
        {"type": "LoadingAnimation", "fields": {
            "text": "Loading Screen/Caption", "icon": "Loading Screen/Icon"}}]},
    {"name": "Sun", "rotation": [40, -30, 0], "components": [
        {"type": "DirectionalLight", "fields": {"ambient": [0.55, 0.55, 0.65]}}]},
    # A berry that swings now and then over a caption that breathes.
    {"name": "Loading Screen", "components": [{"type": "Canvas", "fields": {}}], "children": [
        ui("Icon", rect(pos=(0, 140), size=(260, 260)), children=[
            ui("Berry", rect((0, 0), (1, 1), size=(0, 0)), image("#8e3fd6", "Circle")),
            ui("Shine", rect(pos=(-55, 50), size=(60, 60)), image([1, 1, 1, 0.45], "Circle")),
            ui("Leaf", rect((0.5, 1), pos=(30, 10), size=(90, 60)), image("#3fa34d", "Circle"))]),
        ui("Caption", rect(pos=(0, -120), size=(700, 120)), text(T("loading.caption"), 84, "#6b3a10"))]},
    {"name": "Camera", "position": [0, 0, -9], "components": [
        {"type": "Camera", "fields": {"fieldOfView": 40, "background": "#ffd97a"}}]}]})
for n, (name, deps) in enumerate([("Profile", []), ("Loader", ["Profile"]), ("Main", ["Profile"])]):
    write(f"scenes/resources/{name}.json", {"type": "SceneResource", "guid": guid(200 + n), "fields": {
        "_reference": {"_reference": f"scenes/{name}.json"},
        "_dependencies": [f"scenes/resources/{d}.json" for d in deps]}})

# --- The upgrades popup's guide (the tutorial's second highlight) -------------------
# Added only to a popup that brings no guide of its own.
UP = "Upgrades Popup"
with open(os.path.join(ROOT, "templates/UpgradesPopup.json")) as f:
    upgrades_popup = json.load(f)
up_root = upgrades_popup["root"]


def has_guide(obj):
    return any(c["type"] == "PopupTutorialController" for c in obj.get("components", [])) or \
        any(has_guide(child) for child in obj.get("children", []))


if not has_guide(up_root):
    speed_buy = find_child(find_child(find_child(up_root, "Card"), "Speed"), "Buy")
    speed_buy["components"].append({"type": "Canvas", "fields": {"drawOrder": 20, "ownDrawOrder": True}})
    up_root["children"].append(ui(
        "Guide", rect((0, 0), (1, 1), size=(0, 0)),
        {"type": "UiGroup", "fields": {"alpha": 0.0, "blocksInput": False, "interactable": False}},
        {"type": "InputBlocker", "enabled": False, "fields": {}},
        {"type": "PopupTutorialController", "fields": {
            "_userCarrier": PROFILE, "targetButton": f"{UP}/Card/Speed/Buy", "uiGroup": f"{UP}/Guide",
            "arrow": f"{UP}/Guide/Arrow", "arrowTravel": 24.0}}, children=[
            ui("Shade", rect((0, 0), (1, 1), size=(0, 0)), image([0.05, 0.08, 0.16, 0.45])),
            # Left of the walking speed's buy button (the first row's).
            hand("Arrow", rect((0, 0), pivot=(0.5, 0.5), pos=(652, 1387), size=(110, 110)), 0.75,
                 rotation=[0, 0, -90])]))
    write("templates/UpgradesPopup.json", upgrades_popup)
