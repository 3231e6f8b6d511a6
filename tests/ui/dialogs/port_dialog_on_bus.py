#!/usr/bin/python3
"""The port settings dialog as a screen reader meets it: on the AT-SPI bus.

Run inside its own session bus (dbus-run-session), with Debian's python3 and
its pyatspi:

    dbus-run-session -- /usr/bin/python3 port_dialog_on_bus.py HELPER BIN_DIR

HELPER is vomar-a11y-port-dialog, BIN_DIR holds the language modules. For
each module the dialog runs on a display of its own (Xvfb: Qt's offscreen
platform has no accessibility bridge); the script reads the baud rates from
the bus, expects each as a radio button with the stored rate (1200) the only
one checked, then presses Cancel through the bus and expects the dialog to
end as cancelled.
"""
import os
import subprocess
import sys
import time

import pyatspi

BAUD_RATES = ["50", "75", "110", "150", "300", "600", "1200", "2400", "4800",
              "9600", "19200", "38400", "57600", "115200"]
CANCEL = {"English": "Cancel", "Deutsch": "Abbrechen"}
HELPER_NAME = "vomar-a11y-port-dialog"


def start_display():
    """An Xvfb server on a free display; returns the process and its name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
         "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb gave no display")
    return server, ":" + number


def find_application(deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == HELPER_NAME and app.childCount > 0:
                return app
        time.sleep(0.2)
    return None


def descendants(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def check_module(helper, bin_dir, language, display):
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    dialog = subprocess.Popen([helper, os.path.join(bin_dir, language + ".DLL")], env=env)
    failures = []
    try:
        app = find_application(time.time() + 30)
        if app is None:
            return ["%s: the dialog never appeared on the bus" % language]
        nodes = list(descendants(app))
        # The tree fills in as the dialog shows; wait until the rates are in.
        deadline = time.time() + 10
        while time.time() < deadline:
            names = {node.name for node in nodes}
            if all(rate in names for rate in BAUD_RATES):
                break
            time.sleep(0.2)
            nodes = list(descendants(app))
        checked = []
        for rate in BAUD_RATES:
            matches = [node for node in nodes if node.name == rate
                       and node.getRoleName() in ("radio button", "check box")]
            if len(matches) != 1:
                failures.append("%s: %d buttons named %s" % (language, len(matches), rate))
                continue
            role = matches[0].getRoleName()
            if role != "radio button":
                failures.append("%s: baud rate %s is a %s" % (language, rate, role))
            if matches[0].getState().contains(pyatspi.STATE_CHECKED):
                checked.append(rate)
        if checked != ["1200"]:
            failures.append("%s: checked rates %s, expected only 1200" % (language, checked))

        cancel = [node for node in nodes
                  if node.getRoleName() == "push button" and node.name == CANCEL[language]]
        if len(cancel) != 1:
            failures.append("%s: %d Cancel buttons" % (language, len(cancel)))
            return failures
        action = cancel[0].queryAction()
        action.doAction(0)
        try:
            code = dialog.wait(timeout=20)
        except subprocess.TimeoutExpired:
            return failures + ["%s: Cancel pressed through the bus did not end the dialog"
                               % language]
        if code != 0:
            failures.append("%s: the dialog ended with %d, not as cancelled" % (language, code))
        return failures
    finally:
        if dialog.poll() is None:
            dialog.kill()
            dialog.wait()


def main():
    helper, bin_dir = sys.argv[1], sys.argv[2]
    server, display = start_display()
    failures = []
    try:
        for language in ("English", "Deutsch"):
            failures += check_module(helper, bin_dir, language, display)
    finally:
        server.terminate()
        server.wait()
    for failure in failures:
        print("FAILED: " + failure)
    if not failures:
        print("both modules: %d baud rates are radio buttons on the bus" % len(BAUD_RATES))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
