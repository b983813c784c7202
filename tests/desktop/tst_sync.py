#!/usr/bin/python3
"""Notes kept in a folder that Syncthing shares between two "machines": two real Syncthing
instances on loopback (own homes, discovery, relays, NAT traversal and usage reporting off,
each knowing the other by a static address), the folder shared between them with the ignore
patterns the README gives, and a Quillbox on each side, driven through its windows. Every note
typed on either side ends up in both files, with no user action and no copy left over."""
import copy
import json
import os
import signal
import socket
import struct
import subprocess
import time
import urllib.request
import xml.etree.ElementTree as ET

from desktop import Desktop, Failure, check, main, wait_for

FOLDER_ID = "notes"
STIGNORE = "Quillbox.dat.lock\nQuillbox.dat.saving\nQuillbox.dat.changed*\n"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_notes(path):
    """The titles of the notes in a data file, or None while it is missing or not whole."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    pos = 0

    def take(n):
        nonlocal pos
        if pos + n > len(data):
            raise ValueError("short")
        piece = data[pos:pos + n]
        pos += n
        return piece

    def text():
        (n,) = struct.unpack("<H", take(2))
        return take(n)[:-1].decode("utf-8", "replace")

    try:
        _, notes, categories = struct.unpack("<iii", take(12))
        for _ in range(categories):
            text()
        titles = []
        for _ in range(notes):
            take(4)
            title = text()
            text()
            text()
            take(1)
            text()
            titles.append(title)
    except (ValueError, struct.error):
        return None
    return titles if pos == len(data) else None


class Syncthing:
    """One Syncthing instance with its own home, its REST interface on a free loopback port."""

    def __init__(self, d, name):
        self.d = d
        self.name = name
        self.home = d.path("syncthing-" + name)
        self.folder = d.path("notes-" + name)
        os.mkdir(self.folder)
        os.mkdir(os.path.join(self.folder, ".stfolder"))
        with open(os.path.join(self.folder, ".stignore"), "w") as f:
            f.write(STIGNORE)
        subprocess.run(["syncthing", "generate", "--home=" + self.home, "--no-default-folder"],
                       env=d.env, check=True, capture_output=True)
        self.device = subprocess.run(["syncthing", "serve", "--home=" + self.home,
                                      "--device-id"], env=d.env, check=True,
                                     capture_output=True, text=True).stdout.strip()
        self.port = free_port()
        self.gui = free_port()
        self.key = "quillbox-test-" + name

    def configure(self, peer):
        path = os.path.join(self.home, "config.xml")
        tree = ET.parse(path)
        root = tree.getroot()
        for old in root.findall("folder") + root.findall("device"):
            root.remove(old)
        # The folder and the devices start from Syncthing's own defaults (conflict copies kept,
        # and so on), changed where the test needs it.
        folder = copy.deepcopy(root.find("defaults/folder"))
        folder.attrib.update({
            "id": FOLDER_ID, "label": FOLDER_ID, "path": self.folder, "type": "sendreceive",
            "rescanIntervalS": "2", "fsWatcherEnabled": "true", "fsWatcherDelayS": "1"})
        for old in folder.findall("device"):
            folder.remove(old)
        for device in (self, peer):
            ET.SubElement(folder, "device", {"id": device.device, "introducedBy": ""})
        folder.find("minDiskFree").text = "0"
        root.insert(0, folder)
        for device in (self, peer):
            element = copy.deepcopy(root.find("defaults/device"))
            element.attrib.update({"id": device.device, "name": device.name})
            for old in element.findall("address"):
                element.remove(old)
            ET.SubElement(element, "address").text = "tcp://127.0.0.1:%d" % device.port
            root.insert(1, element)
        gui = root.find("gui")
        gui.set("enabled", "true")
        gui.set("tls", "false")
        for child in ("address", "apikey"):
            if gui.find(child) is None:
                ET.SubElement(gui, child)
        gui.find("address").text = "127.0.0.1:%d" % self.gui
        gui.find("apikey").text = self.key
        options = root.find("options")
        settings = {
            "listenAddress": "tcp://127.0.0.1:%d" % self.port,
            "globalAnnounceEnabled": "false", "localAnnounceEnabled": "false",
            "relaysEnabled": "false", "natEnabled": "false", "urAccepted": "-1",
            "autoUpgradeIntervalH": "0", "crashReportingEnabled": "false",
            "startBrowser": "false", "reconnectionIntervalS": "1",
        }
        for name, value in settings.items():
            for old in options.findall(name):
                options.remove(old)
            ET.SubElement(options, name).text = value
        for name in ("minHomeDiskFree",):
            element = options.find(name)
            if element is not None:
                element.text = "0"
        tree.write(path)

    def start(self):
        env = dict(self.d.env, STNOUPGRADE="1", STNORESTART="1")
        log = open(self.d.path("syncthing-%s.log" % self.name), "w")
        proc = subprocess.Popen(["syncthing", "serve", "--home=" + self.home, "--no-browser",
                                 "--no-restart", "--no-upgrade", "--logflags=0"],
                                env=env, stdout=log, stderr=subprocess.STDOUT)
        self.d.procs.append(proc)

    def rest(self, path, method="GET"):
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.gui, path),
                                         headers={"X-API-Key": self.key}, method=method)
        try:
            with urllib.request.urlopen(request, timeout=5) as answer:
                return json.load(answer)
        except (OSError, ValueError):
            return None

    def pause(self, peer, paused):
        self.rest("/rest/system/%s?device=%s" % ("pause" if paused else "resume", peer.device),
                  "POST")

    def connected(self, peer):
        answer = self.rest("/rest/system/connections")
        return bool(answer and answer["connections"].get(peer.device, {}).get("connected"))

    def data_file(self):
        return os.path.join(self.folder, "Quillbox.dat")


class Sides:
    """Two Syncthing instances sharing a folder, connected, on a desktop of their own."""

    def __init__(self, program):
        self.d = Desktop(program)
        try:
            self.a = Syncthing(self.d, "a")
            self.b = Syncthing(self.d, "b")
            self.a.configure(self.b)
            self.b.configure(self.a)
            self.a.start()
            self.b.start()
            wait_for(lambda: self.a.connected(self.b) and self.b.connected(self.a),
                     "the two Syncthing instances to connect", 60)
        except BaseException:
            self.d.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.d.close()

    def quillbox(self, side):
        app = self.d.quillbox(side.folder)
        return app, self.d.window(app)

    def part(self):
        """Parts the two sides, as two machines offline, until a resumes b."""
        self.a.pause(self.b, True)
        wait_for(lambda: not self.a.connected(self.b) and not self.b.connected(self.a),
                 "the two sides to part")

    def add(self, app, window, title):
        self.d.keys(window, "alt+n", "a")
        editor = self.d.window(app, "NoteForm")
        self.d.type(editor, title)
        self.d.keys(editor, "Return")
        wait_for(lambda: not self.d.windows(app, "NoteForm"), "the editor to close")

    def edit_first(self, app, window, title):
        """Gives the first listed note a new title."""
        self.d.keys(window, "alt+n", "e")
        editor = self.d.window(app, "NoteForm")
        self.d.keys(editor, "ctrl+a")
        self.d.type(editor, title)
        self.d.keys(editor, "Return")
        wait_for(lambda: not self.d.windows(app, "NoteForm"), "the editor to close")

    def has(self, side, titles):
        notes = read_notes(side.data_file())
        return notes is not None and set(titles) <= set(notes)

    def converged(self, titles, timeout=90):
        """Both files hold exactly these notes, byte for byte the same, and nothing is left
        beside them but the program's own files."""
        def same():
            notes = [read_notes(s.data_file()) for s in (self.a, self.b)]
            if notes[0] is None or sorted(notes[0]) != sorted(titles):
                return False
            with open(self.a.data_file(), "rb") as fa, open(self.b.data_file(), "rb") as fb:
                if fa.read() != fb.read():
                    return False
            for side in (self.a, self.b):
                # Syncthing may keep its own partial download for a later try.
                left = [n for n in os.listdir(side.folder)
                        if n not in ("Quillbox.dat", "Quillbox.dat.lock", ".stfolder",
                                     ".stignore") and not n.startswith(".syncthing.")]
                if left:
                    return False
            return True
        try:
            wait_for(same, "both data files to hold %s" % sorted(titles), timeout)
        except Failure:
            report = {s.name: (read_notes(s.data_file()), sorted(os.listdir(s.folder)))
                      for s in (self.a, self.b)}
            raise Failure("the files did not converge to %s: %r" % (sorted(titles), report))


def taking_turns(program):
    """Add on one side, let it arrive, add on the other, and again: both keep all three."""
    with Sides(program) as s:
        app_a, win_a = s.quillbox(s.a)
        app_b, win_b = s.quillbox(s.b)
        s.add(app_a, win_a, "A1")
        wait_for(lambda: s.has(s.b, ["A1"]), "A1 to arrive on b", 60)
        s.add(app_b, win_b, "B1")
        wait_for(lambda: s.has(s.a, ["A1", "B1"]), "B1 to arrive on a", 60)
        s.add(app_a, win_a, "A2")
        s.converged(["A1", "B1", "A2"])


def same_time(program):
    """Notes added on both sides before either change has arrived, once while both are
    connected and once while they are apart (as two machines offline), so that Syncthing keeps
    one version as a conflict copy: all are kept."""
    with Sides(program) as s:
        app_a, win_a = s.quillbox(s.a)
        app_b, win_b = s.quillbox(s.b)
        for title in ("A1", "A2", "A3"):
            s.add(app_a, win_a, title)
        s.add(app_b, win_b, "B1")
        s.converged(["A1", "A2", "A3", "B1"])

        s.part()
        s.add(app_a, win_a, "A4")
        s.add(app_b, win_b, "B2")
        s.add(app_b, win_b, "B3")
        s.a.pause(s.b, False)
        s.converged(["A1", "A2", "A3", "B1", "A4", "B2", "B3"])


def same_note(program):
    """One note changed differently on both sides while they are apart: both changes are
    kept, the second as a note of its own marked as a conflict."""
    with Sides(program) as s:
        app_a, win_a = s.quillbox(s.a)
        app_b, win_b = s.quillbox(s.b)
        s.add(app_a, win_a, "Shared")
        wait_for(lambda: s.has(s.b, ["Shared"]), "the note to arrive on b", 60)
        s.part()
        s.edit_first(app_a, win_a, "Edited on a")
        s.edit_first(app_b, win_b, "Edited on b")
        s.a.pause(s.b, False)
        s.converged(["Edited on a", "Edited on b (conflict)"])


def second_start(program):
    """A Quillbox starts on the second side while the first runs, and again after the first
    was killed; what each adds reaches the other."""
    with Sides(program) as s:
        app_a, win_a = s.quillbox(s.a)
        s.add(app_a, win_a, "A1")
        wait_for(lambda: s.has(s.b, ["A1"]), "A1 to arrive on b", 60)
        app_b, win_b = s.quillbox(s.b)
        s.add(app_b, win_b, "B1")
        wait_for(lambda: s.has(s.a, ["A1", "B1"]), "B1 to arrive on a", 60)
        s.add(app_a, win_a, "A2")
        s.converged(["A1", "B1", "A2"])
        os.kill(app_a.pid, signal.SIGKILL)
        app_a.wait()
        s.add(app_b, win_b, "B2")
        wait_for(lambda: s.has(s.a, ["B2"]), "B2 to arrive on a", 60)
        app_a, win_a = s.quillbox(s.a)
        s.add(app_a, win_a, "A3")
        s.converged(["A1", "B1", "A2", "B2", "A3"])
        check(app_a.poll() is None and app_b.poll() is None, "both programs still running")


if __name__ == "__main__":
    missing = [t for t in ("syncthing",) if not __import__("shutil").which(t)]
    if missing:
        print("FAIL: syncthing is missing; scripts/install-deps installs it")
        raise SystemExit(1)
    raise SystemExit(main({"taking_turns": taking_turns, "same_time": same_time,
                           "same_note": same_note, "second_start": second_start}))
