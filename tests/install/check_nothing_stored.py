#!/usr/bin/python3
"""The program keeps no settings: a run on a private desktop that adds a note, publishes the list
through the file dialog and exits leaves nothing in its home and runtime folders, and nothing but
the data file in its folder."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from desktop import Desktop, check, main, wait_for  # noqa: E402


def everything_under(folder):
    found = []
    for top, folders, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(top, name), folder) for name in folders + files]
    return sorted(found)


def publish(program):
    with Desktop(program) as d:
        # The program's own home and runtime folders, apart from the desktop's, and no
        # XDG_*_HOME pointing elsewhere: whatever it writes lands where it is looked for.
        for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
            d.env.pop(name, None)
        home = d.path("program-home")
        runtime = d.path("program-runtime")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        d.env["HOME"] = home
        d.env["XDG_RUNTIME_DIR"] = runtime
        notes = d.path("notes")
        pages = d.path("pages")
        os.mkdir(notes)
        os.mkdir(pages)

        app = d.quillbox(notes)
        window = d.window(app)
        d.keys(window, "alt+n", "a")
        editor = d.window(app, "NoteForm")
        d.type(editor, "Kept note")
        d.keys(editor, "Return")
        wait_for(lambda: os.path.exists(os.path.join(notes, "Quillbox.dat")), "the data file")

        d.keys(window, "alt+f", "u")
        dialog = d.window(app, "Publish Notes")
        page = os.path.join(pages, "notes.htm")
        d.keys(dialog, "ctrl+a")
        d.type(dialog, page)
        d.keys(dialog, "Return")
        wait_for(lambda: os.path.exists(page), "the published page")
        wait_for(lambda: not d.windows(app, "Publish Notes"), "the file dialog to close")

        d.keys(window, "alt+f", "x")
        code = d.exited(app)
        check(code == 0, "File > Exit to end the run with 0, not %s:\n%s" % (code, d.output(app)))
        check(everything_under(home) == [],
              "nothing in the home folder, found: %s" % everything_under(home))
        check(everything_under(runtime) == [],
              "nothing left in the runtime folder, found: %s" % everything_under(runtime))
        check(os.listdir(notes) == ["Quillbox.dat"],
              "the data file alone in its folder, found: %s" % os.listdir(notes))
        check(b"Kept note" in open(page, "rb").read(), "the note on the published page")


if __name__ == "__main__":
    sys.exit(main({"publish": publish}))
