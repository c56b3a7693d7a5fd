#!/usr/bin/env python3
"""Writes the menu-side scene files (assets/scenes/*.json) from a compact description.

The scene files are the game's data and are committed; this script is how they were laid out,
kept so a layout change is made in one place and the files written again:
    python3 tools/make_scenes.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "assets", "scenes")

YELLOW = "#FFEB04"
WHITE = "#FFFFFF"
PANEL = "#1B2436E6"
ACCENT = "#F2A516"
BUTTON = "#2E3B55"
BUTTON_TEXT = "#FFFFFF"


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor),
            "anchorMax": list(anchor_max or anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect(size=(0, 0), anchor=(0, 0), anchor_max=(1, 1))


def obj(name, components=(), children=(), active=True):
    o = {"name": name, "components": list(components)}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def text(name, value, pos, size, font=28, color=WHITE, align="MiddleCenter", bold=False):
    return obj(name, [rect(pos, size), {"type": "Text", "text": value, "fontSize": font,
                                        "color": color, "alignment": align, "bold": bold,
                                        "raycastTarget": False}])


def image(name, pos, size, color, sprite=None, anchor=(0.5, 0.5), children=(), active=True):
    img = {"type": "Image", "color": color}
    if sprite:
        img["sprite"] = sprite
    return obj(name, [rect(pos, size, anchor), img], children, active)


def binding(target, call, arg=None):
    b = {"target": target, "call": call}
    if arg is not None:
        b["arg"] = arg
    return b


def button(name, label, pos, size, calls, font=26, color=BUTTON, children=None, sprite=None,
           transition="ColorTint"):
    img = {"type": "Image", "color": color}
    if sprite:
        img["sprite"] = sprite
    kids = children if children is not None else [
        text(name + "Label", label, (0, 0), size, font, BUTTON_TEXT, bold=True)]
    return obj(name, [rect(pos, size), img,
                      {"type": "Button", "transition": transition,
                       "onClick": [binding(t, c, *a) for (t, c, *a) in calls]}], kids)


def slider(name, pos, size, active=True):
    fill = obj("Fill", [rect(size=(0, 0), anchor=(0, 0), anchor_max=(1, 1)),
                        {"type": "Image", "color": ACCENT, "raycastTarget": False}])
    area = obj("FillArea", [stretch()], [fill])
    back = image("Background", (0, 0), size, "#0D1320")
    path = None
    return obj(name, [rect(pos, size),
                      {"type": "Slider", "fillRect": "FILL", "value": 0, "interactable": False}],
               [back, area], active)


def fix_slider_paths(node, path=""):
    """Slider fill references need the full path; resolve the FILL placeholders."""
    here = path + "/" + node["name"]
    for c in node.get("components", []):
        if c.get("type") == "Slider" and c.get("fillRect") == "FILL":
            c["fillRect"] = here + "/FillArea/Fill"
    for child in node.get("children", []):
        fix_slider_paths(child, here)


def canvas(children, sort=0):
    return obj("Canvas", [
        {"type": "Canvas", "sortOrder": sort, "uiScaleMode": "ScaleWithScreenSize",
         "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}], children)


def event_system():
    return obj("EventSystem", [{"type": "EventSystem"}])


def write(name, objects):
    for o in objects:
        fix_slider_paths(o)
    with open(os.path.join(ROOT, name + ".json"), "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")


def splash():
    ui = canvas([
        obj("Background", [stretch(), {"type": "Image", "color": "#101826"}]),
        image("Stripe", (0, -40), (1600, 6), ACCENT),
        text("Title", "CITY DRIVE", (0, 90), (900, 140), 96, WHITE, bold=True),
        text("Tagline", "Drive the open city", (0, 0), (900, 50), 30, "#C7D2E4"),
        slider("LoadingBar", (0, -200), (640, 22), active=False),
        text("LoadingText", "", (0, -245), (300, 40), 26, "#C7D2E4"),
    ])
    write("Splash", [
        ui,
        obj("Splash", [{"type": "Splash", "LoadingSceneName": "MainMenu",
                        "loadingText": "/Canvas/LoadingText",
                        "sliderBar": "/Canvas/LoadingBar"}]),
        event_system(),
    ])


def settings_panel():
    S = "/Menu"
    def q(name, label, x, op):
        return button(name + "Button", label, (x, 120), (200, 64),
                      [(S, "MainMenu_SettingsScreen." + op)],
                      children=[text(name + "Text", label, (0, 0), (200, 64), 28, WHITE,
                                     bold=True)])
    def choice(name, label, x, y, op):
        # The button's own image is the marked widget, so it keeps its colour: no tint.
        return button(name + "Button", label, (x, y), (200, 64),
                      [(S, "MainMenu_SettingsScreen." + op)], color=WHITE,
                      transition="None",
                      children=[obj(name, [rect((0, 0), (200, 64)),
                                           {"type": "Image", "color": WHITE,
                                            "raycastTarget": False}],
                                    [text(name + "Label", label, (0, 0), (200, 64), 24,
                                          "#1B2436", bold=True)])])
    return obj("SettingsPanel", [rect((0, 0), (820, 520)), {"type": "Image", "color": PANEL}], [
        text("Heading", "SETTINGS", (0, 215), (600, 60), 44, WHITE, bold=True),
        text("GraphicsLabel", "GRAPHICS", (0, 170), (600, 36), 24, "#C7D2E4"),
        q("Low", "LOW", -220, "Low"),
        q("Medium", "MEDIUM", 0, "Medium"),
        q("High", "HIGH", 220, "Ultra"),
        text("ControlsLabel", "CONTROLS", (0, 50), (600, 36), 24, "#C7D2E4"),
        choice("Arrows", "ARROWS", -220, 0, "ArrowsControls"),
        choice("Steering", "WHEEL", 0, 0, "SteeringControls"),
        choice("Tilt", "TILT", 220, 0, "TiltControls"),
        text("SoundLabel", "SOUND", (0, -70), (600, 36), 24, "#C7D2E4"),
        choice("SoundOn", "ON", -110, -120, "ResumeSound"),
        choice("SoundOff", "OFF", 110, -120, "PauseSound"),
    ])


def loading_panel():
    dots = [image("Dot%d" % i, (-60 + 60 * i, -20), (26, 26), ACCENT) for i in range(3)]
    return obj("LoadingPanel", [stretch(), {"type": "Image", "color": "#101826"},
                                {"type": "LoadingImage",
                                 "Dots": ["/Canvas/LoadingPanel/Dots/Dot%d" % i for i in range(3)]}],
               [text("Heading", "LOADING", (0, 60), (600, 80), 56, WHITE, bold=True),
                obj("Dots", [rect((0, 0), (300, 60))], dots),
                slider("LoadingBar", (0, -140), (640, 22), active=False)],
               active=False)


def main_menu():
    P = "/Canvas/SettingsPanel/"
    ui = canvas([
        obj("Background", [stretch(), {"type": "Image", "color": "#142033"}]),
        text("Title", "CITY DRIVE", (0, 300), (900, 90), 64, WHITE, bold=True),
        settings_panel(),
        loading_panel(),
    ])
    write("MainMenu", [
        ui,
        obj("Menu", [
            {"type": "MainMenu_SettingsScreen",
             "LowText": P + "LowButton/LowText", "MediumText": P + "MediumButton/MediumText",
             "HighText": P + "HighButton/HighText",
             "Arrows": P + "ArrowsButton/Arrows", "Steering": P + "SteeringButton/Steering",
             "Tilt": P + "TiltButton/Tilt",
             "SoundOn": P + "SoundOnButton/SoundOn", "SoundOff": P + "SoundOffButton/SoundOff"},
            {"type": "LoadingManager", "LoadingPanel": "/Canvas/LoadingPanel",
             "sliderBar": "/Canvas/LoadingPanel/LoadingBar"},
        ]),
        event_system(),
    ])


if __name__ == "__main__":
    splash()
    main_menu()
