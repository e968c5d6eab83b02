#!/usr/bin/env python3
"""Writes the "Game" and "Splash" scenes and the test level templates.

The interface trees are long and repetitive (every button is a shadow, a face and a label), so
they are built here from a few helpers instead of by hand. Run from the repository root:

    python3 tools/ui/make_scenes.py

and commit the JSON it writes. Templates of the shop, the level selector, the reward room and
the catalogue are nested when their files exist.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shop"))
import make_templates as catalogue  # noqa: E402  (the item catalogue's tables)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# Palette: bright and friendly.
INK = "#3B2A5A"
WHITE = "#FFFFFF"
YELLOW, YELLOW_DARK = "#FFC83D", "#E0951F"
GREEN, GREEN_DARK = "#4CD964", "#2EA84A"
PINK, PINK_DARK = "#FF5FA2", "#D13D7E"
BLUE, BLUE_DARK = "#4DA8FF", "#2F74D0"
PURPLE, PURPLE_DARK = "#8E6CFF", "#5E45C7"
RED = "#FF4D5E"
# Levels in the cycle and the dots that show the player's way
# through them on the home screen.
LEVEL_LIMIT = 6
DOTS = min(LEVEL_LIMIT, 7)


def has_template(path):
    return os.path.exists(os.path.join(ASSETS, "resources", path + ".json"))


# ---- interface helpers ----

def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch(inset=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "sizeDelta": [-2 * inset, -2 * inset], "anchoredPosition": [0, 0]}


def image(color, radius=0, raycast=False, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if radius:
        c["cornerRadius"] = radius
    c.update(extra)
    return c


def text(value, size=60, color=WHITE, align=4, outline=None, outline_width=0, shadow=None, font=None, **extra):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align, "wrap": False}
    if outline:
        c["outlineColor"] = outline
        c["outlineWidth"] = outline_width or 4
    if shadow:
        c["shadowColor"] = shadow
        c["shadowOffset"] = [0, -6]
    if font:
        c["font"] = font
    c.update(extra)
    return c


def icon_image(name, color):
    return image(color, sprite="textures/ui/%s.png" % name, preserveAspect=True)


def group(alpha=1.0, touches=True):
    return {"type": "CanvasGroup", "alpha": alpha, "interactable": touches, "blocksRaycasts": touches}


def obj(name, components=None, children=None, oid=None, active=True, **extra):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def label(name, value, size, color=WHITE, box=(600, 120), pos=(0, 0), oid=None, **kw):
    return obj(name, [rect(size=box, pos=pos), text(value, size, color, **kw)], oid=oid)


def call(target, component, method, **arg):
    c = {"target": "#" + target, "component": component, "method": method}
    c.update(arg)
    return c


def button(name, face, shade, size, pos=(0, 0), anchor=(0.5, 0.5), caption=None, caption_size=70, icon=None,
           icon_size=80, on_press=None, oid=None, radius=None, depth=14, extra_children=None, active=True,
           caption_color=WHITE):
    """A chunky button: a darker base under a face that dips when pressed."""
    radius = radius if radius is not None else min(size) * 0.3
    face_children = []
    if icon:
        face_children.append(obj("Icon", [rect(size=(icon_size, icon_size), pos=(0, 0 if not caption else 28)),
                                          icon_image(icon, caption_color)]))
    if caption:
        face_children.append(obj("Caption", [rect(size=(size[0], size[1]), pos=(0, 0 if not icon else -50)),
                                             text(caption, caption_size, caption_color, outline=shade,
                                                  outline_width=5)]))
    face_children += extra_children or []
    fid = (oid or name) + "_face"
    comps = [rect(anchor=anchor, size=size, pos=pos),
             image(shade, radius, raycast=True),
             {"type": "UIButton", "avatar": "#" + fid, "onPress": on_press or []}]
    face = obj("Face", [rect(size=size, pos=(0, depth)), image(face, radius)], face_children, oid=fid)
    return obj(name, comps, [face], oid=oid, active=active)


def panel(name, title, size, children, oid, close_target=None, close_component=None, close_method=None,
          face=WHITE, close_arg=None):
    """A dialog: a dimming backdrop and a rounded card with a title ribbon and a close button."""
    card_children = [
        obj("Ribbon", [rect(anchor=(0.5, 1), size=(size[0] * 0.8, 150), pos=(0, 0)), image(PINK, 60)],
            [label("Title", title, 80, outline=PINK_DARK, outline_width=6, box=(size[0] * 0.8, 150))]),
    ] + children
    if close_method:
        card_children.append(button("Close", RED, "#C22F3E", (120, 120), pos=(-20, -20), anchor=(1, 1),
                                     icon="close", icon_size=64,
                                     on_press=[call(close_target, close_component, close_method,
                                                    **(close_arg or {}))]))
    return obj(name, [stretch(), group(0, False)], [
        obj("Dim", [stretch(), image("#1B1030CC", raycast=True)]),
        obj("Card", [rect(size=size, pos=(0, 0)), image(face, 60, raycast=True)], card_children,
            oid=oid + "_card"),
    ], oid=oid)


# ---- the Game scene ----

def home_screen(shop, selector):
    settings = button("BtnSettings", WHITE, "#C9C2E0", (130, 130), pos=(110, -110), anchor=(0, 1), icon="gear",
                      icon_size=90, caption_color=PURPLE,
                      on_press=[call("settings", "UISettings", "Show")], oid="btnSettings")
    season = obj("SeasonBlock", [rect(anchor=(0.5, 1), size=(900, 330), pos=(0, -360))], [
        label("Season", "Season 1", 130, WHITE, box=(900, 170), pos=(0, 60), oid="txtSeason", outline=PURPLE_DARK,
              outline_width=9, shadow="#00000040"),
        obj("LevelPill", [rect(size=(420, 110), pos=(0, -90)), image(WHITE, 55)], [
            label("Level", "Level 1", 66, PURPLE, box=(420, 110), oid="txtHomeLevel"),
        ]),
        obj("LevelDots", [rect(size=(600, 60), pos=(0, -170))],
            [obj("Dot%d" % i, [rect(size=(38, 38), pos=((i - (DOTS - 1) / 2) * 62, 0)), image(WHITE, 19)],
                 oid="dot%d" % i) for i in range(DOTS)]),
    ])
    # The bottom 150 units stay free for the banner ad.
    play = button("BtnPlay", GREEN, GREEN_DARK, (640, 220), pos=(0, 470), anchor=(0.5, 0), caption="PLAY",
                  caption_size=120, depth=18, on_press=[call("stage", "StageController", "StartGame")],
                  oid="btnPlay", radius=90)
    shop_btn = button("BtnShop", YELLOW, YELLOW_DARK, (240, 200), pos=(-300, 250), anchor=(0.5, 0),
                      icon="shirt", icon_size=110, caption="SHOP", caption_size=56,
                      on_press=[call("gameUI", "GameUIController", "OpenShop")] if shop else [], oid="btnShop",
                      extra_children=[obj("ShopAvatar", [rect(size=(120, 120), pos=(0, 30)),
                                                          image("#FFFFFF00")], oid="shopAvatar"),
                                      obj("ShopNoti", [rect(anchor=(1, 1), size=(56, 56), pos=(-10, -10)),
                                                       image(RED, 28)], oid="shopNoti", active=False)])
    levels_btn = button("BtnLevels", BLUE, BLUE_DARK, (240, 200), pos=(300, 250), anchor=(0.5, 0),
                        icon="grid", icon_size=96, caption="LEVELS", caption_size=56,
                        on_press=[call("gameUI", "GameUIController", "OpenLevelSelector")] if selector else [],
                        oid="btnLevels")
    toggle = button("BtnToggleUI", "#FFFFFF88", "#00000044", (110, 110), pos=(110, -260), anchor=(0, 1),
                    icon="star", icon_size=60, caption_color=INK,
                    on_press=[call("gameUI", "GameUIController", "ToggleUI")], oid="btnToggleUI", active=False)
    return obj("HomeScreen", [stretch(), group(1, True)],
               [season, play, shop_btn, levels_btn, settings, toggle, home_screen_coin_pill()],
               oid="startUI")


def in_game_ui():
    bar = obj("LevelBar", [rect(anchor=(0.5, 1), size=(700, 56), pos=(0, -250)), image("#00000055", 28)], [
        obj("Fill", [stretch(6), image(YELLOW, 22, imageType=2, fillMethod=0, fillOrigin=0, fillAmount=0)],
            oid="levelFill"),
    ])
    bar["components"].append({"type": "UIProgress", "fill": "#levelFill"})
    bar["id"] = "levelProgress"
    return obj("InGameUI", [stretch(), group(0, False)], [
        obj("LevelTag", [rect(anchor=(0.5, 1), size=(420, 110), pos=(0, -130)), image("#00000055", 55)], [
            label("Level", "Level 1", 64, WHITE, box=(420, 110), oid="txtInGameLevel"),
        ]),
        bar,
        button("BtnPause", WHITE, "#C9C2E0", (120, 120), pos=(100, -130), anchor=(0, 1), icon="pause",
               icon_size=64, caption_color=PURPLE,
               on_press=[call("gameUI", "GameUIController", "ShowConfirmExit")], oid="btnPause"),
        obj("TapToStart", [stretch(), image("#FFFFFF00", raycast=True),
                           {"type": "UIButton", "soundOn": False,
                            "onPress": [call("gameUI", "GameUIController", "OnTapToStart")]}], [
            obj("Hint", [rect(anchor=(0.5, 0), size=(900, 200), pos=(0, 420)), image("#00000066", 100)], [
                label("Tap", "TAP TO START", 96, WHITE, box=(900, 200), outline=PURPLE_DARK, outline_width=6),
            ]),
        ], oid="tapToStart", active=False),
    ], oid="inGameUI")


def floating_joystick(name, oid):
    """A floating joystick on a full-screen sibling that takes no touches itself: a soft ring and
    a knob, shown only while a finger is down."""
    return obj(name, [stretch(), {"type": "Joystick", "handleRange": 1, "deadZone": 0.05,
                                  "background": "#%sBase" % oid, "handle": "#%sKnob" % oid,
                                  "hideOnRelease": True}], [
        obj("Base", [rect(size=(300, 300)), image("#FFFFFF40", 150)], [
            obj("Ring", [rect(size=(260, 260)), image("#FFFFFF30", 130)]),
            obj("Knob", [rect(size=(140, 140)), image("#FFFFFFCC", 70)], [
                obj("Dot", [rect(size=(60, 60)), image("#3B2A5A55", 30)]),
            ], oid=oid + "Knob"),
        ], oid=oid + "Base"),
    ], oid=oid)


def touch_canvas():
    """Behind every interface canvas (the levels' displays draw at -1, the screens at 0): touches
    on the open play area steer the player's character."""
    return obj("TouchCanvas", [rect(), {"type": "Canvas", "sortOrder": -2},
                               {"type": "CanvasScaler", "referenceResolution": [1080, 1920],
                                "matchWidthOrHeight": 1}], [
        obj("TouchPad", [stretch(), image("#FFFFFF00", raycast=True),
                         {"type": "TouchController", "joystick": "#touchJoystick"}], oid="touchPad"),
        floating_joystick("Joystick", "touchJoystick"),
    ], oid="touchCanvas")


def result_screen():
    return [
        obj("ResultCover", [stretch(), image([0.06, 0.03, 0.12, 0])],
            oid="resultCover"),
        obj("ResultLabel", [rect(anchor=(0.5, 1), size=(1000, 500), pos=(0, -345))], [
            obj("Win", [rect(size=(1000, 260), pos=(0, 0)), group(0, False)], [
                label("Text", "YOU SURVIVED!", 120, YELLOW, box=(1000, 260), outline=YELLOW_DARK,
                      outline_width=9, shadow="#00000060"),
            ], oid="resultWin"),
            obj("Fail", [rect(size=(1000, 260), pos=(0, 0)), group(0, False)], [
                label("Text", "ELIMINATED", 130, RED, box=(1000, 260), outline="#7A1020", outline_width=9,
                      shadow="#00000060"),
            ], oid="resultFail"),
            label("LevelName", "", 64, WHITE, box=(1000, 110), pos=(0, 142), oid="txtLevelName",
                  outline="#00000088", outline_width=3),
        ], oid="resultLabel", active=False),
        # Above the bottom 810 units: the medium-rectangle ad is up behind the result screen.
        obj("ResultButtons", [rect(anchor=(0.5, 0), size=(1000, 600), pos=(0, 1050)), group(0, False)], [
            button("BtnNext", GREEN, GREEN_DARK, (600, 200), pos=(0, 60), caption="NEXT", caption_size=110,
                   on_press=[call("stage", "StageController", "Next")], oid="btnNext", radius=80),
            button("BtnReplay", YELLOW, YELLOW_DARK, (600, 200), pos=(0, 120), caption="RETRY", caption_size=110,
                   on_press=[call("stage", "StageController", "Restart")], oid="btnReplay", radius=80),
            button("BtnNextByAds", PURPLE, PURPLE_DARK, (460, 150), pos=(0, -140), caption="SKIP",
                   caption_size=72, on_press=[call("stage", "StageController", "OnLevelSkip")],
                   oid="btnNextByAds", radius=60),
        ], oid="resultButtons"),
    ]


def settings_dialog():
    rows = []
    for i, (key, name, glyph) in enumerate([("Sound", "Sound", "speaker"), ("Bgm", "Music", "note"),
                                            ("Haptic", "Vibration", "vibrate")]):
        y = 170 - i * 190
        rows.append(obj("Row" + key, [rect(size=(760, 160), pos=(0, y)), image("#F1ECFF", 50)], [
            obj("Glyph", [rect(anchor=(0, 0.5), size=(110, 110), pos=(85, 0)), image(PURPLE, 55)],
                [obj("G", [rect(size=(70, 70)), icon_image(glyph, WHITE)])]),
            obj("Name", [rect(anchor=(0, 0.5), size=(360, 120), pos=(340, 0)),
                         text(name, 66, INK, align=3)]),
            obj("Switch", [rect(anchor=(1, 0.5), size=(200, 100), pos=(-130, 0)), image(GREEN, 50, raycast=True),
                           {"type": "UIToggleSpriteSwap", "colorOn": GREEN, "colorOff": "#B8B2C8",
                            "knob": "#knob" + key, "knobTravel": 50}], [
                obj("Knob", [rect(size=(84, 84), pos=(50, 0)), image(WHITE, 42)], oid="knob" + key),
            ], oid="tg" + key),
        ]))
    p = panel("Settings", "SETTINGS", (900, 860), rows, "settings", "settings", "UISettings", "Hide")
    p["components"].append({"type": "UISettings", "tgSound": "#tgSound", "tgBgm": "#tgBgm",
                            "tgHaptic": "#tgHaptic", "canvas": "#settings"})
    return p


def rate_dialog():
    stars, shown = [], []
    for i in range(5):
        x = (i - 2) * 150
        stars.append(obj("Star%d" % (i + 1), [rect(size=(140, 140), pos=(x, -90)),
                                              image("#FFFFFF01", raycast=True),
                                              {"type": "UIButton",
                                               "onPress": [call("rateUs", "UIRateUs", "OnStarChosen", int=i + 1)]}], [
            obj("Empty", [rect(size=(130, 130)), icon_image("star", "#DDD6EE")]),
            obj("Full", [rect(size=(130, 130)), icon_image("star", YELLOW)],
                oid="star%d" % (i + 1), active=False),
        ]))
        shown.append("#star%d" % (i + 1))
    body = [label("Say", "Enjoying the game?\nRate us!", 62, INK, box=(800, 220), pos=(0, 70), oid="txtSay")]
    # Closing without a rating counts as a decline.
    p = panel("RateUs", "RATE US", (900, 560), body + stars, "rateUs", "rateUs", "UIRateUs", "Close",
              close_arg={"bool": False})
    p["components"].append({"type": "UIRateUs", "canvas": "#rateUs", "content": "#rateUs_card",
                            "txtSay": "#txtSay", "stars": shown})
    return p


def confirm_exit():
    body = [
        label("Ask", "Leave this level?", 70, INK, box=(800, 140), pos=(0, 80), oid="txtConfirmExit"),
        button("Yes", RED, "#C22F3E", (320, 150), pos=(-190, -130), caption="YES", caption_size=80,
               on_press=[call("gameUI", "GameUIController", "OnConfirmExit")]),
        button("No", GREEN, GREEN_DARK, (320, 150), pos=(190, -130), caption="NO", caption_size=80,
               on_press=[call("gameUI", "GameUIController", "HideConfirmExit")]),
    ]
    return panel("ConfirmExit", "WAIT!", (900, 620), body, "confirmExit")


def new_day_banner():
    return obj("NewSeason", [stretch(), group(0, False)], [
        obj("Band", [rect(size=(1200, 360), pos=(0, 200)), image(PINK, 0)], [
            obj("Stripe", [rect(size=(1200, 24), pos=(0, 150)), image(YELLOW)]),
            obj("Stripe2", [rect(size=(1200, 24), pos=(0, -150)), image(YELLOW)]),
            label("Text", "Season 1", 150, WHITE, box=(1000, 250), oid="txtDayN", outline=PINK_DARK,
                  outline_width=10),
        ]),
    ], oid="dayN")


def game_scene():
    shop, selector, room = has_template("UI/Shop"), has_template("UI/LevelSelector"), has_template("Rooms/RewardRoom")
    canvas_children = [home_screen(shop, selector), in_game_ui()] + result_screen() + [
        new_day_banner(),
        obj("BloodAlert", [stretch(), image("#FF1E3C30")], [
            obj("Top", [rect(anchor=(0.5, 1), anchor_max=(0.5, 1), size=(1080, 60), pos=(0, -30)), image(RED)]),
            obj("Bottom", [rect(anchor=(0.5, 0), size=(1080, 60), pos=(0, 30)), image(RED)]),
        ], oid="bloodAlert", active=False),
        settings_dialog(), rate_dialog(), confirm_exit(),
    ]
    if shop:
        canvas_children.append({"name": "Shop", "id": "shop", "template": "UI/Shop"})
    if selector:
        canvas_children.append({"name": "LevelSelector", "id": "levelSelector", "template": "UI/LevelSelector"})
    canvas_children.append(obj("Cover", [stretch(), image([0.06, 0.03, 0.12, 1], raycast=True)], oid="cover"))

    ui_controller = {
        "type": "GameUIController",
        "canvasScalers": ["#canvas", "#touchCanvas"], "cover": "#cover", "dayN": "#dayN", "txtDayN": "#txtDayN",
        "bloodAlert": "#bloodAlert", "rateUI": "#rateUs", "tapToStart": "#tapToStart", "shopNoti": "#shopNoti",
        "txtSeason": "#txtSeason", "uiObjectsToToggle": ["#startUI", "#inGameUI"], "startUI": "#startUI",
        "btnToggleUI": "#btnToggleUI", "baseGround": "#baseGround", "avatarCharacter": "#avatar",
        "shopAvatar": "#shopAvatar", "levelFillProgress": "#levelProgress", "txtCoin": "#txtCoin",
        "inGameUI": "#inGameUI", "canvasConfirmExit": "#confirmExit", "resultCover": "#resultCover",
        "resultLabel": "#resultLabel", "resultButtons": "#resultButtons", "btnNext": "#btnNext",
        "btnNextByAds": "#btnNextByAds", "btnReplay": "#btnReplay", "resultWin": "#resultWin",
        "resultFail": "#resultFail", "txtLevelName": "#txtLevelName", "isActiveUI": True,
        "seasonDots": ["#dot%d" % i for i in range(DOTS)],
        "txtHomeLevel": "#txtHomeLevel", "txtInGameLevel": "#txtInGameLevel", "txtConfirmExit": "#txtConfirmExit",
    }
    stage = {"type": "StageController", "useSavedLevel": True, "BonusEarning": 0,
             # Three test levels in the cycle until the real mini-games arrive.
             "levelLimit": LEVEL_LIMIT, "sfxWin": "sounds/win.wav"}
    objects = [
        # Real mini-game levels come from StageLevel/; tests and scripted runs switch to the tap
        # test levels with --level-path TestLevel/.
        obj("LevelController", [{"type": "LevelController", "levelTemplatePath": "StageLevel/"}], oid="levels"),
        obj("StageController", [stage], oid="stage"),
        # The weapons characters can be handed, shortest reach first (their pictures come with
        # the mini-game that shows them).
        obj("WeaponController", [{"type": "WeaponController", "ListWeapons": [
            {"ID": 0, "Range": 1.2}, {"ID": 1, "Range": 1.5}, {"ID": 2, "Range": 1.8},
            {"ID": 3, "Range": 2.2}, {"ID": 4, "Range": 2.8}]}], oid="weapons"),
        obj("CameraRig", [{"type": "CameraController", "GameCamera": "#mainCamera", "followScript": "#rig"},
                          {"type": "TransformFollow", "Stickiness": 0.5}], [
            obj("Main Camera", [{"type": "Camera", "fieldOfView": 40, "nearClipPlane": 0.1, "farClipPlane": 200},
                                {"type": "AudioListener"}], oid="mainCamera", tag="MainCamera"),
        ], oid="rig", position=[0, 2.3, -7.5], rotation=[8, 0, 0]),
        obj("Sun", [{"type": "Light", "lightType": 0, "color": "#FFF4E4", "intensity": 1.3}], rotation=[42, -30, 0]),
        obj("RenderSettings", [{"type": "RenderSettings", "ambientSkyColor": "#D8E6FF",
                                "ambientEquatorColor": "#F6D9EA", "ambientGroundColor": "#8C7FB0"}]),
        obj("Floor", [{"type": "MeshRenderer", "mesh": "builtin:plane", "color": "#D2FFE8"}],
            position=[0, -0.02, 0], scale=[12, 1, 12]),
        obj("Backdrop", [{"type": "MeshRenderer", "mesh": "builtin:cube", "color": "#C7B8FF"}],
            position=[0, 12, 16], scale=[80, 26, 1]),
        obj("HomeStage", [], [
            obj("Podium", [{"type": "MeshRenderer", "mesh": "builtin:cylinder", "color": "#FF8FC0"}],
                position=[0, 0.12, 0], scale=[2.4, 0.24, 2.4]),
            obj("PodiumTop", [{"type": "MeshRenderer", "mesh": "builtin:cylinder", "color": "#FFFFFF"}],
                position=[0, 0.26, 0], scale=[2.0, 0.06, 2.0]),
        ] + balloons(), oid="baseGround"),
        # The home podium wears what the shop sells: the catalogue's bodies and headsets by id.
        obj("Avatar", [{"type": "CharacterLiveAssetController",
                        "bodyTemplates": ["Bodies/" + b for b in catalogue.BODIES],
                        "headsetTemplates": catalogue.HEADSET_MODELS, "headsetColors": catalogue.HEADSET_TINTS,
                        "idleState": "idle00"}],
            oid="avatar", position=[0, 0.29, 0], rotation=[0, 168, 0]),
        touch_canvas(),
        obj("Canvas", [rect(), {"type": "Canvas", "sortOrder": 0},
                       {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1}],
            canvas_children, oid="canvas"),
        obj("GameUI", [ui_controller], oid="gameUI"),
    ]
    if room:
        objects.append({"name": "RewardRoom", "id": "rewardRoom", "template": "Rooms/RewardRoom", "active": False})
        stage["rewardRoom"] = "#rewardRoom"
    return {"objects": objects}


def home_screen_coin_pill():
    # The coin balance stays in view on every screen.
    return obj("CoinPill", [rect(anchor=(1, 1), size=(330, 110), pos=(-200, -110)), image("#00000055", 55)], [
        obj("CoinIcon", [rect(anchor=(0, 0.5), size=(96, 96), pos=(55, 0)), image(YELLOW_DARK, 48)],
            [obj("Face", [rect(size=(88, 88), pos=(0, 4)), icon_image("coin", YELLOW)])]),
        label("Coins", "0", 64, WHITE, box=(200, 110), pos=(40, 0), oid="txtCoin", outline="#00000066",
              outline_width=3),
    ])


def balloons():
    out = []
    for i, (x, y, z, color) in enumerate([(-2.2, 2.3, 3.2, "#FF5FA2"), (-1.5, 2.8, 4.2, "#FFC83D"),
                                          (2.0, 2.5, 3.4, "#4DA8FF"), (2.6, 2.0, 2.6, "#8E6CFF"),
                                          (1.3, 3.0, 4.6, "#4CD964")]):
        out.append(obj("Balloon%d" % i, [{"type": "MeshRenderer", "mesh": "builtin:sphere", "color": color}],
                       position=[x, y, z], scale=[0.62, 0.75, 0.62]))
        out.append(obj("String%d" % i, [{"type": "MeshRenderer", "mesh": "builtin:cylinder", "color": "#FFFFFF"}],
                       position=[x, y / 2 - 0.2, z], scale=[0.02, y - 0.4, 0.02]))
    return out


# ---- the Splash scene ----

def splash_scene():
    channels = ["efxSource%d" % i for i in range(1, 10)] + ["ExclusiveSource"] + \
               ["ExclusiveSource%d" % i for i in range(1, 5)] + ["musicSource"]
    sound = {"type": "SoundController", "SfxButton": "sounds/button_click.wav"}
    for c in channels:
        sound[c] = "#" + c
    if has_template("Catalogue"):
        catalogue = {"name": "Catalogue", "template": "Catalogue"}
    else:
        catalogue = obj("Catalogue", [{"type": "AssetController"}])
    root = obj("PersistentRoot", [{"type": "DontDestroyController"}], [
        catalogue,
        obj("Data", [{"type": "DataController"}]),
        obj("Global", [{"type": "GlobalController"}]),
        obj("Sound", [sound], [obj(c, [{"type": "AudioSource"}], oid=c) for c in channels]),
        # Ads and telemetry live for the whole run; the local ad network serves them.
        obj("Ads", [{"type": "MAXAdsController", "sdkKey": "local", "adUnitIdBanner": "banner_main",
                     "adUnitIdInter": "inter_main", "adUnitIdReward": "reward_main", "adUnitIdMREC": "mrec_main",
                     "UseAOA": False, "adUnitIdAOA": "aoa_main"}]),
        obj("AppOpenAds", [{"type": "GoogleAdsController", "AOAEnable": True}]),
        obj("Analytics", [{"type": "AnalyticsController"}, {"type": "AppsflyerController"}]),
    ])
    confetti = []
    for i, (x, y, s, color) in enumerate([(0.12, 0.86, 260, "#FFC83D88"), (0.9, 0.78, 340, "#4CD96488"),
                                          (0.05, 0.35, 380, "#4DA8FF77"), (0.85, 0.2, 300, "#FF5FA288"),
                                          (0.55, 0.95, 160, "#FFFFFF55"), (0.3, 0.12, 200, "#FFC83D66"),
                                          (0.75, 0.5, 120, "#FFFFFF44"), (0.2, 0.6, 90, "#FFFFFF55")]):
        confetti.append(obj("Dot%d" % i, [rect(anchor=(x, y), size=(s, s)), image(color, s / 2)]))
    canvas = obj("SplashCanvas", [rect(), {"type": "Canvas"},
                                  {"type": "CanvasScaler", "referenceResolution": [1080, 1920],
                                   "matchWidthOrHeight": 1}], [
        obj("Background", [stretch(), image(PURPLE)]),
        obj("Glow", [rect(anchor=(0.5, 0.62), size=(1500, 1500)), image("#FF5FA255", 750)]),
    ] + confetti + [
        obj("Title", [rect(anchor=(0.5, 0.62), size=(1000, 560)), ], [
            obj("Survival", [rect(size=(1000, 260), pos=(0, 120)),
                             text("Survival", 190, WHITE, outline=PURPLE_DARK, outline_width=12,
                                  shadow="#00000050")], rotation=[0, 0, 4]),
            obj("Party", [rect(size=(1000, 280), pos=(0, -120)),
                          text("Party", 240, YELLOW, outline="#D1642A", outline_width=14, shadow="#00000050")],
                rotation=[0, 0, -4]),
        ]),
        obj("LoadingTrack", [rect(anchor=(0.5, 0.18), size=(760, 70)), image("#00000055", 35),
                             {"type": "UIProgress", "fill": "#loadingFill"}], [
            obj("Fill", [stretch(8), image(YELLOW, 27, imageType=2, fillMethod=0, fillOrigin=0, fillAmount=0)],
                oid="loadingFill"),
        ], oid="loadingBar"),
        obj("Loading", [rect(anchor=(0.5, 0.18), size=(760, 90), pos=(0, -90)), text("Loading...", 56, "#FFFFFFCC")]),
    ])
    splash = obj("Splash", [{"type": "SplashController", "sceneToLoad": "Game", "loadingBar": "#loadingBar",
                             "loadTime": 6}])
    return {"objects": [root, canvas, splash]}


# ---- test levels ----

def tap_level(number):
    colors = ["#FF8FC0", "#8FD3FF", "#FFD36E", "#B8F28C", "#D2B8FF", "#FFB38A"]
    return obj("Level_%d" % number, [{"type": "TapLevel", "IsNewSeason": number == 1,
                                      "LevelName": "Tap Test %d" % number, "GameField": "#field",
                                      "GameTitle": "Tap Test"}], [
        obj("GameField", [], [
            obj("Platform", [{"type": "MeshRenderer", "mesh": "builtin:cube", "color": colors[(number - 1) % len(colors)]}],
                position=[0, 0.15, 0], scale=[3.2, 0.3, 3.2]),
            obj("WinSide", [{"type": "MeshRenderer", "mesh": "builtin:cube", "color": "#4CD964"}],
                position=[1.2, 0.32, 0], scale=[0.6, 0.04, 3.0]),
            obj("LoseSide", [{"type": "MeshRenderer", "mesh": "builtin:cube", "color": "#FF4D5E"}],
                position=[-1.2, 0.32, 0], scale=[0.6, 0.04, 3.0]),
            {"name": "Avatar", "template": "Bodies/CameraMan", "position": [0, 0.3, 0], "rotation": [0, 180, 0]},
        ], oid="field", active=False),
    ])


def write(path, data):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", os.path.relpath(full, ROOT))


def main():
    write("scenes/Game.json", game_scene())
    write("scenes/Splash.json", splash_scene())
    # One tap test level per template of the cycle, so --level-path TestLevel/ plays every level.
    for n in range(1, LEVEL_LIMIT + 1):
        write("resources/TestLevel/Level_%d.json" % n, tap_level(n))
    return 0


if __name__ == "__main__":
    sys.exit(main())
