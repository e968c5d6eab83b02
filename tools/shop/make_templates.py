#!/usr/bin/env python3
"""Writes the shop's, level selector's and reward room's templates and the item catalogue.

    python3 tools/shop/make_templates.py

Layouts are easier to keep straight as code than as hand-edited JSON: every element is built by
the helpers below (canvas units, 1080 x 1920 reference, +Y up, anchors as fractions).
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..'))
RES = os.path.join(ROOT, 'assets', 'resources')
TEX = 'textures/shop/'

PURPLE, GREEN, ORANGE, BLUE = '#7B5CFF', '#2FBF71', '#FF9F1C', '#4F8BFF'
INK, PAPER, TILE = '#2B2F4A', '#F6F7FD', '#FFFFFF'


# ---- element helpers ---------------------------------------------------------------------

def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), size=(100, 100), pos=(0, 0)):
    return {'type': 'RectTransform', 'anchorMin': list(amin), 'anchorMax': list(amax or amin),
            'pivot': list(pivot), 'sizeDelta': list(size), 'anchoredPosition': list(pos)}


def stretch(inset=(0, 0, 0, 0)):
    """Fills the parent, less left, bottom, right, top insets."""
    l, b, r, t = inset
    return {'type': 'RectTransform', 'anchorMin': [0, 0], 'anchorMax': [1, 1], 'pivot': [0.5, 0.5],
            'sizeDelta': [-(l + r), -(b + t)], 'anchoredPosition': [(l - r) / 2, (b - t) / 2]}


def image(color='#FFFFFF', radius=0, sprite='', raycast=False, aspect=False, cid=None):
    c = {'type': 'Image', 'color': color, 'raycastTarget': raycast, 'cornerRadius': radius}
    if sprite:
        c['sprite'] = TEX + sprite
        c['preserveAspect'] = aspect
    if cid:
        c['id'] = cid
    return c


def text(s, size, color='#FFFFFF', align=4, outline=None, shadow=True, best=False):
    c = {'type': 'Text', 'text': s, 'fontSize': size, 'color': color, 'alignment': align, 'wrap': False}
    if outline:
        c['outlineColor'] = outline
        c['outlineWidth'] = 3
    if shadow:
        c['shadowColor'] = '#00000040'
        c['shadowOffset'] = [0, -4]
    if best:
        c.update({'bestFit': True, 'minSize': 16, 'maxSize': size})
    return c


def call(target, component, method, arg=None, dynamic=False):
    c = {'target': target, 'component': component, 'method': method}
    if dynamic:
        c['dynamic'] = True
    elif isinstance(arg, bool):
        c['bool'] = arg
    elif isinstance(arg, int):
        c['int'] = arg
    elif isinstance(arg, float):
        c['float'] = arg
    elif isinstance(arg, str):
        c['string'] = arg
    return c


def button(calls=(), transition=2):
    return {'type': 'Button', 'transition': transition, 'pressedScale': 0.93, 'onClick': list(calls)}


def node(name, *components, children=(), oid=None, active=True, **extra):
    n = {'name': name}
    if oid:
        n['id'] = oid
    if not active:
        n['active'] = False
    n.update(extra)
    n['components'] = list(components)
    if children:
        n['children'] = list(children)
    return n


def label(name, s, size, rt, color='#FFFFFF', align=4, oid=None, **kw):
    return node(name, rt, text(s, size, color, align, **kw), oid=oid)


def pill(name, rt, color, calls=(), children=(), oid=None, radius=None, active=True, extra=()):
    """A rounded, pressable button with a darker lip under it (the casual-game look)."""
    h = rt['sizeDelta'][1]
    r = radius if radius is not None else h / 2
    lip = node('Lip', stretch((0, -8, 0, 8)), image('#00000033', r))
    return node(name, rt, image(color, r, raycast=True), button(calls), *extra,
                children=[lip] + list(children), oid=oid, active=active)


def coin_icon(rt):
    return node('Coin', rt, image(sprite='coin.png', aspect=True))


def canvas_root(name, order, *components, children=(), oid=None, active=True):
    # Stretched, so the same template works as a screen of its own or placed inside another canvas.
    return node(name, stretch(), {'type': 'Canvas', 'sortOrder': order},
                {'type': 'CanvasScaler', 'referenceResolution': [1080, 1920], 'matchWidthOrHeight': 0.5},
                *components, children=children, oid=oid, active=active)


def write(rel, obj):
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        json.dump(obj, f, indent=1)
        f.write('\n')


# ---- catalogue -----------------------------------------------------------------------------

BODIES = ['CameraMan', 'CameraMan1', 'CameraMan2', 'CameraMan3', 'CameraMan4', 'CameraMan5', 'CameraMan6',
          'KrovelHead1', 'KrovelSpider1', 'KrovelHead2', 'KrovelSpider2']
# (unlock rule, coin value, total, level limit, description)
COIN, VIDEO, LEVEL = 0, 1, 2
SKINS = [
    (COIN, 0, 1, 0, 'Starter'),
    (COIN, 300, 1, 0, ''),
    (VIDEO, 0, 2, 0, 'Watch 2 videos'),
    (COIN, 600, 1, 0, ''),
    (LEVEL, 0, 8, 0, 'Reach level 8'),
    (VIDEO, 250, 3, 0, 'Watch 3 videos or buy'),
    (COIN, 1000, 1, 5, ''),
    (VIDEO, 0, 4, 3, 'Watch 4 videos'),
    (COIN, 1500, 1, 10, ''),
    (LEVEL, 0, 15, 0, 'Reach level 15'),
    (COIN, 2500, 1, 20, ''),
]
HEADSET_MODELS = ['', 'Bodies/Headsets/Headphones', 'Bodies/Headsets/Crown', 'Bodies/Headsets/Bunny',
                  'Bodies/Headsets/Propeller', 'Bodies/Headsets/Headphones', 'Bodies/Headsets/Crown']
HEADSET_TINTS = [[0, 0, 0, 0]] * 5 + [[1.0, 0.82, 0.25, 1], [0.91, 0.29, 0.37, 1]]
HEADSETS = [
    (COIN, 0, 1, 0, 'Bare head'),
    (COIN, 200, 1, 0, ''),
    (COIN, 800, 1, 4, ''),
    (VIDEO, 0, 2, 0, 'Watch 2 videos'),
    (COIN, 500, 1, 2, ''),
    (VIDEO, 300, 3, 6, 'Watch 3 videos or buy'),
    (LEVEL, 0, 12, 0, 'Reach level 12'),
]


def catalogue():
    def entries(table, kind, prefix):
        out = []
        for i, (rule, value, total, limit, desc) in enumerate(table):
            if rule == LEVEL:
                limit = total  # so the tile tells which level brings it
            e = {'ID': i, 'Type': kind, 'AvatarSpriteLock': TEX + 'lock.png',
                 'AvatarSprite': TEX + '%s_%d.png' % (prefix, i), 'UnlockBy': rule, 'ValueInCoin': value,
                 'LevelLimit': limit, 'UCTotal': total, 'UCDesc': desc}
            if i == 0:
                e['ucCurrent'] = total  # the starting item is owned from the start
            out.append(e)
        return out
    write('Catalogue.json', node('Catalogue', {
        'type': 'AssetController',
        'ListSkinSprites': [TEX + 'skin_%d.png' % i for i in range(len(SKINS))],
        'ListHeadsetSprites': [TEX + 'headset_%d.png' % i for i in range(len(HEADSETS))],
        'ListSkinItemData': entries(SKINS, 0, 'skin'),
        'ListHeadsetItemData': entries(HEADSETS, 1, 'headset')}))


def live_avatar(name, oid, idle='', **extra):
    return node(name, {'type': 'CharacterLiveAssetController', 'bodyTemplates': ['Bodies/' + b for b in BODIES],
                       'headsetTemplates': HEADSET_MODELS, 'headsetColors': HEADSET_TINTS, 'idleState': idle},
                oid=oid, **extra)


# ---- shop ----------------------------------------------------------------------------------

def shop_tile():
    bottom = (0.5, 0)
    return node('Tile', rect(size=(270, 340)), image(TILE, 32, raycast=True), button(transition=2),
                {'type': 'ShopItem', 'avatar': '#tAvatar', 'btnWatchAds': '#tVideo', 'btnUse': '#tUse',
                 'select': '#tSelect', 'txtUC': '#tUC', 'btnPurchase': '#tBuy', 'btnPurchaseCanvasGroup': '#tBuy',
                 'txtCost': '#tCost', 'txtUnlockAtLevel': '#tLevel'},
                oid='tile', active=False, children=[
        node('Select', stretch((-8, -8, -8, -8)), image(PURPLE, 40), oid='tSelect', children=[
            node('Inner', stretch((8, 8, 8, 8)), image('#F1EDFF', 32)),
            pill('Tag', rect(bottom, size=(210, 66), pos=(0, 48)), PURPLE, children=[
                label('Text', 'EQUIPPED', 34, stretch())])]),
        node('Plate', rect((0.5, 1), pivot=(0.5, 1), size=(230, 200), pos=(0, -18)), image('#EEF1FA', 28)),
        node('Avatar', rect((0.5, 1), pivot=(0.5, 1), size=(190, 190), pos=(0, -22)),
             image(sprite='skin_0.png', aspect=True), oid='tAvatar'),
        pill('Buy', rect(bottom, size=(240, 80), pos=(0, 54)), GREEN, oid='tBuy', extra=[{'type': 'CanvasGroup'}],
             children=[coin_icon(rect((0, 0.5), size=(56, 56), pos=(44, 2))),
                       label('Cost', '0', 40, stretch((64, 0, 8, 0)), oid='tCost')]),
        pill('Video', rect(bottom, size=(240, 80), pos=(0, 54)), ORANGE, oid='tVideo',
             children=[node('Icon', rect((0, 0.5), size=(60, 60), pos=(46, 2)), image(sprite='video.png', aspect=True)),
                       label('UC', '1', 40, stretch((72, 0, 8, 0)), oid='tUC')]),
        pill('Use', rect(bottom, size=(240, 80), pos=(0, 54)), BLUE, oid='tUse',
             children=[label('Text', 'USE', 40, stretch())]),
        node('Level', rect(bottom, size=(260, 100), pos=(0, 60)),
             text('UNLOCK AT\n<size=60>Lv.1</size>', 30, INK, 4, shadow=False), oid='tLevel', children=[
                 node('Lock', rect((1, 1), size=(54, 54), pos=(-20, 40)), image(sprite='lock.png', aspect=True))]),
    ])


def scroll_page(name, grid_id, oid, active):
    return node(name, stretch((0, 30, 0, 180)), oid=oid, active=active, children=[
        node('Scroll', stretch(), image('#00000000', raycast=True), {'type': 'RectMask'},
             {'type': 'ScrollRect', 'content': '#' + grid_id, 'horizontal': True, 'vertical': False,
              'movementType': 1, 'inertia': True},
             oid=grid_id + 'Scroll', children=[
                 node('Grid', rect((0, 0), (0, 1), pivot=(0, 1), size=(1000, 0)), oid=grid_id)])])


def shop():
    shop_component = [
        {'type': 'Shop', 'shopItemTemplate': '#tile', 'canvasGroup': '#panel', 'grids': ['#skinGrid', '#hatGrid'],
         'scrolls': ['#skinGridScroll', '#hatGridScroll'], 'tabCanvasGroups': ['#tab0', '#tab1'],
         'tabContents': ['#page0', '#page1'], 'manequine': '#manequine', 'eConfetti': '#confetti',
         'txtCoin': '#shopCoin', 'sfxNewAsset': 'sounds/confetti.wav', 'rows': 2, 'tileSize': [270, 340],
         'spacing': [24, 24], 'manequineViewport': [0.5, 0.41, 7.5], 'manequineSpin': 25}]
    panel_components = [{'type': 'CanvasGroup', 'alpha': 0, 'id': 'shopGroup'}]
    tab = lambda i, s: pill('Tab%d' % i, rect((0.5, 1), pivot=(0.5, 1), size=(440, 120), pos=(-235 + 470 * i, -40)),
                            PURPLE, [call('#shop', 'Shop', 'OnTabSelect', i)], oid='tab%d' % i,
                            extra=[{'type': 'CanvasGroup'}], children=[label('Text', s, 46, stretch())])
    panel = canvas_root('ShopPanel', 20, *panel_components, oid='panel', active=False, children=[
        # The top half stays clear: the preview character stands there in the world.
        node('TopShade', rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 220)), image('#1B1F3A66')),
        pill('Close', rect((0, 1), size=(120, 120), pos=(90, -100)), '#FF5A5A', [call('#shop', 'Shop', 'Hide')],
             children=[label('X', 'X', 60, stretch())]),
        label('Title', 'SHOP', 80, rect((0.5, 1), size=(500, 120), pos=(0, -100)), outline='#2B2F4A'),
        node('CoinBar', rect((1, 1), size=(320, 100), pos=(-200, -100)), image('#1B1F3A99', 50), children=[
            coin_icon(rect((0, 0.5), size=(80, 80), pos=(50, 0))),
            label('Amount', '0', 52, stretch((96, 0, 20, 0)), oid='shopCoin', align=5)]),
        node('Card', rect((0, 0), (1, 0), pivot=(0.5, 0), size=(-40, 960), pos=(0, 20)), image(PAPER, 56),
             children=[tab(0, 'SKINS'), tab(1, 'HEADSETS'),
                       scroll_page('Page0', 'skinGrid', 'page0', True),
                       scroll_page('Page1', 'hatGrid', 'page1', False)]),
        shop_tile(),
        live_avatar('Manequine', 'manequine', children=[
            node('Confetti', {'type': 'ParticleSystem', 'playOnAwake': False, 'loop': False, 'duration': 1,
                              'startLifetime': [1.2, 2.0], 'startSpeed': [4, 8], 'startSize': [0.08, 0.16],
                              'gravityModifier': 0.6, 'rateOverTime': 0, 'bursts': [{'time': 0, 'count': 120}],
                              'shape': 0, 'radius': 0.3, 'startRotation3D': True,
                              'startColor': '#FFFFFF', 'simulationSpace': 1,
                              'colorOverLifetime': [{'time': 0, 'color': '#FFD23F'}, {'time': 0.33, 'color': '#FF5A7A'},
                                                    {'time': 0.66, 'color': '#4FC3FF'}, {'time': 1, 'color': '#7B5CFF'}]},
                 oid='confetti', position=[0, 1.6, 0])]),
    ])
    # The starting-skin offer: a card that pops in over everything.
    option = lambda i, tag, color: pill('Option%d' % i, rect(size=(270, 360), pos=(-300 + 300 * i, 40)), TILE,
                                        [call('#offer', 'SkinOptions', 'OnOptionSelected', i)], radius=32,
                                        oid='opt%d' % i, children=[
        node('Plate', rect((0.5, 1), pivot=(0.5, 1), size=(230, 230), pos=(0, -20)), image('#EEF1FA', 28)),
        node('Avatar', rect((0.5, 1), pivot=(0.5, 1), size=(210, 210), pos=(0, -30)),
             image(sprite='skin_%d.png' % i, aspect=True), oid='optImg%d' % i),
        node('Tag', rect((0.5, 0), size=(220, 70), pos=(0, 54)), image(color, 35), children=[
            label('Text', tag, 34, stretch())])])
    offer = node('SkinOptions', {'type': 'SkinOptions', 'id': 'offerComp', 'dialog': '#offerCard',
                                 'selected': '#offerMark', 'options': ['#opt0', '#opt1', '#opt2'],
                                 'optionImages': ['#optImg0', '#optImg1', '#optImg2'],
                                 # the home screen decides when to offer it (SetUpAndShow)
                                 'showOnFirstLaunch': False},
                 oid='offer', children=[canvas_root('OfferCanvas', 40, children=[
        node('Card', rect(size=(980, 900)), oid='offerCard', active=False, children=[
            node('Dim', rect(size=(4000, 4000)), image('#0B0E2299', raycast=True)),
            node('Back', stretch(), image(PAPER, 60)),
            label('Title', 'CHOOSE YOUR LOOK', 64, rect((0.5, 1), size=(900, 120), pos=(0, -90)), color=INK,
                  shadow=False),
            node('Marker', rect(size=(296, 386)), image(PURPLE, 44), oid='offerMark', active=False),
            option(0, 'FREE', GREEN), option(1, 'AD', ORANGE), option(2, 'AD', ORANGE),
            pill('Select', rect((0.5, 0), size=(520, 130), pos=(0, 120)), GREEN,
                 [call('#offer', 'SkinOptions', 'OnButtonSelect')], children=[label('Text', 'START', 56, stretch())]),
        ])])])
    # The root carries the shop (the home screen calls Shop.Show on it); the panel and the
    # starting-skin offer come and go below it.
    write('UI/Shop.json', node('Shop', stretch(), *shop_component, oid='shop', children=[panel, offer]))


# ---- level selector ------------------------------------------------------------------------

def level_selector(levels=30, columns=5):
    tiles = []
    size, gap = 150, 22
    for n in range(1, levels + 1):
        col, row = (n - 1) % columns, (n - 1) // columns
        x = gap + col * (size + gap) + size / 2
        y = -(gap + row * (size + gap) + size / 2)
        tiles.append(node('Level%d' % n, rect((0, 1), size=(size, size), pos=(x, y)), image('#D7DCEB', 30),
                          {'type': 'LevelItem', 'Level': n, 'avatar': '#lvA%d' % n, 'btnPlay': '#lvP%d' % n,
                           'unknownMark': '#lvU%d' % n, 'txtLevel': '#lvT%d' % n}, children=[
            node('Avatar', stretch(), image(GREEN, 30), oid='lvA%d' % n, children=[
                label('Number', str(n), 56, stretch((0, 10, 0, 0)))]),
            node('Play', rect((1, 0), size=(48, 48), pos=(-30, 30)), image(sprite='video.png', aspect=True),
                 oid='lvP%d' % n),
            node('Unknown', rect(size=(64, 64), pos=(0, 22)), image(sprite='lock.png', aspect=True), oid='lvU%d' % n),
            label('Text', str(n), 34, rect((0.5, 0), size=(140, 50), pos=(0, 34)), color='#6B7390', oid='lvT%d' % n,
                  shadow=False)]))
    rows = (levels + columns - 1) // columns
    width = gap + columns * (size + gap)
    widget_row = node('Widget', rect((0.5, 1), size=(860, 140), pos=(0, -260)),
                      {'type': 'LevelSelectorWidget', 'inpLevel': '#lvInput'}, oid='lvWidget', children=[
        pill('Minus', rect((0, 0.5), size=(130, 120), pos=(75, 0)), BLUE,
             [call('#lvWidget', 'LevelSelectorWidget', 'OnLevelAlter', -1)], children=[label('T', '-', 72, stretch())]),
        node('Input', rect(size=(220, 120), pos=(-150, 0)), image(TILE, 30, raycast=True),
             {'type': 'InputField', 'textComponent': '#lvInputText', 'contentType': 1, 'characterLimit': 4,
              'onEndEdit': [call('#lvWidget', 'LevelSelectorWidget', 'OnLevelInput', dynamic=True)],
              'onValueChanged': [call('#lvWidget', 'LevelSelectorWidget', 'OnLevelInput', dynamic=True)]},
             oid='lvInput', children=[label('Text', '1', 60, stretch(), color=INK, oid='lvInputText', shadow=False)]),
        pill('Plus', rect(size=(130, 120), pos=(50, 0)), BLUE,
             [call('#lvWidget', 'LevelSelectorWidget', 'OnLevelAlter', 1)], children=[label('T', '+', 72, stretch())]),
        pill('Play', rect((1, 0.5), size=(270, 120), pos=(-140, 0)), GREEN,
             [call('#lvWidget', 'LevelSelectorWidget', 'LoadSelectedLevel')], children=[label('T', 'PLAY', 56, stretch())]),
    ])
    panel = node('Panel', stretch(), {'type': 'LevelSelectorUI', 'grid': '#lvGrid', 'scrollRect': '#lvScroll'},
                 oid='lvPanel', active=False, children=[
        node('Dim', stretch(), image('#0B0E22AA', raycast=True)),
        node('Card', rect(size=(960, 1400)), image(PAPER, 60), children=[
            label('Title', 'SELECT LEVEL', 70, rect((0.5, 1), size=(800, 120), pos=(0, -100)), color=INK, shadow=False),
            pill('Close', rect((1, 1), size=(110, 110), pos=(-40, -40)), '#FF5A5A',
                 [call('#lvPanel', 'LevelSelectorUI', 'Close')], children=[label('X', 'X', 56, stretch())]),
            widget_row,
            node('List', rect((0.5, 0), pivot=(0.5, 0), size=(width, 960), pos=(0, 50)),
                 image('#00000000', raycast=True), {'type': 'RectMask'},
                 {'type': 'ScrollRect', 'content': '#lvGrid', 'horizontal': False, 'vertical': True,
                  'movementType': 1}, oid='lvScroll', children=[
                node('Grid', rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, gap + rows * (size + gap))),
                     oid='lvGrid', children=tiles)])])])
    write('UI/LevelSelector.json', canvas_root('LevelSelector', 15, {'type': 'LevelSelector', 'panel': '#lvPanel'},
                                               children=[panel]))


# ---- reward room ---------------------------------------------------------------------------

def cube(name, pos, scale, color, collider=True, rot=None, oid=None):
    comps = [{'type': 'MeshRenderer', 'mesh': 'builtin:cube', 'color': color}]
    if collider:
        comps.append({'type': 'BoxCollider', 'size': [1, 1, 1]})
    extra = {'position': pos, 'scale': scale}
    if rot:
        extra['rotation'] = rot
    return node(name, *comps, oid=oid, **extra)


def mesh(name, kind, pos, scale, color, rot=None):
    extra = {'position': pos, 'scale': scale}
    if rot:
        extra['rotation'] = rot
    return node(name, {'type': 'MeshRenderer', 'mesh': 'builtin:' + kind, 'color': color}, **extra)


def banknote():
    write('Props/Banknote.json', node('Banknote', {'type': 'Rigidbody', 'mass': 3, 'drag': 1.2, 'angularDrag': 0.8},
                                      {'type': 'BoxCollider', 'size': [0.5, 0.025, 0.25]}, children=[
        mesh('Paper', 'cube', [0, 0, 0], [0.5, 0.025, 0.25], '#4CC26A'),
        mesh('Band', 'cube', [0, 0, 0], [0.11, 0.03, 0.252], '#D9F5E1'),
        mesh('Seal', 'cylinder', [0, 0, 0], [0.08, 0.016, 0.08], '#2E8C49')]))


def coin_stack(name, x, z, n):
    return node(name, position=[x, 0, z], children=[
        mesh('C%d' % i, 'cylinder', [0.03 * (i % 2), 0.05 + 0.1 * i, 0], [0.5, 0.05, 0.5], '#FFC93C') for i in range(n)])


def reward_room():
    walls = [
        # The floor runs on out in front of the room, under the camera, so no void shows below it.
        cube('Floor', [0, -0.25, -10], [9, 0.5, 29], '#FFB38A'),
        cube('Rug', [0, 0.01, 0.8], [4.4, 0.02, 3.4], '#7B5CFF', collider=False),
        cube('RugEdge', [0, 0.005, 0.8], [4.8, 0.02, 3.8], '#FFD23F', collider=False),
        cube('BackWall', [0, 4, 4.5], [9, 8, 0.4], '#5EC8FF'),
        cube('LeftWall', [-4.5, 4, 0], [0.4, 8, 9], '#48B0F0'),
        cube('RightWall', [4.5, 4, 0], [0.4, 8, 9], '#48B0F0'),
        cube('Stripe', [0, 1.1, 4.28], [9, 0.25, 0.05], '#FFFFFF', collider=False),
        cube('Skirting', [0, 0.15, 4.28], [9, 0.3, 0.05], '#2E7BD6', collider=False),
    ]
    dromps = [
        node('Treasure', oid='dromp0', children=[
            coin_stack('StackL', -2.6, 2.6, 6), coin_stack('StackL2', -1.9, 3.2, 4),
            coin_stack('StackR', 2.6, 2.8, 7), coin_stack('StackR2', 1.8, 3.3, 3)]),
        node('Chute', oid='dromp1', position=[0, 7.0, 1.2], children=[
            mesh('Funnel', 'cylinder', [0, 0.3, 0], [1.5, 0.35, 1.5], '#FFD23F'),
            mesh('Rim', 'cylinder', [0, 0.62, 0], [1.7, 0.06, 1.7], '#FF9F1C'),
            mesh('Pipe', 'cylinder', [0, -0.15, 0], [0.8, 0.25, 0.8], '#FF9F1C')]),
    ]
    no_dromps = [
        node('Closed', oid='nodromp0', position=[0, 4.2, 4.2], children=[
            mesh('Board', 'cube', [0, 0, 0], [3.2, 0.9, 0.1], '#FF5A5A'),
            mesh('Bar', 'cube', [0, 0, -0.06], [2.8, 0.18, 0.05], '#FFFFFF')]),
    ]
    # Canvas units from the bottom: the medium-rectangle ad (300x250 dp at the bottom centre) is
    # up while the room shows and covers everything below 810, so the panel stacks tightly just
    # above it (skip 830-920, claim 940-1076, card 1096-1200). The space between the card and the
    # result screen's title (which ends near 1505, counted from the bottom at 9:16) is left clear
    # for the celebrating avatar; see the room camera below.
    ui = canvas_root('RewardUI', 30, children=[
        node('Total', rect((0.5, 1), size=(400, 96), pos=(0, -80)), image('#1B1F3A99', 48), children=[
            coin_icon(rect((0, 0.5), size=(76, 76), pos=(56, 0))),
            label('Amount', '0', 60, stretch((104, 0, 30, 0)), oid='rrTotal', align=5)]),
        node('First', stretch(), {'type': 'CanvasGroup', 'alpha': 0, 'interactable': False, 'blocksRaycasts': False},
             oid='rrFirst', children=[
            # No title of its own: the result screen's label stays up above the room. One row:
            # the caption on the left, the coin and the amount on the right.
            node('Card', rect((0.5, 0), size=(760, 104), pos=(0, 1148)), image('#FFFFFFF0', 52), children=[
                label('Head', 'YOUR REWARD', 40, rect((0, 0.5), pivot=(0, 0.5), size=(330, 80), pos=(44, 0)),
                      color='#6B7390', align=3, shadow=False),
                coin_icon(rect((0, 0.5), size=(76, 76), pos=(438, 0))),
                label('EarnX', '0', 76, rect((0, 0.5), pivot=(0, 0.5), size=(270, 100), pos=(486, 0)),
                      color='#FF9F1C', align=3, outline='#2B2F4A', oid='rrEarnX', best=True)]),
            pill('ClaimX', rect((0.5, 0), size=(700, 136), pos=(0, 1008)), GREEN,
                 [call('#rewardRoom', 'UIRewardRoom', 'WatchAdsEarnX')], children=[
                node('Icon', rect((0, 0.5), size=(88, 88), pos=(100, 4)), image(sprite='video.png', aspect=True)),
                label('Text', 'CLAIM x5', 68, stretch((150, 0, 20, 0)))])]),
        node('Second', stretch(), {'type': 'CanvasGroup', 'alpha': 0, 'interactable': False, 'blocksRaycasts': False},
             oid='rrSecond', children=[
            pill('Claim', rect((0.5, 0), size=(560, 90), pos=(0, 875)), '#1B1F3A88',
                 [call('#rewardRoom', 'UIRewardRoom', 'Next')], children=[
                label('Text', 'NO, THANKS', 42, rect((0, 0.5), pivot=(0, 0.5), size=(290, 76), pos=(36, 0)), align=3),
                coin_icon(rect((0, 0.5), size=(56, 56), pos=(360, 0))),
                label('Earn', '0', 46, rect((0, 0.5), pivot=(0, 0.5), size=(150, 76), pos=(396, 0)), align=3,
                      oid='rrEarn')])]),
    ])
    room = node('RewardRoom',
                {'type': 'RewardRoom', 'cashTemplate': '$Props/Banknote', 'noDromps': ['#nodromp0'],
                 'dromps': ['#dromp0', '#dromp1'], 'moneyOut': '#moneyOut', 'cam': '#rrCam',
                 'avatarCharacter': '#rrAvatar', 'ui': '#rewardRoom', 'sfxCash': 'sounds/cash_drop.wav'},
                {'type': 'UIRewardRoom', 'txtTotal': '#rrTotal', 'txtEarn': '#rrEarn', 'txtEarnX': '#rrEarnX',
                 'canvas': '#rrFirst', 'canvasEarn': '#rrSecond'},
                oid='rewardRoom', active=False, position=[0, -200, 0], children=[
        node('Shell', children=walls),
        *dromps, *no_dromps,
        # Just above the top of the picture: the banknotes rain in from out of view.
        node('MoneyOut', oid='moneyOut', position=[0, 6.6, 1.2]),
        # Far back and nearly level (the main camera's field of view is 40 degrees), so the whole
        # avatar, jumping with its hands up, stays between the title and the reward card: at 9:16
        # it spans about 425 to 710 canvas units from the top; taller screens keep the same
        # fractions and only gain rug below it. The chute sits above the picture.
        node('Cam', oid='rrCam', position=[0, 2.1, -23.0], rotation=[10, 0, 0]),
        node('Podium', position=[0, 0, 0.8], children=[
            mesh('Top', 'cylinder', [0, 0.15, 0], [1.6, 0.15, 1.6], '#FFFFFF'),
            mesh('Ring', 'cylinder', [0, 0.05, 0], [1.8, 0.05, 1.8], '#FFD23F')]),
        live_avatar('Avatar', 'rrAvatar', idle='victory00', position=[0, 0.3, 0.8], rotation=[0, 180, 0]),
        ui,
    ])
    write('Rooms/RewardRoom.json', room)


if __name__ == '__main__':
    catalogue()
    shop()
    level_selector()
    banknote()
    reward_room()
    print('wrote templates under', RES)
