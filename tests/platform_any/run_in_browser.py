#!/usr/bin/env python3
"""Runs a test program built for the web backend in a headless Chromium and answers its
driver (driver_web.cpp): trusted input, the window's size and state and screenshots, over
the DevTools protocol. The program's output is printed as it comes; the exit status is 0
when GoogleTest reports every test passed, 1 otherwise, 77 when Chromium is missing.

    run_in_browser.py PAGE_FOLDER PROGRAM [GTEST_ARGUMENT...]
"""

import json
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from browser import Browser, PageServer, missing_tools  # noqa: E402

TIMEOUT = 600  # seconds for the whole program
PREFIX = "tolvarn-driver "


class Driver:
    def __init__(self, browser):
        self.browser = browser
        self.size = (800, 600)
        self.window = browser.call("Browser.getWindowForTarget")["windowId"]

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
        elif what == "viewport":
            self.size = (request["width"], request["height"])
            b.set_viewport(*self.size)
            self.settle()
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
                b.set_viewport(*self.size)
            deadline = time.monotonic() + 5
            while b.evaluate("document.hidden") != (state == "minimized") and \
                    time.monotonic() < deadline:
                time.sleep(0.01)
            self.settle()
            self.settle()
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
            b.mouse("mouseWheel", request["x"], request["y"], modifiers=request["modifiers"],
                    delta=(request["dx"], request["dy"]))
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
    folder, program, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
    missing = missing_tools()
    if missing:
        print(f"SKIP: {missing}")
        return 77
    with open(os.path.join(folder, f"{program}.html"), "w") as f:
        f.write('<!doctype html><html lang="en"><head><meta charset="utf-8">'
                f"<title>{program}</title></head><body><script>var Module = {{ "
                "arguments: new URLSearchParams(location.search).getAll('arg'), "
                "printErr: function (t) { console.error(t); } };</script>"
                f'<script src="{program}.js"></script></body></html>\n')
    server = PageServer(folder)
    browser = Browser()
    passed = None
    try:
        driver = Driver(browser)
        browser.set_viewport(800, 600)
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
            time.sleep(0.002)
        if passed is None:
            print(f"FAIL: no summary from {program} within {TIMEOUT} s")
    finally:
        browser.close()
        server.close()
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
