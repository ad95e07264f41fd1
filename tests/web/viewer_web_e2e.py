#!/usr/bin/env python3
"""End-to-end tests of the viewer's web page: the real page, script and module served from
127.0.0.1 beside maps made here, in a headless Chromium driven over its DevTools protocol,
checked against the map pictures pixel for pixel and, through the page's accessibility tree,
against the exact texts a screen reader gets.

    viewer_web_e2e.py --page DIR --work DIR CASE

Exit status 0 when the case passes, 1 when it fails, 77 when a tool it needs is missing.
"""

import argparse
import os
import re
import shutil
import sys
import tempfile

from browser import Browser, PageServer, missing_tools
from checks import (Failure, Image, first_difference, make_folder, remove, run_case, skip,
                    wait_until, write)
import fixtures

CAPTION = r"^Tolvarn teleport location tool \(2008, .+\)$"
REPORT_TITLE = "Tolvarn teleport location tool"
BOX_TITLE = "Teleport coordinates"
PAGE_FILES = ["index.html", "tolvarn-viewer.js", "tolvarn-viewer.wasm"]
MENU_BAR = 20  # CSS pixels above the client area
BORDER = 2  # the viewport's sunken edge
BAR = 17  # a bar's thickness and the status line's height (255 twips)
ARROW_STEP = 16
WAIT = 30  # seconds: the longest any single step may take
LEVEL_ITEMS = ["Level 0 (main world)", "Level 1", "Level 2", "Level 3", "Level 4",
               "Level 5 (Gargoyle world)"]


def inner_viewport(width, height):
    """The viewport's inner size that the layout gives a page of this size."""
    return (width - BAR - 2 * BORDER, height - MENU_BAR - 2 * BAR - 2 * BORDER)


def status_text(name, x, y, level, scroll=(0, 0)):
    """The status line for viewport point (x, y) as the viewer must build it."""
    tile = [int((s + p) / 4) for s, p in zip(scroll, (x, y))]
    hexes = [("-" if t < 0 else "") + format(abs(t), "X") for t in tile]
    return f"[{name}] Teleport coordinates: {hexes[0]}, {hexes[1]}, {level} "


class Page:
    """The viewer's page in a folder of its own, served and open in a fresh browser."""

    def __init__(self, ctx, prepare=None, statuses=None, size=(800, 600), scale=1,
                 wait_for_form=True):
        self.ctx = ctx
        self.folder = tempfile.mkdtemp(prefix="tolvarn-page-", dir=ctx.work)
        for name in PAGE_FILES:
            os.symlink(os.path.join(ctx.page, name), os.path.join(self.folder, name))
        for name in os.listdir(ctx.maps):
            os.symlink(os.path.join(ctx.maps, name), os.path.join(self.folder, name))
        if prepare:
            prepare(self.folder)
        self.server = PageServer(self.folder, statuses)
        self.browser = None
        try:
            self.browser = Browser()
            self.browser.set_viewport(*size, scale=scale)
            self.size = size
            self.browser.navigate(self.server.url + "index.html")
            if wait_for_form:
                wait_until(lambda: self.evaluate(
                    "!!document.querySelector('.tolvarn-form:not([hidden])')"), WAIT,
                    "the viewer's window on the page")
                self.settle()
        except BaseException:
            self.close()
            raise

    def evaluate(self, expression):
        return self.browser.evaluate(expression)

    def settle(self):
        """Waits until the page has answered every event sent so far."""
        self.browser.evaluate("new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)))",
                              await_promise=True)
        # The program may wait in a message box for the user: that is idle too.
        wait_until(lambda: self.evaluate(
            "TolvarnPage.idle() || !!document.querySelector('dialog[open]')"), WAIT,
            "the viewer to be idle")

    def resize(self, width, height):
        self.browser.set_viewport(width, height)
        self.size = (width, height)
        self.settle()

    def rect(self, selector):
        r = self.evaluate(f"(() => {{ const r = document.querySelector({selector!r})"
                          ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        if r is None:
            raise Failure(f"no element {selector} on the page")
        return r

    def viewport_origin(self):
        x, y, _, _ = self.rect(".tolvarn-viewport canvas")
        return x, y

    def move(self, x, y, **kw):
        ox, oy = self.viewport_origin()
        self.browser.mouse("mouseMoved", ox + x, oy + y, **kw)
        self.settle()

    def click_viewport(self, x, y, button="left", modifiers=0):
        ox, oy = self.viewport_origin()
        codes = {"left": 1, "right": 2, "middle": 4}
        self.browser.mouse("mousePressed", ox + x, oy + y, button, codes[button], modifiers,
                           click_count=1)
        self.browser.mouse("mouseReleased", ox + x, oy + y, button, 0, modifiers, click_count=1)
        self.settle()

    def click_at(self, x, y):
        self.browser.click(x, y)
        self.settle()

    def click_element(self, selector, dx=0.5, dy=0.5):
        x, y, w, h = self.rect(selector)
        self.click_at(x + w * dx, y + h * dy)

    def key(self, key, code=None, key_code=0, modifiers=0, commands=()):
        self.browser.key(key, code, key_code, modifiers, commands)
        self.settle()

    # What the accessibility tree says.

    def tree(self):
        return AxTree(self.browser.call("Accessibility.getFullAXTree")["nodes"])

    def status(self):
        return self.tree().text_of(self.tree().one("status"))

    def bars(self):
        """{orientation: (min, max, value)} of the scroll bars."""
        found = {}
        for node in self.tree().all("scrollbar"):
            p = AxTree.properties(node)
            found[p["orientation"]] = (p["valuemin"], p["valuemax"], p["value"])
        return found

    def checked_levels(self):
        """The Level menu's items with their check marks, read from the open menu."""
        self.open_menu("Level")
        tree = self.tree()
        items = [(AxTree.name(n), AxTree.properties(n).get("checked"))
                 for n in tree.all("menuitemcheckbox")]
        self.key("Escape", key_code=27)
        return items

    def open_menu(self, caption):
        for node in self.tree().all("menuitem"):
            if AxTree.name(node) == caption:
                self.click_dom(node)
                return
        raise Failure(f"no menu {caption!r} on the menu bar")

    def click_dom(self, node):
        box = self.browser.call("DOM.getBoxModel", backendNodeId=node["backendDOMNodeId"])
        quad = box["model"]["content"]
        self.click_at((quad[0] + quad[4]) / 2, (quad[1] + quad[5]) / 2)

    def choose_level(self, level):
        self.open_menu("Level")
        for node in self.tree().all("menuitemcheckbox"):
            if AxTree.name(node) == LEVEL_ITEMS[level]:
                self.click_dom(node)
                return
        raise Failure(f"no item {LEVEL_ITEMS[level]!r} in the Level menu")

    # What the screen shows.

    def view(self):
        """The screenshot's part that shows the viewport's inner area, in device pixels."""
        shot = self.browser.screenshot()
        x, y, w, h = self.rect(".tolvarn-viewport")
        scale = shot.width / self.size[0]
        left = round((x + BORDER) * scale)
        top = round((y + BORDER) * scale)
        width = round((w - 2 * BORDER) * scale)
        height = round((h - 2 * BORDER) * scale)
        return shot, left, top, width, height

    def expect_view(self, picture, what, scroll=(0, 0), at=(0, 0), size=None):
        """The viewport shows `picture` from map pixel `scroll` on, its corner at inner
        pixel `at`, over `size` inner pixels (all of the view by default)."""
        def shows():
            shot, left, top, width, height = self.view()
            w, h = size or (width - at[0], height - at[1])
            w = min(w, picture.width - scroll[0])
            h = min(h, picture.height - scroll[1])
            want = picture.region(scroll[0], scroll[1], w, h)
            got = shot.region(left + at[0], top + at[1], w, h)
            return first_difference(got, want)

        difference = shows()
        if difference is not None:
            self.settle()
            difference = shows()
        if difference is not None:
            raise Failure(f"{what}: inner pixel {difference[:2]} shows {difference[2]} where "
                          f"the map has {difference[3]}")

    def report(self):
        """(title, text) of the failure report on the page."""
        tree = self.tree()
        box = tree.one("alertdialog")
        return AxTree.name(box), tree.text_of(tree.inside(box, "paragraph")[0])

    def close(self):
        if self.browser is not None:
            self.browser.close()
        self.server.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class AxTree:
    def __init__(self, nodes):
        self.nodes = {n["nodeId"]: n for n in nodes}
        self.order = nodes

    @staticmethod
    def role(node):
        return node.get("role", {}).get("value", "")

    @staticmethod
    def name(node):
        return node.get("name", {}).get("value", "")

    @staticmethod
    def description(node):
        return node.get("description", {}).get("value", "")

    @staticmethod
    def properties(node):
        found = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        if "value" in node:
            found["value"] = node["value"].get("value")
        return found

    def all(self, role):
        return [n for n in self.order if not n.get("ignored") and self.role(n) == role]

    def one(self, role):
        found = self.all(role)
        if len(found) != 1:
            raise Failure(f"the page's accessibility tree has {len(found)} nodes of role {role}")
        return found[0]

    def inside(self, node, role):
        """The nodes of that role under `node`, in tree order."""
        found = []
        for child in node.get("childIds", []):
            c = self.nodes.get(child)
            if c is None:
                continue
            if not c.get("ignored") and self.role(c) == role:
                found.append(c)
            found.extend(self.inside(c, role))
        return found

    def box_text(self, dialog):
        """The text of a box as a screen reader reads it, line breaks and all."""
        return "".join(self.text_of(p) for p in self.inside(dialog, "paragraph"))

    def text_of(self, node):
        """The text a screen reader reads inside the node."""
        texts = []
        for child in node.get("childIds", []):
            c = self.nodes.get(child)
            if c is None:
                continue
            if self.role(c) in ("StaticText", "InlineTextBox"):
                if self.role(c) == "StaticText":
                    texts.append(self.name(c))
            else:
                texts.append(self.text_of(c))
        return "".join(texts)


def level_picture(ctx, level):
    return Image.from_bmp(os.path.join(ctx.maps, f"lev{level}.bmp"))


# --- The cases ---------------------------------------------------------------------------


def case_start(ctx):
    """Caption, status line, check mark, both bars at 0 with the layout's maxima, level 0
    from its top-left corner, the focus on the viewport and Tab on to hs, then vs."""
    page = Page(ctx)
    try:
        title = page.evaluate("document.title")
        if not re.match(CAPTION, title):
            raise Failure(f"the page is titled {title!r}")
        if page.status() != "(Unnamed area) 0, 0, 0 ":
            raise Failure(f"the status line reads {page.status()!r} at start-up")
        inner = inner_viewport(*page.size)
        bars = page.bars()
        want = {"horizontal": (0, 4096 - inner[0], 0), "vertical": (0, 4096 - inner[1], 0)}
        if bars != want:
            raise Failure(f"the bars are {bars}, not {want}")
        page.expect_view(level_picture(ctx, 0), "level 0 from its top-left corner")
        focused = [(AxTree.role(n), AxTree.name(n)) for n in page.tree().order
                   if AxTree.properties(n).get("focused")]
        if focused != [("image", "Map")]:
            raise Failure(f"the focus starts on {focused}, not on the viewport")
        for want_focus in ("horizontal", "vertical"):
            page.key("Tab", key_code=9)
            now = page.evaluate("document.activeElement.getAttribute('aria-orientation')")
            if now != want_focus:
                raise Failure(f"Tab moved the focus to {now!r}, not the {want_focus} bar")
        if page.checked_levels() != [(name, "true" if i == 0 else "false")
                                     for i, name in enumerate(LEVEL_ITEMS)]:
            raise Failure(f"the Level menu reads {page.checked_levels()}")
        page.open_menu("File")
        if page.tree().all("menuitemcheckbox") or page.evaluate(
                "[...document.querySelectorAll('.tolvarn-popup')].some(p => !p.hidden)"):
            raise Failure("the File menu opened items")
        page.key("Escape", key_code=27)
    finally:
        page.close()


def case_device_scale(ctx):
    """Level 0's pixels exactly, one map pixel to a device pixel at scale 1, a 2x2 block at
    2, and a block of whole device pixels with no blending at 1.5."""
    lev0 = level_picture(ctx, 0)
    for scale in (1, 2, 1.5):
        page = Page(ctx, scale=scale)
        try:
            shot, left, top, width, height = page.view()
            expected_size = [round(n * scale) for n in inner_viewport(*page.size)]
            if [width, height] != expected_size:
                raise Failure(f"at scale {scale} the view is {width}x{height} device pixels")
            if scale == int(scale):
                blocks = lev0.scaled(int(scale))
                difference = first_difference(shot.region(left, top, width, height),
                                              blocks.region(0, 0, width, height))
                if difference is not None:
                    raise Failure(f"at scale {scale} device pixel {difference[:2]} is "
                                  f"{difference[2]}, the map's {difference[3]}")
                continue
            for y in range(height):
                for x in range(width):
                    got = shot.pixel(left + x, top + y)
                    near = {lev0.pixel(int(x / scale) + i, int(y / scale) + j)
                            for i in (-1, 0, 1) for j in (-1, 0, 1)
                            if int(x / scale) + i >= 0 and int(y / scale) + j >= 0}
                    if got not in near:
                        raise Failure(f"at scale 1.5 device pixel ({x}, {y}) is {got:06x}, "
                                      "no map pixel near it: the map was smoothed")
        finally:
            page.close()


def case_pointer_readout(ctx):
    """Moves name the place and the tile in the status line, fractional positions too; a
    name is text, never markup; a left click shows the box, Ctrl+C copies it whole, Return
    closes it; other buttons show nothing; a press leaves the status line alone."""
    page = Page(ctx)
    try:
        page.browser.call("Browser.grantPermissions",
                          permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
        corner = '<b>Corner</b> & "Co"'
        for x, y, name in ((3, 3, corner), (4.5, 4.25, corner), (11, 3, "Unnamed location"),
                           (300, 200, "Unnamed location")):
            page.move(x, y)
            want = status_text(name, x, y, 0)
            if page.status() != want:
                raise Failure(f"after a move to ({x}, {y}) the status line reads "
                              f"{page.status()!r}, not {want!r}")
        if page.evaluate("document.querySelector('.tolvarn-label b') !== null"):
            raise Failure("a name from location.txt reached the page as markup")
        # To the castle: 107 arrow steps right and 60 down.
        page.click_element(".tolvarn-horizontal .tolvarn-track", 0.99)
        page.key("Home", key_code=36)
        for _ in range(107):
            page.browser.key("ArrowRight", key_code=39)
        page.click_element(".tolvarn-vertical .tolvarn-track", 0.5, 0.99)
        page.key("Home", key_code=36)
        for _ in range(60):
            page.browser.key("ArrowDown", key_code=40)
        page.settle()
        scroll = (107 * ARROW_STEP, 60 * ARROW_STEP)
        bars = page.bars()
        if (bars["horizontal"][2], bars["vertical"][2]) != scroll:
            raise Failure(f"after the arrow keys the bars stand at {bars}")
        page.move(20.5, 10.25)
        want = status_text("Castle", 20.5, 10.25, 0, scroll)
        if page.status() != want:
            raise Failure(f"over the castle the status line reads {page.status()!r}")
        for button in ("right", "middle"):
            page.click_viewport(40, 40, button)
            if page.tree().all("dialog"):
                raise Failure(f"a {button} press opened a box")
            if page.status() != want:
                raise Failure(f"a {button} press changed the status line")
        page.click_viewport(20.5, 10.25, modifiers=8)  # Shift held
        tree = page.tree()
        box = tree.one("dialog")
        text = "[Castle]\r\n\r\nAlt+214 " + want[len("[Castle] "):]
        shown = tree.box_text(box).replace("\n", "\r\n")
        if AxTree.name(box) != BOX_TITLE or shown != text:
            raise Failure(f"the box reads {AxTree.name(box)!r}: {shown!r}, not {text!r}")
        page.key("c", "KeyC", 67, modifiers=2, commands=["copy"])
        rule = "---------------------------\r\n"
        copied = rule + BOX_TITLE + "\r\n" + rule + text + "\r\n" + rule + "OK   \r\n" + rule
        got = page.browser.evaluate("navigator.clipboard.readText()", await_promise=True)
        if got != copied:
            raise Failure(f"Ctrl+C copied {got!r}, not {copied!r}")
        page.key("Enter", key_code=13)
        if page.tree().all("dialog"):
            raise Failure("Return left the box open")
        if page.status() != want:
            raise Failure("the press changed the status line")
        page.move(24.5, 10.25)
        if page.status() != status_text("Castle", 24.5, 10.25, 0, scroll):
            raise Failure(f"after the box the status line reads {page.status()!r}")
    finally:
        page.close()


def case_level_menu(ctx):
    """Each level chosen from the menu, by pointer and by keyboard, carries the check mark
    alone and shows its own map from the top-left corner; the status line keeps its text."""
    page = Page(ctx)
    try:
        page.move(5, 5)
        before = page.status()
        for level in (3, 1, 0, 5, 2, 4, 4):
            if level % 2 == 0:
                page.choose_level(level)
            else:
                page.key("l", "KeyL", 76, modifiers=1)
                for _ in range(level):
                    page.key("ArrowDown", key_code=40)
                page.key("Enter", key_code=13)
            marks = page.checked_levels()
            want = [(name, "true" if i == level else "false")
                    for i, name in enumerate(LEVEL_ITEMS)]
            if marks != want:
                raise Failure(f"after choosing level {level} the menu reads {marks}")
            extent = 4096 if level == 0 else 1024
            inner = inner_viewport(*page.size)
            bars = page.bars()
            want_bars = {"horizontal": (0, extent - inner[0], 0),
                         "vertical": (0, extent - inner[1], 0)}
            if bars != want_bars:
                raise Failure(f"level {level} has the bars {bars}, not {want_bars}")
            page.expect_view(level_picture(ctx, level), f"level {level} from its corner")
            if page.status() != before:
                raise Failure(f"choosing level {level} changed the status line")
    finally:
        page.close()


def case_reversed_bars(ctx):
    """A view larger than level 2's map: both maxima negative; after a resize the vertical
    position stands at its maximum, so that the map's bottom edge lies on the view's, and the
    repaint clears nothing: the strip above keeps the map as first drawn, the strip right of
    it level 0. An arrow step toward the reversed maximum moves the map right."""
    page = Page(ctx, size=(1300, 1201))
    try:
        page.choose_level(2)
        inner = inner_viewport(1300, 1200)
        hmax, vmax = 1024 - inner[0], 1024 - inner[1]
        page.resize(1300, 1200)
        bars = page.bars()
        want = {"horizontal": (hmax, 0, 0), "vertical": (vmax, 0, vmax)}
        if bars != want:
            raise Failure(f"the bars are {bars}, not {want}")
        lev0, lev2 = level_picture(ctx, 0), level_picture(ctx, 2)
        page.expect_view(lev2, "level 2 with its bottom on the view's", at=(0, -vmax))
        page.expect_view(lev2, "level 2 above it, as first drawn", size=(1024, -vmax))
        page.expect_view(lev0, "level 0 right of it", scroll=(1024, 0), at=(1024, 0),
                         size=(inner[0] - 1024, inner[1]))
        page.click_element(".tolvarn-horizontal .tolvarn-forward")
        if page.bars()["horizontal"] != (hmax, 0, -ARROW_STEP):
            raise Failure(f"an arrow click on the reversed bar gave {page.bars()}")
        page.expect_view(lev2, "level 2 moved right", at=(ARROW_STEP, -vmax))
        thumb = page.rect(".tolvarn-horizontal .tolvarn-thumb")
        track = page.rect(".tolvarn-horizontal .tolvarn-track")
        if not thumb[0] > track[0]:
            raise Failure("the reversed bar's thumb did not move off its minimum at the left")
    finally:
        page.close()


def case_arrow_page_wheel(ctx):
    """Arrow clicks, page clicks, keys, the wheel (with Shift, sideways) and a thumb drag
    that moves the view only when it ends."""
    page = Page(ctx)
    try:
        lev0 = level_picture(ctx, 0)
        inner = inner_viewport(*page.size)
        vpage = inner[1] + 2 * BORDER - 2 * ARROW_STEP
        steps = [
            ("an arrow click down", lambda: page.click_element(
                ".tolvarn-vertical .tolvarn-forward"), (0, 16)),
            ("a page click down", lambda: page.click_element(
                ".tolvarn-vertical .tolvarn-track", 0.5, 0.95), (0, 16 + vpage)),
            ("Page Up", lambda: page.key("PageUp", key_code=33), (0, 16)),
            ("Up", lambda: page.key("ArrowUp", key_code=38), (0, 0)),
            ("a wheel notch down", lambda: wheel(page, 0, 100), (0, 48)),
            ("a wheel notch with Shift", lambda: wheel(page, 0, 100, 8), (48, 48)),
            ("a sideways wheel", lambda: wheel(page, 100, 0), (96, 48)),
            ("two half notches up", lambda: (wheel(page, 0, -50), wheel(page, 0, -50)),
             (96, 0)),
            ("an arrow click left", lambda: page.click_element(
                ".tolvarn-horizontal .tolvarn-back"), (80, 0)),
            ("End on the bar", lambda: page.key("End", key_code=35),
             (4096 - inner[0], 0)),
        ]
        for what, act, scroll in steps:
            act()
            bars = page.bars()
            got = (bars["horizontal"][2], bars["vertical"][2])
            if got != scroll:
                raise Failure(f"after {what} the bars stand at {got}, not {scroll}")
            page.expect_view(lev0, f"the map after {what}", scroll=scroll)
        # A drag of the vertical thumb halfway down: nothing moves until it is let go.
        x, y, w, h = page.rect(".tolvarn-vertical .tolvarn-thumb")
        _, ty, _, th = page.rect(".tolvarn-vertical .tolvarn-track")
        page.browser.mouse("mousePressed", x + w / 2, y + h / 2, "left", 1, click_count=1)
        page.browser.mouse("mouseMoved", x + w / 2, y + h / 2 + (th - h) / 2, "left", 1)
        page.settle()
        if page.bars()["vertical"][2] != 0:
            raise Failure("the view moved while the thumb was being dragged")
        page.expect_view(lev0, "the map during the drag", scroll=(4096 - inner[0], 0))
        page.browser.mouse("mouseReleased", x + w / 2, y + h / 2 + (th - h) / 2, "left", 0,
                           click_count=1)
        page.settle()
        value = page.bars()["vertical"][2]
        half = (4096 - inner[1]) / 2
        if abs(value - half) > (4096 - inner[1]) / (th - h) + 1:
            raise Failure(f"the thumb let go halfway gives {value}, not about {half}")
        page.expect_view(lev0, "the map after the drag", scroll=(4096 - inner[0], value))
    finally:
        page.close()


def wheel(page, dx, dy, modifiers=0):
    ox, oy = page.viewport_origin()
    page.browser.mouse("mouseWheel", ox + 100, oy + 100, modifiers=modifiers, delta=(dx, dy))
    page.settle()


def case_resize(ctx):
    """The layout's worked examples: level 1 in a 741x493 view with both bars at their
    maxima, then 100 pixels wider and taller; the bars move into range as the bar itself
    pulls them, and the view shows the map from there."""
    width, height = 741 + BAR + 2 * BORDER, 493 + MENU_BAR + 2 * BAR + 2 * BORDER
    page = Page(ctx, size=(width, height))
    try:
        if inner_viewport(width, height) != (741, 493):
            raise Failure("the test's own arithmetic is off")
        page.choose_level(1)
        page.click_element(".tolvarn-horizontal .tolvarn-track", 0.5)
        page.key("End", key_code=35)
        page.click_element(".tolvarn-vertical .tolvarn-track", 0.5, 0.5)
        page.key("End", key_code=35)
        if page.bars() != {"horizontal": (0, 283, 283), "vertical": (0, 531, 531)}:
            raise Failure(f"at the maxima the bars are {page.bars()}")
        lev1 = level_picture(ctx, 1)
        for (w, h), bars, scroll in (
                ((width + 100, height), {"horizontal": (0, 183, 183), "vertical": (0, 531, 531)},
                 (183, 531)),
                ((width + 100, height + 100),
                 {"horizontal": (0, 183, 183), "vertical": (0, 431, 431)}, (183, 431))):
            page.resize(w, h)
            if page.bars() != bars:
                raise Failure(f"at {w}x{h} the bars are {page.bars()}, not {bars}")
            layout = {s: page.rect(s)[2:] for s in (".tolvarn-viewport", ".tolvarn-label")}
            if layout[".tolvarn-viewport"] != [w - BAR, h - MENU_BAR - 2 * BAR] or \
                    layout[".tolvarn-label"] != [w, BAR]:
                raise Failure(f"at {w}x{h} the layout is {layout}")
            page.expect_view(lev1, f"level 1 at {w}x{h}", scroll=scroll)
    finally:
        page.close()


def case_missing_level(ctx):
    """lev3.bmp gone once the page runs: choosing level 3 gives the report, naming the kind,
    the file and the folder, on the console too, and no handler runs after it."""
    page = Page(ctx)
    try:
        os.remove(os.path.join(page.folder, "lev3.bmp"))
        page.move(5, 5)
        status = page.status()
        page.choose_level(3)
        wait_until(lambda: page.tree().all("alertdialog"), WAIT, "the failure report")
        title, text = page.report()
        folder = page.server.url
        want = f"File not found: lev3.bmp: there is no such file in {folder}"
        if title != REPORT_TITLE or text != want:
            raise Failure(f"the report reads {title!r}: {text!r}, not {want!r}")
        errors = page.browser.console_errors()
        if want not in errors:
            raise Failure(f"the console has {errors}, not the report's line")
        if "Reload the page" not in page.evaluate("document.body.innerText"):
            raise Failure("the page does not say that the viewer has ended")
        requests = len(page.server.requests)
        page.key("Enter", key_code=13)
        page.browser.mouse("mouseMoved", 300, 300)
        page.browser.key("l", "KeyL", 76, modifiers=1)
        page.browser.key("Enter", key_code=13)
        page.resize(700, 500)
        page.settle()
        if page.evaluate("document.querySelector('.tolvarn-label').textContent") != status:
            raise Failure("the status line changed after the report")
        if len(page.server.requests) != requests:
            raise Failure(f"the page fetched {page.server.requests[requests:]} after the report")
    finally:
        page.close()


ADVICE = "Put location.txt and lev0.bmp to lev5.bmp in the folder of the page."

# How the folder or the server is spoilt, and the report's text: {url} is the folder's URL.
STARTUP_FAILURES = {
    "no_location_list": (remove("location.txt"), None,
                         "File not found: location.txt: there is no such file in {url}.\n"
                         + ADVICE),
    "no_level0_picture": (remove("lev0.bmp"), None,
                          "File not found: lev0.bmp: there is no such file in {url}.\n" + ADVICE),
    "location_list_404": (None, {"location.txt": 404},
                          "File not found: location.txt: there is no such file in {url}.\n"
                          + ADVICE),
    "location_list_500": (None, {"location.txt": 500},
                          "Cannot open file: location.txt: the server answered 500 "
                          "Internal Server Error"),
    "level0_403": (None, {"lev0.bmp": 403},
                   "Cannot open file: lev0.bmp: the server answered 403 Forbidden"),
    "server_gone": (None, {"location.txt": "drop"},
                    "Cannot open file: location.txt: the server cannot be reached ("),
    "level0_cut_short": (None, {"lev0.bmp": "cut"},
                         "Cannot open file: lev0.bmp: the answer broke off after "),
    "level0_too_large": (None, {"lev0.bmp": "huge"},
                         "Out of memory: lev0.bmp: 3000000000 bytes to hold the file cannot be "
                         "had"),
    "location_list_is_a_folder": (make_folder("location.txt"), None,
                                  "Cannot open file: location.txt: not a regular file"),
    "level_out_of_range": (write("location.txt", b"6, 1, 2, 3, 4\r\nNowhere\r\n-1\r\n"), None,
                           "Index out of range: "),
    "bad_level0_picture": (write("lev0.bmp", b"BM" + b"\x00" * 60 + b"not a picture"), None,
                           "Bad picture: lev0.bmp: "),
}


def case_startup_failure(ctx, name):
    """The report comes up instead of the window, names the kind first, goes to the
    console as one line, and the page says that the viewer has ended."""
    prepare, statuses, want = STARTUP_FAILURES[name]
    page = Page(ctx, prepare, statuses, wait_for_form=False)
    try:
        wait_until(lambda: page.tree().all("alertdialog"), WAIT, "the failure report")
        title, text = page.report()
        want = want.format(url=page.server.url)
        prefix = want.endswith((": ", "(", "after "))
        if title != REPORT_TITLE or not (text == want or prefix and text.startswith(want)):
            raise Failure(f"the report reads {title!r}: {text!r}, not {want!r}")
        line = want.replace(".\n", ". ")
        errors = page.browser.console_errors()
        if not any(e == line or prefix and e.startswith(line) for e in errors):
            raise Failure(f"the console has {errors}, not the report's line {line!r}")
        if page.evaluate("!!document.querySelector('.tolvarn-form:not([hidden])')"):
            raise Failure("the window was shown before the report")
    finally:
        page.close()


def case_opened_from_files(ctx):
    """A page opened from the file system says to serve its folder, and how."""
    folder = tempfile.mkdtemp(prefix="tolvarn-file-", dir=ctx.work)
    for name in PAGE_FILES:
        shutil.copy(os.path.join(ctx.page, name), folder)
    browser = Browser()
    try:
        browser.call("Page.navigate", url="file://" + os.path.join(folder, "index.html"))
        wait_until(lambda: browser.evaluate("!!document.querySelector('[role=alertdialog]')"),
                   WAIT, "the failure report")
        text = browser.evaluate("document.querySelector('[role=alertdialog] p').textContent")
        if not text.startswith("Cannot open file: location.txt: ") or \
                "python3 -m http.server" not in text:
            raise Failure(f"the report reads {text!r}")
    finally:
        browser.close()
        shutil.rmtree(folder, ignore_errors=True)


CASES = {
    "start": case_start,
    "device_scale": case_device_scale,
    "pointer_readout": case_pointer_readout,
    "level_menu": case_level_menu,
    "reversed_bars": case_reversed_bars,
    "arrow_page_wheel": case_arrow_page_wheel,
    "resize": case_resize,
    "missing_level": case_missing_level,
    "opened_from_files": case_opened_from_files,
}
for _name in STARTUP_FAILURES:
    CASES[f"startup_failure.{_name}"] = (lambda n: lambda ctx: case_startup_failure(ctx, n))(_name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the built page's folder")
    parser.add_argument("--work", required=True, help="a folder for the maps and pages")
    parser.add_argument("case", choices=sorted(CASES) + ["maps"])
    ctx = parser.parse_args()
    ctx.work = os.path.abspath(ctx.work)
    ctx.page = os.path.abspath(ctx.page)
    ctx.maps = os.path.join(ctx.work, "maps")
    if ctx.case == "maps":
        shutil.rmtree(ctx.maps, ignore_errors=True)
        fixtures.write_maps(ctx.maps)
        return 0
    missing = missing_tools()
    if missing:
        return skip(missing)
    return run_case(ctx.case, CASES[ctx.case], ctx)


if __name__ == "__main__":
    sys.exit(main())
