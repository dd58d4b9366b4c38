"""What a screen reader must find in each window, in the demo's two languages:
the window's title, then (role, name, description) of every focusable control
that is shown (the windows hide some of their template's controls), in the order the accessibility tree lists them. An input is named
by the label that says what it holds; a button that shares its caption with
another is described by its group box."""

ABOUT_TITLE = "About Tarvex Connect"
ABOUT_LINKS = ["www.tarvex.example", "support@tarvex.example"]
# Focus starts on OK; four Tab presses, then four Shift+Tab presses.
ABOUT_TAB_ORDER = ABOUT_LINKS + ["OK"] + ABOUT_LINKS[:1] + ["OK"] + ABOUT_LINKS[::-1] + ["OK"]

LANGUAGES = ("English", "Deutsch")
# Every text a window shows, in each of LANGUAGES.
WORDS = {
    "login_title": ("Velmora Connect", "Velmora Connect"),
    "password": ("Password", "Passwort"),
    "connect": ("Connect device", "Gerät verbinden"),
    "login": ("Login", "Anmelden"),
    "exit": ("Exit", "Beenden"),
    "language": ("Language", "Sprache"),
    "status_opened": ("Recorder connected.", "Rekorder verbunden."),
    "basic_title": ("Basic settings", "Grundeinstellungen"),
    "clock": ("Device time", "Gerätezeit"),
    "get": ("Get", "Lesen"),
    "set": ("Set", "Setzen"),
    "old": ("Old password:", "Altes Passwort:"),
    "new": ("New password:", "Neues Passwort:"),
    "confirm": ("Confirm password:", "Bestätigung:"),
    "passwords": ("Password setting", "Passwort ändern"),
    "modify": ("Modify", "Ändern"),
    "ids": ("ID setting", "Kennungen"),
    "device": ("Device ID", "Geräte-ID"),
    "officer": ("Police ID", "Dienst-Nr."),
    "udisk": ("Enter U disk", "USB-Laufwerk"),
    "advanced": ("Advanced settings", "Erweitert"),
    "return": ("Return", "Zurück"),
    "caution": ("Caution", "Hinweis"),
    "ok": ("OK", "OK"),
    "cancel": ("Cancel", "Abbrechen"),
    "advanced_title": ("Advanced settings", "Erweiterte Einstellungen"),
    "set_and_return": ("Set and return", "Setzen und zurück"),
    "boxes": (["Resolution", "Video split time", "GPS/Glonass", "Sound volume", "Video quality", "Infrared",
               "Record warning", "Loop record"],
              ["Auflösung", "Clip-Länge", "GPS/Glonass", "Lautstärke", "Videoqualität", "Infrarot",
               "Aufnahmewarnung", "Endlosaufnahme"]),
    "zone": ("Time zone", "Zeitzone"),
    "last_boxes": (["Codec format", "Pre-recording"], ["Videoformat", "Voraufnahme"]),
}
TEXTS = {lang: {key: words[index] for key, words in WORDS.items()} for index, lang in enumerate(LANGUAGES)}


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
