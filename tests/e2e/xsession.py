"""A private X server for one end-to-end test, with the helpers that drive it.

Every process started here is tracked by its id and ended, with its descendants, when the
session closes. Every wait has a deadline: a test fails rather than hangs.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import traceback

from checks import Failure, Image, wait_until

A11Y_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024


def _end_with_us():
    """Runs in each child before exec: the kernel ends it if the test process dies, so a
    test killed by its timeout leaves nothing behind."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def _children(pid):
    """Ids of the live processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read().decode("ascii", "replace")
        except OSError:
            continue
        # The command name stands in parentheses and may hold blanks.
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 1 and int(fields[1]) == pid:
            found.append(int(entry))
    return found


def _descendants(pid):
    out = []
    pending = [pid]
    while pending:
        for child in _children(pending.pop()):
            out.append(child)
            pending.append(child)
    return out


def _end(pid):
    """Sends SIGTERM to a process that is not our child, then SIGKILL if it stays."""
    def gone():
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                return f.read().rsplit(b")", 1)[1].split()[0] == b"Z"
        except OSError:
            return True
    for sig, grace in ((signal.SIGTERM, 2.0), (signal.SIGKILL, 2.0)):
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            if gone():
                return
            time.sleep(0.01)


class XSession:
    """Xvfb on a free display, optionally with a window manager and the accessibility bus."""

    def __init__(self, window_manager=False, accessibility=False):
        self._processes = []  # (name, Popen), in start order
        self._closing_steps = []
        self.accessibility = accessibility
        self.work = tempfile.mkdtemp(prefix="tolvarn-e2e-")
        self.env = dict(os.environ)
        for var in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                    "QT_QPA_PLATFORM", "AT_SPI_BUS_ADDRESS", "XDG_SESSION_TYPE"):
            self.env.pop(var, None)
        self.env["XDG_RUNTIME_DIR"] = self._subdir("runtime")
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)
        self.env["HOME"] = self._subdir("home")
        try:
            self._start_x()
            if accessibility:
                self._start_accessibility()
            if window_manager:
                self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def _subdir(self, name):
        path = os.path.join(self.work, name)
        os.makedirs(path, exist_ok=True)
        return path

    def start(self, name, args, **kwargs):
        """Starts a process of this session; it is ended when the session closes."""
        kwargs.setdefault("env", self.env)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        proc = subprocess.Popen(args, preexec_fn=_end_with_us, **kwargs)
        self._processes.append((name, proc))
        return proc

    def _start_x(self):
        read_end, write_end = os.pipe()
        try:
            self.start("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten",
                                "tcp", "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24"],
                       pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
            os.close(write_end)
            write_end = -1
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                if not ready:
                    raise Failure("Xvfb did not report its display number within 20 s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise Failure("Xvfb ended before it reported a display number")
                number += chunk
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display

    def _start_accessibility(self):
        # A private session bus, then the accessibility bus that Qt's bridge talks to.
        bus = self.start("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                         "--print-address=1"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        ready, _, _ = select.select([bus.stdout], [], [], 20)
        if not ready:
            raise Failure("dbus-daemon did not print its address within 20 s")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        self.start("at-spi-bus-launcher", [A11Y_LAUNCHER,
                                           "--launch-immediately"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["NO_AT_BRIDGE"] = "0"
        # pyatspi in this process reads the bus address from the environment.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = self.display

    def _start_window_manager(self):
        self.start("openbox", ["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                   self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                   20, "openbox to manage the screen")

    def run(self, args, check=True, timeout=20):
        """Runs a short command against the display and returns its standard output."""
        result = subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(args)} failed with {result.returncode}: "
                          f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")

    def xdotool(self, *args, check=True):
        return self.run(["xdotool", *[str(a) for a in args]], check=check)

    def visible_windows(self, name_pattern):
        """Ids of the mapped windows whose name matches the regular expression."""
        out = self.xdotool("search", "--onlyvisible", "--name", name_pattern, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name_pattern, timeout=20):
        found = wait_until(lambda: self.visible_windows(name_pattern), timeout,
                           f"a window named /{name_pattern}/")
        return found[0]

    def managed_windows(self):
        """Ids of the windows that the window manager manages, as it lists them on the root
        window (_NET_CLIENT_LIST)."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST"], check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def window_name(self, window):
        return self.xdotool("getwindowname", window, check=False).rstrip("\n")

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen. Read with xwininfo: xdotool
        counts a window manager's frame offset twice."""
        out = self.run(["xwininfo", "-id", str(window)])
        keys = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
        values = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(-?\d+)$", out, re.M))
        try:
            return tuple(int(values[k]) for k in keys)
        except KeyError:
            raise Failure(f"xwininfo gave no geometry for window {window}: {out!r}")

    def map_state(self, window):
        out = self.run(["xwininfo", "-id", str(window)], check=False)
        m = re.search(r"Map State: (\w+)", out)
        return m.group(1) if m else "Gone"

    def screenshot(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=30, check=True).stdout
        return Image.from_ppm(data)

    def save_screenshot(self, path):
        self.run(["import", "-window", "root", path], timeout=30)

    def watch_maps(self):
        """Starts recording every top-level window that gets mapped; see MapWatch."""
        return MapWatch(self)

    def at_close(self, step):
        """Runs step, newest first, when the session closes, before its processes end."""
        self._closing_steps.append(step)

    def close(self):
        """Ends every process of the session, newest first, each by its id.

        Descendants go before their parents, so that each is reaped by a parent that still
        runs (a bus daemon reaps the services it started).
        """
        for step in reversed(self._closing_steps):
            try:
                step()
            except Exception:
                traceback.print_exc()
        self._closing_steps.clear()
        for _, proc in reversed(self._processes):
            if proc.poll() is None:
                for pid in reversed(_descendants(proc.pid)):
                    _end(pid)
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(timeout=5)
            if proc.stdout:
                proc.stdout.close()
        self._processes.clear()
        shutil.rmtree(self.work, ignore_errors=True)


class MapWatch:
    """Records the top-level windows mapped on the screen from now on.

    Without a window manager every top-level window is a child of the root window, so
    its MapNotify reaches a client that selects structure changes of the root's children.
    """

    _READY_ATOM = "_TOLVARN_E2E_WATCH"

    def __init__(self, session):
        self._session = session
        self._log = os.path.join(session.work, f"maps-{len(session._processes)}.log")
        with open(self._log, "wb") as out:
            session.start("xev", ["stdbuf", "-oL", "xev", "-root", "-event", "substructure",
                                  "-event", "property"], stdout=out, stderr=subprocess.DEVNULL)
        # Once the watcher reports a property change of ours, it sees every later event.
        def announced():
            session.run(["xprop", "-root", "-f", self._READY_ATOM, "8s", "-set",
                         self._READY_ATOM, "ready"], check=False)
            return self._READY_ATOM in self._text()
        wait_until(announced, 20, "the map watcher to start", interval=0.1)

    def _text(self):
        with open(self._log, "rb") as f:
            return f.read().decode(errors="replace")

    def mapped(self):
        """Ids of the windows mapped since the watch began, in order."""
        return [int(w, 16) for w in
                re.findall(r"MapNotify event, serial \d+, synthetic \w+, window 0x[0-9a-f]+,"
                           r"\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+)", self._text())]
