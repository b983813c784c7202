#!/usr/bin/python3
"""Quillbox on Wayland, through the real program under a headless sway: each dialog is the child
of the window that opened it, told to the compositor by the protocol; a second start hands the
launcher's activation token to the running copy, whose window the compositor then focuses. With
no keyboard on a headless compositor, the program is driven as a screen reader drives it, through
the accessibility bus."""
import os
import re
import struct
import sys

from desktop import TITLE, Desktop, check, main, wait_for
from wayland import activation_token


def one_category(folder):
    with open(os.path.join(folder, "Quillbox.dat"), "wb") as f:
        f.write(struct.pack("<iii", 13, 0, 1) + struct.pack("<H", 5) + b"Work\0")


def parents(log):
    """(title, title of its parent) for each window the program made, read from the requests the
    program sent the compositor (WAYLAND_DEBUG=client)."""
    titles, parent_of, found = {}, {}, []
    for line in log.splitlines():
        m = re.search(r"-> xdg_toplevel@(\d+)\.(set_parent|set_title)\((.*)\)$", line)
        if not m:
            continue
        toplevel, request, arg = m.groups()
        if request == "set_parent":
            parent = re.match(r"xdg_toplevel@(\d+)", arg)
            parent_of[toplevel] = parent.group(1) if parent else None
        else:
            titles[toplevel] = arg.strip('"')
            found.append((titles[toplevel], titles.get(parent_of.get(toplevel))))
    return found


def view(d, name, proc):
    return wait_for(lambda: [v for v in d.views() if v.get("name") == name
                             and v.get("pid") == proc.pid], "a window named %r" % name)[0]


def owners(program):
    """The editor, the categories dialog and About are children of the main window, and the
    categories dialog's question is a child of the dialog, not of the main window."""
    with Desktop(program, wayland=True, accessibility=True) as d:
        notes = d.folder("notes")
        one_category(notes)
        app = d.quillbox(notes, env={"WAYLAND_DEBUG": "client"})
        view(d, TITLE, app)

        d.press("push button", "Categories")
        view(d, "Categories", app)
        dialog = d.window_path("Categories")
        work = [o for o in d.accessible_tree() if o["role"] == "list item" and
                o["name"] == "Work" and o["path"].startswith(dialog + ".")]
        check(work, "the category in the dialog's list")
        d.accessible("do", "Quillbox", work[0]["path"], "Toggle")
        d.press("push button", "Delete", dialog + ".")
        view(d, "Delete Category", app)
        d.press("push button", "No", d.window_path("Delete Category") + ".")
        d.press("push button", "Close", dialog + ".")
        wait_for(lambda: not [v for v in d.views() if v.get("name") == "Categories"],
                 "the categories dialog to close")

        d.press("push button", "Add")
        editor = d.window_path("NoteForm")
        d.press("push button", "Cancel", editor + ".")

        d.press("menu item", "About...")
        about = d.window_path("About")
        d.press("push button", "OK", about + ".")
        wait_for(lambda: not [v for v in d.views() if v.get("name") == "About"],
                 "About to close")

        made = parents(d.output(app))
        for child, owner in (("Categories", TITLE), ("Delete Category", "Categories"),
                             ("NoteForm", TITLE), ("About", TITLE)):
            check((child, owner) in made,
                  "%r made a child of %r; the program made %r" % (child, owner, made))
        check(app.poll() is None, "the program still running")


def handover(program):
    """A second start with a launcher's token: the running window, behind another program's,
    is focused by the compositor."""
    with Desktop(program, wayland=True) as d:
        notes = d.folder("notes")
        first = d.quillbox(notes, env={"WAYLAND_DEBUG": "client"})
        window = view(d, TITLE, first)
        other = d.quillbox(d.folder("other"))
        wait_for(lambda: view(d, TITLE, other)["focused"], "the other program to take the focus")
        check(not view(d, TITLE, first)["focused"], "the first window behind the other")

        token = activation_token(d.env)
        second = d.quillbox(notes, env={"XDG_ACTIVATION_TOKEN": token})
        code = d.exited(second)
        check(code == 0, "the second start to hand over, not end with %s:\n%s"
              % (code, d.output(second)))
        check(not [v for v in d.views() if v.get("pid") == second.pid], "no second window")
        wait_for(lambda: view(d, TITLE, first)["focused"], "the first window to take the focus")
        check('xdg_activation_v1' in d.output(first) and token in d.output(first),
              "the running copy to send the compositor the launcher's token")
        check(view(d, TITLE, first)["id"] == window["id"], "the same window")


if __name__ == "__main__":
    sys.exit(main({"owners": owners, "handover": handover}))
