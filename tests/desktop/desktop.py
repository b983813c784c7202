"""A private desktop for driving the real program: its own X server (Xvfb on a free display), a
window manager (openbox, which minimises and keeps the taskbar's client list), its own D-Bus
session bus, runtime and home folders, and optionally a StatusNotifierItem host, so that the
program's tray icon speaks the protocol of today's panels. Everything started is ended by its
process id when the desktop closes."""
import grp
import os
import pwd
import select
import shutil
import signal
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
    def __init__(self, program, tray=False):
        self.program = program
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix="quillbox-desktop-")
        self.env = dict(os.environ)
        for name in ("SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY",
                     "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME",
                     "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
            self.env.pop(name, None)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        runtime = self.path("runtime")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.home = self.path("home")
        os.mkdir(self.home)
        self.env["HOME"] = self.home
        try:
            self._start_x()
            self._start_bus()
            if tray:
                self._start_tray_host()
            self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def path(self, *parts):
        return os.path.join(self.tmp, *parts)

    def spawn(self, args, cwd=None, **kwargs):
        proc = subprocess.Popen(args, cwd=cwd or self.tmp, env=self.env, **kwargs)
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
            server = self.spawn(["Xvfb", ":%d" % number, "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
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

    def quillbox(self, folder, user=None, env_changes=None, wrap=None):
        """Starts the program with `folder` as its current directory, as root or as `user` (who
        gets a home and runtime folder of their own); its output goes to a file read by
        output(). `env_changes` sets variables (None removes one); `wrap` is a command line
        the program's own is appended to."""
        log = open(self.path("quillbox-%d.log" % len(self.procs)), "w+")
        args = [self.program]
        env = None
        if user:
            args = ["setpriv", "--reuid=" + user, "--regid=" + user_group(user),
                    "--clear-groups", self.user_copy()]
            env = dict(self.env)
            # The suppressions file may lie where that user cannot read it; no tray runs here.
            env.pop("LSAN_OPTIONS", None)
            for name in ("HOME", "XDG_RUNTIME_DIR"):
                folder_of_user = self.path("%s-%s" % (name.lower(), user))
                if not os.path.isdir(folder_of_user):
                    os.mkdir(folder_of_user, 0o700)
                    shutil.chown(folder_of_user, user, user_group(user))
                env[name] = folder_of_user
        if env_changes:
            env = dict(env or self.env)
            for name, value in env_changes.items():
                if value is None:
                    env.pop(name, None)
                else:
                    env[name] = value
        if wrap:
            args = wrap + args
        proc = subprocess.Popen(args, cwd=folder, env=env or self.env, stdout=log,
                                stderr=subprocess.STDOUT)
        self.procs.append(proc)
        proc.log = log
        return proc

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
