#!/usr/bin/env python3
"""Writes the character templates the mini-games place on their fields:

  assets/resources/Characters/Player.json      the player's character (indicator shown)
  assets/resources/Characters/Opponent.json    a computer opponent (same rig, indicator hidden)
  assets/resources/Characters/Onlooker.json    a bystander: body and shadow only, no collider
  assets/materials/character_*.json            the indicator, shield and ring materials
  assets/resources/Characters/OffscreenIndicator.json   the arrow at the screen edge
  assets/textures/characters/range_ring.png    the attack-range ring
  assets/textures/characters/offscreen_arrow.png

Each character has a PlonkoCharacter on its root; its body is made on first use from
Bodies/<CharacterSkin> (tools/bodies/gen_bodies.py), so none is listed here. The capsule mover
sits on the root (tag "Player", layer Character); the "HitBox" child is a trigger (tag
"HitBox", layer HitBox) that reports bombs and obstacles.
"""
import argparse
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shop"))
import make_templates as catalogue  # noqa: E402  (the item catalogue's tables)

KINDS = ["CameraMan", "CameraMan1", "CameraMan2", "CameraMan3", "CameraMan4", "CameraMan5", "CameraMan6",
         "KrovelHead1", "KrovelSpider1", "KrovelHead2", "KrovelSpider2"]
# Frames (30 per second) of each body's jump clip before take-off (its event 3 at 0.2 s) and in
# the air until the landing pose.
JUMP_START = [6] * 7 + [6] * 4
JUMP_AIR = [14] * 7 + [13] * 4
LAYER_CHARACTER = 14


def obj(name, position=(0, 0, 0), rotation=None, scale=None, components=None, children=None, id=None, tag=None,
        layer=None, active=True):
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if any(position):
        o["position"] = [round(float(x), 4) for x in position]
    if rotation and any(rotation):
        o["rotation"] = list(rotation)
    if scale is not None:
        o["scale"] = list(scale) if isinstance(scale, (list, tuple)) else [scale] * 3
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(shape, material=None, color=None):
    c = {"type": "MeshRenderer", "mesh": "builtin:" + shape, "castShadow": False}
    if material:
        c["material"] = "materials/" + material
    if color:
        c["color"] = color
    return c


def burst(name, id, color_from, color_to, count, speed, size, lifetime, gravity=0.0, shape="Sphere", radius=0.2,
          angle=25, position=(0, 0, 0), blend="Alpha"):
    return obj(name, position, id=id, components=[{
        "type": "ParticleSystem", "duration": 1, "loop": False, "playOnAwake": False,
        "startLifetime": list(lifetime), "startSpeed": list(speed), "startSize": list(size),
        "startColor": color_from,
        "colorOverLifetime": [{"time": 0, "color": color_from}, {"time": 1, "color": color_to}],
        "sizeOverLifetime": [{"time": 0, "value": 1}, {"time": 1, "value": 0.2}],
        "gravityModifier": gravity, "rateOverTime": 0, "bursts": [{"time": 0, "count": count}],
        "maxParticles": max(count * 2, 40), "shape": {"Sphere": 0, "Cone": 1, "Box": 2}[shape], "radius": radius,
        "angle": angle, "simulationSpace": 1, "blend": {"Alpha": 0, "Additive": 1}[blend]}])


def effects():
    return [
        # Killed: a red splash from the chest.
        burst("HitEffect", "ehit", "#E0202AFF", "#7A0A1000", 40, (2, 5), (0.08, 0.2), (0.4, 0.8), gravity=1.2,
              position=(0, 1.2, 0)),
        # Knocked by another character: a bright white-yellow pop.
        burst("PunchEffect", "epunch", "#FFF6C8FF", "#FFC14000", 18, (3, 6), (0.12, 0.25), (0.2, 0.35),
              position=(0, 1.2, 0.3), blend="Additive"),
        # A walk starts: a puff of dust at the feet.
        burst("StepDust", "estep", "#D8CDB8C0", "#D8CDB800", 10, (0.4, 1.2), (0.15, 0.35), (0.4, 0.7),
              shape="Cone", angle=70, radius=0.25, position=(0, 0.05, -0.1)),
        # The goal: confetti from the ground.
        burst("GroundConfetti", "econfetti", "#FF5DA2FF", "#4DD2FF00", 70, (5, 9), (0.1, 0.18), (1.2, 1.8),
              gravity=0.6, shape="Cone", angle=35, radius=0.4),
    ]


def indicator(active):
    """A bright downward diamond floating over the head."""
    return obj("Indicator", (0, 2.45, 0), id="indicator", active=active, children=[
        obj("Diamond", rotation=(45, 0, 45), scale=(0.26, 0.26, 0.26),
            components=[mesh("cube", "character_indicator")]),
        obj("Halo", (0, -0.32, 0), scale=(0.34, 0.02, 0.34), components=[mesh("cylinder", "character_indicator")]),
    ])


def character(name, char_type, with_indicator):
    root_id = name.lower()
    comps = [
        {"type": "CharacterController", "center": [0, 0.92, 0], "height": 1.84, "radius": 0.34,
         "slopeLimit": 50, "stepOffset": 0.3, "skinWidth": 0.04},
        {"type": "PlonkoCharacter", "Type": char_type, "MoveMode": 1, "MoveSpeed": 1, "moveSpeedScale": 3,
         "MoveSpeedScale": 3, "rotationSpeed": 9, "attackRange": 1, "hitBoxRadius": 2,
         "moveRadius": {"Min": 3, "Max": 6, "value": 3},
         "controller": "#" + root_id, "HitBox": "#hitbox", "Box": "#hitbox", "HitPoint": "#hitpoint",
         "CenterHitBox": "#hitbox", "vision": "#vision", "indicator": "#indicator", "shield": "#shield",
         "attackRangeCircle": "#ring", "weaponContainer": "#weapons",
         "osiTemplate": "$Characters/OffscreenIndicator",
         "eHit": "#ehit", "ePunchHit": "#epunch", "eStep": "#estep", "eGroundConfetti": "#econfetti",
         "sfxDie": "sounds/lose.wav", "sfxHit": "sounds/hit.wav",
         "jumpStartFrames": JUMP_START, "jumpOnAirFrames": JUMP_AIR, "jumpHeight": 1.2,
         # Eases in and out of the arc, a touch quicker off the ground than onto it.
         "jumpCurve": {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 1.4},
                                {"time": 1, "value": 1, "inTangent": 0.8, "outTangent": 0}]},
         "rayMask": 1 << LAYER_CHARACTER, "idleRange": {"Min": 0.2, "Max": 2, "value": 0.2}},
        {"type": "BlobShadow", "size": 0.95, "opacity": 0.45},
        # Headsets by catalogue id (the player wears the one chosen in the shop); the bodies
        # themselves are the character's own.
        {"type": "CharacterLiveAssetController", "headsetTemplates": catalogue.HEADSET_MODELS,
         "headsetColors": catalogue.HEADSET_TINTS},
    ]
    children = [
        obj("HitBox", (0, 0.92, 0), id="hitbox", tag="HitBox", layer="HitBox",
            components=[{"type": "CapsuleCollider", "isTrigger": True, "radius": 0.42, "height": 1.9},
                        {"type": "HitBox"}]),
        obj("Vision", (0, 1.15, 0.25), id="vision"),
        obj("HitPoint", (0, 1.3, 0.1), id="hitpoint"),
        obj("Weapons", id="weapons"),
        indicator(with_indicator),
        obj("Shield", (0, 0.95, 0), id="shield", active=False, scale=(2.1, 2.3, 2.1),
            components=[mesh("sphere", "character_shield")]),
        obj("RangeRing", (0, 0.04, 0), id="ring", active=False, rotation=(90, 0, 0), children=[
            obj("Ring", components=[{"type": "SpriteRenderer", "texture": "textures/characters/range_ring.png",
                                     "color": "#FFE14DE0" if char_type == 0 else "#FF5A5AE0", "size": [2, 2]}])]),
    ] + effects()
    return obj(name, id=root_id, tag="Player", layer="Character", components=comps, children=children)


def onlooker():
    return obj("Onlooker", id="onlooker", components=[
        {"type": "PlonkoCharacter", "Type": 1, "MoveMode": 0, "HitPoint": "#hitpoint", "showBodyOnStart": True,
         "jumpStartFrames": JUMP_START, "jumpOnAirFrames": JUMP_AIR, "jumpHeight": 1.2,
         "eGroundConfetti": "#econfetti"},
        {"type": "BlobShadow", "size": 0.95, "opacity": 0.4},
    ], children=[obj("HitPoint", (0, 1.3, 0.1), id="hitpoint"), effects()[3]])


MATERIALS = {
    "character_indicator": {"shader": "unlit", "color": [1.0, 0.86, 0.18, 1.0]},
    "character_shield": {"shader": "lit", "mode": "transparent", "color": [0.45, 0.85, 1.0, 0.32]},
}


def png(path, w, h, pixel):
    rows = b""
    for y in range(h):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(w))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    write_bytes(path, data)


def ring_pixel(size):
    def px(x, y):
        c = (size - 1) / 2
        r = math.hypot(x - c, y - c) / c  # 0 centre .. 1 edge
        edge = max(0.0, 1 - abs(r - 0.93) / 0.05)  # the bright rim
        fill = 0.18 if r < 0.9 else 0.0            # a faint disc inside
        a = min(1.0, max(edge, fill)) if r <= 1 else 0.0
        return (255, 255, 255, int(round(a * 255)))
    return px


def arrow_pixel(size):
    """An arrow head pointing up with a notched base, white (the image tints it)."""
    def px(x, y):
        u = (x + 0.5) / size * 2 - 1    # -1 left .. 1 right
        v = 1 - (y + 0.5) / size * 2    # 1 top .. -1 bottom
        sides = (0.9 - v) * 0.8 / 1.5 - abs(u)             # inside both slanted edges
        base = v - (-0.6 + 0.45 * max(0.0, 1 - abs(u) / 0.8))  # above the notched base
        a = max(0.0, min(1.0, min(sides, base) * size / 4 + 0.5))
        return (255, 255, 255, int(round(a * 255)))
    return px


def offscreen_indicator():
    return obj("OffscreenIndicator", components=[
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
         "sizeDelta": [110, 110]},
        {"type": "OffscreenIndicator", "margin": 70},
    ], children=[obj("Arrow", components=[
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "sprite": "textures/characters/offscreen_arrow.png", "color": "#FFD21FFF",
         "raycastTarget": False}])])


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_json(path, data):
    write_bytes(path, (json.dumps(data, indent=1) + "\n").encode())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    args = ap.parse_args()
    out = {
        "resources/Characters/Player.json": character("Player", 0, True),
        "resources/Characters/Opponent.json": character("Opponent", 1, False),
        "resources/Characters/Onlooker.json": onlooker(),
        "resources/Characters/OffscreenIndicator.json": offscreen_indicator(),
    }
    for name, m in MATERIALS.items():
        out["materials/%s.json" % name] = m
    for rel, data in out.items():
        write_json(os.path.join(args.assets, rel), data)
    png(os.path.join(args.assets, "textures", "characters", "range_ring.png"), 128, 128, ring_pixel(128))
    png(os.path.join(args.assets, "textures", "characters", "offscreen_arrow.png"), 64, 64, arrow_pixel(64))
    print("wrote %d files under %s" % (len(out) + 2, args.assets))
    return 0


if __name__ == "__main__":
    sys.exit(main())
