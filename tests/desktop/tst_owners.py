#!/usr/bin/python3
"""Every window has its owner, under openbox: a dialog is transient for the main window, a
question for the dialog that asks it, and a modal dialog that the window manager minimises comes
back with its owner instead of leaving the main window blocked and out of reach."""
import os
import struct
import sys

from desktop import TITLE, Desktop, check, main, wait_for


def transient_for(d, window):
    out = d.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"])
    return int(out.split("#")[-1], 16) if "#" in out else None


def openbox(program):
    with Desktop(program, accessibility=True) as d:
        notes = d.folder("notes")
        with open(os.path.join(notes, "Quillbox.dat"), "wb") as f:
            f.write(struct.pack("<iii", 13, 0, 1) + struct.pack("<H", 5) + b"Work\0")
        app = d.quillbox(notes)
        main_window = d.window(app)

        d.press("push button", "Categories")
        dialog = d.window(app, "Categories")
        check(transient_for(d, dialog) == main_window, "the dialog transient for the main window")
        path = d.window_path("Categories")
        work = [o for o in d.accessible_tree() if o["role"] == "list item" and
                o["name"] == "Work" and o["path"].startswith(path + ".")]
        d.accessible("do", "Quillbox", work[0]["path"], "Toggle")
        d.press("push button", "Delete", path + ".")
        question = d.window(app, "Delete Category")
        check(transient_for(d, question) == dialog, "the question transient for the dialog")
        d.press("push button", "No", d.window_path("Delete Category") + ".")
        wait_for(lambda: not d.windows(app, "Delete Category"), "the question to close")

        d.minimise(dialog)
        wait_for(lambda: d.windows(app, "Categories") == [dialog] and
                 "Normal" in d.wm_state(dialog) and "Normal" in d.wm_state(main_window),
                 "the minimised dialog and its owner to come back")
        check(d.windows(app, TITLE) == [main_window], "the main window shown")
        d.press("push button", "Close", path + ".")
        wait_for(lambda: not d.windows(app, "Categories"), "the dialog to close")
        check(app.poll() is None, "the program still running")


if __name__ == "__main__":
    sys.exit(main({"openbox": openbox}))
