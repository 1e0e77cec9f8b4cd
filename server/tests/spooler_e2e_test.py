"""Printing end to end on a spooler printer: a WebSocket client on loopback, the running
qvPrinter, the built printer library with Tolvprint, the stand-in image library, a private
cupsd (qvCupsPeer) with the queue K68_Label_Printer, and a simulated serial printer beside it.

The cupsd needs root; without it the tests are skipped, saying why.
"""
import asyncio
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server_ws_test import BIN, Server, connect, stop_peers  # noqa: E402
from print_e2e_test import (TIME_SCALE, Client, Simulator, ack, notice_of, page_request, picture,  # noqa: E402
                            request)

QUEUE = "K68_Label_Printer"
NAME = "K68 Label Printer"


def read_pgm(path):
    """Rows of grey bytes from a binary PGM (P5) written by qvCupsPeer."""
    with open(path, "rb") as f:
        data = f.read()
    head, _, rest = data.partition(b"\n255\n")
    _, size = head.split(b"\n", 1)
    width, height = map(int, size.split())
    return [list(rest[y * width:(y + 1) * width]) for y in range(height)]


class CupsPeer:
    """qvCupsPeer: a private cupsd whose queues write each received page as a PGM file."""

    def __init__(self, root, queues):
        self.pages_dir = tempfile.mkdtemp(prefix="cups_pages_", dir=root)
        self.proc = subprocess.Popen([os.path.join(BIN, "qvCupsPeer"), "--out", self.pages_dir] + list(queues),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().strip()
        self.unavailable = line[len("UNAVAILABLE: "):] if line.startswith("UNAVAILABLE: ") else None
        self.server = line[len("CUPS_SERVER="):] if line.startswith("CUPS_SERVER=") else None
        if not self.unavailable and not self.server:
            raise AssertionError("qvCupsPeer did not start: %r" % line)

    def command(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip() == "ok"

    def pages(self, queue):
        names = [n for n in os.listdir(self.pages_dir) if n.startswith(queue + "-") and n.endswith(".pgm")]
        key = [tuple(map(int, n[len(queue) + 1:-4].split("-"))) for n in names]
        return [os.path.join(self.pages_dir, "%s-%d-%d.pgm" % (queue, j, p)) for j, p in sorted(key)]

    def wait_pages(self, queue, count, timeout=30):
        end = time.time() + timeout
        while time.time() < end and len(self.pages(queue)) < count:
            time.sleep(0.05)
        return self.pages(queue)

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.close()
                self.proc.wait(20)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()


def grey_rows(rows):
    """A picture of 0/1 rows (1 black) as the grey a page carries."""
    return [[0 if bit else 255 for bit in row] for row in rows]


class SpoolerEndToEnd(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qvspooler_")
        self.cups = CupsPeer(self.root, [QUEUE])
        self.sim = None
        self.server = None
        if self.cups.unavailable:
            self.tearDown()
            self.skipTest(self.cups.unavailable)
        try:
            self.sim = Simulator(self.root)
            self.server = Server(port_map=self.sim.port_map,
                                 extra_env={"QV_TIME_SCALE": TIME_SCALE, "CUPS_SERVER": self.cups.server}).wait_listening()
        except BaseException:
            self.tearDown()
            raise

    def tearDown(self):
        try:
            stop_peers([self.sim], self.server, None)
        finally:
            try:
                self.cups.stop()
            finally:
                shutil.rmtree(self.root, ignore_errors=True)

    def run_client(self, body):
        async def run():
            async with connect(self.server) as ws:
                return await body(Client(ws))
        return asyncio.run(run())

    async def printers(self, client):
        listed = await client.ask(request("getAllPrinters"), "getAllPrinters")
        self.assertEqual(ack(listed)["result"], "true", listed)
        return json.loads(ack(listed)["info"])

    def test_a_job_of_two_pages_prints_each_copy_through_the_queue(self):
        pictures = [picture(1), picture(2)]

        async def body(client):
            printers = await self.printers(client)
            self.assertEqual(printers.get(NAME), "0", printers)
            self.assertEqual(sorted(printers.values()), ["0", "7"], printers)
            reply = await client.ask(request("selectPrinter", printerName=NAME, port=0), "selectPrinter")
            self.assertTrue(ack(reply)["result"], reply)
            start = len(client.texts)
            await client.send(request("startJob", count=4, printDensity=8, printLabelType=1, printMode=1))
            reply = await client.until(lambda d: d.get("apiName") == "startJob" and
                                       d["resultAck"]["result"] in (0, -1), since=start)
            self.assertEqual(ack(reply)["info"], "startJob ok!", reply)
            for rows in pictures:
                reply = await client.ask(page_request(rows, 2), "commitJob")
                self.assertEqual(ack(reply)["info"], "commitJob ok!", reply)
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (2, 2), timeout=60),
                                 client.texts[-5:])
            reply = await client.ask(request("endJob"), "endJob")
            self.assertEqual(ack(reply)["info"], "endJob ok!")
            return client
        client = self.run_client(body)
        self.assertEqual(client.notices(), [(1, 1), (1, 2), (2, 1), (2, 2)])
        pages = self.cups.wait_pages(QUEUE, 4)
        self.assertEqual(len(pages), 4)
        for i, path in enumerate(pages):
            self.assertEqual(read_pgm(path), grey_rows(pictures[i // 2]), "page %d" % (i + 1))
        self.assertEqual(self.sim.pages(), [], "nothing went to the serial printer")

    def test_a_queue_taken_offline_leaves_the_list_and_the_selection(self):
        async def body(client):
            self.assertIn(NAME, await self.printers(client))
            reply = await client.ask(request("selectPrinter", printerName=NAME, port=0), "selectPrinter")
            self.assertTrue(ack(reply)["result"], reply)
            self.assertTrue(self.cups.command("disable " + QUEUE))
            printers = await self.printers(client)
            self.assertNotIn(NAME, printers)
            self.assertEqual(list(printers.values()), ["7"], printers)
            reply = await client.ask(request("getConnectPrinter"), "getConnectPrinter")
            self.assertNotIn(NAME, json.dumps(reply), reply)
            self.assertTrue(self.cups.command("enable " + QUEUE))
            self.assertIn(NAME, await self.printers(client))
        self.run_client(body)


if __name__ == "__main__":
    unittest.main(verbosity=2)
