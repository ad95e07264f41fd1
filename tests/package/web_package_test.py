#!/usr/bin/env python3
"""The web page's zip: cpack's ZIP of a web build holds the page, its script and module, the
README and the licence at its top, and unpacked beside maps on a web server it is the viewer.

    web_package_test.py BUILD_DIR VERSION TESTS_DIR
"""

import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, sys.argv[3])
from browser import Browser, PageServer, missing_tools  # noqa: E402
from checks import Failure, wait_until  # noqa: E402
import fixtures  # noqa: E402

EXPECTED = {"index.html", "tolvarn-viewer.js", "tolvarn-viewer.wasm", "README.md", "LICENSE"}


def main():
    build, version = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="tolvarn-web-package-") as work:
        subprocess.run(["cpack", "-G", "ZIP", "-B", work], cwd=build, check=True,
                       stdout=subprocess.DEVNULL)
        path = os.path.join(work, f"tolvarn-viewer-{version}-web.zip")
        if not os.path.exists(path):
            print(f"FAIL: cpack wrote {sorted(os.listdir(work))}, not {os.path.basename(path)}")
            return 1
        with zipfile.ZipFile(path) as archive:
            names = set(archive.namelist())
            if names != EXPECTED:
                print(f"FAIL: the zip holds {sorted(names)}, not {sorted(EXPECTED)}")
                return 1
            served = os.path.join(work, "served")
            archive.extractall(served)
        missing = missing_tools()
        if missing:
            print(f"SKIP: the unpacked page is not opened: {missing}")
            return 77
        fixtures.write_maps(served, level0=16, others=16)
        server = PageServer(served)
        browser = Browser()
        try:
            browser.navigate(server.url)
            try:
                wait_until(lambda: browser.evaluate(
                    "!!document.querySelector('.tolvarn-form:not([hidden])')"), 30,
                    "the viewer's window")
            except Failure as e:
                print(f"FAIL: the unpacked page: {e}; console: {browser.console_errors()}")
                return 1
            title = browser.evaluate("document.title")
            if not title.startswith("Tolvarn teleport location tool ("):
                print(f"FAIL: the unpacked page is titled {title!r}")
                return 1
        finally:
            browser.close()
            server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
