#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Flies one circuit in the real program as a player would, reading only what it shows: its
# readouts (Alt:, Z:, X:, Thrust:, Climb:, Heading:) and its touchdown message through AT-SPI,
# and pressing keys as a person holds them (xdotool keydown/keyup).
# It takes off, climbs to 8 units, turns back left past z 850, lines up on the centre line
# (x -17.5, heading 180), comes down and prints the touchdown message. Exit status 0 for a
# touchdown on the runway, 1 for one off it or none, 2 when the program cannot be flown.
#
# scripts/fly-circuit.py [BINARY]   starts BINARY (default build/tarvolo) on a private Xvfb
#   under openbox in a D-Bus session of its own (LIBGL_ALWAYS_SOFTWARE=1), dismisses the
#   start-up box with Return, flies, and stops all it started.
# scripts/fly-circuit.py --attach   flies a program already running in this X session
#   (DISPLAY, DBUS_SESSION_BUS_ADDRESS, started with
#   QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, start-up box dismissed, the view focused).
# Needs at-spi2-core, python3-gi, dbus, xdotool, xprop, Xvfb and openbox. Not Wayland: wtype
# makes a new virtual keyboard each call and drops keys sent in its first ~0.4 s.
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

from gi.repository import Gio, GLib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ACCESSIBLE = "org.a11y.atspi.Accessible"
TURN_AT_Z = 850  # past the runway's far end (z 95), room to turn and line up
CRUISE_ALT = 8
AIM_Z = 30  # where the descent aims to touch down; the runway runs from z 95 to -95


def log(*words):
    print(*words, flush=True)


class Readouts:
    """The program's labels on the accessibility bus, read all at once (one round trip)."""

    def __init__(self, timeout=30):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                  None, GLib.VariantType("(s)"), 0, 5000, None)
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.bus = Gio.DBusConnection.new_for_address_sync(reply.unpack()[0], flags, None, None)
        self.loop = GLib.MainLoop()
        deadline = time.time() + timeout
        self.labels = []
        while time.time() < deadline:
            self.labels = self._find_labels()
            if any(n.startswith("Alt:") for n in self.names()):
                return
            time.sleep(0.2)
        raise RuntimeError("no Alt: readout on the accessibility bus")

    def _call(self, name, path, method, args=None):
        return self.bus.call_sync(name, path, ACCESSIBLE, method, args, None, 0, 5000,
                                  None).unpack()[0]

    def _name(self, name, path):
        return self.bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get",
                                  GLib.Variant("(ss)", (ACCESSIBLE, "Name")), None, 0, 5000,
                                  None).unpack()[0]

    def _find_labels(self):
        labels = []

        def walk(name, path, depth):
            if self._call(name, path, "GetRoleName") == "label":
                labels.append((name, path))
            if depth < 12:
                for child in self._call(name, path, "GetChildren"):
                    walk(child[0], child[1], depth + 1)

        for app in self._call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                              "GetChildren"):
            try:
                if self._name(*app) == "tarvolo":
                    walk(app[0], app[1], 0)
            except GLib.Error:
                pass
        return labels

    def names(self):
        """Every label's text, asked for at once: the program answers them in one tick."""
        answers = {}

        def done(conn, result, i):
            try:
                answers[i] = conn.call_finish(result).unpack()[0]
            except GLib.Error:
                answers[i] = ""
            if len(answers) == len(self.labels):
                self.loop.quit()

        for i, (name, path) in enumerate(self.labels):
            self.bus.call(name, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (ACCESSIBLE, "Name")), None, 0, 5000, None,
                          done, i)
        if self.labels:
            self.loop.run()
        return [answers[i] for i in range(len(self.labels))]

    def read(self):
        """The readouts as numbers (None when empty) and the message text, if any."""
        values, message = {}, ""
        for text in self.names():
            prefix, sep, rest = text.partition(":")
            if sep and prefix in ("Alt", "Z", "X", "Thrust", "Climb", "Speed", "Heading"):
                values[prefix] = float(rest.replace(",", ".")) if rest else None
            elif text.startswith(("On the runway", "Off the runway")):
                message = text
        return values, message


class Keys:
    """Holds and releases keys as a person would: one at a time."""

    def __init__(self):
        self.held = None
        self.release_at = 0.0

    def _send(self, down, key):
        subprocess.run(["xdotool", "keydown" if down else "keyup", key], check=True)

    def down(self, key, seconds=None):
        self.up()
        self._send(True, key)
        self.held = key
        self.release_at = time.time() + seconds if seconds else math.inf

    def up(self):
        if self.held:
            self._send(False, self.held)
            self.held = None

    def tick(self):
        if self.held and time.time() >= self.release_at:
            self.up()


def wrap(degrees):
    return math.remainder(degrees, 360.0)


class Pilot:
    """Takes off, climbs, turns back and lands, from the readouts alone."""

    def __init__(self, readouts, keys):
        self.r = readouts
        self.k = keys
        self.track = []  # (time, x, z), for the course over the ground and its rate
        self.turned = False
        self.lined_up = False
        self.descending = False
        self.next_turn_key = 0.0
        self.next_pitch_key = 0.0
        self.last_log = 0.0

    def course(self, now):
        """Course over the ground (degrees, as Heading: counts) and its rate (degrees a second)."""
        def at(age):
            for t, x, z in reversed(self.track):
                if now - t >= age:
                    return t, x, z
            return None

        newest, mid, old = self.track[-1], at(0.15), at(0.3)
        if not mid or not old or math.hypot(newest[1] - mid[1], newest[2] - mid[2]) < 1:
            return None, 0.0
        c1 = math.degrees(math.atan2(newest[1] - mid[1], newest[2] - mid[2]))
        c0 = math.degrees(math.atan2(mid[1] - old[1], mid[2] - old[2]))
        dt = ((newest[0] + mid[0]) - (mid[0] + old[0])) / 2
        return c1 % 360, wrap(c1 - c0) / dt

    def fly(self, limit=240):
        start = time.time()
        v, message = self.r.read()
        log("start:", v)
        self.k.down("Home")  # held: the key repeats, +0.003 each
        while (v.get("Thrust") or 0) < 0.78:
            if time.time() - start > 40:
                raise RuntimeError("the thrust does not grow")
            time.sleep(0.02)
            v, message = self.r.read()
        self.k.up()
        log(f"thrust {v['Thrust']} at z {v['Z']}")
        while time.time() - start < limit:
            v, message = self.r.read()
            now = time.time()
            if message:
                self.k.up()
                return message, v
            self.k.tick()
            self.track.append((now, v["X"], v["Z"]))
            del self.track[:-60]
            self.steer(now, v)
        self.k.up()
        return "", v

    def steer(self, now, v):
        alt, x, z, climb = v["Alt"], v["X"], v["Z"], v["Climb"]
        course, rate = self.course(now)
        heading = v["Heading"] if course is None else course
        wanted_heading = 0.0
        if z > TURN_AT_Z and not self.turned:
            self.turned = True
            log(f"turning back at z {z:.0f}, alt {alt}")
        if self.turned:
            cross = x + 17.5
            # Toward the centre line, steeper the farther off; once on it, held closely.
            gain, most = (2.0, 15.0) if self.lined_up else (0.6, 30.0)
            wanted_heading = 180 + max(-most, min(most, gain * cross))
        error = wrap(wanted_heading - heading)
        if self.turned and not self.lined_up:
            if error > 90:
                error -= 360  # keep turning left
            if abs(error) < 15 and abs(x + 17.5) < 3:
                self.lined_up = True
                log(f"lined up at z {z:.0f}, x {x}, alt {alt}")
        # Degrees a second. A turn key held a tick changes the rate by about 3.4.
        most, gain, slack = (10.0, 1.5, 1.7) if self.lined_up else (25.0, 1.0, 2.5)
        wanted_rate = max(-most, min(most, gain * error))
        wanted_climb = max(-3.0, min(4.0, 1.0 * (CRUISE_ALT - alt)))
        if self.lined_up and z < AIM_Z + 40 * alt + 40:
            if not self.descending:
                self.descending = True
                log(f"descending at z {z:.0f}, alt {alt}")
            wanted_climb = -max(0.6, min(3.0, 0.5 * alt))
        if now - self.last_log > 2:
            self.last_log = now
            log(f"t alt {alt} x {x} z {z} climb {climb} heading {v['Heading']} "
                f"rate {rate:.1f} wanted {wanted_rate:.1f}")
        if self.k.held:
            return
        airborne = alt > 0.3
        if airborne and course is not None and now >= self.next_turn_key:
            if rate > wanted_rate + slack:
                self.k.down("Left", 0.02)
                self.next_turn_key = now + 0.35
                return
            if rate < wanted_rate - slack:
                self.k.down("Right", 0.02)
                self.next_turn_key = now + 0.35
                return
        if (v.get("Speed") or 0) > 30 and now >= self.next_pitch_key:
            # A pitch key held a tick changes the climb by about 0.37 at this speed.
            if climb < wanted_climb - 0.3:
                self.k.down("Down", 0.02)
                self.next_pitch_key = now + 0.1
            elif climb > wanted_climb + 0.3:
                self.k.down("Up", 0.02)
                self.next_pitch_key = now + 0.1


def start_program(binary, scratch, procs):
    """Xvfb, openbox, a D-Bus session and the program, each added to procs (to stop) as it
    starts, the session's bus as a pid; returns the program."""
    # A display of its own, well above the ones tests pick from 0 up.
    for number in range(157, 200):
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x800x24",
                                 "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        for _ in range(100):
            if xvfb.poll() is not None or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                break
            time.sleep(0.1)
        if xvfb.poll() is None:
            break
    else:
        raise RuntimeError("no free display for Xvfb")
    os.environ["DISPLAY"] = f":{number}"
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    os.environ.update(XDG_RUNTIME_DIR=runtime, LIBGL_ALWAYS_SOFTWARE="1",
                      QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    os.environ.pop("WAYLAND_DISPLAY", None)
    procs.append(xvfb)
    procs.append(subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL))
    # A window mapped while openbox starts may never be managed, nor shown: wait for it.
    for _ in range(100):
        wm = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                            text=True).stdout
        if "window id" in wm:
            break
        time.sleep(0.1)
    time.sleep(0.5)
    bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                          "--print-pid=1"], capture_output=True, text=True, check=True)
    address, pid = bus.stdout.split()
    procs.append(int(pid))
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    program = subprocess.Popen([binary], stdout=open(os.path.join(scratch, "program.log"), "w"),
                               stderr=subprocess.STDOUT)
    procs.append(program)
    box = None
    for _ in range(600):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tarvolo$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            box = found[0]
            break
        time.sleep(0.1)
    if not box:
        with open(os.path.join(scratch, "program.log")) as written:
            raise RuntimeError("no start-up box; the program wrote: " + written.read()[-500:])
    subprocess.run(["xdotool", "windowactivate", "--sync", box], check=False)
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    return program


def main():
    args = sys.argv[1:]
    attach = "--attach" in args
    rest = [a for a in args if not a.startswith("--")]
    binary = rest[0] if rest else os.path.join(ROOT, "build", "tarvolo")
    procs, program, scratch = [], None, None
    try:
        if not attach:
            scratch = tempfile.mkdtemp(prefix="fly-circuit.")
            program = start_program(binary, scratch, procs)
        flown = time.time()
        readouts = Readouts()
        time.sleep(0.5)
        keys = Keys()
        message, v = Pilot(readouts, keys).fly()
        if not message:
            log("no touchdown; last readouts:", v)
            return 1
        log(f"touchdown {time.time() - flown:.0f} s after the start-up box:",
            message.replace("\n", " / "))
        log(f"at x {v['X']}, z {v['Z']}, heading {v['Heading']}")
        return 0 if message.startswith("On the runway") else 1
    except (RuntimeError, GLib.Error, subprocess.CalledProcessError) as error:
        log("fly-circuit:", error)
        return 2
    finally:
        if program and program.poll() is None:
            subprocess.run(["xdotool", "key", "ctrl+q"], check=False)
            try:
                log("program's exit status:", program.wait(10))
            except subprocess.TimeoutExpired:
                program.kill()
        for p in reversed(procs):
            if isinstance(p, int):
                os.kill(p, 15)
            elif p.poll() is None:
                p.terminate()
                p.wait()
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
