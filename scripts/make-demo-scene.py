#!/usr/bin/env python3
"""Writes the demo island: its materials, templates and scene, under assets/.

The island is laid out here once, with a fixed hand-placed pattern, so that
the JSON stays easy to read and to edit afterwards by hand.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "assets")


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
}
# The hoover's hose glows while it works. The game sets its properties
# under these names; the shader reads them as its glow and its speed.
SPECIAL = {"Hoover": {"shader": "hoover", "floats": [
    {"name": "Vector1_1AF0352", "value": 1.0, "input": "Glow"},
    {"name": "Vector1_50D4C63E", "value": 1.0, "input": "GlowSpeed"},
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


def text(value, size, colour="#ffffff", alignment=4, shadow=True):
    parts = [{"type": "Text", "fields": {"text": value, "fontSize": size, "color": colour,
                                          "alignment": alignment, "takesPointer": False}}]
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


# A bush: leaves with five berries sitting on them, all round. A first
# container of 60 fills in about a minute at the first hoover power: a berry
# of 2 juice comes off every 2 seconds, and one eaten grows back while the
# others are picked.
berries = []
for i in range(5):
    a = i * 2 * math.pi / 5 + 0.4
    y = 0.5 + (0.27 if i % 2 else 0.05)
    r = 0.6 * math.sqrt(1 - ((y - 0.5) / 0.5) ** 2) + 0.03
    berry = shape(f"Berry {i + 1}", "Sphere", "Berry",
                  position=[round(r * math.cos(a), 3), round(y, 3), round(r * math.sin(a), 3)],
                  scale=0.2)
    berry["components"].append({"type": "BerryController", "fields": {}})
    berries.append(berry)
write("templates/Bush.json", {"type": "Template", "guid": guid(1), "root": {
    "name": "Bush", "components": [
        {"type": "SphereVolume", "fields": {"radius": 0.8, "center": [0, 0.5, 0]}},
        {"type": "NavigationObstacle", "fields": {"center": [0, 0.5, 0], "size": [1.2, 1.0, 1.2]}},
        {"type": "BushController", "fields": {
            "cooldownTime": 6, "juicyValue": 2, "healPoint": 2,
            "trembleStrength": 0.015, "tearOffStrength": 0.04}}],
    "children": [
        walkable(shape("Leaves", "Sphere", "Leaves", position=[0, 0.5, 0], scale=[1.2, 1.0, 1.2])),
        {"name": "Berries", "children": berries}]}})

# The hoover outfits' looks: the nozzle on the end of the hose.
NOZZLES = [("Classic", 11, [shape("Nozzle", "Cone", "Nozzle", scale=[0.35, 0.35, 0.35])]),
           ("Bubble", 12, [shape("Nozzle", "Cone", "Bubble", scale=[0.3, 0.3, 0.3]),
                           shape("Bubble", "Sphere", "Bubble", position=[0, 0.1, 0], scale=0.22)]),
           ("Golden", 13, [shape("Nozzle", "Cone", "Gold", scale=[0.4, 0.38, 0.4]),
                           shape("Rim", "Cylinder", "Gold", position=[0, -0.18, 0],
                                 scale=[0.44, 0.04, 0.44])])]
for name, n, parts in NOZZLES:
    write(f"templates/outfits/{name}.json", {"type": "Template", "guid": guid(n), "root": {
        "name": f"{name} Nozzle", "position": [0, -0.05, 0.5], "rotation": [-110, 0, 0],
        "children": parts}})

# The "+N" over a hoover: a label in the world, turned to the camera.
write("templates/FloatingItem.json", {"type": "Template", "guid": guid(14), "root": {
    "name": "Floating Item", "components": [
        {"type": "FloatingItem", "fields": {"_maxTime": 1.0,
                                            "textLabel": "Floating Item/Label/Text"}}],
    "children": [{"name": "Label", "scale": 0.01, "components": [
        rect(size=(300, 110)), {"type": "Canvas", "fields": {"worldSpace": True, "faceCamera": True}}],
        "children": [ui("Text", rect((0, 0), (1, 1), size=(0, 0)),
                        {"type": "Text", "fields": {"text": "", "fontSize": 92, "color": [0.66, 0.3, 1, 0],
                                                    "alignment": 4, "takesPointer": False}},
                        {"type": "TextShadow", "fields": {"color": [1, 1, 1, 0.9], "offset": [0, -5]}})]}]}})

write("templates/Tree.json", {"type": "Template", "guid": guid(2), "root": {
    "name": "Tree", "components": [{"type": "IdleMotion", "fields": {
        "motion": "sway", "amount": 3.0, "duration": 1.8}}], "children": [
        shape("Trunk", "Cylinder", "Trunk", position=[0, 0.8, 0], scale=[0.35, 1.6, 0.35]),
        shape("Crown", "Cone", "Crown", position=[0, 2.3, 0], scale=[1.8, 2.2, 1.8]),
        shape("Top", "Cone", "Crown", position=[0, 3.2, 0], scale=[1.2, 1.5, 1.2])]}})

bushes = []
for i in range(12):
    a = i * 2 * math.pi / 12 + 0.3
    r = 4.5 + (i % 3) * 1.6
    bushes.append({"template": "templates/Bush.json", "name": f"Bush ({i + 1})",
                   "position": [round(r * math.cos(a), 2), 0.15, round(r * math.sin(a), 2)],
                   "rotation": [0, round(i * 37.0 % 360, 1), 0]})
trees = []
for i, (x, z) in enumerate([(-8, -4), (8, -5), (-7, 7), (7.5, 6.5), (-2, 9.5), (-10, 1.5), (3, -9)]):
    trees.append({"template": "templates/Tree.json", "name": f"Tree ({i + 1})",
                  "position": [x, 0.15, z], "scale": round(0.85 + 0.12 * (i % 3), 2)})
rocks = [shape(f"Rock ({i + 1})", "Sphere", "Rock", position=[x, 0.2, z], scale=[s, s * 0.6, s])
         for i, (x, z, s) in enumerate([(-4, -8, 0.9), (9.5, 0.5, 0.7), (-9, -7, 0.6)])]
flowers = [shape(f"Flower ({i + 1})", "Disc", "Flower", position=[x, 0.17, z], scale=0.35)
           for i, (x, z) in enumerate([(1, 2), (-2, 3), (2.5, -1.5), (-3, -2), (0.5, -3.5)])]
planks = [shape(f"Plank ({i + 1})", "Box", "Wood", position=[0, 0, -2.85 + i * 0.63],
                scale=[2.4, 0.15, 0.55]) for i in range(10)]

islet_bushes = [{"template": "templates/Bush.json", "name": f"Islet Bush ({i + 1})",
                 "position": [x, 0.15, z]} for i, (x, z) in enumerate([(1.5, 22.5), (4.5, 23.0)])]
PROFILE = "profile/UserCarrier.json"

# The hoover in the character's hands: a hose that glows while it works, the
# worn outfit's nozzle, its mouth (the berries' way in) and its reach.
HOOVER = "Character/Model/Hoover"
hoover = {"name": "Hoover", "position": [0.3, 0.6, 0.35], "components": [
    {"type": "SphereVolume", "fields": {"trigger": True, "radius": 1.2, "center": [0, 0, 0.5]}},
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
        shape("Tube", "Cylinder", "Hoover", rotation=[70, 0, 0], scale=[0.12, 0.5, 0.12])]},
    {"name": "Spawner", "components": [{"type": "HooverSpawner", "fields": {"_userCarrier": PROFILE}}],
     "children": [{"template": "templates/outfits/Classic.json"}]},
    {"name": "Mouth", "position": [0, -0.15, 1.0]},
    {"name": "Intake", "position": [0, -0.05, 0.45]}]}

# The player's character: a round body with a backpack whose juice swells as
# it fills, and the hoover held out in front (it faces +z).
character = {"name": "Character", "position": [0, 0.1, -1.5], "components": [
    {"type": "NavMeshAgent", "fields": {"speed": 3.0, "radius": 0.4, "height": 1.4,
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
        shape("Backpack", "Box", "Backpack", position=[0, 0.8, -0.38], scale=[0.5, 0.6, 0.28]),
        {"name": "Juice Tank", "position": [0, 1.1, -0.4], "children": [
            shape("Juice", "Sphere", "Juice", position=[0, 0.12, 0], scale=0.32)]},
        hoover]},
    {"name": "Label Point", "position": [0, 3.0, 0]},
    {"name": "Label", "position": [0, 2.1, 0], "scale": 0.01, "components": [
        rect(size=(240, 70)),
        {"type": "Canvas", "fields": {"worldSpace": True, "faceCamera": True}}], "children": [
        ui("Back", rect((0, 0), (1, 1), size=(0, 0)), image([0.13, 0.16, 0.22, 0.6], "Rounded", mode=1)),
        ui("Name", rect((0, 0), (1, 1), size=(0, 0)), text("You", 44, shadow=False))]}]}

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
                    ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text("Backpack full!", 40))]),
             active=False)])


# --- Upgrades and outfits: the HUD buttons that open their popups ---------------
def hud_popup_button(name, y, colour, icon, popup):
    path = f"HUD/Safe Area/{name}"
    return ui(name, rect((1, 1), pivot=(1, 1), pos=(-30, y), size=(100, 100)),
              image(colour, "Circle", takesPointer=True),
              {"type": "Button", "fields": {"Clicked": [
                  call(path, "PopupOpener", "OpenPopup"), call(path, "SoundSource", "Play")]}},
              {"type": "PopupOpener", "fields": {"_popup": popup, "_spawner": "Popups"}},
              click_sound(), children=[
                  ui("Ring", rect((0, 0), (1, 1), size=(-8, -8)), image([1, 1, 1, 0.6], "Ring")),
                  ui("Icon", rect((0, 0), (1, 1), size=(-40, -40)), image("#ffffff", icon))])
# --- end of the HUD buttons -------------------------------------------------------


# The interface over the island: the balances at the top, inside the safe area.
hud = {"name": "HUD", "components": [{"type": "Canvas", "fields": {"drawOrder": 10}}], "children": [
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
    ui("Settings", rect((1, 1), pivot=(1, 1), pos=(-30, -34), size=(100, 100)),
       image([0.13, 0.16, 0.22, 0.55], "Circle", takesPointer=True),
       {"type": "Button", "fields": {"Clicked": [
           call("HUD/Safe Area/Settings", "PopupOpener", "OpenPopup"),
           call("HUD/Safe Area/Settings", "SoundSource", "Play")]}},
       {"type": "PopupOpener", "fields": {"_popup": "templates/SettingsPopup.json",
                                          "_spawner": "Popups"}},
       click_sound(), children=[
           ui("Cog", rect((0, 0), (1, 1), size=(-30, -30)), image("#ffffff", "Gear"))]),
    # --- Upgrades and outfits: under the cog, each opens its popup ---------------
    hud_popup_button("Upgrades", -150, "#4cc25a", "Arrow", "templates/UpgradesPopup.json"),
    hud_popup_button("Outfits", -266, "#ff7eb6", "Star", "templates/OutfitsPopup.json"),
    # --- end of upgrades and outfits ----------------------------------------------
    container_view(),
    # What to do, for a first look at the island.
    ui("Hint", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 70), size=(760, 96)),
       image([0.13, 0.16, 0.22, 0.45], "Rounded", mode=1), children=[
        ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text("Drag to walk up to a bush", 48))])])]}

# Popups go on their own canvas above the HUD; while one is open nothing
# beneath it takes a touch.
popups = {"name": "Popups", "components": [
    {"type": "Canvas", "fields": {"drawOrder": 20}}, rect((0, 0), (1, 1), size=(0, 0)),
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

# A wooden sign by the bridge, its board a canvas in the world.
sign = {"name": "Sign", "position": [-2.2, 0.1, 12.5], "rotation": [0, 20, 0], "children": [
    shape("Post", "Cylinder", "Trunk", position=[0, 0.7, 0], scale=[0.15, 1.4, 0.15]),
    shape("Board", "Box", "Wood", position=[0, 1.55, 0], scale=[1.9, 0.7, 0.08]),
    {"name": "Writing", "position": [0, 1.55, -0.05], "scale": 0.01, "components": [
        rect(size=(180, 60)), {"type": "Canvas", "fields": {"worldSpace": True}}], "children": [
        ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text("To the islet", 34, "#4a2f16", shadow=False))]}]}

# --- Buildings ------------------------------------------------------------------
# The buildings' looks, one template a level (assets/templates/buildings), and
# their places in the home area near the start. Their level tables are
# authored by hand in assets/buildings.
BUILDING_MATERIALS = {
    "Wall": "#fff1d6", "Roof": "#e8574a", "Door": "#8b5a2b", "Window": "#9fdcff",
    "Plot": "#d9b27a", "Vat": "#b86bff", "Metal": "#8f96a8", "Hut": "#5aa9e6",
    "Awning": "#ff8fb1", "Counter": "#ffd166", "Marking": "#ffffff", "Zone": "#ffe066",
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
    w = 1.6 + 0.25 * level
    h = 1.1 + 0.2 * level
    parts = [
        shape("Walls", "Box", bmat("Wall"), position=[0, h / 2, 0], scale=[w, h, w * 0.85]),
        shape("Roof", "Cone", bmat("Roof"), position=[0, h + 0.45 + 0.05 * level, 0],
              scale=[w * 1.35, 0.9 + 0.1 * level, w * 1.2]),
        shape("Door", "Box", bmat("Door"), position=[0, 0.4, -w * 0.43], scale=[0.45, 0.8, 0.06]),
        shape("Window Left", "Box", bmat("Window"), position=[-w * 0.3, h * 0.62, -w * 0.43],
              scale=[0.3, 0.3, 0.06]),
        shape("Window Right", "Box", bmat("Window"), position=[w * 0.3, h * 0.62, -w * 0.43],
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
    return parts


def processor_look(level):
    r = 0.9 + 0.15 * level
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
    return parts


def minion_look(level):
    if level == 0:
        return plot()
    r = 1.2 + 0.2 * level
    parts = [shape("Hut", "Cylinder", bmat("Hut"), position=[0, 0.6, 0], scale=[r * 1.5, 1.2, r * 1.5]),
             shape("Roof", "Cone", bmat("Wall"), position=[0, 1.65, 0], scale=[r * 1.8, 0.9 + 0.15 * level, r * 1.8]),
             shape("Door", "Box", bmat("Door"), position=[0, 0.4, -r * 0.72], scale=[0.45, 0.8, 0.06])]
    for i in range(level):
        parts.append(shape(f"Lamp ({i + 1})", "Sphere", "Flower",
                           position=[-0.5 + 0.5 * i, 1.0, -r * 0.74], scale=0.16))
    return parts


def shop_look(level):
    if level == 0:
        return plot()
    w = 1.8 + 0.25 * level
    parts = [shape("Counter", "Box", bmat("Counter"), position=[0, 0.45, 0], scale=[w, 0.9, 1.0]),
             shape("Post Left", "Cylinder", "Trunk", position=[-w / 2, 1.1, 0.45], scale=[0.1, 2.2, 0.1]),
             shape("Post Right", "Cylinder", "Trunk", position=[w / 2, 1.1, 0.45], scale=[0.1, 2.2, 0.1])]
    stripes = 4 + level
    for i in range(stripes):
        parts.append(shape(f"Awning ({i + 1})", "Box", bmat("Awning") if i % 2 == 0 else bmat("Wall"),
                           position=[-w / 2 + (i + 0.5) * w / stripes, 2.2, 0.1],
                           rotation=[-20, 0, 0], scale=[w / stripes, 0.08, 1.3]))
    for i in range(level):
        parts.append(shape(f"Goods ({i + 1})", "Sphere", "Berry" if i % 2 == 0 else "Gold",
                           position=[-w / 3 + i * 0.5, 1.05, -0.1], scale=0.3))
    return parts


BUILDING_LOOKS = {"Home": (home_look, 5), "JuiceProcessor": (processor_look, 5),
                  "Minion": (minion_look, 4), "Shop": (shop_look, 4)}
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
              GUIDED, {"type": "CanvasGroup", "fields": {}},
              image("#4cc25a", "Rounded", mode=1, takesPointer=True),
              {"type": "Button", "fields": {"Clicked": [
                  call(p, "BuildingBuyButtonController", "HandleClick")]}},
              {"type": "BuildingBuyButtonController", "fields": {
                  "_canvasGroup": p, "_labelText": f"{p}/Label", "_currencyIcon": f"{p}/Coin",
                  "_priceText": f"{p}/Price", "_shadow": f"{p}/Label",
                  "_buildButtonLabel": "Build", "_upgradeButtonLabel": "Upgrade"}}, children=[
        ui("Label", rect((0, 0.5), pivot=(0, 0.5), pos=(40, 0), size=(250, 110)),
           text("Build", 60, alignment=3)),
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


def value_row(name, y, label, value_path_leaf="Value"):
    return ui(name, rect((0.5, 1), pivot=(0.5, 1), pos=(0, y), size=(780, 96)),
              image("#ffe7c2", "Rounded", mode=1), children=[
                  ui("Label", rect((0, 0), (1, 1), pos=(30, 0), size=(-60, 0)),
                     text(label, 46, "#6b3a10", alignment=3, shadow=False)),
                  ui(value_path_leaf, rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(300, 90)),
                     text("0 + 0", 50, "#2f8f3a", alignment=5, shadow=False))])


def heading(root, colour):
    p = f"{root}/Card/Heading"
    return ui("Heading", rect((0.5, 1), pos=(0, 0), size=(600, 120)),
              image(colour, "Rounded", mode=1),
              {"type": "NameAndLevelController", "fields": {
                  "_nameText": f"{p}/Name", "_levelText": f"{p}/Level/Text"}}, children=[
        ui("Name", rect((0, 0), (1, 1), pos=(-40, 0), size=(-120, 0)), text("", 64)),
        ui("Level", rect((1, 0.5), pivot=(0.5, 0.5), pos=(-20, 0), size=(150, 80)),
           image("#2b2b3a", "Rounded", mode=1), children=[
               ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text("0 LVL", 36, shadow=False))])])


def guide(root, button):
    # The tutorial's overlay over the popup: it darkens the rest and points
    # at the button (which has a canvas of its own to be lifted above it).
    path = f"{root}/Guide"
    return ui("Guide", rect((0, 0), (1, 1), size=(0, 0)),
              {"type": "CanvasGroup", "fields": {"alpha": 0.0, "blocksInput": False,
                                                 "interactable": False}},
              {"type": "InputBlocker", "enabled": False, "fields": {"color": [0.05, 0.08, 0.16, 0.55]}},
              {"type": "PopupTutorialController", "fields": {
                  "_userCarrier": PROFILE, "targetButton": f"{root}/{button}", "canvasGroup": path,
                  "arrow": f"{path}/Arrow", "arrowTravel": 30.0}}, children=[
        ui("Arrow", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 120), size=(90, 110)),
           image("#ffe066", "Drop", keepAspect=True))])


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
              "_tutorialController": f"{root}/Guide"}
    fields.update(extra_fields)
    card = ui("Card", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 240), size=(860, height)),
              image("#fff6e6", "Rounded", mode=1), children=[
        heading(root, colour),
        explanation("Build Text", texts[0]), explanation("Upgrade Text", texts[1], False),
        explanation("Max Text", texts[2], False)] + rows + [buy_button(root, "Card/Buy")])
    write(f"templates/buildings/{kind}Popup.json", {"type": "Template", "guid": guid(guid_n), "root": ui(
        root, rect((0, 0), (1, 1), size=(0, 0)), {"type": "CanvasGroup", "fields": {}},
        {"type": f"{kind}BuildingPopup", "fields": fields},
        children=[card, guide(root, "Card/Buy")])})


building_popup("Home", 760, "#ff9a3c",
               [value_row("Island Level", -240, "Island level")],
               ["Build your home to open up the island", "Upgrade to reach further",
                "Your home is complete!"],
               {"_maxLevelChangeText": "Home Popup/Card/Island Level/Value"})
building_popup("Shop", 761, "#ff6fa0",
               [value_row("Upgrade Limit", -240, "Upgrade limit")],
               ["Build the shop for better gear", "Upgrade for higher limits",
                "The shop is complete!"],
               {"_maxLevelChangeText": "Shop Popup/Card/Upgrade Limit/Value"})
building_popup("Minion", 762, "#4d8fd6",
               [value_row("Minions", -240, "Minions"), value_row("Bonus", -345, "Harvest bonus")],
               ["Build a hut for helpers", "Upgrade for more helpers",
                "The hut is full of helpers!"],
               {"_minionsAmountText": "Minion Popup/Card/Minions/Value",
                "_harvestBonusText": "Minion Popup/Card/Bonus/Value"}, height=700)

# The juice processor's own popup sells nothing: its level and its rate.
JP = "JuiceProcessor Popup"
write("templates/buildings/JuiceProcessorPopup.json", {"type": "Template", "guid": guid(763), "root": ui(
    JP, rect((0, 0), (1, 1), size=(0, 0)), {"type": "CanvasGroup", "fields": {}},
    {"type": "JuiceProcessorBuildingPopup", "fields": {
        "_showTime": 0.2, "_hideTime": 0.15, "_nameAndLevelController": f"{JP}/Card/Heading",
        "_userCarrier": PROFILE, "_rateText": f"{JP}/Card/Rate/Value"}}, children=[
        ui("Card", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 240), size=(860, 420)),
           image("#fff6e6", "Rounded", mode=1), children=[
            heading(JP, "#a64dff"),
            explanation("Hint", "Step on the yellow pad to sell juice"),
            value_row("Rate", -240, "Rate")])])})

# The exchange: what the juice is worth in coins, the rate, and the button.
EX = "Exchange Popup"
write("templates/buildings/ExchangePopup.json", {"type": "Template", "guid": guid(764), "root": ui(
    EX, rect((0, 0), (1, 1), size=(0, 0)), {"type": "CanvasGroup", "fields": {}},
    {"type": "JuiceExchangePopup", "fields": {
        "_showTime": 0.2, "_hideTime": 0.15, "_exchangeResultText": f"{EX}/Card/Worth/Coins",
        "_exchangeRateText": f"{EX}/Card/Rate/Value", "_userCarrier": PROFILE,
        "_juiceCurrency": "economy/Juice.json", "_goldCurrency": "economy/Gold.json",
        "TutorialController": f"{EX}/Guide"}}, children=[
        ui("Card", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 240), size=(860, 620)),
           image("#fff6e6", "Rounded", mode=1), children=[
            ui("Heading", rect((0.5, 1), size=(600, 120)), image("#a64dff", "Rounded", mode=1),
               children=[ui("Title", rect((0, 0), (1, 1), size=(0, 0)), text("SELL JUICE", 64))]),
            ui("Worth", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -110), size=(780, 150)), children=[
                ui("Label", rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(420, 100)),
                   text("You get", 54, "#6b3a10", alignment=3, shadow=False)),
                ui("Coin", rect((1, 0.5), pivot=(1, 0.5), pos=(-250, 0), size=(100, 100)),
                   image("#ffc93c", "Circle"), children=[
                       ui("Rim", rect((0, 0), (1, 1), size=(-20, -20)), image("#e0a21b", "Ring"))]),
                ui("Coins", rect((1, 0.5), pivot=(1, 0.5), pos=(-20, 0), size=(220, 130)),
                   text("0", 96, "#e0a21b", alignment=3, shadow=False))]),
            ui("Rate", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -270), size=(780, 96)),
               image("#ffe7c2", "Rounded", mode=1), children=[
                ui("Label", rect((0, 0), (1, 1), pos=(30, 0), size=(-60, 0)),
                   text("Juice for one coin", 46, "#6b3a10", alignment=3, shadow=False)),
                ui("Drop", rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(56, 56)),
                   image("#a64dff", "Drop", keepAspect=True)),
                ui("Value", rect((1, 0.5), pivot=(1, 0.5), pos=(-100, 0), size=(200, 90)),
                   text("0", 54, "#a64dff", alignment=5, shadow=False))]),
            ui("Exchange", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(520, 150)),
               GUIDED, image("#4cc25a", "Rounded", mode=1, takesPointer=True),
               {"type": "Button", "fields": {"Clicked": [
                   call(f"{EX}/Card/Exchange", "SoundSource", "Play"),
                   call(EX, "JuiceExchangePopup", "SubmitExchange")]}},
               click_sound(), children=[
                   ui("Label", rect((0, 0), (1, 1), size=(0, 0)), text("Sell", 64))])]),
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
        rect(size=(440, 110)), {"type": "Canvas", "fields": {"worldSpace": True, "faceCamera": True}}],
        "children": [ui("Back", rect((0, 0), (1, 1), size=(0, 0)), image("#4cc25a", "Rounded", mode=1)),
                     ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text(f"Build {label}", 56,
                                                                        shadow=False))]}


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
                                         "center": [0, 1, 0]}},
        {"type": "NavigationObstacle", "fields": {"center": [0, 0.5, 0], "size": [size, 1, size]}},
        {"type": view, "fields": fields}], "children": [
        {"name": "Model", "scale": 0.85},
        shape("Marking", "Disc", bmat("Marking"), position=[0, 0.17, 0], scale=size + 1.6),
        build_sign(label or name), burst()] + (children or [])}


PROCESSOR = "Buildings/Juice Processor"
exchange_pad = {"name": "Exchange Pad", "position": [-1.8, 0, 3.6], "components": [
    {"type": "BoxVolume", "fields": {"trigger": True, "size": [2.0, 2, 2.0], "center": [0, 1, 0]}},
    {"type": "JuiceExchangeZoneView", "fields": {}}], "children": [
    shape("Pad", "Disc", bmat("Zone"), position=[0, 0.18, 0], scale=2.2),
    {"name": "Gold Point", "position": [0, 2.4, 0]},
    {"name": "Label", "position": [0, 0.5, -1.3], "scale": 0.006, "components": [
        rect(size=(340, 100)), {"type": "Canvas", "fields": {"worldSpace": True, "faceCamera": True}}],
     "children": [ui("Back", rect((0, 0), (1, 1), size=(0, 0)), image("#a64dff", "Rounded", mode=1)),
                  ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text("Sell juice", 56, shadow=False))]}]}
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
        building("Home", "HomeBuildingView", [-2.0, 0.1, -11.0], "_shopBuildingInteractionPopup",
                 "templates/buildings/HomePopup.json"),
        building("Juice Processor", "JuiceProcessorBuildingView", [6.3, 0.1, -10.0],
                 "_juiceProcessorBuildingPopup", "templates/buildings/JuiceProcessorPopup.json", {
                     "juiceExchangeZone": f"{PROCESSOR}/Exchange Pad",
                     "_exchangePopup": "templates/buildings/ExchangePopup.json",
                     "_floatingGold": f"{PROCESSOR}/Floating Gold",
                     "_floatingGoldPosition": f"{PROCESSOR}/Exchange Pad/Gold Point",
                     "_audioSource": PROCESSOR}, children=[
                     exchange_pad, floating_gold]),
        building("Shop", "ShopBuildingView", [-6.4, 0.1, -9.6], "_shopBuildingInteractionPopup",
                 "templates/buildings/ShopPopup.json"),
        building("Minion Hut", "MinionBuildingView", [10.6, 0.1, -3.4],
                 "_minionBuildingInteractionPopup", "templates/buildings/MinionPopup.json",
                 {"_buildingIndex": 0}, label="Hut")]},
    # The building popups' canvas: over the HUD, without a shield.
    {"name": "Building Popups", "components": [
        {"type": "Canvas", "fields": {"drawOrder": 15}}, rect((0, 0), (1, 1), size=(0, 0)),
        {"type": "PopupsSpawner", "fields": {"_popupsContainer": "Building Popups"}}]}]
# The processor's coin sound is on its own object.
building_objects[0]["children"][1]["components"].append(
    {"type": "SoundSource", "fields": {"clip": "sounds/coin.wav", "volume": 0.8}})
# The buildings and the exchange pad know the character by a volume of its own.
character["components"].append({"type": "CapsuleVolume", "fields": {
    "radius": 0.4, "height": 1.4, "center": [0, 0.7, 0]}})

# --- End of buildings ----------------------------------------------------------

write("scenes/Main.json", {"type": "Scene", "guid": guid(3), "name": "Main", "objects": [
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
    {"name": "Island", "components": [{"type": "NavigationSurface", "fields": {
        "agentRadius": 0.35, "agentHeight": 1.0, "cellSize": 0.25, "tileSize": 48,
        "maxAgents": 128, "bake": "navigation/Main.json"}}], "children": [
        walkable(shape("Sand", "Cylinder", "Sand", position=[0, -0.1, 0], scale=[29, 0.4, 29])),
        walkable(shape("Grass", "Cylinder", "Grass", position=[0, 0, 0], scale=[25, 0.3, 25])),
        walkable(shape("Islet", "Cylinder", "Sand", position=[3, -0.1, 23], scale=[8, 0.4, 8])),
        {"name": "Bushes", "children": bushes + islet_bushes},
        walkable({"name": "Trees", "children": trees}),
        walkable({"name": "Rocks", "children": rocks}),
        {"name": "Flowers", "children": flowers},
        {"name": "Bridge", "position": [3, 0.05, 16.9], "rotation": [0, 0, 0],
         "components": [{"type": "DemoBarrierSwitch", "fields": {"barrier": "Island/Bridge/Barrier"}},
                        WALKABLE],
         "children": [
            {"name": "Planks", "children": planks},
            shape("Rail Left", "Box", "Trunk", position=[-1.15, 0.35, 0], scale=[0.12, 0.12, 6.4]),
            shape("Rail Right", "Box", "Trunk", position=[1.15, 0.35, 0], scale=[0.12, 0.12, 6.4]),
            {"name": "Barrier", "position": [0, 0.5, 0.4], "scale": [2.4, 0.9, 0.2], "components": [
                renderer("Box", "Barrier"),
                {"type": "NavigationObstacle", "fields": {"size": [1, 1, 1]}}]}]},
        walkable(sign)]},
    character,
    *building_objects,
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
    controls]})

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
                  look("On", "#4cc25a", 1, "ON", 0, True),
                  look("Off", "#b9b4c4", 0, "OFF", 1, False)])


def setting_row(name, y, label, controller):
    path = f"Settings Popup/Card/{name}/Switch"
    return ui(name, rect((0.5, 1), pivot=(0.5, 1), pos=(0, y), size=(700, 150)),
              image("#ffe7c2", "Rounded", mode=1), children=[
                  ui("Label", rect((0, 0), (1, 1), pos=(40, 0), size=(-80, 0)),
                     text(label, 60, "#6b3a10", alignment=3, shadow=False)),
                  switch(path, controller)])


write("templates/SettingsPopup.json", {"type": "Template", "guid": guid(7), "root": ui(
    "Settings Popup", rect((0, 0), (1, 1), size=(0, 0)),
    {"type": "CanvasGroup", "fields": {}},
    {"type": "Popup", "fields": {"_showTime": 0.25, "_hideTime": 0.2}}, children=[
        ui("Shade", rect((0, 0), (1, 1), size=(0, 0)), image([0.05, 0.08, 0.16, 0.55])),
        ui("Card", rect(pos=(0, 40), size=(820, 530)), image("#fff6e6", "Rounded", mode=1), children=[
            ui("Ribbon", rect((0.5, 1), pos=(0, 0), size=(560, 130)),
               image("#ff9a3c", "Rounded", mode=1), children=[
                   ui("Title", rect((0, 0), (1, 1), size=(0, 0)), text("Settings", 72))]),
            setting_row("Sound", -110, "Sound", "MasterSoundToggleController"),
            setting_row("Vibration", -290, "Vibration", "VibrationsToggleController"),
            ui("Close", rect((1, 1), pivot=(0.5, 0.5), pos=(-20, -20), size=(110, 110)),
               image("#ff5d5d", "Circle", takesPointer=True),
               {"type": "Button", "fields": {"Clicked": [
                   call("Settings Popup/Card/Close", "SoundSource", "Play"),
                   call("Settings Popup", "Popup", "CloseAndDestroySync")]}},
               click_sound(), children=[
                   ui("Cross", rect((0, 0), (1, 1), size=(-44, -44)), image("#ffffff", "Cross"))])])])})

# --- Upgrades and outfits: their popups --------------------------------------------
# Both are cards like the settings popup's, fading in over the same shade.
def popup_card(root, kind, title, height, children, fields=None, over=()):
    return ui(root, rect((0, 0), (1, 1), size=(0, 0)),
              {"type": "CanvasGroup", "fields": {}},
              {"type": kind, "fields": dict({"_showTime": 0.25, "_hideTime": 0.2}, **(fields or {}))},
              children=[
        ui("Shade", rect((0, 0), (1, 1), size=(0, 0)), image([0.05, 0.08, 0.16, 0.55])),
        ui("Card", rect(pos=(0, -20), size=(980, height)), image("#fff6e6", "Rounded", mode=1),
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
                   ui("Cross", rect((0, 0), (1, 1), size=(-44, -44)), image("#ffffff", "Cross"))])])
    ] + list(over))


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
    ("Speed", "Walk speed", "FloatUpgradesProgressBar", "stats/MoveSpeed.json"),
    ("Power", "Hoover power", "IntUpgradesProgressBar", "stats/HooverPower.json"),
    ("Backpack", "Backpack", "UintUpgradesProgressBar", "stats/ContainerCapacity.json"),
    ("Reach", "Hoover reach", "FloatUpgradesProgressBar", "stats/HooverSize.json"),
    ("Bonus", "Juice bonus", "FloatUpgradesProgressBar", "stats/LootBonus.json"),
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
           {"type": "CanvasGroup", "fields": {}},
           {"type": "Button", "fields": {"Clicked": [
               call(button, "UpgradesBuyButtonController", "HandleClick")]}},
           {"type": "UpgradesBuyButtonController", "fields": {
               "_canvasGroup": button, "_unclickableOpacity": 0.55,
               "_currencyIcon": f"{button}/Price/Coin Ring/Coin", "_priceText": f"{button}/Price/Amount",
               "_shadow": f"{button}/Price/Amount", "_priceContainer": f"{button}/Price",
               "_maxedContainer": f"{button}/Maxed"}}, children=[
            ui("Price", rect((0, 0), (1, 1), size=(0, 0)), children=[
                coin_icon("Coin", (22, 0), 62),
                ui("Amount", rect((0, 0), (1, 1), pos=(40, 0), size=(-100, 0)),
                   text("0", 54, alignment=4))]),
            dict(ui("Maxed", rect((0, 0), (1, 1), size=(0, 0)), text("MAX", 54)), active=False)])])


# The tutorial's guide in the popup: a shade over everything but the first
# row's button, and an arrow under it that swings up at it.
GUIDED_ROW = UPGRADE_ROWS[0][0]
upgrades_guide = ui(
    "Guide", rect((0, 0), (1, 1), size=(0, 0)),
    {"type": "CanvasGroup", "fields": {"alpha": 0, "blocksInput": False, "interactable": False}},
    {"type": "InputBlocker", "enabled": False, "fields": {"color": [1, 1, 1, 0]}},
    {"type": "PopupTutorialController", "fields": {
        "_userCarrier": PROFILE, "targetButton": f"Upgrades Popup/Card/{GUIDED_ROW}/Buy",
        "canvasGroup": "Upgrades Popup/Guide", "arrow": "Upgrades Popup/Guide/Arrow",
        "arrowTravel": 30}}, children=[
        ui("Shade", rect((0, 0), (1, 1), size=(0, 0)), image([0.05, 0.08, 0.16, 0.6])),
        ui("Arrow", rect(pos=(307, 270), size=(100, 100)), image("#ffe066", "Arrow"))])
write("templates/UpgradesPopup.json", {"type": "Template", "guid": guid(2202), "root": popup_card(
    "Upgrades Popup", "UpgradesPopup", "Upgrades", 1330,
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
]


def badge(name, colour, children, *more):
    return ui(name, rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(250, 120)),
              image(colour, "Rounded", mode=1), *more, children=children)


def outfit_block(asset, name, colour, rim):
    path = f"Outfits Popup/Card/Viewport/Content/{name}"
    frame = [0.96, 0.66, 0.12, 1]
    return ui(name, rect((0, 1), pivot=(0.5, 1), size=(860, 250)),
              image("#ffe7c2", "Rounded", mode=1, takesPointer=True),
              {"type": "Button", "fields": {"Clicked": [
                  call(path, "HoverOutfitBlock", "HandleClick")]}},
              {"type": "HoverOutfitBlock", "fields": {
                  "_selectionBorder": f"{path}/Selected", "_lockingOverlay": f"{path}/Locked",
                  "_priceText": f"{path}/Locked/Price/Amount", "_hoverOutfit": asset,
                  "_userCarrier": PROFILE, "_unableToBuyButtonAlpha": 0.55,
                  "_buyButtonCanvasGroup": f"{path}/Locked/Price", "_buyButton": path}}, children=[
        ui("Look", rect((0, 0.5), pivot=(0, 0.5), pos=(30, 0), size=(190, 190)),
           image("#fff6e6", "Circle"), children=[
               ui("Rim", rect((0, 0), (1, 1), size=(-30, -30)), image(rim, "Circle")),
               ui("Nozzle", rect((0, 0), (1, 1), size=(-64, -64)), image(colour, "Circle")),
               ui("Shine", rect((0.5, 0.5), pos=(-22, 24), size=(30, 30)),
                  image([1, 1, 1, 0.6], "Circle"))]),
        ui("Name", rect((0, 0.5), pivot=(0, 0.5), pos=(250, 0), size=(320, 90)),
           text(name, 58, "#6b3a10", alignment=3, shadow=False)),
        badge("Wear", "#4cc25a", [ui("Text", rect((0, 0), (1, 1), size=(0, 0)), text("Wear", 54))]),
        ui("Locked", rect((0, 0), (1, 1), size=(0, 0)), children=[
            ui("Veil", rect((0, 0.5), pivot=(0, 0.5), pos=(30, 0), size=(190, 190)),
               image([0.2, 0.16, 0.25, 0.55], "Circle"), children=[
                   ui("Padlock", rect((0, 0), (1, 1), size=(-80, -80)), image("#ffffff", "Lock"))]),
            # Over the "Wear" badge, which must not show through the price
            # while it is dimmed.
            badge("Backing", "#ffe7c2", []),
            # Dimmed while the coins do not cover it.
            badge("Price", "#ff9a3c", [
                coin_icon("Coin", (22, 0), 62),
                ui("Amount", rect((0, 0), (1, 1), pos=(40, 0), size=(-100, 0)),
                   text("0", 54, "#5a2e0c", shadow=False))],
                  {"type": "CanvasGroup", "fields": {}})]),
        ui("Selected", rect((0, 0), (1, 1), size=(0, 0)), children=[
            ui("Top", rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 10)), image(frame)),
            ui("Bottom", rect((0, 0), (1, 0), pivot=(0.5, 0), size=(0, 10)), image(frame)),
            ui("Left", rect((0, 0), (0, 1), pivot=(0, 0.5), size=(10, 0)), image(frame)),
            ui("Right", rect((1, 0), (1, 1), pivot=(1, 0.5), size=(10, 0)), image(frame)),
            badge("Worn", "#f5a81f", [ui("Text", rect((0, 0), (1, 1), size=(0, 0)),
                                         text("Worn", 54))])])])


write("templates/OutfitsPopup.json", {"type": "Template", "guid": guid(2203), "root": popup_card(
    "Outfits Popup", "OutfitsPopup", "Outfits", 1030, [
        ui("Viewport", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -110), size=(900, 870)),
           {"type": "UiVisual", "fields": {"color": [1, 1, 1, 0]}}, {"type": "RectMask", "fields": {}},
           {"type": "ScrollView", "fields": {"content": "Outfits Popup/Card/Viewport/Content"}},
           children=[
               ui("Content", rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 900)),
                  {"type": "ColumnLayout", "fields": {"spacing": 24, "padTop": 30,
                                                      "padBottom": 30, "align": 1,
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
        ui("Caption", rect(pos=(0, -120), size=(700, 120)), text("Loading...", 84, "#6b3a10"))]},
    {"name": "Camera", "position": [0, 0, -9], "components": [
        {"type": "Camera", "fields": {"fieldOfView": 40, "background": "#ffd97a"}}]}]})
for n, (name, deps) in enumerate([("Profile", []), ("Loader", ["Profile"]), ("Main", ["Profile"])]):
    write(f"scenes/resources/{name}.json", {"type": "SceneResource", "guid": guid(200 + n), "fields": {
        "_reference": {"_reference": f"scenes/{name}.json"},
        "_dependencies": [f"scenes/resources/{d}.json" for d in deps]}})
