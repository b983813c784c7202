#!/usr/bin/python3
"""Saves that cannot go as usual, through the real program on a private desktop: a full file
system that cannot reserve room, with a folder that takes no new file; a link another user
planted in a shared folder."""
import os
import shutil
import struct
import subprocess
import sys
import time

from desktop import Desktop, NotRun, check, main, wait_for


def counted(text):
    return struct.pack("<H", len(text) + 1) + text + b"\0"


def data_file(categories, notes):
    """A data file of the given category names and (id, title, category, body) notes."""
    parts = [struct.pack("<iii", 13, len(notes), len(categories))]
    parts += [counted(c) for c in categories]
    for note_id, title, category, body in notes:
        parts += [struct.pack("<i", note_id), counted(title), counted(category),
                  counted(b"1/2/2000"), b"\0", counted(body)]
    return b"".join(parts)


def read_whole(path):
    """The category names of a data file that reads whole to its last byte, and its note count;
    None for any other file."""
    with open(path, "rb") as f:
        data = f.read()
    at = 12
    if len(data) < at:
        return None
    _, note_count, category_count = struct.unpack_from("<iii", data)

    def text():
        nonlocal at
        (n,) = struct.unpack_from("<H", data, at)
        value = data[at + 2:at + 1 + n]
        at += 2 + n
        return value
    try:
        categories = [text() for _ in range(category_count)]
        for _ in range(note_count):
            at += 4
            text(), text(), text()
            at += 1
            text()
    except struct.error:
        return None
    return (categories, note_count) if at == len(data) else None


def categories_dialog(d):
    return wait_for(lambda: d.run(["xdotool", "search", "--onlyvisible", "--name",
                                   "^Categories$"]).split(), "the Categories dialog")[0]


def add_category(d, window, name):
    d.type(int(window), name)
    d.keys(int(window), "Return")


def full_ext2(program):
    """3,000 notes in a folder that takes no new file, on an ext2 file system (which cannot
    reserve room) with not one block free: adding a category fails with the file whole as it
    was, and once room is made, the next change saves everything."""
    if os.geteuid() != 0:
        raise NotRun("mounting a small ext2 file system needs root")
    for tool in ("mkfs.ext2", "unshare"):
        check(shutil.which(tool), "%s is missing; scripts/install-deps installs it" % tool)
    with Desktop(program) as d:
        source = d.path("source")
        notes = os.path.join(source, "notes")
        os.makedirs(notes)
        os.mkdir(os.path.join(source, "space"))
        records = [(i, b"Note %d" % i, b"Misc", b"body of note %d" % i)
                   for i in range(1, 3001)]
        original = data_file([b"Misc"], records)
        # A file that ends on a block boundary: any growth needs a block of its own.
        pad = -len(original) % 1024
        records[-1] = (3000, b"Note 3000", b"Misc", b"body of note 3000" + b"." * pad)
        original = data_file([b"Misc"], records)
        check(len(original) % 1024 == 0, "a file of whole blocks")
        data = os.path.join(notes, "Quillbox.dat")
        with open(data, "wb") as f:
            f.write(original)
        shutil.chown(data, "nobody", "nogroup")
        os.chmod(notes, 0o555)
        image = d.path("small.img")
        with open(image, "wb") as f:
            f.truncate(2 * 1024 * 1024)
        subprocess.run(["mkfs.ext2", "-q", "-F", "-b", "1024", "-m", "0", "-d", source, image],
                       check=True)
        mount_point = d.path("mnt")
        os.mkdir(mount_point)
        # Mounted in a namespace of the program's own, filled to the last block first.
        first = d.quillbox(d.tmp, user="nobody", wrap=[
            "unshare", "--mount", "--propagation", "private", "sh", "-c",
            'mount -o loop "$1" "$2" && (dd if=/dev/zero of="$2/space/filler" bs=1k '
            '2>/dev/null; true) && cd "$2/notes" && shift 2 && exec "$@"',
            "sh", image, mount_point])
        window = d.window(first, timeout=30)
        seen = "/proc/%d/root%s" % (first.pid, mount_point)
        placed = os.path.join(seen, "notes", "Quillbox.dat")

        d.keys(window, "alt+n", "c")
        dialog = categories_dialog(d)
        time.sleep(0.3)
        add_category(d, dialog, "Home")
        box = d.window(first, "Save Failed")
        with open(placed, "rb") as f:
            check(f.read() == original, "the file whole as it was after the failed save")
        d.keys(box, "Return")
        wait_for(lambda: not d.windows(first, "Save Failed"), "the message to close")

        os.unlink(os.path.join(seen, "space", "filler"))
        add_category(d, categories_dialog(d), "Tail")
        wait_for(lambda: read_whole(placed) == ([b"Misc", b"Home", b"Tail"], 3000),
                 "every note and category saved whole once there is room")
        check(not d.windows(first, "Save Failed"), "no second failure")


def foreign_link(program):
    """In a folder shared with everyone where only owners may remove files, another user made
    Quillbox.dat a link to a file of this user's: the first save does not write through it, and
    says so."""
    if os.geteuid() != 0:
        raise NotRun("a link owned by another user needs root to make")
    with Desktop(program) as d:
        shared = d.path("shared")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        mine = d.path("mine.dat")
        original = data_file([b"Mine"], [(1, b"Private", b"Mine", b"do not touch")])
        with open(mine, "wb") as f:
            f.write(original)
        link = os.path.join(shared, "Quillbox.dat")
        os.symlink(mine, link)
        os.lchown(link, 65534, 65534)
        first = d.quillbox(shared)
        window = d.window(first)
        d.keys(window, "alt+n", "c")
        add_category(d, categories_dialog(d), "Planted")
        d.window(first, "Save Failed")
        with open(mine, "rb") as f:
            check(f.read() == original, "the linked file left as it was")
        check(os.path.islink(link), "the link left in place")


def killed_in_place(program):
    """A save rewriting a large file in place (its folder takes no new file), killed at moments
    spread over the time it takes: the next start shows every note, and leaves a file that reads
    whole."""
    with Desktop(program) as d:
        notes = d.path("notes")
        os.mkdir(notes)
        count = 60000
        records = [(i, b"Note %d" % i, b"Misc", b"a body of some length, note %d " % i + b"." * 120)
                   for i in range(1, count + 1)]
        data = os.path.join(notes, "Quillbox.dat")
        with open(data, "wb") as f:
            f.write(data_file([b"Misc"], records))
        user = "nobody" if os.geteuid() == 0 else None
        if user:
            shutil.chown(data, user)
        else:
            os.chmod(notes, 0o555)
        try:
            for round in range(8):
                first = d.quillbox(notes, user=user)
                window = d.window(first, timeout=60)
                d.keys(window, "alt+n", "c")
                dialog = categories_dialog(d)
                time.sleep(0.3)
                d.type(int(dialog), "Round%d" % round)
                d.run(["xdotool", "key", "Return"])
                time.sleep(0.1 * round)
                first.kill()
                first.wait()
                wait_for(lambda: not d.windows(first), "the killed copy's windows gone")

                again = d.quillbox(notes, user=user)
                d.window(again, timeout=60)
                found = wait_for(lambda: read_whole(data), "round %d: a file that reads whole "
                                 "after the next start" % round, 30)
                check(found[1] == count, "round %d: every note there" % round)
                again.terminate()
                d.exited(again)
        finally:
            os.chmod(notes, 0o755)


if __name__ == "__main__":
    sys.exit(main({"full_ext2": full_ext2, "foreign_link": foreign_link,
                   "killed_in_place": killed_in_place}))
