"""Drawing-board printing end to end: a WebSocket client on loopback, the running qvPrinter, the
built printer library, the image library stand-in and the printer simulator program. The codes on
the simulator's rebuilt page are read back with zxing-cpp (the read_symbols tool).
"""
import asyncio
import base64
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from k40_gen2_ws_test import bmp_base64  # noqa: E402
from print_e2e_test import Client, Simulator, ack, read_pbm, request  # noqa: E402
from server_ws_test import Server, connect, stop_peers  # noqa: E402

TEST_DIR = os.environ.get("QV_TEST_DIR", ".")
DOTS = 8  # the K6T prints 8 dots per mm


def black_bmp(width, height):
    """A 24-bit BMP of one black block, in Base64."""
    stride = (width * 3 + 3) & ~3
    pixels = b"\x00" * (stride * height)
    head = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return base64.b64encode(head + info + pixels).decode()


def stripes(width, height):
    """Rows of 0/1 (1 black): a frame and slanted stripes, each row its own."""
    return [[1 if x < 4 or x >= width - 4 or ((x + 3 * y) // 6) % 3 == 0 else 0 for x in range(width)]
            for y in range(height)]


def half_black_bmp(width, height):
    """A 24-bit BMP whose left half is black and right half white, in Base64."""
    stride = (width * 3 + 3) & ~3
    row = (b"\x00" * 3 * (width // 2) + b"\xff" * 3 * (width - width // 2)).ljust(stride, b"\x00")
    pixels = row * height
    head = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return base64.b64encode(head + info + pixels).decode()


def ink(rows, left, top, right, bottom):
    """Count of black dots in the box (edges included)."""
    return sum(sum(row[left:right + 1]) for row in rows[top:bottom + 1])


def symbols(page, *formats):
    out = subprocess.run([os.path.join(TEST_DIR, "read_symbols"), page, *formats], capture_output=True, text=True,
                         check=True).stdout
    return dict(line.split(" ", 1) for line in out.splitlines())


class DrawingCase(unittest.TestCase):
    """One simulated K6T and a server that sees only it; run_client(body) runs body(client) on a
    connection that has selected the printer and bound the image library. Runs no test of its own."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qvdraw_")
        self.sim = self.server = None
        try:
            self.sim = Simulator(self.root)
            self.server = Server(port_map=self.sim.port_map, extra_env={"QV_TIME_SCALE": "0.25"}).wait_listening()
        except BaseException:
            self.tearDown()
            raise

    def tearDown(self):
        stop_peers([self.sim], self.server, self.root)

    def run_client(self, body):
        async def run():
            async with connect(self.server) as ws:
                client = Client(ws)
                listed = await client.ask(request("getAllPrinters"), "getAllPrinters")
                name, port = next(iter(json.loads(ack(listed)["info"]).items()))
                reply = await client.ask(request("selectPrinter", printerName=name, port=int(port)), "selectPrinter")
                self.assertTrue(ack(reply)["result"], reply)
                reply = await client.ask(json.dumps({"apiName": "initSdk"}), "initSdk")
                self.assertEqual(ack(reply)["info"], "initSdkApi ok!", reply)
                return await body(client)
        return asyncio.run(run())

    async def start_job(self, client, count):
        start = len(client.texts)
        await client.send(request("startJob", count=count, printDensity=8, printLabelType=1, printMode=1))
        reply = await client.until(lambda d: d.get("apiName") == "startJob" and d["resultAck"]["result"] in (0, -1),
                                   since=start)
        self.assertEqual(ack(reply)["info"], "startJob ok!", reply)

    async def draw(self, client, api, **parameter):
        reply = await client.ask(request(api, **parameter), api)
        self.assertEqual(ack(reply)["result"], 0, reply)

    async def print_board(self, client):
        """Prints the label drawn on the board, one copy; the simulator's pages."""
        await self.start_job(client, 1)
        reply = await client.ask(request("commitJob", printerImageProcessingInfo={"printQuantity": 1}), "commitJob")
        self.assertEqual(ack(reply)["info"], "commitJob ok!", reply)
        # Stay connected until the page is out (the last client leaving closes the printer).
        self.assertIsNotNone(await client.until(lambda d: "onPrintPageCompleted" in d.get("resultAck", {})))
        return self.sim.wait_pages(1)


class DrawingEndToEnd(DrawingCase):
    def test_a_drawn_label_prints_with_every_item_in_its_place(self):
        async def body(client):
            await self.draw(client, "InitDrawingBoard", width=40, height=30, rotate=0, path="ZT001.ttf")
            await self.draw(client, "DrawLableText", x=2, y=1, width=36, height=5, value="Hello label",
                            fontFamily="DejaVu Sans", fontSize=3.5, rotate=0, textAlignHorizonral=1,
                            textAlignVertical=1, lineMode=0, letterSpacing=0, lineSpacing=1,
                            fontStyle=[False, False, False, False])
            await self.draw(client, "DrawLableBarCode", x=2, y=7, width=24, height=10, codeType=28, value="QV-128",
                            fontSize=0, rotate=0, textHeight=0, textPosition=0)
            await self.draw(client, "DrawLableQrCode", x=28, y=7, width=10, height=10, value="https://example.com/q",
                            codeType=1, rotate=0)
            await self.draw(client, "DrawLableLine", x=2, y=19, width=36, height=0.5, rotate=0, lineType=0)
            await self.draw(client, "DrawLableGraph", x=2, y=21, width=16, height=7, graphType=0, rotate=0,
                            cornerRadius=2, lineWidth=0.5, lineType=0)
            await self.draw(client, "DrawLableImage", imageData=black_bmp(16, 14), x=22, y=21, width=8, height=7,
                            rotate=0, imageProcessingType=0, imageProcessingValue=128)
            return await self.print_board(client)
        pages = self.run_client(body)
        self.assertEqual(len(pages), 1)
        rows = read_pbm(pages[0])
        self.assertEqual((len(rows[0]), len(rows)), (40 * DOTS, 30 * DOTS))

        found = symbols(pages[0], "Code128", "QRCode")
        self.assertEqual(found["Code128"], "QV-128")
        self.assertEqual(found["QRCode"], "https://example.com/q")
        # The text's ink lies inside its box (16..303 x 8..47) and nowhere above or below it.
        self.assertGreater(ink(rows, 16, 8, 303, 47), 100)
        self.assertEqual(ink(rows, 0, 0, 319, 7), 0)
        self.assertEqual(ink(rows, 0, 48, 319, 55), 0)
        # The line: rows 152..155 from x 16 to 303.
        self.assertEqual(ink(rows, 16, 152, 303, 155), 288 * 4)
        self.assertEqual(ink(rows, 16, 150, 303, 151) + ink(rows, 16, 156, 303, 157), 0)
        # The round rectangle (16..143 x 168..223, 4-dot pen): corners clear, edges inked, inside empty.
        self.assertEqual(rows[168][16], 0)
        self.assertEqual(rows[196][16], 1)
        self.assertEqual(rows[168][80], 1)
        self.assertEqual(ink(rows, 24, 176, 135, 215), 0)
        # The picture fills its box (176..239 x 168..223) within a dot.
        self.assertEqual(ink(rows, 177, 169, 238, 222), 62 * 54)
        self.assertEqual(ink(rows, 241, 160, 319, 239), 0)

    def test_a_picture_of_megabytes_is_drawn_and_printed(self):
        picture = half_black_bmp(1200, 900)  # 3.2 MB of Base64

        async def body(client):
            await self.draw(client, "InitDrawingBoard", width=40, height=30, rotate=0, path="ZT001.ttf")
            await self.draw(client, "DrawLableImage", imageData=picture, x=0, y=0, width=40, height=30,
                            rotate=0, imageProcessingType=0, imageProcessingValue=128)
            return await self.print_board(client)
        self.assertGreater(len(picture), 1 << 20)
        pages = self.run_client(body)
        self.assertEqual(len(pages), 1)
        rows = read_pbm(pages[0])
        self.assertEqual((len(rows[0]), len(rows)), (40 * DOTS, 30 * DOTS))
        # The left half black, the right half clear, within a dot of the middle.
        self.assertEqual(ink(rows, 0, 0, 158, 239), 159 * 240)
        self.assertEqual(ink(rows, 161, 0, 319, 239), 0)

    def test_a_commit_before_anything_is_drawn_is_refused_at_once(self):
        async def body(client):
            await self.start_job(client, 1)
            start = len(client.texts)
            reply = await client.ask(request("commitJob", printerImageProcessingInfo={"printQuantity": 1}),
                                     "commitJob")
            # Nothing was stored: no later answer cancels a page.
            later = await client.until(lambda d: d.get("apiName") == "commitJob", timeout=1.5,
                                       since=len(client.texts))
            return reply, later, client.texts[start:]
        reply, later, texts = self.run_client(body)
        self.assertEqual(reply, {"apiName": "commitJob", "resultAck": {"errorCode": 26,
                                                                       "info": "you must draw label first!",
                                                                       "result": -1}}, texts)
        self.assertIsNone(later, texts)
        self.assertEqual(self.sim.wait_pages(1, timeout=0.5), [])

    def test_picture_print_sends_its_copies_as_pages(self):
        picture = black_bmp(96, 64)  # 12 x 8 mm at 8 dots per mm

        async def body(client):
            await self.start_job(client, 4)
            for copies, pages in ((1, 1), (3, 4)):
                parameter = {"printData": picture,
                             "printerImageProcessingInfo": {"width": 12, "height": 8, "orientation": 0,
                                                            "margin": [0, 0, 0, 0], "printQuantity": copies}}
                reply = await client.ask(request("picturePrint", **parameter), "picturePrint")
                self.assertEqual(ack(reply)["info"], "picturePrint ok!", reply)
                self.assertEqual(len(self.sim.wait_pages(pages)), pages)
        self.run_client(body)
        rows = read_pbm(self.sim.pages()[-1])
        self.assertEqual((len(rows[0]), len(rows)), (96, 64))
        self.assertEqual(ink(rows, 0, 0, 95, 63), 96 * 64)

    def test_picture_print_beside_a_printing_page_prints_after_it(self):
        """The job's picture print 0.2, 0.5 and 1.0 s after its long page was committed (another
        client's is refused during the job): the server lives, both requests get their answers,
        and every page the printer rebuilt is one of the two pictures, whole."""
        long_page = stripes(40 * DOTS, 75 * DOTS)
        page = request("commitJob", printerImageProcessingInfo={"printQuantity": 1})  # the board
        picture = black_bmp(96, 64)  # 12 x 8 mm
        block = [[1] * 96 for _ in range(64)]
        answers = []

        async def body(client):
            for delay in (0.2, 0.5, 1.0):
                await self.start_job(client, 1)
                await self.draw(client, "InitDrawingBoard", width=40, height=75, rotate=0, path="ZT001.ttf")
                await self.draw(client, "DrawLableImage", imageData=bmp_base64(long_page), x=0, y=0, width=40,
                                height=75, rotate=0, imageProcessingType=0, imageProcessingValue=128)
                before = len(self.sim.pages())
                since = len(client.texts)
                await client.send(page)
                await asyncio.sleep(delay)
                printed = await client.ask(request("picturePrint", printData=picture, printerImageProcessingInfo={
                    "width": 12, "height": 8, "orientation": 0, "margin": [0, 0, 0, 0], "printQuantity": 1}),
                    "picturePrint", timeout=60)
                committed = await client.until(
                    lambda d: d.get("apiName") == "commitJob" and "info" in d.get("resultAck", {}), since=since)
                answers.append((delay, ack(printed), ack(committed)))
                self.assertEqual(len(self.sim.wait_pages(before + 2, timeout=30)), before + 2,
                                 (answers, self.server.proc.poll()))
                await client.ask(request("endJob"), "endJob")
        self.run_client(body)
        self.assertIsNone(self.server.proc.poll(), "the server lives")
        for delay, printed, committed in answers:
            self.assertEqual(printed and printed["info"], "picturePrint ok!", (delay, printed))
            self.assertEqual(committed and committed["info"], "commitJob ok!", (delay, committed))
        pages = [read_pbm(path) for path in self.sim.pages()]
        self.assertEqual(len(pages), 6)
        for i, rows in enumerate(pages):
            self.assertTrue(rows == long_page or rows == block, "page %d is neither picture" % (i + 1))


if __name__ == "__main__":
    unittest.main(verbosity=2)
