"""The R7 family end to end: a WebSocket client on loopback, the running qvPrinter, the built
printer library and the simulator program speaking the R7's protocol (firmware below 3.0, the
host sends every copy) or the R7T's (the printer counts and reports the copies).

Each test starts its own simulator and server; waits are shortened with QV_TIME_SCALE.
"""
import asyncio
import json
import os
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from print_e2e_test import Client, Simulator as PageSimulator, notice_of, page_request, picture, read_pbm  # noqa: E402
from print_e2e_test import request as request_of  # noqa: E402
from server_ws_test import (Server, Simulator, StatusSteps, ask, connect, cover, gather, paper, power,  # noqa: E402
                            progress_shown, request, rfid, stop_peers, update_with_progress)

R7 = ("--model", "R7", "--firmware", "2.05")
R7T = ("--model", "R7T")
COM = 38


class R7Family:
    """Tests both printers share; MODEL is the simulator's arguments."""
    MODEL = R7
    HOST_COPIES = True

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qvr7_")
        self.port_map = os.path.join(self.root, "ports")
        self.sim = None
        self.server = None

    def tearDown(self):
        stop_peers([self.sim], self.server, self.root)

    def serve(self, scale):
        self.server = Server(port_map=self.port_map, extra_env={"QV_TIME_SCALE": scale}).wait_listening()

    async def select(self, client):
        listed = await client.ask(request_of("getAllPrinters"), "getAllPrinters")
        printers = json.loads(listed["resultAck"]["info"])
        self.assertEqual(len(printers), 1, printers)
        name, port = next(iter(printers.items()))
        self.assertTrue(name.startswith("R7"), name)
        reply = await client.ask(request_of("selectPrinter", printerName=name, port=int(port)), "selectPrinter")
        self.assertTrue(reply["resultAck"]["result"], reply)

    def run_job(self, pages, copies, body_end, sim_args=()):
        """On a printer that keeps its pages (the simulator given sim_args too): selects it, starts
        a job, commits the pictures with `copies` each, then returns what body_end(client)
        returns."""
        self.sim = PageSimulator(self.root, model=self.MODEL, args=sim_args)
        self.port_map = self.sim.port_map
        self.serve("0.25")

        async def run():
            async with connect(self.server) as ws:
                client = Client(ws)
                await self.select(client)
                since = len(client.texts)
                await client.send(request_of("startJob", count=len(pages) * copies, printDensity=3,
                                             printLabelType=6, printMode=2))
                started = await client.until(lambda d: d.get("apiName") == "startJob", since=since)
                self.assertEqual(started["resultAck"]["info"], "startJob ok!", started)
                for rows in pages:
                    reply = await client.ask(page_request(rows, copies), "commitJob")
                    self.assertEqual(reply["resultAck"]["info"], "commitJob ok!", reply)
                return await body_end(client)
        return asyncio.run(run())

    def test_copies_reach_the_client_with_their_page_lengths(self):
        async def end(client):
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (2, 2)))
            await client.ask(request_of("endJob"), "endJob")
            return [d["resultAck"] for d in client.docs() if notice_of(d)]
        notices = self.run_job([picture(1), picture(2)], 2, end)
        self.assertEqual([(n["printQuantity"], n["onPrintPageCompleted"]) for n in notices],
                         [(1, 1), (1, 2), (2, 1), (2, 2)])
        # The R7 is sent every copy; the R7T each page once.
        pages = self.sim.wait_pages(4 if self.HOST_COPIES else 2)
        self.assertEqual(len(pages), 4 if self.HOST_COPIES else 2)
        # The length is that of the printed rows (the rebuilt page without the blank rows the host
        # cut from its top) over 12 rows a millimetre.
        for i, notice in enumerate(notices):
            picture_rows = read_pbm(pages[i if self.HOST_COPIES else notice["printQuantity"] - 1])
            top = next(y for y, row in enumerate(picture_rows) if any(row))
            rows = len(picture_rows) - top
            self.assertGreater(rows, 200)
            self.assertEqual(notice["onPrintPageLengthCompleted"], "%.2f" % (rows / 12.0))

    def simulator(self):
        return Simulator(self.port_map, COM, self.MODEL[1], self.MODEL[2:])

    def test_cover_paper_and_rfid_notices_without_power(self):
        self.sim = self.simulator()
        self.serve("0.1")
        steps = [("first beat", None, [cover(0), paper(0), rfid(0)]),
                 ("set capStatus 1", "set capStatus 1", [cover(1)]),
                 ("set paperStatus 1", "set paperStatus 1", [paper(1)]),
                 ("set rfidStatus 2", "set rfidStatus 2", [rfid(2)]),
                 # Silent to every try of one status read: the fallback's values (cover shut, no
                 # power, no paper or RFID status), then the printer's own, which carry no power.
                 ("read missed", "fault silence:DC:10",
                  [cover(0), power(0), paper(-1), rfid(-1), cover(1), power(-1), paper(1), rfid(2)]),
                 ("power", "set power 5", [])]

        async def run():
            got = []
            async with connect(self.server) as ws:
                notices = StatusSteps(ws)
                for label, line, expected in steps:
                    if line:
                        self.assertEqual(self.sim.control(line), "ok")
                    got.append((label, await notices.next(expected, timeout=30.0 if expected else 1.0)))
            return got
        for label, step in asyncio.run(run()):
            step.judge(self, label)

    def update_then_cancel(self, api, cancel_api, version):
        """A small update to its end with its progress, then a long one cancelled once its progress
        shows."""
        self.sim = self.simulator()
        self.serve("0.05")
        small = bytes((i * 7) & 0xFF for i in range(255 * 4 + 30))
        large = bytes((i * 13) & 0xFF for i in range(255 * 3000))
        paths = []
        for name, data in (("small.bin", small), ("large.bin", large)):
            paths.append(os.path.join(self.root, name))
            with open(paths[-1], "wb") as f:
                f.write(data)

        def parameter(path, data):
            return {"fileName": path, "strSwVersion": version, "strCrc": "%08x" % zlib.crc32(data)}

        async def run():
            async with connect(self.server) as ws:
                answer, progress = await update_with_progress(ws, parameter(paths[0], small), api)
                await ws.send(request(api, parameter(paths[1], large)))
                self.assertTrue(await progress_shown(ws), "no progress")
                cancelled = await ask(ws, request(cancel_api), 20)
                return json.loads(answer)["resultAck"] if answer else None, progress, cancelled
        answer, progress, cancelled = asyncio.run(run())
        self.assertEqual((answer["result"], answer["errorCode"]), (0, 0), answer)
        self.assertEqual(progress, sorted(set(progress)))
        self.assertEqual(progress[-1], 100)
        self.assertEqual((cancelled["result"], cancelled["errorCode"]), (0, 0), cancelled)

    def check_settings(self, cases):
        """Each request's (result, errorCode, info); an info of None is not checked."""
        self.sim = self.simulator()
        self.serve("0.1")

        async def run():
            async with connect(self.server) as ws:
                for text, (result, code, info) in cases:
                    ack = await ask(ws, text)
                    self.assertIsNotNone(ack, text)
                    self.assertEqual((ack["result"], ack["errorCode"]), (result, code), text + " " + json.dumps(ack))
                    if info is not None:
                        self.assertEqual(ack["info"], info, text)
        asyncio.run(run())


# Label types and print modes of an R7T, whichever its protocol: (request, (result, errorCode, info)).
R7T_SETTINGS = [
    (request_of("setPrintLabelType", nType=1), (-1, -3, "no support by printer!")),
    (request_of("setPrintLabelType", nType=6), (0, 0, "set print lable ok!")),
    (request_of("setPrintMode", nType=3), (-1, -3, None)),
    (request_of("setPrintMode", nType=1), (0, 0, "set print mode ok!")),
]


class EchoedOpenCodes:
    """A job on a printer that echoes every code its protocol leaves open; mixed into an R7Family
    test case."""

    def test_copies_on_a_printer_echoing_its_open_codes(self):
        async def end(client):
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (1, 2)))
            await client.ask(request_of("endJob"), "endJob")
            return [notice_of(d) for d in client.docs() if notice_of(d)]
        notices = self.run_job([picture(3)], 2, end, sim_args=("--answer-codes", "echo"))
        self.assertEqual(notices, [(1, 1), (1, 2)])
        pages = self.sim.wait_pages(2 if self.HOST_COPIES else 1)
        self.assertEqual(len(pages), 2 if self.HOST_COPIES else 1)
        self.assertEqual(len({tuple(map(tuple, read_pbm(p))) for p in pages}), 1)


class PrinterCountsCopies:
    """Tests of an R7T, whichever its protocol; mixed into an R7Family test case."""

    def test_stop_print_in_the_middle_of_a_job(self):
        async def end(client):
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) is not None))
            reply = await client.ask(request_of("stopPrint"), "stopPrint", timeout=30)
            self.assertEqual(reply["resultAck"]["result"], "true", reply)
            await client.until(lambda d: False, timeout=1.0)
            return [notice_of(d) for d in client.docs() if notice_of(d)]
        notices = self.run_job([picture(1), picture(2), picture(3)], 4, end)
        self.assertLess(len(notices), 12, notices)
        self.assertLess(len(self.sim.wait_pages(3, timeout=2)), 3)


class R7Printer(EchoedOpenCodes, R7Family, unittest.TestCase):
    def test_settings_requests(self):
        self.check_settings([
            (request_of("setPrintLabelType", nType=5), (-1, -3, "error setPrintLabelType scope(6)!!")),
            (request_of("setPrintLabelType", nType=6), (0, 0, "set print lable ok!")),
            (request_of("setPrintDensity", nDensity=0), (-1, -3, "error setPrintDensity scope(1~5)!!")),
            (request_of("setPrintDensity", nDensity=4), (0, 0, "set density ok!")),
            (request_of("getPrintDensity"), (4, 0, 4)),
            (request_of("setPrintMode", nType=1), (-1, -3, None)),
            (request_of("setPrintMode", nType=2), (0, 0, "set print mode ok!")),
            (request_of("setPrinterLanguageType", nType=2), (0, 0, None)),
            (request_of("getPrinterLanguageType"), (2, 0, None)),
            (request_of("setPrintSpeed", nSpeed=3), (-1, -3, "no support!")),
        ])

    def test_front_panel_update_with_progress_and_a_cancel(self):
        self.update_then_cancel("updateFrontpanel", "cancleUpdateFrontpanel", "1.23")

    def test_an_update_asked_for_during_a_status_read_waits_for_its_end(self):
        """The heartbeat reads the printer's status beside the requests; an update asked for while
        it does (the printer silent to its status question, so the read goes through its tries)
        begins once that read has ended: the printer gets no status question in its update."""
        self.sim = self.simulator()
        self.serve("0.05")
        data = bytes((i * 7) & 0xFF for i in range(255 * 20 + 30))
        path = os.path.join(self.root, "panel.bin")
        with open(path, "wb") as f:
            f.write(data)
        parameter = {"fileName": path, "strSwVersion": "1.23", "strCrc": "%08x" % zlib.crc32(data)}

        async def run():
            async with connect(self.server) as ws:
                first = await gather(ws, 1, lambda text: text if "onCoverStatusChange" in text else None, 30.0)
                self.assertTrue(first, "the first beat did not read the printer")
                asked = self.sim.frames("dc")
                self.assertEqual(self.sim.control("fault silence:DC:10"), "ok")
                end = time.time() + 30
                while self.sim.frames("dc") == asked and time.time() < end:
                    await asyncio.sleep(0.005)
                self.assertGreater(self.sim.frames("dc"), asked, "no status read came")
                return await update_with_progress(ws, parameter, "updateFrontpanel")
        answer, progress = asyncio.run(run())
        self.assertIsNotNone(answer, progress)
        ack = json.loads(answer)["resultAck"]
        self.assertEqual((ack["result"], ack["errorCode"]), (0, 0), ack)
        self.assertEqual(progress[-1:], [100], progress)


class R7TPrinter(EchoedOpenCodes, PrinterCountsCopies, R7Family, unittest.TestCase):
    MODEL = R7T
    HOST_COPIES = False

    def test_settings_requests(self):
        self.check_settings(R7T_SETTINGS + [
            (request_of("setPrintDensity", nDensity=4), (0, 0, "set density ok!")),
            (request_of("setPrinterLanguageType", nType=1), (0, 0, None)),
            (request_of("getPrinterLanguageType"), (1, 0, None)),
        ])

    def test_firmware_update_with_progress_and_a_cancel(self):
        self.update_then_cancel("updateFirmware", "cancleUpdateFirmware", "5.00")


if __name__ == "__main__":
    unittest.main(verbosity=2)
