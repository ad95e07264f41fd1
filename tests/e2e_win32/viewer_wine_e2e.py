#!/usr/bin/env python3
"""End-to-end tests of tolvarn-viewer.exe under wine: the real program in a private X
server and a wine prefix of its own, driven with xdotool as a user would, checked against
the map pictures pixel for pixel, with the texts of its windows read through the Win32 API
by window_probe.exe, as an accessibility client reads them.

    viewer_wine_e2e.py --wine WINE --viewer EXE --probe EXE --maps DIR [--artifacts DIR] CASE

Exit status 0 when the case passes, 1 when it fails, 77 when wine or a tool is missing.
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xsession  # noqa: E402
from checks import (Failure, Image, first_difference, run_case, skip,  # noqa: E402
                    wait_until)
from xsession import SCREEN_HEIGHT, SCREEN_WIDTH, XSession  # noqa: E402

MAIN_CLASS = "TolvarnForm"
MAIN_CAPTION = r"^Tolvarn teleport location tool \(.*2008.*\)$"
REPORT_TITLE = "Tolvarn teleport location tool"
BOX_TITLE = "Teleport coordinates"
DIALOG_CLASS = "#32770"
START_CLIENT = (761, 529)  # client area under the menu bar at start-up, in pixels
BORDER = 2  # the viewport's sunken edge
BAR = 17  # scroll bar thickness and status line height (255 twips)
WAIT = 30  # seconds: the longest any single step may take; wine starts slowly


def width_of(rect):
    return rect[2] - rect[0]


def height_of(rect):
    return rect[3] - rect[1]


class Wine:
    """A wine prefix of the session's own, so that parallel tests share no wine server,
    desktop or clipboard, and nothing of the user's ~/.wine is used."""

    def __init__(self, session, wine, dots_per_inch=96):
        self.session = session
        self.wine = wine
        session.env["WINEPREFIX"] = os.path.join(session.work, "wine")
        session.env["WINEDEBUG"] = "-all"
        # No menu entries or file associations written into the session's home.
        session.env["WINEDLLOVERRIDES"] = "winemenubuilder.exe=d"
        # The server runs as a process of the session, in the foreground and with no pipe of
        # ours: a server started by wine itself would hold the output of the command that
        # started it open, and live on after the session.
        prefix = session.env["WINEPREFIX"]
        os.makedirs(prefix)
        server = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
        session.start("wineserver", [server, "--foreground", "--persistent"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The services that wineboot and the programs start are no children of the
        # session's: the server ends them, where a server merely stopped would leave them
        # running, blocked, after the session.
        session.at_close(lambda: subprocess.run(
            [server, "-k"], env=session.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=WAIT, check=False))
        # Wine would start a server of its own unless this one listens already. Its socket
        # lies in a folder under /tmp named after the prefix's device and inode.
        folder = os.stat(prefix)
        socket = f"/tmp/*wine*/server-{folder.st_dev:x}-{folder.st_ino:x}/socket"
        wait_until(lambda: glob.glob(socket) or glob.glob("/tmp/." + socket[5:]), WAIT,
                   "the wine server to listen")
        self.run("wineboot", "--init", timeout=180)
        if dots_per_inch != 96:
            self.run("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                     "REG_DWORD", "/d", str(dots_per_inch), "/f")

    def run(self, *args, timeout=WAIT):
        """Runs a Windows program to its end and returns its standard output."""
        status, text = self.run_status(*args, timeout=timeout)
        if status != 0:
            raise Failure(f"wine {' '.join(args)} failed with {status}")
        return text

    def run_status(self, *args, timeout=WAIT):
        """Runs a Windows program to its end and returns its exit status and standard output.
        The output goes through a file: wine's own helper processes inherit a pipe and hold
        it open."""
        with open(os.path.join(self.session.work, "wine.out"), "w+b") as out:
            try:
                result = subprocess.run([self.wine, *args], env=self.session.env, stdout=out,
                                        stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                                        timeout=timeout)
            except subprocess.TimeoutExpired:
                raise Failure(f"wine {' '.join(args)} still runs after {timeout} s")
            out.seek(0)
            return result.returncode, out.read().decode(errors="replace")


class Viewer:
    """tolvarn-viewer.exe running in a working folder of its own under the session's wine."""

    def __init__(self, session, ctx, wine=None):
        self.session = session
        self.ctx = ctx
        self.wine = wine or Wine(session, ctx.wine)
        self.folder = os.path.join(session.work, "run")
        os.makedirs(self.folder)
        for name in sorted(os.listdir(ctx.maps)):
            source = os.path.join(ctx.maps, name)
            target = os.path.join(self.folder, name)
            if name.endswith(".bmp"):
                os.symlink(source, target)
            else:
                shutil.copyfile(source, target)
        # Xvfb starts with the pointer in the middle of the screen, over the viewport to come.
        session.xdotool("mousemove", SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1)
        self.stderr_path = os.path.join(session.work, "viewer.stderr")
        with open(self.stderr_path, "wb") as err:
            self.proc = session.start("tolvarn-viewer.exe", [ctx.wine, ctx.viewer],
                                      cwd=self.folder, stdout=subprocess.DEVNULL, stderr=err)

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def wait_exit(self, timeout=WAIT):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"tolvarn-viewer.exe still runs {timeout} s after it should have ended")

    def expect_running(self):
        if self.proc.poll() is not None:
            raise Failure(f"tolvarn-viewer.exe ended with status {self.proc.returncode}; "
                          f"standard error: {self.stderr()!r}")

    def windows(self):
        """The visible top-level windows as window_probe.exe reads them."""
        out = self.wine.run(self.ctx.probe)
        return [json.loads(line) for line in out.splitlines() if line.strip()]

    def window(self, class_name, title=None):
        for window in self.windows():
            if window["class"] == class_name and (title is None or window["title"] == title):
                return window
        return None

    def wait(self, class_name, title=None, what=None):
        return wait_until(lambda: self.window(class_name, title), WAIT,
                          what or f"a {class_name} window titled {title!r}", interval=0.2)

    def main_window(self):
        return self.wait(MAIN_CLASS, what="the main window")

    def x_window(self, title_pattern):
        found = wait_until(lambda: self.session.visible_windows(title_pattern), WAIT,
                           f"an X window named /{title_pattern}/")
        return found[0]

def children(window, class_name):
    return [c for c in window["children"] if c["class"] == class_name and c["visible"]]


def status_line(window):
    labels = children(window, "Static")
    if len(labels) != 1:
        raise Failure(f"expected one status line in the window, found {len(labels)}: {window}")
    return labels[0]


def viewport(window):
    boxes = children(window, "TolvarnPictureBox")
    if len(boxes) != 1:
        raise Failure(f"expected one visible picture box in the window, found {len(boxes)}")
    return boxes[0]


def fail_with_screenshot(ctx, session, message):
    if ctx.artifacts:
        os.makedirs(ctx.artifacts, exist_ok=True)
        path = os.path.join(ctx.artifacts, f"wine-{ctx.case}.png")
        try:
            session.save_screenshot(path)
            message += f" (screenshot: {path})"
        except Exception as e:  # the failure itself matters more than its picture
            message += f" (no screenshot: {e})"
    raise Failure(message)


def expect_view(ctx, viewer, picture, what, scroll=(0, 0)):
    """The viewport's inner area on the screen shows the picture from the scroll position
    on, pixel for pixel."""
    last = [None]

    def shows():
        inner = viewport(viewer.main_window())["client"]
        width, height = width_of(inner), height_of(inner)
        shot = viewer.session.screenshot()
        last[0] = (width, height, first_difference(
            shot.region(inner[0], inner[1], width, height),
            picture.region(scroll[0], scroll[1], width, height)))
        return last[0][2] is None

    try:
        wait_until(shows, WAIT, f"the viewport to show {what}", interval=0.2)
    except Failure:
        width, height, (x, y, got, want) = last[0]
        fail_with_screenshot(ctx, viewer.session,
                             f"the {width}x{height} viewport does not show {what}: at viewport "
                             f"pixel ({x}, {y}) it shows {got} where the map has {want}")


def expect_edge_to_edge(window):
    """The layout fills the client area: the viewport at its top-left, the vertical bar at
    its right edge, the horizontal bar under the viewport and the status line along the
    whole bottom edge."""
    client = window["client"]
    box = viewport(window)["rect"]
    bars = children(window, "ScrollBar")
    if len(bars) != 2:
        raise Failure(f"expected two scroll bars, found {len(bars)}")
    vs = next(b["rect"] for b in bars if height_of(b["rect"]) > width_of(b["rect"]))
    hs = next(b["rect"] for b in bars if width_of(b["rect"]) > height_of(b["rect"]))
    label = status_line(window)["rect"]
    expected = {
        "viewport": (box, [client[0], client[1], client[2] - BAR, client[3] - 2 * BAR]),
        "vertical bar": (vs, [client[2] - BAR, client[1], client[2], client[3] - 2 * BAR]),
        "horizontal bar": (hs, [client[0], client[3] - 2 * BAR, client[2] - BAR,
                                client[3] - BAR]),
        "status line": (label, [client[0], client[3] - BAR, client[2], client[3]]),
    }
    wrong = {name: rects for name, rects in expected.items() if rects[0] != rects[1]}
    if wrong:
        raise Failure(f"in the client area {client} the layout is not edge to edge: " +
                      "; ".join(f"{n} at {r[0]}, not {r[1]}" for n, r in wrong.items()))


def wait_edge_to_edge(viewer, what):
    """Waits until the main window is laid out edge to edge and returns it."""
    last = [None]

    def laid_out():
        window = viewer.main_window()
        try:
            expect_edge_to_edge(window)
        except Failure as e:
            last[0] = e
            return None
        return window

    try:
        return wait_until(laid_out, WAIT, f"the layout {what}", interval=0.2)
    except Failure:
        raise Failure(f"{what}: {last[0]}")


def expect_status_text(viewer, text):
    last = [None]

    def shows():
        last[0] = status_line(viewer.main_window())["text"]
        return last[0] == text

    try:
        wait_until(shows, WAIT, f"the status line to read {text!r}", interval=0.1)
    except Failure:
        raise Failure(f"the status line reads {last[0]!r}, not {text!r}")


def move_to_viewport(viewer, x, y):
    inner = viewport(viewer.main_window())["client"]
    viewer.session.xdotool("mousemove", inner[0] + x, inner[1] + y)


def focus_and_key(viewer, title_pattern, *keys):
    window = viewer.x_window(title_pattern)
    viewer.session.xdotool("windowfocus", "--sync", window)
    viewer.session.xdotool("key", *keys)


def box_text(box):
    """The message of a message box: its text that is not the button's."""
    texts = [c["text"] for c in box["children"] if c["class"] == "Static" and c["text"]]
    return "\n".join(texts).replace("\r\n", "\n")


def choose_level(viewer, index):
    focus_and_key(viewer, MAIN_CAPTION, "alt+l")
    viewer.session.xdotool("key", *(["Down"] * index), "Return")


# ----------------------------------------------------------------------------------------
# The cases


def case_start_and_resize(ctx):
    """The window comes up with its caption, a client area of 761x529 and level 0 from its
    top-left corner; after each resize and after maximising, the controls fill the client
    area edge to edge and the viewport shows more or less of the map."""
    lev0 = Image.from_bmp(os.path.join(ctx.maps, "lev0.bmp"))
    session = XSession(window_manager=True)
    try:
        viewer = Viewer(session, ctx)
        window = viewer.main_window()
        if not re.match(MAIN_CAPTION, window["title"]):
            raise Failure(f"unexpected caption {window['title']!r}")
        x_window = viewer.x_window(MAIN_CAPTION)
        if session.window_name(x_window) != window["title"]:
            raise Failure(f"the X window is named {session.window_name(x_window)!r}, "
                          f"not {window['title']!r}")
        client = window["client"]
        if (width_of(client), height_of(client)) != START_CLIENT:
            raise Failure(f"the client area is {width_of(client)}x{height_of(client)} at "
                          f"start-up, not {START_CLIENT[0]}x{START_CLIENT[1]}")
        expect_edge_to_edge(window)
        expect_view(ctx, viewer, lev0, "level 0 from its top-left corner")
        expect_status_text(viewer, "(Unnamed area) 0, 0, 0 ")

        # The X window holds the menu bar and whatever frame wine draws itself.
        _, _, x_width, x_height = session.geometry(x_window)
        frame = (x_width - width_of(client), x_height - height_of(client))
        for width, height in ((1000, 700), (640, 420)):
            session.xdotool("windowsize", x_window, width + frame[0], height + frame[1])
            wait_until(lambda: (width_of(viewer.main_window()["client"]),
                                height_of(viewer.main_window()["client"])) == (width, height),
                       WAIT, f"the client area to become {width}x{height}")
            wait_edge_to_edge(viewer, f"in a {width}x{height} client area")
            expect_view(ctx, viewer, lev0, f"level 0 in a {width}x{height} client area")

        session.run(["wmctrl", "-i", "-r", hex(x_window), "-b",
                     "add,maximized_vert,maximized_horz"])
        wait_until(lambda: viewer.main_window()["maximised"], WAIT, "the window to be maximised")
        maximised = wait_edge_to_edge(viewer, "of the maximised window")
        if width_of(maximised["client"]) <= 1000:
            raise Failure(f"the maximised client area is only {maximised['client']}")
        expect_view(ctx, viewer, lev0, "level 0 in the maximised window")
        viewer.expect_running()
    finally:
        session.close()


def case_pointer_readout(ctx):
    """Moving the pointer names the place and its teleport coordinates in the status line;
    a left click shows them in the "Teleport coordinates" box, which Return closes. (Wine's
    message box copies nothing on Ctrl+C, so the clipboard is not checked here.)"""
    session = XSession()
    try:
        viewer = Viewer(session, ctx)
        viewer.main_window()
        # Map pixel (300, 200) is tile (75, 50) in the town of Gullrock on the demo map.
        move_to_viewport(viewer, 300, 200)
        expect_status_text(viewer, "[Gullrock] Teleport coordinates: 4B, 32, 0 ")
        move_to_viewport(viewer, 101, 62)
        expect_status_text(viewer, "[Unnamed location] Teleport coordinates: 19, F, 0 ")
        move_to_viewport(viewer, 300, 200)
        expect_status_text(viewer, "[Gullrock] Teleport coordinates: 4B, 32, 0 ")

        session.xdotool("click", "1")
        box = viewer.wait(DIALOG_CLASS, BOX_TITLE)
        expected = "[Gullrock]\n\nAlt+214 Teleport coordinates: 4B, 32, 0 "
        if box_text(box) != expected:
            raise Failure(f"the box reads {box_text(box)!r}, not {expected!r}")
        focus_and_key(viewer, f"^{BOX_TITLE}$", "Return")
        wait_until(lambda: viewer.window(DIALOG_CLASS, BOX_TITLE) is None, WAIT,
                   "the box to close")
        viewer.expect_running()
        expect_status_text(viewer, "[Gullrock] Teleport coordinates: 4B, 32, 0 ")
    finally:
        session.close()


def case_level_menu(ctx):
    """Alt+L opens the Level menu; two steps down and Return choose level 2, whose picture
    then fills the viewport."""
    lev2 = Image.from_bmp(os.path.join(ctx.maps, "lev2.bmp"))
    session = XSession()
    try:
        viewer = Viewer(session, ctx)
        viewer.main_window()
        choose_level(viewer, 2)
        expect_view(ctx, viewer, lev2, "level 2 from its top-left corner")
        viewer.expect_running()
    finally:
        session.close()


def case_scroll_bars(ctx):
    """Clicks on the horizontal bar's right arrow step the view 16 map pixels each; a click
    in the vertical bar below its thumb pages it down by the bar's length less 32."""
    lev0 = Image.from_bmp(os.path.join(ctx.maps, "lev0.bmp"))
    session = XSession()
    viewer = Viewer(session, ctx)
    try:
        window = viewer.main_window()
        expect_view(ctx, viewer, lev0, "level 0 from its top-left corner")
        bars = children(window, "ScrollBar")
        vs = next(b["rect"] for b in bars if height_of(b["rect"]) > width_of(b["rect"]))
        hs = next(b["rect"] for b in bars if width_of(b["rect"]) > height_of(b["rect"]))
        middle = (hs[1] + hs[3]) // 2
        for _ in range(2):
            session.xdotool("mousemove", hs[2] - BAR // 2, middle, "click", "1")
        expect_view(ctx, viewer, lev0, "level 0 two arrow steps to the right", scroll=(32, 0))
        session.xdotool("mousemove", (vs[0] + vs[2]) // 2, vs[3] - BAR - 5, "click", "1")
        page = height_of(vs) - 32
        expect_view(ctx, viewer, lev0, f"level 0 a page of {page} pixels down",
                    scroll=(32, page))
        viewer.expect_running()
    finally:
        session.close()


def case_high_dpi(ctx):
    """On a screen of 192 dots per inch the viewer is DPI aware: its client area is twice
    761x529 device pixels, and each map pixel is a block of 2x2 device pixels of its colour,
    with no blur."""
    lev0 = Image.from_bmp(os.path.join(ctx.maps, "lev0.bmp"))
    # A screen that holds the window at twice its size: Windows keeps a window within it.
    xsession.SCREEN_WIDTH, xsession.SCREEN_HEIGHT = 2560, 1600
    session = XSession()
    viewer = Viewer(session, ctx, wine=Wine(session, ctx.wine, dots_per_inch=192))
    try:
        client = viewer.main_window()["client"]
        if (width_of(client), height_of(client)) != (2 * START_CLIENT[0], 2 * START_CLIENT[1]):
            raise Failure(f"the client area is {width_of(client)}x{height_of(client)} device "
                          f"pixels at 192 dpi, not twice {START_CLIENT[0]}x{START_CLIENT[1]}")
        # A part of the view, in map pixels, from its top-left corner.
        width, height = 300, 200
        expected = []
        for row in lev0.region(0, 0, width, height):
            doubled = b"".join(row[3 * x:3 * x + 3] * 2 for x in range(width))
            expected += [doubled, doubled]
        last = [None]

        def shows():
            inner = viewport(viewer.main_window())["client"]
            if (width_of(inner), height_of(inner)) != (2 * 740, 2 * 491):
                last[0] = f"an inner area of {width_of(inner)}x{height_of(inner)} device pixels"
                return False
            shot = session.screenshot()
            difference = first_difference(
                shot.region(inner[0], inner[1], 2 * width, 2 * height), expected)
            last[0] = difference and (f"at device pixel {difference[:2]} the screen shows "
                                      f"{difference[2]} where the map has {difference[3]}")
            return difference is None

        try:
            wait_until(shows, WAIT, "the map at two device pixels to the map pixel", interval=0.2)
        except Failure:
            fail_with_screenshot(ctx, session, f"at 192 dpi the viewport shows {last[0]}")
        viewer.expect_running()
    finally:
        session.close()


CASES = {
    "start_and_resize": case_start_and_resize,
    "pointer_readout": case_pointer_readout,
    "level_menu": case_level_menu,
    "scroll_bars": case_scroll_bars,
    "high_dpi": case_high_dpi,
}

TOOLS = ["Xvfb", "xdotool", "import", "xwininfo", "xprop", "xev", "stdbuf", "openbox", "wmctrl"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wine", default="", help="the wine loader; empty when there is none")
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--maps", required=True, help="a demo set from tolvarn-demo-maps")
    parser.add_argument("--artifacts", help="where to leave a screenshot of a failure")
    parser.add_argument("case", choices=sorted(CASES))
    ctx = parser.parse_args()
    if not ctx.wine or shutil.which(ctx.wine) is None:
        return skip("wine is not installed, so the Windows program cannot run here "
                    "(scripts/bootstrap installs it)")
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        return skip(f"missing {', '.join(missing)} (scripts/bootstrap installs them)")
    return run_case(ctx.case, CASES[ctx.case], ctx)


if __name__ == "__main__":
    sys.exit(main())
