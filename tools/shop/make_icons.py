#!/usr/bin/env python3
"""Draws the shop's flat pictures: one portrait per skin (coloured from the body templates), one
icon per headset, and the interface icons (coin, video, lock, banknote).

    python3 tools/shop/make_icons.py      # writes assets/textures/shop/*.png
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from png import Canvas, hex_color as C, shade  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..'))
OUT = os.path.join(ROOT, 'assets', 'textures', 'shop')
BODIES = os.path.join(ROOT, 'assets', 'resources', 'Bodies')
SIZE = 160

SKINS = ['CameraMan', 'CameraMan1', 'CameraMan2', 'CameraMan3', 'CameraMan4', 'CameraMan5', 'CameraMan6',
         'KrovelHead1', 'KrovelSpider1', 'KrovelHead2', 'KrovelSpider2']


def body_colors(kind):
    colors = {}

    def walk(o):
        for c in o.get('components', []):
            if c.get('type') == 'MeshRenderer' and c.get('color'):
                colors[o['name']] = C(c['color'])
        for ch in o.get('children', []):
            walk(ch)
    with open(os.path.join(BODIES, kind + '.json')) as f:
        walk(json.load(f))
    return colors


def face(cv, cx, cy, s, col, eyes=2):
    white, pupil = col.get('EyeL', col.get('Eye0', C('#FFFFFF'))), col.get('PupilL', col.get('Pupil0', C('#1E1E26')))
    offsets = [(-0.22, 0), (0.22, 0)] if eyes == 2 else [(-0.3, 0.05), (-0.1, -0.08), (0.1, -0.08), (0.3, 0.05)]
    r = 0.12 if eyes == 2 else 0.085
    for ox, oy in offsets:
        cv.circle(cx + ox * s, cy + oy * s, r * s, white)
        cv.circle(cx + ox * s + 0.02 * s, cy + oy * s + 0.02 * s, r * 0.55 * s, pupil)
        cv.circle(cx + ox * s - 0.02 * s, cy + oy * s - 0.03 * s, r * 0.2 * s, C('#FFFFFF'))


def humanoid(kind, col):
    cv = Canvas(SIZE, SIZE)
    chest = col.get('ChestMesh', C('#FFC83D'))
    skin = col.get('HeadMesh', C('#FFD2A6'))
    cv.rrect(28, 118, 132, 200, 30, chest)
    cv.rrect(28, 118, 132, 130, 6, shade(chest, 0.85))
    if 'Scarf' in col:
        cv.rrect(44, 110, 116, 126, 8, col['Scarf'])
    if 'Bib' in col:
        cv.rrect(56, 126, 104, 170, 8, col['Bib'])
    if 'Backpack' in col:
        cv.rrect(22, 124, 36, 170, 6, col['Backpack'])
        cv.rrect(124, 124, 138, 170, 6, col['Backpack'])
    cv.rrect(40, 34, 120, 114, 24, skin)
    face(cv, 80, 74, 80, col)
    cheek = col.get('CheekL', C('#FF9AA2'))
    cv.ellipse(52, 92, 7, 4, (cheek[0], cheek[1], cheek[2], 0.8))
    cv.ellipse(108, 92, 7, 4, (cheek[0], cheek[1], cheek[2], 0.8))
    cv.rrect(70, 96, 90, 103, 3, col.get('Mouth', C('#B23A48')))
    if 'Brim' in col or ('Crown' in col and 'Pompom' not in col):
        hat = col.get('Crown', col.get('Brim'))
        cv.rrect(38, 22, 122, 50, 12, hat)
        cv.rrect(60, 40, 136, 52, 6, shade(col.get('Brim', hat), 0.85))
        if 'Band' in col:
            cv.rrect(38, 38, 122, 46, 2, col['Band'])
    elif 'Pompom' in col:
        cv.rrect(38, 20, 122, 52, 16, col['Crown'])
        cv.rrect(36, 44, 124, 54, 5, col['Pompom'])
        cv.circle(80, 16, 11, col['Pompom'])
    elif 'Hair' in col:
        cv.rrect(38, 28, 122, 56, 18, col['Hair'])
        cv.circle(46, 30, 13, col.get('BunL', col['Hair']))
        cv.circle(114, 30, 13, col.get('BunR', col['Hair']))
    elif 'CupL' in col:
        cv.rrect(44, 22, 116, 34, 6, col['Band'])
        cv.rrect(30, 60, 46, 96, 7, col['CupL'])
        cv.rrect(114, 60, 130, 96, 7, col['CupR'])
    elif 'Stalk' in col:
        cv.rrect(77, 12, 83, 36, 3, col['Stalk'])
        cv.circle(80, 12, 9, col['Ball'])
    return cv


def creature(kind, col):
    cv = Canvas(SIZE, SIZE)
    body, head = col.get('BodyMesh'), col.get('HeadMesh')
    if 'Spider' in kind:
        tip = col.get('Tip0', C('#3B1A4A'))
        for i, (a, b) in enumerate([(-1, 0.2), (-1, 0.6), (-1, 1.0), (1, 0.2), (1, 0.6), (1, 1.0)]):
            x0, y0 = 80 + a * 34, 112 + b * 10
            x1, y1 = 80 + a * 70, 92 + b * 40
            cv.polygon([(x0, y0 - 5), (x1, y1 - 4), (x1 + a * 4, y1 + 4), (x0, y0 + 5)], body)
            cv.circle(x1 + a * 2, y1 + 2, 5, tip)
        cv.ellipse(80, 118, 46, 34, body)
        for k in range(3):
            if 'Stripe%d' % k in col:
                cv.rrect(48 + k * 22, 100, 60 + k * 22, 138, 5, col['Stripe%d' % k])
        if 'Spot' in col:
            cv.circle(80, 120, 12, col['Spot'])
        cv.ellipse(80, 72, 40, 32, head)
        face(cv, 80, 70, 80, col, eyes=4)
        fang = col.get('FangL', tip)
        cv.polygon([(66, 96), (74, 96), (70, 110)], fang)
        cv.polygon([(86, 96), (94, 96), (90, 110)], fang)
    else:
        cv.rrect(44, 112, 116, 170, 26, body)
        cv.circle(80, 76, 50, head)
        if 'HornL' in col:
            cv.polygon([(42, 48), (56, 36), (36, 14)], col['HornL'])
            cv.polygon([(118, 48), (104, 36), (124, 14)], col['HornR'])
        if 'Sprout' in col:
            cv.rrect(77, 14, 83, 34, 3, col.get('Leaf', body))
            cv.ellipse(92, 16, 12, 6, col['Sprout'])
        face(cv, 80, 68, 84, col)
        cv.ellipse(80, 100, 22, 10, col.get('Grin', C('#1E1E26')))
        if 'Tongue' in col:
            cv.ellipse(80, 106, 9, 5, col['Tongue'])
    return cv


def headset_icon(kind):
    cv = Canvas(SIZE, SIZE)
    if kind == 'none':
        cv.circle(80, 80, 48, C('#FFFFFF', 0.9))
        cv.circle(80, 80, 38, (0, 0, 0, 0))
        cv.shape(lambda x, y: abs(math.hypot(x - 80, y - 80) - 44) - 6, C('#B8C2D6'), (30, 30, 130, 130))
        cv.polygon([(50, 56), (56, 50), (110, 104), (104, 110)], C('#B8C2D6'))
        return cv
    if kind.startswith('headphones'):
        band, cup = (C('#FFD23F'), C('#E0A800')) if kind.endswith('gold') else (C('#3D4A66'), C('#FF5A7A'))
        cv.shape(lambda x, y: max(abs(math.hypot(x - 80, y - 88) - 46) - 8, y - 90), band, (26, 34, 134, 96))
        cv.rrect(22, 78, 52, 128, 12, cup)
        cv.rrect(108, 78, 138, 128, 12, cup)
        cv.rrect(30, 86, 44, 120, 6, shade(cup, 1.3))
        cv.rrect(116, 86, 130, 120, 6, shade(cup, 1.3))
    elif kind.startswith('crown'):
        gold, gem = (C('#FFD23F'), C('#FF4D6D')) if kind == 'crown' else (C('#E84A5F'), C('#FFE066'))
        cv.polygon([(26, 120), (26, 56), (52, 86), (80, 40), (108, 86), (134, 56), (134, 120)], gold)
        cv.rrect(26, 110, 134, 128, 4, shade(gold, 0.85))
        for x, y in [(26, 56), (80, 40), (134, 56)]:
            cv.circle(x, y, 8, gold)
        cv.circle(80, 96, 9, gem)
        cv.circle(52, 102, 6, C('#4FC3FF'))
        cv.circle(108, 102, 6, C('#4FC3FF'))
    elif kind == 'bunny':
        white, pink = C('#FFFFFF'), C('#FFB3C7')
        cv.ellipse(56, 62, 16, 46, white)
        cv.ellipse(104, 62, 16, 46, white)
        cv.ellipse(56, 66, 8, 34, pink)
        cv.ellipse(104, 66, 8, 34, pink)
        cv.rrect(30, 110, 130, 126, 8, C('#FF8FB1'))
    elif kind == 'propeller':
        cv.shape(lambda x, y: max(math.hypot(x - 80, y - 118) - 48, y - 118), C('#4FC3FF'), (32, 70, 128, 118))
        cv.shape(lambda x, y: max(math.hypot(x - 80, y - 118) - 48, y - 118, -(x - 64), x - 96), C('#FFD23F'),
                 (32, 70, 128, 118))
        cv.rrect(30, 114, 130, 124, 5, C('#2E7BD6'))
        cv.rrect(77, 44, 83, 74, 3, C('#3D4A66'))
        cv.ellipse(52, 44, 28, 8, C('#FF5A5A'))
        cv.ellipse(108, 44, 28, 8, C('#45D483'))
        cv.circle(80, 44, 7, C('#3D4A66'))
    return cv


def coin():
    cv = Canvas(96, 96)
    cv.circle(48, 50, 42, C('#E09A00'))
    cv.circle(48, 46, 42, C('#FFC93C'))
    cv.circle(48, 46, 32, C('#FFB000'))
    cv.circle(48, 46, 28, C('#FFD65C'))
    cv.rrect(40, 28, 56, 64, 6, C('#F0A500'))
    cv.ellipse(34, 30, 8, 5, C('#FFFFFF', 0.7))
    return cv


def video():
    cv = Canvas(96, 96)
    cv.rrect(8, 20, 88, 76, 16, C('#FFFFFF'))
    cv.polygon([(38, 34), (38, 62), (62, 48)], C('#2FBF71'))
    return cv


def lock():
    cv = Canvas(96, 96)
    cv.shape(lambda x, y: max(abs(math.hypot(x - 48, y - 42) - 18) - 6, y - 46), C('#C9D1E3'), (20, 14, 76, 50))
    cv.rrect(22, 42, 74, 86, 10, C('#8C97B0'))
    cv.circle(48, 60, 7, C('#4A5570'))
    cv.rrect(45, 60, 51, 74, 3, C('#4A5570'))
    return cv


def banknote():
    cv = Canvas(128, 64)
    cv.rrect(2, 4, 126, 60, 8, C('#3DAE5C'))
    cv.rrect(10, 12, 118, 52, 6, C('#5FD07A'))
    cv.circle(64, 32, 14, C('#3DAE5C'))
    cv.rrect(60, 22, 68, 42, 3, C('#D8F5DF'))
    return cv


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, kind in enumerate(SKINS):
        col = body_colors(kind)
        cv = creature(kind, col) if kind.startswith('Krovel') else humanoid(kind, col)
        cv.save(os.path.join(OUT, 'skin_%d.png' % i))
    for i, kind in enumerate(['none', 'headphones', 'crown', 'bunny', 'propeller', 'headphones_gold', 'crown_ruby']):
        headset_icon(kind).save(os.path.join(OUT, 'headset_%d.png' % i))
    coin().save(os.path.join(OUT, 'coin.png'))
    video().save(os.path.join(OUT, 'video.png'))
    lock().save(os.path.join(OUT, 'lock.png'))
    banknote().save(os.path.join(OUT, 'banknote.png'))
    print('wrote', OUT)


if __name__ == '__main__':
    main()
