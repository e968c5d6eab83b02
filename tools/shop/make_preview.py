#!/usr/bin/env python3
"""Writes assets/scenes/shop-preview.json: the shop, the starting-skin offer, the level selector
and the reward room in a bare stage, with one button each to open them (for screenshots:
tap the button with --script, see tools/shop/preview.sh)."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_templates import ROOT, call, label, node, pill, rect, stretch  # noqa: E402

BUTTONS = [('Shop', '#shop', 'Shop', 'Show', None), ('Offer', '#shop', 'Shop', 'ShowStartingOffer', None),
           ('Levels', '#levels', 'LevelSelector', 'Show', None), ('Reward', '#room', 'RewardRoom', 'ShowEarning', 120)]


def main():
    buttons = []
    for i, (name, target, comp, method, arg) in enumerate(BUTTONS):
        # y from the bottom: 150, 300, 450, 600 (reference pixels from the top: 1770, 1620, ...)
        buttons.append(pill('Open' + name, rect((0.5, 0), size=(420, 110), pos=(0, 150 + 150 * i)), '#7B5CFF',
                            # the preview's own buttons step aside once something opened
                            [call(target, comp, method, arg), call('#buttons', 'CanvasGroup', 'SetAlpha', 0.0),
                             call('#buttons', 'CanvasGroup', 'SetBlocksRaycasts', False)],
                            children=[label('T', name.upper(), 48, stretch())]))
    scene = {'objects': [
        node('Root', children=[
            node('Catalogue', template='Catalogue'),
            node('Data', {'type': 'DataController'}),
            node('Global', {'type': 'GlobalController'})]),
        node('Main Camera', {'type': 'Camera', 'fieldOfView': 50, 'clearFlags': 1, 'backgroundColor': '#8FD3FF'},
             tag='MainCamera', position=[0, 2.4, -7], rotation=[8, 0, 0]),
        node('Render Settings', {'type': 'RenderSettings', 'ambientSkyColor': '#DCE8FF',
                                 'ambientEquatorColor': '#B4BED0', 'ambientGroundColor': '#75685F'}),
        node('Sun', {'type': 'Light', 'lightType': 0, 'color': '#FFF4E0', 'intensity': 1.0}, rotation=[50, 30, 0]),
        node('Ground', {'type': 'MeshRenderer', 'mesh': 'builtin:plane', 'color': '#9BDDC0'}, scale=[4, 1, 4]),
        node('Stage', {'type': 'RectTransform'}, {'type': 'Canvas', 'sortOrder': 0},
             {'type': 'CanvasScaler', 'referenceResolution': [1080, 1920], 'matchWidthOrHeight': 0.5},
             children=[node('Buttons', stretch(), {'type': 'CanvasGroup'}, oid='buttons', children=buttons)] + [
                 node('Shop', template='UI/Shop', oid='shop'),
                 node('Levels', template='UI/LevelSelector', oid='levels')]),
        node('Room', template='Rooms/RewardRoom', oid='room', active=False),
    ]}
    path = os.path.join(ROOT, 'assets', 'scenes', 'shop-preview.json')
    with open(path, 'w') as f:
        json.dump(scene, f, indent=1)
        f.write('\n')
    print('wrote', path)


if __name__ == '__main__':
    main()
