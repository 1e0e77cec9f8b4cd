"""A bare WebSocket client over a plain socket: the handshake is written as given (any Host or
Origin header, or none), frames are built by hand, and nothing is read unless asked for. The
tests use it where a library client would hide what they check (a client that never reads,
many requests in one write, handshakes a browser would send)."""
import base64
import os
import socket
import struct
import time


class RawClient:
    def __init__(self, port, host=None, origin=None, protocol="ws", address="127.0.0.1", timeout=10.0,
                 extra_headers=(), receive_buffer=None):
        """receive_buffer: a small one keeps what the client does not read in the server, not in
        the kernel."""
        if receive_buffer:
            self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
            self.sock.settimeout(timeout)
            self.sock.connect((address, port))
        else:
            self.sock = socket.create_connection((address, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        head = ["GET / HTTP/1.1", "Host: %s" % (host if host is not None else "%s:%d" % (address, port)),
                "Upgrade: websocket", "Connection: Upgrade", "Sec-WebSocket-Key: " + key,
                "Sec-WebSocket-Version: 13"]
        if protocol:
            head.append("Sec-WebSocket-Protocol: " + protocol)
        if origin is not None:
            head.append("Origin: " + origin)
        head.extend(extra_headers)
        self.sock.sendall(("\r\n".join(head) + "\r\n\r\n").encode("latin-1"))
        self.buffer = b""
        end = time.time() + timeout
        while b"\r\n\r\n" not in self.buffer:
            self.sock.settimeout(max(0.01, end - time.time()))
            chunk = self.sock.recv(65536)
            if not chunk:
                break
            self.buffer += chunk
        response, _, self.buffer = self.buffer.partition(b"\r\n\r\n")
        self.response = response.decode("latin-1")
        first = self.response.split("\r\n", 1)[0].split()
        self.status = int(first[1]) if len(first) > 1 and first[1].isdigit() else 0

    @property
    def upgraded(self):
        return self.status == 101

    def local_port(self):
        return self.sock.getsockname()[1]

    @staticmethod
    def frame(text, opcode=1, mask=None):
        """A client frame; mask: its four-byte key, random when None. A zero key leaves the
        payload as it is: the server unmasks it all the same, and the client spends no time on
        masking (seconds for tens of MiB on a busy machine)."""
        data = text.encode() if isinstance(text, str) else text
        mask = os.urandom(4) if mask is None else mask
        n = len(data)
        if n < 126:
            head = struct.pack("!BB", 0x80 | opcode, 0x80 | n)
        elif n < 65536:
            head = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, n)
        else:
            head = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, n)
        if mask == bytes(4):
            return head + mask + data
        key = int.from_bytes(mask * ((n + 3) // 4), "big") >> (8 * ((4 - n % 4) % 4)) if n else 0
        masked = (int.from_bytes(data, "big") ^ key).to_bytes(n, "big") if n else b""
        return head + mask + masked

    def send(self, *texts):
        """All texts in one write."""
        self.sock.sendall(b"".join(self.frame(t) for t in texts))

    def _read(self, n, end):
        while len(self.buffer) < n:
            left = end - time.time()
            if left <= 0:
                raise socket.timeout()
            self.sock.settimeout(left)
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def recv(self, timeout=5.0):
        """The next text message, or None on time-out or close. Pings are answered."""
        end = time.time() + timeout
        parts = []
        try:
            while True:
                b0, b1 = self._read(2, end)
                n = b1 & 0x7F
                if n == 126:
                    n = struct.unpack("!H", self._read(2, end))[0]
                elif n == 127:
                    n = struct.unpack("!Q", self._read(8, end))[0]
                payload = self._read(n, end)
                opcode = b0 & 0x0F
                if opcode == 8:
                    return None
                if opcode == 9:
                    self.sock.sendall(self.frame(payload, 10))
                    continue
                if opcode in (0, 1):
                    parts.append(payload)
                    if b0 & 0x80:
                        return b"".join(parts).decode("utf-8", "replace")
        except (socket.timeout, ConnectionError, OSError):
            return None

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass
