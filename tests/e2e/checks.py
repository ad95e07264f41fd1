"""What the end-to-end tests of every backend check with: the failure of a check, waits
with a deadline, RGB pictures (screenshots and BMP files) compared pixel for pixel, the
ways a test spoils the viewer's folder before a start-up, and a case's run and exit status.

The X session (xsession.py, for Qt and wine) and the browser (tests/web/browser.py) take
their screenshots each their own way; what they give is an Image."""

import os
import re
import time
import traceback

SKIP = 77  # the exit status of a case that cannot run here, which ctest counts as skipped


class Failure(Exception):
    """A check of an end-to-end test did not hold."""


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls predicate until it returns something true and returns that; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


class Image:
    """An RGB picture: a screenshot or a BMP file, rows from the top, 3 bytes a pixel."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows  # list of bytes objects, each width * 3 long

    def pixel(self, x, y):
        r, g, b = self.rows[y][3 * x:3 * x + 3]
        return (r << 16) | (g << 8) | b

    def region(self, x, y, width, height):
        return [bytes(self.rows[y + j][3 * x:3 * (x + width)]) for j in range(height)]

    def scaled(self, factor):
        """Each pixel as a factor-by-factor block."""
        rows = []
        for row in self.rows:
            wide = bytearray(len(row) * factor)
            for i in range(factor):
                for c in range(3):
                    wide[3 * i + c::3 * factor] = row[c::3]
            rows.extend([bytes(wide)] * factor)
        return Image(self.width * factor, self.height * factor, rows)

    @staticmethod
    def from_ppm(data):
        # Binary PPM: "P6", width, height, maximum, each followed by white space.
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not m or int(m.group(3)) != 255:
            raise Failure("the screenshot is not an 8-bit binary PPM")
        width, height = int(m.group(1)), int(m.group(2))
        start = m.end()
        stride = width * 3
        rows = [data[start + y * stride:start + (y + 1) * stride] for y in range(height)]
        return Image(width, height, rows)

    @staticmethod
    def from_bmp(path):
        """Reads an uncompressed 24-bit BMP, as the demo-map tool and the tests write them."""
        with open(path, "rb") as f:
            data = f.read()
        if data[:2] != b"BM":
            raise Failure(f"{path} is not a BMP file")
        offset = int.from_bytes(data[10:14], "little")
        width = int.from_bytes(data[18:22], "little", signed=True)
        height = int.from_bytes(data[22:26], "little", signed=True)
        bits = int.from_bytes(data[28:30], "little")
        if bits != 24 or width <= 0 or height == 0:
            raise Failure(f"{path}: only bottom-up or top-down 24-bit pictures are read here")
        stride = (width * 3 + 3) // 4 * 4
        rows = []
        for y in range(abs(height)):
            stored = abs(height) - 1 - y if height > 0 else y
            bgr = data[offset + stored * stride:offset + stored * stride + width * 3]
            rgb = bytearray(width * 3)
            rgb[0::3] = bgr[2::3]
            rgb[1::3] = bgr[1::3]
            rgb[2::3] = bgr[0::3]
            rows.append(bytes(rgb))
        return Image(width, abs(height), rows)


def first_difference(actual_rows, expected_rows):
    """(x, y, actual, expected) of the first pixel that differs, or None."""
    for y, (a, e) in enumerate(zip(actual_rows, expected_rows)):
        if a != e:
            for x in range(0, min(len(a), len(e)), 3):
                if a[x:x + 3] != e[x:x + 3]:
                    return (x // 3, y, a[x:x + 3].hex(), e[x:x + 3].hex())
            return (min(len(a), len(e)) // 3, y, "length", "length")
    if len(actual_rows) != len(expected_rows):
        return (0, min(len(actual_rows), len(expected_rows)), "rows", "rows")
    return None


# How a start-up failure's test spoils the viewer's folder: each a function of the folder.

def write(name, data):
    """The file `name` holding `data`, in place of the one there."""
    def prepare(folder):
        path = os.path.join(folder, name)
        if os.path.lexists(path):
            os.remove(path)
        with open(path, "wb") as f:
            f.write(data)
    return prepare


def remove(name):
    return lambda folder: os.remove(os.path.join(folder, name))


def make_folder(name):
    """A folder of that name in place of the file."""
    def prepare(folder):
        os.remove(os.path.join(folder, name))
        os.mkdir(os.path.join(folder, name))
    return prepare


def skip(reason):
    print(f"SKIP: {reason}")
    return SKIP


def run_case(name, case, ctx):
    """Runs one case: its own exit status (0 when it returns none), 1 when a check fails or
    anything else goes wrong, saying what."""
    try:
        return case(ctx) or 0
    except Failure as e:
        print(f"FAIL {name}: {e}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
