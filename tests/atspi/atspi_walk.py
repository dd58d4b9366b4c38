#!/usr/bin/python3
"""A screen reader's view of the running tool, through the accessibility bus.

Walks every window in English and in Deutsch and checks each focusable control's
role, name and description; listens for the event that announces a new status
line; and drives two keyboard paths with real key presses (xdotool): Shift+F10
opens the context menu with About, and the About box's Tab and Shift+Tab order.
Exits 0 when all holds, 1 with a list of what did not.

Usage: atspi_walk.py  (DISPLAY, the accessibility bus and the tool already running;
see scripts/atspi.sh)
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from atspi_expected import EXPECTED, NAMES

TIMEOUT_S = 10.0
DUMP = os.environ.get("ATSPI_DUMP") == "1"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("atspi: FAILED: " + what, file=sys.stderr)
    return condition


def pump():
    """Lets the accessibility library dispatch the events that have arrived."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe):
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        pump()
        found = probe()
        if found:
            return found
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "velmora":
            return app
    return None


def window(app, title):
    """The shown window of that title."""
    def probe():
        for child in app:
            if child is not None and child.name == title and showing(child):
                return child
        return None
    return wait_for("window '%s'" % title, probe)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def focusable_controls(win):
    """(role, name, description) of every focusable control, in tree order. The edit
    part of a drop-down box is checked to answer to the box's name and left out."""
    controls = []
    def walk(node):
        for child in node:
            if child is None:
                continue
            state = child.getState()
            if not state.contains(pyatspi.STATE_SHOWING):
                continue
            if state.contains(pyatspi.STATE_FOCUSABLE):
                controls.append((child.getRoleName(), child.name, child.description))
            if child.getRole() == pyatspi.ROLE_COMBO_BOX:
                for inner in descendants(child):
                    check(inner.name == child.name,
                          "%s: the edit of '%s' is named '%s'" % (win.name, child.name, inner.name))
                continue
            walk(child)
    walk(win)
    return controls


def control(win, role, name, description=None):
    for node in descendants(win):
        if node.getRole() == role and node.name == name and (description is None or node.description == description):
            return node
    raise RuntimeError("%s: no control '%s' of role %s" % (win.name, name, role))


def press(win, name, description=None):
    button = control(win, pyatspi.ROLE_PUSH_BUTTON, name, description)
    button.queryAction().doAction(0)


def focused(win):
    for node in descendants(win):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def x_focus(title):
    """Gives the shown window of that title the X input focus (there is no window manager)."""
    def probe():
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                             capture_output=True, text=True).stdout.split()
        return out[0] if out else None
    win = wait_for("X window '%s'" % title, probe)
    xdotool("windowfocus", "--sync", win)
    time.sleep(0.1)


def check_window(lang, app, key):
    title, expected = EXPECTED[lang][key]
    win = window(app, title)
    got = focusable_controls(win)
    if DUMP:
        print("%s %s %r" % (lang, key, got))
        return win
    check(got == expected, "%s, %s: controls\n  got      %r\n  expected %r" % (lang, title, got, expected))
    return win


def status_line_is_announced(lang, login):
    """Connect changes the status line; a screen reader hears of it by an event,
    also when the same message comes again (Connect pressed twice)."""
    heard = []
    def listener(event):
        source = event.source
        if source is not None and source.getRole() == pyatspi.ROLE_STATUS_BAR:
            heard.append(source.name)
    pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name")
    expected = NAMES[lang]["status_opened"]
    try:
        for press_count in ("first", "second"):
            time.sleep(0.2)
            pump()
            heard.clear()
            press(login, NAMES[lang]["connect"])
            try:
                wait_for("the status line event", lambda: expected in heard)
            except RuntimeError:
                check(False, "%s: no status-bar event for '%s' after the %s Connect (heard %r)"
                      % (lang, expected, press_count, heard))
    finally:
        pyatspi.Registry.deregisterEventListener(listener, "object:property-change:accessible-name")


def context_menu_by_shift_f10(lang, app, login):
    """On a button (an edit has a context menu of its own). A popup menu is not a
    child of the application: a screen reader meets it through its events."""
    x_focus(login.name)
    control(login, pyatspi.ROLE_PUSH_BUTTON, NAMES[lang]["connect"]).queryComponent().grabFocus()
    time.sleep(0.1)
    menus = []
    def listener(event):
        source = event.source
        if event.detail1 == 1 and source is not None and source.getRole() == pyatspi.ROLE_POPUP_MENU:
            menus.append([n.name for n in descendants(source) if n.getRole() == pyatspi.ROLE_MENU_ITEM])
    pyatspi.Registry.registerEventListener(listener, "object:state-changed:showing")
    try:
        xdotool("key", "shift+F10")
        wait_for("the context menu", lambda: menus)
    except RuntimeError:
        return check(False, "%s: Shift+F10 opened no context menu" % lang)
    finally:
        pyatspi.Registry.deregisterEventListener(listener, "object:state-changed:showing")
    check(menus[0] == [NAMES[lang]["about_item"]], "%s: context menu items %r" % (lang, menus[0]))
    xdotool("key", "Down", "Return")
    return True


def about_box_keyboard(lang, app):
    about = check_window(lang, app, "about")
    x_focus(about.name)
    walked = []
    for key in ["Tab"] * 4 + ["shift+Tab"] * 4:
        xdotool("key", key)
        time.sleep(0.1)
        pump()
        node = focused(about)
        walked.append(node.name if node else None)
    expected = NAMES[lang]["about_tab_order"]
    check(walked == expected, "%s: About box Tab, Shift+Tab walk %r, expected %r" % (lang, walked, expected))
    xdotool("key", "Escape")
    wait_for("the About box to close", lambda: not showing(about))


def log_in(lang, app, login):
    password = control(login, pyatspi.ROLE_PASSWORD_TEXT, NAMES[lang]["password"])
    password.queryEditableText().setTextContents("000000")
    press(login, NAMES[lang]["login"])


def settings_windows(lang, app):
    basic = check_window(lang, app, "basic")
    press(basic, *NAMES[lang]["set_clock"])
    prompt = check_window(lang, app, "prompt")
    press(prompt, NAMES[lang]["ok"])
    wait_for("the prompt to close", lambda: not showing(prompt))
    press(basic, NAMES[lang]["advanced"])
    advanced = check_window(lang, app, "advanced")
    press(advanced, NAMES[lang]["return"])
    question = check_window(lang, app, "question")
    press(question, NAMES[lang]["ok"])
    wait_for("the basic window", lambda: showing(basic))
    press(basic, NAMES[lang]["return"])


def choose_next_language(lang, app, login):
    x_focus(login.name)
    control(login, pyatspi.ROLE_COMBO_BOX, NAMES[lang]["language"]).queryComponent().grabFocus()
    time.sleep(0.1)
    xdotool("key", "Down")


def main():
    app = wait_for("the tool on the accessibility bus", application)
    for lang in ("English", "Deutsch"):
        login = check_window(lang, app, "login")
        status_line_is_announced(lang, login)
        if context_menu_by_shift_f10(lang, app, login):
            about_box_keyboard(lang, app)
        log_in(lang, app, login)
        settings_windows(lang, app)
        login = window(app, EXPECTED[lang]["login"][0])
        if lang == "English":
            choose_next_language(lang, app, login)
    press(login, NAMES["Deutsch"]["exit"])
    if failures:
        print("atspi: %d check(s) failed" % len(failures), file=sys.stderr)
        return 1
    print("atspi: every window read in English and Deutsch; status event, Shift+F10 and About keyboard order hold")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as error:
        print("atspi: FAILED: %s" % error, file=sys.stderr)
        for failure in failures:
            print("  also: " + failure.splitlines()[0], file=sys.stderr)
        sys.exit(1)
