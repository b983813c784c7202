#!/usr/bin/python3
"""The tray icon brings the window back on a desktop whose notification area speaks the
StatusNotifierItem protocol, where a click on the icon is one activation."""
import os
import sys

from desktop import Desktop, check, main, wait_for


def activate(program):
    """Minimising hides the window behind the icon; the Activate call a panel sends when the
    icon is clicked brings it back."""
    with Desktop(program, tray=True) as d:
        notes = d.path("notes")
        os.mkdir(notes)
        app = d.quillbox(notes)
        window = d.window(app)
        item = wait_for(lambda: os.path.exists(d.tray_items) and open(d.tray_items).read().split(),
                        "the tray icon to register with the host")[0]

        d.minimise(window)
        wait_for(lambda: not d.windows(app) and window not in d.client_list(),
                 "the window to hide behind the tray icon")
        check(app.poll() is None, "the program still running")

        d.run(["dbus-send", "--session", "--type=method_call", "--dest=" + item,
               "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0"])
        wait_for(lambda: d.windows(app) == [window], "the window to come back")
        check(window in d.client_list(), "the window back in the taskbar's list")
        check("Normal" in d.wm_state(window), "the window restored, not minimised")


if __name__ == "__main__":
    sys.exit(main({"activate": activate}))
