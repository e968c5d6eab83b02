#!/usr/bin/env python3
"""Writes the in-level display templates under assets/resources/UI/HUD/.

Each display is a canvas drawn under the screens (sort order -1; the touch area of the Game scene
sits at -2) with: a full-screen touch pad, the numbered tutorial panels, the clock pill, the
time-out label, the revive offer (kept clear of the medium-rectangle ad at the bottom) and what
its mini-game adds. Levels nest them and point the display at their controller:

    {"name": "HUD", "id": "hud", "template": "UI/HUD/GlassBridge",
     "components": [{"type": "UIGlassBridge", "theGame": "#level"}]}

Run from the repository root: python3 tools/ui/make_huds.py, and commit the JSON it writes.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_scenes as ms  # noqa: E402
from make_scenes import (GREEN, GREEN_DARK, INK, PINK, PINK_DARK, PURPLE, PURPLE_DARK, RED, WHITE,  # noqa: E402
                         YELLOW, YELLOW_DARK, button, call, group, icon_image, image, label, obj, rect, stretch,
                         text)

ROOT_ID = "hudCanvas"


def video_badge(size=96, anchor=(1, 1), pos=(-6, -6)):
    """The little film badge that marks a rewarded video."""
    return obj("VideoBadge", [rect(anchor=anchor, size=(size, size), pos=pos), image(PURPLE_DARK, size / 2)], [
        obj("Face", [rect(size=(size - 10, size - 10), pos=(0, 3)), image(PURPLE, (size - 10) / 2)], [
            obj("Film", [rect(size=(size * 0.6, size * 0.6)), icon_image("video", WHITE)]),
        ]),
    ])


def tutorial(index, caption, art, y=420):
    """A friendly card low on the screen, under the player's character and above the banner, with a
    drawing above its words; hidden until the level asks."""
    return obj("Tut%d" % index, [rect(anchor=(0.5, 0), size=(980, 420), pos=(0, y))], [
        obj("Art", [rect(size=(980, 240), pos=(0, 90))], art),
        obj("Pill", [rect(size=(940, 140), pos=(0, -110)), image("#1B1030C0", 70)], [
            label("Text", caption, 68, WHITE, box=(860, 130), outline=PURPLE_DARK, outline_width=5,
                  bestFit=True, minSize=36, maxSize=68),
        ]),
    ], oid="tut%d" % index, active=False)


def hand(pos=(0, 0), size=190, rotation=0, color=WHITE):
    """A pointing hand with a dark rim, so it reads on light floors and dark rooms alike."""
    return obj("Hand", [rect(size=(size, size), pos=pos)], [
        obj("Rim", [rect(size=(size + 22, size + 22), pos=(0, -4)), icon_image("hand", INK)]),
        obj("Fill", [rect(size=(size, size)), icon_image("hand", color)]),
    ], rotation=[0, 0, rotation])


def tap_ring(pos=(0, 0), size=150):
    return obj("Ring", [rect(size=(size, size), pos=pos), image("#FF5FA299", size / 2)], [
        obj("Core", [rect(size=(size * 0.55, size * 0.55)), image("#FFFFFFCC", size * 0.275)]),
    ])


def arrow(pos, flip=False, color=YELLOW):
    return obj("Arrow", [rect(size=(170, 170), pos=pos), icon_image("arrow", color)],
               rotation=[0, 0, 180 if flip else 0])


def clock(start):
    """The level clock: digits in a dark pill under the level bar, a stopwatch beside them."""
    return obj("Timer", [rect(anchor=(0.5, 1), size=(420, 130), pos=(0, -400)), image("#1B1030B0", 65)], [
        obj("Watch", [rect(anchor=(0, 0.5), size=(100, 100), pos=(72, 0)), image(YELLOW_DARK, 50)], [
            obj("Face", [rect(size=(80, 80)), image(WHITE, 40)]),
            obj("Hand", [rect(size=(10, 34), pos=(0, 12)), image(INK, 5)]),
        ]),
        label("Clock", start, 84, WHITE, box=(270, 130), pos=(55, 0), oid="txtClock", outline="#00000088",
              outline_width=4),
    ], oid="timer", active=False)


def time_out_label():
    return obj("TimeOut", [rect(size=(1000, 260), pos=(0, 200)),
                           text("TIME'S UP!", 150, [1, 0.302, 0.369, 0], outline="#7A1020", outline_width=10,
                                shadow="#00000060")], oid="timeOut")


def revive_panel(hud_type):
    """The revive offer: a dimmed screen, a round countdown, a big green button, and a late skip.
    Everything sits above y = 830 so the medium rectangle below stays clear."""
    ring = obj("Ring", [rect(size=(330, 330), pos=(0, 390)), image("#00000055", 165),
                        {"type": "UIProgress", "fill": "#reviveFill"}], [
        obj("Fill", [rect(size=(310, 310)), image(GREEN, sprite="textures/ui/disc.png", imageType=2, fillMethod=2,
                                                  fillOrigin=0, fillClockwise=False, fillAmount=1)],
            oid="reviveFill"),
        obj("Inner", [rect(size=(240, 240)), image("#2A1C47", 120)], [
            label("Seconds", "5", 150, WHITE, box=(240, 240), oid="txtReviveCount", outline="#00000088",
                  outline_width=4),
        ]),
    ], oid="reviveRing")
    revive = button("BtnRevive", GREEN, GREEN_DARK, (640, 200), pos=(0, 80), caption="REVIVE", caption_size=100,
                    depth=16, radius=90, on_press=[call(ROOT_ID, hud_type, "OnButtonRevive")], oid="btnRevive",
                    extra_children=[video_badge(110, pos=(-4, 16))])
    skip = obj("BtnSkip", [rect(size=(420, 110), pos=(0, -70)), image("#FFFFFF00", raycast=True),
                           {"type": "UIButton", "onPress": [call(ROOT_ID, hud_type, "OnButtonSkipRevive")]}], [
        label("Text", "No thanks", 60, "#FFFFFFCC", box=(420, 110)),
    ], oid="btnSkipRevive", active=False)
    return obj("Revive", [stretch(), group(0, False)], [
        obj("Dim", [stretch(), image("#1B1030DD", raycast=True)]),
        label("Title", "REVIVE?", 150, YELLOW, box=(1000, 200), pos=(0, 700), outline=YELLOW_DARK, outline_width=10,
              shadow="#00000060"),
        label("Sub", "Watch a video and keep playing", 54, "#FFFFFFDD", box=(1000, 90), pos=(0, 590)),
        ring, revive, skip,
    ], oid="revive")


def confetti():
    # Above the level's middle: the level may point eConfetti at its own burst instead.
    return obj("Confetti", [{"type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 1.5,
                             "startLifetime": [1.4, 2.4], "startSpeed": [5, 9], "startSize": [0.12, 0.24],
                             "gravityModifier": 0.5, "rateOverTime": 0, "bursts": [{"time": 0, "count": 160}],
                             "shape": 0, "radius": 0.6, "startRotation3D": True, "startColor": "#FFFFFF",
                             "simulationSpace": 1,
                             "colorOverLifetime": [{"time": 0, "color": "#FFD23F"}, {"time": 0.33, "color": "#FF5A7A"},
                                                   {"time": 0.66, "color": "#4FC3FF"},
                                                   {"time": 1, "color": "#7B5CFF"}]}],
               oid="confetti", position=[0, 4, 2])


def hint_button():
    """High on the right edge, under the top bar and beside the clock: clear of the player and the
    panes ahead (on either side), the tutorial cards, the touch point of the right half and the
    banner ad at the bottom. A lamp, HINT, and the video badge. Faded in by the level."""
    face = button("Button", YELLOW, YELLOW_DARK, (250, 250), icon="lamp", icon_size=120, caption="HINT",
                  caption_size=58, caption_color=WHITE, radius=70, depth=16,
                  on_press=[call(ROOT_ID, "UIGlassBridge", "OnButtonHint")], oid="btnHintButton",
                  extra_children=[video_badge(92, pos=(6, 6))])
    return obj("BtnHint", [rect(anchor=(1, 1), size=(250, 270), pos=(-180, -420)), group(0, False)], [face],
               oid="btnHint")


def hud(name, hud_component, tutorials, start_clock, extra):
    base = {"canvasScalers": ["#" + ROOT_ID], "touchPad": "#touchPad", "tut": ["#tut0", "#tut1", "#tut2"],
            "timer": "#timer", "txtClock": "#txtClock", "timeOutText": "#timeOut",
            "txtRevivalDelayCount": "#txtReviveCount", "revivalCountDownProgress": "#reviveRing",
            "canvasRevive": "#revive", "btnSkipRevive": "#btnSkipRevive", "sfxTick": "sounds/tick.wav",
            "uiToToggles": ["#timer"]}
    base.update(hud_component)
    children = [obj("TouchPad", [stretch(), image("#FFFFFF00", raycast=True)], oid="touchPad")]
    children += tutorials + [clock(start_clock), time_out_label()] + extra + [revive_panel(hud_component["type"])]
    return obj(name, [rect(), {"type": "Canvas", "sortOrder": -1},
                      {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1},
                      base], children, oid=ROOT_ID)


def glass_bridge():
    tuts = [
        # The level's only start prompt: the screens' shared one stays hidden for this display.
        tutorial(0, "TAP TO START", [tap_ring((40, -20)), hand((60, -40), rotation=-10)]),
        tutorial(1, "REMEMBER THE SAFE GLASS", [
            obj("PaneL", [rect(size=(150, 200), pos=(-110, 0)), image("#9FE8FFAA", 20)]),
            obj("PaneR", [rect(size=(150, 200), pos=(110, 0)), image("#9FE8FFAA", 20)], [
                obj("Star", [rect(size=(100, 100)), icon_image("star", YELLOW)]),
            hand((170, -90), 150, rotation=-15),
            ]),
        ]),
        tutorial(2, "TAP LEFT OR RIGHT TO JUMP", [arrow((-260, 0), flip=True), arrow((260, 0)),
                                                   hand((0, -30), rotation=0)]),
    ]
    extra = [hint_button(), confetti()]
    return hud("GlassBridgeHUD", {"type": "UIGlassBridge", "eConfetti": "#confetti", "canvasBtnHint": "#btnHint"},
               tuts, "00", extra)


def carve_candy():
    tuts = [
        tutorial(0, "PICK A BOX", [hand((0, 10), rotation=180), tap_ring((0, -70), 120)]),
        tutorial(1, "TAP AROUND THE SHAPE", [
            obj("Shape", [rect(size=(220, 220), pos=(-60, 0)), icon_image("star", "#E0951F")]),
            tap_ring((90, 40), 110), hand((130, 0), 170, rotation=-15),
        ]),
        # The level's only start prompt (the screens' shared one stays hidden for this display);
        # it may still show while the box tutorial does, so it sits higher and both read.
        tutorial(2, "TAP TO START", [tap_ring((40, -20)), hand((60, -40), rotation=-10)], y=1100),
    ]
    return hud("CarveCandyHUD", {"type": "UICarveCandy", "txtTimer": "#txtClock"}, tuts, "00:35", [])


def red_light():
    tuts = [
        tutorial(0, "HOLD TO RUN", [tap_ring((0, -20), 170), hand((30, -40), rotation=-10)]),
        tutorial(1, "STOP ON RED!", [obj("Light", [rect(size=(170, 170)), image(RED, 85)])]),
        tutorial(2, "DRAG TO STEER", [arrow((-230, 0), flip=True), arrow((230, 0)), hand((0, -20))]),
    ]
    lights = obj("Lights", [rect(anchor=(0.5, 1), size=(300, 130), pos=(0, -560)), image("#1B1030B0", 65)], [
        obj("SlotGreen", [rect(size=(96, 96), pos=(-70, 0)), image("#2EA84A55", 48)]),
        obj("SlotRed", [rect(size=(96, 96), pos=(70, 0)), image("#FF4D5E55", 48)]),
        obj("Green", [rect(size=(96, 96), pos=(-70, 0)), image(GREEN, 48)], oid="greenLight"),
        obj("Red", [rect(size=(96, 96), pos=(70, 0)), image(RED, 48)], oid="redLight", active=False),
    ])
    phase = obj("Phase", [rect(anchor=(0.5, 1), size=(600, 36), pos=(0, -660)), image("#00000055", 18),
                          {"type": "UIProgress", "fill": "#phaseFill"}], [
        obj("Fill", [stretch(5), image(RED, 13, imageType=2, fillMethod=0, fillOrigin=0, fillAmount=0)],
            oid="phaseFill"),
    ], oid="phase")
    joystick = ms.floating_joystick("Joystick", "hudJoystick")
    return hud("RedLightHUD", {"type": "UIRedLight", "progress": "#phase", "greenLight": "#greenLight",
                               "redLight": "#redLight", "joystick": "#hudJoystick",
                               "uiToToggles": ["#timer", "#lights"]},
               tuts, "00:45", [joystick, dict(lights, id="lights"), phase])


def main():
    ms.write("resources/UI/HUD/GlassBridge.json", glass_bridge())
    ms.write("resources/UI/HUD/CarveCandy.json", carve_candy())
    ms.write("resources/UI/HUD/RedLight.json", red_light())
    return 0


if __name__ == "__main__":
    sys.exit(main())
