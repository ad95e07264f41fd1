#!/usr/bin/env python3
"""The web page's start: from navigation to the first map pixels on the screen, for a 16x16
and a 4096x4096 level 0, served from 127.0.0.1 to a headless Chromium, against two plain
pages that show the same BMP: one in an <img> (the browser's own decoder), one drawn into a
canvas (fetch, createImageBitmap, drawImage). All in the same run, in shuffled rounds, with
the browser's cache off; then the peak memory of each page's renderer process with the
4096x4096 picture shown, one fresh browser per page.

    page_startup.py --page BUILD/web/page [--rounds 15] [--work DIR] [--before OTHER/web/page]

The first map pixels are the first animation frame at whose start the picture is on the
page: the viewer's canvas drawn and its window shown, the <img> loaded and decoded, the
plain canvas drawn. Quote the ratios, never the milliseconds alone.
"""

import argparse
import os
import random
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
from browser import Browser, PageServer, missing_tools  # noqa: E402
from checks import wait_until  # noqa: E402
import fixtures  # noqa: E402

PAGE_FILES = ["index.html", "tolvarn-viewer.js", "tolvarn-viewer.wasm"]

IMG_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>img</title>
<style>html, body { margin: 0; }</style></head>
<body><img src="lev0.bmp" alt="map"></body></html>
"""

CANVAS_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>canvas</title>
<style>html, body { margin: 0; } canvas { display: block; }</style></head>
<body><script>
fetch("lev0.bmp", { cache: "no-store" }).then(r => r.blob()).then(createImageBitmap)
  .then(picture => {
    const canvas = document.createElement("canvas");
    canvas.width = picture.width;
    canvas.height = picture.height;
    document.body.appendChild(canvas);
    canvas.getContext("2d").drawImage(picture, 0, 0);
  });
</script></body></html>
"""

# Run in every page before its own scripts: notes the first animation frame that starts with
# the picture on the page.
PROBE = """
(() => {
  let drawn = false;
  let decoded = false;
  for (const name of ["putImageData", "drawImage"]) {
    const original = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function (...args) {
      drawn = true;
      return original.apply(this, args);
    };
  }
  document.addEventListener("load", e => {
    if (e.target.tagName === "IMG") e.target.decode().then(() => { decoded = true; });
  }, true);
  const shown = () => {
    if (decoded) return true;
    if (!drawn) return false;
    const form = document.querySelector(".tolvarn-form");
    return form === null || !form.hidden;
  };
  const frame = t => {
    if (shown()) { window.firstPixels = t; return; }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();
"""

PAGES = {"viewer": "index.html", "img": "img.html", "canvas": "canvas.html"}


def make_folder(work, page, side, name="maps"):
    folder = os.path.join(work, f"{name}-{side}")
    fixtures.write_maps(folder, level0=side, others=16)
    for name in PAGE_FILES:
        shutil.copy(os.path.join(page, name), folder)
    with open(os.path.join(folder, "img.html"), "w") as f:
        f.write(IMG_PAGE)
    with open(os.path.join(folder, "canvas.html"), "w") as f:
        f.write(CANVAS_PAGE)
    return folder


def first_pixels(browser, url):
    browser.navigate("about:blank")
    browser.navigate(url)
    return wait_until(lambda: browser.evaluate("window.firstPixels"), 60,
                      f"the first pixels of {url}", interval=0.01)


def descendants(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        if parent == pid:
            found.append(int(entry))
            found.extend(descendants(int(entry)))
    return found


def renderer_peak(browser):
    """The largest peak resident size (VmHWM) among the browser's renderer processes, bytes."""
    peak = 0
    for pid in descendants(browser.proc.pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"--type=renderer" not in f.read():
                    continue
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]) * 1024)
        except OSError:
            continue
    return peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the built page's folder")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--work", help="a folder for the maps (default: a temporary one)")
    parser.add_argument("--before", help="another build's page folder, run in the same rounds")
    args = parser.parse_args()
    missing = missing_tools()
    if missing:
        print(f"page_startup: {missing}")
        return 1
    work = args.work or tempfile.mkdtemp(prefix="tolvarn-page-bench-")
    servers = {side: PageServer(make_folder(work, os.path.abspath(args.page), side))
               for side in (16, 4096)}
    times = {(page, side): [] for page in PAGES for side in servers}
    # The other build's page, from folders of its own beside the same maps.
    before = {}
    if args.before:
        before = {side: PageServer(make_folder(work, os.path.abspath(args.before), side, "before"))
                  for side in servers}
        times.update({("before", side): [] for side in servers})

    def url(page, side):
        if page == "before":
            return before[side].url + PAGES["viewer"]
        return servers[side].url + PAGES[page]

    browser = Browser()
    try:
        browser.call("Network.enable")
        browser.call("Network.setCacheDisabled", cacheDisabled=True)
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
        browser.set_viewport(800, 600)
        for key in times:  # once each, unmeasured: the browser's own start-up
            first_pixels(browser, url(*key))
        rng = random.Random(2026)
        for _ in range(args.rounds):
            order = list(times)
            rng.shuffle(order)
            for page, side in order:
                times[(page, side)].append(first_pixels(browser, url(page, side)))
    finally:
        browser.close()
    medians = {key: statistics.median(values) for key, values in times.items()}
    print(f"navigation to first map pixels, medians of {args.rounds} shuffled rounds")
    for side in servers:
        viewer = medians[("viewer", side)]
        print(f"  {side}x{side}: viewer {viewer:.1f} ms, <img> {medians[('img', side)]:.1f} ms, "
              f"canvas {medians[('canvas', side)]:.1f} ms; viewer / <img> "
              f"{viewer / medians[('img', side)]:.2f}, viewer / canvas "
              f"{viewer / medians[('canvas', side)]:.2f}")
        if before:
            earlier = medians[("before", side)]
            print(f"    before {earlier:.1f} ms; before / <img> {earlier / medians[('img', side)]:.2f}, "
                  f"viewer / before {viewer / earlier:.2f}")
    peaks = {}
    for page in PAGES:
        browser = Browser()
        try:
            browser.set_viewport(800, 600)
            browser.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
            first_pixels(browser, servers[4096].url + PAGES[page])
            time.sleep(0.5)
            peaks[page] = renderer_peak(browser)
        finally:
            browser.close()
    print("peak resident memory of the page's renderer with the 4096x4096 level shown")
    for page in PAGES:
        print(f"  {page}: {peaks[page] / 2**20:.1f} MiB, {peaks[page] / peaks['img']:.2f} x the "
              f"<img> page's")
    for server in list(servers.values()) + list(before.values()):
        server.close()
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
