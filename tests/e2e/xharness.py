# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""A private X display for driving the built program: Xvfb with openbox and
a session bus of its own, screen capture through libxcb, pointer and keys
through xdotool, the pixel helpers the real-window tests and the start-up
benchmark share, and what every test script does around its checks
(failing, logging, launching, skipping, reporting).

Only the Python standard library is used; the X tools come from the
install script's test group (xvfb, openbox, xdotool, x11-utils, and
dbus-daemon for the bus).
"""

import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)


def die_with_parent():
    """preexec_fn: the child gets SIGTERM if this process dies, so not even a
    SIGKILL of the driver leaves an X server behind."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def exit_on_signals():
    """Turns SIGTERM (ctest's timeout), SIGINT and SIGHUP into SystemExit, so
    the X server and the window manager are stopped on every way out."""
    def stop(signum, _frame):
        raise SystemExit(128 + signum)

    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, stop)


class HarnessError(Exception):
    pass


# --- Test scripts -------------------------------------------------------------

SKIPPED = 77  # the exit code ctest counts as a skipped test
X_TOOLS = ("openbox", "xdotool", "xprop", "xwininfo", "dbus-daemon")


class Failure(Exception):
    """A check of the program under test did not hold."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(message):
    print(message, flush=True)


def launch(argv, env, log_path):
    """Starts a program with stdout and stderr in log_path; it dies with
    this process."""
    with open(log_path, "wb") as out:
        return subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, preexec_fn=die_with_parent)


def x_unavailable():
    """None when Xvfb and the X tools are installed; otherwise says what is
    missing and returns the exit code: skipped without Xvfb, failed without
    the tools that come with it."""
    if not shutil.which("Xvfb"):
        print("SKIP: Xvfb is not installed (bash scripts/install-deps.sh test)")
        return SKIPPED
    missing = [t for t in X_TOOLS if not shutil.which(t)]
    if missing:
        print(f"FAIL: missing tools {missing} (bash scripts/install-deps.sh test)")
        return 1
    return None


def print_log_tails(folder, lines=15):
    """Prints the end of each log under folder: a failed run's artifacts may
    not outlive the machine it ran on, its output does."""
    for root, _, files in os.walk(folder):
        for name in sorted(f for f in files if f.endswith(".log")):
            path = os.path.join(root, name)
            with open(path, errors="replace") as f:
                tail = f.read().splitlines()[-lines:]
            if tail:
                print(f"--- {os.path.relpath(path, folder)} (last {len(tail)} lines)")
                print("\n".join(tail), flush=True)


def run_test(artifacts, body):
    """Empties the folder artifacts, runs body() and returns the script's
    exit code, saying on the way out whether it passed and where its
    screenshots and logs are."""
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    try:
        body()
    except (Failure, HarnessError) as e:
        print(f"FAIL: {e}\nscreenshots and logs: {artifacts}", flush=True)
        print_log_tails(artifacts)
        return 1
    log(f"PASS; screenshots in {artifacts}")
    return 0


def x_script(argv, usage, body, missing=None):
    """The main() of a real-window script run as SCRIPT PROGRAM ARTIFACTS:
    checks the arguments, skips where Xvfb or its tools are missing, or where
    missing() returns a reason, and runs body(program, artifacts) through
    run_test()."""
    if len(argv) != 3:
        print(usage, file=sys.stderr)
        return 2
    program, artifacts = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    unavailable = x_unavailable()
    if unavailable is not None:
        return unavailable
    reason = missing() if missing else None
    if reason:
        print(f"SKIP: {reason}")
        return SKIPPED
    return run_test(artifacts, lambda: body(program, artifacts))


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    """Polls predicate until it returns something true; raises on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def stop_process(proc, grace=5.0):
    """Ends a child we started: SIGTERM, then SIGKILL after the grace time."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(grace)


# --- Screen capture -------------------------------------------------------


class _Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


class _ScreenIterator(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]


class _GetImageReply(ctypes.Structure):
    _fields_ = [
        ("response_type", ctypes.c_uint8),
        ("depth", ctypes.c_uint8),
        ("sequence", ctypes.c_uint16),
        ("length", ctypes.c_uint32),
        ("visual", ctypes.c_uint32),
        ("pad", ctypes.c_uint8 * 20),
    ]


_xcb = None


def _load_xcb():
    global _xcb
    if _xcb is None:
        lib = ctypes.CDLL(ctypes.util.find_library("xcb") or "libxcb.so.1")
        lib.xcb_connect.restype = ctypes.c_void_p
        lib.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        lib.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
        lib.xcb_disconnect.argtypes = [ctypes.c_void_p]
        lib.xcb_get_setup.restype = ctypes.c_void_p
        lib.xcb_get_setup.argtypes = [ctypes.c_void_p]
        lib.xcb_setup_roots_iterator.restype = _ScreenIterator
        lib.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
        lib.xcb_get_image.restype = _Cookie
        lib.xcb_get_image.argtypes = [
            ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16,
            ctypes.c_int16, ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32]
        lib.xcb_get_image_reply.restype = ctypes.POINTER(_GetImageReply)
        lib.xcb_get_image_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
        lib.xcb_get_image_data.restype = ctypes.c_void_p
        lib.xcb_get_image_data.argtypes = [ctypes.POINTER(_GetImageReply)]
        lib.xcb_get_image_data_length.argtypes = [ctypes.POINTER(_GetImageReply)]
        lib.xcb_generate_id.restype = ctypes.c_uint32
        lib.xcb_generate_id.argtypes = [ctypes.c_void_p]
        lib.xcb_create_window.restype = _Cookie
        lib.xcb_create_window.argtypes = [
            ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_int16,
            ctypes.c_int16, ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint16,
            ctypes.c_uint32, ctypes.c_uint32, ctypes.c_void_p]
        lib.xcb_map_window.restype = _Cookie
        lib.xcb_map_window.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
        lib.xcb_destroy_window.restype = _Cookie
        lib.xcb_destroy_window.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
        lib.xcb_flush.argtypes = [ctypes.c_void_p]
        _libc.free.argtypes = [ctypes.c_void_p]
        _xcb = lib
    return _xcb


class Image:
    """A captured rectangle of the screen, 32 bits a pixel as the server sends
    a depth-24 ZPixmap on a little-endian machine: B, G, R, unused."""

    def __init__(self, x, y, width, height, data):
        self.x, self.y, self.width, self.height = x, y, width, height
        self.data = data

    def rgb(self, x, y):
        """Pixel at (x, y) relative to this image."""
        i = (y * self.width + x) * 4
        d = self.data
        return d[i + 2], d[i + 1], d[i]

    def row(self, y, x0=0, x1=None):
        """RGB tuples of one row, x0 <= x < x1."""
        x1 = self.width if x1 is None else x1
        i = (y * self.width + x0) * 4
        d = self.data[i:i + (x1 - x0) * 4]
        return list(zip(d[2::4], d[1::4], d[0::4]))

    def crop(self, x, y, width, height):
        """Sub-image; x, y relative to this image."""
        rows = [self.data[((y + r) * self.width + x) * 4:((y + r) * self.width + x + width) * 4]
                for r in range(height)]
        return Image(self.x + x, self.y + y, width, height, b"".join(rows))

    def save_png(self, path):
        raw = bytearray()
        stride = self.width * 4
        for r in range(self.height):
            line = self.data[r * stride:(r + 1) * stride]
            rgb = bytearray(self.width * 3)
            rgb[0::3] = line[2::4]
            rgb[1::3] = line[1::4]
            rgb[2::3] = line[0::4]
            raw += b"\x00" + rgb

        def chunk(tag, body):
            return (struct.pack(">I", len(body)) + tag + body
                    + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                    + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))


def load_png(path):
    """Reads an 8-bit, non-interlaced RGB or RGBA PNG (as the toolkit and the
    Wayland compositor's screenshooter write them) into an Image; alpha is
    dropped."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise HarnessError(f"{path} is not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if tag == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif tag == b"IDAT":
            idat.append(body)
        elif tag == b"IEND":
            break
    if header is None:
        raise HarnessError(f"{path} has no header")
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise HarnessError(f"{path}: unsupported PNG (depth {depth}, colour type {colour}, "
                           f"interlace {interlace})")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    previous = bytearray(stride)
    out = bytearray(width * height * 4)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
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
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        elif kind != 0:
            raise HarnessError(f"{path}: bad PNG filter {kind} in row {y}")
        row = y * width * 4
        out[row + 2:row + width * 4:4] = line[0::channels]
        out[row + 1:row + width * 4:4] = line[1::channels]
        out[row:row + width * 4:4] = line[2::channels]
        previous = line
    return Image(0, 0, width, height, bytes(out))


def find_image(haystack, needle):
    """(x, y) where needle appears pixel for pixel inside haystack, or None.
    Searches for needle's busiest row first, so plain rows do not match
    everywhere."""
    stride = needle.width * 4

    def changes(r):
        line = needle.data[r * stride:(r + 1) * stride]
        return sum(line[i:i + 4] != line[i + 4:i + 8] for i in range(0, stride - 4, 4))

    key = max(range(needle.height), key=changes)
    pattern = needle.data[key * stride:(key + 1) * stride]
    for y in range(key, haystack.height - needle.height + key + 1):
        row = haystack.data[y * haystack.width * 4:(y + 1) * haystack.width * 4]
        start = row.find(pattern)
        while start >= 0:
            x = start // 4
            if start % 4 == 0 and x + needle.width <= haystack.width and \
                    haystack.crop(x, y - key, needle.width, needle.height).data == needle.data:
                return x, y - key
            start = row.find(pattern, start + 1)
    return None


class Screen:
    """One xcb connection to a display, for fast captures of the root window."""

    def __init__(self, display):
        lib = _load_xcb()
        self._lib = lib
        self._conn = lib.xcb_connect(display.encode(), None)
        if not self._conn or lib.xcb_connection_has_error(self._conn):
            raise HarnessError(f"cannot connect to X display {display}")
        screen = lib.xcb_setup_roots_iterator(lib.xcb_get_setup(self._conn)).data
        # xcb_screen_t: root, default_colormap, white_pixel, black_pixel,
        # current_input_masks (5 x CARD32), then width and height (2 x CARD16).
        self.root = ctypes.c_uint32.from_address(screen).value
        self.width = ctypes.c_uint16.from_address(screen + 20).value
        self.height = ctypes.c_uint16.from_address(screen + 22).value

    def close(self):
        if self._conn:
            self._lib.xcb_disconnect(self._conn)
            self._conn = None

    def map_probe(self):
        """Maps a small plain window and returns its id."""
        window = self._lib.xcb_generate_id(self._conn)
        # depth and visual copied from the root, class InputOutput, no values
        self._lib.xcb_create_window(self._conn, 0, window, self.root, 0, 0, 16, 16, 0, 1, 0, 0,
                                    None)
        self._lib.xcb_map_window(self._conn, window)
        self._lib.xcb_flush(self._conn)
        return window

    def destroy(self, window):
        self._lib.xcb_destroy_window(self._conn, window)
        self._lib.xcb_flush(self._conn)

    def capture(self, x=0, y=0, width=None, height=None):
        width = self.width - x if width is None else width
        height = self.height - y if height is None else height
        lib = self._lib
        cookie = lib.xcb_get_image(self._conn, 2, self.root, x, y, width, height, 0xFFFFFFFF)
        reply = lib.xcb_get_image_reply(self._conn, cookie, None)
        if not reply:
            raise HarnessError(f"GetImage {width}x{height}+{x}+{y} failed")
        try:
            if reply.contents.depth != 24:
                raise HarnessError(f"unexpected screen depth {reply.contents.depth}")
            n = lib.xcb_get_image_data_length(reply)
            if n != width * height * 4:
                raise HarnessError(f"unexpected image size {n} for {width}x{height}")
            data = ctypes.string_at(lib.xcb_get_image_data(reply), n)
        finally:
            _libc.free(reply)
        return Image(x, y, width, height, data)


class Pointer:
    """Pointer input through XTEST on its own Xlib connection, synchronous:
    when a call returns, the server has taken the event. For timing from a
    click; xdotool would add a process start to every event."""

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeMotionEvent.argtypes = [
            ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [
            ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self._x11, self._xtst = x11, xtst
        self._dpy = x11.XOpenDisplay(display.encode())
        if not self._dpy:
            raise HarnessError(f"cannot open X display {display}")

    def close(self):
        if self._dpy:
            self._x11.XCloseDisplay(self._dpy)
            self._dpy = None

    def move(self, x, y):
        self._xtst.XTestFakeMotionEvent(self._dpy, -1, x, y, 0)
        self._x11.XSync(self._dpy, 0)

    def press(self):
        self._xtst.XTestFakeButtonEvent(self._dpy, 1, 1, 0)
        self._x11.XSync(self._dpy, 0)

    def release(self):
        self._xtst.XTestFakeButtonEvent(self._dpy, 1, 0, 0)
        self._x11.XSync(self._dpy, 0)


# --- The display ------------------------------------------------------------


def read_line_from(fd, deadline, what):
    """Reads one line a child writes to the pipe fd, up to deadline."""
    data = b""
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            raise HarnessError(f"timed out waiting for {what}")
        ready, _, _ = select.select([fd], [], [], min(left, 0.5))
        if ready:
            chunk = os.read(fd, 256)
            if not chunk:
                raise HarnessError(f"the pipe closed before {what}")
            data += chunk
    return data.decode().strip()


class SessionBus:
    """A private D-Bus session bus: dbus-daemon with the system's session
    configuration, so that services such as the accessibility bus are
    started on demand as on a desktop, listening on folder/bus. Programs
    under test then never meet whatever bus the runner has, or has not."""

    def __init__(self, folder, log_dir, env):
        self.folder, self.log_dir, self.base_env = folder, log_dir, env
        self.path = os.path.join(folder, "bus")
        self.proc = None
        self.address = None

    def start(self):
        daemon = shutil.which("dbus-daemon")
        if not daemon:
            raise HarnessError("dbus-daemon not found (bash scripts/install-deps.sh test)")
        read_end, write_end = os.pipe()
        try:
            with open(os.path.join(self.log_dir, "dbus.log"), "wb") as log:
                self.proc = subprocess.Popen(
                    [daemon, "--session", "--nofork", "--nopidfile",
                     f"--address=unix:path={self.path}",
                     f"--print-address={write_end}"],
                    pass_fds=(write_end,), env=self.base_env, stdin=subprocess.DEVNULL,
                    stdout=log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
            os.close(write_end)
            write_end = None
            self.address = read_line_from(read_end, time.monotonic() + 30,
                                          "dbus-daemon to name its address (see dbus.log)")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        return self

    def stop(self):
        stop_process(self.proc)
        self.proc = None


class XSession:
    """Xvfb on a display number it picks itself (-displayfd, so it never
    clashes with a running server), with openbox as window manager and a
    session bus of its own (SessionBus)."""

    def __init__(self, log_dir, width=1280, height=1024):
        self.log_dir = log_dir
        self.size = (width, height)
        self.display = None
        self.xvfb = None
        self.openbox = None
        self.bus = None
        self.screen = None
        self.tmp = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def env(self, **extra):
        """The environment for X clients on this display: the xcb platform
        explicitly (ctest may have chosen offscreen), no Wayland, this
        session's bus. A value of None in extra removes that variable."""
        env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY", "AT_SPI_BUS_ADDRESS"):
            env.pop(name, None)
        env["DISPLAY"] = self.display
        env["XDG_RUNTIME_DIR"] = self.tmp
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def start(self):
        self.tmp = tempfile.mkdtemp(prefix="fp-x-")
        os.chmod(self.tmp, 0o700)
        os.makedirs(self.log_dir, exist_ok=True)
        xvfb = shutil.which("Xvfb")
        if not xvfb:
            raise HarnessError("Xvfb not found")
        read_end, write_end = os.pipe()
        with open(os.path.join(self.log_dir, "xvfb.log"), "wb") as log:
            self.xvfb = subprocess.Popen(
                [xvfb, "-displayfd", str(write_end), "-screen", "0",
                 f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        os.close(write_end)
        try:
            number = b""
            deadline = time.monotonic() + 30
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or self.xvfb.poll() is not None:
                    raise HarnessError("Xvfb did not start (see xvfb.log)")
                ready, _, _ = select.select([read_end], [], [], min(left, 0.5))
                if ready:
                    chunk = os.read(read_end, 16)
                    if not chunk:
                        raise HarnessError("Xvfb exited before naming its display")
                    number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        # After the display: services the bus starts (the accessibility bus)
        # find it in the bus's environment. Their settings and caches go to
        # the session's folder, not the runner's home.
        self.bus = SessionBus(self.tmp, self.log_dir,
                              self.env(HOME=self.tmp, XDG_CONFIG_HOME=None, XDG_CACHE_HOME=None,
                                       XDG_DATA_HOME=None)).start()

        rc = os.path.join(HERE, "openbox-rc.xml")
        with open(os.path.join(self.log_dir, "openbox.log"), "wb") as log:
            self.openbox = subprocess.Popen(
                ["openbox", "--config-file", rc, "--sm-disable"],
                env=self.env(HOME=self.tmp, XDG_CONFIG_HOME=self.tmp),
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=die_with_parent)

        def wm_running():
            if self.openbox.poll() is not None:
                raise HarnessError("openbox exited (see openbox.log)")
            out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            return "window id #" in out

        wait_until(wm_running, 30, 0.1, "openbox to manage the screen")
        self.screen = Screen(self.display)
        # openbox names itself the window manager before its event loop
        # runs. A window mapped in between can have its map request read
        # into openbox's queue while openbox then sleeps on the connection,
        # and stay unmanaged until some other event arrives (seen on a fresh
        # machine: the window unmapped, both programs idle). So map a window
        # of our own, and wake openbox with a root property change until it
        # has managed it.
        probe = self.screen.map_probe()

        def managed():
            if self.openbox.poll() is not None:
                raise HarnessError("openbox exited (see openbox.log)")
            out = self.run(["xprop", "-id", str(probe), "WM_STATE"], check=False)
            if "window state" in out:
                return True
            self.wake_window_manager()
            return False

        wait_until(managed, 30, 0.1, "openbox to manage a first window")
        self.screen.destroy(probe)

    def wake_window_manager(self):
        """A root property change: an event openbox wakes for."""
        self.run(["xprop", "-root", "-f", "_FP_HARNESS_WAKE", "32c", "-set",
                  "_FP_HARNESS_WAKE", "1"], check=False)

    def stop(self):
        if self.screen:
            self.screen.close()
            self.screen = None
        stop_process(self.openbox)
        if self.bus:
            self.bus.stop()
            self.bus = None
        stop_process(self.xvfb)
        self.openbox = self.xvfb = None
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None

    def run(self, argv, check=True, timeout=20):
        """Runs an X tool on this display and returns its stdout."""
        try:
            done = subprocess.run(argv, env=self.env(), stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired as e:
            raise HarnessError(f"{argv[0]} hung for {timeout} s: {' '.join(argv)}") from e
        if check and done.returncode != 0:
            raise HarnessError(
                f"{' '.join(argv)} failed ({done.returncode}): {done.stderr.strip()}")
        return done.stdout

    # Pointer and keys go through XTEST, as a person's would.
    def move_pointer(self, x, y):
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y)])

    def click(self, x, y):
        self.move_pointer(x, y)
        self.run(["xdotool", "click", "1"])

    def park_pointer(self):
        """Moves the pointer to the screen's bottom-right corner, away from any
        window, so no hover highlight shows in a capture. A pointer parked
        already stays: a synchronous move onto itself waits for motion that
        never comes."""
        x, y = self.size[0] - 1, self.size[1] - 1
        if not self.run(["xdotool", "getmouselocation"]).startswith(f"x:{x} y:{y} "):
            self.move_pointer(x, y)

    def find_window(self, pid, title, timeout=60):
        """The visible top-level window of process pid with the given title."""
        def search():
            out = self.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                            "--name", f"^{re.escape(title)}$"], check=False)
            ids = out.split()
            return int(ids[0]) if ids else None
        try:
            return wait_until(search, timeout, 0.1, f'a visible window "{title}"')
        except HarnessError as e:
            raise HarnessError(f"{e}; {self.describe_windows(pid)}") from None

    def describe_windows(self, pid):
        """What process pid has on this display, for a failed search: whether
        it still runs, and each of its windows with its name and map state."""
        try:
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            state = "gone"
        parts = [f"process {pid} state {state}"]
        out = self.run(["xdotool", "search", "--all", "--pid", str(pid)], check=False)
        for wid in out.split()[:8]:
            info = self.run(["xwininfo", "-id", wid], check=False)
            m = re.search(r'xwininfo: Window id: \S+ (.*)', info)
            shown = re.search(r"Map State:\s+(\S+)", info)
            parts.append(f"window {wid} {m.group(1) if m else '?'} "
                         f"{shown.group(1) if shown else '?'}")
            if shown and shown.group(1) == "IsUnMapped":
                tree = self.run(["xwininfo", "-id", wid, "-tree"], check=False)
                parent = re.search(r"Parent window id: (\S+)", tree)
                props = self.run(["xprop", "-id", wid, "WM_STATE", "_NET_WM_STATE",
                                  "WM_HINTS", "_NET_WM_WINDOW_TYPE"], check=False)
                parts.append(f"parent {parent.group(1) if parent else '?'}, "
                             + "; ".join(line.strip() for line in props.splitlines()))
        if len(parts) == 1:
            parts.append("no windows")
        if self.openbox and self.openbox.poll() is not None:
            parts.append(f"openbox exited with {self.openbox.returncode}")
        if state != "gone":
            parts.append(self.where_stuck(pid))
        if self.openbox and self.openbox.poll() is None:
            parts.append("openbox: " + self.where_stuck(self.openbox.pid))
        return ", ".join(parts)

    def where_stuck(self, pid):
        """What a process that does not show its window is waiting in: each
        thread's kernel wait, and with gdb installed its stacks, saved as
        stacks-<pid>.txt beside the logs."""
        waits = []
        for tid in sorted(os.listdir(f"/proc/{pid}/task"), key=int)[:12]:
            try:
                with open(f"/proc/{pid}/task/{tid}/comm") as f:
                    name = f.read().strip()
                with open(f"/proc/{pid}/task/{tid}/wchan") as f:
                    wchan = f.read().strip() or "-"
            except OSError:
                continue
            waits.append(f"{name}:{wchan}")
        said = "threads waiting in " + " ".join(waits)
        gdb = shutil.which("gdb")
        if gdb:
            try:
                done = subprocess.run([gdb, "-batch", "-p", str(pid), "-ex", "thread apply all bt 30"],
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                      timeout=60)
                path = os.path.join(self.log_dir, f"stacks-{pid}.txt")
                with open(path, "w") as f:
                    f.write(done.stdout + done.stderr)
                blocks = done.stdout.split("\nThread ")
                first = next((b for b in blocks if b.startswith("1 ")), "")
                main = [line for line in first.splitlines() if line.startswith("#")][:12]
                said += "; main thread's stack: " + " | ".join(main)
            except (OSError, subprocess.TimeoutExpired):
                pass
        return said

    def client_rect(self, window):
        """(x, y, width, height) of a window's client area on the root."""
        out = self.run(["xwininfo", "-id", str(window)])

        def field(name):
            m = re.search(rf"{name}:\s+(-?\d+)", out)
            if not m:
                raise HarnessError(f"xwininfo gave no {name}")
            return int(m.group(1))

        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame openbox draws around it."""
        out = self.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return tuple(int(v) for v in m.groups()) if m else None

    def outer_rect(self, window, timeout=20):
        extents = wait_until(lambda: self.frame_extents(window), timeout, 0.1,
                             "openbox to frame the window")
        x, y, w, h = self.client_rect(window)
        left, right, top, bottom = extents
        return (x - left, y - top, w + left + right, h + top + bottom)

    def placed_rects(self, window, timeout=30):
        """(outer, client) rectangles of a window once the window manager has
        placed it: on a busy machine a window is mapped, and even framed, a
        moment before it is moved to its place, and a rectangle read then
        captures the wrong part of the screen, or off it."""
        seen = []

        def stable():
            before = (self.outer_rect(window), self.client_rect(window))
            time.sleep(0.2)
            after = (self.outer_rect(window), self.client_rect(window))
            if after == before and min(after[0][:2]) >= 0:
                return after
            seen[:] = [after]
            # openbox can sleep with the window's requests read into its
            # queue (see start()): wake it.
            self.wake_window_manager()
            return None

        try:
            return wait_until(stable, timeout, 0.1, "the window manager to place the window")
        except HarnessError as e:
            raise HarnessError(f"{e}; outer and client rectangles last {seen}") from None

    def focused(self, window, timeout=30):
        """Waits until window has the keyboard focus, so that keys typed next
        reach it: a dialog is mapped and drawn a moment before the window
        manager gives it the focus, and keys typed in between go to the
        window under it. Asks for the focus again while it waits."""
        def active():
            out = self.run(["xdotool", "getactivewindow"], check=False).strip()
            if out == str(window):
                return True
            self.run(["xdotool", "windowactivate", str(window)], check=False)
            return False

        wait_until(active, timeout, 0.2, f"window {window} to have the focus")

    def settled(self, rect, quiet=0.4, timeout=30):
        """Captures rect until it has not changed for `quiet` seconds."""
        last = self.screen.capture(*rect)
        since = time.monotonic()
        deadline = since + timeout
        while time.monotonic() - since < quiet:
            if time.monotonic() > deadline:
                raise HarnessError("the window never stopped changing")
            time.sleep(0.05)
            now = self.screen.capture(*rect)
            if now.data != last.data:
                last, since = now, time.monotonic()
        return last


# --- Accessibility --------------------------------------------------------------


def enable_accessibility(session):
    """Starts the session's accessibility bus and switches it on, as a desktop
    does for a screen reader."""
    session.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                 "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"])


def atspi_probe(session, *args):
    """Starts the atspi-probe helper (named by FP_ATSPI_PROBE) on the
    session's bus, with pipes to and from it."""
    helper = os.environ.get("FP_ATSPI_PROBE")
    if not helper or not os.access(helper, os.X_OK):
        raise HarnessError("FP_ATSPI_PROBE does not name the atspi-probe helper")
    return subprocess.Popen([helper, *args], env=session.env(HOME=session.tmp),
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, preexec_fn=die_with_parent)


def atspi_lines(session, *args):
    """What atspi-probe prints for a query (apps, tree APP), line by line."""
    p = atspi_probe(session, *args)
    try:
        out, err = p.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        stop_process(p)
        raise HarnessError(f"atspi-probe {' '.join(args)} hung") from None
    if p.returncode != 0:
        raise HarnessError(f"atspi-probe {' '.join(args)} failed ({p.returncode}): "
                           f"{err.strip()}")
    return out.splitlines()


# --- What the window shows ---------------------------------------------------


def differs(a, b, tolerance=6):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2])) > tolerance


def is_red(p):
    r, g, b = p
    return r >= 150 and g <= 110 and b <= 110 and r - max(g, b) >= 90


def red_pixels(image, rect):
    """Red pixels inside rect (x, y, w, h, relative to image), as a set."""
    x0, y0, w, h = rect
    found = set()
    for y in range(y0, y0 + h):
        for i, p in enumerate(image.row(y, x0, x0 + w)):
            if is_red(p):
                found.add((x0 + i, y))
    return found


def caption_spans(columns, count):
    """Splits the ascending columns that hold a menu bar's text into count
    captions: runs of columns separated by the count-1 widest gaps (the gaps
    between items are wider than any space inside a caption). Returns each
    caption's (x0, x1), left to right, and all gaps as (width, index),
    widest first."""
    runs = []
    for x in columns:
        if runs and x == runs[-1][1] + 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    gaps = sorted(((runs[i + 1][0] - runs[i][1], i) for i in range(len(runs) - 1)), reverse=True)
    if len(gaps) < count - 1:
        raise HarnessError(f"found {len(runs)} text runs in the menu bar, need {count} items")
    splits = sorted(i for _, i in gaps[:count - 1])
    spans, start = [], 0
    for i in splits + [len(runs) - 1]:
        spans.append((runs[start][0], runs[i][1]))
        start = i + 1
    return spans, gaps


def menu_items(image, count, bar_bottom, background):
    """Finds the captions of a menu bar that runs along the top of image, above
    row bar_bottom: the rows with text are the band of rows holding pixels
    unlike the background; along it, the captions are found by
    caption_spans(). Returns (x0, x1, y0, y1) per item, left to right,
    relative to image."""
    def ink(p):
        return sum(background) - sum(p) > 120

    rows = [y for y in range(bar_bottom)
            if any(ink(p) for p in image.row(y, 0, image.width))]
    if not rows:
        raise HarnessError("no menu captions found above the charts")
    # Keep the first contiguous band only (a bar's bottom line is not text).
    band = [rows[0]]
    for y in rows[1:]:
        if y != band[-1] + 1:
            break
        band.append(y)
    y0, y1 = band[0], band[-1]
    columns = [x for x in range(image.width)
               if any(ink(image.rgb(x, y)) for y in range(y0, y1 + 1))]
    spans, gaps = caption_spans(columns, count)
    if len(gaps) >= count:
        widest_inner, narrowest_outer = gaps[count - 1][0], gaps[count - 2][0]
        if narrowest_outer < 2 * widest_inner:
            raise HarnessError("menu captions are not clearly separated: gaps "
                               f"{[g for g, _ in gaps]}")
    return [(x0, x1, y0, y1) for x0, x1 in spans]
