#!/usr/bin/env python3
"""Writes the glass-bridge level templates, the glass pair they copy and their materials.

    python3 tools/levels/make_glass_bridge.py

and commit the JSON it writes:
    assets/resources/StageLevel/Level_1.json, Level_3.json, Level_5.json
    assets/resources/Props/GlassPair.json
    assets/materials/glass_*.json

The scene: a start platform and a landing platform joined by glass pairs on steel rails with
rows of warm lamps, high over a dark drop with faint lights far below; spectators watch from
balconies on both sides. The level content sits 100 m down the z axis, clear of the home
stage around the origin of the "Game" scene. The bridge grows along +z from `bridge`; the
landing platform is a child of `destination`, which the game places beyond the last pair.
"""
import json
import math
import os
import random

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# Layout [m]. Panes of a pair sit either side of the centre beam.
PANE_W, PANE_D, PANE_T = 3.6, 3.8, 0.1
PANE_X = 2.05                # centre of each pane off the bridge axis
PAIR_SPACING = 5.5           # glassPairSize
BRIDGE_Z = 2.0               # first pair, from the level content origin
DESTINATION_OFFSET = 5.0     # landing point beyond the last pair
RAIL_X = PANE_X + PANE_W / 2 + 0.2
CONTENT_Z = 100.0            # where the level content starts along z

STEEL, STEEL_DARK, STEEL_LIGHT = "#56627A", "#343B4C", "#8A97B3"
DECK, DECK_TRIM = "#3A3158", "#FFB84D"
LAMP_WARM = "#FFC46B"


def material(name, data):
    write("materials/%s.json" % name, data)
    return "materials/%s" % name


def write(rel, data):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def obj(name, pos=None, rot=None, scale=None, components=None, children=None, oid=None, active=True, **extra):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = [round(v, 4) for v in pos]
    if rot is not None:
        o["rotation"] = [round(v, 3) for v in rot]
    if scale is not None:
        o["scale"] = [round(v, 4) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    o.update(extra)
    return o


def mesh(kind="cube", color=None, mat=None):
    c = {"type": "MeshRenderer", "mesh": "builtin:" + kind}
    if mat:
        c["material"] = mat
    if color:
        c["color"] = color
    return c


def box(name, pos, scale, color, mat=None, rot=None):
    return obj(name, pos, rot, scale, [mesh("cube", color, mat)])


MAT = {}


def make_materials():
    MAT["pane"] = material("glass_pane", {"shader": "lit", "mode": "transparent", "color": [0.62, 0.86, 1.0, 0.38]})
    MAT["edge"] = material("glass_edge", {"shader": "unlit", "color": [0.86, 0.97, 1.0, 1.0]})
    MAT["hint"] = material("glass_hint", {"shader": "unlit", "mode": "transparent", "color": [0.3, 1.0, 0.45, 0.0]})
    MAT["shard"] = material("glass_shard", {"shader": "lit", "mode": "transparent", "color": [0.7, 0.9, 1.0, 0.6]})
    MAT["glow"] = material("glass_glow", {"shader": "unlit", "color": [1.0, 0.77, 0.42, 1.0]})
    MAT["mist"] = material("glass_mist", {"shader": "unlit", "mode": "transparent", "color": [0.1, 0.11, 0.24, 0.22]})
    MAT["sky"] = material("glass_abyss_sky", {"shader": "sky", "properties": {
        "_TopColor": "#0A0E26", "_HorizonColor": "#2B2456", "_BottomColor": "#010205"}})


# ---- the glass pair ----

def pane(name, oid, x):
    """A pane with its bright edge. The edges are children of the scaled pane, so their sizes are
    written in the pane's unit space; hiding the pane hides them with it."""
    t = 0.06
    sx, sy, sz = PANE_W, PANE_T, PANE_D

    def edge(ename, pos, size):
        return box(ename, (pos[0] / sx, pos[1] / sy, pos[2] / sz), (size[0] / sx, size[1] / sy, size[2] / sz),
                   None, MAT["edge"])

    edges = [
        edge("EdgeFront", (0, 0, -PANE_D / 2), (PANE_W + t, PANE_T + 0.04, t)),
        edge("EdgeBack", (0, 0, PANE_D / 2), (PANE_W + t, PANE_T + 0.04, t)),
        edge("EdgeLeft", (-PANE_W / 2, 0, 0), (t, PANE_T + 0.04, PANE_D)),
        edge("EdgeRight", (PANE_W / 2, 0, 0), (t, PANE_T + 0.04, PANE_D)),
    ]
    return obj(name, (x, -PANE_T / 2, 0), scale=(sx, sy, sz), oid=oid,
               components=[mesh("cube", None, MAT["pane"])], children=edges)


def shards(rng):
    out = []
    cols, rows = 3, 3
    w, d = PANE_W / cols, PANE_D / rows
    for i in range(cols):
        for j in range(rows):
            sw, sd = w * rng.uniform(0.78, 0.95), d * rng.uniform(0.78, 0.95)
            pos = (-PANE_W / 2 + w * (i + 0.5), 0, -PANE_D / 2 + d * (j + 0.5))
            out.append(obj("Shard%d" % (i * rows + j), pos, (0, rng.uniform(-25, 25), 0), components=[
                {"type": "Rigidbody", "mass": 1.0, "drag": 0.4, "angularDrag": 0.3, "isKinematic": True},
                {"type": "BoxCollider", "size": [round(sw, 3), PANE_T, round(sd, 3)]},
            ], children=[obj("Piece", scale=(sw, PANE_T, sd), components=[mesh("cube", None, MAT["shard"])])]))
    return out


def rail_segment():
    """Steel beams and lamps along one pair's length, so the rails grow with the bridge."""
    half = PAIR_SPACING / 2
    parts = [
        box("RailLeft", (-RAIL_X, -0.12, 0), (0.36, 0.3, PAIR_SPACING + 0.02), STEEL),
        box("RailRight", (RAIL_X, -0.12, 0), (0.36, 0.3, PAIR_SPACING + 0.02), STEEL),
        box("RailCentre", (0, -0.14, 0), (0.5, 0.26, PAIR_SPACING + 0.02), STEEL_DARK),
        box("UnderLeft", (-RAIL_X, -0.55, 0), (0.18, 0.6, PAIR_SPACING + 0.02), STEEL_DARK),
        box("UnderRight", (RAIL_X, -0.55, 0), (0.18, 0.6, PAIR_SPACING + 0.02), STEEL_DARK),
        box("CrossFront", (0, -0.2, -PANE_D / 2 - 0.12), (2 * RAIL_X, 0.16, 0.2), STEEL_DARK),
        box("CrossBack", (0, -0.2, PANE_D / 2 + 0.12), (2 * RAIL_X, 0.16, 0.2), STEEL_DARK),
    ]
    for side in (-1, 1):
        # A post with a lamp at each end of the segment and bulbs along the rail top.
        parts.append(box("Post%s" % ("L" if side < 0 else "R"), (side * RAIL_X, 0.45, -half + 0.2), (0.14, 0.9, 0.14), STEEL_LIGHT))
        parts.append(obj("PostLamp%s" % ("L" if side < 0 else "R"), (side * RAIL_X, 0.98, -half + 0.2), scale=(0.3, 0.3, 0.3),
                         components=[mesh("sphere", None, MAT["glow"])]))
        for k in range(4):
            z = -half + PAIR_SPACING * (k + 0.5) / 4
            parts.append(obj("Bulb", (side * RAIL_X, 0.07, z), scale=(0.16, 0.16, 0.16),
                             components=[mesh("sphere", None, MAT["glow"])]))
    return obj("Rails", children=parts)


def glass_pair():
    rng = random.Random(7)
    return obj("GlassPair", components=[{
        "type": "GlassPair", "Hint": "#hint", "GlassA": "#glassA", "GlassB": "#glassB",
        "fragment": "#fragment"}], children=[
        pane("PaneA", "glassA", -PANE_X),
        pane("PaneB", "glassB", PANE_X),
        obj("Hint", (PANE_X, 0, 0), scale=(PANE_W - 0.1, 0.12, PANE_D - 0.1), oid="hint",
            components=[mesh("cube", None, MAT["hint"])]),
        obj("Fragment", (-PANE_X, -PANE_T / 2, 0), oid="fragment", active=False, children=shards(rng)),
        rail_segment(),
    ])


# ---- the level ----

def platform(name, z0, z1, lamps=True):
    """A steel deck from z0 to z1 with a warm trim and lamp posts at the front corners."""
    length = z1 - z0
    cz = (z0 + z1) / 2
    w = 2 * RAIL_X + 3.0
    parts = [
        box("Deck", (0, -0.4, cz), (w, 0.8, length), DECK),
        box("Base", (0, -2.2, cz), (w - 1.2, 2.8, length - 1.0), STEEL_DARK),
        box("Strut", (0, -18, cz), (2.2, 30, 2.2), STEEL_DARK),
        box("TrimLeft", (-w / 2 + 0.1, 0.02, cz), (0.2, 0.06, length), DECK_TRIM),
        box("TrimRight", (w / 2 - 0.1, 0.02, cz), (0.2, 0.06, length), DECK_TRIM),
    ]
    for i, z in enumerate((z0 + 0.1, z1 - 0.1)):
        parts.append(box("Edge%d" % i, (0, 0.02, z), (w, 0.06, 0.2), DECK_TRIM))
    if lamps:
        for side in (-1, 1):
            for z in (z0 + 0.6, z1 - 0.6):
                parts.append(box("LampPost", (side * (w / 2 - 0.4), 0.9, z), (0.16, 1.8, 0.16), STEEL_LIGHT))
                parts.append(obj("Lamp", (side * (w / 2 - 0.4), 1.9, z), scale=(0.42, 0.42, 0.42),
                                 components=[mesh("sphere", None, MAT["glow"])]))
    return obj(name, children=parts)


def balcony(side, z0, z1, spectators):
    x = side * (RAIL_X + 5.5)
    y = 2.6
    length = z1 - z0  # balcony floor top at y
    cz = (z0 + z1) / 2
    parts = [
        box("Floor", (x, y - 0.25, cz), (3.2, 0.5, length), DECK),
        box("Rail", (x - side * 1.55, y + 0.55, cz), (0.1, 0.1, length), STEEL_LIGHT),
        box("Wall", (x + side * 1.65, y + 1.6, cz), (0.2, 3.7, length), "#3C2F55"),
        box("Roof", (x + side * 0.6, y + 3.5, cz), (2.4, 0.15, length), STEEL_DARK),
        box("Trim", (x - side * 1.55, y + 0.02, cz), (0.12, 0.06, length), DECK_TRIM),
    ]
    n_posts = int(length // 4) + 1
    for i in range(n_posts):
        z = z0 + 0.2 + i * (length - 0.4) / max(1, n_posts - 1)
        parts.append(box("Baluster", (x - side * 1.55, y + 0.27, z), (0.08, 0.55, 0.08), STEEL_LIGHT))
        parts.append(obj("RoofLamp", (x - side * 0.4, y + 3.35, z), scale=(0.25, 0.2, 0.25),
                         components=[mesh("sphere", None, MAT["glow"])]))
    parts.append(box("Pillar", (x, y - 22, cz), (1.2, 40, 1.2), STEEL_DARK))
    return obj("Balcony%s" % ("Left" if side < 0 else "Right"), children=parts + spectators)


def character(template, name, oid, pos, yaw=0, extra=None):
    # The jumps move the transforms: no movement mode, and no controller (whose gravity would
    # pull the character off the decks, which have no colliders).
    override = {"type": "PlonkoCharacter", "MoveMode": 0, "controller": None, "jumpHeight": 2.6}
    if extra:
        override.update(extra)
    return obj(name, pos, (0, yaw, 0), oid=oid, template=template, components=[override])


def abyss(rng):
    parts = []
    # Faint lights far below: the depth of the drop.
    for i in range(60):
        x = rng.uniform(-60, 60)
        z = rng.uniform(-20, 120)
        y = rng.uniform(-95, -35)
        s = rng.uniform(1.2, 3.2)
        color = rng.choice(["#FFB35C", "#FF8A3D", "#FFD27A", "#6FD3FF", "#B58CFF"])
        parts.append(obj("FarLight%d" % i, (x, y, z), scale=(s, s, s), components=[mesh("sphere", color, MAT["glow"])]))
    # Mist layers: each darkens what lies below it, a gradient into the dark.
    for i, y in enumerate((-12, -28, -60)):
        parts.append(obj("Mist%d" % i, (0, y, 40), scale=(26, 1, 26), components=[mesh("plane", None, MAT["mist"])]))
    return obj("Abyss", children=parts)


def level(n, opponents, start_length, spectators_per_side, new_season):
    rng = random.Random(100 + n)
    max_len = 10
    far_z = BRIDGE_Z + PAIR_SPACING * (max_len - 1) + DESTINATION_OFFSET + 12
    player = character("Characters/Player", "Player", "player", (0, 0, -4.2))
    ai = []
    # Opponents wait beside the player, not between it and the camera behind it.
    spots = [(-1.6, -3.0), (1.6, -3.0), (-3.0, -3.0), (3.0, -3.0), (-4.4, -3.0), (4.4, -3.0),
             (-2.3, -5.4), (2.3, -5.4), (-3.8, -5.4), (3.8, -5.4), (-1.0, -7.2), (1.0, -7.2)]
    for i in range(opponents):
        x, z = spots[i % len(spots)]
        ai.append(character("Characters/Opponent", "Opponent%d" % (i + 1), "ai%d" % i,
                            (x, 0, z - 2.0 * (i // len(spots))), extra={"ID": i + 1}))
    audience_refs = []
    sides = []
    for side in (-1, 1):
        fans = []
        for k in range(spectators_per_side):
            z = -4 + k * (far_z - 4) / max(1, spectators_per_side)
            z += rng.uniform(-1.0, 1.0)
            sid = "fan%s%d" % ("L" if side < 0 else "R", k)
            fans.append(character("Characters/Onlooker", "Onlooker", sid,
                                   (side * (RAIL_X + 5.5) + rng.uniform(-0.4, 0.4), 2.6, z), 90 * -side))
            audience_refs.append("#" + sid)
        sides.append(balcony(side, -8, far_z, fans))
    guards = [obj("Guard%d" % i, (side * (RAIL_X + 1.0), 0, -1.9), (0, 180, 0), template="Bodies/Guard", oid="guard%d" % i)
              for i, side in enumerate((-1, 1))]

    field = obj("GameField", (0, 0, CONTENT_Z), oid="field", children=[
        platform("StartPlatform", -11, -1.4),
        obj("Bridge", (0, 0, BRIDGE_Z), oid="bridge"),
        obj("Destination", (0, 0, BRIDGE_Z + 20), oid="destination", children=[
            platform("LandingPlatform", -1.6, 11),
            obj("ArchLeft", (-RAIL_X - 0.8, 2.0, 6), scale=(0.5, 4.0, 0.5), components=[mesh("cube", "#FF5FA2")]),
            obj("ArchRight", (RAIL_X + 0.8, 2.0, 6), scale=(0.5, 4.0, 0.5), components=[mesh("cube", "#FF5FA2")]),
            obj("ArchTop", (0, 4.1, 6), scale=(2 * RAIL_X + 2.1, 0.5, 0.5), components=[mesh("cube", "#FFC83D")]),
            obj("ArchSign", (0, 4.1, 5.7), scale=(3.2, 0.36, 0.08), components=[mesh("cube", None, MAT["glow"])]),
            obj("LandingLight", (0, 3.2, 2), components=[
                {"type": "Light", "lightType": 1, "color": "#FFC27A", "intensity": 1.6, "range": 12}]),
            obj("Confetti", (0, 4.5, 2), oid="confetti", components=[{
                "type": "ParticleSystem", "duration": 2.0, "loop": False, "playOnAwake": False, "rateOverTime": 0,
                "bursts": [{"time": 0, "count": 160}], "startLifetime": [1.6, 2.6], "startSpeed": [5, 9],
                "startSize": [0.14, 0.28], "startColor": "#FFFFFF", "gravityModifier": 0.45, "shape": 0,
                "radius": 0.6, "angle": 40,
                "colorOverLifetime": [{"time": 0, "color": "#FFE066FF"}, {"time": 0.5, "color": "#FF5FA2FF"},
                                      {"time": 1, "color": "#4DA8FF00"}]}]),
        ]),
        obj("StartLight", (0, 3.5, -6), components=[
            {"type": "Light", "lightType": 1, "color": "#FFC27A", "intensity": 1.4, "range": 12}]),
        player,
    ] + ai + sides + guards + [
        abyss(rng),
        obj("camInit", (8.5, 13, -19), (28, -18, 0), oid="camInit"),
        obj("camStart", (0, 8.6, -17.2), (19, 0, 0), oid="camStart"),
        obj("camOver", (0, 10.5, -17.2), (31, 0, 0), oid="camOver"),
    ])

    game = {
        "type": "GlassBridge",
        "IsNewSeason": new_season,
        "GameField": "#field",
        "GameType": 1,
        "eConfetti": "#confetti",
        "skybox": MAT["sky"],
        "bgm": "sounds/tension_loop.wav",
        "LevelName": "Glass Bridge %d" % ((n + 1) // 2),
        "GameTitle": "Glass Bridge",
        "ui": "#hud",
        "maxBridgeLength": max_len,
        "destination": "#destination",
        "destinationOffset": DESTINATION_OFFSET,
        "bridge": "#bridge",
        "camInit": "#camInit",
        "camStart": "#camStart",
        "camOver": "#camOver",
        "glassPairTemplate": "$Props/GlassPair",
        "glassPairSize": PAIR_SPACING,
        "playerCharacter": "#player",
        "aiCharacters": ["#ai%d" % i for i in range(opponents)],
        "audienceCharacters": audience_refs,
        "guards": ["#guard0", "#guard1"],
        "uiGlassBridge": "#hud",
        "sfxStep": "sounds/land.wav",
        "sfxBreak": "sounds/glass_break.wav",
        "startBridgeLength": start_length,
        "Bounds": [-RAIL_X, CONTENT_Z - 11, RAIL_X, CONTENT_Z + far_z],
    }
    hud = obj("HUD", oid="hud", template="UI/HUD/GlassBridge",
              components=[{"type": "UIGlassBridge", "theGame": "#level"}])
    return obj("Level_%d" % n, oid="level", components=[game], children=[field, hud])


def main():
    make_materials()
    write("resources/Props/GlassPair.json", glass_pair())
    write("resources/StageLevel/Level_1.json", level(1, 0, 4, 3, True))
    write("resources/StageLevel/Level_3.json", level(3, 6, 4, 4, False))
    write("resources/StageLevel/Level_5.json", level(5, 10, 5, 5, False))


if __name__ == "__main__":
    main()
