"""Several clients on one printer: a job belongs to the client that started it. What other
clients ask meanwhile (but a stop, pause or resume) never changes its pages' outcome or the
reason it is given, never takes the job over or silences it; each reply carries its own
request's outcome. Real server, simulated printers, clients over loopback."""
import asyncio
import json
import os
import signal
import tempfile
import time
import unittest
import zlib

import websockets

from clients_ws_test import Texts, start_job
from print_e2e_test import bmp_base64, page_request, picture
from server_ws_test import (PrinterAndServer, Server, Simulator, connect, end_process, heartbeat_notices, reply_to,
                            request, stop_peers)

NO_SUPPORT = {"errorCode": -3, "info": "no support!", "result": -1}
BUSY = 9
BUSY_INFO = "another client's job is running!"


def ack(doc):
    return doc["resultAck"] if doc else None


def commit_outcomes(texts):
    """The replies to "commitJob" (page notices left out), in order."""
    return [d["resultAck"] for d in texts.docs
            if d.get("apiName") == "commitJob" and "onPrintPageCompleted" not in d.get("resultAck", {})]


async def repeat(ws, text, period, stop):
    """Sends text every `period` seconds until the event stop is set; replies are left to others."""
    while not stop.is_set():
        await ws.send(text)
        try:
            await asyncio.wait_for(stop.wait(), period)
        except asyncio.TimeoutError:
            pass


class OnePrinter(PrinterAndServer):
    """One K40 (type code 0x0301) whose pages land in a folder, and a server that selects it."""
    MODEL = "K40"
    COM = 51
    SCALE = "0.25"
    folder_prefix = "qvshared_"

    def start_simulator(self):
        self.pages_dir = os.path.join(self.folder, "pages")
        os.makedirs(self.pages_dir, exist_ok=True)
        return Simulator(self.port_map, self.COM, self.MODEL, ["--sub-type", "1", "--pages", self.pages_dir])

    def pages(self):
        return len([n for n in os.listdir(self.pages_dir) if n.endswith(".pbm")])

    async def start_page(self, job, copies):
        """Starts a job of one page of `copies` copies on `job`; returns once the page is taken."""
        started = await job.ask(start_job(copies), "startJob")
        self.assertEqual(ack(started)["info"], "startJob ok!", started)
        committed = await job.ask(page_request(picture(1), copies), "commitJob")
        self.assertEqual(ack(committed)["info"], "commitJob ok!", committed)

    async def poll(self, ws, api, stop):
        """Replies to `api` asked again and again until stop() is true."""
        texts = Texts(ws)
        got = []
        while not stop():
            reply = await texts.ask(request(api), api, timeout=30)
            got.append(ack(reply))
            texts.docs.clear()
        return got


class PollingBeside(OnePrinter):
    def test_a_page_prints_whole_while_another_client_polls_a_request_the_printer_refuses(self):
        copies = 8

        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                job = Texts(a)
                await self.start_page(job, copies)
                ended = []

                async def page_end():
                    ended.append(await job.until(
                        lambda d: d.get("resultAck", {}).get("onPrintPageCompleted") == copies or
                        (d.get("apiName") == "commitJob" and d["resultAck"].get("result") == -1), 60))
                polls, _ = await asyncio.gather(self.poll(b, "getPrintSpeed", lambda: ended), page_end())
                await job.until(lambda d: False, 1.0)  # a late failure would come now
                return job, polls
        job, polls = self.talk(run())
        self.assertEqual(commit_outcomes(job), [{"errorCode": 0, "info": "commitJob ok!", "result": 0}])
        self.assertEqual(job.notices(), list(range(1, copies + 1)))
        self.assertGreater(len(polls), 2)
        self.assertEqual([p for p in polls if p != NO_SUPPORT], [])

    def test_paper_out_pauses_the_page_whatever_another_client_polls(self):
        # (request polled, what each of its replies must hold)
        cases = [
            ("getPrintDensity", {"errorCode": 0}),
            ("getAllPrinters", {"errorCode": 0, "result": "true"}),
        ]
        for api, expected in cases:
            with self.subTest(api):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b:
                        job = Texts(a)
                        await self.start_page(job, 6)
                        # The printer answers the next page start of the page with "no paper".
                        await job.until(lambda d: d.get("resultAck", {}).get("onPrintPageCompleted") == 1, 30)
                        self.assertEqual(self.sim.control("fault error:03:1:2"), "ok")
                        paused = []

                        async def pause():
                            paused.append(await job.until(
                                lambda d: d.get("apiName") == "commitJob" and d["resultAck"].get("result") == -1,
                                30))
                        polls, _ = await asyncio.gather(self.poll(b, api, lambda: paused), pause())
                        await job.until(lambda d: False, 1.0)
                        await job.ask(request("endJob"), "endJob")
                        return job, polls
                job, polls = self.talk(run())
                self.assertEqual(commit_outcomes(job)[1:],
                                 [{"cacheStatus": "pause", "errorCode": 2, "info": "No paper", "result": -1}])
                self.assertGreater(len(polls), 2)
                self.assertEqual([p for p in polls if {k: p.get(k) for k in expected} != expected], [])


class RequestOutcomes(OnePrinter):
    # Longer than an idle thread would be kept for another task (2 s, real time): were requests
    # handed to threads kept from earlier ones, the refused request's thread would then be the
    # only one the update right behind it could be handed to.
    IDLE = 3.0

    def test_a_refused_request_leaves_nothing_for_the_next_request_on_its_thread(self):
        data = bytes((i * 7 + 3) & 0xFF for i in range(1000))
        update = {"fileName": self.path("fw.bin", data), "strSwVersion": "5.00",
                  "strCrc": "%08X" % zlib.crc32(data), "strHwVersion": "", "nPrinterType": 0}
        # whose "getPrintSpeed" the printer refuses before the update: another client's, or the
        # updating client's own
        for who in ("another client", "the same client"):
            with self.subTest(who):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b:
                        updating = Texts(a)
                        refusing = Texts(b) if who == "another client" else updating
                        await asyncio.sleep(self.IDLE)
                        refused = await refusing.ask(request("getPrintSpeed"), "getPrintSpeed")
                        await asyncio.sleep(0.3)  # its thread is done with it
                        await a.send(request("updateFirmware", update))
                        done = await updating.until(lambda d: d.get("apiName") == "updateFirmware" and
                                                    "onUpdateFirmwareCompleted" not in d["resultAck"], 60)
                        return ack(refused), ack(done)
                refused, done = self.talk(run())
                self.assertEqual(refused, NO_SUPPORT)
                self.assertEqual(done, {"errorCode": 0, "info": "updateFirmwareApi ok!", "result": 0})


class OwnedJob(OnePrinter):
    def test_another_client_cannot_take_over_or_silence_a_running_job(self):
        copies = 4
        name, port = "K40_123456789a", self.COM
        # (request of the other client, the reply it gets while the job runs)
        refused = [
            (request("startJob", {"count": 1}), "startJob", -1),
            (page_request(picture(2), 1), "commitJob", -1),
            (request("endJob"), "endJob", -1),
            (request("selectPrinter", {"printerName": name, "port": port}), "selectPrinter", False),
            (request("closePrinter"), "closePrinter", "false"),
            (request("picturePrint", {"printData": bmp_base64(picture(3))}), "picturePrint", -1),
            (request("initSdk"), "initSdk", -1),
        ]

        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                job, other = Texts(a), Texts(b)
                await self.start_page(job, copies)
                got = []
                for text, api, _ in refused:
                    got.append(ack(await other.ask(text, api)))
                await job.until(lambda d: d.get("resultAck", {}).get("onPrintPageCompleted") == copies, 60)
                ended = await job.ask(request("endJob"), "endJob")
                # The job is over: the other client may start its own.
                own = await other.ask(start_job(1), "startJob")
                await other.ask(request("endJob"), "endJob")
                return job, other, got, ended, own
        job, other, got, ended, own = self.talk(run())
        for (_, api, result), reply in zip(refused, got):
            self.assertEqual(reply, {"errorCode": BUSY, "info": BUSY_INFO, "result": result}, api)
        self.assertEqual(commit_outcomes(job), [{"errorCode": 0, "info": "commitJob ok!", "result": 0}])
        self.assertEqual(job.notices(), list(range(1, copies + 1)))
        self.assertEqual(other.notices(), [])
        self.assertEqual(ack(ended)["info"], "endJob ok!", ended)
        self.assertEqual(ack(own)["info"], "startJob ok!", own)
        self.assertEqual(self.pages(), copies + 0)


class SwitchUnderLoad(PrinterAndServer):
    """At the real pace: a "pausePrint" without a job waits three seconds for the worker, so one a
    second keeps requests overlapping all the time."""
    SCALE = "1"
    COM = 53
    folder_prefix = "qvswitch_"
    # Seconds from plugging the printer back until a new client's first reply names it: the
    # heartbeat's reselection beats every 2 s; waiting behind the stream of requests took 15 s
    # and more.
    BOUND = 10.0

    @staticmethod
    async def printer_status(ws, online, timeout):
        """The next "printStatus" notice saying `online`, or None."""
        end = time.time() + timeout
        while time.time() < end:
            for n in await heartbeat_notices(ws, 1, end - time.time()):
                if n.get("apiName") == "printStatus" and n["resultAck"]["online"] == online:
                    return n
        return None

    def test_the_printer_is_selected_again_and_a_new_client_served_while_requests_keep_coming(self):
        name = "K6T_12345678"

        async def run():
            async with connect(self.server) as busy, connect(self.server) as watcher:
                await busy.send(request("getConnectPrinter"))
                self.assertIn(name, await reply_to(busy, "getConnectPrinter") or "")
                stop = asyncio.Event()
                load = asyncio.ensure_future(repeat(busy, request("pausePrint"), 1.0, stop))
                try:
                    await asyncio.sleep(4)  # overlapping already
                    self.sim.stop()
                    offline = await self.printer_status(watcher, "offline", 20)
                    await asyncio.sleep(1)
                    self.sim = self.start_simulator()
                    plugged = time.time()
                    async with connect(self.server) as newcomer:
                        await newcomer.send(request("getConnectPrinter"))
                        first = await reply_to(newcomer, "getConnectPrinter", 40)
                        served = time.time() - plugged
                finally:
                    stop.set()
                    await load
                return offline, first, served
        offline, first, served = self.talk(run())
        self.assertIsNotNone(offline, "the unplugged printer was not noticed")
        self.assertIn(name, first or "", first)
        self.assertLess(served, self.BOUND, served)


class SilentPortsBench(unittest.TestCase):
    """Simulated printers (com, model, whether it stays silent) and a server at the real pace: a
    silent port costs seconds each time it is probed. Runs no test of its own."""
    PRINTERS = []
    folder_prefix = "qvsilent_"

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix=self.folder_prefix)
        port_map = os.path.join(self.folder, "ports")
        self.sims, self.server = [], None
        try:
            for com, model, silent in self.PRINTERS:
                extra = ["--fault", "silence:any:1000000"] if silent else []
                self.sims.append(Simulator(port_map, com, model, extra))
            self.server = Server(port_map=port_map, extra_env={"QV_TIME_SCALE": "1"}).wait_listening()
        except BaseException:
            self.tearDown()
            raise

    def tearDown(self):
        stop_peers(self.sims, self.server, self.folder)


class SilentPorts(SilentPortsBench):
    """A printer that answers beside three ports whose printers stay silent. What needs no probe is
    answered at once: a new client's first request, and the selection of the printer that answers."""
    HEALTHY = ("K6T_12345678", 61)
    PRINTERS = [(61, "K6T", False), (62, "K6T", True), (63, "V9", True), (64, "K40", True)]
    WINDOW = 12.0  # seconds of new clients and selections: the silent ports are probed again meanwhile
    BOUND = 3.0    # seconds; behind the probing it took 9 s and more

    def test_new_clients_and_selections_are_not_held_behind_probes_of_silent_ports(self):
        name, port = self.HEALTHY

        async def newcomers(end):
            """(seconds to its first reply, the reply) of a new client after another until end."""
            got = []
            while time.time() < end:
                start = time.time()
                async with connect(self.server) as ws:
                    await ws.send(request("getConnectPrinter"))
                    reply = await reply_to(ws, "getConnectPrinter", 30)
                    got.append((time.time() - start, reply))
                await asyncio.sleep(0.3)
            return got

        async def selections(ws, end):
            got = []
            while time.time() < end:
                start = time.time()
                await ws.send(request("selectPrinter", {"printerName": name, "port": port}))
                reply = await reply_to(ws, "selectPrinter", 30)
                got.append((time.time() - start, reply))
                await asyncio.sleep(0.3)
            return got

        async def run():
            async with connect(self.server) as selector:
                # The first client waits for the discovery that finds the printer: that one needs
                # the probes.
                await selector.send(request("getConnectPrinter"))
                self.assertIn(name, await reply_to(selector, "getConnectPrinter", 60) or "")
                end = time.time() + self.WINDOW
                return await asyncio.gather(newcomers(end), selections(selector, end))
        for what, got in zip(("first replies", "selections"), asyncio.run(asyncio.wait_for(run(), 180))):
            self.assertGreater(len(got), 3, what)
            self.assertEqual([r for _, r in got if name not in (r or "")], [], what)
            slowest = max(t for t, _ in got)
            self.assertLess(slowest, self.BOUND, (what, [round(t, 2) for t, _ in got]))


async def until_closed(texts, timeout):
    """Keeps what the connection receives until the server closes it or the time is up; the close
    frame's (code, reason), None when it was not closed."""
    try:
        await texts.until(lambda d: False, timeout)
    except websockets.ConnectionClosed as e:
        return e.code, e.reason
    return None


def terminate(server):
    """Sends SIGTERM to the server; (its exit code, seconds until it ended)."""
    start = time.time()
    code = end_process(server.proc, signal.SIGTERM, 60)
    return code, time.time() - start


# Seconds from SIGTERM to the server's end, whatever runs: the shut-down's own bound is 9 s (8.5 s
# for the work, then 0.5 s for the last replies); behind a discovery of silent ports or a long page
# it took 25 s and more, behind a stop of a printer fallen silent 15 s.
SHUTDOWN_BOUND = 10.0


class ShutDownMidPage(OnePrinter):
    def shut_down_mid_page(self, fault=None):
        """SIGTERM while a long page prints (after FAULT, when given): the server ends in time, its
        client is told the page was cancelled and the other client is told nothing."""
        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                job, other = Texts(a), Texts(b)
                await self.start_page(job, 200)
                await job.until(lambda d: d.get("resultAck", {}).get("onPrintPageCompleted") == 1, 30)
                if fault:
                    self.assertEqual(self.sim.control(fault), "ok")
                ended = asyncio.get_running_loop().run_in_executor(None, terminate, self.server)
                told = await job.until(lambda d: d.get("apiName") == "commitJob" and
                                       d["resultAck"].get("result") == -1, 30)
                closed = await until_closed(other, 30)
                return told, await ended, other, closed
        told, (code, took), other, closed = self.talk(run())
        self.assertEqual(ack(told), {"cacheStatus": "cancel", "errorCode": -1,
                                     "info": "the print server is shutting down!", "result": -1})
        self.assertEqual(closed, (1001, "the print server is shutting down"), "how the other client was closed")
        self.assertEqual(code, 0)
        self.assertLess(took, SHUTDOWN_BOUND)
        self.assertEqual(commit_outcomes(other), [])


class ShutDownDuringAPage(ShutDownMidPage):
    def test_a_long_page_is_stopped_and_its_client_told(self):
        self.shut_down_mid_page()


class ShutDownWhileThePrinterIsSilent(ShutDownMidPage):
    # The printer answers nothing from the middle of the page on: the stop's print-end tries
    # each wait out their time, which no one shortens here.
    SCALE = "1"

    def test_sigterm_ends_the_server_in_time_and_the_page_is_reported_cancelled(self):
        self.shut_down_mid_page("fault silence:any:1000000")


class ShutDownDuringAnUpdate(PrinterAndServer):
    COM = 55
    SCALE = "0.05"
    folder_prefix = "qvshutupdate_"

    def test_the_update_is_cancelled_and_its_client_told(self):
        data = bytes((i * 7 + 3) & 0xFF for i in range(255 * 3000))
        path = self.path("fw.bin", data)
        update = {"fileName": path, "strSwVersion": "5.00", "strCrc": "%08X" % zlib.crc32(data),
                  "strHwVersion": "", "nPrinterType": 0}

        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                updating, other = Texts(a), Texts(b)
                await a.send(request("updateFirmware", update))
                self.assertIsNotNone(await updating.until(
                    lambda d: "onUpdateFirmwareCompleted" in d.get("resultAck", {}), 30))
                ended = asyncio.get_running_loop().run_in_executor(None, terminate, self.server)
                told = await updating.until(lambda d: d.get("apiName") == "updateFirmware" and
                                            "onUpdateFirmwareCompleted" not in d["resultAck"], 30)
                await until_closed(other, 30)
                return told, await ended, updating, other
        told, (code, took), updating, other = self.talk(run())
        self.assertEqual(ack(told), {"errorCode": 7, "info": "cancle update firmware!", "result": -1})
        progress = [d["resultAck"]["onUpdateFirmwareCompleted"] for d in updating.docs
                    if "onUpdateFirmwareCompleted" in d.get("resultAck", {})]
        self.assertNotIn(100, progress)
        self.assertEqual(code, 0)
        self.assertLess(took, SHUTDOWN_BOUND)
        self.assertEqual([d for d in other.docs if d.get("apiName") == "updateFirmware"], [])


class ShutDownWhileSilentPortsAreProbed(SilentPortsBench):
    """Eight ports whose printers stay silent: a discovery of them takes 25 s."""
    PRINTERS = [(com, "K6T", True) for com in range(71, 79)]

    def test_sigterm_ends_the_server_in_the_middle_of_the_discovery(self):
        async def run():
            async with connect(self.server), connect(self.server):
                await asyncio.sleep(2)  # the first client's connection is probing the ports
                return await asyncio.get_running_loop().run_in_executor(None, terminate, self.server)
        code, took = asyncio.run(asyncio.wait_for(run(), 120))
        self.assertEqual(code, 0)
        self.assertLess(took, SHUTDOWN_BOUND)


if __name__ == "__main__":
    unittest.main(verbosity=2)
