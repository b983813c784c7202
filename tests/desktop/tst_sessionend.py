#!/usr/bin/python3
"""Nothing typed or changed is lost however the run ends, through the real program: signals,
the X server going away, a session manager's logout with and without leave to ask, a file size
limit; and a session restore comes back in the program's own folder. A save is made to fail by
removing the program's current folder under it, which holds for root."""
import os
import shutil
import signal
import subprocess
import sys
import time

from desktop import TITLE, Desktop, SessionManager, check, main, wait_for

COPY = "Quillbox unsaved notes.dat"


def data_of(path):
    return open(path, "rb").read() if os.path.exists(path) else b""


class Run:
    """The program in the folder `work` of a desktop, maybe in a session, brought to a state."""

    def __init__(self, d, state, session=False):
        self.d = d
        self.work = d.path("work")
        os.mkdir(self.work)
        self.sm = SessionManager(d) if session else None
        self.app = d.quillbox(self.work)
        self.window = d.window(self.app)
        if self.sm:
            self.sm.expect("registered")
            self.sm.expect("save-done")
        if state in ("failure shown", "pending"):
            shutil.rmtree(self.work)
        d.keys(self.window, "alt+n", "a")
        editor = d.window(self.app, "NoteForm")
        d.type(editor, "Kept note")
        if state == "typing":
            return
        d.keys(editor, "Return")
        failure = d.window(self.app, "Save Failed")
        if state == "pending":
            d.keys(failure, "Return")
            wait_for(lambda: not d.windows(self.app, "Save Failed"), "the failure message to close")

    def end(self, how):
        """Ends the run as `how` says; returns the exit code, None when it keeps running."""
        d, app = self.d, self.app
        if how.startswith("SIG"):
            app.send_signal(getattr(signal, how))
            return d.exited(app)
        if how == "X server gone":
            d.procs[0].terminate()
            # Gone for good before another server may take a display number.
            d.procs[0].wait(20)
            return d.exited(app)
        if how == "logout cancelled elsewhere":
            # Another program cancels the logout: the change is pending still, and closing the
            # window asks about it.
            self.sm.send("shutdown none")
            self.sm.expect("save-done")
            self.sm.send("cancelled")
            time.sleep(1)
            check(app.poll() is None, "the program still running after the cancelled logout")
            d.keys(self.window, "alt+F4")
            wait_for(lambda: [w for w in d.windows(app, TITLE) if w != self.window],
                     "the question about the unsaved change")
            return None
        if how == "logout":
            self.sm.send("shutdown none")
            self.sm.expect("save-done")
            self.sm.send("die")
            return d.exited(app)
        # A logout with leave to ask anything, or to tell of errors only ("logout errors"),
        # answered with the keys `how` names after the comma.
        kind, answer = how.split(", ", 1)
        self.sm.send("shutdown errors" if kind == "logout errors" else "shutdown any")
        self.sm.expect("interact-request")
        self.sm.send("interact")
        question = wait_for(lambda: [w for w in d.windows(app, TITLE) if w != self.window],
                            "the question at the logout")[0]
        d.keys(question, answer)
        done = self.sm.expect("interact-done")
        self.sm.expect("save-done")
        if done.endswith("cancel=1"):
            self.sm.send("cancelled")
            time.sleep(1)
            check(app.poll() is None, "the program still running after the cancelled logout")
            return None
        self.sm.send("die")
        return d.exited(app)


def next_start(d, work, told):
    """Starts the program again in `work`; checks what it tells about the last run."""
    os.makedirs(work, exist_ok=True)
    app = d.quillbox(work)
    if told:
        box = d.window(app, "Unsaved Notes Kept")
        output = d.output(app)
        check(told in output, "the start to tell %r: %s" % (told, output))
        d.keys(box, "Return")
    d.window(app)
    time.sleep(0.5)
    check(not d.windows(app, "Unsaved Notes Kept"), "nothing more to tell")
    app.terminate()
    d.exited(app)


# state, how the run ends, the exit code (None: still running), where the note is kept
# ("data": the data file, "copy": the copy in the home folder, "": nowhere, by the user's choice)
ENDS = {
    "failure_shown_sigterm": ("failure shown", "SIGTERM", 0, "copy"),
    # An end that runs no code of the program (as a compositor's end can be): the copy was
    # written before the message.
    "failure_shown_sigkill": ("failure shown", "SIGKILL", -9, "copy"),
    "failure_shown_logout": ("failure shown", "logout", 0, "copy"),
    "failure_shown_logout_cancelled": ("failure shown", "logout, Escape", None, "copy"),
    "failure_shown_logout_errors_cancelled": ("failure shown", "logout errors, Escape", None,
                                              "copy"),
    "pending_logout_cancelled_elsewhere": ("pending", "logout cancelled elsewhere", None, "copy"),
    "pending_sigint": ("pending", "SIGINT", 0, "copy"),
    "pending_sigquit": ("pending", "SIGQUIT", 0, "copy"),
    "pending_sighup": ("pending", "SIGHUP", 0, "copy"),
    "pending_x_gone": ("pending", "X server gone", 1, "copy"),
    "typing_sigterm": ("typing", "SIGTERM", 0, "data"),
    "typing_x_gone": ("typing", "X server gone", 1, "data"),
    "typing_logout": ("typing", "logout", 0, "data"),
    "typing_logout_keep": ("typing", "logout, Return", 0, "data"),
    "typing_logout_discard": ("typing", "logout, alt+d", 0, ""),
    "typing_logout_cancelled": ("typing", "logout, Escape", None, ""),
}


# Cases whose next start is followed by one more.
REPEATED = ("failure_shown_sigterm", "typing_sigterm")


def ending(name):
    state, how, code, kept = ENDS[name]

    def case(program):
        with Desktop(program) as d:
            run = Run(d, state, session="logout" in how)
            check(run.end(how) == code, "exit code %r after %s" % (code, how))
            data = data_of(os.path.join(run.work, "Quillbox.dat"))
            copy = data_of(os.path.join(d.home, COPY))
            check((b"Kept note" in data) == (kept == "data"),
                  "the note in the data file only if kept there")
            check((b"Kept note" in copy) == (kept == "copy"),
                  "the note in the home folder's copy only if kept there: %r"
                  % os.listdir(d.home))
            if code is None:
                if state == "typing":
                    check(run.d.windows(run.app, "NoteForm"), "the editor still open")
                return
            if how == "X server gone":
                d._start_x()
            if kept == "copy":
                told = os.path.join(d.home, COPY)
            elif kept == "data" and how != "logout, Return":
                told = "Kept note"
            else:
                told = None
            next_start(d, run.work, told)
            if name in REPEATED:
                # A copy is told while it is there; a note saved with the others, once.
                next_start(d, run.work, told if kept == "copy" else None)
    return case


def no_home(program):
    """With no home folder to write to, the copy goes to the runtime folder; the log and the
    next start say where."""
    with Desktop(program) as d:
        blocker = d.path("not-a-folder")
        open(blocker, "w").close()
        d.env["HOME"] = os.path.join(blocker, "home")
        run = Run(d, "pending")
        check(run.end("SIGTERM") == 0, "the run to end in order")
        copy = os.path.join(d.env["XDG_RUNTIME_DIR"], COPY)
        check(b"Kept note" in data_of(copy), "the note in the runtime folder's copy")
        check(copy in d.output(run.app), "the log to say where the copy is")
        next_start(d, run.work, copy)


def file_size_limit(program):
    """Past the file size limit (ulimit -f) a save fails like any other: the run goes on, the
    old file stays whole, the change is kept."""
    with Desktop(program) as d:
        work = d.path("work")
        os.mkdir(work)
        app = d.quillbox(work)
        window = d.window(app)
        d.keys(window, "alt+n", "a")
        d.type(d.window(app, "NoteForm"), "First")
        d.keys(d.window(app, "NoteForm"), "Return")
        data_file = os.path.join(work, "Quillbox.dat")
        wait_for(lambda: b"First" in data_of(data_file), "the first note saved")
        before = data_of(data_file)
        subprocess.run(["prlimit", "--pid", str(app.pid),
                        "--fsize=%d:%d" % (len(before) + 8, len(before) + 8)], check=True)
        d.keys(window, "alt+n", "a")
        d.type(d.window(app, "NoteForm"), "Over the limit")
        d.keys(d.window(app, "NoteForm"), "Return")
        d.window(app, "Save Failed")
        check(app.poll() is None, "the program still running")
        check(data_of(data_file) == before, "the data file whole")
        app.send_signal(signal.SIGTERM)
        check(d.exited(app) == 0, "the run to end in order")


def session_restore(program):
    """The restart command a session manager keeps brings the program back in its own folder,
    started from anywhere; where that folder is gone, the restart is declined."""
    with Desktop(program) as d:
        sm = SessionManager(d)
        work = d.path("work")
        os.mkdir(work)
        app = d.quillbox(work)
        d.window(app)
        sm.expect("registered")
        sm.expect("save-done")
        sm.send("checkpoint")
        sm.expect("save-done")
        restart = sm.property("RestartCommand")
        check(restart, "a restart command: %r" % sm.lines)
        check(sm.property("CurrentDirectory") == [work], "the current directory in the session")
        app.terminate()
        d.exited(app)

        # As a session manager restarts it: from its own folder, the home folder.
        again = subprocess.Popen(restart, cwd=d.home, env=d.env)
        d.procs.append(again)
        window = d.window(again)
        d.keys(window, "alt+n", "a")
        d.type(d.window(again, "NoteForm"), "After restore")
        d.keys(d.window(again, "NoteForm"), "Return")
        data_file = os.path.join(work, "Quillbox.dat")
        wait_for(lambda: b"After restore" in data_of(data_file), "the note in the folder's file")
        check(not os.path.exists(os.path.join(d.home, "Quillbox.dat")),
              "no data file in the home folder")
        again.terminate()
        d.exited(again)

        # A folder removed under the run: the program asks not to be restarted (RestartNever).
        gone = d.path("gone")
        os.mkdir(gone)
        app = d.quillbox(gone)
        d.window(app)
        sm.expect("registered")
        sm.expect("save-done")
        shutil.rmtree(gone)
        sm.send("checkpoint")
        sm.expect("save-done")
        check(sm.property("RestartStyleHint") == ["3"], "no restart for a folder that is gone")
        app.terminate()
        d.exited(app)

        os.rename(work, work + "-moved")
        declined = subprocess.run(restart, cwd=d.home, env=d.env, capture_output=True,
                                  text=True, timeout=30)
        check(declined.returncode == 1, "the restart declined")
        check(work in declined.stderr, "the folder named: " + declined.stderr)
        check(not os.path.exists(os.path.join(d.home, "Quillbox.dat")),
              "no data file in the home folder")


if __name__ == "__main__":
    cases = {name: ending(name) for name in ENDS}
    cases.update({"no_home": no_home, "file_size_limit": file_size_limit, "session_restore": session_restore})
    sys.exit(main(cases))
