#!/usr/bin/python3
"""A screen reader's view of the running station window, through the accessibility bus.

Fills in the set-up panel with real key presses (xdotool: Alt and the label's
letter, then typing), checks that every focusable control of both panels has a
name, starts the shift with Alt+S, plugs a recorder in that ends OK and one that
ends FAILED, and checks that each verdict reaches the screen reader as the
status bar's new name. Once the shift has ended, checks that the shift report's buttons are
shown and named. Saves pictures of both panels and of the FAILED verdict.
Exits 0 when all holds, 1 with a list of what did not.

Usage: station_walk.py PROFILE ROSTER AUDIT RECORDER_TOOL SHOTS_FOLDER
(DISPLAY, the accessibility bus and the station already running; see
scripts/station-e2e.sh)
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT_S = 20.0
TITLE = "Velmora station"
NAME_CHANGE = "object:property-change:accessible-name"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("station-atspi: FAILED: " + what, file=sys.stderr)
    return condition


def pump():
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


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def station_window():
    def probe():
        for app in pyatspi.Registry.getDesktop(0):
            if app is None:
                continue
            for child in app:
                if child is not None and child.name.startswith(TITLE) and showing(child):
                    return child
        return None
    return wait_for("the station window", probe)


def unnamed_controls(win):
    """Focusable controls shown without a name, as 'role' strings."""
    missing = []
    for node in descendants(win):
        state = node.getState()
        if state.contains(pyatspi.STATE_SHOWING) and state.contains(pyatspi.STATE_FOCUSABLE) and not node.name:
            missing.append(node.getRoleName())
    return missing


def shown_button(win, name):
    """The push button of that name, when it is shown."""
    for node in descendants(win):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == name and showing(node):
            return node
    return None


def label_shown(win, description, text):
    """A label says what it is in its description; its name is its text."""
    for node in descendants(win):
        if node.getRole() == pyatspi.ROLE_LABEL and node.description == description and showing(node):
            return node.name == text
    return False


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def x_window():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s" % TITLE],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def focus_window():
    win = wait_for("the X window", x_window)
    xdotool("windowfocus", "--sync", win)
    time.sleep(0.2)
    return win


def shot(win_id, path):
    subprocess.run(["import", "-window", win_id, path], check=True)


def fill(letter, text):
    """Alt and the label's letter focus the field; select what it holds and type over it."""
    xdotool("key", "alt+" + letter, "ctrl+a")
    xdotool("type", "--delay", "5", text)


def wait_prompt(win, text):
    wait_for("the prompt '%s'" % text, lambda: label_shown(win, "What to do now", text))


def main():
    profile, roster, audit, recorder, shots = sys.argv[1:6]
    heard = []

    def listener(event):
        source = event.source
        if source is not None and source.getRole() == pyatspi.ROLE_STATUS_BAR and source.name:
            heard.append(source.name)

    win = station_window()
    x_id = focus_window()
    fill("p", profile)
    fill("r", roster)
    fill("a", audit)
    fill("o", "Sgt. Example")
    fill("w", "000000")
    xdotool("key", "alt+c")
    time.sleep(0.5)
    pump()
    check(not unnamed_controls(win), "set-up panel: controls without a name: %r" % unnamed_controls(win))
    # The server's URI field is named too, once the server is chosen; back to the embedded store.
    xdotool("key", "alt+q")
    time.sleep(0.3)
    pump()
    check(not unnamed_controls(win), "set-up panel, server chosen: controls without a name: %r"
          % unnamed_controls(win))
    # The rows are counted on a thread of their own, once the embedded store is chosen again.
    xdotool("key", "alt+m")
    wait_for("the store's free rows counted after the check",
             lambda: label_shown(win, "Rows in the store", "3 free rows of 3"))
    shot(x_id, shots + "/station-setup.png")

    pyatspi.Registry.registerEventListener(listener, NAME_CHANGE)
    try:
        xdotool("key", "alt+s")
        wait_prompt(win, "Plug in a recorder.")
        check(not unnamed_controls(win), "run panel: controls without a name: %r" % unnamed_controls(win))
        for id_text, fault, verdict, picture in (
                ("VR101-000000", None, "OK:", "station-run.png"),
                ("VR102-000000", "set_id", "FAILED:", "station-failed.png")):
            subprocess.run([recorder, "reset"], check=True, capture_output=True)
            subprocess.run([recorder, "set", "id_text", id_text], check=True, capture_output=True)
            if fault:
                subprocess.run([recorder, "fail", fault, "once"], check=True, capture_output=True)
            heard.clear()
            subprocess.run([recorder, "attach"], check=True, capture_output=True)
            try:
                wait_for("the verdict '%s' on the status bar" % verdict,
                         lambda: any(name.startswith(verdict) for name in heard))
            except RuntimeError:
                check(False, "%s: the verdict was not announced (heard %r)" % (id_text, heard))
            wait_prompt(win, "Unplug it.")
            time.sleep(0.3)
            shot(x_id, shots + "/" + picture)
            subprocess.run([recorder, "detach"], check=True, capture_output=True)
            wait_prompt(win, "Plug in a recorder.")
        xdotool("key", "alt+e")
        wait_prompt(win, "The shift has ended.")
        pump()
        for name in ("Open the shift report", "Print the shift report"):
            check(shown_button(win, name) is not None, "run panel: no button '%s' once the shift ended" % name)
        check(not unnamed_controls(win), "ended shift: controls without a name: %r" % unnamed_controls(win))
    finally:
        pyatspi.Registry.deregisterEventListener(listener, NAME_CHANGE)
    if failures:
        print("station-atspi: %d failed" % len(failures), file=sys.stderr)
        return 1
    print("station-atspi: every control named, both verdicts announced")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (RuntimeError, subprocess.CalledProcessError) as error:
        print("station-atspi: FAILED: %r" % error, file=sys.stderr)
        sys.exit(1)
