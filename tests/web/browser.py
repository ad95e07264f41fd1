"""A headless Chromium driven over its DevTools protocol, and a static web server on
127.0.0.1 that serves one folder: what the browser tests and benchmarks of the page use.
Their checks are those of every backend's end-to-end tests (tests/e2e/checks.py).

Needs Debian's chromium and python3-websocket (the system interpreter's module)."""

import base64
import functools
import http.server
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import sys
import threading
import urllib.request
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from checks import Failure, Image, wait_until  # noqa: E402

try:
    import websocket
except ImportError:  # the callers skip, saying so
    websocket = None

CHROMIUM_FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--hide-scrollbars", "--mute-audio"]


def missing_tools():
    """What the browser tests need and this machine lacks, as a sentence; None when none."""
    missing = []
    if shutil.which("chromium") is None:
        missing.append("chromium")
    if websocket is None:
        missing.append("python3-websocket")
    return " and ".join(missing) + " missing" if missing else None


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the folder. A name listed in the server's `statuses` gets that status instead,
    or, for a status given as a word, a broken answer: "drop" closes the connection without
    one, "cut" announces 1000 bytes and sends 10, "huge" announces 3 GB and sends 10."""

    def do_GET(self):
        self.server.requests.append(self.path)
        name = self.path.split("?", 1)[0].lstrip("/")
        status = self.server.statuses.get(name)
        if status == "drop":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if status in ("cut", "huge"):
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", "1000" if status == "cut" else "3000000000")
            self.end_headers()
            self.wfile.write(b"BM" + b"\0" * 8)
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if status is not None:
            body = f"{status} {http.HTTPStatus(status).phrase}".encode()
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


class PageServer:
    """A static server of `folder` on a free port of 127.0.0.1, in a thread of its own;
    `handler` a subclass of PageHandler that answers more than reads."""

    def __init__(self, folder, statuses=None, handler=None):
        handler = functools.partial(handler or PageHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.httpd.statuses = dict(statuses or {})
        self.httpd.requests = []
        self.httpd.daemon_threads = True
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    @property
    def requests(self):
        return list(self.httpd.requests)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One headless Chromium with a fresh profile, and a DevTools session on its page."""

    def __init__(self, width=800, height=600):
        self.profile = tempfile.mkdtemp(prefix="tolvarn-chromium-")
        args = ["chromium", *CHROMIUM_FLAGS, f"--user-data-dir={self.profile}",
                "--remote-debugging-port=0", f"--window-size={width},{height}"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        args.append("about:blank")
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT,
                                     start_new_session=True)
        self.next_id = 0
        self.events = []
        self.ws = None
        try:
            port_file = os.path.join(self.profile, "DevToolsActivePort")
            wait_until(lambda: os.path.exists(port_file) and open(port_file).read().strip(),
                       30, "Chromium's DevTools port")
            port = int(open(port_file).read().split()[0])
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as answer:
                targets = json.load(answer)
            page = next(t for t in targets if t["type"] == "page")
            self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                                  suppress_origin=True)
            for domain in ("Page", "Runtime", "Accessibility", "DOM"):
                self.call(f"{domain}.enable")
        except BaseException:
            self.close()
            raise

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message["result"]
            if "method" in message:
                self.events.append(message)

    def pump(self):
        """Takes the events that have arrived without waiting for one."""
        self.ws.settimeout(0.001)
        try:
            while True:
                message = json.loads(self.ws.recv())
                if "method" in message:
                    self.events.append(message)
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.ws.settimeout(60)

    def console_errors(self):
        """The texts the page has written with console.error, in order."""
        self.pump()
        texts = []
        for event in self.events:
            if event["method"] == "Runtime.consoleAPICalled" and \
                    event["params"]["type"] == "error":
                texts.append(" ".join(str(a.get("value", a.get("description", "")))
                                      for a in event["params"]["args"]))
        return texts

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise Failure(f"{expression!r} threw: {result['exceptionDetails']}")
        return result["result"].get("value")

    def set_viewport(self, width, height, scale=1):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=False)

    def navigate(self, url):
        self.events.clear()
        self.call("Page.navigate", url=url)

    def screenshot(self):
        """The page as an RGB Image, in device pixels."""
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return png_image(base64.b64decode(data))

    def mouse(self, kind, x, y, button="none", buttons=0, modifiers=0, delta=(0, 0),
              click_count=0):
        params = dict(type=kind, x=x, y=y, button=button, buttons=buttons,
                      modifiers=modifiers, clickCount=click_count)
        if kind == "mouseWheel":
            params.update(deltaX=delta[0], deltaY=delta[1])
        self.call("Input.dispatchMouseEvent", **params)

    def click(self, x, y, modifiers=0):
        self.mouse("mousePressed", x, y, "left", 1, modifiers, click_count=1)
        self.mouse("mouseReleased", x, y, "left", 0, modifiers, click_count=1)

    def key(self, key, code=None, key_code=0, modifiers=0, commands=()):
        """A press and release of one key. Chromium runs a key's editing command (Ctrl+C:
        copy) only when the event names it, as its own key handling does for a real key."""
        params = dict(key=key, code=code or key, windowsVirtualKeyCode=key_code,
                      modifiers=modifiers)
        self.call("Input.dispatchKeyEvent", type="rawKeyDown", commands=list(commands), **params)
        text = "\r" if key == "Enter" else key if len(key) == 1 and not modifiers & 3 else None
        if text is not None:
            self.call("Input.dispatchKeyEvent", type="char", text=text, **params)
        self.call("Input.dispatchKeyEvent", type="keyUp", **params)

    def ax_nodes(self):
        """The page's accessibility tree as a list of (role, name, properties) tuples."""
        nodes = self.call("Accessibility.getFullAXTree")["nodes"]
        result = []
        for node in nodes:
            if node.get("ignored"):
                continue
            role = node.get("role", {}).get("value", "")
            name = node.get("name", {}).get("value", "")
            props = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
            value = node.get("value", {}).get("value")
            if value is not None:
                props["value"] = value
            result.append((role, name, props))
        return result

    def close(self):
        if self.ws is not None:
            try:
                self.ws.close()
            except Exception:
                pass
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, 15)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, 9)
                self.proc.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def png_image(data):
    """Decodes an 8-bit RGB or RGBA PNG without interlace, as Chromium writes screenshots."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("not a PNG file")
    pos = 8
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace:
        raise Failure(f"PNG of depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        previous = line
        if channels == 4:
            rgb = bytearray(width * 3)
            rgb[0::3] = line[0::4]
            rgb[1::3] = line[1::4]
            rgb[2::3] = line[2::4]
            rows.append(bytes(rgb))
        else:
            rows.append(bytes(line))
    return Image(width, height, rows)

