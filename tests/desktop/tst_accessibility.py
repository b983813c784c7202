#!/usr/bin/python3
"""What a screen reader finds in every window, walked through the accessibility bus of a private
desktop: each control a user can reach has a name, spoken with its role, or a label that names
it."""
import os
import struct
import sys

from desktop import TITLE, Desktop, check, main


def counted(text):
    data = text.encode()
    return struct.pack("<H", len(data) + 1) + data + b"\0"


def data_file(folder):
    """One category and one open note in it."""
    note = (struct.pack("<i", 1) + counted("Shopping") + counted("Work") +
            counted("01/02/2026 10:00:00") + b"\0" + counted("Milk"))
    with open(os.path.join(folder, "Quillbox.dat"), "wb") as f:
        f.write(struct.pack("<iii", 13, 1, 1) + counted("Work") + note)


# Inside these a reader speaks the items themselves.
ITEMS = ("list item", "table cell", "menu item", "menu", "popup menu", "scroll bar")


def unnamed(tree, window):
    """The reachable controls of a window that have neither a name nor a label."""
    return ["%s at %s" % (o["role"], o["path"]) for o in tree
            if o["path"].startswith(window + ".") and "focusable" in o["states"] and
            "showing" in o["states"] and o["role"] not in ITEMS and not o["name"] and
            not o["labelled_by"]]


def named(tree, window, role, name=None, label=None):
    return [o for o in tree if o["path"].startswith(window + ".") and o["role"] == role and
            (name is None or o["name"] == name) and (label is None or label in o["labelled_by"])]


def names(program):
    """The main window, the categories dialog, the editor, the print preview and About: every
    reachable control named, the fields labelled by their captions."""
    with Desktop(program, accessibility=True) as d:
        notes = d.folder("notes")
        data_file(notes)
        app = d.quillbox(notes)
        d.window(app)
        windows = [
            (TITLE, None, None, [("table", "Notes", None), ("text", "Find", "Find:"),
                                 ("combo box", None, "Filter:"), ("text", "Note body", None),
                                 ("unknown", "Divider of note list and body pane", None)]),
            ("Categories", ("push button", "Categories"), "Close",
             [("list", "Categories", None), ("text", None, "Name:")]),
            ("NoteForm", ("push button", "Add"), "Cancel",
             [("text", "Body", None), ("text", None, "Title:"),
              ("combo box", None, "Category:")]),
            ("Print", ("menu item", "Print..."), "Close",
             [("combo box", None, "Zoom:"), ("filler", "Report page", None)]),
            ("About", ("menu item", "About..."), "OK", [("text", "About Quillbox", None)]),
        ]
        for title, opener, closer, expected in windows:
            if opener:
                d.press(*opener)
            window = d.window_path(title)
            tree = d.accessible_tree()
            missing = unnamed(tree, window)
            check(not missing, "%s: controls without a name: %s" % (title, missing))
            for role, name, label in expected:
                check(named(tree, window, role, name, label),
                      "%s: a %s named %r labelled %r among %s" % (
                          title, role, name, label,
                          [(o["role"], o["name"]) for o in tree
                           if o["path"].startswith(window + ".") and o["name"]]))
            if closer:
                d.press("push button", closer, window + ".")
                d.window(app)
        check(app.poll() is None, "the program still running")


if __name__ == "__main__":
    sys.exit(main({"names": names}))
