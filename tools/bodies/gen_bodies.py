#!/usr/bin/env python3
"""Builds the character bodies, their clips and their controllers from primitives.

Writes (relative to --assets, default: the repository's assets/ folder):
  resources/Bodies/<Kind>.json            body templates (meshes, bones, ragdoll, animator)
  resources/Bodies/Headsets/<Name>.json   things to wear on a body's Hat slot
  animation/clips/<rig>/<state>.json      keyframe clips per rig (humanoid, head, spider, props)
  animation/controllers/<name>.json       state machines per body kind and per prop

Every humanoid shares one skeleton, so one set of clips drives them all; the silhouettes differ
by their meshes. Bone rotations rest at zero, so a clip's Euler keys are the bend from rest.

  python3 tools/bodies/gen_bodies.py                 # the shipped look
  python3 tools/bodies/gen_bodies.py --scheme dusk   # the same bodies in another palette
  python3 tools/bodies/gen_bodies.py --list-schemes

The state names and event codes mirror platform/animation/character_states.h (a test checks
the generated controllers against it).
"""
import argparse
import json
import math
import os
import sys

# ---------------------------------------------------------------------------------------------
# Names (mirror of platform/animation/character_states.h)

BASE_STATES = ["idle", "run", "victory", "die", "turnback", "turnforward", "scare", "attack", "jump", "finishoff"]
VARIANTS = [2, 2, 2, 2, 1, 1, 2, 2, 1, 1]
EV_BLOW, EV_TURNBACK, EV_TURNFORWARD, EV_JUMP, EV_DIE, EV_FINISHOFF, EV_ATTACK_DONE = range(7)
GUARD_SHOT = 0
BR_BLOW, BR_IDLE, BR_THROW, BR_ATTACK_DONE, BR_ROLL_DONE, BR_TUG, BR_PAPER, BR_SLAP = 1, 2, 3, 4, 5, 10, 20, 25
LID_OPEN = 0

# ---------------------------------------------------------------------------------------------
# Palettes. Each scheme maps a body kind to its colour roles; a role missing from a scheme falls
# back to the default scheme.

SCHEMES = {
    "default": {
        "CameraMan":  {"skin": "#FFD2A6", "top": "#FFC83D", "bottom": "#3D7BFF", "shoe": "#2B2B3A", "hat": "#FF4D4D", "accent": "#FFFFFF"},
        "CameraMan1": {"skin": "#C98B5B", "top": "#5EE6B0", "bottom": "#F4F4F8", "shoe": "#3A3A4A", "hat": "#FF7AC8", "accent": "#2E2E38"},
        "CameraMan2": {"skin": "#FFE0C2", "top": "#FF8A2B", "bottom": "#4A4E5C", "shoe": "#1F1F28", "hat": "#1FB5B0", "accent": "#FFF3D6"},
        "CameraMan3": {"skin": "#8D5A3B", "top": "#9B5CFF", "bottom": "#2C2350", "shoe": "#121218", "hat": "#1C1C24", "accent": "#FFD84D"},
        "CameraMan4": {"skin": "#FFCFB0", "top": "#FF6F6F", "bottom": "#FFB3B3", "shoe": "#FFFFFF", "hat": "#5A3A26", "accent": "#FFE66B"},
        "CameraMan5": {"skin": "#F2B98C", "top": "#FFFFFF", "bottom": "#4FC3FF", "shoe": "#FF5A36", "hat": "#FFDD33", "accent": "#FF3B6B"},
        "CameraMan6": {"skin": "#E9A677", "top": "#58B947", "bottom": "#8A6A3E", "shoe": "#3B2A1A", "hat": "#C9E86B", "accent": "#E8742B"},
        "KrovelHead1":   {"body": "#A6E22E", "head": "#C8F25A", "eye": "#FFFFFF", "pupil": "#1E1E26", "accent": "#FF5FA2"},
        "KrovelSpider1": {"body": "#E040FB", "head": "#F48FFF", "eye": "#FFFFFF", "pupil": "#1E1E26", "accent": "#3B1A4A"},
        "KrovelHead2":   {"body": "#FF7043", "head": "#FFA36C", "eye": "#FFF7D6", "pupil": "#2A1410", "accent": "#FFE14D"},
        "KrovelSpider2": {"body": "#14B8A6", "head": "#5EEAD4", "eye": "#FFFFFF", "pupil": "#0B2B28", "accent": "#FDE047"},
        "Doll":   {"skin": "#FFE3CC", "top": "#7FE0C4", "bottom": "#B69CFF", "shoe": "#6B4FCF", "hat": "#E86A92", "accent": "#FFD23F"},
        "Guard":  {"skin": "#E8B48A", "top": "#23395B", "bottom": "#1B2A44", "shoe": "#0E1422", "hat": "#F2F4F8", "accent": "#FFB400"},
        "Seeker": {"skin": "#F5C9A0", "top": "#FF5A5F", "bottom": "#2F3A56", "shoe": "#FFFFFF", "hat": "#2EC4B6", "accent": "#FFE156"},
        "Brawler": {"skin": "#D99A6C", "top": "#3DDC97", "bottom": "#2B2D42", "shoe": "#EF233C", "hat": "#FFFFFF", "accent": "#FFFFFF"},
        "Headsets": {"Headphones": "#FF4D8D", "Crown": "#FFD23F", "Propeller": "#3D7BFF", "Bunny": "#FFFFFF"},
    },
    # Evening colours: the same bodies for a night-time level or a seasonal skin set.
    "dusk": {
        "CameraMan":  {"top": "#E0A800", "bottom": "#24408F", "hat": "#B8322E"},
        "CameraMan1": {"top": "#2FA37A", "bottom": "#B9B9C6", "hat": "#B5407F"},
        "CameraMan2": {"top": "#C45E12", "bottom": "#2E313B", "hat": "#10807C"},
        "CameraMan3": {"top": "#6634B8", "bottom": "#1A1533"},
        "CameraMan4": {"top": "#B84545", "bottom": "#C97D7D"},
        "CameraMan5": {"top": "#C8C8D8", "bottom": "#2C8FC2"},
        "CameraMan6": {"top": "#3C8431", "bottom": "#5E4828"},
        "KrovelHead1":   {"body": "#6E9E15", "head": "#8EB83A"},
        "KrovelSpider1": {"body": "#9C27B0", "head": "#B764C8"},
        "KrovelHead2":   {"body": "#C24E2C", "head": "#CC7A4E"},
        "KrovelSpider2": {"body": "#0E7C71", "head": "#3DB3A1"},
        "Doll":   {"bottom": "#7D66C2", "top": "#E0D4BA"},
        "Guard":  {"top": "#162540"},
        "Seeker": {"top": "#C23F43"},
        "Brawler": {"top": "#249466"},
    },
}


def palette(scheme, kind):
    base = dict(SCHEMES["default"][kind])
    base.update(SCHEMES.get(scheme, {}).get(kind, {}))
    return base


# ---------------------------------------------------------------------------------------------
# Scene-object helpers. Primitive meshes are unit sized (capsule and cylinder 1 wide, 2 tall).

def r3(v):
    return [round(float(x), 4) for x in v]


def obj(name, position=(0, 0, 0), rotation=None, scale=None, components=None, children=None, id=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if any(position):
        o["position"] = r3(position)
    if rotation and any(rotation):
        o["rotation"] = r3(rotation)
    if scale and tuple(scale) != (1, 1, 1):
        o["scale"] = r3(scale)
    if components:
        o["components"] = components
    o["children"] = children or []
    if not o["children"]:
        del o["children"]
    return o


def shape(name, mesh, color, position=(0, 0, 0), size=(1, 1, 1), rotation=None):
    """A mesh-only child: bones stay unscaled, the look lives in these."""
    return obj(name, position, rotation, size,
               [{"type": "MeshRenderer", "mesh": "builtin:" + mesh, "color": color, "castShadow": True}])


def ragdoll_part(kind, mass, collider, joint_to=None, axis=(1, 0, 0), twist=(-20, 60), swing=(30, 30)):
    comps = [{"type": "Rigidbody", "mass": mass, "isKinematic": True, "useGravity": True, "drag": 0.05,
              "angularDrag": 0.3}]
    comps.append(collider)
    if joint_to:
        comps.append({"type": "CharacterJoint", "connectedBody": "#" + joint_to, "anchor": [0, 0, 0],
                      "axis": r3(axis), "lowTwistLimit": twist[0], "highTwistLimit": twist[1],
                      "swing1Limit": swing[0], "swing2Limit": swing[1]})
    return comps


def box(center, size):
    return {"type": "BoxCollider", "center": r3(center), "size": r3(size), "isTrigger": False}


def sphere(center, radius):
    return {"type": "SphereCollider", "center": r3(center), "radius": radius}


def capsule(center, radius, height, direction=1):
    return {"type": "CapsuleCollider", "center": r3(center), "radius": radius, "height": height,
            "direction": direction}


# ---------------------------------------------------------------------------------------------
# Humanoid skeleton (shared by every humanoid body and its clips)

HIPS_Y = 0.95
H = {
    "Hips": "Hips",
    "Spine": "Hips/Spine",
    "Chest": "Hips/Spine/Chest",
    "Head": "Hips/Spine/Chest/Head",
    "ArmL": "Hips/Spine/Chest/ArmL",
    "ForearmL": "Hips/Spine/Chest/ArmL/ForearmL",
    "ArmR": "Hips/Spine/Chest/ArmR",
    "ForearmR": "Hips/Spine/Chest/ArmR/ForearmR",
    "LegL": "Hips/LegL",
    "ShinL": "Hips/LegL/ShinL",
    "LegR": "Hips/LegR",
    "ShinR": "Hips/LegR/ShinR",
}

# Head and hat styles per humanoid kind: (head mesh, head size, hat, extra, build)
HUMANOID_STYLE = {
    "CameraMan":  ("sphere", (0.42, 0.42, 0.42), "cap", None, "regular"),
    "CameraMan1": ("cube", (0.38, 0.36, 0.36), None, "headphones", "regular"),
    "CameraMan2": ("sphere", (0.44, 0.40, 0.42), "beanie", "scarf", "stocky"),
    "CameraMan3": ("capsule", (0.34, 0.24, 0.34), "tophat", None, "slim"),
    "CameraMan4": ("sphere", (0.42, 0.42, 0.42), "buns", "skirt", "regular"),
    "CameraMan5": ("sphere", (0.40, 0.40, 0.40), "antenna", "overalls", "regular"),
    "CameraMan6": ("cube", (0.42, 0.38, 0.40), "bucket", "backpack", "stocky"),
    "Guard":  ("sphere", (0.40, 0.40, 0.40), "helmet", "belt", "stocky"),
    "Seeker": ("sphere", (0.40, 0.40, 0.40), "headlamp", "hood", "slim"),
    "Brawler": ("sphere", (0.42, 0.42, 0.42), "band", "number", "stocky"),
    "Doll":   ("sphere", (0.50, 0.48, 0.48), "puffs", "dress", "slim"),
}


def face(c, head_size, mesh):
    hx, hy, hz = head_size
    front = hz / 2 - 0.01
    eye = 0.07 if mesh != "cube" else 0.06
    return [
        shape("EyeL", "sphere", "#FFFFFF", (-hx * 0.22, hy * 0.08, front), (eye, eye, 0.03)),
        shape("EyeR", "sphere", "#FFFFFF", (hx * 0.22, hy * 0.08, front), (eye, eye, 0.03)),
        shape("PupilL", "sphere", "#1E1E26", (-hx * 0.22, hy * 0.07, front + 0.012), (eye * 0.5, eye * 0.55, 0.02)),
        shape("PupilR", "sphere", "#1E1E26", (hx * 0.22, hy * 0.07, front + 0.012), (eye * 0.5, eye * 0.55, 0.02)),
        shape("Mouth", "cube", "#B23A48", (0, -hy * 0.2, front), (hx * 0.25, 0.025, 0.02)),
        shape("CheekL", "sphere", "#FF9AA2", (-hx * 0.3, -hy * 0.1, front - 0.01), (0.07, 0.04, 0.02)),
        shape("CheekR", "sphere", "#FF9AA2", (hx * 0.3, -hy * 0.1, front - 0.01), (0.07, 0.04, 0.02)),
    ]


def hat(kind, c):
    """Meshes worn on the Hat slot (at the crown of the head)."""
    h = c["hat"]
    a = c["accent"]
    if kind == "cap":
        return [shape("Crown", "sphere", h, (0, -0.02, 0), (0.44, 0.2, 0.44)),
                shape("Brim", "cube", h, (0, -0.06, 0.2), (0.3, 0.03, 0.2))]
    if kind == "beanie":
        return [shape("Crown", "sphere", h, (0, -0.03, 0), (0.46, 0.26, 0.46)),
                shape("Pompom", "sphere", a, (0, 0.11, 0), (0.12, 0.12, 0.12))]
    if kind == "tophat":
        return [shape("Brim", "cylinder", h, (0, 0, 0), (0.44, 0.015, 0.44)),
                shape("Crown", "cylinder", h, (0, 0.14, 0), (0.28, 0.14, 0.28)),
                shape("Band", "cylinder", a, (0, 0.05, 0), (0.29, 0.03, 0.29))]
    if kind == "buns":
        return [shape("Hair", "sphere", h, (0, -0.1, -0.02), (0.45, 0.3, 0.45)),
                shape("BunL", "sphere", h, (-0.19, -0.02, 0), (0.16, 0.16, 0.16)),
                shape("BunR", "sphere", h, (0.19, -0.02, 0), (0.16, 0.16, 0.16))]
    if kind == "antenna":
        return [shape("Stalk", "cylinder", a, (0, 0.08, 0), (0.025, 0.08, 0.025)),
                shape("Ball", "sphere", h, (0, 0.18, 0), (0.09, 0.09, 0.09))]
    if kind == "bucket":
        return [shape("Crown", "cylinder", h, (0, 0.03, 0), (0.4, 0.08, 0.4)),
                shape("Brim", "cylinder", h, (0, -0.04, 0), (0.56, 0.015, 0.56))]
    if kind == "helmet":
        return [shape("Shell", "sphere", h, (0, -0.1, -0.01), (0.46, 0.4, 0.46)),
                shape("Visor", "cube", "#1B2030", (0, -0.17, 0.19), (0.34, 0.1, 0.06)),
                shape("Stripe", "cube", a, (0, 0.05, 0), (0.06, 0.08, 0.44))]
    if kind == "headlamp":
        return [shape("Strap", "cylinder", h, (0, -0.14, 0), (0.43, 0.03, 0.43)),
                shape("Lamp", "cylinder", a, (0, -0.14, 0.22), (0.09, 0.03, 0.09), (90, 0, 0))]
    if kind == "band":
        return [shape("Band", "cylinder", h, (0, -0.1, 0), (0.44, 0.035, 0.44)),
                shape("Knot", "cube", h, (0, -0.1, -0.23), (0.08, 0.08, 0.06))]
    if kind == "puffs":
        return [shape("Hair", "sphere", h, (0, -0.13, -0.04), (0.54, 0.46, 0.52)),
                shape("PuffL", "sphere", h, (-0.2, 0.06, -0.02), (0.26, 0.26, 0.26)),
                shape("PuffR", "sphere", h, (0.2, 0.06, -0.02), (0.26, 0.26, 0.26)),
                shape("Flower", "sphere", a, (0.12, -0.02, 0.2), (0.1, 0.1, 0.05)),
                shape("FlowerHeart", "sphere", "#FFFFFF", (0.12, -0.02, 0.225), (0.04, 0.04, 0.02))]
    return []


def humanoid(kind, c, scale=1.0):
    head_mesh, head_size, hat_kind, extra, build = HUMANOID_STYLE[kind]
    wide = {"regular": 1.0, "stocky": 1.18, "slim": 0.86}[build]
    hx, hy, hz = head_size
    skin, top, bottom, shoe = c["skin"], c["top"], c["bottom"], c["shoe"]

    def limb(name, color, length, width, extra_children=None):
        # A little longer than the bone so elbows and knees show no gap when bent.
        reach = length + 0.06
        return [shape(name + "Mesh", "capsule", color, (0, -length / 2, 0), (width, reach / 2, width))] + (extra_children or [])

    # Hat slot: empty bone at the crown; headsets and hats go here.
    hat_slot = obj("Hat", (0, hy * 0.5 + 0.1, 0), children=hat(hat_kind, c))
    head_children = [shape("HeadMesh", head_mesh, skin, (0, 0.1, 0), head_size)]
    head_children += [dict(f, position=r3([f.get("position", [0, 0, 0])[0], f.get("position", [0, 0, 0])[1] + 0.1,
                                           f.get("position", [0, 0, 0])[2]])) for f in face(c, head_size, head_mesh)]
    if extra == "headphones":
        head_children += [shape("Band", "cube", c["hat"], (0, 0.1 + hy * 0.5 + 0.01, 0), (hx + 0.08, 0.04, 0.06)),
                          shape("CupL", "cylinder", c["hat"], (-hx / 2 - 0.03, 0.1, 0), (0.14, 0.04, 0.14), (0, 0, 90)),
                          shape("CupR", "cylinder", c["hat"], (hx / 2 + 0.03, 0.1, 0), (0.14, 0.04, 0.14), (0, 0, 90))]
    head_children.append(hat_slot)
    head = obj("Head", (0, 0.3, 0), id="head",
               components=ragdoll_part("head", 1.5, sphere((0, 0.1, 0), max(hx, hy) * 0.5), "chest",
                                       axis=(1, 0, 0), twist=(-30, 30), swing=(40, 40)),
               children=head_children)

    chest_w = 0.46 * wide
    chest_children = [shape("ChestMesh", "cube", top, (0, 0.08, 0), (chest_w, 0.34, 0.26 * wide)),
                      obj("HitPoint", (0, 0.08, 0.16))]
    if extra == "scarf":
        chest_children.append(shape("Scarf", "cylinder", c["accent"], (0, 0.27, 0), (0.34, 0.04, 0.3)))
    if extra == "backpack":
        chest_children.append(shape("Backpack", "cube", c["accent"], (0, 0.05, -0.2), (0.34, 0.36, 0.16)))
    if extra == "overalls":
        chest_children += [shape("Bib", "cube", bottom, (0, 0.02, 0.135), (0.3, 0.22, 0.02)),
                           shape("StrapL", "cube", bottom, (-0.13, 0.17, 0.135), (0.05, 0.14, 0.02)),
                           shape("StrapR", "cube", bottom, (0.13, 0.17, 0.135), (0.05, 0.14, 0.02))]
    if extra == "belt":
        chest_children.append(shape("Badge", "cube", c["accent"], (-0.12, 0.15, 0.135), (0.07, 0.08, 0.02)))
    if extra == "hood":
        chest_children.append(shape("Hood", "sphere", top, (0, 0.27, -0.12), (0.36, 0.2, 0.2)))
    if extra == "number":
        chest_children += [shape("Patch", "cube", c["accent"], (0, 0.1, 0.135), (0.18, 0.18, 0.02)),
                           obj("NumberAnchor", (0, 0.1, 0.15))]

    arm_x = chest_w / 2 + 0.06
    forearm_l = obj("ForearmL", (0, -0.3, 0), id="forearmL",
                    components=ragdoll_part("forearmL", 0.5, capsule((0, -0.13, 0), 0.06, 0.3), "armL",
                                            axis=(1, 0, 0), twist=(-110, 0), swing=(10, 10)),
                    children=limb("ForearmL", skin, 0.24, 0.11,
                                  [obj("HandL", (0, -0.26, 0), children=[shape("FistL", "sphere", skin, (0, 0, 0), (0.12, 0.12, 0.12))])]))
    forearm_r = obj("ForearmR", (0, -0.3, 0), id="forearmR",
                    components=ragdoll_part("forearmR", 0.5, capsule((0, -0.13, 0), 0.06, 0.3), "armR",
                                            axis=(1, 0, 0), twist=(-110, 0), swing=(10, 10)),
                    children=limb("ForearmR", skin, 0.24, 0.11,
                                  [obj("Hand", (0, -0.26, 0), children=[shape("FistR", "sphere", skin, (0, 0, 0), (0.12, 0.12, 0.12))])]))
    arm_l = obj("ArmL", (-arm_x, 0.2, 0), id="armL",
                components=ragdoll_part("armL", 0.6, capsule((0, -0.14, 0), 0.07, 0.32), "chest",
                                        axis=(0, 0, 1), twist=(-80, 80), swing=(60, 40)),
                children=limb("ArmL", top, 0.26, 0.13 * wide) + [forearm_l])
    arm_r = obj("ArmR", (arm_x, 0.2, 0), id="armR",
                components=ragdoll_part("armR", 0.6, capsule((0, -0.14, 0), 0.07, 0.32), "chest",
                                        axis=(0, 0, 1), twist=(-80, 80), swing=(60, 40)),
                children=limb("ArmR", top, 0.26, 0.13 * wide) + [forearm_r])
    chest = obj("Chest", (0, 0.22, 0), id="chest",
                components=ragdoll_part("chest", 3.0, box((0, 0.08, 0), (chest_w, 0.34, 0.26)), "hips",
                                        axis=(1, 0, 0), twist=(-15, 30), swing=(15, 15)),
                children=chest_children + [head, arm_l, arm_r])
    spine = obj("Spine", (0, 0.12, 0), children=[shape("Belly", "cube", top, (0, -0.02, 0), (chest_w * 0.92, 0.2, 0.22 * wide)), chest])

    def leg(side, sx):
        foot = obj("Foot" + side, (0, -0.4, 0), children=[shape("Shoe" + side, "cube", shoe, (0, -0.02, 0.05), (0.14, 0.08, 0.24))])
        shin = obj("Shin" + side, (0, -0.42, 0), id="shin" + side,
                   components=ragdoll_part("shin" + side, 1.0, capsule((0, -0.2, 0), 0.07, 0.4), "leg" + side,
                                           axis=(1, 0, 0), twist=(0, 120), swing=(5, 5)),
                   children=limb("Shin" + side, bottom if extra not in ("skirt", "dress") else skin, 0.38, 0.13) + [foot])
        return obj("Leg" + side, (sx * 0.11 * wide, -0.05, 0), id="leg" + side,
                   components=ragdoll_part("leg" + side, 1.2, capsule((0, -0.2, 0), 0.08, 0.42), "hips",
                                           axis=(1, 0, 0), twist=(-90, 30), swing=(30, 10)),
                   children=limb("Leg" + side, bottom, 0.4, 0.16 * wide) + [shin])

    # Pelvis and belly overlap: different depths keep their faces from fighting in the depth buffer.
    hips_children = [shape("Pelvis", "cube", bottom, (0, 0, 0), (chest_w * 0.88, 0.16, 0.25 * wide))]
    if extra == "skirt":
        hips_children.append(shape("Skirt", "cylinder", c["bottom"], (0, -0.1, 0), (0.52, 0.13, 0.42)))
    if extra == "dress":
        hips_children.append(shape("Dress", "cylinder", c["bottom"], (0, -0.12, 0), (0.6, 0.2, 0.5)))
        hips_children.append(shape("Hem", "cylinder", c["accent"], (0, -0.31, 0), (0.62, 0.02, 0.52)))
    if extra == "belt":
        hips_children.append(shape("Belt", "cube", "#111111", (0, 0.07, 0), (chest_w * 0.95, 0.05, 0.26 * wide)))
    hips = obj("Hips", (0, HIPS_Y, 0), id="hips",
               components=ragdoll_part("hips", 3.0, box((0, 0, 0), (chest_w * 0.9, 0.2, 0.26))),
               children=hips_children + [spine, leg("L", -1), leg("R", 1)])
    return hips


# ---------------------------------------------------------------------------------------------
# Creature rigs

HEAD_RIG = {"Body": "Body", "Head": "Body/Head", "ArmL": "Body/ArmL", "ArmR": "Body/ArmR",
            "LegL": "Body/LegL", "LegR": "Body/LegR"}
HEAD_BODY_Y = 0.45


def head_creature(kind, c):
    boxy = kind == "KrovelHead2"
    head_mesh = "cube" if boxy else "sphere"
    hs = (0.95, 0.85, 0.9) if boxy else (1.1, 1.05, 1.05)
    front = hs[2] / 2 - 0.02
    head_children = [shape("HeadMesh", head_mesh, c["head"], (0, 0.35, 0), hs)]
    if boxy:
        head_children += [shape("EyeL", "sphere", c["eye"], (-0.2, 0.45, front), (0.22, 0.22, 0.08)),
                          shape("EyeR", "sphere", c["eye"], (0.2, 0.45, front), (0.22, 0.22, 0.08)),
                          shape("PupilL", "sphere", c["pupil"], (-0.2, 0.44, front + 0.03), (0.1, 0.12, 0.05)),
                          shape("PupilR", "sphere", c["pupil"], (0.2, 0.44, front + 0.03), (0.1, 0.12, 0.05)),
                          shape("HornL", "capsule", c["accent"], (-0.32, 0.86, 0), (0.1, 0.12, 0.1), (0, 0, 20)),
                          shape("HornR", "capsule", c["accent"], (0.32, 0.86, 0), (0.1, 0.12, 0.1), (0, 0, -20)),
                          shape("Grin", "cube", c["pupil"], (0, 0.15, front + 0.012), (0.5, 0.06, 0.04))]
    else:
        head_children += [shape("EyeL", "sphere", c["eye"], (-0.2, 0.5, front - 0.02), (0.26, 0.3, 0.1)),
                          shape("EyeR", "sphere", c["eye"], (0.2, 0.5, front - 0.02), (0.26, 0.3, 0.1)),
                          shape("PupilL", "sphere", c["pupil"], (-0.18, 0.47, front + 0.02), (0.12, 0.14, 0.05)),
                          shape("PupilR", "sphere", c["pupil"], (0.18, 0.47, front + 0.02), (0.12, 0.14, 0.05)),
                          shape("Grin", "cube", c["pupil"], (0, 0.2, front - 0.03), (0.34, 0.05, 0.05)),
                          shape("Tongue", "sphere", c["accent"], (0.06, 0.16, front - 0.02), (0.1, 0.08, 0.05)),
                          shape("Sprout", "capsule", c["accent"], (0, 0.95, 0), (0.06, 0.1, 0.06)),
                          shape("Leaf", "sphere", c["body"], (0.08, 1.05, 0), (0.16, 0.05, 0.1))]
    head_children.append(obj("Hat", (0, 0.35 + hs[1] / 2, 0)))
    head = obj("Head", (0, 0.18, 0), id="head",
               components=ragdoll_part("head", 2.0, sphere((0, 0.35, 0), hs[1] / 2), "body",
                                       twist=(-20, 20), swing=(20, 20)),
               children=head_children)

    def arm(side, sx):
        kids = [shape("Arm" + side + "Mesh", "capsule", c["body"], (0, -0.12, 0), (0.12, 0.12, 0.12))]
        if side == "R":
            kids.append(obj("Hand", (0, -0.24, 0)))
        return obj("Arm" + side, (sx * 0.33, 0.08, 0), (0, 0, sx * 25), id="arm" + side,
                   components=ragdoll_part("arm" + side, 0.3, capsule((0, -0.12, 0), 0.06, 0.24), "body",
                                           axis=(0, 0, 1), twist=(-60, 60), swing=(40, 40)),
                   children=kids)

    def leg(side, sx):
        return obj("Leg" + side, (sx * 0.16, -0.18, 0), id="leg" + side,
                   components=ragdoll_part("leg" + side, 0.4, capsule((0, -0.1, 0), 0.07, 0.24), "body",
                                           twist=(-60, 40), swing=(20, 10)),
                   children=[shape("Leg" + side + "Mesh", "capsule", c["body"], (0, -0.1, 0), (0.14, 0.1, 0.14)),
                             shape("Foot" + side, "sphere", c["accent"], (0, -0.22, 0.05), (0.18, 0.1, 0.24))])

    body = obj("Body", (0, HEAD_BODY_Y, 0), id="body",
               components=ragdoll_part("body", 2.0, sphere((0, 0, 0), 0.32)),
               children=[shape("BodyMesh", "sphere", c["body"], (0, 0, 0), (0.6, 0.55, 0.55)),
                         obj("HitPoint", (0, 0.05, 0.3)), head, arm("L", -1), arm("R", 1), leg("L", -1), leg("R", 1)])
    return body


SPIDER_BODY_Y = 0.62
SPIDER_MOUNTS = [40, 90, 140, -40, -90, -140]  # yaw of each leg, clockwise from forward
SPIDER_A = [0, 4, 2]  # the tripods that step together
SPIDER_B = [3, 1, 5]


def spider_path(i, bone="Leg"):
    p = "Body/Mount%d/Leg%d" % (i, i)
    return p + "/Shin%d" % i if bone == "Shin" else p


def spider_creature(kind, c):
    striped = kind == "KrovelSpider2"
    legs = []
    for i, yaw in enumerate(SPIDER_MOUNTS):
        shin_kids = [shape("Shin%dMesh" % i, "capsule", c["body"], (0, -0.3, 0.08), (0.09, 0.32, 0.09), (-15, 0, 0)),
                     shape("Tip%d" % i, "sphere", c["accent"], (0, -0.62, 0.16), (0.11, 0.11, 0.11))]
        if i == 0:
            shin_kids.append(obj("Hand", (0, -0.6, 0.16)))
        shin = obj("Shin%d" % i, (0, 0.16, 0.5), children=shin_kids)
        leg_ = obj("Leg%d" % i, id="leg%d" % i,
                   components=ragdoll_part("leg%d" % i, 0.3, capsule((0, 0.08, 0.25), 0.06, 0.55, 2), "body",
                                           axis=(1, 0, 0), twist=(-40, 40), swing=(30, 30)),
                   children=[shape("Leg%dMesh" % i, "capsule", c["body"], (0, 0.08, 0.25), (0.1, 0.29, 0.1), (72, 0, 0)), shin])
        legs.append(obj("Mount%d" % i, (math.sin(math.radians(yaw)) * 0.3, 0, math.cos(math.radians(yaw)) * 0.3),
                        (0, yaw, 0), children=[leg_]))
    head_kids = [shape("HeadMesh", "sphere", c["head"], (0, 0, 0), (0.5, 0.44, 0.46))]
    for j, (x, y) in enumerate([(-0.11, 0.08), (0.11, 0.08), (-0.05, 0.17), (0.05, 0.17)]):
        s = 0.12 if j < 2 else 0.07
        head_kids.append(shape("Eye%d" % j, "sphere", c["eye"], (x, y, 0.2), (s, s, 0.05)))
        head_kids.append(shape("Pupil%d" % j, "sphere", c["pupil"], (x, y - 0.01, 0.22), (s * 0.5, s * 0.55, 0.03)))
    head_kids += [shape("FangL", "capsule", c["accent"], (-0.06, -0.15, 0.17), (0.04, 0.05, 0.04)),
                  shape("FangR", "capsule", c["accent"], (0.06, -0.15, 0.17), (0.04, 0.05, 0.04)),
                  obj("Hat", (0, 0.22, 0))]
    head = obj("Head", (0, 0.08, 0.42), id="head",
               components=ragdoll_part("head", 1.0, sphere((0, 0, 0), 0.23), "body", twist=(-20, 20), swing=(20, 20)),
               children=head_kids)
    body_kids = [shape("BodyMesh", "sphere", c["body"], (0, 0.05, -0.1), (0.8, 0.55, 0.9))]
    if striped:
        body_kids += [shape("Stripe%d" % k, "cylinder", c["accent"], (0, 0.05, -0.35 + 0.22 * k), (0.78, 0.03, 0.1), (90, 0, 0))
                      for k in range(3)]
    else:
        body_kids.append(shape("Spot", "sphere", c["accent"], (0, 0.28, -0.2), (0.3, 0.1, 0.3)))
    body = obj("Body", (0, SPIDER_BODY_Y, 0), id="body",
               components=ragdoll_part("body", 3.0, sphere((0, 0.05, -0.1), 0.38)),
               children=body_kids + [obj("HitPoint", (0, 0.1, 0.3)), head] + legs)
    return body


# ---------------------------------------------------------------------------------------------
# Body templates

# Base state names and variant counts, in the order of the characters' animation states (the
# same list as characters/character_states.h; the bodies test checks the two agree).
STATE_NAMES = ["Idle", "Run", "Victory", "Die", "TurnBack", "TurnForward", "Scare", "Attack", "Jump", "FinishOff"]
STATE_VARIANTS = [2, 2, 2, 2, 1, 1, 2, 2, 1, 1]


def body_template(kind, rig_root, controller, scale=1.0, rig="humanoid"):
    comps = [{"type": "Animator", "controller": "animation/controllers/" + controller, "keepStateOnDisable": True},
             {"type": "Ragdoll", "root": "#" + ("hips" if rig == "humanoid" else "body")},
             # The character's side of the body: plays states by name and variant, switches the
             # ragdoll and relays the clip events (Animator, Ragdoll and the relay are found on
             # this object; the Hand bone by name).
             {"type": "CharAnimController",
              "characterAnims": [{"Name": "State " + n, "NumAnims": k} for n, k in zip(STATE_NAMES, STATE_VARIANTS)]},
             {"type": "AnimationEventController"}]
    return obj(kind, scale=(scale, scale, scale) if scale != 1.0 else None, components=comps, children=[rig_root])


HEADSETS = {
    "Headphones": lambda col: [shape("Band", "cube", col, (0, -0.08, 0), (0.5, 0.04, 0.07)),
                               shape("CupL", "cylinder", col, (-0.25, -0.24, 0), (0.15, 0.045, 0.15), (0, 0, 90)),
                               shape("CupR", "cylinder", col, (0.25, -0.24, 0), (0.15, 0.045, 0.15), (0, 0, 90))],
    "Crown": lambda col: [shape("Ring", "cylinder", col, (0, 0.03, 0), (0.3, 0.05, 0.3))] +
                         [shape("Point%d" % k, "cube", col, (0.13 * math.sin(k * 1.2566), 0.1, 0.13 * math.cos(k * 1.2566)),
                                (0.05, 0.1, 0.05), (0, k * 72, 45)) for k in range(5)],
    "Propeller": lambda col: [shape("Cap", "sphere", col, (0, -0.02, 0), (0.42, 0.18, 0.42)),
                              shape("Stem", "cylinder", "#FFD23F", (0, 0.1, 0), (0.03, 0.05, 0.03)),
                              shape("Blades", "cube", "#FF4D4D", (0, 0.15, 0), (0.46, 0.015, 0.07))],
    "Bunny": lambda col: [shape("EarL", "capsule", col, (-0.1, 0.14, 0), (0.08, 0.16, 0.05), (0, 0, 12)),
                          shape("EarR", "capsule", col, (0.1, 0.14, 0), (0.08, 0.16, 0.05), (0, 0, -12)),
                          shape("InnerL", "capsule", "#FFB3C7", (-0.1, 0.14, 0.02), (0.04, 0.12, 0.02), (0, 0, 12)),
                          shape("InnerR", "capsule", "#FFB3C7", (0.1, 0.14, 0.02), (0.04, 0.12, 0.02), (0, 0, -12))],
}


# ---------------------------------------------------------------------------------------------
# Clips

class Clip:
    def __init__(self, length, loop=False, interp="hermite"):
        self.length = length
        self.loop = loop
        self.interp = interp
        self.tracks = []
        self.events = []

    def rot(self, path, keys, interp=None):
        return self._track(path, "localEulerAngles", keys, interp)

    def pos(self, path, keys, interp=None):
        return self._track(path, "localPosition", keys, interp)

    def scale(self, path, keys, interp=None):
        return self._track(path, "localScale", keys, interp)

    def field(self, path, component, field, keys, interp=None):
        t = {"path": path, "component": component, "field": field,
             "keys": [[round(k[0], 4)] + ([round(float(k[1]), 4)] if not isinstance(k[1], (list, tuple)) else r3(k[1])) for k in keys]}
        if interp and interp != self.interp:
            t["interpolation"] = interp
        self.tracks.append(t)
        return self

    def _track(self, path, prop, keys, interp):
        t = {"path": path, "property": prop, "keys": [[round(k[0], 4)] + r3(k[1]) for k in keys]}
        if interp and interp != self.interp:
            t["interpolation"] = interp
        self.tracks.append(t)
        return self

    def event(self, time, code):
        self.events.append({"time": round(time, 4), "code": code})
        return self

    def json(self):
        j = {"length": self.length, "loop": self.loop, "interpolation": self.interp, "tracks": self.tracks}
        if self.events:
            j["events"] = sorted(self.events, key=lambda e: e["time"])
        return j


def cyc(length, values, axis=0, base=(0, 0, 0)):
    """Evenly spaced keys over a loop, closing back on the first value."""
    n = len(values)
    keys = []
    for i, v in enumerate(values + [values[0]]):
        vec = list(base)
        if isinstance(v, (list, tuple)):
            vec = list(v)
        else:
            vec[axis] += v
        keys.append((length * i / n, vec))
    return keys


def hips(y):
    return (0, y, 0)


def relaxed(c, length, arm_z=6, forearm=-12):
    c.rot(H["ArmL"], [(0, (0, 0, -arm_z)), (length, (0, 0, -arm_z))])
    c.rot(H["ArmR"], [(0, (0, 0, arm_z)), (length, (0, 0, arm_z))])
    c.rot(H["ForearmL"], [(0, (forearm, 0, 0)), (length, (forearm, 0, 0))])
    c.rot(H["ForearmR"], [(0, (forearm, 0, 0)), (length, (forearm, 0, 0))])


def legs_still(c, length):
    for b in ("LegL", "LegR", "ShinL", "ShinR"):
        c.rot(H[b], [(0, (0, 0, 0)), (length, (0, 0, 0))])


def hold(c, path, value, length, prop="rot"):
    getattr(c, prop)(path, [(0, value), (length, value)])


def pose_at(c, path, value, reach, length, start=(0, 0, 0), prop="rot"):
    """Moves from `start` to `value` by `reach` and holds it to `length` (frozen poses)."""
    getattr(c, prop)(path, [(0, start), (reach, value), (length, value)])


def run_cycle(c, L, arm_swing=40, arm_override=None, bob=0.05, lean=10):
    q = L / 4
    c.rot(H["LegL"], [(0, (-35, 0, 0)), (2 * q, (35, 0, 0)), (L, (-35, 0, 0))])
    c.rot(H["LegR"], [(0, (35, 0, 0)), (2 * q, (-35, 0, 0)), (L, (35, 0, 0))])
    c.rot(H["ShinL"], [(0, (10, 0, 0)), (q, (15, 0, 0)), (2 * q, (70, 0, 0)), (3 * q, (40, 0, 0)), (L, (10, 0, 0))])
    c.rot(H["ShinR"], [(0, (70, 0, 0)), (q, (40, 0, 0)), (2 * q, (10, 0, 0)), (3 * q, (15, 0, 0)), (L, (70, 0, 0))])
    c.pos(H["Hips"], [(0, hips(HIPS_Y - bob)), (q, hips(HIPS_Y)), (2 * q, hips(HIPS_Y - bob)), (3 * q, hips(HIPS_Y)), (L, hips(HIPS_Y - bob))])
    c.rot(H["Chest"], [(0, (lean, 6, 0)), (2 * q, (lean, -6, 0)), (L, (lean, 6, 0))])
    if arm_override:
        arm_override(c, L)
    else:
        c.rot(H["ArmL"], [(0, (arm_swing, 0, -8)), (2 * q, (-arm_swing, 0, -8)), (L, (arm_swing, 0, -8))])
        c.rot(H["ArmR"], [(0, (-arm_swing, 0, 8)), (2 * q, (arm_swing, 0, 8)), (L, (-arm_swing, 0, 8))])
        hold(c, H["ForearmL"], (-70, 0, 0), L)
        hold(c, H["ForearmR"], (-70, 0, 0), L)


def humanoid_clips():
    clips = {}

    c = Clip(2.0, True)
    c.rot(H["Chest"], cyc(2.0, [0, 3], 0)).rot(H["Head"], cyc(2.0, [0, -3], 0))
    c.rot(H["ArmL"], cyc(2.0, [(0, 0, -5), (0, 0, -8)])).rot(H["ArmR"], cyc(2.0, [(0, 0, 5), (0, 0, 8)]))
    hold(c, H["ForearmL"], (-12, 0, 0), 2.0); hold(c, H["ForearmR"], (-12, 0, 0), 2.0)
    c.pos(H["Hips"], cyc(2.0, [hips(HIPS_Y), hips(HIPS_Y - 0.012)])); legs_still(c, 2.0)
    clips["idle00"] = c

    c = Clip(3.0, True)
    c.rot(H["Head"], cyc(3.0, [0, 30, 0, -30], 1)).rot(H["Chest"], cyc(3.0, [0, 8, 0, -8], 1))
    relaxed(c, 3.0); legs_still(c, 3.0); hold(c, H["Hips"], hips(HIPS_Y), 3.0, "pos")
    clips["idle01"] = c

    c = Clip(0.6, True); run_cycle(c, 0.6); clips["run00"] = c

    def panic_arms(c, L):
        c.rot(H["ArmL"], cyc(L, [(-20, 0, -150), (20, 0, -130)]))
        c.rot(H["ArmR"], cyc(L, [(20, 0, 130), (-20, 0, 150)]))
        hold(c, H["ForearmL"], (-30, 0, 0), L); hold(c, H["ForearmR"], (-30, 0, 0), L)
    c = Clip(0.45, True); run_cycle(c, 0.45, arm_override=panic_arms, bob=0.07, lean=4); clips["run01"] = c

    c = Clip(1.0, True)
    c.pos(H["Hips"], [(0, hips(HIPS_Y)), (0.15, hips(HIPS_Y - 0.12)), (0.45, hips(HIPS_Y + 0.3)), (0.75, hips(HIPS_Y)), (1.0, hips(HIPS_Y))])
    c.rot(H["ArmL"], cyc(1.0, [(0, 0, -150), (0, 0, -170)])).rot(H["ArmR"], cyc(1.0, [(0, 0, 150), (0, 0, 170)]))
    c.rot(H["LegL"], [(0, (0, 0, 0)), (0.15, (-30, 0, 0)), (0.45, (-45, 0, 0)), (0.75, (0, 0, 0)), (1.0, (0, 0, 0))])
    c.rot(H["LegR"], [(0, (0, 0, 0)), (0.15, (-30, 0, 0)), (0.45, (-45, 0, 0)), (0.75, (0, 0, 0)), (1.0, (0, 0, 0))])
    c.rot(H["ShinL"], [(0, (0, 0, 0)), (0.15, (60, 0, 0)), (0.45, (80, 0, 0)), (0.75, (0, 0, 0)), (1.0, (0, 0, 0))])
    c.rot(H["ShinR"], [(0, (0, 0, 0)), (0.15, (60, 0, 0)), (0.45, (80, 0, 0)), (0.75, (0, 0, 0)), (1.0, (0, 0, 0))])
    hold(c, H["ForearmL"], (0, 0, 0), 1.0); hold(c, H["ForearmR"], (0, 0, 0), 1.0)
    clips["victory00"] = c

    c = Clip(1.2, True)
    c.rot(H["Hips"], cyc(1.2, [(0, -15, 0), (0, 15, 0)])).rot(H["Chest"], cyc(1.2, [(0, 0, 6), (0, 0, -6)]))
    c.rot(H["ArmR"], cyc(1.2, [(-170, 0, 10), (-120, 0, 10)])).rot(H["ForearmR"], cyc(1.2, [(-10, 0, 0), (-60, 0, 0)]))
    hold(c, H["ArmL"], (0, 0, -45), 1.2); hold(c, H["ForearmL"], (-100, 0, 0), 1.2)
    c.pos(H["Hips"], cyc(1.2, [hips(HIPS_Y), hips(HIPS_Y - 0.05)])); legs_still(c, 1.2)
    clips["victory01"] = c

    c = Clip(0.8, False)
    c.rot(H["Hips"], [(0, (0, 0, 0)), (0.15, (8, 0, 0)), (0.8, (-88, 0, 0))])
    c.pos(H["Hips"], [(0, hips(HIPS_Y)), (0.15, hips(HIPS_Y - 0.05)), (0.8, hips(0.22))])
    c.rot(H["ArmL"], [(0, (0, 0, -6)), (0.3, (-60, 0, -40)), (0.8, (-20, 0, -85))])
    c.rot(H["ArmR"], [(0, (0, 0, 6)), (0.3, (-60, 0, 40)), (0.8, (-20, 0, 85))])
    c.rot(H["Head"], [(0, (0, 0, 0)), (0.8, (-20, 0, 0))])
    c.rot(H["LegL"], [(0, (0, 0, 0)), (0.4, (-30, 0, 0)), (0.8, (-10, 0, -8))])
    c.rot(H["LegR"], [(0, (0, 0, 0)), (0.4, (-10, 0, 0)), (0.8, (-25, 0, 8))])
    c.event(0.8, EV_DIE)
    clips["die00"] = c

    c = Clip(1.0, False)
    c.rot(H["LegL"], [(0, (0, 0, 0)), (0.4, (-80, 0, 0)), (1.0, (-10, 0, 0))])
    c.rot(H["LegR"], [(0, (0, 0, 0)), (0.4, (-80, 0, 0)), (1.0, (-5, 0, 0))])
    c.rot(H["ShinL"], [(0, (0, 0, 0)), (0.4, (110, 0, 0)), (1.0, (10, 0, 0))])
    c.rot(H["ShinR"], [(0, (0, 0, 0)), (0.4, (110, 0, 0)), (1.0, (20, 0, 0))])
    c.rot(H["Hips"], [(0, (0, 0, 0)), (0.4, (20, 0, 0)), (1.0, (85, 0, 0))])
    c.pos(H["Hips"], [(0, hips(HIPS_Y)), (0.4, hips(0.55)), (1.0, hips(0.2))])
    c.rot(H["ArmL"], [(0, (0, 0, -6)), (1.0, (-160, 0, -20))]).rot(H["ArmR"], [(0, (0, 0, 6)), (1.0, (-160, 0, 20))])
    c.event(1.0, EV_DIE)
    clips["die01"] = c

    for name, a, b, code, lead in (("turnback00", 0, 180, EV_TURNBACK, 30), ("turnforward00", 180, 0, EV_TURNFORWARD, -30)):
        c = Clip(0.6, False)
        c.rot(H["Hips"], [(0, (0, a, 0)), (0.6, (0, b, 0))])
        c.rot(H["Head"], [(0, (0, 0, 0)), (0.25, (0, lead, 0)), (0.6, (0, 0, 0))])
        relaxed(c, 0.6); legs_still(c, 0.6); hold(c, H["Hips"], hips(HIPS_Y), 0.6, "pos")
        c.event(0.6, code)
        clips[name] = c

    c = Clip(0.8, True)
    hold(c, H["ArmL"], (-150, 0, -30), 0.8); hold(c, H["ArmR"], (-150, 0, 30), 0.8)
    hold(c, H["ForearmL"], (-100, 0, 0), 0.8); hold(c, H["ForearmR"], (-100, 0, 0), 0.8)
    c.rot(H["Head"], cyc(0.8, [(10, 0, -6), (10, 0, 6), (10, 0, -4), (10, 0, 4)]))
    c.rot(H["Chest"], cyc(0.8, [15, 18], 0))
    hold(c, H["LegL"], (-15, 0, 0), 0.8); hold(c, H["LegR"], (-15, 0, 0), 0.8)
    hold(c, H["ShinL"], (28, 0, 0), 0.8); hold(c, H["ShinR"], (28, 0, 0), 0.8)
    hold(c, H["Hips"], hips(HIPS_Y - 0.04), 0.8, "pos")
    clips["scare00"] = c

    c = Clip(1.0, True)
    hold(c, H["Hips"], hips(0.62), 1.0, "pos")
    hold(c, H["LegL"], (-75, 0, -10), 1.0); hold(c, H["LegR"], (-75, 0, 10), 1.0)
    hold(c, H["ShinL"], (115, 0, 0), 1.0); hold(c, H["ShinR"], (115, 0, 0), 1.0)
    c.rot(H["Chest"], cyc(1.0, [(35, -3, 0), (35, 3, 0), (35, -2, 0), (35, 2, 0)]))
    hold(c, H["ArmL"], (-110, 0, 25), 1.0); hold(c, H["ArmR"], (-110, 0, -25), 1.0)
    hold(c, H["ForearmL"], (-120, 0, 0), 1.0); hold(c, H["ForearmR"], (-120, 0, 0), 1.0)
    hold(c, H["Head"], (20, 0, 0), 1.0)
    clips["scare01"] = c

    c = Clip(0.5, False)
    c.rot(H["ArmR"], [(0, (0, 0, 6)), (0.1, (30, 0, 20)), (0.22, (-90, 0, 5)), (0.3, (-80, 0, 5)), (0.5, (0, 0, 6))])
    c.rot(H["ForearmR"], [(0, (-12, 0, 0)), (0.1, (-100, 0, 0)), (0.22, (0, 0, 0)), (0.5, (-12, 0, 0))])
    c.rot(H["Chest"], [(0, (0, 0, 0)), (0.1, (0, 25, 0)), (0.22, (8, -25, 0)), (0.5, (0, 0, 0))])
    hold(c, H["ArmL"], (-40, 0, -15), 0.5); hold(c, H["ForearmL"], (-90, 0, 0), 0.5)
    hold(c, H["LegL"], (-20, 0, 0), 0.5); hold(c, H["LegR"], (15, 0, 0), 0.5)
    c.event(0.22, EV_BLOW).event(0.5, EV_ATTACK_DONE)
    clips["attack00"] = c

    c = Clip(0.7, False)
    for arm, z in (("ArmL", -10), ("ArmR", 10)):
        c.rot(H[arm], [(0, (0, 0, z)), (0.3, (-170, 0, z)), (0.42, (-60, 0, z)), (0.7, (0, 0, z))])
    for fa in ("ForearmL", "ForearmR"):
        c.rot(H[fa], [(0, (-12, 0, 0)), (0.3, (-40, 0, 0)), (0.42, (0, 0, 0)), (0.7, (-12, 0, 0))])
    c.rot(H["Chest"], [(0, (0, 0, 0)), (0.3, (-15, 0, 0)), (0.42, (30, 0, 0)), (0.7, (0, 0, 0))])
    c.pos(H["Hips"], [(0, hips(HIPS_Y)), (0.3, hips(HIPS_Y + 0.03)), (0.42, hips(HIPS_Y - 0.1)), (0.7, hips(HIPS_Y))])
    legs_still(c, 0.7)
    c.event(0.42, EV_BLOW).event(0.7, EV_ATTACK_DONE)
    clips["attack01"] = c

    c = Clip(0.8, False)
    c.pos(H["Hips"], [(0, hips(HIPS_Y)), (0.15, hips(HIPS_Y - 0.2)), (0.25, hips(HIPS_Y + 0.05)), (0.6, hips(HIPS_Y)), (0.7, hips(HIPS_Y - 0.1)), (0.8, hips(HIPS_Y))])
    for leg, shin in (("LegL", "ShinL"), ("LegR", "ShinR")):
        c.rot(H[leg], [(0, (0, 0, 0)), (0.15, (-50, 0, 0)), (0.25, (0, 0, 0)), (0.45, (-40, 0, 0)), (0.7, (-20, 0, 0)), (0.8, (0, 0, 0))])
        c.rot(H[shin], [(0, (0, 0, 0)), (0.15, (90, 0, 0)), (0.25, (0, 0, 0)), (0.45, (70, 0, 0)), (0.7, (40, 0, 0)), (0.8, (0, 0, 0))])
    c.rot(H["ArmL"], [(0, (0, 0, -6)), (0.15, (40, 0, -10)), (0.3, (-160, 0, -20)), (0.8, (0, 0, -6))])
    c.rot(H["ArmR"], [(0, (0, 0, 6)), (0.15, (40, 0, 10)), (0.3, (-160, 0, 20)), (0.8, (0, 0, 6))])
    c.event(0.2, EV_JUMP)
    clips["jump00"] = c

    c = Clip(0.9, False)
    c.rot(H["LegR"], [(0, (0, 0, 0)), (0.35, (-85, 0, 0)), (0.5, (-10, 0, 0)), (0.9, (0, 0, 0))])
    c.rot(H["ShinR"], [(0, (0, 0, 0)), (0.35, (95, 0, 0)), (0.5, (10, 0, 0)), (0.9, (0, 0, 0))])
    c.rot(H["ArmL"], [(0, (0, 0, -6)), (0.35, (0, 0, -100)), (0.5, (0, 0, -60)), (0.9, (0, 0, -6))])
    c.rot(H["ArmR"], [(0, (0, 0, 6)), (0.35, (0, 0, 100)), (0.5, (0, 0, 60)), (0.9, (0, 0, 6))])
    c.rot(H["Chest"], [(0, (0, 0, 0)), (0.35, (-12, 0, 0)), (0.5, (20, 0, 0)), (0.9, (0, 0, 0))])
    c.pos(H["Hips"], [(0, hips(HIPS_Y)), (0.35, hips(HIPS_Y + 0.04)), (0.5, hips(HIPS_Y - 0.08)), (0.9, hips(HIPS_Y))])
    c.event(0.5, EV_FINISHOFF)
    clips["finishoff00"] = c

    # Armed guards.
    c = Clip(2.0, True)
    hold(c, H["ArmL"], (-50, 0, -12), 2.0); hold(c, H["ArmR"], (-50, 0, 12), 2.0)
    hold(c, H["ForearmL"], (-30, 0, 0), 2.0); hold(c, H["ForearmR"], (-30, 0, 0), 2.0)
    c.rot(H["Chest"], cyc(2.0, [0, 3], 0)); legs_still(c, 2.0); hold(c, H["Hips"], hips(HIPS_Y), 2.0, "pos")
    clips["idle pistol"] = c

    c = Clip(2.0, True)
    hold(c, H["ArmR"], (-60, 0, 12), 2.0); hold(c, H["ForearmR"], (-60, 0, 0), 2.0)
    hold(c, H["ArmL"], (-70, 30, -30), 2.0); hold(c, H["ForearmL"], (-50, 0, 0), 2.0)
    c.rot(H["Chest"], cyc(2.0, [(0, -10, 0), (3, -10, 0)])); legs_still(c, 2.0); hold(c, H["Hips"], hips(HIPS_Y), 2.0, "pos")
    clips["idle gun"] = c

    for name, arm, other, z in (("shoot0", "ArmL", "ArmR", -5), ("shoot1", "ArmR", "ArmL", 5)):
        c = Clip(0.4, False, "linear")
        c.rot(H[arm], [(0, (-90, 0, z)), (0.06, (-112, 0, z)), (0.4, (-90, 0, z))])
        fa = "ForearmL" if arm == "ArmL" else "ForearmR"
        hold(c, H[fa], (0, 0, 0), 0.4)
        hold(c, H[other], (-20, 0, -z * 2), 0.4)
        c.event(0.04, GUARD_SHOT)
        clips[name] = c

    c = Clip(0.3, True, "linear")
    c.rot(H["ArmR"], [(0, (-80, 0, 12)), (0.05, (-92, 0, 12)), (0.3, (-80, 0, 12))])
    c.rot(H["ArmL"], [(0, (-85, 30, -30)), (0.05, (-95, 30, -30)), (0.3, (-85, 30, -30))])
    hold(c, H["ForearmR"], (-20, 0, 0), 0.3); hold(c, H["ForearmL"], (-40, 0, 0), 0.3)
    c.rot(H["Chest"], [(0, (0, -10, 0)), (0.05, (-4, -10, 0)), (0.3, (0, -10, 0))])
    c.event(0.02, GUARD_SHOT)
    clips["shooting"] = c

    # Brawlers.
    c = Clip(0.4, False)
    c.rot(H["Chest"], [(0, (0, 0, 0)), (0.08, (-25, 8, 0)), (0.4, (0, 0, 0))])
    c.rot(H["Head"], [(0, (0, 0, 0)), (0.08, (-20, 0, 0)), (0.4, (0, 0, 0))])
    c.rot(H["ArmL"], [(0, (0, 0, -6)), (0.08, (-30, 0, -40)), (0.4, (0, 0, -6))])
    c.rot(H["ArmR"], [(0, (0, 0, 6)), (0.08, (-30, 0, 40)), (0.4, (0, 0, 6))])
    c.event(0.4, BR_IDLE)
    clips["onhit"] = c

    c = Clip(0.6, False)
    c.rot(H["ArmR"], [(0, (0, 0, 6)), (0.2, (-160, 0, 30)), (0.33, (-30, 0, 45)), (0.6, (0, 0, 6))])
    c.rot(H["ForearmR"], [(0, (-12, 0, 0)), (0.2, (-50, 0, 0)), (0.33, (0, 0, 0)), (0.6, (-12, 0, 0))])
    c.rot(H["Chest"], [(0, (0, 0, 0)), (0.2, (-5, 30, 0)), (0.33, (10, -30, 0)), (0.6, (0, 0, 0))])
    legs_still(c, 0.6)
    c.event(0.33, BR_BLOW).event(0.6, BR_ATTACK_DONE)
    clips["slash"] = c

    c = Clip(0.7, False)
    for arm, z in (("ArmL", -10), ("ArmR", 10)):
        c.rot(H[arm], [(0, (-170, 0, z)), (0.25, (-175, 0, z)), (0.4, (-60, 0, z)), (0.7, (0, 0, z))])
    c.rot(H["Chest"], [(0, (-15, 0, 0)), (0.25, (-18, 0, 0)), (0.4, (35, 0, 0)), (0.7, (0, 0, 0))])
    c.event(0.4, BR_THROW)
    clips["throwdown"] = c

    def carry_arms(c, L):
        hold(c, H["ArmL"], (-170, 0, -12), L); hold(c, H["ArmR"], (-170, 0, 12), L)
        hold(c, H["ForearmL"], (-40, 0, 0), L); hold(c, H["ForearmR"], (-40, 0, 0), L)
    c = Clip(0.6, True); run_cycle(c, 0.6, arm_override=carry_arms, lean=2); clips["bombrun"] = c

    c = Clip(2.0, True)
    carry_arms(c, 2.0); c.rot(H["Chest"], cyc(2.0, [0, -3], 0)); legs_still(c, 2.0)
    c.pos(H["Hips"], cyc(2.0, [hips(HIPS_Y), hips(HIPS_Y - 0.015)]))
    clips["carry idle"] = c

    c = Clip(0.8, False, "linear")
    c.rot(H["Hips"], [(0, (0, 0, 0)), (0.8, (360, 0, 0))])
    c.pos(H["Hips"], [(0, hips(HIPS_Y)), (0.2, hips(0.5)), (0.6, hips(0.5)), (0.8, hips(HIPS_Y))], "hermite")
    for leg, shin in (("LegL", "ShinL"), ("LegR", "ShinR")):
        c.rot(H[leg], [(0, (0, 0, 0)), (0.15, (-100, 0, 0)), (0.65, (-100, 0, 0)), (0.8, (0, 0, 0))])
        c.rot(H[shin], [(0, (0, 0, 0)), (0.15, (120, 0, 0)), (0.65, (120, 0, 0)), (0.8, (0, 0, 0))])
    c.event(0.8, BR_ROLL_DONE)
    clips["roll"] = c

    c = Clip(0.5, False)
    c.rot(H["ArmR"], [(0, (0, 0, 6)), (0.15, (-20, 0, 95)), (0.25, (-85, 0, 15)), (0.5, (0, 0, 6))])
    c.rot(H["Chest"], [(0, (0, 0, 0)), (0.15, (0, 25, 0)), (0.25, (0, -30, 0)), (0.5, (0, 0, 0))])
    c.event(0.25, BR_SLAP)
    clips["slap"] = c

    # Frozen poses: reached quickly, then held.
    pauses = [
        {"LegL": (-30, 0, 0), "LegR": (25, 0, 0), "ShinR": (30, 0, 0), "ArmL": (35, 0, -8), "ArmR": (-40, 0, 8)},
        {"LegR": (-80, 0, 0), "ShinR": (90, 0, 0), "ArmL": (0, 0, -80), "ArmR": (0, 0, 80), "Chest": (0, 0, -6)},
        {"ArmL": (0, 0, -150), "ArmR": (0, 0, 150), "LegL": (0, 0, -15), "LegR": (0, 0, 15)},
        {"LegL": (-60, 0, 0), "LegR": (-60, 0, 0), "ShinL": (110, 0, 0), "ShinR": (110, 0, 0), "Chest": (25, 0, 0)},
        {"Chest": (-20, 0, 0), "ArmL": (-80, 0, -5), "ArmR": (-80, 0, 5), "LegL": (-25, 0, 0), "LegR": (20, 0, 0)},
        {"ArmL": (-140, 0, 10), "ArmR": (-140, 0, -10), "ForearmL": (-120, 0, 0), "ForearmR": (-120, 0, 0), "Head": (10, 0, 0)},
        {"ArmL": (-30, 0, -30), "Chest": (-8, 20, 0), "LegL": (-20, 0, 0)},  # the arm throws below
    ]
    for i, pose in enumerate(pauses):
        c = Clip(1.0, False, "linear")
        for bone, value in pose.items():
            pose_at(c, H[bone], value, 0.25, 1.0)
        if i == 3:
            pose_at(c, H["Hips"], hips(0.7), 0.25, 1.0, start=hips(HIPS_Y), prop="pos")
        if i == 4:
            c.event(1.0, BR_TUG)
        if i == 6:
            c.rot(H["ArmR"], [(0, (0, 0, 0)), (0.25, (-160, 0, 10)), (0.5, (-40, 0, 10)), (1.0, (-40, 0, 10))])
            c.event(0.5, BR_PAPER)
        clips["pause%d" % i] = c
    return clips


def head_clips():
    R = HEAD_RIG
    y = HEAD_BODY_Y
    b = lambda dy=0.0, dz=0.0: (0, y + dy, dz)
    clips = {}
    c = Clip(1.6, True)
    c.pos(R["Body"], cyc(1.6, [b(), b(-0.03)])).scale(R["Head"], cyc(1.6, [(1, 1, 1), (1.04, 0.96, 1.04)]))
    c.rot(R["Head"], cyc(1.6, [0, 3], 0))
    clips["idle00"] = c
    c = Clip(2.4, True)
    c.rot(R["Head"], cyc(2.4, [0, 35, 0, -35], 1)); hold(c, R["Body"], b(), 2.4, "pos")
    clips["idle01"] = c
    c = Clip(0.4, True)
    c.pos(R["Body"], [(0, b()), (0.1, b(0.15)), (0.2, b()), (0.3, b(0.15)), (0.4, b())])
    c.rot(R["LegL"], cyc(0.4, [-40, 40], 0)).rot(R["LegR"], cyc(0.4, [40, -40], 0))
    c.rot(R["ArmL"], cyc(0.4, [(0, 0, -25), (0, 0, -60)])).rot(R["ArmR"], cyc(0.4, [(0, 0, 25), (0, 0, 60)]))
    c.rot(R["Body"], cyc(0.4, [8, 12], 0))
    clips["run00"] = c
    c = Clip(0.5, True)
    c.rot(R["Body"], cyc(0.5, [(8, 0, -12), (8, 0, 12)])).rot(R["LegL"], cyc(0.5, [-30, 30], 0)).rot(R["LegR"], cyc(0.5, [30, -30], 0))
    c.pos(R["Body"], cyc(0.5, [b(), b(0.06), b(), b(0.06)]))
    clips["run01"] = c
    c = Clip(0.8, True)
    c.pos(R["Body"], [(0, b()), (0.1, b(-0.08)), (0.4, b(0.45)), (0.7, b()), (0.8, b())])
    c.rot(R["Head"], [(0, (0, 0, 0)), (0.8, (0, 360, 0))], "linear")
    c.rot(R["ArmL"], cyc(0.8, [(0, 0, -140), (0, 0, -160)])).rot(R["ArmR"], cyc(0.8, [(0, 0, 140), (0, 0, 160)]))
    clips["victory00"] = c
    c = Clip(1.0, True)
    c.rot(R["ArmR"], cyc(1.0, [(0, 0, 150), (0, 0, 110)])).rot(R["ArmL"], cyc(1.0, [(0, 0, -150), (0, 0, -110)]))
    c.rot(R["Head"], cyc(1.0, [(0, 0, 15), (0, 0, -15)])); hold(c, R["Body"], b(), 1.0, "pos")
    clips["victory01"] = c
    c = Clip(0.8, False)
    c.rot(R["Body"], [(0, (0, 0, 0)), (0.8, (0, 0, 90))]).pos(R["Body"], [(0, b()), (0.8, b(-0.12))])
    c.event(0.8, EV_DIE)
    clips["die00"] = c
    c = Clip(0.8, False)
    c.scale(R["Head"], [(0, (1, 1, 1)), (0.3, (0.9, 1.15, 0.9)), (0.8, (1.4, 0.3, 1.4))]).pos(R["Body"], [(0, b()), (0.8, b(-0.28))])
    c.event(0.8, EV_DIE)
    clips["die01"] = c
    for name, a, bb, code in (("turnback00", 0, 180, EV_TURNBACK), ("turnforward00", 180, 0, EV_TURNFORWARD)):
        c = Clip(0.6, False)
        c.rot(R["Body"], [(0, (0, a, 0)), (0.6, (0, bb, 0))]).pos(R["Body"], [(0, b()), (0.3, b(0.1)), (0.6, b())])
        c.event(0.6, code)
        clips[name] = c
    c = Clip(0.6, True)
    c.rot(R["Body"], cyc(0.6, [-4, 4, -3, 3], 0)).scale(R["Head"], cyc(0.6, [(0.92, 0.92, 0.92), (0.9, 0.94, 0.9)]))
    hold(c, R["Body"], b(-0.04), 0.6, "pos")
    clips["scare00"] = c
    c = Clip(1.0, True)
    hold(c, R["Head"], (30, 0, 0), 1.0)
    c.rot(R["ArmL"], cyc(1.0, [(0, 0, -160), (0, 0, -150)])).rot(R["ArmR"], cyc(1.0, [(0, 0, 160), (0, 0, 150)]))
    hold(c, R["Body"], b(-0.08), 1.0, "pos")
    clips["scare01"] = c
    c = Clip(0.5, False)
    c.rot(R["Body"], [(0, (0, 0, 0)), (0.15, (-20, 0, 0)), (0.25, (35, 0, 0)), (0.5, (0, 0, 0))])
    c.pos(R["Body"], [(0, b()), (0.15, b(0, -0.1)), (0.25, b(0, 0.3)), (0.5, b())])
    c.event(0.25, EV_BLOW).event(0.5, EV_ATTACK_DONE)
    clips["attack00"] = c
    c = Clip(0.6, False)
    c.rot(R["Body"], [(0, (0, 0, 0)), (0.6, (0, 360, 0))], "linear")
    c.rot(R["ArmL"], [(0, (0, 0, -25)), (0.15, (0, 0, -90)), (0.45, (0, 0, -90)), (0.6, (0, 0, -25))])
    c.rot(R["ArmR"], [(0, (0, 0, 25)), (0.15, (0, 0, 90)), (0.45, (0, 0, 90)), (0.6, (0, 0, 25))])
    c.event(0.3, EV_BLOW).event(0.6, EV_ATTACK_DONE)
    clips["attack01"] = c
    c = Clip(0.7, False)
    c.scale(R["Head"], [(0, (1, 1, 1)), (0.15, (1.15, 0.8, 1.15)), (0.3, (0.9, 1.15, 0.9)), (0.7, (1, 1, 1))])
    c.pos(R["Body"], [(0, b()), (0.15, b(-0.1)), (0.35, b(0.2)), (0.7, b())])
    c.event(0.2, EV_JUMP)
    clips["jump00"] = c
    c = Clip(0.8, False)
    c.pos(R["Body"], [(0, b()), (0.3, b(0.45)), (0.45, b(-0.15)), (0.8, b())])
    c.scale(R["Head"], [(0, (1, 1, 1)), (0.45, (1.3, 0.7, 1.3)), (0.8, (1, 1, 1))])
    c.event(0.45, EV_FINISHOFF)
    clips["finishoff00"] = c
    return clips


def spider_clips():
    y = SPIDER_BODY_Y
    b = lambda dy=0.0, dz=0.0: (0, y + dy, dz)
    clips = {}

    def legs(c, L, fn):
        for i in range(6):
            fn(c, L, i)

    c = Clip(2.0, True)
    c.pos("Body", cyc(2.0, [b(), b(-0.03)]))
    legs(c, 2.0, lambda c, L, i: c.rot(spider_path(i), cyc(L, [0, -4 if i % 2 else 4], 0)))
    clips["idle00"] = c
    c = Clip(2.0, True)
    c.rot("Body/Head", cyc(2.0, [0, 25, 0, -25], 1)).rot("Body", cyc(2.0, [0, 6, 0, -6], 1))
    clips["idle01"] = c

    def gait(c, L, i, lift=-25, swing=20):
        phase = 0 if i in SPIDER_A else 1
        up = [lift, 0] if phase == 0 else [0, lift]
        sw = [swing, -swing] if phase == 0 else [-swing, swing]
        c.rot(spider_path(i), [(0, (up[0], sw[0], 0)), (L / 2, (up[1], sw[1], 0)), (L, (up[0], sw[0], 0))])
    for name, L, bob in (("run00", 0.4, 0.04), ("run01", 0.3, 0.08)):
        c = Clip(L, True)
        legs(c, L, gait)
        c.pos("Body", cyc(L, [b(), b(bob), b(), b(bob)]))
        clips[name] = c
    c = Clip(0.8, True)
    for i in (0, 3):
        c.rot(spider_path(i), cyc(0.8, [(-60, 0, 0), (-75, 0, 0)]))
    c.pos("Body", [(0, b()), (0.2, b(0.25)), (0.4, b()), (0.8, b())])
    clips["victory00"] = c
    c = Clip(1.2, True)
    c.rot("Body", [(0, (0, 0, 0)), (1.2, (0, 360, 0))], "linear")
    clips["victory01"] = c
    c = Clip(0.8, False)
    c.rot("Body", [(0, (0, 0, 0)), (0.8, (0, 0, 180))]).pos("Body", [(0, b()), (0.4, b(0.2)), (0.8, b(-0.15))])
    legs(c, 0.8, lambda c, L, i: c.rot(spider_path(i), [(0, (0, 0, 0)), (L, (-60, 0, 0))]))
    c.event(0.8, EV_DIE)
    clips["die00"] = c
    c = Clip(0.8, False)
    c.pos("Body", [(0, b()), (0.8, b(-0.37))])
    legs(c, 0.8, lambda c, L, i: c.rot(spider_path(i), [(0, (0, 0, 0)), (L, (-70, 0, 0))]))
    c.event(0.8, EV_DIE)
    clips["die01"] = c
    for name, a, bb, code in (("turnback00", 0, 180, EV_TURNBACK), ("turnforward00", 180, 0, EV_TURNFORWARD)):
        c = Clip(0.6, False)
        c.rot("Body", [(0, (0, a, 0)), (0.6, (0, bb, 0))])
        legs(c, 0.6, lambda c, L, i: gait(c, L, i, -15, 10))
        c.event(0.6, code)
        clips[name] = c
    c = Clip(0.5, True)
    hold(c, "Body", b(-0.15), 0.5, "pos")
    legs(c, 0.5, lambda c, L, i: c.rot(spider_path(i), cyc(L, [10, 14, 10, 6], 0)))
    clips["scare00"] = c
    c = Clip(1.0, True)
    hold(c, "Body/Head", (30, 0, 0), 1.0); c.rot("Body", cyc(1.0, [(-10, 0, 0), (-12, 0, 0)])); hold(c, "Body", b(-0.1, -0.1), 1.0, "pos")
    clips["scare01"] = c
    c = Clip(0.5, False)
    for i in (0, 3):
        c.rot(spider_path(i), [(0, (0, 0, 0)), (0.15, (-70, 0, 0)), (0.25, (10, 0, 0)), (0.5, (0, 0, 0))])
    c.event(0.25, EV_BLOW).event(0.5, EV_ATTACK_DONE)
    clips["attack00"] = c
    c = Clip(0.6, False)
    c.pos("Body", [(0, b()), (0.1, b(0, -0.1)), (0.25, b(0, 0.35)), (0.6, b())])
    c.rot("Body/Head", [(0, (0, 0, 0)), (0.25, (20, 0, 0)), (0.6, (0, 0, 0))])
    c.event(0.25, EV_BLOW).event(0.6, EV_ATTACK_DONE)
    clips["attack01"] = c
    c = Clip(0.7, False)
    c.pos("Body", [(0, b()), (0.15, b(-0.2)), (0.35, b(0.2)), (0.6, b()), (0.7, b())])
    legs(c, 0.7, lambda c, L, i: c.rot(spider_path(i), [(0, (0, 0, 0)), (0.15, (15, 0, 0)), (0.35, (-30, 0, 0)), (L, (0, 0, 0))]))
    c.event(0.2, EV_JUMP)
    clips["jump00"] = c
    c = Clip(0.8, False)
    c.rot("Body", [(0, (0, 0, 0)), (0.3, (-35, 0, 0)), (0.45, (10, 0, 0)), (0.8, (0, 0, 0))])
    for i in (0, 3):
        c.rot(spider_path(i), [(0, (0, 0, 0)), (0.3, (-80, 0, 0)), (0.45, (15, 0, 0)), (0.8, (0, 0, 0))])
    c.event(0.45, EV_FINISHOFF)
    clips["finishoff00"] = c
    return clips


def prop_clips():
    clips = {}
    c = Clip(0.45, False, "linear")
    jitter = [(0, 0, 0), (0.16, -0.1, 0), (-0.14, 0.09, 0), (0.11, 0.07, 0), (-0.08, -0.06, 0), (0.05, 0.03, 0), (0, 0, 0)]
    c.pos("", [(0.45 * i / (len(jitter) - 1), v) for i, v in enumerate(jitter)])
    c.rot("", [(0, (0, 0, 0)), (0.1, (0, 0, 1.5)), (0.2, (0, 0, -1.2)), (0.3, (0, 0, 0.6)), (0.45, (0, 0, 0))])
    clips["Shake"] = c
    c = Clip(0.6, False)
    c.rot("Lid", [(0, (0, 0, 0)), (0.1, (8, 0, 0)), (0.45, (-115, 0, 0)), (0.6, (-105, 0, 0))])
    c.scale("", [(0, (1, 1, 1)), (0.1, (1.08, 0.9, 1.08)), (0.3, (0.97, 1.04, 0.97)), (0.6, (1, 1, 1))])
    c.event(0.3, LID_OPEN)
    clips["Open"] = c
    c = Clip(0.8, True)
    c.scale("", cyc(0.8, [(1, 1, 1), (1.15, 1.15, 1)]))
    c.field("", "CanvasGroup", "alpha", [(0, 1), (0.4, 0.35), (0.8, 1)])
    clips["Blink"] = c
    c = Clip(1.0, False)
    c.scale("", [(0, (1.8, 1.8, 1)), (0.15, (0.9, 0.9, 1)), (0.25, (1.05, 1.05, 1)), (0.35, (1, 1, 1)), (0.8, (1, 1, 1)), (1.0, (0.6, 0.6, 1))])
    c.field("", "CanvasGroup", "alpha", [(0, 0), (0.1, 1), (0.75, 1), (1.0, 0)])
    clips["Count"] = c
    return clips


# ---------------------------------------------------------------------------------------------
# Controllers

def clip_file(state):
    """File name of a state's clip: state names may hold spaces, file names do not."""
    return state.replace(" ", "_")


def character_states(rig):
    states = []
    for base, n in zip(BASE_STATES, VARIANTS):
        for v in range(n):
            name = "%s%02d" % (base, v)
            states.append({"name": name, "clip": "animation/clips/%s/%s" % (rig, name)})
    return states


def controller(states, default, transitions=(), triggers=()):
    j = {"layers": [{"name": "Base", "defaultState": default, "states": states, "transitions": list(transitions)}]}
    if triggers:
        j["triggers"] = list(triggers)
    return j


def any_to(state, trigger=None, duration=0.12, self_ok=False):
    t = {"from": "any", "to": state, "trigger": trigger or state, "duration": duration}
    if self_ok:
        t["canTransitionToSelf"] = True
    return t


def back(state, to, exit_time=1.0, duration=0.15):
    return {"from": state, "to": to, "exitTime": exit_time, "duration": duration}


def controllers():
    c = {}
    brawler_states = ["onhit", "slash", "throwdown", "bombrun", "roll", "slap", "carry idle"] + ["pause%d" % i for i in range(7)]
    hum = character_states("humanoid") + [{"name": s, "clip": "animation/clips/humanoid/" + clip_file(s)} for s in brawler_states]
    hum_tr = [any_to("roll"), any_to("slap", self_ok=True), any_to("carry idle")] + \
             [any_to("pause%d" % i, duration=0.1) for i in range(7)] + \
             [back("onhit", "idle00"), back("slap", "idle00")]
    c["humanoid"] = controller(hum, "idle00", hum_tr)
    guard_states = ["idle pistol", "idle gun", "shoot0", "shoot1", "shooting"]
    gs = character_states("humanoid") + [{"name": s, "clip": "animation/clips/humanoid/" + clip_file(s)} for s in guard_states]
    g_tr = [any_to("idle pistol", duration=0.2), any_to("idle gun", duration=0.2),
            any_to("shoot0", duration=0.05, self_ok=True), any_to("shoot1", duration=0.05, self_ok=True),
            any_to("shooting", duration=0.1), back("shoot0", "idle pistol", 1.0, 0.1), back("shoot1", "idle pistol", 1.0, 0.1)]
    c["guard"] = controller(gs, "idle00", g_tr)
    c["doll"] = controller(character_states("humanoid"), "idle00")
    c["head"] = controller(character_states("head"), "idle00")
    c["spider"] = controller(character_states("spider"), "idle00")
    c["props/camera_shake"] = controller([{"name": "Still"}, {"name": "Shake", "clip": "animation/clips/props/Shake"}], "Still",
                                         [back("Shake", "Still", 1.0, 0.0)])
    c["props/box"] = controller([{"name": "Closed"}, {"name": "Open", "clip": "animation/clips/props/Open"}], "Closed")
    c["props/clock_blink"] = controller([{"name": "Blink", "clip": "animation/clips/props/Blink"}], "Blink")
    c["props/countdown"] = controller([{"name": "Idle"}, {"name": "Count", "clip": "animation/clips/props/Count"}], "Idle")
    return c


# ---------------------------------------------------------------------------------------------

HUMANOID_KINDS = ["CameraMan"] + ["CameraMan%d" % i for i in range(1, 7)]
CREATURE_KINDS = {"KrovelHead1": "head", "KrovelSpider1": "spider", "KrovelHead2": "head", "KrovelSpider2": "spider"}


def bodies(scheme):
    out = {}
    for kind in HUMANOID_KINDS:
        out[kind] = body_template(kind, humanoid(kind, palette(scheme, kind)), "humanoid")
    for kind, rig in CREATURE_KINDS.items():
        root = head_creature(kind, palette(scheme, kind)) if rig == "head" else spider_creature(kind, palette(scheme, kind))
        out[kind] = body_template(kind, root, rig, rig=rig)
    out["Doll"] = body_template("Doll", humanoid("Doll", palette(scheme, "Doll")), "doll", scale=3.5)
    out["Guard"] = body_template("Guard", humanoid("Guard", palette(scheme, "Guard")), "guard")
    out["Seeker"] = body_template("Seeker", humanoid("Seeker", palette(scheme, "Seeker")), "humanoid")
    out["Brawler"] = body_template("Brawler", humanoid("Brawler", palette(scheme, "Brawler")), "humanoid")
    colours = palette(scheme, "Headsets")
    for name, make in HEADSETS.items():
        out["Headsets/" + name] = obj(name, children=make(colours[name]))
    return out


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    ap.add_argument("--scheme", default="default", help="colour scheme of the bodies")
    ap.add_argument("--bodies-only", action="store_true", help="write only the body templates (a recolour)")
    ap.add_argument("--list-schemes", action="store_true")
    args = ap.parse_args()
    if args.list_schemes:
        print("\n".join(SCHEMES))
        return 0
    if args.scheme not in SCHEMES:
        print("unknown scheme '%s' (have: %s)" % (args.scheme, ", ".join(SCHEMES)), file=sys.stderr)
        return 2
    count = 0
    for name, data in bodies(args.scheme).items():
        write(os.path.join(args.assets, "resources", "Bodies", name + ".json"), data)
        count += 1
    if not args.bodies_only:
        for rig, clips in (("humanoid", humanoid_clips()), ("head", head_clips()), ("spider", spider_clips()), ("props", prop_clips())):
            for name, clip in clips.items():
                write(os.path.join(args.assets, "animation", "clips", rig, clip_file(name) + ".json"), clip.json())
                count += 1
        for name, data in controllers().items():
            write(os.path.join(args.assets, "animation", "controllers", name + ".json"), data)
            count += 1
    print("wrote %d files under %s" % (count, args.assets))
    return 0


if __name__ == "__main__":
    sys.exit(main())
