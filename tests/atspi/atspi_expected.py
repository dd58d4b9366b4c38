"""What a screen reader must find in each window, in the demo's two languages:
the window's title, then (role, name, description) of every focusable control
that is shown (the windows hide some of their template's controls), in the order the accessibility tree lists them. An input is named
by the label that says what it holds; a button that shares its caption with
another is described by its group box."""

ABOUT_TITLE = "About Tarvex Connect"
ABOUT_LINKS = ["www.tarvex.example", "support@tarvex.example"]
# Focus starts on OK; four Tab presses, then four Shift+Tab presses.
ABOUT_TAB_ORDER = ABOUT_LINKS + ["OK"] + ABOUT_LINKS[:1] + ["OK"] + ABOUT_LINKS[::-1] + ["OK"]

# Every text a window shows, once per language.
TEXTS = {
    "English": {
        "login_title": "Velmora Connect", "password": "Password", "connect": "Connect device",
        "login": "Login", "exit": "Exit", "language": "Language", "status_opened": "Recorder connected.",
        "basic_title": "Basic settings", "clock": "Device time", "get": "Get", "set": "Set",
        "old": "Old password:", "new": "New password:", "confirm": "Confirm password:",
        "passwords": "Password setting", "modify": "Modify", "ids": "ID setting", "device": "Device ID",
        "officer": "Police ID", "udisk": "Enter U disk", "advanced": "Advanced settings", "return": "Return",
        "caution": "Caution", "ok": "OK", "cancel": "Cancel",
        "advanced_title": "Advanced settings", "set_and_return": "Set and return",
        "boxes": ["Resolution", "Video split time", "GPS/Glonass", "Sound volume", "Video quality", "Infrared",
                  "Record warning", "Loop record"],
        "zone": "Time zone", "last_boxes": ["Codec format", "Pre-recording"],
    },
    "Deutsch": {
        "login_title": "Velmora Connect", "password": "Passwort", "connect": "Gerät verbinden",
        "login": "Anmelden", "exit": "Beenden", "language": "Sprache", "status_opened": "Rekorder verbunden.",
        "basic_title": "Grundeinstellungen", "clock": "Gerätezeit", "get": "Lesen", "set": "Setzen",
        "old": "Altes Passwort:", "new": "Neues Passwort:", "confirm": "Bestätigung:",
        "passwords": "Passwort ändern", "modify": "Ändern", "ids": "Kennungen", "device": "Geräte-ID",
        "officer": "Dienst-Nr.", "udisk": "USB-Laufwerk", "advanced": "Erweitert", "return": "Zurück",
        "caution": "Hinweis", "ok": "OK", "cancel": "Abbrechen",
        "advanced_title": "Erweiterte Einstellungen", "set_and_return": "Setzen und zurück",
        "boxes": ["Auflösung", "Clip-Länge", "GPS/Glonass", "Lautstärke", "Videoqualität", "Infrarot",
                  "Aufnahmewarnung", "Endlosaufnahme"],
        "zone": "Zeitzone", "last_boxes": ["Videoformat", "Voraufnahme"],
    },
}


def button(name, group=""):
    return ("push button", name, group)


def combo(name):
    return ("combo box", name, "")


def login(t):
    return [("password text", t["password"], ""), button(t["connect"]), button(t["login"]), button(t["exit"]),
            combo(t["language"])]


def basic(t):
    clock, ids = t["clock"], t["ids"]
    return [button(t["get"], clock), button(t["set"], clock),
            ("password text", t["old"], ""), ("password text", t["new"], ""), ("password text", t["confirm"], ""),
            button(t["modify"], t["passwords"]),
            ("text", t["device"], ids), ("text", t["officer"], ids), button(t["set"], ids),
            button(t["udisk"]), button(t["advanced"]), button(t["return"])]


def advanced(t):
    return ([button(t["set_and_return"]), button(t["return"])] + [combo(b) for b in t["boxes"]] +
            [("slider", t["zone"], "")] + [combo(b) for b in t["last_boxes"]])


ABOUT = (ABOUT_TITLE, [("link", ABOUT_LINKS[0], ""), ("link", ABOUT_LINKS[1], ""), button("OK")])


def windows(t):
    return {
        "login": (t["login_title"], login(t)),
        "about": ABOUT,
        "basic": (t["basic_title"], basic(t)),
        "prompt": (t["caution"], [button(t["ok"])]),
        "advanced": (t["advanced_title"], advanced(t)),
        "question": (t["caution"], [button(t["ok"]), button(t["cancel"])]),
    }


EXPECTED = {lang: windows(t) for lang, t in TEXTS.items()}

# The names the walk presses and looks for: the texts, the clock's Set button
# with its group, and the About box, which is English in both languages.
NAMES = {lang: dict(t, set_clock=(t["set"], t["clock"]), about_item=ABOUT_TITLE, about_tab_order=ABOUT_TAB_ORDER)
         for lang, t in TEXTS.items()}
