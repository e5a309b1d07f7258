#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times VOK's main window from outside, as a user sees it: on a real X server (Xvfb), each
tree on a display of its own, whose framebuffer this script reads straight from the file
Xvfb keeps it in (-fbdir), so that watching costs the server nothing.

  paint:   from the start of `vok` to the first frame with the list's rows
  refresh: the window open and minimised as a window manager does it (unmapped, WM_STATE
           Iconic), a drop run of one file, the window restored (mapped, WM_STATE Normal: it
           refreshes its list when it comes back); from the end of the drop to the first frame
           that shows the new file

"The first frame with rows" is the first frame that looks as the window finally looks: the
screen is polled until it has stood still for a while, and the time is that of the first poll
that saw its last look. A last look without the list's rows, or a refresh that did not change
what the window shows, makes the figure unusable. The trees take turns, run by run, so that a
load that comes and goes falls on all alike.

Usage: window.py paint|refresh RUNS WARMUP VOK TREE JSON [TREE JSON ...]
A tree is as bench/lib/prepare.sh makes it (home, config, run, data, src, bin); refresh drops
and recovers TREE/src/e0 (a name that sorts before every f1..fN), which must not be there yet.
Writes each tree's times as hyperfine's --export-json does; prints one median a tree.
"""

import ctypes
import json
import mmap
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

POLL_SECONDS = 0.0005
SETTLE_SECONDS = 1.0  # a look that stands this long is the last
MINIMISED_SECONDS = 0.2  # for the window to hear that it was minimised
LIMIT_SECONDS = 120.0
SCREEN = "640x480x24"


def now():
    return time.monotonic()


class Framebuffer:
    """The pixels of an Xvfb screen, from the XWD file Xvfb keeps them in."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.map = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        header = struct.unpack(">25I", self.map[:100])
        header_size, width, height, bits, bytes_per_line, colours = (
            header[0], header[4], header[5], header[11], header[12], header[19])
        if bits != 32:
            raise RuntimeError(f"a framebuffer of {bits} bits a pixel")
        self.width, self.height, self.stride = width, height, bytes_per_line
        self.start = header_size + colours * 12
        self.end = self.start + bytes_per_line * height

    def frame(self):
        return self.map[self.start:self.end]

    def has_rows(self, frame):
        """True when some list on screen shows text: scanlines mostly white (a list's ground)
        with dark pixels in them (its rows' letters)."""
        pixels = memoryview(frame).cast("I")
        per_line = self.stride // 4
        lines = 0
        for y in range(self.height):
            line = pixels[y * per_line:y * per_line + self.width]
            white = dark = 0
            for p in line:
                p &= 0xFFFFFF
                if p == 0xFFFFFF:
                    white += 1
                elif (p >> 16) < 0x80 and ((p >> 8) & 0xFF) < 0x80 and (p & 0xFF) < 0x80 and p != 0:
                    dark += 1
            if white >= self.width // 5 and dark >= 3:
                lines += 1
        return lines >= 20


def watch(screen, since):
    """Polls the screen until it has stood still; returns the time from since to the first
    poll that saw its last look, and that look."""
    seen = [(now(), screen.frame())]
    changed = seen[0][0]
    while True:
        time.sleep(POLL_SECONDS)
        at = now()
        frame = screen.frame()
        if frame != seen[-1][1]:
            seen.append((at, frame))
            changed = at
        elif at - changed >= SETTLE_SECONDS:
            break
        if at - since > LIMIT_SECONDS:
            raise RuntimeError(f"the window did not settle within {LIMIT_SECONDS:g} s")
    last = seen[-1][1]
    first = next(t for t, f in seen if f == last)
    return max(first - since, 0.0), last


class Display:
    """An Xvfb server of its own, its framebuffer and an Xlib connection to it."""

    def __init__(self):
        self.fbdir = tempfile.mkdtemp(prefix="vok-bench-fb-")
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-fbdir", self.fbdir,
             "-nocursor", "-br", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            part = os.read(read, 16)
            if not part:
                raise RuntimeError("Xvfb did not start")
            number += part
        os.close(read)
        self.name = ":" + number.decode().strip()
        self.screen = Framebuffer(os.path.join(self.fbdir, "Xvfb_screen0"))
        self.x = Xlib(self.name)

    def close(self):
        self.x.close()
        self.server.terminate()
        self.server.wait()
        for name in os.listdir(self.fbdir):
            os.unlink(os.path.join(self.fbdir, name))
        os.rmdir(self.fbdir)


class Xlib:
    """The few Xlib calls that minimise and restore a top-level window as a window manager does."""

    def __init__(self, display):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        x.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = None
        for _ in range(200):
            self.display = x.XOpenDisplay(display.encode())
            if self.display:
                break
            time.sleep(0.01)
        if not self.display:
            raise RuntimeError(f"cannot open the display {display}")
        self.wm_state = x.XInternAtom(self.display, b"WM_STATE", 0)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def main_window(self):
        """The top-level window whose title begins with VOK."""
        x, root = self.x, self.x.XDefaultRootWindow(self.display)
        root_out, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x.XQueryTree(self.display, root, ctypes.byref(root_out), ctypes.byref(parent), ctypes.byref(children),
                            ctypes.byref(count)):
            return None
        found = None
        for i in range(count.value):
            name = ctypes.c_char_p()
            if x.XFetchName(self.display, children[i], ctypes.byref(name)) and name.value:
                if name.value.startswith(b"VOK"):
                    found = children[i]
                x.XFree(name)
        if children:
            x.XFree(children)
        return found

    def set_state(self, window, state):
        data = (ctypes.c_ulong * 2)(state, 0)
        self.x.XChangeProperty(self.display, window, self.wm_state, self.wm_state, 32, 0, data, 2)

    # The window reads WM_STATE when it hears that it changed, not as it was then: it must have
    # seen the window minimised before it is restored.
    def minimise(self, window):
        self.x.XUnmapWindow(self.display, window)
        self.set_state(window, 3)  # IconicState
        self.x.XSync(self.display, 0)
        time.sleep(MINIMISED_SECONDS)

    def restore(self, window):
        self.x.XMapWindow(self.display, window)
        self.set_state(window, 1)  # NormalState
        self.x.XSync(self.display, 0)


def environment(tree, display=None):
    env = dict(os.environ, HOME=f"{tree}/home", XDG_CONFIG_HOME=f"{tree}/config", XDG_RUNTIME_DIR=f"{tree}/run",
               XDG_DATA_HOME=f"{tree}/data")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    if display is not None:
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
    return env


def blank(screen):
    """Waits until the screen is the bare black root, as before a window run."""
    limit = now() + 10
    while any(screen.frame()):
        if now() > limit:
            raise RuntimeError("the screen did not clear")
        time.sleep(0.01)


class Tree:
    def __init__(self, vok, path, json_path):
        self.vok, self.path, self.json = vok, path, json_path
        self.display = Display()
        self.window = None
        self.times = []

    def start_window(self):
        blank(self.display.screen)
        started = now()
        self.window = subprocess.Popen([self.vok], env=environment(self.path, self.display.name),
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        took, last = watch(self.display.screen, started)
        if self.window.poll() is not None:
            raise RuntimeError(f"the window run ended with status {self.window.returncode}")
        if not self.display.screen.has_rows(last):
            raise RuntimeError("the window settled without the list's rows")
        return took, last

    def stop_window(self):
        if self.window is not None:
            self.window.terminate()
            self.window.wait()
            self.window = None

    def paint(self):
        took, _ = self.start_window()
        self.stop_window()
        return took

    def vok_run(self, *arguments):
        subprocess.run([self.vok, *arguments], env=environment(self.path), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def restore(self, window):
        """Restored, and left to settle: the time to its last look, and that look."""
        started = now()
        self.display.x.restore(window)
        return watch(self.display.screen, started)

    def refresh(self):
        if self.window is None:
            self.start_window()
        window = self.display.x.main_window()
        if window is None:
            raise RuntimeError("no window titled VOK on the display")
        new = f"{self.path}/src/e0"
        x = self.display.x
        x.minimise(window)
        _, before = self.restore(window)
        open(new, "w").close()
        x.minimise(window)
        self.vok_run(new)
        took, after = self.restore(window)
        self.vok_run("--recover", new)
        if after == before:
            raise RuntimeError("the refreshed window showed nothing new")
        return took

    def close(self):
        self.stop_window()
        self.display.close()

    def write(self, label):
        with open(self.json, "w") as f:
            json.dump({"results": [{"command": label, "median": statistics.median(self.times),
                                    "times": self.times}]}, f)


def main(argv):
    if len(argv) < 7 or len(argv) % 2 == 0 or argv[1] not in ("paint", "refresh"):
        sys.stderr.write(__doc__)
        return 2
    mode, runs, warmup, vok = argv[1], int(argv[2]), int(argv[3]), argv[4]
    trees = []
    try:
        for i in range(5, len(argv), 2):
            trees.append(Tree(vok, argv[i], argv[i + 1]))
        for run in range(warmup + runs):
            for tree in trees:
                took = tree.paint() if mode == "paint" else tree.refresh()
                if run >= warmup:
                    tree.times.append(took)
        for tree in trees:
            tree.write(f"{mode} {tree.path}")
            print(f"{tree.path}: {statistics.median(tree.times) * 1000:.1f} ms")
    except (RuntimeError, OSError, subprocess.CalledProcessError) as error:
        print(f"window.py: {error}", file=sys.stderr)
        return 1
    finally:
        for tree in trees:
            tree.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
