"""The driving screen of "GamePlay": the HUD over the 3D view, the layers over it (info, pause,
loading), the effects that float above the car, and the guidance to the gate to take next.

Used by tools/gen-gameplay, which writes the scene. Design pixels of an 800 x 480 canvas, y up; the
AdMob banner, shown from the main menu on and never hidden, is a strip BANNER_HEIGHT tall across the
top, so the HUD's top row starts HUD_TOP below the screen's top.

Readability: every number of the HUD sits on a dark plate (PLATE, nearly opaque) with a label, so it
reads on any sky; the tests hold the timer's contrast against its plate at 4.5:1 or more. Layers
that cover the view (info, pause, loading) dim it to 30% or less and put their own panel on top.
"""
import math

from scene_objects import mesh, obj, v3

BANNER_HEIGHT = 50
HUD_TOP = -(BANNER_HEIGHT + 10)
FX_HEIGHT = 2.2  # metres above the car's origin: the spheres clear the highest top (the Monster's light bar, 1.67 m)

# Keys that press the driving HUD's buttons, as actions the player can rebind (Pause: Escape, P and
# the gamepad's Start unless the player says otherwise); the HUD itself is out of the keyboard
# focus's way, so the arrow keys only steer (Return and the arrows work the info panel and the pause
# menu).
PAUSE_KEYS = ["Pause"]

# The info panel's line on the keys, as the player has bound them (game/menus/KeyHints.h).
CONTROLS_HINT = ("{SteerLeft} {SteerRight} steer, {Accelerate} {Reverse} drive, {Handbrake} brakes, "
                 "{ResetCar} resets, {Pause} pauses. Gamepad: stick and triggers.")

# The settings screen: one shared prefab (content/scenes/prefabs/settings_screen.json), an instance
# of it in the scene and a button in the pause menu that opens it.
SETTINGS_INCLUDE = "prefabs/settings_screen.json"

PLATE = [0.06, 0.08, 0.13, 0.88]     # under the HUD's numbers
PANEL = [0.09, 0.11, 0.17, 1]        # the box of a layer (info, pause)
SHADE = [0, 0, 0, 0.72]              # a layer's dimming of what is under it
LABEL = [1, 0.78, 0.28, 1]           # the small words on the plates
WHITE = [1, 1, 1, 1]
TIME_GAIN = [0.45, 1, 0.5, 1]        # "+30"
SCORE_GAIN = [1, 0.85, 0.3, 1]       # "+10"
DROP = [0, 0, 0, 0.75]               # a text's shadow over the moving view
CHECKPOINT_LIGHT = [0.35, 0.92, 1, 0.6]
FINISH_LIGHT = [1, 0.82, 0.2, 0.6]

TOP_ROW = 58           # height of the timer and score plates
SPEED_SEGMENTS = 16    # the speedometer's bar


def ui(id_, name, parent, anchor, size, offset=(0, 0), active=None, pivot=None, **comps):
    o = obj(id_, name, parent=parent, active=active)
    o["rect"] = {"anchor": list(anchor), "pivot": list(pivot or anchor), "offset": list(offset), "size": list(size)}
    o.update(comps)
    return o


def shade(id_, name, parent, colour, active=None, **comps):
    """A layer over the whole screen, whatever its shape."""
    o = obj(id_, name, parent=parent, active=active)
    o["rect"] = {"stretch": True}
    o["image"] = {"colour": colour}
    o.update(comps)
    return o


def button(id_, name, parent, anchor, size, label, method=None, offset=(0, 0), active=None, navigable=True,
           hotkeys=None, colour=None, target=("#hud", "HudCameraScript")):
    b = {"label": label}
    if not navigable:
        b["navigable"] = False
    if hotkeys:
        b["hotkeys"] = hotkeys
    if method:
        b["onClick"] = [{"target": target[0], "class": target[1], "method": method}]
    return ui(id_, name, parent, anchor, size, offset, active=active, button=b,
              image={"colour": colour or [0.06, 0.08, 0.13, 0.8], "radius": 12})


def text(id_, name, parent, anchor, size, s, font=24, offset=(0, 0), active=None, pivot=None, colour=None,
         align=None, shadow=None):
    t = {"text": s, "fontSize": font}
    if colour:
        t["colour"] = colour
    if align:
        t["align"] = align
    if shadow:
        t["shadow"] = shadow
    return ui(id_, name, parent, anchor, size, offset, active=active, pivot=pivot, text=t)


def plate(id_, name, parent, anchor, size, offset=(0, 0), pivot=None, colour=None, radius=12, active=None):
    return ui(id_, name, parent, anchor, size, offset, active=active, pivot=pivot,
              image={"colour": colour or PLATE, "radius": radius, "blocksPointer": False})


def readout(plate_id, label, value_id, value_name, value, font):
    """A plate's small label at the top and its number under it."""
    return [text(plate_id + "Label", label.capitalize() + "Label", plate_id, (0.5, 1), (150, 16), label, 12,
                 offset=(0, -5), colour=LABEL),
            text(value_id, value_name, plate_id, (0.5, 0), (150, 38), value, font, offset=(0, 4))]


def popup(id_, name, parent, anchor, pivot, offset, colour, watch):
    """A "+N" that rises beside a number when it grows, and fades."""
    return text(id_, name, parent, anchor, (80, 36), "", 26, offset=offset, pivot=pivot, colour=colour, shadow=DROP,
                align="Left" if pivot[0] == 0 else "Right") | {
        "behaviours": [{"class": "HudPopup", "fields": {"watch": watch}}]}


def pedals(parent):
    """The on-screen pedals and steering, held with the pointer (the vehicle controller finds them
    by name); held, not clicked, so they call nothing."""
    o = [button("accel", "AccelerateButton", parent, (1, 0), (110, 110), "GAS", offset=(-20, 20), navigable=False,
                colour=[0.1, 0.55, 0.25, 0.8]),
         button("brake", "BrakeButton", parent, (1, 0), (110, 110), "BRAKE", offset=(-140, 20), navigable=False,
                colour=[0.7, 0.15, 0.12, 0.8]),
         button("left", "LeftButton", parent, (0, 0), (110, 110), "", offset=(20, 20), navigable=False),
         button("right", "RightButton", parent, (0, 0), (110, 110), "", offset=(140, 20), navigable=False)]
    for side, angle in (("left", 270), ("right", 90)):
        o.append(ui(side + "Arrow", side.capitalize() + "Arrow", side, (0.5, 0.5), (44, 40),
                    image={"colour": WHITE, "shape": "Triangle", "angle": angle, "blocksPointer": False}))
    return o


def speedometer(parent):
    o = [plate("speedometer", "Speedometer", parent, (0.5, 0), (210, 74), offset=(0, 12),
               colour=PLATE) | {"behaviours": [{"class": "Speedometer", "fields": {
                   "speedText": "#speedText", "segments": ["#speedBar%d" % k for k in range(1, SPEED_SEGMENTS + 1)]}}]},
         text("speedText", "SpeedText", "speedometer", (0.5, 1), (100, 42), "0", 34, offset=(12, -2), pivot=(1, 1),
              align="Right"),
         text("speedUnit", "SpeedUnit", "speedometer", (0.5, 1), (60, 20), "km/h", 13, offset=(18, -22), pivot=(0, 1),
              align="Left", colour=LABEL)]
    step = 12
    for k in range(SPEED_SEGMENTS):
        x = -step * (SPEED_SEGMENTS - 1) / 2 + k * step
        o.append(ui("speedBar%d" % (k + 1), "SpeedBar %d" % (k + 1), "speedometer", (0.5, 0), (9, 12), offset=(x, 9),
                    pivot=(0.5, 0), image={"colour": [1, 1, 1, 0.15], "radius": 2, "blocksPointer": False}))
    return o


def gate_marker(parent):
    """The marker at the screen's edge that points to the gate to take when it is out of view."""
    return [obj("gateMarker", "GateMarker", parent=parent, behaviours=[{"class": "GateMarker", "fields": {
                "marker": "#gateMarkerPlate", "arrow": "#gateMarkerArrow", "distanceText": "#gateMarkerDistance",
                "viewCamera": "#camera"}}]),
            plate("gateMarkerPlate", "GateMarkerPlate", "gateMarker", (0, 0), (66, 66), pivot=(0.5, 0.5), radius=33,
                  active=False),
            ui("gateMarkerArrow", "GateMarkerArrow", "gateMarkerPlate", (0.5, 0.5), (26, 20),
               image={"colour": CHECKPOINT_LIGHT[:3] + [1], "shape": "Triangle", "blocksPointer": False}),
            text("gateMarkerDistance", "GateMarkerDistance", "gateMarkerPlate", (0.5, 0.5), (64, 18), "", 13)]


def effect(kind, burst=0, rate=0, duration=0, tint=None, rest=False):
    fields = {"effect": kind, "burst": burst}
    if rate:
        fields["rate"] = rate
    if duration:
        fields["duration"] = duration
    if tint:
        fields["tint"] = tint
    if rest:
        fields["restOnGround"] = True
    return {"class": "ParticleEffect", "fields": fields}


def effect_objects():
    """The effects of checkp's fields, at the HUD's "fx" point over the car (FX_HEIGHT up): the coin's
    sparkle round the car's body, the finish's burst and confetti from its roof."""
    return [obj("coinFx", "CoinEffect", parent="fx", active=False, pos=v3(0, -1.3, 0),
                behaviours=[effect("Sparkle", 45, rate=30)]),
            obj("winFx", "WinEffect", parent="fx", active=False,
                behaviours=[effect("Burst", 120), effect("Confetti", 220, rate=30, duration=4, rest=True)]),
            obj("loseFx", "LoseEffect", parent="fx", active=False, behaviours=[effect("Puff", 24, rate=10, tint=[0.3, 0.12, 0.1, 1])]),
            obj("ballFx1", "BallEffect1", parent="fx", active=False, behaviours=[effect("Puff", 16)]),
            obj("ballFx2", "BallEffect2", parent="fx", active=False, behaviours=[effect("Puff", 16, tint=[0.6, 0.8, 1, 1])])]


def hud_objects():
    o = [obj("canvas", "Canvas", rect={"stretch": True})]
    o += gate_marker("canvas")
    # The timer at the top left, beside the pause and reset buttons, with the checkpoint to take
    # under it; the score at the right. The middle stays clear: the road ahead, its gate and the
    # gate's beacon are there. Each "+N" pops up beside its number.
    o += [plate("timebg", "TimeBackground", "canvas", (0, 1), (160, TOP_ROW), offset=(190, HUD_TOP))]
    o += readout("timebg", "TIME", "timerText", "TimerText", " 0 Sec", 30)
    o += [popup("timePopup", "TimePopup", "timebg", (1, 0.5), (0, 0.5), (8, -4), TIME_GAIN, "Time"),
          plate("checkpointPlate", "CheckpointPlate", "canvas", (0, 1), (160, 26), offset=(190, HUD_TOP - TOP_ROW - 5),
                radius=8),
          text("checkpointText", "CheckpointText", "checkpointPlate", (0.5, 0.5), (160, 26), "", 14) | {
              "behaviours": [{"class": "CheckpointCounter"}]},
          plate("coinbg", "CoinBackground", "canvas", (1, 1), (140, TOP_ROW), offset=(-10, HUD_TOP))]
    o += readout("coinbg", "SCORE", "scoreText", "ScoreText", "0", 28)
    o += [popup("scorePopup", "ScorePopup", "coinbg", (0, 0.5), (1, 0.5), (-8, -4), SCORE_GAIN, "Score")]
    o += speedometer("canvas")
    # The countdown, big in the middle; the info panel comes after it so that it covers its first
    # text while it is up (the countdown's pop waits for it).
    # Its middle above the car's roof, a dark rim round its letters for any sky, roof or road.
    o += [ui("counter", "Counter", "canvas", (0.5, 0.5), (460, 240), offset=(0, 64)),
          text("goText", "GoText", "counter", (0.5, 0.5), (460, 240), "Ready", 110, shadow=DROP) | {
              "audio": {}, "behaviours": [{"class": "CountdownPop", "fields": {
                  "beep": "sounds/beep.wav", "goBeep": "sounds/beep_go.wav", "coveredBy": "#info"}}]},
          shade("info", "InfoPanel", "canvas", SHADE),
          ui("infoBox", "InfoBox", "info", (0.5, 0.5), (480, 250), image={"colour": PANEL, "radius": 14}),
          text("infoText", "InfoText", "infoBox", (0.5, 0.74), (430, 80),
               "Drive through every checkpoint and reach the finish before the time runs out.", 20),
          text("controlsText", "ControlsText", "infoBox", (0.5, 0.45), (440, 50),
               "Arrows or WASD drive, Space brakes, R resets, Esc pauses. Gamepad: stick and triggers.", 15) | {
              "behaviours": [{"class": "KeyHints", "fields": {"format": CONTROLS_HINT}}]},
          button("infoButton", "InfoButton", "infoBox", (0.5, 0.16), (160, 50), "OK", "OnclickInfo",
                 hotkeys=["MenuSelect"], colour=[0.1, 0.6, 0.3, 1]),
          obj("controls", "Controls", parent="canvas", active=False, rect={"stretch": True})]
    o += pedals("controls")
    o += [button("pauseButton", "PauseButton", "controls", (0, 1), (80, 50), "II", "pauseFunction", offset=(10, HUD_TOP),
                 navigable=False, hotkeys=PAUSE_KEYS),
          button("resetButton", "ResetButton", "controls", (0, 1), (80, 50), "RESET", "ResetCar1", offset=(100, HUD_TOP),
                 navigable=False, hotkeys=["ResetCar"]),
          obj("finish", "FinishBanner", parent="canvas", behaviours=[{"class": "FinishBanner", "fields": {
              "banner": "#finishBand", "timeText": "#finishTime"}}]),
          ui("finishBand", "FinishBand", "finish", (0.5, 0.5), (2400, 116), offset=(0, 20), active=False,
             image={"colour": [0.05, 0.07, 0.12, 0.86], "blocksPointer": False}),
          text("finishTitle", "FinishTitle", "finishBand", (0.5, 0.62), (600, 64), "FINISH!", 56,
               colour=[1, 0.82, 0.2, 1], shadow=DROP),
          text("finishTime", "FinishTime", "finishBand", (0.5, 0.2), (600, 28), "", 22),
          shade("pauseMenu", "PauseMenu", "canvas", SHADE, active=False),
          ui("pauseBox", "PauseBox", "pauseMenu", (0.5, 0.5), (320, 360), image={"colour": PANEL, "radius": 14}),
          text("pausedText", "PausedText", "pauseBox", (0.5, 0.885), (300, 44), "PAUSED", 34),
          button("resume", "ResumeButton", "pauseBox", (0.5, 0.71), (220, 50), "RESUME", "resumeFunction",
                 hotkeys=PAUSE_KEYS, colour=[0.1, 0.6, 0.3, 1]),
          button("restart", "RestartButton", "pauseBox", (0.5, 0.51), (220, 50), "RESTART", "restart",
                 colour=[0.2, 0.45, 0.85, 1]),
          button("settingsButton", "SettingsButton", "pauseBox", (0.5, 0.31), (220, 50), "SETTINGS", "Open",
                 colour=[0.2, 0.45, 0.85, 1], target=("#settings", "SettingsScreen")),
          button("menu", "MenuButton", "pauseBox", (0.5, 0.11), (220, 50), "MENU", "Menu", colour=[0.2, 0.45, 0.85, 1]),
          shade("loading", "Loading", "canvas", [0.02, 0.02, 0.04, 1], active=True),
          text("loadingText", "LoadingText", "loading", (0.5, 0.5), (300, 60), "Loading...", 32),
          ui("levelfailed", "LevelFailedImage", "canvas", (0.5, 0.5), (300, 100), active=False)]
    # Effects shown by the trigger handling and the prop tally: small markers floating above the
    # car, where the chase camera sees them over the roof (the HUD object follows the car's position,
    # not its heading). The spheres in a row at FX_HEIGHT, the prop indicators a row above them, all
    # to the sides: the middle is left to the guide arrow, between the roof and the horizon, and to
    # the finish flag, which goes up as the arrow goes.
    o += [obj("fx", "Effects", parent="hud", pos=v3(0, FX_HEIGHT, 0)),
          *effect_objects(),
          # A white cube for footballs and cards, an orange wedge for bottles, boxes, targets and
          # pipes, a pink cube (the colour of the "vlc" props) for those.
          obj("footInd", "FootIndicator", parent="fx", active=False, pos=v3(-1.6, 0.75, 0), **mesh("box", v3(0.4, 0.4, 0.4), [1, 1, 1, 1])),
          obj("triInd", "TriIndicator", parent="fx", active=False, pos=v3(1.7, 0.75, 0), **mesh("ramp", v3(0.5, 0.4, 0.5), [1, 0.5, 0.1, 1])),
          obj("vlcInd", "VlcIndicator", parent="fx", active=False, pos=v3(-2.6, 0.75, 0), **mesh("box", v3(0.4, 0.4, 0.4), [0.9, 0.2, 0.6, 1])),
          obj("targetTemplate", "TargetPieces", pos=v3(0, -50, 0), **mesh("box", v3(1.6, 0.3, 1.6), [0.9, 0.1, 0.1, 1]))]
    o.append(obj("balloons", "Balloons", parent="hud", behaviours=[{"class": "ballonmovement", "fields": {
        "ballons": ["#balloon%d" % k for k in range(1, 6)]}}]))
    for k in range(1, 6):
        o.append(obj("balloon%d" % k, "Balloon %d" % k, parent="balloons", active=False, pos=v3(6 * math.cos(k * 1.25), 8 + k, 6 * math.sin(k * 1.25)),
                     **mesh("sphere", v3(2, 0, 0), [0.2 * k, 0.3, 1 - 0.15 * k, 1])))
    o.append(obj("forceValue", "ForceValue", behaviours=[{"class": "ForceValue", "fields": {"speed": 12}}]))
    return o


def hud_fields():
    """The level run controller's references into the HUD."""
    return {"pauseMenu": "#pauseMenu", "timeRemaning": "#timerText", "scoreshow": "#scoreText",
            "click": "sounds/click.wav", "Loading": "#loading", "controls": "#controls",
            "levelfailedimage": "#levelfailed", "counter": "#counter", "GoText": "#goText", "timebg": "#timebg",
            "coinbg": "#coinbg", "info": "#info"}


def guidance_objects():
    """The guide arrow over the car, turned to the finish and leaning so that the chase camera sees
    its face; and the light beacon standing in the gate to take next, seen from afar."""
    return [obj("arrow", "GuideArrow", parent="hud", pos=v3(0, 2.45, 0), behaviours=[{"class": "FollowTarget"}]),
            obj("arrowMesh", "GuideArrowMesh", parent="arrow", behaviours=[{"class": "ArrowLean", "fields": {
                "viewCamera": "#camera", "lean": 36}}], **mesh("guide_arrow", v3(1.0, 0.26, 1.7), [1, 0.85, 0.1, 1])),
            obj("beacon", "GateBeacon", behaviours=[{"class": "GateBeacon", "fields": {
                "beam": "#beaconBeam", "checkpointColour": CHECKPOINT_LIGHT, "finishColour": FINISH_LIGHT}}]),
            obj("beaconBeam", "GateBeaconBeam", parent="beacon", active=False, pos=v3(0, 60, 0),
                mesh={"shape": "cylinder", "size": v3(2.6, 120, 0)},
                renderer={"colour": CHECKPOINT_LIGHT, "castShadows": False})]
