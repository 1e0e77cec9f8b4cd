"""Cross-site safety of the running qvPrinter: the Host and Origin of real WebSocket handshakes
over loopback decide whether a client may read files, flash firmware or write raw bytes to the
printer; every other request is served as before. A simulated printer is selected; inotify tells
whether the server opened a file, the printer's own speed setting whether raw bytes reached it."""
import ctypes
import json
import os
import subprocess
import time
import unittest
import zlib

from server_ws_test import BIN, PrinterAndServer, image, request
from transfer_ws_test import mime
from ws_raw import RawClient

UNTRUSTED = "origin not trusted for this request!"
LISTED = "https://labels.example.com"
# A raw frame that sets the printer's speed to 4: command 0x22, one byte, XOR check 0x27.
SET_SPEED_4 = "5555220104" "27" "AAAA"


class OpenWatch:
    """inotify on one file: whether anybody opened or read it since the watch began."""
    IN_ACCESS, IN_OPEN, IN_NONBLOCK = 0x1, 0x20, 0o4000

    def __init__(self, path):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(self.IN_NONBLOCK)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, path.encode(), self.IN_OPEN | self.IN_ACCESS) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def opened(self):
        try:
            return len(os.read(self.fd, 4096)) > 0
        except BlockingIOError:
            return False

    def close(self):
        os.close(self.fd)


def answer(client, api, timeout=30.0):
    """The reply with this apiName; notices (status, progress) in between are passed over."""
    end = time.time() + timeout
    while time.time() < end:
        text = client.recv(end - time.time())
        if text is None:
            return None
        if text.startswith('{"apiName":"%s"' % api):
            return json.loads(text)
    return None


def trust_origin(server, origin):
    """Runs `qvPrinter --trust-origin ORIGIN` on the server's settings."""
    env = dict(os.environ, QV_REGISTRY_DIR=server.registry_dir)
    return subprocess.run([os.path.join(BIN, "qvPrinter"), "--trust-origin", origin], env=env,
                          capture_output=True, text=True, timeout=30)


class Origins(PrinterAndServer):
    COM = 64
    SCALE = "0.2"  # shorter settle times after an update, with room for a loaded machine
    folder_prefix = "qvorigin_"

    def check_client(self, host, origin, trusted):
        """One handshake, then the three requests; returns what differs from the expectation."""
        port = self.server.port
        secret = os.urandom(300)
        secret_path = self.path("secret", secret)
        firmware = image(255 * 4 + 10)
        firmware_path = self.path("fw.bin", firmware)
        watches = [OpenWatch(secret_path), OpenWatch(firmware_path)]
        client = RawClient(port, host=host, origin=origin)
        try:
            self.assertTrue(client.upgraded, client.response)
            client.send(request("getPrinterSn"))
            sn = answer(client, "getPrinterSn")
            self.assertEqual(sn["resultAck"]["result"], "12345678", sn)

            self.assertEqual(self.sim.control("set speed 1"), "ok")
            client.send(request("sendData", {"data": SET_SPEED_4}))
            raw = answer(client, "sendData")["resultAck"]
            # The printer's answer may come after the raw read has given up (its wait is short at
            # this time scale): read it once it is there, or the next command takes it for its own.
            for _ in range(50 if trusted and raw["errorCode"] != 0 else 0):
                client.send(request("receiveData"))
                if answer(client, "receiveData")["resultAck"]["errorCode"] == 0:
                    break
            client.send(request("getPrintSpeed"))
            speed = answer(client, "getPrintSpeed")["resultAck"]["result"]

            client.send(request("readFileWithBase64", {"filePath": secret_path}))
            read = answer(client, "readFileWithBase64")["resultAck"]
            client.send(request("updateFirmware", {"fileName": firmware_path, "strSwVersion": "5.00",
                                                   "strCrc": "%08x" % zlib.crc32(firmware), "nPrinterType": 0}))
            update = answer(client, "updateFirmware")["resultAck"]
            opened = [w.opened() for w in watches]
        finally:
            client.close()
            for w in watches:
                w.close()
        if trusted:
            self.assertNotEqual(raw["errorCode"], -4, raw)
            self.assertEqual(speed, 4, "a trusted client's bytes did not reach the printer")
            self.assertEqual(read, {"errorCode": 0, "info": mime(secret), "result": True})
            self.assertEqual(update, {"errorCode": 0, "info": "updateFirmwareApi ok!", "result": 0})
            self.assertEqual(opened, [True, True])
        else:
            self.assertEqual(raw, {"errorCode": -4, "info": UNTRUSTED, "result": False})
            self.assertEqual(speed, 1, "an untrusted client wrote to the printer")
            self.assertEqual(read, {"errorCode": -4, "info": UNTRUSTED, "result": False})
            self.assertEqual(update, {"errorCode": -4, "info": UNTRUSTED, "result": -1})
            self.assertEqual(opened, [False, False], "an untrusted client made the server open a file")

    def test_handshakes(self):
        self.assertEqual(trust_origin(self.server, LISTED).returncode, 0)
        here = "127.0.0.1:%d" % self.server.port
        cases = [
            # (what, Host header, Origin header, trusted; None: refused before the upgrade)
            ("no Origin: a program", here, None, True),
            ("page on localhost", here, "http://localhost:8080", True),
            ("page on 127.0.0.1", here, "https://127.0.0.1", True),
            ("page on [::1]", here, "http://[::1]:3000", True),
            ("page of another site", here, "https://evil.example", False),
            ("file page or sandboxed frame", here, "null", False),
            ("listed origin", here, LISTED, True),
            ("listed origin, another port", here, LISTED + ":8443", False),
            ("malformed origin", here, "localhost:8080", False),
            ("origin with a path", here, "http://localhost:8080/index.html", False),
            ("origin longer than the header buffer", here, "http://localhost:8080" + "0" * 600, False),
            ("Host named by a rebound page", "evil.example:%d" % self.server.port, None, None),
            ("Host longer than the header buffer", "localhost" + "x" * 600, None, None),
            ("Host localhost", "localhost:%d" % self.server.port, None, True),
        ]
        # A page of another site, connected all along, receives none of the others' answers.
        bystander = RawClient(self.server.port, origin="https://evil.example")
        try:
            for what, host, origin, trusted in cases:
                with self.subTest(what):
                    if trusted is None:
                        refused = RawClient(self.server.port, host=host, origin=origin)
                        self.assertEqual(refused.status, 403, refused.response)
                        self.assertIsNone(refused.recv(0.3))
                        refused.close()
                        continue
                    self.check_client(host, origin, trusted)
            seen = []
            while True:
                text = bystander.recv(0.5)
                if text is None:
                    break
                seen.append(text)
        finally:
            bystander.close()
        self.assertEqual([t for t in seen if not t.startswith("{\n")], [])
        self.assertFalse(any("onUpdateFirmwareCompleted" in t or "readFileWithBase64" in t for t in seen))

    def test_trust_origin_option_counts_for_a_running_server(self):
        origin = "http://labels.test:8080"
        self.check_client(None, origin, False)
        added = trust_origin(self.server, "HTTP://Labels.Test:8080")
        self.assertEqual((added.returncode, added.stdout), (0, "trusted origin: %s\n" % origin))
        self.assertEqual(trust_origin(self.server, origin).returncode, 0)  # listed once
        self.assertEqual(self.server.registry("TrustedOrigins"), LISTED_ESCAPED(origin))
        self.check_client(None, origin, True)
        for bad in ("labels.test", "http://labels.test/x", ""):
            refused = trust_origin(self.server, bad)
            self.assertEqual(refused.returncode, 2, bad)
            self.assertIn("not an origin", refused.stderr)


def LISTED_ESCAPED(*origins):
    """The settings value as the store keeps it: one origin a line, line feeds escaped."""
    return "".join(o + "\\n" for o in origins)


if __name__ == "__main__":
    unittest.main(verbosity=2)
