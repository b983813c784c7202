#!/usr/bin/python3
"""One running copy per data folder, through the real program on a private desktop."""
import glob
import hashlib
import os
import pwd
import shutil
import signal
import socket
import stat
import struct
import subprocess
import sys
import threading
import time

from desktop import Desktop, NotRun, check, main, wait_for


def own_locks(d, home=None):
    """The locks the program holds in the folder of the user's own where none is given."""
    return glob.glob(os.path.join(home or d.home, ".cache", "quillbox", "quillbox-*.lock"))


def runtime_locks(d):
    return glob.glob(os.path.join(d.env["XDG_RUNTIME_DIR"], "quillbox-*.lock"))


def add_category(d, window, name):
    """Note > Categories..., the name typed and Enter: the category is added and saved."""
    d.keys(window, "alt+n", "c")
    categories = wait_for(lambda: d.run(["xdotool", "search", "--onlyvisible", "--name",
                                         "^Categories$"]).split(), "the Categories dialog")
    time.sleep(0.3)
    d.type(int(categories[0]), name)
    d.keys(int(categories[0]), "Return")


def handover(program):
    """A second start in the same folder, reached through a symbolic link, brings the first
    copy's window back from behind the tray icon and ends without a window of its own; a start
    in another folder is a copy of its own."""
    with Desktop(program, tray=True) as d:
        notes = d.path("notes")
        os.mkdir(notes)
        os.symlink(notes, d.path("link"))
        first = d.quillbox(notes)
        window = d.window(first)
        check(runtime_locks(d), "the lock in the runtime folder while the program runs")
        check(os.listdir(notes) == [],
              "nothing beside the data file for a sync tool to carry: %s" % os.listdir(notes))

        d.minimise(window)
        wait_for(lambda: not d.windows(first) and window not in d.client_list(),
                 "the window to hide behind the tray icon")

        second = d.quillbox(d.path("link"))
        code = d.exited(second)
        check(code == 0, "the second start to end with 0, not %s:\n%s" % (code, d.output(second)))
        wait_for(lambda: d.windows(first), "the first window to come back")
        check(window in d.client_list(), "the window back in the taskbar's list")
        check("Normal" in d.wm_state(window), "the window restored, not minimised")
        wait_for(lambda: d.active_window() == window, "the window to come to the front", 5)
        check(len(d.windows(first)) == 1, "one window")

        other = d.path("other")
        os.mkdir(other)
        third = d.quillbox(other)
        d.window(third)
        check(third.poll() is None, "a start in another folder to run a copy of its own")

        d.keys(window, "alt+f", "x")
        code = d.exited(first)
        check(code == 0, "File > Exit to end the first copy with 0, not %s:\n%s"
              % (code, d.output(first)))
        check(len(runtime_locks(d)) == 1, "the lock of the first copy gone with it, the "
              "other's kept: %s" % runtime_locks(d))


def unreachable(program):
    """A copy that holds the folder but does not answer: a later start says which folder is in
    use and ends; once the copy answers again, a start hands over to it."""
    with Desktop(program) as d:
        notes = d.path("notes")
        os.mkdir(notes)
        first = d.quillbox(notes)
        window = d.window(first)
        os.kill(first.pid, signal.SIGSTOP)

        second = d.quillbox(notes)
        box = d.window(second, timeout=30)
        check(second.poll() is None, "the second start to wait on its message")
        said = d.output(second)
        check("already open in another Quillbox" in said and notes in said,
              "the message to name the folder in use:\n" + said)
        check(not d.windows(second, "NoteForm"), "no second main window")
        d.keys(box, "Return")
        code = d.exited(second)
        check(code == 1, "the start that could not hand over to end with 1, not %s" % code)
        check(not os.path.exists(os.path.join(notes, "Quillbox.dat")), "no data file written")

        os.kill(first.pid, signal.SIGCONT)
        third = d.quillbox(notes)
        check(d.exited(third) == 0, "a start once the first answers again to hand over")
        check(d.windows(first) == [window], "the first copy's window")


def stale_lock(program):
    """A lock left by a copy that was killed is taken over by the next start."""
    with Desktop(program) as d:
        notes = d.path("notes")
        os.mkdir(notes)
        first = d.quillbox(notes)
        d.window(first)
        first.kill()
        first.wait()
        check(runtime_locks(d), "the killed copy's lock")

        second = d.quillbox(notes)
        d.window(second)
        check(second.poll() is None, "the next start to run")
        check("already open" not in d.output(second), "no word of a folder in use")


def readonly_folder(program):
    """A folder where no new file can be made, with a data file the user may write: the lock
    stands in the user's runtime folder, and a second start still hands over. Root may make files
    in any folder, so as root the program runs as "nobody"; any other user runs it as themselves
    in a folder without write permission."""
    with Desktop(program) as d:
        notes = d.path("notes")
        os.mkdir(notes, 0o755)
        data = os.path.join(notes, "Quillbox.dat")
        with open(data, "wb") as f:
            f.write(struct.pack("<iii", 13, 0, 0))  # no notes, no categories
        if os.geteuid() == 0:
            user = "nobody"
            shutil.chown(data, user)
            runtime = d.path("xdg_runtime_dir-nobody")
        else:
            user = None
            os.chmod(notes, 0o555)
            runtime = d.env["XDG_RUNTIME_DIR"]
        try:
            first = d.quillbox(notes, user=user)
            window = d.window(first)
            check(not os.path.exists(os.path.join(notes, "Quillbox.dat.lock")),
                  "no lock beside the data file in a folder that takes none")
            check([f for f in os.listdir(runtime) if f.endswith(".lock")],
                  "the lock in the user's runtime folder")

            second = d.quillbox(notes, user=user)
            code = d.exited(second)
            check(code == 0, "the second start to hand over, not end with %s:\n%s"
                  % (code, d.output(second)))
            check(d.windows(first) == [window], "the first copy's window alone")
        finally:
            os.chmod(notes, 0o755)  # so that the desktop's folder can be removed


def foreign_files(program):
    """What another machine's Quillbox left in a folder that a sync tool shares with it: its lock
    and a save it had begun. Neither blocks a start or a save here, and the other machine's lock
    is left alone."""
    with Desktop(program) as d:
        notes = d.path("notes")
        os.mkdir(notes)
        lock = os.path.join(notes, "Quillbox.dat.lock")
        theirs = "4242\nquillbox\nthe-laptop\n"
        with open(lock, "w") as f:
            f.write(theirs)
        with open(os.path.join(notes, "Quillbox.dat.saving"), "wb") as f:
            f.write(b"half a save from the laptop")
        first = d.quillbox(notes)
        window = d.window(first)
        time.sleep(0.5)
        said = d.output(first)
        check("already open" not in said, "the start not blocked by the other machine's lock:\n"
              + said)
        add_category(d, window, "Home")
        data = os.path.join(notes, "Quillbox.dat")
        wait_for(lambda: os.path.exists(data) and b"Home" in open(data, "rb").read(),
                 "the category saved")
        first.terminate()
        d.exited(first)
        with open(lock) as f:
            check(f.read() == theirs, "the other machine's lock left as it was")


def bind_mount(program):
    """The folder reached through a bind mount (a second path with no link to follow) is the same
    folder: a start there hands over at once."""
    if os.geteuid() != 0:
        raise NotRun("binding a folder to a second path needs root")
    with Desktop(program) as d:
        notes = d.path("notes")
        bound = d.path("bound")
        os.mkdir(notes)
        os.mkdir(bound)
        first = d.quillbox(notes)
        window = d.window(first)
        started = time.monotonic()
        second = d.quillbox(d.tmp, wrap=[
            "unshare", "--mount", "--propagation", "private", "sh", "-c",
            'mount --bind "$1" "$2" && cd "$2" && exec "$3"', "sh", notes, bound])
        code = d.exited(second)
        check(code == 0, "the start through the bind mount to hand over, not end with %s:\n%s"
              % (code, d.output(second)))
        check(time.monotonic() - started < 4, "the hand-over at once, not after a wait")
        check(d.windows(first) == [window], "the first copy's window alone")


def other_display(program):
    """A start on another display hands over to the copy that runs on the first, and says on
    which display its window is."""
    with Desktop(program) as d:
        notes = d.path("notes")
        os.mkdir(notes)
        first = d.quillbox(notes)
        window = d.window(first)
        other = d.extra_display()
        second = d.quillbox(notes, env={"DISPLAY": other})
        shown = d.env["DISPLAY"]
        wait_for(lambda: "display" in d.output(second), "the start to say where the window is")
        said = d.output(second)
        check('"%s"' % shown in said and notes in said,
              "the display %s and the folder named:\n%s" % (shown, said))
        on_other = dict(d.env, DISPLAY=other)
        boxes = wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(second.pid), "--name", "."],
            env=on_other, capture_output=True, text=True).stdout.split(),
            "the message on the second display")
        subprocess.run(["xdotool", "windowfocus", "--sync", boxes[0]], env=on_other)
        subprocess.run(["xdotool", "key", "Return"], env=on_other)
        check(d.exited(second) == 0, "the start on the second display to end with 0")
        wait_for(lambda: d.active_window() == window, "the window to come to the front", 5)


def old_style_name(folder):
    key = str(os.geteuid()).encode() + b"\0" + folder.encode()
    return "quillbox-" + hashlib.sha256(key).hexdigest()[:32]


def listen_at(paths):
    """Another user's listeners at names a program might compute."""
    servers = []
    for path in paths:
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(path)
        os.chmod(path, 0o777)
        server.listen(8)
        server.settimeout(0.1)
        servers.append(server)
    return servers


def answer_everything(servers, stop):
    """Answers every start as a running copy would."""
    while not stop.is_set():
        for server in servers:
            try:
                conn, _ = server.accept()
            except socket.timeout:
                continue
            conn.sendall(b"shown\n")
            conn.close()
    for server in servers:
        server.close()


def private_runtime(program):
    """Where the runtime folder is missing or not the user's own, another user can neither swallow
    nor block a start: the lock and the socket live in ~/.cache/quillbox, closed to others, and
    nothing is made in a folder another user can reach."""
    other = "nobody" if os.geteuid() == 0 else None
    # Without root no folder of another user can be made: there the one Qt would use is open to
    # every user instead.
    rows = [("unset, with a folder where Qt would make one", "unset"),
            ("another user's", "foreign"),
            ("open to every user", "open")]
    not_run = []
    for label, kind in rows:
        if kind == "foreign" and other is None:
            not_run.append(label)
            continue
        with Desktop(program) as d:
            notes = d.path("notes")
            os.mkdir(notes)
            hostile = d.path("hostile")
            mode = 0o777 if kind == "open" or other is None else 0o700
            os.mkdir(hostile, mode)
            os.chmod(hostile, mode)
            changes = {"XDG_RUNTIME_DIR": hostile}
            if kind == "unset":
                tmp = d.path("tmp")
                os.mkdir(tmp, 0o1777)
                os.chmod(tmp, 0o1777)
                os.rename(hostile, os.path.join(tmp, "runtime-" + pwd.getpwuid(os.geteuid())[0]))
                hostile = os.path.join(tmp, "runtime-" + pwd.getpwuid(os.geteuid())[0])
                changes = {"XDG_RUNTIME_DIR": None, "TMPDIR": tmp}
            st = os.stat(notes)
            planted = [os.path.join(hostile, "quillbox-%d-%d.socket" % (st.st_dev, st.st_ino)),
                       os.path.join(hostile, old_style_name(notes) + ".socket")]
            if kind == "unset":
                planted.append(os.path.join(os.path.dirname(hostile),
                                            old_style_name(notes) + ".socket"))
            stop = threading.Event()
            listener = threading.Thread(target=answer_everything,
                                        args=(listen_at(planted), stop))
            listener.start()
            try:
                if other and kind != "open":
                    for path in [hostile] + planted:
                        shutil.chown(path, other)
                before = sorted(os.listdir(hostile))
                first = d.quillbox(notes, env=changes)
                window = d.window(first, timeout=10)
                check(first.poll() is None, "%s: the start to run, not be swallowed" % label)
                locks = own_locks(d)
                check(len(locks) == 1, "%s: the lock in ~/.cache/quillbox: %s" % (label, locks))
                own = os.stat(os.path.dirname(locks[0]))
                check(own.st_uid == os.geteuid() and stat.S_IMODE(own.st_mode) == 0o700,
                      "%s: ~/.cache/quillbox the user's alone" % label)
                check(sorted(os.listdir(hostile)) == before,
                      "%s: nothing made in the other folder: %s" % (label, os.listdir(hostile)))
                second = d.quillbox(notes, env=changes)
                check(d.exited(second) == 0, "%s: a second start to hand over" % label)
                check(d.windows(first) == [window], "%s: the first window alone" % label)
            finally:
                stop.set()
                listener.join()
        print("row passed: %s" % label)
    for label in not_run:
        print("NOT RUN: row %s: a folder of another user needs root to make" % label)


def stale_lock_readonly(program):
    """A lock an older Quillbox left beside the data file when it was killed, in a folder the user
    may no longer write in: the notes are shown, not blocked with advice to remove a file the user
    cannot remove, and a second start hands over."""
    with Desktop(program) as d:
        notes = d.path("notes")
        os.mkdir(notes, 0o755)
        data = os.path.join(notes, "Quillbox.dat")
        with open(data, "wb") as f:
            f.write(struct.pack("<iii", 13, 0, 0))
        with open(os.path.join(notes, "Quillbox.dat.lock"), "w") as f:
            f.write("%d\nquillbox\n%s\n" % (2 ** 22 + 7, socket.gethostname()))
        user = "nobody" if os.geteuid() == 0 else None
        if not user:
            os.chmod(notes, 0o555)
        try:
            first = d.quillbox(notes, user=user)
            window = d.window(first)
            time.sleep(0.5)
            said = d.output(first)
            check("already open" not in said and "remove" not in said,
                  "the notes shown, not blocked:\n" + said)
            second = d.quillbox(notes, user=user)
            check(d.exited(second) == 0, "a second start to hand over")
            check(d.windows(first) == [window], "the first copy's window alone")
        finally:
            os.chmod(notes, 0o755)


def no_lock_possible(program):
    """No runtime folder, and a home where nothing can be made: no lock can keep a second copy
    off the folder, so the notes are shown and every save is refused, saying why."""
    with Desktop(program) as d:
        notes = d.path("notes")
        os.mkdir(notes)
        home = d.path("locked-home")
        os.mkdir(home, 0o755)
        user = "nobody" if os.geteuid() == 0 else None
        if user:
            shutil.chown(notes, user)
        else:
            os.chmod(home, 0o555)
        try:
            first = d.quillbox(notes, user=user,
                               env={"XDG_RUNTIME_DIR": None, "HOME": home,
                                            "XDG_CACHE_HOME": None})
            window = d.window(first)
            add_category(d, window, "Home")
            d.window(first, "Save Failed")
            said = d.output(first)
            check("cannot keep a second Quillbox" in said and home in said,
                  "the reason told, naming the folder that takes no lock:\n" + said)
            check(not os.path.exists(os.path.join(notes, "Quillbox.dat")), "nothing written")
        finally:
            os.chmod(home, 0o755)


if __name__ == "__main__":
    sys.exit(main({"handover": handover, "unreachable": unreachable, "stale_lock": stale_lock,
                   "readonly_folder": readonly_folder, "foreign_files": foreign_files,
                   "bind_mount": bind_mount, "other_display": other_display,
                   "private_runtime": private_runtime,
                   "stale_lock_readonly": stale_lock_readonly,
                   "no_lock_possible": no_lock_possible}))
