#!/usr/bin/env python3
"""Runs a test program built for the web backend in a headless Chromium and answers its
driver (driver_web.cpp): trusted input, the window's size and state, screenshots and the
closing of message boxes, over the DevTools protocol. The program's output is printed as it
comes; the exit status is 0 when GoogleTest reports every test passed, 1 otherwise, 77 when
Chromium is missing.

The page is served from 127.0.0.1 as a player serves the viewer's page: the program from
PAGE_FOLDER and, beside it, the files that the test puts there (PUT) and removes (DELETE)
on the server, in a folder of the run's own, where the page reads them as it reads maps.

    run_in_browser.py [--device-scale N] [--env NAME=VALUE]... PAGE_FOLDER PROGRAM
                      [GTEST_ARGUMENT...]
"""

import argparse
import json
import os
import shutil
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from browser import Browser, PageHandler, PageServer, missing_tools  # noqa: E402

TIMEOUT = 600  # seconds for the whole program
PREFIX = "tolvarn-driver "
BOX_INTERVAL = 0.02  # seconds between two looks for a message box, while boxes are watched

# Reads the message box that is open, if one is and is not read yet, into the page's list
# for the driver, and tells how to press its button: "key" when it has the focus, else
# the middle of it. The text's lines end in CR LF as the program wrote them (the page shows
# each line as text); the form under the box takes no input when a click on it would not
# reach it.
READ_BOX = """(() => {
  const box = [...document.querySelectorAll("dialog[open]")].find(d => !d.tolvarnDriverRead);
  if (box === undefined) return null;
  box.tolvarnDriverRead = true;
  const form = document.querySelector(".tolvarn-form");
  const place = form.getBoundingClientRect();
  const hit = document.elementFromPoint(place.left + 4, place.bottom - 4);
  const buttons = box.querySelectorAll("button");
  (globalThis.tolvarnDriverBoxes ||= []).push({
    title: box.querySelector(".tolvarn-box-title").textContent,
    text: box.querySelector(".tolvarn-box-text").textContent.replace(/\\n/g, "\\r\\n"),
    information: box.querySelector(".tolvarn-icon-information") !== null,
    buttons: buttons.length,
    ownerDisabled: hit === null || !form.contains(hit),
  });
  if (document.activeElement === buttons[0]) return "key";
  const ok = buttons[0].getBoundingClientRect();
  return [ok.left + ok.width / 2, ok.top + ok.height / 2];
})()"""


class TestFiles(PageHandler):
    """Serves the program from its build folder and every other name from the run's own
    folder, into which a PUT writes a file (its folders made as needed) and from which a
    DELETE removes a file or a folder with everything in it, the run's folder its contents
    only."""

    def translate_path(self, path):
        name = urllib.parse.unquote(path.split("?", 1)[0].split("#", 1)[0]).lstrip("/")
        if name in self.server.program_files:
            return self.server.program_files[name]
        return os.path.normpath(super().translate_path(path))

    def answer(self, status):
        self.send_response(status)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_PUT(self):
        path = self.translate_path(self.path)
        if not path.startswith(self.directory + os.sep):
            self.answer(403)
            return
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(body)
        self.answer(201)

    def do_DELETE(self):
        path = self.translate_path(self.path)
        if path == self.directory:
            for name in os.listdir(path):
                inside = os.path.join(path, name)
                shutil.rmtree(inside) if os.path.isdir(inside) else os.remove(inside)
        elif not path.startswith(self.directory + os.sep):
            self.answer(403)
            return
        elif os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)
        self.answer(200)


class Driver:
    def __init__(self, browser, scale):
        self.browser = browser
        self.size = (800, 600)
        self.scale = scale
        self.window = browser.call("Browser.getWindowForTarget")["windowId"]
        self.watching = False
        self.looked = 0.0
        self.view()

    def view(self):
        self.browser.set_viewport(*self.size, scale=self.scale)

    def close_boxes(self):
        """Reads and closes each message box that is open, as a user presses its button:
        with Return when the button has the focus (the pointer may be held captured by the
        press that opened the box), else with a click."""
        if not self.watching or time.monotonic() - self.looked < BOX_INTERVAL:
            return
        self.looked = time.monotonic()
        press = self.browser.evaluate(READ_BOX)
        if press == "key":
            self.browser.key("Enter", key_code=13)
        elif press is not None:
            self.browser.click(*press)

    def frame(self):
        self.browser.evaluate("new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)))",
                              await_promise=True)

    def settle(self):
        """Lets the page run every event and timer that is due."""
        self.browser.evaluate("new Promise(r => setTimeout(r, 0))", await_promise=True)
        if not self.browser.evaluate("document.hidden"):
            self.frame()

    def answer(self, request):
        b = self.browser
        what = request["do"]
        if what == "frame":
            self.settle()
        elif what in ("viewport", "grow"):
            if what == "grow":
                self.size = (self.size[0] + request["dx"], self.size[1] + request["dy"])
            else:
                self.size = (request["width"], request["height"])
            self.view()
            self.settle()
            if not b.evaluate("document.hidden"):
                self.frame()
        elif what == "window":
            state = request["state"]
            if state == "maximized":
                b.call("Emulation.clearDeviceMetricsOverride")
            b.call("Browser.setWindowBounds", windowId=self.window,
                   bounds={"windowState": state})
            if state == "normal":
                b.call("Browser.setWindowBounds", windowId=self.window,
                       bounds={"width": 1000, "height": 800})
                self.view()
            deadline = time.monotonic() + 5
            while b.evaluate("document.hidden") != (state == "minimized") and \
                    time.monotonic() < deadline:
                time.sleep(0.01)
            self.settle()
            self.settle()
        elif what == "watch boxes":
            self.watching = request["on"]
        elif what == "window state":
            return b.call("Browser.getWindowBounds", windowId=self.window)["bounds"]["windowState"]
        elif what == "click":
            b.click(request["x"], request["y"])
            self.settle()
        elif what == "key":
            b.key(request["key"], key_code=request["keyCode"], modifiers=request["modifiers"])
            self.settle()
        elif what == "mouse":
            b.mouse(request["type"], request["x"], request["y"], request["button"],
                    request["buttons"], request["modifiers"],
                    click_count=0 if request["type"] == "mouseMoved" else 1)
            self.settle()
        elif what == "drag":
            x, y = request["x"], request["y"]
            b.mouse("mousePressed", x, y, "left", 1, click_count=1)
            for step in range(1, 11):
                b.mouse("mouseMoved", x + request["dx"] * step / 10, y + request["dy"] * step / 10,
                        "left", 1)
            b.mouse("mouseReleased", x + request["dx"], y + request["dy"], "left", 0,
                    click_count=1)
            self.settle()
        elif what == "wheel":
            # The protocol takes the turn in device pixels, the page gives it in CSS pixels.
            b.mouse("mouseWheel", request["x"], request["y"], modifiers=request["modifiers"],
                    delta=(request["dx"] * self.scale, request["dy"] * self.scale))
            self.settle()
        elif what == "shot":
            self.settle()
            shot = b.screenshot()
            scale = b.evaluate("devicePixelRatio")
            left, top = round(request["x"] * scale), round(request["y"] * scale)
            width, height = round(request["width"] * scale), round(request["height"] * scale)
            return "".join(bytes(row).hex() for row in shot.region(left, top, width, height))
        else:
            raise RuntimeError(f"the driver asked for {what!r}")
        return ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--device-scale", type=float, default=1)
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="a variable of the program's environment")
    parser.add_argument("folder")
    parser.add_argument("program")
    args, arguments = parser.parse_known_args()
    folder, program = args.folder, args.program
    environment = dict(variable.split("=", 1) for variable in args.env)
    missing = missing_tools()
    if missing:
        print(f"SKIP: {missing}")
        return 77
    # The run's page in a folder of its own, beside the folder of the test's files: runs of
    # one program at a time differ in their arguments.
    run = tempfile.mkdtemp(prefix="tolvarn-test-run-")
    files = os.path.join(run, "files")
    os.mkdir(files)
    page = os.path.join(run, f"{program}.html")
    with open(page, "w") as f:
        f.write('<!doctype html><html lang="en"><head><meta charset="utf-8">'
                f"<title>{program}</title></head><body><script>var Module = {{ "
                "arguments: new URLSearchParams(location.search).getAll('arg'), "
                f"preRun: function () {{ Object.assign(ENV, {json.dumps(environment)}); }}, "
                "printErr: function (t) { console.error(t); } };</script>"
                f'<script src="{program}.js"></script></body></html>\n')
    server = PageServer(files, handler=TestFiles)
    server.httpd.program_files = {f"{program}.{kind}": os.path.join(folder, f"{program}.{kind}")
                                  for kind in ("js", "wasm")}
    server.httpd.program_files[f"{program}.html"] = page
    browser = Browser()
    passed = None
    try:
        driver = Driver(browser, args.device_scale)
        query = urllib.parse.urlencode([("arg", a) for a in arguments])
        browser.navigate(f"{server.url}{program}.html?{query}")
        deadline = time.monotonic() + TIMEOUT
        summary = False
        while time.monotonic() < deadline and passed is None:
            browser.pump()
            events, browser.events = browser.events, []
            for event in events:
                if event["method"] == "Runtime.exceptionThrown":
                    print("page exception:", event["params"]["exceptionDetails"])
                    passed = False
                if event["method"] != "Runtime.consoleAPICalled":
                    continue
                text = " ".join(str(a.get("value", "")) for a in event["params"]["args"])
                if event["params"]["type"] == "debug" and text.startswith(PREFIX):
                    reply = driver.answer(json.loads(text[len(PREFIX):]))
                    browser.evaluate(f"tolvarnDriverAnswer({json.dumps(reply)})")
                    continue
                print(text, flush=True)
                if text.startswith("[==========]") and "ran." in text:
                    summary = True
                elif summary and text.startswith("[  PASSED  ]"):
                    passed = passed is not False
                elif summary and text.startswith("[  FAILED  ]"):
                    passed = False
            if summary and passed is None:
                time.sleep(0.2)
                browser.pump()
                if not any("[  FAILED  ]" in " ".join(str(a.get("value", "")) for a in
                                                      e["params"].get("args", []))
                           for e in browser.events if e["method"] == "Runtime.consoleAPICalled"):
                    passed = True
            if passed is None:
                driver.close_boxes()
            time.sleep(0.002)
        if passed is None:
            print(f"FAIL: no summary from {program} within {TIMEOUT} s")
    finally:
        browser.close()
        server.close()
        shutil.rmtree(run, ignore_errors=True)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
