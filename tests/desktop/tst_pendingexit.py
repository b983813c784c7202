#!/usr/bin/python3
"""A change that could not be saved is not thrown away at exit, through the real program. The
save is made to fail by removing the program's current folder under it, which holds for root."""
import os
import shutil
import signal
import struct
import sys
import time

from desktop import TITLE, Desktop, check, main, wait_for


def start_with_pending_change(d):
    """The program with a note added whose save failed; returns it and its main window."""
    work = d.path("work")
    os.mkdir(work)
    app = d.quillbox(work)
    window = d.window(app)
    shutil.rmtree(work)

    d.keys(window, "alt+n", "a")
    editor = d.window(app, "NoteForm")
    d.type(editor, "Pending note")
    d.keys(editor, "Return")
    failure = d.window(app, "Save Failed")
    d.keys(failure, "Return")
    wait_for(lambda: not d.windows(app, "Save Failed"), "the failure message to close")
    return app, window


def prompt(d, app, window, how):
    """Ends the run from File > Exit or the close box and returns the question that stops it."""
    if how == "exit":
        d.keys(window, "alt+f", "x")
    else:
        d.run(["xdotool", "windowactivate", "--sync", str(window)])
        d.keys(window, "alt+F4")
    return wait_for(lambda: [w for w in d.windows(app, TITLE) if w != window],
                    "the question about the unsaved change")[0]


def still_running(d, app, window):
    time.sleep(1)
    check(app.poll() is None, "the program still running")
    check(d.windows(app) == [window], "the main window alone")


def cancel_then_discard(program):
    """Cancel keeps the program and the change; Try Saving Again fails again, says so and asks
    again; Quit and Discard ends the run."""
    with Desktop(program) as d:
        app, window = start_with_pending_change(d)
        box = prompt(d, app, window, "close box")
        d.keys(box, "Escape")
        still_running(d, app, window)

        box = prompt(d, app, window, "exit")
        d.keys(box, "alt+t")
        failure = d.window(app, "Save Failed")
        d.keys(failure, "Return")
        box = wait_for(lambda: [w for w in d.windows(app, TITLE) if w != window],
                       "the question again")[0]
        d.keys(box, "alt+q")
        check(d.exited(app) == 0, "Quit and Discard to end the run with 0")


def save_copy(program):
    """Save a Copy writes the notes, the unsaved one too, in the data file's format, where the
    user picks, and then ends the run."""
    with Desktop(program) as d:
        app, window = start_with_pending_change(d)
        box = prompt(d, app, window, "exit")
        d.keys(box, "alt+c")
        dialog = d.window(app, "Save a Copy of the Notes")
        copy = os.path.join(d.home, "kept.dat")
        d.keys(dialog, "ctrl+a")
        d.type(dialog, copy)
        d.keys(dialog, "Return")
        check(d.exited(app) == 0, "the run to end once the copy is saved")
        data = open(copy, "rb").read()
        check(struct.unpack("<iii", data[:12]) == (13, 1, 0),
              "a data file header with one note and no category")
        check(b"Pending note" in data, "the unsaved note in the copy")


def terminated(program):
    """Told to end (SIGTERM, as at a logout) while it asks about the unsaved change, the program
    can wait for no answer: it saves the notes with the change as a copy in the home folder and
    ends."""
    with Desktop(program) as d:
        app, window = start_with_pending_change(d)
        prompt(d, app, window, "exit")
        app.send_signal(signal.SIGTERM)
        check(d.exited(app) == 0, "the run to end in order")
        copy = os.path.join(d.home, "Quillbox unsaved notes.dat")
        check(os.path.exists(copy), "the copy in the home folder: " + str(os.listdir(d.home)))
        check(b"Pending note" in open(copy, "rb").read(), "the unsaved note in the copy")


def nothing_pending(program):
    """With every change saved, File > Exit ends the run without a word."""
    with Desktop(program) as d:
        work = d.path("work")
        os.mkdir(work)
        app = d.quillbox(work)
        window = d.window(app)
        d.keys(window, "alt+f", "x")
        check(d.exited(app) == 0, "File > Exit to end the run")


if __name__ == "__main__":
    sys.exit(main({"cancel_then_discard": cancel_then_discard, "save_copy": save_copy,
                   "terminated": terminated,
                   "nothing_pending": nothing_pending}))
