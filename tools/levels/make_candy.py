#!/usr/bin/env python3
"""Writes the candy-carving content: the candies, the candy box and the three level templates.

A candy is a flat honey disc made of hexagonal tiles, each its own object with a mesh renderer
(the game adds the colliders). Tiles whose centre lies inside the pressed shape are tagged
"CandyPiece" (a little darker, slightly sunk); the tiles touching the shape from outside form
the ring that must be broken, "CandyPieceToBreak" (the darkest, pressed outline); every other
tile is an outer piece (tag "CandyOuter") that may be broken freely. Run from the repository root:

    python3 tools/levels/make_candy.py

and commit what it writes:
    assets/meshes/candy_hex.txt                 the tile: a hexagonal prism, circumradius 1, height 1
    assets/materials/lamp_glow.json             the lamp's bulb
    assets/resources/Candies/<Shape>.json       Circle, Star, Umbrella
    assets/resources/Props/CandyBox*.json       a tin tray with a hinged hood and the "Open" animator, in three tins
    assets/resources/StageLevel/Level_{2,4,6}.json
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from make_scenes import obj  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# ---- the candy ----
DISC_RADIUS = 0.8    # m
TILE_ACROSS = 0.13   # m, flat to flat: about 75 px wide on a 1080 px screen at the carving camera
TILE_GAP = 0.94      # drawn size of a tile against its cell, so the grid reads as pieces
THICKNESS = 0.06     # m
HONEY, HONEY_SHAPE, HONEY_RING = "#E8A83E", "#CF8E2E", "#6E3812"
SINK_SHAPE, SINK_RING = 0.012, 0.022  # m, how far the pressed parts sit below the surface

# ---- the box ----
BOX_W = 1.9          # m, square tray
TRAY_H = 0.22        # m, low walls so the carving camera sees the whole candy
HOOD_H = 0.5         # m
WALL = 0.06
CANDY_TILT = -18     # degrees about x: the back of the candy raised towards the camera
CANDY_Y = 0.33       # m above the tray's base

# ---- the table and the room ----
TABLE_Y = 0.9        # top of the table
BOX_SPACING = 2.8    # boxes in a row along the table; the closed box in front must not hide the candy
CARVE_HEIGHT = 2.5   # m, the carving camera above the candy




def cube(name, pos, scale, color, collider=False, **extra):
    comps = [{"type": "MeshRenderer", "mesh": "builtin:cube", "color": color}]
    if collider:
        comps.append({"type": "BoxCollider"})
    return obj(name, comps, position=list(pos), scale=list(scale), **extra)


def mesh(name, kind, pos, scale, color, rotation=None, material=None):
    r = {"type": "MeshRenderer", "mesh": "builtin:" + kind, "color": color}
    if material:
        r = {"type": "MeshRenderer", "mesh": "builtin:" + kind, "material": material}
    o = obj(name, [r], position=list(pos), scale=list(scale))
    if rotation:
        o["rotation"] = list(rotation)
    return o


def r3(v):
    return [round(x, 4) for x in v]


# ------------------------------------------------------------------------------------------
# Shapes: inside(x, z) in the candy's plane (x right, z away from the player), metres.

def circle(x, z):
    return math.hypot(x, z) <= 0.36


def star(x, z):
    r = math.hypot(x, z)
    if r < 1e-6:
        return True
    a = math.atan2(x, z)  # 0 points away from the player: the star's top point
    outer, inner, n = 0.6, 0.27, 5
    sector = 2 * math.pi / n
    t = (a % sector) / sector  # 0 at a point, 0.5 between points
    t = abs(t - 0.5) * 2       # 1 at a point, 0 between points
    # The edge between a point and its neighbouring notch is a straight line: interpolate 1/r.
    edge = 1.0 / (t / outer + (1 - t) / inner)
    return r <= edge


def umbrella(x, z):
    # Canopy: the upper half of a disc with a scalloped rim; stem and a hook at the bottom.
    cz, r = 0.08, 0.44
    if z >= cz and math.hypot(x, z - cz) <= r:
        return True
    if cz - 0.1 <= z < cz and abs(x) <= r:
        # scallops: three bumps hanging under the rim
        bump = (x + r) % (2 * r / 3) - r / 3
        return math.hypot(bump, z - cz) <= r / 3 * 0.95
    if abs(x) <= 0.06 and -0.3 <= z < cz:
        return True
    hook = math.hypot(x + 0.13, z + 0.3)
    return 0.07 <= hook <= 0.19 and z <= -0.3
    

SHAPES = {"Circle": circle, "Star": star, "Umbrella": umbrella}


def hex_centres():
    """Pointy-side-right hex grid (flat top and bottom in z) covering the disc."""
    dx = TILE_ACROSS            # neighbours in a row
    dz = TILE_ACROSS * math.sqrt(3) / 2
    out = []
    rows = int(DISC_RADIUS / dz) + 2
    cols = int(DISC_RADIUS / dx) + 2
    for j in range(-rows, rows + 1):
        for i in range(-cols, cols + 1):
            x = i * dx + (dx / 2 if j % 2 else 0)
            z = j * dz
            if math.hypot(x, z) <= DISC_RADIUS - TILE_ACROSS * 0.45:
                out.append((i, j, x, z))
    return out


def candy(shape):
    inside = SHAPES[shape]
    tiles = hex_centres()
    shape_cells = {(x, z) for (_, _, x, z) in tiles if inside(x, z)}
    near = TILE_ACROSS * 1.05
    children = []
    counts = {"CandyPiece": 0, "CandyPieceToBreak": 0, "CandyOuter": 0}
    circum = TILE_ACROSS / math.sqrt(3) * TILE_GAP
    for (i, j, x, z) in tiles:
        if (x, z) in shape_cells:
            tag, color, y = "CandyPiece", HONEY_SHAPE, -SINK_SHAPE
        elif any(math.hypot(x - sx, z - sz) <= near for (sx, sz) in shape_cells):
            tag, color, y = "CandyPieceToBreak", HONEY_RING, -SINK_RING
        else:
            tag, color, y = "CandyOuter", HONEY, 0.0
        counts[tag] += 1
        children.append(obj("Piece_%d_%d" % (i, j), [
            {"type": "MeshRenderer", "mesh": "meshes/candy_hex.txt", "color": color},
            {"type": "CandyPiece"}], tag=tag, layer="CandyPiece",
            position=r3((x, y, z)), scale=r3((circum, THICKNESS, circum))))
    print("  %s: %d shape, %d ring, %d outer pieces" % (shape, counts["CandyPiece"], counts["CandyPieceToBreak"],
                                                      counts["CandyOuter"]))
    return obj(shape, children=children)


def hex_mesh():
    """A hexagonal prism with flat normals: 6 top, 6 bottom and 4 per side face."""
    lines = ["# candy tile: hexagonal prism, circumradius 1, height 1, centred on the origin"]
    corners = [(math.cos(math.radians(30 + 60 * k)), math.sin(math.radians(30 + 60 * k))) for k in range(6)]
    verts, faces = [], []

    def v(p, n):
        verts.append("v %.5f %.5f %.5f %.5f %.5f %.5f" % (p[0], p[1], p[2], n[0], n[1], n[2]))
        return len(verts) - 1

    top = [v((cx, 0.5, cz), (0, 1, 0)) for (cx, cz) in corners]
    bottom = [v((cx, -0.5, cz), (0, -1, 0)) for (cx, cz) in corners]
    # Counter-clockwise seen from outside: from above, x right and z up the page is clockwise.
    faces.append("f " + " ".join(str(i) for i in reversed(top)))
    faces.append("f " + " ".join(str(i) for i in bottom))
    for k in range(6):
        (ax, az), (bx, bz) = corners[k], corners[(k + 1) % 6]
        nx, nz = (ax + bx) / 2, (az + bz) / 2
        ln = math.hypot(nx, nz)
        n = (nx / ln, 0, nz / ln)
        a0, a1 = v((ax, -0.5, az), n), v((ax, 0.5, az), n)
        b1, b0 = v((bx, 0.5, bz), n), v((bx, -0.5, bz), n)
        faces.append("f %d %d %d %d" % (a0, b0, b1, a1))
    return "\n".join(lines + verts + faces) + "\n"


# ------------------------------------------------------------------------------------------
# The box: tray, hood on a hinge at the back, the tap collider covering it all.

BOX_TINS = {"CandyBox": ("#B8322C", "#6E1E1B"), "CandyBoxTeal": ("#1F7A78", "#0F3F3E"),
            "CandyBoxPlum": ("#7A3A78", "#3E1C3D")}


def candy_box(tin, lining):
    w, h = BOX_W, TRAY_H
    trim = "#E7B84B"
    tray = [
        cube("Floor", (0, WALL / 2, 0), (w, WALL, w), lining, collider=True),
        cube("WallFront", (0, h / 2, -w / 2 + WALL / 2), (w, h, WALL), tin, collider=True),
        cube("WallBack", (0, h / 2, w / 2 - WALL / 2), (w, h, WALL), tin, collider=True),
        cube("WallLeft", (-w / 2 + WALL / 2, h / 2, 0), (WALL, h, w), tin, collider=True),
        cube("WallRight", (w / 2 - WALL / 2, h / 2, 0), (WALL, h, w), tin, collider=True),
        cube("TrimFront", (0, h, -w / 2 + WALL / 2), (w + 0.02, 0.03, WALL + 0.02), trim),
    ]
    # The hinge sits on the back edge turned half round, so the clip's lid turn (about x, towards
    # negative angles) swings the hood up and away from the player.
    hood = obj("Hood", children=[
        cube("Roof", (0, HOOD_H - WALL / 2, w / 2), (w, WALL, w), tin),
        cube("Front", (0, HOOD_H / 2, w - WALL / 2), (w, HOOD_H, WALL), tin),
        cube("Back", (0, HOOD_H / 2, WALL / 2), (w, HOOD_H, WALL), tin),
        cube("Left", (-w / 2 + WALL / 2, HOOD_H / 2, w / 2), (WALL, HOOD_H, w), tin),
        cube("Right", (w / 2 - WALL / 2, HOOD_H / 2, w / 2), (WALL, HOOD_H, w), tin),
        cube("Band", (0, HOOD_H * 0.55, w + 0.005), (w * 0.9, 0.07, 0.02), trim),
        cube("Seal", (0, HOOD_H + 0.005, w / 2), (0.5, 0.02, 0.5), trim),
        mesh("Knob", "sphere", (0, HOOD_H * 0.55, w + 0.03), (0.12, 0.12, 0.08), trim),
    ])
    hinge = obj("Hinge", [
        {"type": "Animator", "controller": "animation/controllers/props/box"},
        {"type": "AnimationEventController"}],
        [obj("Lid", children=[hood], oid="lid")],
        oid="hinge", position=[0, h, w / 2], rotation=[0, 180, 0])
    base = obj("CandyBase", oid="candyBase", position=[0, CANDY_Y, 0], rotation=[CANDY_TILT, 0, 0])
    return obj("CandyBox", [
        {"type": "BoxCollider", "center": [0, (h + HOOD_H) / 2, 0], "size": [w, h + HOOD_H, w]},
        {"type": "CandyBox", "anim": "#hinge", "animEvent": "#hinge", "top": "#lid", "box": "#candyBox",
         "CandyBase": "#candyBase"}], tray + [hinge, base], oid="candyBox")


# ------------------------------------------------------------------------------------------
# Levels

def look_euler(eye, at):
    dx, dy, dz = at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 2), round(yaw, 2), 0]


def placeholder(name, oid, eye, at):
    return obj(name, oid=oid, position=r3(eye), rotation=look_euler(eye, at))


def room(boxes):
    depth = (boxes - 1) * BOX_SPACING
    zc = depth / 2
    floor_c, wall_c, wood, wood_dark = "#4A3226", "#3A2A24", "#8A5A34", "#5E3B22"
    table_len = depth + BOX_W + 1.2
    legs = []
    for sx in (-1, 1):
        for sz in (-1, 1):
            legs.append(cube("Leg", (sx * 1.15, TABLE_Y / 2, zc + sz * (table_len / 2 - 0.15)),
                             (0.14, TABLE_Y - 0.06, 0.14), wood_dark))
    lamp_y = 4.1
    lamp = obj("Lamp", children=[
        mesh("Cord", "cylinder", (0, 1.4, 0), (0.03, 1.4, 0.03), "#1E1714"),
        mesh("Shade", "cylinder", (0, 0.0, 0), (1.3, 0.35, 1.3), "#2F5D4A"),
        mesh("ShadeRim", "cylinder", (0, -0.17, 0), (1.34, 0.03, 1.34), "#D9A441"),
        mesh("Bulb", "sphere", (0, -0.22, 0), (0.36, 0.36, 0.36), "#FFE6A8", material="materials/lamp_glow"),
        obj("LampLight", [{"type": "Light", "lightType": 1, "color": "#FFC98A", "intensity": 2.4, "range": 9}],
            position=[0, -0.5, 0]),
    ], position=[0, lamp_y, zc])
    shelf = obj("Shelf", children=[
        cube("Board", (0, 1.8, 0), (3.2, 0.08, 0.5), wood),
        cube("Board2", (0, 2.6, 0), (3.2, 0.08, 0.5), wood),
        mesh("Jar1", "cylinder", (-1.1, 2.06, 0), (0.3, 0.22, 0.3), "#E58A3A"),
        mesh("Jar2", "cylinder", (-0.5, 2.1, 0), (0.34, 0.26, 0.34), "#C2464C"),
        mesh("Jar3", "cylinder", (0.4, 2.86, 0), (0.3, 0.2, 0.3), "#6FA36B"),
        cube("Tin", (1.0, 1.98, 0), (0.5, 0.28, 0.34), "#B8322C"),
    ], position=[4.6, 0, zc + 1.0], rotation=[0, -90, 0])
    return [
        cube("RoomFloor", (0, -0.05, zc), (11, 0.1, 22), floor_c, collider=True),
        cube("Rug", (0, 0.005, zc), (4.2, 0.01, table_len + 2.4), "#7A2E2A"),
        cube("WallBack", (0, 3.8, zc + 10), (11, 7.6, 0.2), wall_c),
        cube("WallLeft", (-5.5, 3.8, zc), (0.2, 7.6, 22), wall_c),
        cube("WallRight", (5.5, 3.8, zc), (0.2, 7.6, 22), wall_c),
        cube("WallFront", (0, 3.8, zc - 10.5), (11, 7.6, 0.2), wall_c),
        cube("Ceiling", (0, 7.6, zc), (11, 0.2, 22), "#2A1F1B"),
        cube("Wainscot", (0, 0.6, zc + 9.85), (11, 1.2, 0.1), "#5B3B2A"),
        cube("TableTop", (0, TABLE_Y - 0.05, zc), (2.6, 0.1, table_len), wood, collider=True),
        cube("TableEdge", (0, TABLE_Y - 0.12, zc), (2.7, 0.06, table_len + 0.1), wood_dark),
        lamp, shelf,
    ] + legs


def level(number, shape, seconds, boxes):
    depth = (boxes - 1) * BOX_SPACING
    zc = depth / 2
    candy_y = TABLE_Y + CANDY_Y
    player_pos = (-1.6, 0, -0.6)
    executor_pos = (-2.6, 0, -0.5)  # behind the player, who faces the table
    tins = list(BOX_TINS)
    box_objs = [{"name": "Box%d" % i, "id": "box%d" % i, "template": "Props/" + tins[i % len(tins)],
                 "position": r3((0, TABLE_Y, i * BOX_SPACING))} for i in range(boxes)]
    # The choosing camera sees the whole row from the player's end, pitched between the
    # nearest and the farthest box.
    ch_eye = (0, 6.2, -4.6 + (0 if boxes <= 3 else 0.4))
    near_a = math.degrees(math.atan2(ch_eye[1] - TABLE_Y, 0 - ch_eye[2]))
    far_a = math.degrees(math.atan2(ch_eye[1] - TABLE_Y, depth - ch_eye[2]))
    choose = obj("CamChoose", oid="camChoose", position=r3(ch_eye), rotation=[round((near_a + far_a) / 2, 2), 0, 0])
    carve_eye = (0, candy_y + CARVE_HEIGHT, -3.8)
    carve = placeholder("CamCarve", "camCarve", carve_eye, (0, candy_y - 0.05, 0))
    cams = [
        placeholder("CamInit", "camInit", (-0.4, 3.1, -7.8), (-1.3, 1.0, 0.4)),
        choose,
        placeholder("CamFail", "camFail", (0.2, 2.4, -4.6), (-2.1, 1.0, -0.5)),
        placeholder("CamWin", "camWin", (1.3, 2.1, -3.7), (-1.6, 1.0, -0.6)),
        carve,
    ]
    # The pointing hand hangs 0.4 m above the piece it points at: the finger reaches down to it.
    hand = obj("TutHand", children=[obj("Glove", children=[
        mesh("Palm", "sphere", (0, -0.1, 0), (0.17, 0.17, 0.09), "#FFFFFF"),
        mesh("Knuckles", "sphere", (0.025, -0.16, 0.0), (0.14, 0.07, 0.08), "#F2F2F2"),
        mesh("Finger", "capsule", (-0.04, -0.27, 0), (0.05, 0.08, 0.05), "#FFFFFF"),
        mesh("Thumb", "capsule", (0.085, -0.1, 0), (0.045, 0.05, 0.045), "#FFFFFF", rotation=(0, 0, 40)),
        mesh("Cuff", "cylinder", (0, 0.0, 0), (0.17, 0.04, 0.1), "#FF5FA2"),
    ], rotation=[-20, 0, 0])], oid="tutHand", active=False)
    confetti = obj("Confetti", [{
        "type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 1.2,
        "startLifetime": [1.2, 2.0], "startSpeed": [3, 5.5], "startSize": [0.06, 0.12],
        "startColor": "#FFFFFF", "gravityModifier": 0.6, "rateOverTime": 0,
        "bursts": [{"time": 0, "count": 140}], "shape": 0, "radius": 0.5,
        "colorOverLifetime": [{"time": 0, "color": "#FFD84D"}, {"time": 0.5, "color": "#FF5FA2"},
                              {"time": 1, "color": "#4DA8FF"}]}], oid="confetti",
        position=r3((-1.6, 2.4, -0.6)))
    player = {"name": "Player", "id": "player", "template": "Characters/Player",
              "position": r3(player_pos), "rotation": [0, 90, 0],
              "components": [{"type": "PlonkoCharacter", "MoveMode": 0}]}
    executor = {"name": "Executor", "id": "executor", "template": "Characters/Opponent",
                "position": r3(executor_pos), "rotation": [0, 90, 0],
                # A creature body, so the executor never looks like the player.
                "components": [{"type": "PlonkoCharacter", "MoveMode": 0, "CharacterSkin": 9}]}
    hud = {"name": "HUD", "id": "hud", "template": "UI/HUD/CarveCandy",
           "components": [{"type": "UICarveCandy", "candyGame": "#level", "theGame": "#level"}]}
    game = {
        "type": "CandyCarve", "IsNewSeason": False, "GameType": 2, "GameTitle": "Candy Carving",
        "LevelName": "Candy Carving", "GameField": "#field", "bgm": "sounds/tension_loop.wav",
        "eConfetti": "#confetti", "ui": "#hud", "Bounds": [-5, -5, 5, zc + 9],
        "duration": seconds, "camInitPlaceholder": "#camInit",
        "listCandyTemplates": ["$Candies/" + shape],
        "camChoosePlaceholder": "#camChoose", "camFailPlaceholder": "#camFail", "camWinPlaceholder": "#camWin",
        "camCarvePlaceholder": "#camCarve", "listCandyBoxes": ["#box%d" % i for i in range(boxes)],
        "playerCharacter": "#player", "executor": "#executor", "uiCarveCandy": "#hud",
        "sfxCracks": ["sounds/crack.wav", "sounds/crack_2.wav", "sounds/crack_3.wav"],
        "sfxExecutorBite": "sounds/hit.wav", "sfxCrackFail": "sounds/crack_fail.wav", "tutHand": "#tutHand",
        "sfxLaughter": "sounds/laughter.wav",
    }
    field = obj("GameField", children=room(boxes) + box_objs + [player, executor, hand, confetti], oid="field")
    return obj("Level_%d" % number, [game], [field] + cams + [hud], oid="level")


LEVELS = [(2, "Circle", 35, 3), (4, "Star", 30, 3), (6, "Umbrella", 25, 4)]


# ------------------------------------------------------------------------------------------
# The scripted run of level 2 (tests/e2e/scripts/candy_carve.txt): the front box, then every
# ring piece round the circle, with a screenshot at each step. The taps are where the pieces
# show through the carving camera (40 degrees of vertical field, 1080x1920 reference screen).

def screen_point(world, eye, pitch_deg, fov_deg=40.0):
    t = math.radians(pitch_deg)
    d = [world[i] - eye[i] for i in range(3)]
    fwd = (0, -math.sin(t), math.cos(t))
    up = (0, math.cos(t), math.sin(t))
    xc, yc = d[0], sum(d[i] * up[i] for i in range(3))
    zc = sum(d[i] * fwd[i] for i in range(3))
    k = 960 / math.tan(math.radians(fov_deg / 2))
    return 540 + xc / zc * k, 960 - yc / zc * k


def candy_world(local):
    """A point of the candy in the front box (box 0 at the origin of the table) in world space."""
    a = math.radians(CANDY_TILT)
    x, y, z = local
    return (x, TABLE_Y + CANDY_Y + y * math.cos(a) - z * math.sin(a), y * math.sin(a) + z * math.cos(a))


def e2e_script():
    candy_y = TABLE_Y + CANDY_Y
    eye = (0, candy_y + CARVE_HEIGHT, -3.8)
    pitch = look_euler(eye, (0, candy_y - 0.05, 0))[0]
    inside = SHAPES["Circle"]
    tiles = hex_centres()
    shape_cells = [(x, z) for (_, _, x, z) in tiles if inside(x, z)]
    ring = [(x, z) for (_, _, x, z) in tiles if not inside(x, z) and
            any(math.hypot(x - sx, z - sz) <= TILE_ACROSS * 1.05 for (sx, sz) in shape_cells)]
    ring.sort(key=lambda p: math.atan2(p[0], p[1]))
    lines = ["# Level 2 (circle candy) carved to a win; written by tools/levels/make_candy.py.",
             "# Times in simulated seconds, taps in the 1080x1920 reference space; screenshots land in the",
             "# working directory.",
             "at 7.0 tap 540 1290", "at 7.5 tap 540 1470",
             "at 9.4 screenshot %scandy_intro.png" % "",
             "at 9.6 tap 540 1100",
             "at 10.4 screenshot %scandy_choose.png" % "",
             "at 10.5 tap 540 1400",
             "at 10.8 screenshot %scandy_opening.png" % "",
             "at 11.6 screenshot %scandy_carve.png" % ""]
    t = 11.8
    for k, (x, z) in enumerate(ring):
        sx, sy = screen_point(candy_world((x, THICKNESS / 2 - SINK_RING, z)), eye, pitch)
        lines.append("at %.2f tap %d %d" % (t, round(sx), round(sy)))
        if k == len(ring) // 2:
            lines.append("at %.2f screenshot %scandy_half.png" % (t + 0.1, ""))
        t += 0.2
    lines += ["at %.2f screenshot %scandy_done.png" % (t + 0.2, ""),
              "at %.2f screenshot %scandy_win.png" % (t + 2.0, ""),
              "at %.2f screenshot %scandy_result.png" % (t + 3.4, ""),
              "at %.2f quit" % (t + 3.6)]
    return "\n".join(lines) + "\n"


def write(path, data):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        if isinstance(data, str):
            f.write(data)
        else:
            json.dump(data, f, indent=1, ensure_ascii=False)
            f.write("\n")
    print("wrote", os.path.relpath(full, ROOT))


def main():
    write("meshes/candy_hex.txt", hex_mesh())
    write("materials/lamp_glow.json", {"shader": "unlit", "color": "#FFE6A8"})
    for shape in SHAPES:
        write("resources/Candies/%s.json" % shape, candy(shape))
    for name, (tin, lining) in BOX_TINS.items():
        write("resources/Props/%s.json" % name, candy_box(tin, lining))
    for (n, shape, seconds, boxes) in LEVELS:
        write("resources/StageLevel/Level_%d.json" % n, level(n, shape, seconds, boxes))
    script = os.path.join(ROOT, "tests", "e2e", "scripts", "candy_carve.txt")
    os.makedirs(os.path.dirname(script), exist_ok=True)
    with open(script, "w", encoding="utf-8") as f:
        f.write(e2e_script())
    print("wrote", os.path.relpath(script, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
