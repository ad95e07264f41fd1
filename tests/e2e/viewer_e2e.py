#!/usr/bin/env python3
"""End-to-end tests of tolvarn-viewer: the real program in a private X server, driven with
xdotool as a user would, checked against the map pictures pixel for pixel and, where the
accessibility bus is there, against the exact texts of its widgets.

    viewer_e2e.py --viewer PATH --maps DIR [--artifacts DIR] CASE

Exit status 0 when the case passes, 1 when it fails, 77 when a tool it needs is missing.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

from checks import (Failure, Image, first_difference, make_folder, remove, run_case, skip,
                    wait_until, write)
from xsession import A11Y_LAUNCHER, XSession

MAIN_CAPTION = r"^Tolvarn teleport location tool \("
REPORT_TITLE = r"^Tolvarn teleport location tool$"
BOX_TITLE = r"^Teleport coordinates$"
START_UP_ADVICE = ("Start the viewer in the folder that holds location.txt and lev0.bmp to "
                   "lev5.bmp.")
START_CLIENT = (761, 529)  # client area under the menu bar at start-up, in pixels
BORDER = 2  # the viewport's sunken border
BAR = 17  # scroll bar thickness and status line height (255 twips)
WAIT = 20  # seconds: the longest any single step may take

try:
    import a11y
    if not os.path.exists(A11Y_LAUNCHER):
        raise ImportError(f"{A11Y_LAUNCHER} is missing")
except ImportError as e:  # the accessibility checks need at-spi2-core and python3-pyatspi
    a11y = None
    A11Y_MISSING = str(e)


def inner_viewport(client_width, client_height):
    """The viewport's inner size that the layout gives a client area of this size."""
    return (client_width - BAR - 2 * BORDER, client_height - 2 * BAR - 2 * BORDER)


class Viewer:
    """tolvarn-viewer running in a working folder of its own on the session's display."""

    def __init__(self, session, ctx, prepare=None):
        self.session = session
        self.ctx = ctx
        self.folder = os.path.join(session.work, "run")
        os.makedirs(self.folder)
        for name in sorted(os.listdir(ctx.maps)):
            source = os.path.join(ctx.maps, name)
            target = os.path.join(self.folder, name)
            if name.endswith(".bmp"):
                os.symlink(source, target)
            else:
                shutil.copyfile(source, target)
        if prepare:
            prepare(self.folder)
        self.stdout_path = os.path.join(session.work, "viewer.stdout")
        self.stderr_path = os.path.join(session.work, "viewer.stderr")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = session.start("tolvarn-viewer", [ctx.viewer], cwd=self.folder,
                                      stdout=out, stderr=err)
        self.menu_bar = None

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def wait_exit(self, timeout=WAIT):
        try:
            return self.proc.wait(timeout=timeout)
        except Exception:
            raise Failure(f"tolvarn-viewer still runs {timeout} s after it should have ended")

    def expect_running(self):
        if self.proc.poll() is not None:
            raise Failure(f"tolvarn-viewer ended with status {self.proc.returncode}; "
                          f"standard error: {self.stderr()!r}")

    def main_window(self):
        window = self.session.wait_window(MAIN_CAPTION, WAIT)
        x, y, width, height = self.session.geometry(window)
        if width != START_CLIENT[0]:
            raise Failure(f"the window is {width} pixels wide at start-up, not {START_CLIENT[0]}")
        # The window holds the menu bar above the client area.
        self.menu_bar = height - START_CLIENT[1]
        if not 10 <= self.menu_bar <= 60:
            raise Failure(f"a window {height} pixels high leaves an implausible menu bar of "
                          f"{self.menu_bar} pixels over a client area {START_CLIENT[1]} high")
        return window

    def client(self, window):
        """(x, y, width, height) of the client area on the screen."""
        x, y, width, height = self.session.geometry(window)
        return (x, y + self.menu_bar, width, height - self.menu_bar)

    def accessible(self):
        return wait_until(lambda: a11y.application(self.proc.pid), WAIT,
                          "the viewer on the accessibility bus")


def fail_with_screenshot(ctx, session, message):
    if ctx.artifacts:
        os.makedirs(ctx.artifacts, exist_ok=True)
        path = os.path.join(ctx.artifacts, f"{ctx.case}.png")
        try:
            session.save_screenshot(path)
            message += f" (screenshot: {path})"
        except Exception as e:
            message += f" (no screenshot: {e})"
    raise Failure(message)


def expect_view(ctx, viewer, window, picture, what, scroll=(0, 0)):
    """The viewport shows the picture from the scroll position on, pixel for pixel."""
    session = viewer.session
    last = [None]

    def shows():
        # Read the geometry each time: a window manager may still be placing the window.
        cx, cy, cw, ch = viewer.client(window)
        width, height = inner_viewport(cw, ch)
        left, top = cx + BORDER, cy + BORDER
        shot = session.screenshot()
        if left < 0 or top < 0 or left + width > shot.width or top + height > shot.height:
            last[0] = (f"the {width}x{height} viewport at ({left}, {top}) is not wholly on the "
                       f"{shot.width}x{shot.height} screen")
            return False
        difference = first_difference(shot.region(left, top, width, height),
                                      picture.region(scroll[0], scroll[1], width, height))
        if difference is None:
            return True
        x, y, got, want = difference
        last[0] = (f"the {width}x{height} viewport does not show {what}: at viewport pixel "
                   f"({x}, {y}) it shows {got} where the map has {want}")
        return False

    try:
        wait_until(shows, 10, f"the viewport to show {what}", interval=0.1)
    except Failure:
        fail_with_screenshot(ctx, session, last[0])


def expect_status_line_at_bottom(ctx, viewer, window):
    """The status line fills the bottom 17 pixels of the client area, edge to edge, once the
    window has drawn it: the viewport may reach the screen before the status line does."""
    session = viewer.session
    last = [None]

    def at_bottom():
        client = viewer.client(window)
        cx, cy, cw, ch = client
        shot = session.screenshot()
        # Right of its text the status line is its bare background; the empty square right
        # of the horizontal bar, just above it, is not.
        strip = {shot.pixel(cx + x, cy + y) for y in range(ch - BAR, ch)
                 for x in range(cw - 40, cw)}
        above = shot.pixel(cx + cw - 3, cy + ch - BAR - 1)
        if len(strip) == 1 and above not in strip:
            return client
        last[0] = (f"the bottom {BAR} rows of the {cw}x{ch} client area are not the status "
                   f"line: colours {sorted(hex(c) for c in strip)[:4]}, above them {above:#x}")
        return None

    try:
        cx, cy, cw, ch = wait_until(at_bottom, 10, "the status line at the bottom",
                                    interval=0.1)
    except Failure:
        fail_with_screenshot(ctx, session, last[0])
    if session.accessibility:
        labels = a11y.find(viewer.accessible(), a11y.ROLE_LABEL)
        if len(labels) != 1:
            raise Failure(f"expected one label in the window, found {len(labels)}")
        box = a11y.extents(labels[0])
        if box != (cx, cy + ch - BAR, cw, BAR):
            raise Failure(f"the status line lies at {box}, not at the bottom of the client "
                          f"area {(cx, cy, cw, ch)}")


def status_text(viewer):
    labels = a11y.find(viewer.accessible(), a11y.ROLE_LABEL)
    return labels[0].name if len(labels) == 1 else None


def expect_status_text(viewer, text):
    last = [None]

    def shows():
        last[0] = status_text(viewer)
        return last[0] == text

    try:
        wait_until(shows, 10, f"the status line to read {text!r}", interval=0.05)
    except Failure:
        raise Failure(f"the status line reads {last[0]!r}, not {text!r}")


def move_to_viewport(viewer, window, x, y):
    cx, cy, _, _ = viewer.client(window)
    viewer.session.xdotool("mousemove", cx + BORDER + x, cy + BORDER + y)


def press_return_in(session, window):
    session.xdotool("windowfocus", "--sync", window)
    session.xdotool("key", "Return")


# ----------------------------------------------------------------------------------------
# The cases


def case_start_and_resize(ctx):
    """The window comes up with its caption and level 0 from the top-left corner; after
    each resize the viewport shows more or less of the map and the status line sits at the
    bottom of the client area."""
    lev0 = Image.from_bmp(os.path.join(ctx.maps, "lev0.bmp"))
    session = XSession(accessibility=a11y is not None)
    try:
        viewer = Viewer(session, ctx)
        window = viewer.main_window()
        caption = session.window_name(window)
        if not re.match(r"Tolvarn teleport location tool \(.*2008.*\)$", caption):
            raise Failure(f"unexpected caption {caption!r}")
        expect_view(ctx, viewer, window, lev0, "level 0 from its top-left corner")
        expect_status_line_at_bottom(ctx, viewer, window)
        if session.accessibility:
            expect_status_text(viewer, "(Unnamed area) 0, 0, 0 ")
        for width, height in ((1000, 700), (640, 420), (1200, 900)):
            session.xdotool("windowsize", window, width, height + viewer.menu_bar)
            wait_until(lambda: viewer.client(window)[2:] == (width, height), WAIT,
                       f"the client area to become {width}x{height}")
            expect_view(ctx, viewer, window, lev0, f"level 0 in a {width}x{height} window")
            expect_status_line_at_bottom(ctx, viewer, window)
        viewer.expect_running()
    finally:
        session.close()


def case_pointer_readout(ctx):
    """Moving the pointer names the place and its teleport coordinates in the status line;
    a left click shows them in the "Teleport coordinates" box, which Return closes."""
    if a11y is None:
        return skip(f"the exact texts need the accessibility bus: {A11Y_MISSING}")
    session = XSession(accessibility=True)
    try:
        viewer = Viewer(session, ctx)
        window = viewer.main_window()
        viewer.accessible()
        # Map pixel (300, 200) is tile (75, 50) in the town of Gullrock on the demo map.
        move_to_viewport(viewer, window, 300, 200)
        expect_status_text(viewer, "[Gullrock] Teleport coordinates: 4B, 32, 0 ")
        move_to_viewport(viewer, window, 101, 62)
        expect_status_text(viewer, "[Unnamed location] Teleport coordinates: 19, F, 0 ")
        move_to_viewport(viewer, window, 300, 200)
        expect_status_text(viewer, "[Gullrock] Teleport coordinates: 4B, 32, 0 ")

        session.xdotool("click", "1")
        box = session.wait_window(BOX_TITLE, WAIT)
        alerts = wait_until(lambda: a11y.find(viewer.accessible(), a11y.ROLE_ALERT,
                                              "Teleport coordinates"), WAIT,
                            "the box on the accessibility bus")
        texts = [n.name for n in a11y.find(alerts[0], a11y.ROLE_LABEL) if n.name]
        expected = "[Gullrock]\r\n\r\nAlt+214 Teleport coordinates: 4B, 32, 0 "
        if texts != [expected]:
            raise Failure(f"the box reads {texts!r}, not {[expected]!r}")

        press_return_in(session, box)
        wait_until(lambda: not session.visible_windows(BOX_TITLE), WAIT, "the box to close")
        viewer.expect_running()
        if session.map_state(window) != "IsViewable":
            raise Failure("the main window went away with the box")
        expect_status_text(viewer, "[Gullrock] Teleport coordinates: 4B, 32, 0 ")
    finally:
        session.close()


def case_level_menu_by_keyboard(ctx):
    """Alt+L opens the Level menu; two steps down and Return choose level 2, whose picture
    then fills the viewport, with the check mark on its item alone."""
    lev2 = Image.from_bmp(os.path.join(ctx.maps, "lev2.bmp"))
    session = XSession(accessibility=a11y is not None)
    try:
        viewer = Viewer(session, ctx)
        window = viewer.main_window()
        # Without a window manager nobody gives the window the keyboard; a click would.
        session.xdotool("windowfocus", "--sync", window)
        session.xdotool("key", "alt+l")
        wait_until(lambda: len(session.xdotool("search", "--onlyvisible", "--pid",
                                               viewer.proc.pid, check=False).split()) >= 2,
                   WAIT, "the Level menu to open")
        session.xdotool("key", "Down", "Down", "Return")
        expect_view(ctx, viewer, window, lev2, "level 2 from its top-left corner")
        if session.accessibility:
            items = a11y.find(viewer.accessible(), a11y.ROLE_MENU_ITEM)
            checked = [n.name for n in items if a11y.is_checked(n)]
            if checked != ["Level 2"]:
                raise Failure(f"the check marks are on {checked}, not on Level 2 alone")
        viewer.expect_running()
    finally:
        session.close()


def case_close_ends_the_program(ctx):
    """Closing the window through the window manager ends the program with status 0."""
    session = XSession(window_manager=True)
    try:
        viewer = Viewer(session, ctx)
        window = viewer.main_window()
        # The window manager acts only on the windows it manages: until it lists this one, it
        # would drop the request to close it.
        wait_until(lambda: window in session.managed_windows(), WAIT,
                   "the window manager to manage the window")
        session.run(["wmctrl", "-i", "-c", hex(window)])
        status = viewer.wait_exit()
        if status != 0:
            raise Failure(f"closing the window ended the program with status {status}; "
                          f"standard error: {viewer.stderr()!r}")
    finally:
        session.close()


def case_minimise_and_restore(ctx):
    """A minimised window comes back laid out as before, showing the same view."""
    lev0 = Image.from_bmp(os.path.join(ctx.maps, "lev0.bmp"))
    session = XSession(window_manager=True)
    try:
        viewer = Viewer(session, ctx)
        window = viewer.main_window()
        expect_view(ctx, viewer, window, lev0, "level 0 before minimising")
        place = session.geometry(window)
        session.xdotool("windowminimize", "--sync", window)
        wait_until(lambda: session.map_state(window) == "IsUnMapped", WAIT,
                   "the window to be minimised")
        session.run(["wmctrl", "-i", "-a", hex(window)])
        # Openbox animates the restore: the window is viewable while its frame still travels
        # back from where the icon went, so it is restored once it is back where it was.
        last = [None]

        def restored():
            last[0] = (session.map_state(window), session.geometry(window))
            return last[0] == ("IsViewable", place)

        try:
            wait_until(restored, WAIT, "the window to be restored")
        except Failure:
            fail_with_screenshot(ctx, session, f"the restored window is {last[0][0]} at "
                                 f"{last[0][1]}, not viewable at {place} as before minimising")
        expect_view(ctx, viewer, window, lev0, "level 0 after restoring")
        expect_status_line_at_bottom(ctx, viewer, window)
        viewer.expect_running()
    finally:
        session.close()


def case_ctrl_c_copies_the_click_box(ctx):
    """Ctrl+C right after a click copies the whole box to the X clipboard: title, text and
    button between dashed lines, the text exactly as shown."""
    session = XSession()
    try:
        viewer = Viewer(session, ctx)
        window = viewer.main_window()
        move_to_viewport(viewer, window, 300, 200)
        session.xdotool("click", "1")
        box = session.wait_window(BOX_TITLE, WAIT)
        session.xdotool("windowfocus", "--sync", box)
        session.xdotool("key", "ctrl+c")
        rule = "---------------------------\r\n"
        expected = (rule + "Teleport coordinates\r\n" + rule +
                    "[Gullrock]\r\n\r\nAlt+214 Teleport coordinates: 4B, 32, 0 \r\n" + rule +
                    "OK   \r\n" + rule)
        last = [None]

        def copied():
            last[0] = session.run(["xclip", "-selection", "clipboard", "-o"], check=False)
            return last[0] == expected

        try:
            wait_until(copied, 10, "the box on the clipboard", interval=0.1)
        except Failure:
            raise Failure(f"the clipboard holds {last[0]!r}, not {expected!r}")
        press_return_in(session, box)
        wait_until(lambda: not session.visible_windows(BOX_TITLE), WAIT, "the box to close")
        viewer.expect_running()
    finally:
        session.close()


def case_wheel_scrolls_the_map(ctx):
    """A notch of the wheel over the map scrolls three arrow steps (48 pixels) down; with
    Shift held, right; a notch back up returns."""
    lev0 = Image.from_bmp(os.path.join(ctx.maps, "lev0.bmp"))
    session = XSession()
    try:
        viewer = Viewer(session, ctx)
        window = viewer.main_window()
        expect_view(ctx, viewer, window, lev0, "level 0 from its top-left corner")
        move_to_viewport(viewer, window, 300, 200)
        session.xdotool("click", "5")
        expect_view(ctx, viewer, window, lev0, "level 0 a notch down", scroll=(0, 48))
        session.xdotool("keydown", "shift", "click", "5", "keyup", "shift")
        expect_view(ctx, viewer, window, lev0, "level 0 a notch down and right",
                    scroll=(48, 48))
        session.xdotool("click", "4")
        expect_view(ctx, viewer, window, lev0, "level 0 a notch right", scroll=(48, 0))
        viewer.expect_running()
    finally:
        session.close()


def png_pixels(path):
    """(width, height, ARGB values row by row) of a PNG file, read through ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True,
                         check=True).stdout
    values = [raw[i + 3] << 24 | raw[i] << 16 | raw[i + 1] << 8 | raw[i + 2]
              for i in range(0, len(raw), 4)]
    return width, height, values


def same_icon_pixel(got, want):
    """Equal ARGB, but for the colour of a pixel that is not opaque: Qt keeps icons with
    premultiplied alpha, which may move a channel of such a pixel by one or two, and a wholly
    transparent pixel has no colour."""
    alpha = want >> 24
    if got >> 24 != alpha:
        return False
    if alpha == 255:
        return got == want
    return alpha == 0 or all(abs((got >> shift & 0xFF) - (want >> shift & 0xFF)) <= 2
                             for shift in (0, 8, 16))


def case_window_icon(ctx):
    """The window carries the program's own icon in the sizes a window manager asks for,
    pixel for pixel the PNG files of the icon."""
    session = XSession()
    try:
        viewer = Viewer(session, ctx)
        window = viewer.main_window()
        out = session.run(["xprop", "-id", str(window), "-f", "_NET_WM_ICON", "32c",
                           "-notype", "_NET_WM_ICON"])
        if "=" not in out:
            raise Failure(f"the window has no icon: xprop says {out.strip()!r}")
        numbers = [int(n) for n in out.split("=", 1)[1].replace(",", " ").split()]
        icons = {}
        while len(numbers) >= 2:
            width, height = numbers[0], numbers[1]
            icons[(width, height)] = numbers[2:2 + width * height]
            numbers = numbers[2 + width * height:]
        sizes = sorted(icons)
        if sizes != [(16, 16), (32, 32), (48, 48), (64, 64)]:
            raise Failure(f"the window's icon comes in the sizes {sizes}")
        for size in (16, 32, 48, 64):
            png = os.path.join(ctx.icons, f"tolvarn-viewer-{size}.png")
            _, _, want = png_pixels(png)
            got = icons[(size, size)]
            for i, (g, w) in enumerate(zip(got, want)):
                if not same_icon_pixel(g, w):
                    raise Failure(f"the {size}x{size} icon has {g:#010x} at ({i % size}, "
                                  f"{i // size}) where {png} has {w:#010x}")
        viewer.expect_running()
    finally:
        session.close()


# Each start-up failure: how the working folder is spoilt, and the kind of error reported.
STARTUP_FAILURES = {
    "no_location_list": (remove("location.txt"), "File not found"),
    "location_list_is_a_folder": (make_folder("location.txt"), "Cannot open file"),
    "level_out_of_range": (write("location.txt", b"6, 1, 2, 3, 4\r\nNowhere\r\n-1\r\n"),
                           "Index out of range"),
    "coordinate_overflow": (write("location.txt", b"0, 1, 2, 32768, 4\r\nFar\r\n-1\r\n"),
                            "Overflow"),
    "record_cut_short": (write("location.txt", b"0, 1, 2\r\n"), "Read past end of file"),
    "coordinate_not_a_number": (write("location.txt", b"0, 1, two, 3, 4\r\nTypo\r\n-1\r\n"),
                                "Type mismatch"),
    "no_level0_picture": (remove("lev0.bmp"), "File not found"),
    "bad_level0_picture": (write("lev0.bmp", b"BM" + b"\x00" * 60 + b"not a picture"),
                           "Bad picture"),
}


def case_startup_failure(ctx, name):
    """The report comes up instead of the window, standard error names the kind, and
    Return ends the program with status 1. The main window is never mapped."""
    prepare, kind = STARTUP_FAILURES[name]
    session = XSession(accessibility=a11y is not None)
    try:
        watch = session.watch_maps()
        viewer = Viewer(session, ctx, prepare)
        report = session.wait_window(REPORT_TITLE, WAIT)
        wait_until(lambda: viewer.stderr(), WAIT, "the report on standard error")
        lines = viewer.stderr().splitlines()
        if not any(line.startswith(kind + ": ") for line in lines):
            raise Failure(f"standard error does not begin a line with {kind!r}: {lines!r}")
        if kind == "File not found":
            # At start-up the report names the folder looked in and says what to do.
            ending = f": there is no such file in {viewer.folder}. {START_UP_ADVICE}"
            if not any(line.endswith(ending) for line in lines):
                raise Failure(f"standard error has no line ending {ending!r}: {lines!r}")
        if session.accessibility:
            alerts = wait_until(lambda: a11y.find(viewer.accessible(), a11y.ROLE_ALERT), WAIT,
                                "the report on the accessibility bus")
            texts = [n.name for n in a11y.find(alerts[0], a11y.ROLE_LABEL) if n.name]
            if not texts or not texts[0].startswith(kind):
                raise Failure(f"the report reads {texts!r}; it should begin with {kind!r}")
        mapped = watch.mapped()
        if report not in mapped:
            raise Failure(f"the map watcher missed the report window: it saw {mapped}")
        shown = [session.window_name(w) for w in mapped]
        if any(re.match(MAIN_CAPTION, n) for n in shown):
            raise Failure(f"the main window was mapped before the report: {shown!r}")
        press_return_in(session, report)
        status = viewer.wait_exit()
        if status != 1:
            raise Failure(f"the program ended with status {status}, not 1")
    finally:
        session.close()


CASES = {
    "start_and_resize": case_start_and_resize,
    "pointer_readout": case_pointer_readout,
    "level_menu_by_keyboard": case_level_menu_by_keyboard,
    "close_ends_the_program": case_close_ends_the_program,
    "minimise_and_restore": case_minimise_and_restore,
    "ctrl_c_copies_the_click_box": case_ctrl_c_copies_the_click_box,
    "window_icon": case_window_icon,
    "wheel_scrolls_the_map": case_wheel_scrolls_the_map,
}
for _name in STARTUP_FAILURES:
    CASES[f"startup_failure.{_name}"] = (lambda n: lambda ctx: case_startup_failure(ctx, n))(_name)

TOOLS = ["Xvfb", "xdotool", "import", "xwininfo", "xprop", "xev", "stdbuf", "openbox",
         "wmctrl", "dbus-daemon", "xclip", "convert", "identify"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--maps", required=True, help="a demo set from tolvarn-demo-maps")
    parser.add_argument("--icons", required=True, help="the folder of the program's icon files")
    parser.add_argument("--artifacts", help="where to leave a screenshot of a failure")
    parser.add_argument("case", choices=sorted(CASES))
    ctx = parser.parse_args()
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        return skip(f"missing {', '.join(missing)} (scripts/bootstrap installs them)")
    if a11y is None:
        print(f"note: no accessibility checks, pyatspi is missing: {A11Y_MISSING}")
    return run_case(ctx.case, CASES[ctx.case], ctx)


if __name__ == "__main__":
    sys.exit(main())
