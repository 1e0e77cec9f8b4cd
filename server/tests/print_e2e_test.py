"""Printing end to end: a WebSocket client on loopback, the running qvPrinter, the built printer
library and the printer simulator program on a pseudo-terminal registered in a port map.

Each test starts its own simulator and server; waits are shortened with QV_TIME_SCALE.
"""
import asyncio
import base64
import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server_ws_test import BIN, Server, connect, end_process, stop_peers  # noqa: E402

TIME_SCALE = "0.25"
WIDTH_MM, HEIGHT_MM, DOTS_PER_MM = 40, 30, 8
WIDTH, HEIGHT = WIDTH_MM * DOTS_PER_MM, HEIGHT_MM * DOTS_PER_MM


def picture(seed):
    """A label-sized black-and-white picture (rows of 0/1, 1 black) that differs per seed."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            frame = x < 4 or x >= WIDTH - 4 or y < 4 or y >= HEIGHT - 4
            stripes = 40 <= y < 120 and ((x + y * seed) // 8) % 2 == 0
            block = 140 <= y < 200 and 20 * seed <= x < 20 * seed + 60
            row.append(1 if frame or stripes or block else 0)
        rows.append(row)
    return rows


def bmp_base64(rows):
    """The picture as a 24-bit BMP in Base64 (rows stored bottom-up)."""
    stride = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for bit in row:
            line += b"\x00\x00\x00" if bit else b"\xff\xff\xff"
        pixels += line + b"\x00" * (stride - len(line))
    head = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return base64.b64encode(head + info + bytes(pixels)).decode()


def read_pbm(path):
    """Rows of 0/1 from a binary PBM (P4)."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    stride = (width + 7) // 8
    rows = []
    for y in range(height):
        line = data[pos + y * stride:pos + (y + 1) * stride]
        rows.append([(line[x // 8] >> (7 - x % 8)) & 1 for x in range(width)])
    return rows


def label(rows):
    """The label description: one picture over the whole label, thresholded."""
    return {"width": WIDTH_MM, "height": HEIGHT_MM, "items": [
        {"type": "image", "x": 0, "y": 0, "width": WIDTH_MM, "height": HEIGHT_MM, "rotate": 0,
         "imageData": bmp_base64(rows), "imageProcessingType": 0, "imageProcessingValue": 128}]}


def page_request(rows, copies):
    return json.dumps({"apiName": "commitJob", "parameter": {
        "printData": label(rows),
        "printerImageProcessingInfo": {"width": WIDTH_MM, "height": HEIGHT_MM, "orientation": 0,
                                       "margin": [0, 0, 0, 0], "printQuantity": copies}}})


def request(api, **parameter):
    return json.dumps({"apiName": api, "parameter": parameter})


class Simulator:
    """The qvPrinterSim program on COM<com> of a port map; pages land in pages_dir, control lines go
    to its standard input. time_scale, when given, shortens the simulator's own waits."""

    def __init__(self, root, faults=(), model=("--model", "K6T"), args=(), time_scale=None, com=7):
        self.port_map = os.path.join(root, "ports")
        self.pages_dir = tempfile.mkdtemp(prefix="pages_", dir=root)
        self.out_path = os.path.join(self.pages_dir, "simulator.log")
        extra = args
        args = [os.path.join(BIN, "qvPrinterSim"), "--com", str(com), *model, "--port-map", self.port_map,
                "--pages", self.pages_dir]
        args += list(extra)
        for fault in faults:
            args += ["--fault", fault]
        env = dict(os.environ, QV_TIME_SCALE=time_scale) if time_scale else None
        with open(self.out_path, "wb") as out:
            self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT, env=env)
        try:
            # A start-up held up on a busy machine is no fault: only a simulator that never
            # comes up is.
            self.wait_log(" on /dev/", "simulator did not start", timeout=60)
        except BaseException:
            self.stop()
            raise

    def log(self):
        with open(self.out_path, errors="replace") as f:
            return f.read()

    def wait_log(self, text, why, count=1, timeout=10):
        end = time.time() + timeout
        while time.time() < end and self.log().count(text) < count:
            time.sleep(0.02)
        if self.log().count(text) < count:
            raise AssertionError(why + ": " + self.log())

    def control(self, line):
        """Sends a control line ("set capStatus 1") and waits for its "ok"."""
        def answers():
            return self.log().splitlines().count("ok")
        before = answers()
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()
        end = time.time() + 10
        while time.time() < end and answers() <= before:
            time.sleep(0.02)
        if answers() <= before:
            raise AssertionError("control line not taken: " + line)

    def pages(self):
        names = [n for n in os.listdir(self.pages_dir) if n.startswith("page-") and n.endswith(".pbm")]
        return [os.path.join(self.pages_dir, "page-%d.pbm" % (i + 1)) for i in range(len(names))]

    def pages_built(self):
        """How many pages the simulator has built from all the host wrote so far: it answers once
        it has taken that in, and writes their files right after."""
        def counts():
            return [line for line in self.log().splitlines() if line.startswith("ok ")]
        before = len(counts())
        self.proc.stdin.write(b"pages\n")
        self.proc.stdin.flush()
        end = time.time() + 10
        while time.time() < end and len(counts()) <= before:
            time.sleep(0.02)
        if len(counts()) <= before:
            raise AssertionError("the simulator did not count its pages: " + self.log())
        return int(counts()[-1][3:])

    def wait_pages(self, count, timeout=20):
        end = time.time() + timeout
        while time.time() < end and len(self.pages()) < count:
            time.sleep(0.05)
        # Then every page the simulator built of what it was sent, a surplus one too, its files
        # whole (the simulator names them only once written).
        built, end = self.pages_built(), time.time() + 10
        while time.time() < end and len(self.pages()) < built:
            time.sleep(0.02)
        return self.pages()

    def stop(self):
        if self.proc.stdin:
            self.proc.stdin.close()
        end_process(self.proc, signal.SIGTERM, 10)


class Client:
    """One WebSocket connection that keeps every text it receives, in order."""

    def __init__(self, ws):
        self.ws = ws
        self.texts = []

    async def send(self, text):
        await self.ws.send(text)

    async def until(self, predicate, timeout=20.0, since=0):
        """Receives until a text (from index `since` on) satisfies predicate; returns it parsed, or None."""
        for text in self.texts[since:]:
            doc = json.loads(text)
            if predicate(doc):
                return doc
        end = time.time() + timeout
        while time.time() < end:
            try:
                text = await asyncio.wait_for(self.ws.recv(), max(0.05, end - time.time()))
            except asyncio.TimeoutError:
                return None
            self.texts.append(text)
            doc = json.loads(text)
            if predicate(doc):
                return doc
        return None

    async def ask(self, text, api, timeout=20.0):
        start = len(self.texts)
        await self.send(text)
        end = time.time() + timeout
        while time.time() < end:
            for doc in map(json.loads, self.texts[start:]):
                if doc.get("apiName") == api and "onPrintPageCompleted" not in doc.get("resultAck", {}):
                    return doc
            try:
                self.texts.append(await asyncio.wait_for(self.ws.recv(), max(0.05, end - time.time())))
            except asyncio.TimeoutError:
                return None
        return None

    def docs(self):
        return [json.loads(t) for t in self.texts]

    def notices(self):
        return [notice_of(d) for d in self.docs() if d.get("apiName") == "commitJob" and notice_of(d)]

    def commit_replies(self):
        return [d["resultAck"] for d in self.docs()
                if d.get("apiName") == "commitJob" and "onPrintPageCompleted" not in d.get("resultAck", {})]


def notice_of(doc):
    """(page, copies printed) of a page notice, else None."""
    a = doc.get("resultAck", {})
    return (a["printQuantity"], a["onPrintPageCompleted"]) if "onPrintPageCompleted" in a else None


def ack(doc):
    return doc["resultAck"] if doc else None


class PrintCase(unittest.TestCase):
    """Each test's own simulators and one server, started on the first simulator's port map, and a
    client that selects the one printer listed."""
    root_prefix = "qve2e_"
    # The model the listed printer's name starts with (None: any).
    listed_model = None
    print_density = 8
    # Whether the host sends every copy (the printer rebuilds a page each) or each page once with
    # its copy count.
    host_copies = True

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix=self.root_prefix)
        self.sims = []
        self.server = None

    def tearDown(self):
        stop_peers(self.sims, self.server, self.root)

    def add_simulator(self, sim):
        self.sims.append(sim)
        if self.server is None:
            self.server = Server(port_map=sim.port_map, extra_env={"QV_TIME_SCALE": TIME_SCALE}).wait_listening()
        return sim

    async def select(self, client):
        listed = await client.ask(request("getAllPrinters"), "getAllPrinters")
        self.assertEqual(ack(listed)["result"], "true", listed)
        printers = json.loads(ack(listed)["info"])
        self.assertEqual(len(printers), 1, printers)
        name, port = next(iter(printers.items()))
        if self.listed_model:
            self.assertTrue(name.startswith(self.listed_model), name)
        reply = await client.ask(request("selectPrinter", printerName=name, port=int(port)), "selectPrinter")
        self.assertTrue(ack(reply)["result"], reply)
        return name

    async def start_job(self, client, count):
        # A printer without a density setting reports that first (result -3) and still starts.
        start = len(client.texts)
        await client.send(request("startJob", count=count, printDensity=self.print_density, printLabelType=1,
                                  printMode=1))
        reply = await client.until(lambda d: d.get("apiName") == "startJob" and d["resultAck"]["result"] in (0, -1),
                                   since=start)
        self.assertEqual(ack(reply)["info"], "startJob ok!", reply)

    def run_client(self, body):
        async def run():
            async with connect(self.server) as ws:
                client = Client(ws)
                await self.select(client)
                return await body(client)
        return asyncio.run(run())

    def print_job(self, pictures, copies):
        """One job of a page per picture, each of `copies` copies, ended once the last copy is
        reported; the client with everything it received."""
        async def body(client):
            await self.start_job(client, copies * len(pictures))
            for rows in pictures:
                reply = await client.ask(page_request(rows, copies), "commitJob")
                self.assertEqual(ack(reply)["info"], "commitJob ok!", reply)
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (len(pictures), copies)))
            reply = await client.ask(request("endJob"), "endJob")
            self.assertEqual(ack(reply)["info"], "endJob ok!")
            return client
        return self.run_client(body)


    def rebuilt(self, pictures, copies):
        """The pages the printer rebuilds for a page per picture of `copies` copies each."""
        return [rows for rows in pictures for _ in range(copies if self.host_copies else 1)]

    def check_pages(self, sim, expected):
        pages = sim.wait_pages(len(expected))
        self.assertEqual(len(pages), len(expected))
        for i, path in enumerate(pages):
            self.assertEqual(read_pbm(path), expected[i], "page %d" % (i + 1))

    # Test bodies the printer generations share; each suite's tests call them with its printer.

    def three_pages_of_two_copies(self, sim):
        pictures = [picture(seed) for seed in (1, 2, 3)]
        client = self.print_job(pictures, 2)
        self.assertEqual(client.notices(), [(1, 1), (1, 2), (2, 1), (2, 2), (3, 1), (3, 2)])
        self.check_pages(sim, self.rebuilt(pictures, 2))

    def cover_open_then_resume(self, sim, close_cover=lambda: None):
        """A page of two copies paused by the open cover the printer reports; the resume, after
        close_cover(), finishes it."""
        async def body(client):
            await self.start_job(client, 2)
            await client.ask(page_request(picture(1), 2), "commitJob")
            fault = await client.until(lambda d: "cacheStatus" in d.get("resultAck", {}))
            self.assertEqual(ack(fault)["cacheStatus"], "pause", fault)
            self.assertEqual(ack(fault)["errorCode"], 1, fault)
            close_cover()
            reply = await client.ask(request("resumePrint"), "resumePrint")
            self.assertEqual(ack(reply)["info"], "resume success", reply)
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (1, 2)))
            return client
        client = self.run_client(body)
        self.assertEqual(client.notices()[-2:], [(1, 1), (1, 2)])
        self.check_pages(sim, self.rebuilt([picture(1)], 2))

    def stop_then_print_again(self, sim):
        """A job of four pages of two copies stopped once the first copy is reported; a new job
        then prints from its first page. Returns (copies reported, pages rebuilt) at the stop."""
        async def body(client):
            await self.start_job(client, 8)
            for seed in (1, 2, 3, 4):
                await client.ask(page_request(picture(seed), 2), "commitJob")
            await client.until(lambda d: "onPrintPageCompleted" in d.get("resultAck", {}))
            reply = await client.ask(request("stopPrint"), "stopPrint")
            self.assertEqual(ack(reply)["result"], "true", reply)
            self.assertEqual(ack(reply)["info"], "stop success")
            printed = len(client.notices())
            await self.start_job(client, 1)
            before = len(sim.wait_pages(0))
            since = len(client.texts)
            await client.ask(page_request(picture(5), 1), "commitJob")
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (1, 1), since=since))
            return printed, before
        printed, before = self.run_client(body)
        pages = sim.wait_pages(before + 1)
        self.assertEqual(len(pages), before + 1)
        self.assertEqual(read_pbm(pages[-1]), picture(5))
        return printed, before

    def unplug_then_print_again(self, sim, seeds):
        """A job cut short by unplugging the printer: the client gets an error and the server stays
        up. With the printer back, a job of a page per seed, two copies each, prints."""
        async def body(client):
            await self.start_job(client, 6)
            for seed in (1, 2, 3):
                await client.ask(page_request(picture(seed), 2), "commitJob")
            await client.until(lambda d: "onPrintPageCompleted" in d.get("resultAck", {}))
            sim.stop()  # the pseudo-terminal closes
            fault = await client.until(lambda d: d.get("apiName") == "commitJob" and
                                       d.get("resultAck", {}).get("result") == -1)
            self.assertIsNotNone(fault, "the client gets an error")
            self.assertNotEqual(ack(fault)["errorCode"], 0)
            self.assertIsNone(self.server.proc.poll(), "the server stays up")

            back = self.start()
            await self.select(client)
            await self.start_job(client, 2 * len(seeds))
            for seed in seeds:
                reply = await client.ask(page_request(picture(seed), 2), "commitJob")
                self.assertEqual(ack(reply)["info"], "commitJob ok!")
            await client.until(lambda d: client.notices()[-2:] == [(len(seeds), 1), (len(seeds), 2)])
            await client.ask(request("endJob"), "endJob")
            return back
        back = self.run_client(body)
        self.check_pages(back, self.rebuilt([picture(seed) for seed in seeds], 2))


class PrintEndToEnd(PrintCase):
    # Further simulator options of the printer these tests print on (a generation, a model).
    sim_args = ()

    def start(self, faults=()):
        return self.add_simulator(Simulator(self.root, faults, args=self.sim_args))

    def test_three_pages_of_two_copies_arrive_in_order_and_match_their_pictures(self):
        self.three_pages_of_two_copies(self.start())

    def test_cover_open_pauses_the_job_and_resume_finishes_it(self):
        # The printer answers the second page start with its cover-open status.
        self.cover_open_then_resume(self.start(faults=["error:03:1:1"]))

    def test_stop_print_in_the_middle_of_a_job(self):
        _, before = self.stop_then_print_again(self.start())
        self.assertLess(before, 8, "the stop left pages unprinted")

    def test_six_quick_commits(self):
        # Slow answers to the page start keep the first page in flight while the others arrive.
        # (1.2 s: well inside the host's page-start time-out at this time scale.)
        self.start(faults=["late:03:1:1200"])

        async def body(client):
            await self.start_job(client, 6)
            for seed in range(1, 7):
                await client.send(page_request(picture(seed % 3 + 1), 1))
            await client.until(lambda d: len(client.commit_replies()) >= 5, timeout=20)
            await client.until(lambda d: d.get("resultAck", {}).get("printQuantity") == 5, timeout=20)
            await client.until(lambda d: False, timeout=1.0)
            return client
        client = self.run_client(body)
        # Four answered as they were stored, the fifth (the ring then full) once the first page
        # has finished, which its notice comes ahead of; the sixth found no room.
        docs = client.docs()
        first_notice = next(i for i, d in enumerate(docs) if notice_of(d))
        immediate = [d for d in docs[:first_notice]
                     if d.get("apiName") == "commitJob" and "resultAck" in d]
        self.assertEqual(len(immediate), 4, docs[:first_notice])
        replies = client.commit_replies()
        self.assertEqual([r["info"] for r in replies], ["commitJob ok!"] * 5)
        self.assertEqual(sorted({p for p, _ in client.notices()}), [1, 2, 3, 4, 5])

    def test_unplugged_printer_gives_an_error_and_a_new_job_prints_after_it_returns(self):
        self.unplug_then_print_again(self.start(), (4, 5))


class PrintOnPrintersWithTheirOwnAnswerCodes(PrintCase):
    """The whole road against printers that answer the codes the protocol leaves open in their own
    way: with the command's own code, or each command one of three ways."""

    def print_on(self, way):
        self.three_pages_of_two_copies(self.add_simulator(Simulator(self.root, args=("--answer-codes", way))))

    def test_three_pages_of_two_copies_on_an_echoing_printer(self):
        self.print_on("echo")

    def test_three_pages_of_two_copies_on_a_printer_of_mixed_codes(self):
        self.print_on("mixed:7")

if __name__ == "__main__":
    unittest.main(verbosity=2)
