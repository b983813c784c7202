"""The little of the Wayland protocol a launcher speaks to ask the compositor for an activation
token (xdg_activation_v1), written over the wire format so that the tests need no toolkit."""
import os
import socket
import struct

from desktop import Failure


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class Connection:
    def __init__(self, env):
        path = os.path.join(env["XDG_RUNTIME_DIR"], env["WAYLAND_DISPLAY"])
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(path)
        self.next_id = 2  # 1 is the display
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, args=b""):
        self.sock.sendall(struct.pack("<II", obj, (8 + len(args)) << 16 | opcode) + args)

    def events(self):
        """Each event as (object, opcode, arguments), until the connection is quiet."""
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack("<II", self.buffer[:8])
                size = word >> 16
                if len(self.buffer) < size:
                    break
                body, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield obj, word & 0xFFFF, body
            data = self.sock.recv(4096)
            if not data:
                raise Failure("the compositor closed the connection")
            self.buffer += data

    def close(self):
        self.sock.close()


def activation_token(env, app_id="quillbox"):
    """A token the compositor issues, as a launcher gets one for the program it starts."""
    wl = Connection(env)
    try:
        registry = wl.new_id()
        wl.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        sync = wl.new_id()
        wl.send(1, 0, struct.pack("<I", sync))  # wl_display.sync
        activation = None
        for obj, opcode, body in wl.events():
            if obj == registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack("<II", body[:8])
                interface = body[8:8 + length - 1].decode()
                if interface == "xdg_activation_v1":
                    activation = wl.new_id()
                    wl.send(registry, 0, struct.pack("<I", name) + _string(interface) +
                            struct.pack("<II", 1, activation))  # wl_registry.bind
            elif obj == sync:
                break
        if activation is None:
            raise Failure("the compositor offers no xdg_activation_v1")
        token = wl.new_id()
        wl.send(activation, 1, struct.pack("<I", token))  # get_activation_token
        wl.send(token, 1, _string(app_id))  # set_app_id
        wl.send(token, 3)  # commit
        for obj, opcode, body in wl.events():
            if obj == token and opcode == 0:  # done
                (length,) = struct.unpack("<I", body[:4])
                return body[4:4 + length - 1].decode()
            if obj == 1 and opcode == 0:  # wl_display.error
                raise Failure("the compositor refused the token request")
    finally:
        wl.close()
