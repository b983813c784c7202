"""A private desktop for driving the real program: its own X server (Xvfb on a free display), a
window manager (openbox, which minimises and keeps the taskbar's client list), its own D-Bus
session bus, runtime and home folders, and optionally a StatusNotifierItem host, so that the
program's tray icon speaks the protocol of today's panels, and the accessibility bus that screen
readers listen on. With wayland=True the display is a headless sway instead of Xvfb and openbox;
sway refuses to run as root, so a test run as root runs it, the bus and the program as nobody.
Everything started is ended by its process id when the desktop closes."""
import grp
import os
import pwd
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Quillbox 1.3"


class Failure(Exception):
    pass


class NotRun(Exception):
    """A case that cannot run here (it needs root, say): reported by name, never passed."""


def user_group(user):
    return grp.getgrgid(pwd.getpwnam(user).pw_gid).gr_name


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_for(predicate, what, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


class Desktop:
    def __init__(self, program, tray=False, wayland=False, accessibility=False, env=None,
                 framebuffer=False):
        self.program = program
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix="quillbox-desktop-")
        self.wayland = wayland
        self.framebuffer = framebuffer
        # Who runs the desktop's own processes: sway will not run as root.
        self.user = "nobody" if wayland and os.getuid() == 0 else None
        self.env = dict(os.environ)
        for name in ("SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY",
                     "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME",
                     "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
            self.env.pop(name, None)
        self.env.update(env or {})
        self.env["QT_QPA_PLATFORM"] = "wayland" if wayland else "xcb"
        runtime = self.path("runtime")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.home = self.path("home")
        os.mkdir(self.home)
        self.env["HOME"] = self.home
        if self.user:
            os.chmod(self.tmp, 0o755)
            for folder in (runtime, self.home):
                shutil.chown(folder, self.user, user_group(self.user))
        if accessibility:
            # Qt speaks to the accessibility bus only when asked, or when a screen reader runs.
            self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        try:
            if wayland:
                self._start_sway()
            else:
                self._start_x()
            self._start_bus()
            if accessibility:
                self._start_accessibility_bus()
            if tray:
                self._start_tray_host()
            if not wayland:
                self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def path(self, *parts):
        return os.path.join(self.tmp, *parts)

    def as_user(self, args):
        """args run as the desktop's user."""
        if not self.user:
            return args
        return ["setpriv", "--reuid=" + self.user, "--regid=" + user_group(self.user),
                "--clear-groups"] + args

    def spawn(self, args, cwd=None, **kwargs):
        proc = subprocess.Popen(self.as_user(args), cwd=cwd or self.tmp, env=self.env, **kwargs)
        self.procs.append(proc)
        return proc

    def _start_x(self):
        # The first display from 99 up that no X server holds, as xvfb-run -a picks it;
        # QUILLBOX_TEST_DISPLAY names the one display to use instead.
        wanted = os.environ.get("QUILLBOX_TEST_DISPLAY")
        numbers = [int(wanted)] if wanted else range(99, 200)
        for number in numbers:
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            # With framebuffer, the screen is also a file in the XWD format (see screenshot).
            fbdir = ["-fbdir", self.tmp] if self.framebuffer else []
            server = self.spawn(["Xvfb", ":%d" % number, "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"] + fbdir, stderr=subprocess.DEVNULL)
            self.env["DISPLAY"] = ":%d" % number
            deadline = time.monotonic() + 20
            while server.poll() is None and time.monotonic() < deadline:
                if subprocess.run(["xprop", "-root"], env=self.env,
                                  capture_output=True).returncode == 0:
                    return
                time.sleep(0.1)
            if server.poll() is None:
                break
        raise Failure("no X server could be started")

    def _start_sway(self):
        """A headless sway with no input devices, which focuses a window that asks with a valid
        activation token (as GNOME and KDE Plasma do; sway's own default marks it urgent)."""
        config = self.path("sway.conf")
        with open(config, "w") as f:
            f.write("focus_on_window_activation focus\n")
        os.chmod(config, 0o644)
        self.env.update({"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                         "WLR_RENDERER": "pixman"})
        log = open(self.path("sway.log"), "w")
        sway = self.spawn(["sway", "-c", config], stdout=log, stderr=subprocess.STDOUT)
        runtime = self.env["XDG_RUNTIME_DIR"]

        def ready():
            check(sway.poll() is None, "sway to keep running: " + open(log.name).read())
            names = os.listdir(runtime)
            sockets = [n for n in names if n.startswith("sway-ipc.")]
            displays = [n for n in names if n.startswith("wayland-") and "." not in n]
            return sockets and displays and (sockets[0], displays[0])

        socket, display = wait_for(ready, "sway to start")
        self.env["SWAYSOCK"] = os.path.join(runtime, socket)
        self.env["WAYLAND_DISPLAY"] = display
        self.env.pop("DISPLAY", None)

    def tree(self):
        """The compositor's window tree, as swaymsg reports it."""
        import json
        return json.loads(self.run(self.as_user(["swaymsg", "-t", "get_tree"])))

    def views(self):
        """Every window in the compositor's tree."""
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.tree())
        return found

    def _start_accessibility_bus(self):
        """The accessibility bus a screen reader listens on, announced on the session bus."""
        launcher = "/usr/libexec/at-spi-bus-launcher"
        check(os.path.exists(launcher), "%s; scripts/install-deps installs at-spi2-core" % launcher)
        self.spawn([launcher, "--launch-immediately"], stderr=subprocess.DEVNULL)

        def announced():
            out = self.run(self.as_user(["dbus-send", "--session", "--print-reply",
                                         "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus.NameHasOwner",
                                         "string:org.a11y.Bus"]))
            return "true" in out

        wait_for(announced, "the accessibility bus to start")

    def _start_bus(self):
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                          "--print-address=1"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
        ready, _, _ = select.select([bus.stdout], [], [], 20)
        check(ready, "the session bus to start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()

    def _start_tray_host(self):
        self.tray_items = self.path("tray-items")
        host = self.spawn(["/usr/bin/python3", os.path.join(HERE, "snwatcher.py"),
                           self.tray_items], stdout=subprocess.PIPE)
        ready, _, _ = select.select([host.stdout], [], [], 20)
        check(ready and host.stdout.readline().strip() == b"ready",
              "the StatusNotifierItem host to start")

    def _start_window_manager(self):
        # A window manager that lost a race with the X server's start-up is started again.
        for attempt in range(3):
            log = open(self.path("openbox-%d.log" % attempt), "w+")
            wm = self.spawn(["openbox", "--sm-disable"], stdout=log, stderr=subprocess.STDOUT)
            deadline = time.monotonic() + 20
            while wm.poll() is None and time.monotonic() < deadline:
                if "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]):
                    return
                time.sleep(0.1)
            if wm.poll() is None:
                wm.kill()
                wm.wait()
            log.seek(0)
            said = log.read()
        raise Failure("the window manager did not start: " + said)

    def run(self, args):
        done = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=30)
        return done.stdout

    def extra_display(self):
        """A second X server of this desktop's own, without a window manager: another seat."""
        for number in range(int(self.env["DISPLAY"][1:]) + 1, 300):
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            server = self.spawn(["Xvfb", ":%d" % number, "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
            env = dict(self.env, DISPLAY=":%d" % number)
            deadline = time.monotonic() + 20
            while server.poll() is None and time.monotonic() < deadline:
                if subprocess.run(["xprop", "-root"], env=env,
                                  capture_output=True).returncode == 0:
                    return ":%d" % number
                time.sleep(0.1)
            if server.poll() is None:
                break
        raise Failure("no second X server could be started")

    def quillbox(self, folder, user=None, env=None, wrap=None):
        """Starts the program with `folder` as its current directory, as root or as `user` (who
        gets a home and runtime folder of their own), with `env` added to the desktop's
        environment (a name given None is removed); its output goes to a file read by output().
        `wrap` is a command line the program's own is appended to."""
        log = open(self.path("quillbox-%d.log" % len(self.procs)), "w+")
        args = [self.program]
        changes = env or {}
        base = self.env
        env = None
        user = user or self.user
        if user:
            args = ["setpriv", "--reuid=" + user, "--regid=" + user_group(user),
                    "--clear-groups", self.user_copy()]
            env = dict(base)
            # The suppressions file may lie where that user cannot read it: the desktop's own
            # user gets a copy; another runs no tray and needs none.
            env.pop("LSAN_OPTIONS", None)
            if user == self.user and "LSAN_OPTIONS" in base:
                copy = self.path("lsan.supp")
                shutil.copy(os.path.join(HERE, "lsan.supp"), copy)
                os.chmod(copy, 0o644)
                env["LSAN_OPTIONS"] = "suppressions=" + copy
            for name in ("HOME", "XDG_RUNTIME_DIR"):
                if user == self.user:
                    continue  # the desktop's own
                folder_of_user = self.path("%s-%s" % (name.lower(), user))
                if not os.path.isdir(folder_of_user):
                    os.mkdir(folder_of_user, 0o700)
                    shutil.chown(folder_of_user, user, user_group(user))
                env[name] = folder_of_user
        env = dict(env or base)
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        if wrap:
            args = wrap + args
        proc = subprocess.Popen(args, cwd=folder, env=env, stdout=log,
                                stderr=subprocess.STDOUT)
        self.procs.append(proc)
        proc.log = log
        return proc

    def accessible(self, *args):
        """What atspi.py answers, run as the program's user with the desktop's buses."""
        import json
        script = os.path.join(HERE, "atspi.py")
        if self.user:
            copy = self.path("atspi.py")
            if not os.path.exists(copy):
                shutil.copy(script, copy)
                os.chmod(copy, 0o644)
            script = copy
        done = subprocess.run(self.as_user(["/usr/bin/python3", script] + list(args)),
                              env=self.env, capture_output=True, text=True, timeout=60,
                              cwd=self.tmp)
        check(done.returncode == 0, "atspi.py %s: %s" % (" ".join(args), done.stderr))
        return json.loads(done.stdout)

    def accessible_tree(self, app="Quillbox"):
        return self.accessible("tree", app) or []

    def find(self, role, name, app="Quillbox", timeout=20.0):
        """The path of the first accessible object with that role and name."""
        def found():
            return [o for o in self.accessible_tree(app)
                    if o["role"] == role and o["name"] == name]
        return wait_for(found, "a %s named %r" % (role, name), timeout)[0]

    def press(self, role, name, within=""):
        """Presses a control as a screen reader would; within: the path of its window."""
        def control():
            return [o for o in self.accessible_tree() if o["role"] == role and
                    o["name"] == name and o["path"].startswith(within)]
        target = wait_for(control, "a %s named %r" % (role, name))[0]
        self.accessible("do", "Quillbox", target["path"], "Press")

    def window_path(self, title):
        """The accessible path of the program's window with that title."""
        def window():
            return [o for o in self.accessible_tree() if "." not in o["path"] and
                    o["name"] == title]
        return wait_for(window, "a window named %r" % title)[0]["path"]

    def folder(self, name):
        """A new folder in the desktop's temporary folder that the program may write."""
        path = self.path(name)
        os.mkdir(path)
        if self.user:
            shutil.chown(path, self.user, user_group(self.user))
        return path

    def user_copy(self):
        """The program copied where any user may run it (the build folder may be private)."""
        copy = self.path("bin", "quillbox")
        if not os.path.exists(copy):
            os.chmod(self.tmp, 0o755)
            os.mkdir(self.path("bin"), 0o755)
            shutil.copy(self.program, copy)
            os.chmod(copy, 0o755)
        return copy

    @staticmethod
    def output(proc):
        proc.log.flush()
        proc.log.seek(0)
        return proc.log.read()

    def windows(self, proc, name=None):
        """The visible windows of a program, by X id."""
        args = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(proc.pid)]
        if name:
            args += ["--name", "^%s$" % name]
        else:
            args += ["--name", "."]
        return [int(w) for w in self.run(args).split()]

    def window(self, proc, name=TITLE, timeout=20.0):
        return wait_for(lambda: self.windows(proc, name), "a window named %r" % name,
                        timeout)[0]

    def geometry(self, window):
        """x, y, width and height of a window on the screen."""
        out = self.run(["xdotool", "getwindowgeometry", "--shell", str(window)])
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def screenshot(self, window):
        """The window's pixels as rows of (r, g, b), read from the X server's framebuffer file."""
        x, y, width, height = self.geometry(window)
        with open(self.path("Xvfb_screen0"), "rb") as f:
            screen = f.read()
        header = struct.unpack(">25I", screen[:100])
        header_size, bytes_per_line, ncolors = header[0], header[12], header[19]
        start = header_size + 12 * ncolors
        rows = []
        for row in range(y, y + height):
            line = start + row * bytes_per_line + x * 4
            pixels = screen[line:line + width * 4]
            rows.append([(pixels[i + 2], pixels[i + 1], pixels[i])
                         for i in range(0, len(pixels), 4)])
        return rows

    def client_list(self):
        """The windows a taskbar shows, as the window manager lists them."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST"])
        return [int(w, 16) for w in out.split("#", 1)[-1].replace(",", " ").split()
                if w.startswith("0x")]

    def wm_state(self, window):
        return self.run(["xprop", "-id", str(window), "WM_STATE"])

    def active_window(self):
        out = self.run(["xdotool", "getactivewindow"]).strip()
        return int(out) if out.isdigit() else None

    def minimise(self, window):
        self.run(["xdotool", "windowminimize", str(window)])

    def keys(self, window, *keys):
        self.run(["xdotool", "windowactivate", "--sync", str(window)])
        for key in keys:
            self.run(["xdotool", "key", "--clearmodifiers", key])
            time.sleep(0.15)

    def type(self, window, text):
        self.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.run(["xdotool", "type", "--delay", "20", text])

    def exited(self, proc, timeout=20.0):
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.kill(proc.pid, signal.SIGCONT)
                    proc.terminate()
                    proc.wait(5)
                except (subprocess.TimeoutExpired, ProcessLookupError):
                    proc.kill()
                    proc.wait()
        if not os.environ.get("QUILLBOX_TEST_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def main(cases):
    """Runs the case named by the first argument with the program named by the second."""
    if len(sys.argv) != 3 or sys.argv[1] not in cases:
        print("usage: %s {%s} PROGRAM" % (sys.argv[0], "|".join(cases)), file=sys.stderr)
        return 2
    for tool in ("Xvfb", "xdotool", "xprop", "openbox", "dbus-daemon", "dbus-send"):
        if not shutil.which(tool):
            print("FAIL: %s is missing; scripts/install-deps installs it" % tool)
            return 1
    try:
        cases[sys.argv[1]](os.path.abspath(sys.argv[2]))
    except Failure as failure:
        print("FAIL: %s: %s" % (sys.argv[1], failure))
        return 1
    except NotRun as reason:
        print("NOT RUN: %s: %s" % (sys.argv[1], reason))
        return 77
    print("PASS: %s" % sys.argv[1])
    return 0


class SessionManager:
    """A small XSMP session manager of our own (smserver, built beside the program) on a
    desktop: programs started after it join its session. It prints its clients' events as lines
    and takes commands (see smserver.cpp)."""

    def __init__(self, desktop):
        helper = os.environ.get("QUILLBOX_SMSERVER")
        check(helper and os.path.exists(helper),
              "the session manager helper (QUILLBOX_SMSERVER): %s" % helper)
        self.desktop = desktop
        self.proc = desktop.spawn([helper], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.lines = []
        self._pending = b""
        line = self._read(20)
        check(line and line.startswith("SESSION_MANAGER="), "the session manager to listen")
        desktop.env["SESSION_MANAGER"] = line.split("=", 1)[1]

    def _read(self, timeout):
        # Read from the descriptor itself: a buffered reader would hide lines from select().
        deadline = time.monotonic() + timeout
        while b"\n" not in self._pending:
            ready, _, _ = select.select([self.proc.stdout], [], [],
                                        max(0.0, deadline - time.monotonic()))
            if not ready:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                return None
            self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        return line.decode()

    def send(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()

    def expect(self, prefix, timeout=20.0):
        """The next event starting with `prefix`, skipping others (all are kept in lines)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self._read(max(0.0, deadline - time.monotonic()))
            if line is None:
                break
            self.lines.append(line)
            if line.startswith(prefix):
                return line
        raise Failure("timed out waiting for the session event %r; saw %r" % (prefix, self.lines))

    def property(self, name):
        """The last value the client set for a session property, as its words."""
        for line in reversed(self.lines):
            if line.startswith("property %s " % name):
                return line.split(" ")[2:]
        return None
