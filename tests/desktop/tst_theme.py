#!/usr/bin/python3
"""The user's theme through the real program: a platform theme that sets a large font (qt6ct, as
KDE and many users have it) leaves every window drawn as without it, since the fixed layout is
drawn for the program's own font; the theme's colours still apply; scaling the whole window
keeps working."""
import os
import sys
import time

from desktop import TITLE, Desktop, check, main, wait_for

WINDOWS = [  # title, how it opens, the button that closes it
    (TITLE, None, None),
    ("Categories", ("push button", "Categories"), "Close"),
    ("NoteForm", ("push button", "Add"), "Cancel"),
    ("About", ("menu item", "About..."), "OK"),
    ("Print", ("menu item", "Print..."), "Close"),
]


def theme(d, font_size, palette=None):
    """The environment of a qt6ct theme with a general font of that size."""
    config = d.path("config-%d-%s" % (font_size, palette))
    os.makedirs(os.path.join(config, "qt6ct"))
    colours = ("custom_palette=true\ncolor_scheme_path=/usr/share/qt6ct/colors/%s.conf\n"
               % palette) if palette else "custom_palette=false\n"
    with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as f:
        f.write("[Appearance]\nstyle=Fusion\nstandard_dialogs=default\n" + colours +
                "\n[Fonts]\ngeneral=\"Liberation Sans,%d,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n"
                "fixed=\"Liberation Mono,%d,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n"
                % (font_size, font_size))
    return {"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": config}


def shots(d, folder, env):
    """Each window's pixels, in one run of the program."""
    app = d.quillbox(folder, env=env)
    main_window = d.window(app)
    taken = {}
    for title, opener, closer in WINDOWS:
        if opener:
            d.press(*opener)
        window = d.window(app, title)
        time.sleep(1.5)  # painted, and the theme's font applied where it would be
        taken[title] = d.screenshot(window)
        if closer:
            d.press("push button", closer, d.window_path(title) + ".")
            wait_for(lambda: not d.windows(app, title) or title == TITLE, title + " to close")
    d.keys(main_window, "alt+f", "x")
    d.exited(app)
    return taken


def differing(a, b):
    if len(a) != len(b) or len(a[0]) != len(b[0]):
        return None
    return sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) if pa != pb)


def font(program):
    """Every window under a theme with a 16-point font is drawn as without the theme (a text
    cursor's blink aside)."""
    with Desktop(program, accessibility=True, framebuffer=True) as d:
        notes = d.folder("notes")
        plain = shots(d, notes, {})
        themed = shots(d, notes, theme(d, 16))
        for title, _, _ in WINDOWS:
            diff = differing(plain[title], themed[title])
            check(diff is not None, "%s: the same size under the theme" % title)
            check(diff <= 40, "%s: drawn as without the theme, not with %d pixels changed"
                  % (title, diff))


def palette(program):
    """A dark colour scheme still colours the windows, About's text area among them."""
    with Desktop(program, accessibility=True, framebuffer=True) as d:
        notes = d.folder("notes")
        app = d.quillbox(notes, env=theme(d, 16, "darker"))
        window = d.window(app)
        time.sleep(1.5)
        shot = d.screenshot(window)
        face = shot[len(shot) - 2][2]  # the status bar
        check(sum(face) < 3 * 128, "the theme's dark face, not %r" % (face,))
        d.press("menu item", "About...")
        about = d.screenshot(d.window(app, "About"))
        text_area = about[60][5]
        check(sum(text_area) < 3 * 128, "About's text on the dark face, not %r" % (text_area,))


def scale(program):
    """QT_SCALE_FACTOR=2 draws the main window twice as large."""
    with Desktop(program) as d:
        notes = d.folder("notes")
        sizes = []
        for factor in ("1", "2"):
            app = d.quillbox(notes, env={"QT_SCALE_FACTOR": factor})
            window = d.window(app)
            sizes.append(d.geometry(window)[2:])
            d.keys(window, "alt+f", "x")
            d.exited(app)
        check(sizes[1] == (sizes[0][0] * 2, sizes[0][1] * 2),
              "the window twice as large: %r" % (sizes,))


if __name__ == "__main__":
    sys.exit(main({"font": font, "palette": palette, "scale": scale}))
