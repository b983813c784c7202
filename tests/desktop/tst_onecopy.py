#!/usr/bin/python3
"""One running copy per data folder, through the real program on a private desktop."""
import os
import shutil
import signal
import struct
import sys

from desktop import Desktop, check, main, wait_for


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
        check(os.path.exists(os.path.join(notes, "Quillbox.dat.lock")),
              "the lock beside the data file while the program runs")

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
        check(not os.path.exists(os.path.join(notes, "Quillbox.dat.lock")),
              "the lock gone with the program")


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
        check(os.path.exists(os.path.join(notes, "Quillbox.dat.lock")), "the killed copy's lock")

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


if __name__ == "__main__":
    sys.exit(main({"handover": handover, "unreachable": unreachable, "stale_lock": stale_lock,
                   "readonly_folder": readonly_folder}))
