"""The generation-2 K40 end to end: the running qvPrinter with the built library, the simulator
program answering as a K40 of protocol generation 2, and a WebSocket client. The K40 is listed
with its serial number, prints with its pages cropped as its head mode says, its four-key status
report reaches the client as callbacks, settings are set and read back, the consumable requests
answer from the printer, and a firmware update reports its progress and can be cancelled.
"""
import asyncio
import base64
import json
import os
import struct
import time
import unittest
import zlib

from print_e2e_test import Client, notice_of, read_pbm
from server_ws_test import (PrinterAndServer, Simulator, StatusSteps, ask, connect, image, is_heartbeat_notice,
                            progress_shown, recv, reply_to, request, update_with_progress)
from transfer_ws_test import reply

COM = 38
NAME = "K40_123456789a"  # the simulator's five-byte serial number


class SecondGenerationK40(PrinterAndServer):
    COM = COM
    MODEL = "K40"
    folder_prefix = "qvk40gen2_"
    answer_codes = ()  # how the printer answers the codes the protocol leaves open: the simulator's own

    def start_simulator(self):
        self.pages = self.path("pages")
        os.mkdir(self.pages)
        return Simulator(self.port_map, self.COM, self.MODEL,
                         ("--protocol", "2", "--pages", self.pages) + self.sim_args + self.answer_codes)

    def test_listed_by_serial_number_and_every_status_change_reaches_the_client(self):
        async def run():
            async with connect(self.server) as ws:
                await ws.send(request("getAllPrinters"))
                # The first beat may come before the reply (the discovery takes its time): its
                # notices are kept for the steps.
                backlog, listed = [], None
                while listed is None:
                    text = await recv(ws, 30.0, notices=True)
                    if text is None:
                        break
                    if is_heartbeat_notice(text):
                        backlog.append(text)
                    elif json.loads(text).get("apiName") == "getAllPrinters":
                        listed = json.loads(text)
                self.assertIsNotNone(listed, "getAllPrinters got no reply")
                self.assertEqual(json.loads(listed["resultAck"]["info"]), {NAME: str(COM)})
                notices = StatusSteps(ws, backlog)
                # The first beat reports every value once.
                steps = [("first beat", await notices.next([{"name": "onCoverStatusChange", "coverStatus": 0},
                                                            {"name": "onElectricityChange", "powerLever": 80},
                                                            {"name": "onPaperStatusChange", "paperStatus": 0},
                                                            {"name": "onConsumablesRfidReadStatusChange",
                                                             "consumableRfidReadStatus": 0}]))]
                for line, name, key, value in (("set capStatus 1", "onCoverStatusChange", "coverStatus", 1),
                                               ("set power 40", "onElectricityChange", "powerLever", 40),
                                               ("set paperStatus 1", "onPaperStatusChange", "paperStatus", 1),
                                               ("set rfidStatus 2", "onConsumablesRfidReadStatusChange",
                                                "consumableRfidReadStatus", 2)):
                    self.assertEqual(self.sim.control(line), "ok")
                    steps.append((line, await notices.next([{"name": name, key: value}])))
                return steps
        for line, step in asyncio.run(run()):
            step.judge(self, line)

    def test_settings_and_consumables(self):
        cases = [
            ({"apiName": "setPrintDensity", "parameter": {"nDensity": 5}}, 0),
            ({"apiName": "getPrintDensity"}, 5),
            ({"apiName": "setPrintSpeed", "parameter": {"nSpeed": 4}}, 0),
            ({"apiName": "getPrintSpeed"}, 4),
            ({"apiName": "setPrintLabelType", "parameter": {"nType": 2}}, 0),
            ({"apiName": "getPrintLabelType"}, 2),
            ({"apiName": "setPrinterLanguageType", "parameter": {"nType": 1}}, 0),
            ({"apiName": "getPrinterLanguageType"}, 1),
            ({"apiName": "setPrinterAutoShutDownTime", "parameter": {"nType": 3}}, 0),
            ({"apiName": "getPrinterAutoShutDownTime"}, 3),
            ({"apiName": "setPrintMode", "parameter": {"nType": 1}}, 0),
            ({"apiName": "getPrintMode"}, 1),
            ({"apiName": "setPrintPaper", "parameter": {"nType": 1}}, 0),
            ({"apiName": "getPrinterSn"}, "123456789a"),
            ({"apiName": "getPrinterHardwareVersion"}, "1.05"),  # from the connection information
            ({"apiName": "getPrinterSoftwareVersion"}, "4.01"),
        ]

        async def run():
            got = []
            async with connect(self.server) as ws:
                await ws.send(request("getAllPrinters"))
                await reply_to(ws, "getAllPrinters")
                for req, _ in cases:
                    answer = await ask(ws, req)
                    got.append(answer["result"] if answer else None)
                docs = {}
                for api in ("getPrinterTagID", "getConsumablesRfidInfo", "getPrinterTimes"):
                    docs[api] = await ask(ws, request(api))
            return got, docs
        got, docs = asyncio.run(run())
        self.assertEqual(got, [expected for _, expected in cases])
        for api, ack in docs.items():
            self.assertIsNotNone(ack, api)
            self.assertEqual(ack["errorCode"], 0, (api, ack))
        # The simulator's two tag records, its RFID record and its usage counters.
        self.assertEqual(json.loads(docs["getPrinterTagID"]["result"]), {"IdNumber": 2, "parameter": [
            {"UUID": "1011121314151617", "qestrictionNumber": 1001, "usedNumber": 10},
            {"UUID": "2021222324252627", "qestrictionNumber": 1002, "usedNumber": 20}]})
        rfid = docs["getConsumablesRfidInfo"]
        self.assertEqual((rfid["RFID_UUID"], rfid["RFID_BARCODE"], rfid["RFID_BATCH_SERIAL_NUMBER"],
                          rfid["RFID_ALL_PAPER_METRES"], rfid["RFID_USED_PAPER_METRES"]),
                         ("0123456789abcdef", "BC123", "LOT7", 500, 12))
        self.assertEqual(json.loads(docs["getPrinterTimes"]["result"]),
                         {"parameter": {"qestrictionNumber": 500, "usedNumber": 12}})

    def test_firmware_update_with_progress_then_one_cancelled(self):
        small = image(255 * 12 + 100)
        large = image(255 * 3000, seed=11)
        first = {"fileName": self.path("small.bin", small), "strSwVersion": "4.05", "strCrc": "%08X" % zlib.crc32(small)}
        second = {"fileName": self.path("large.bin", large), "strSwVersion": "4.05",
                  "strCrc": "%08X" % zlib.crc32(large)}

        async def run():
            async with connect(self.server) as ws:
                await ws.send(request("getAllPrinters"))
                await reply_to(ws, "getAllPrinters")
                done = await update_with_progress(ws, first)
                await ws.send(request("updateFirmware", second))
                self.assertTrue(await progress_shown(ws), "no progress")  # the transfer is running
                await ws.send(request("cancleUpdateFirmware"))
                cancelled = await reply_to(ws, "cancleUpdateFirmware", 30)
                # The printer takes requests again once the transfer has stopped: the first
                # answers with the version (the printer's request for the next block, still owed
                # when the transfer stopped, is not taken for its answer); the cancelled update
                # never reports its end.
                later, after = [], None
                await ws.send(request("getPrinterSoftwareVersion"))
                end = time.time() + 30
                while after is None and time.time() < end:
                    text = await recv(ws, end - time.time())
                    if text is None:
                        break
                    if text.startswith('{"apiName":"getPrinterSoftwareVersion"'):
                        after = text
                    elif text.startswith('{"apiName":"updateFirmware"'):
                        later.append(json.loads(text)["resultAck"])
                return done, cancelled, after, later
        (answer, progress), cancelled, after, later = asyncio.run(run())
        self.assertNotIn(100, [a.get("onUpdateFirmwareCompleted") for a in later], later)
        self.assertNotIn(reply("updateFirmware", 0, 0, "updateFirmwareApi ok!"), later)
        self.assertEqual(answer, reply("updateFirmware", 0, 0, "updateFirmwareApi ok!"))
        self.assertEqual(progress, sorted(set(progress)), progress)
        self.assertEqual(progress[-1], 100)
        self.assertGreater(len(progress), 2, progress)
        self.assertEqual(cancelled, reply("cancleUpdateFirmware", 0, 0, "cancleUpdateFirmware ok!"))
        self.assertEqual(json.loads(after)["resultAck"]["result"], "4.01", after)


WIDTH_MM, HEIGHT_MM = 60, 20  # wider than the K40's 48 mm head: the job crops the page
WIDTH, HEIGHT = WIDTH_MM * 8, HEIGHT_MM * 8


def wide_picture():
    """A picture whose every 8-dot column band differs from its neighbours (a band number in binary
    down the rows), so that any shift or crop of the columns shows."""
    rows = []
    for y in range(HEIGHT):
        bit = y // 16
        rows.append([((x // 8) >> bit) & 1 if bit < 7 else (x % 3 == 0) for x in range(WIDTH)])
    return [[int(v) for v in row] for row in rows]


def bmp_base64(rows):
    """The picture as a 24-bit BMP in Base64 (rows stored bottom-up)."""
    width, height = len(rows[0]), len(rows)
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = b"".join(b"\x00\x00\x00" if bit else b"\xff\xff\xff" for bit in row)
        pixels += line + b"\x00" * (stride - len(line))
    head = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return base64.b64encode(head + info + bytes(pixels)).decode()


def wide_label(rows):
    return json.dumps({"apiName": "commitJob", "parameter": {
        "printData": {"width": WIDTH_MM, "height": HEIGHT_MM, "items": [
            {"type": "image", "x": 0, "y": 0, "width": WIDTH_MM, "height": HEIGHT_MM, "rotate": 0,
             "imageData": bmp_base64(rows), "imageProcessingType": 0, "imageProcessingValue": 128}]},
        "printerImageProcessingInfo": {"width": WIDTH_MM, "height": HEIGHT_MM, "orientation": 0,
                                       "margin": [0, 0, 0, 0], "printQuantity": 1}}})


def difference(page, expected):
    """None when the pages are equal, else a short account (a full diff of the dots is too slow)."""
    if page == expected:
        return None
    size = (len(page), len(page[0]) if page else 0)
    if size != (len(expected), len(expected[0]) if expected else 0):
        return "page of %d x %d dots" % (size[1], size[0])
    y = next(i for i in range(len(page)) if page[i] != expected[i])
    x = next(i for i in range(len(page[y])) if page[y][i] != expected[y][i])
    return "first difference at row %d, dot %d" % (y, x)


class HeadModeJobs(SecondGenerationK40):
    """One page on a 60 mm label, wider than the 48 mm head: the head mode the printer reports on
    connection decides which 48 mm the printer gets."""
    head_mode = 0
    test_listed_by_serial_number_and_every_status_change_reaches_the_client = None
    test_settings_and_consumables = None
    test_firmware_update_with_progress_then_one_cancelled = None

    def setUp(self):
        self.sim_args = ("--head-mode", str(self.head_mode))
        super().setUp()

    def print_one_page(self, rows):
        async def run():
            async with connect(self.server) as ws:
                client = Client(ws)
                listed = await client.ask(request("getAllPrinters"), "getAllPrinters")
                self.assertEqual(json.loads(listed["resultAck"]["info"]), {NAME: str(COM)})
                selected = await client.ask(request("selectPrinter", {"printerName": NAME, "port": COM}),
                                            "selectPrinter")
                self.assertTrue(selected["resultAck"]["result"], selected)
                await client.send(request("startJob", {"count": 1, "printDensity": 3, "printLabelType": 1,
                                                       "printMode": 1}))
                started = await client.until(lambda d: d.get("apiName") == "startJob")
                self.assertEqual(started["resultAck"]["info"], "startJob ok!", started)
                committed = await client.ask(wide_label(rows), "commitJob")
                self.assertEqual(committed["resultAck"]["info"], "commitJob ok!", committed)
                self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (1, 1)), client.texts)
        asyncio.run(run())
        page = os.path.join(self.pages, "page-1.pbm")
        end = time.time() + 10
        while time.time() < end and not os.path.exists(page):  # named only once written whole
            time.sleep(0.05)
        return read_pbm(page)

    def test_the_page_is_cropped_as_the_head_mode_says(self):
        rows = wide_picture()
        page = self.print_one_page(rows)
        # The job parameters the library rewrote (it writes them to standard output): the head at
        # the side loses the surplus 12 mm at one side, the head in the middle 6 mm at each.
        jobs = [json.loads(line) for line in self.server.stdout().splitlines() if '"imageCrop"' in line]
        self.assertEqual(len(jobs), 1, jobs)
        crop = jobs[0]["printerImageProcessingInfo"]["imageCrop"]
        self.assertEqual(crop, [0, 48, 0, 48] if self.head_mode == 2 else [0, 0, 0, 96])
        top, right, bottom, left = crop
        expected = [row[left:WIDTH - right] for row in rows[top:HEIGHT - bottom]]
        self.assertEqual(difference(page, expected), None)


class HeadModeInTheMiddle(HeadModeJobs):
    head_mode = 2


ECHO = ("--answer-codes", "echo")


class SecondGenerationK40Echoing(SecondGenerationK40):
    """The settings, the consumables and the firmware update on a K40 that answers every open code
    with the command's own."""
    answer_codes = ECHO
    test_listed_by_serial_number_and_every_status_change_reaches_the_client = None


class HeadModeInTheMiddleEchoing(HeadModeInTheMiddle):
    """The job start's settings and the page commands answered with their own codes."""
    answer_codes = ECHO


if __name__ == "__main__":
    unittest.main(verbosity=2)
