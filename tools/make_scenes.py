#!/usr/bin/env python3
"""Writes the menu-side scene files (assets/scenes/*.json) from a compact description, with
the menu's textures (the rating stars) and its button animation.

The scene files are the game's data and are committed; this script is how they were laid out,
kept so a layout change is made in one place and the files written again:
    python3 tools/make_scenes.py [ASSETS_DIR]
ASSETS_DIR (default: the repository's assets/) is the folder the files are written into; the
build settings are always read from the repository's own.
"""
import json
import math
import os
import struct
import sys
import zlib

import menu_backdrop

ASSETS = os.path.join(os.path.dirname(__file__), "..", "assets")
OUT = ASSETS  # where main() writes; the helpers below are shared with other generators
BUILD_SETTINGS = os.path.join(ASSETS, "resources", "BuildSettings.json")

YELLOW = "#FFEB04"
WHITE = "#FFFFFF"
PANEL = "#1B2436E6"
ACCENT = "#F2A516"
BUTTON = "#2E3B55"
BUTTON_TEXT = "#FFFFFF"
MUTED = "#C7D2E4"
LINK = "#24304A"
DIM = "#05080FB3"
STAR_GOLD = (255, 201, 40)
STAR_LINE = (199, 210, 228)

M = "/Menu"  # the menu's components: settings screen, loading manager, handler, rating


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
           transition="ColorTint", anchor=(0.5, 0.5)):
    img = {"type": "Image", "color": color}
    if sprite:
        img["sprite"] = sprite
    kids = children if children is not None else [
        text(name + "Label", label, (0, 0), size, font, BUTTON_TEXT, bold=True)]
    return obj(name, [rect(pos, size, anchor), img,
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
    os.makedirs(os.path.join(OUT, "scenes"), exist_ok=True)
    with open(os.path.join(OUT, "scenes", name + ".json"), "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")


def splash():
    ui = canvas([
        obj("Background", [stretch(), {"type": "Image", "color": "#101826"}]),
        image("Stripe", (0, 38), (460, 6), ACCENT),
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
        ads_manager(),
        publisher_service(),
        save_status_notice(),
    ])


def save_status_notice():
    """A line in the top left corner while progress is not reaching the disk; it survives
    every scene change from the splash on, under the promotion window."""
    line = obj("Notice", [rect((10, -10), (360, 30), anchor=(0, 1), pivot=(0, 1)),
                          {"type": "Image", "color": "#101826CC", "raycastTarget": False}], [
        text("NoticeText", "Progress cannot be saved right now", (0, 0), (360, 30), 18, MUTED),
    ], active=False)
    return obj("SaveStatus", [
        {"type": "Canvas", "sortOrder": 40, "uiScaleMode": "ScaleWithScreenSize",
         "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
        {"type": "SaveStatusNotice", "notice": "/SaveStatus/Notice"}], [line])


def build_setting(key):
    with open(BUILD_SETTINGS) as f:
        return json.load(f)[key]


def raw_image(name, size=(0, 0), stretch_it=True):
    r = stretch() if stretch_it else rect((0, 0), size, anchor=(0, 0.5), pivot=(0, 0.5))
    return obj(name, [r, {"type": "RawImage", "raycastTarget": False}], active=False)


def publisher_service():
    """The publisher's session, its promotion service and the full-screen promotion window:
    one object that survives every scene change from the splash on."""
    Q = "/Quorvant/PromoCanvas"
    U = Q + "/Unit"
    unit = obj("Unit", [rect((0, 0), (900, 506)),
                        {"type": "CrossPromoUi", "rootUnit": U + "/RootUnit",
                         "rootAdLabel": U + "/RootUnit/AdLabel", "rootLoading": U + "/Loading",
                         "imgBack": U + "/RootUnit/Back", "imgFront": U + "/RootUnit/Front",
                         "imgOverlay": U + "/RootUnit/Overlay",
                         "imgFadeTransition": U + "/RootUnit/Fade"}], [
        obj("RootUnit", [stretch(), {"type": "Image", "color": "#000000"},
                         {"type": "Button"}], [
            raw_image("Back"),
            raw_image("Front", (300, 169), False),  # drawn at the unit's scale (width / 300)
            raw_image("Overlay"),
            text("AdLabel", "AD", (420, 230), (60, 30), 20, YELLOW, bold=True),
            obj("Fade", [stretch(), {"type": "Image", "color": "#000000",
                                     "raycastTarget": False}], active=False),
        ]),
        text("Loading", "LOADING", (0, 0), (300, 50), 28, MUTED),
    ])
    window = obj("PromoCanvas", [
        {"type": "Canvas", "sortOrder": 50, "uiScaleMode": "ScaleWithScreenSize",
         "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}], [
        obj("Background", [stretch(), {"type": "Image", "color": "#000000"}]),
        obj("Ad", [rect((0, 0), (900, 506))]),
        unit,
        obj("ButtonClick", [rect((0, 0), (900, 506)), {"type": "Image", "color": "#00000000"},
                            {"type": "Button", "onClick": [
                                binding("/Quorvant", "CrossPromoInterstitialUi.OnClick")]}]),
        obj("WaitProgress", [rect((590, 310), (60, 60)),
                             {"type": "Image", "color": ACCENT, "fillAmount": 0}],
            active=False),
        button("ButtonClose", "X", (590, 310), (60, 60),
               [("/Quorvant", "CrossPromoInterstitialUi.OnClose")], 30),
    ], active=False)
    return obj("Quorvant", [
        {"type": "Quorvant", "autoInitialize": True, "autoRetry": True,
         "sessionUrl": build_setting("QuorvantSessionUrl")},
        {"type": "CrossPromoService"},
        {"type": "CrossPromo"},
        {"type": "CrossPromoInterstitialUi", "showAtStart": False, "coolDown": 60,
         "templateAd": U, "rootCanvas": Q, "rootAd": Q + "/Ad",
         "background": Q + "/Background", "waitProgress": Q + "/WaitProgress",
         "buttonClick": Q + "/ButtonClick", "buttonClose": Q + "/ButtonClose"},
    ], [window])


def catalogue_window():
    """The catalogue's corner of the menu: the chosen app's icon, which is its own button. It
    stays hidden until an icon is there to show."""
    return obj("MoreApps", [rect((97, -130), (150, 150), anchor=(0, 0.5))], [
        obj("PromoImage", [rect((0, 0), (150, 150)), {"type": "Image", "color": WHITE},
                           {"type": "Button"}], active=False),
    ])


def ads_manager():
    """The one ads manager of the run: it survives every scene change from here on. Its ids are
    the build's, kept in assets/resources/BuildSettings.json."""
    with open(BUILD_SETTINGS) as f:
        settings = json.load(f)
    fields = {key: settings[key] for key in (
        "TestAds", "VideoAdID", "AdmobAppID", "AdmobInterstitialID", "AdmobRewardedID",
        "AdmobBannerID")}
    fields["bannerposition"] = settings["BannerPosition"]
    return obj("AdsManager", [dict({"type": "AdsManager"}, **fields)])


def choice_mark(node):
    """Marks the widget whose tint tells whether a setting is chosen, so every settings row
    is drawn with one look (see platform/ui/ChoiceMark.h)."""
    node["components"].append({"type": "ChoiceMark"})
    return node


def settings_choice(name, label, pos, size, calls, font=24):
    """A choice of a settings row: the button's own image carries no tint of its own, the
    marked image over it does."""
    return button(name + "Button", label, pos, size, calls, color=WHITE, transition="None",
                  children=[choice_mark(obj(name, [rect((0, 0), size),
                                                   {"type": "Image", "color": WHITE,
                                                    "raycastTarget": False}],
                                            [text(name + "Label", label, (0, 0), size, font,
                                                  "#1B2436", bold=True)]))])


def quality_choice(name, label, pos, size, calls, font=28):
    """A quality choice: its label is the marked widget."""
    return button(name + "Button", label, pos, size, calls,
                  children=[choice_mark(text(name + "Text", label, (0, 0), size, font, WHITE,
                                             bold=True))])


def settings_panel():
    S = "/Menu"
    def q(name, label, x, op):
        return quality_choice(name, label, (x, 120), (200, 64),
                              [(S, "MainMenu_SettingsScreen.settings." + op)])
    def choice(name, label, x, y, op):
        return settings_choice(name, label, (x, y), (200, 64),
                               [(S, "MainMenu_SettingsScreen.settings." + op)])
    # Opened from the main button panel; its back button returns there.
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
        text("SettingsNotice", "", (0, -165), (780, 30), 20, ACCENT),
        button("KeysButton", "KEYS & DISPLAY", (-130, -212), (240, 56),
               [("/Menu", "KeyBindingsScreen.Open")], font=22),
        button("BackButton", "BACK", (130, -212), (220, 56), [(M, "MainMenuHandler.SettingsExit")],
               font=24),
    ], active=False)


KEY_ROWS = [  # (job index in KeyBindings::Actions(), column, row)
    (0, 0, 0), (1, 0, 1), (4, 0, 2), (2, 1, 0), (3, 1, 1), (5, 1, 2)]
KEY_LABELS = ["THROTTLE", "BRAKE", "STEER LEFT", "STEER RIGHT", "HANDBRAKE", "CAMERA"]
KEY_NAMES = ["Throttle", "Brake", "SteerLeft", "SteerRight", "Handbrake", "Camera"]


def keys_panel(component, size=(820, 520)):
    """The keys and display panel of a settings screen: a button per driving job showing its
    key (press it, then the new key), the interface scale, the colour-blind-safe look.
    `component` is the object holding the screen's KeyBindingsScreen."""
    K = "KeyBindingsScreen."
    rows = []
    for index, column, row in KEY_ROWS:
        cx, y = -200 + 400 * column, 140 - 66 * row
        name = KEY_NAMES[index]
        rows.append(text(name + "Label", KEY_LABELS[index], (cx - 90, y), (200, 56), 22, MUTED,
                         "MiddleRight", bold=True))
        rows.append(button("Rebind" + name + "Button", "", (cx + 100, y), (170, 56),
                           [(component, K + "Rebind", index)],
                           children=[text("Key" + name + "Text", "", (0, 0), (170, 56), 22,
                                          WHITE, bold=True)]))
    def choice(name, label, x, op):
        return settings_choice(name, label, (x, -140), (130, 52), [(component, K + op)], 22)
    return obj("KeysPanel", [rect((0, 0), size), {"type": "Image", "color": PANEL}], [
        text("Heading", "KEYS AND DISPLAY", (0, 215), (700, 60), 40, WHITE, bold=True),
        *rows,
        text("ScaleLabel", "INTERFACE SIZE", (-170, -75), (300, 52), 22, MUTED, "MiddleRight",
             bold=True),
        button("ScaleDownButton", "-", (60, -75), (64, 52), [(component, K + "ScaleDown")], 30),
        text("ScaleText", "100 %", (160, -75), (120, 52), 26, WHITE, bold=True),
        button("ScaleUpButton", "+", (260, -75), (64, 52), [(component, K + "ScaleUp")], 30),
        text("ColorBlindLabel", "COLOUR-BLIND SAFE", (-170, -140), (300, 52), 22, MUTED,
             "MiddleRight", bold=True),
        choice("ColorBlindOn", "ON", 90, "ColorBlindSafeOn"),
        choice("ColorBlindOff", "OFF", 240, "ColorBlindSafeOff"),
        text("KeysNotice", "", (0, -191), (780, 50), 16, ACCENT),
        button("ResetKeysButton", "RESET KEYS", (-130, -236), (220, 44),
               [(component, K + "ResetKeys")], font=22),
        button("BackButton", "BACK", (130, -236), (220, 44), [(component, K + "Close")],
               font=22),
    ], active=False)


def keys_component(panel_path, return_to, settings_notice):
    return {"type": "KeyBindingsScreen", "panel": panel_path, "returnTo": return_to,
            "keyTexts": [panel_path + "/Rebind%sButton/Key%sText" % (n, n) for n in KEY_NAMES],
            "scaleText": panel_path + "/ScaleText", "noticeText": panel_path + "/KeysNotice",
            "settingsNotice": settings_notice,
            "ColorBlindOn": panel_path + "/ColorBlindOnButton/ColorBlindOn",
            "ColorBlindOff": panel_path + "/ColorBlindOffButton/ColorBlindOff"}


def loading_panel():
    dots = [image("Dot%d" % i, (-60 + 60 * i, -20), (26, 26), ACCENT) for i in range(3)]
    return obj("LoadingPanel", [stretch(), {"type": "Image", "color": "#101826"},
                                {"type": "LoadingImage",
                                 "Dots": ["/Canvas/LoadingPanel/Dots/Dot%d" % i for i in range(3)]}],
               [text("Heading", "LOADING", (0, 60), (600, 80), 56, WHITE, bold=True),
                obj("Dots", [rect((0, 0), (300, 60))], dots),
                slider("LoadingBar", (0, -140), (640, 22), active=False)],
               active=False)


def menu_button(name, label, pos, size, op, font=28, color=BUTTON, anchor=(0.5, 0.5)):
    return button(name, label, pos, size, [(M, "MainMenuHandler." + op)], font=font, color=color,
                  anchor=anchor)


def press_bounce(node, path):
    """A short bounce on press for a button that stays on screen: the button's MenuBtnAnim sets
    "Clicked", and the animation's last event clears it."""
    node["components"] += [
        {"type": "Animator", "defaultState": "Idle",
         "states": [{"name": "Idle"}, {"name": "Pressed", "clip": "MenuButtonPress"}],
         "transitions": [
             {"from": "Idle", "to": "Pressed", "parameter": "Clicked", "value": True},
             {"from": "Pressed", "to": "Idle", "parameter": "Clicked", "value": False}]},
        {"type": "MenuBtnAnim", "anim": path},
    ]
    for c in node["components"]:
        if c["type"] == "Button":
            c["onClick"].append(binding(path, "MenuBtnAnim.ButtonClicked"))
    return node


def card(name, size, children, active=False, dim=False):
    """A centred panel. With `dim`, a full-screen shade under it takes every touch, so the
    buttons of the panel below cannot be pressed through it."""
    body = obj("Card", [rect((0, 0), size), {"type": "Image", "color": PANEL}], children)
    if dim:
        return obj(name, [stretch(), {"type": "Image", "color": DIM}], [body], active)
    return obj(name, [rect((0, 0), size), {"type": "Image", "color": PANEL}], children, active)


def demo_button(name, label, pos, size, scene, anchor=(0.5, 0.5)):
    """A button that fades to another scene (the painting scene)."""
    b = button(name, label, pos, size, [("/Canvas/MainPanel/" + name, "DemoScript.GoFade")],
               font=20, anchor=anchor)
    b["components"].append({"type": "DemoScript", "scene": scene, "loadToColor": "#000000"})
    return b


def main_panel():
    # The middle column and the side buttons keep apart down to a portrait window (its canvas
    # is about 720 units wide), and the whole menu fits the height the largest interface
    # scale leaves (600 units).
    return obj("MainPanel", [stretch()], [
        # Part of the main panel, so it goes with it when a panel opens in front.
        text("Title", "CITY DRIVE", (0, 240), (700, 80), 64, WHITE, bold=True),
        menu_button("PlayButton", "PLAY", (0, 130), (320, 90), "PlayButton", 40, ACCENT),
        menu_button("GarageButton", "GARAGE", (0, 35), (320, 72), "Garage"),
        menu_button("SettingsButton", "SETTINGS", (0, -50), (320, 72), "Settings"),
        menu_button("AboutButton", "ABOUT", (0, -135), (320, 72), "AboutUs"),
        # Held to the window's edges, so narrower windows (4:3, portrait) keep them on screen.
        menu_button("RewardedVideoButton", "WATCH AN AD", (97, 35), (170, 72), "RewardedVideo",
                    20, anchor=(0, 0.5)),
        menu_button("ExitButton", "QUIT", (-100, -60), (160, 60), "Exit", 24, anchor=(1, 1)),
        demo_button("PaintButton", "PAINT A CAR", (-97, 35), (170, 72), "scene",
                    anchor=(1, 0.5)),
        # The endless road, under the painting scene's button.
        demo_button("EndlessRunButton", "ENDLESS RUN", (-97, -50), (170, 72), "Game",
                    anchor=(1, 0.5)),
        # The bottom row keeps to the bottom edge, so wide windows (21:9) keep it on screen.
        press_bounce(menu_button("ShareButton", "SHARE", (-245, 60), (220, 56), "Share", 22,
                                 LINK, anchor=(0.5, 0)), "/Canvas/MainPanel/ShareButton"),
        more_games_button(),
        press_bounce(menu_button("PrivacyPolicyButton", "PRIVACY POLICY", (245, 60), (220, 56),
                                 "PrivacyPolicy", 22, LINK, anchor=(0.5, 0)),
                     "/Canvas/MainPanel/PrivacyPolicyButton"),
    ])


def more_games_button():
    """More games opens the maker's store page and asks for the publisher's promotion window
    (which keeps its own cool-down)."""
    node = press_bounce(menu_button("MoreGamesButton", "MORE GAMES", (0, 60), (220, 56),
                                    "MoreGames", 22, LINK, anchor=(0.5, 0)),
                        "/Canvas/MainPanel/MoreGamesButton")
    for c in node["components"]:
        if c["type"] == "Button":
            c["onClick"].append(binding("/CrossPromo", "CrossPromo.Interstitial"))
    return node


def modes_panel():
    def mode(name, label, detail, x, op):
        return button(name, label, (x, 20), (340, 220), [(M, "MainMenuHandler." + op)],
                      children=[text(name + "Label", label, (0, 30), (320, 60), 34, WHITE,
                                     bold=True),
                                text(name + "Detail", detail, (0, -40), (320, 60), 22, MUTED)])
    return card("ModesPanel", (820, 520), [
        text("Heading", "CHOOSE A MODE", (0, 205), (600, 60), 44, WHITE, bold=True),
        mode("FreeModeButton", "FREE MODE", "The city to yourself", -190, "FreeMode"),
        mode("TrafficModeButton", "TRAFFIC MODE", "Share the road", 190, "TrafficMode"),
        menu_button("BackButton", "BACK", (0, -205), (220, 56), "ModesBack", 24),
    ])


def about_panel():
    body = ("City Drive is an open city to drive in: pick a car, make it yours in the garage, "
            "and take it out alone or with traffic. Missions, speed cameras and pickups pay "
            "the cash for your next car.")
    return card("AboutUsPanel", (820, 520), [
        text("Heading", "ABOUT", (0, 205), (600, 60), 44, WHITE, bold=True),
        text("Body", body, (0, 40), (700, 220), 26, MUTED),
        text("Maker", "Made by City Drive Studio", (0, -100), (700, 40), 24, WHITE),
        menu_button("BackButton", "BACK", (0, -205), (220, 56), "AboutUsExit", 24),
    ])


def exit_confirmation():
    return card("ExitConfirmation", (620, 300), [
        text("Question", "QUIT CITY DRIVE?", (0, 70), (560, 60), 40, WHITE, bold=True),
        menu_button("YesButton", "YES", (-130, -60), (200, 64), "ExitYes"),
        menu_button("NoButton", "NO", (130, -60), (200, 64), "ExitNO", color=ACCENT),
    ])


def rate_us_panel():
    """The prompt after a drive. Each star clears the row first, so the row always shows
    exactly the rating chosen."""
    R = "/Menu"
    stars = [press_bounce(
                 button("Star%d" % (i + 1), "", (-200 + 100 * i, 0), (88, 88),
                        [(R, "RateUsScript.SetAllStarsToEmpty"), (R, "RateUsScript.StarFunction", i)],
                        color=WHITE, sprite="StarEmpty", children=[]),
                 "/Canvas/RateUsPanel/Card/Stars/Star%d" % (i + 1))
             for i in range(5)]
    return card("RateUsPanel", (760, 470), [
        text("Heading", "ENJOYING CITY DRIVE?", (0, 185), (700, 60), 40, WHITE, bold=True),
        text("Ask", "Tap the stars to rate your drive", (0, 130), (700, 40), 24, MUTED),
        obj("Stars", [rect((0, 40), (520, 100))], stars),
        button("SubmitButton", "SUBMIT", (0, -60), (260, 64), [(R, "RateUsScript.SubmitButton")],
               color=ACCENT),
        menu_button("RateNowButton", "RATE ON THE STORE", (-170, -160), (300, 56), "RateUs", 22),
        menu_button("LaterButton", "LATER", (170, -160), (300, 56), "RateUsLater", 22),
    ], dim=True)


def rating_submitted_panel():
    return card("RatingSubmittedPanel", (620, 260), [
        text("Heading", "THANK YOU!", (0, 50), (560, 60), 44, WHITE, bold=True),
        text("Body", "Your rating helps us make City Drive better.", (0, -30), (560, 40), 24,
             MUTED),
    ], dim=True)


def main_menu():
    P = "/Canvas/SettingsPanel/"
    star_sprites()
    ui = canvas([
        # Dark enough to read the buttons on, clear enough to see the street behind.
        obj("Background", [stretch(), {"type": "Image", "color": "#14203350"}]),
        main_panel(),
        modes_panel(),
        settings_panel(),
        keys_panel("/Menu"),
        about_panel(),
        exit_confirmation(),
        rate_us_panel(),
        rating_submitted_panel(),
        catalogue_window(),
        loading_panel(),
    ])
    S = "/Canvas/RateUsPanel/Card/Stars/"
    add_click_sound(ui)
    write("MainMenu", menu_backdrop.backdrop() + [
        ui,
        obj("Menu", [
            {"type": "MainMenu_SettingsScreen", "settings": {
             "LowText": P + "LowButton/LowText", "MediumText": P + "MediumButton/MediumText",
             "HighText": P + "HighButton/HighText",
             "Arrows": P + "ArrowsButton/Arrows", "Steering": P + "SteeringButton/Steering",
             "Tilt": P + "TiltButton/Tilt",
             "SoundOn": P + "SoundOnButton/SoundOn", "SoundOff": P + "SoundOffButton/SoundOff"}},
            keys_component("/Canvas/KeysPanel", "/Canvas/SettingsPanel",
                           P + "SettingsNotice"),
            {"type": "LoadingManager", "LoadingPanel": "/Canvas/LoadingPanel",
             "sliderBar": "/Canvas/LoadingPanel/LoadingBar"},
            {"type": "MainMenuHandler", "ModesPanel": "/Canvas/ModesPanel",
             "AboutUsPanel": "/Canvas/AboutUsPanel", "RateUsPanel": "/Canvas/RateUsPanel",
             "SettingsPanel": "/Canvas/SettingsPanel", "BGPanel": "/Canvas/MainPanel",
             "ExitConfirmation": "/Canvas/ExitConfirmation"},
            {"type": "RateUsScript", "Empty": "StarEmpty", "Filled": "StarFilled",
             "Rate_UsPanel": "/Canvas/RateUsPanel",
             "RatingSubmittedPanel": "/Canvas/RatingSubmittedPanel",
             "Stars": [S + "Star%d" % (i + 1) for i in range(5)]},
        ]),
        event_system(),
        obj("MenuMusic", [{"type": "AudioSource", "clip": "MusicMenu", "loop": True,
                           "playOnAwake": True, "volume": 0.6}]),
        obj("ClickSound", [{"type": "AudioSource", "clip": "Click", "playOnAwake": False}]),
        obj("SelfCrossPromo", [{"type": "SelfCrossPromotionHandler", "logOn": False,
                                "configFileUrl": build_setting("SelfCrossPromoConfigUrl"),
                                "PromoImage": "/Canvas/MoreApps/PromoImage",
                                "PlayBtn": "/Canvas/MoreApps/PromoImage",
                                "PromoWindow": "/Canvas/MoreApps"}]),
        # The menu's own entry to the promotion window, for its buttons to call.
        obj("CrossPromo", [{"type": "CrossPromo"}]),
    ])


def add_click_sound(node):
    """Every button of the menu clicks: its first listener plays the shared click sound."""
    for c in node.get("components", []):
        if c["type"] == "Button":
            c.setdefault("onClick", []).insert(0, binding("/ClickSound", "AudioSource.Play"))
    for child in node.get("children", []):
        add_click_sound(child)


def write_png(path, width, height, pixel):
    """An 8-bit RGBA PNG; `pixel(x, y)` gives (r, g, b, a) with y down."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def star_outline(cx, cy, outer, inner):
    points = []
    for i in range(10):
        radius = outer if i % 2 == 0 else inner
        angle = math.pi / 2 + i * math.pi / 5
        points.append((cx + radius * math.cos(angle), cy - radius * math.sin(angle)))
    return points


def inside(points, x, y):
    hit = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def star_sprites(size=96):
    """The rating stars: a gold star for a chosen one, an outline for the others. Four samples
    a side smooth the edges."""
    folder = os.path.join(OUT, "textures")
    os.makedirs(folder, exist_ok=True)
    c = size / 2
    outer = star_outline(c, c + 2, size * 0.47, size * 0.19)
    hole = star_outline(c, c + 2, size * 0.47 - 7, size * 0.19 - 3)
    def coverage(x, y, shape):
        n = 4
        return sum(inside(shape, x + (i + 0.5) / n, y + (j + 0.5) / n)
                   for i in range(n) for j in range(n)) / (n * n)
    def filled(x, y):
        a = coverage(x, y, outer)
        return (*STAR_GOLD, round(255 * a))
    def empty(x, y):
        a = coverage(x, y, outer) - coverage(x, y, hole)
        return (*STAR_LINE, round(255 * max(0.0, a)))
    write_png(os.path.join(folder, "StarFilled.png"), size, size, filled)
    write_png(os.path.join(folder, "StarEmpty.png"), size, size, empty)


def button_press_animation():
    """The menu buttons' press: a quick swell and back, which then clears the button's flag."""
    folder = os.path.join(OUT, "animations")
    os.makedirs(folder, exist_ok=True)
    keys = [[0, 1, 1, 1], [0.08, 1.15, 1.15, 1], [0.2, 1, 1, 1]]
    curve = {"property": "localScale", "keys": keys}
    events = [{"time": 0.2, "call": "MenuBtnAnim.SetBoolToFalse"}]
    with open(os.path.join(folder, "MenuButtonPress.json"), "w") as f:
        f.write('{\n "length": 0.2,\n "loop": false,\n "curves": [\n  %s\n ],\n "events": %s\n}\n'
                % (json.dumps(curve), json.dumps(events)))


def main(root=ASSETS):
    global OUT
    OUT = root
    splash()
    main_menu()
    button_press_animation()


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ASSETS)
