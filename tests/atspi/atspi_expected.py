"""What a screen reader must find in each window, in the demo's two languages:
the window's title, then (role, name, description) of every focusable control
that is shown (the windows hide some of their template's controls), in the order the accessibility tree lists them. An input is named
by the label that says what it holds; a button that shares its caption with
another is described by its group box."""

ABOUT_LINKS = ["www.tarvex.example", "support@tarvex.example"]
# Focus starts on OK; four Tab presses, then four Shift+Tab presses.
ABOUT_TAB_ORDER = ABOUT_LINKS + ["OK"] + ABOUT_LINKS[:1] + ["OK"] + ABOUT_LINKS[::-1] + ["OK"]

NAMES = {
    "English": {
        "connect": "Connect device", "login": "Login", "exit": "Exit", "password": "Password",
        "language": "Language", "status_opened": "Recorder connected.",
        "about_item": "About Tarvex Connect", "about_tab_order": ABOUT_TAB_ORDER,
        "set_clock": ("Set", "Device time"), "ok": "OK", "advanced": "Advanced settings", "return": "Return",
    },
    "Deutsch": {
        "connect": "Gerät verbinden", "login": "Anmelden", "exit": "Beenden", "password": "Passwort",
        "language": "Sprache", "status_opened": "Rekorder verbunden.",
        "about_item": "About Tarvex Connect", "about_tab_order": ABOUT_TAB_ORDER,
        "set_clock": ("Setzen", "Gerätezeit"), "ok": "OK", "advanced": "Erweitert", "return": "Zurück",
    },
}


def button(name, group=""):
    return ("push button", name, group)


def combo(name):
    return ("combo box", name, "")


def login(password, connect, log_in, leave, language):
    return [("password text", password, ""), button(connect), button(log_in), button(leave), combo(language)]


def basic(clock, get, set_, old, new, confirm, passwords, modify, ids, device, officer, udisk, advanced, back):
    return [button(get, clock), button(set_, clock),
            ("password text", old, ""), ("password text", new, ""), ("password text", confirm, ""),
            button(modify, passwords),
            ("text", device, ids), ("text", officer, ids), button(set_, ids),
            button(udisk), button(advanced), button(back)]


def advanced(set_and_return, back, boxes, zone, last_boxes):
    return ([button(set_and_return), button(back)] + [combo(b) for b in boxes] +
            [("slider", zone, "")] + [combo(b) for b in last_boxes])


ABOUT = ("About Tarvex Connect", [("link", ABOUT_LINKS[0], ""), ("link", ABOUT_LINKS[1], ""), button("OK")])

EXPECTED = {
    "English": {
        "login": ("Velmora Connect", login("Password", "Connect device", "Login", "Exit", "Language")),
        "about": ABOUT,
        "basic": ("Basic settings", basic("Device time", "Get", "Set", "Old password:", "New password:",
                                          "Confirm password:", "Password setting", "Modify", "ID setting",
                                          "Device ID", "Police ID", "Enter U disk", "Advanced settings",
                                          "Return")),
        "prompt": ("Caution", [button("OK")]),
        "advanced": ("Advanced settings", advanced(
            "Set and return", "Return",
            ["Resolution", "Video split time", "GPS/Glonass", "Sound volume", "Video quality", "Infrared",
             "Record warning", "Loop record"],
            "Time zone", ["Codec format", "Pre-recording"])),
        "question": ("Caution", [button("OK"), button("Cancel")]),
    },
    "Deutsch": {
        "login": ("Velmora Connect", login("Passwort", "Gerät verbinden", "Anmelden", "Beenden", "Sprache")),
        "about": ABOUT,
        "basic": ("Grundeinstellungen", basic("Gerätezeit", "Lesen", "Setzen", "Altes Passwort:",
                                              "Neues Passwort:", "Bestätigung:", "Passwort ändern", "Ändern",
                                              "Kennungen", "Geräte-ID", "Dienst-Nr.", "USB-Laufwerk",
                                              "Erweitert", "Zurück")),
        "prompt": ("Hinweis", [button("OK")]),
        "advanced": ("Erweiterte Einstellungen", advanced(
            "Setzen und zurück", "Zurück",
            ["Auflösung", "Clip-Länge", "GPS/Glonass", "Lautstärke", "Videoqualität", "Infrarot",
             "Aufnahmewarnung", "Endlosaufnahme"],
            "Zeitzone", ["Videoformat", "Voraufnahme"])),
        "question": ("Hinweis", [button("OK"), button("Abbrechen")]),
    },
}
