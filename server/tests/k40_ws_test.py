"""The K40 family end to end: a WebSocket client on loopback, the running qvPrinter with the built
library, and the simulated K40 (type code 0x0301, sub-type 1) or K40M5Q (no sub-type) program on a
pseudo-terminal registered in a port map."""
import asyncio
import json
import os
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from print_e2e_test import Client, ack, notice_of, page_request, picture, read_pbm, request  # noqa: E402
from print_e2e_test import Simulator as PageSimulator  # noqa: E402
from server_ws_test import Server, Simulator, StatusSteps, connect, stop_peers  # noqa: E402

COM = 41
# (class, simulator arguments, type code)
CLASSES = [("K40", ["--sub-type", "1"], 0x0301),
           ("K40M5Q", [], 0x0300)]


class K40Simulator(Simulator):
    """qvPrinterSim as a K40 of the family, taking control lines; pages land in pages_dir."""

    def __init__(self, root, extra):
        self.port_map = os.path.join(root, "ports")
        self.pages_dir = tempfile.mkdtemp(prefix="pages_", dir=root)
        super().__init__(self.port_map, COM, "K40", [*extra, "--pages", self.pages_dir])

    pages = PageSimulator.pages
    wait_pages = PageSimulator.wait_pages

    def pages_built(self):
        answer = self.control("pages")
        if not answer.startswith("ok "):
            raise AssertionError(answer)
        return int(answer[3:])


class K40Family(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qvk40_")
        self.sim = None
        self.server = None

    def tearDown(self):
        stop_peers([self.sim], self.server, self.root)

    def start(self, extra, scale="0.25"):
        if self.server:
            self.server.close()
            self.sim.stop()
        self.sim = K40Simulator(self.root, extra)
        self.server = Server(port_map=self.sim.port_map, extra_env={"QV_TIME_SCALE": scale}).wait_listening()

    def run_client(self, body, timeout=120):
        async def run():
            async with connect(self.server) as ws:
                client = Client(ws)
                listed = await client.ask(request("getConnectPrinter"), "getConnectPrinter")
                self.assertEqual(ack(listed)["result"], "true", listed)
                return await body(client)
        return asyncio.run(asyncio.wait_for(run(), timeout))

    def test_a_job_with_copies_on_each_class(self):
        self.job_with_copies_on_each_class([])

    def test_a_job_with_copies_on_each_class_echoing_its_open_codes(self):
        self.job_with_copies_on_each_class(["--answer-codes", "echo"])

    def test_the_job_starts_on_each_class_answering_its_settings_plus_0x10(self):
        # The density answered 0x31 (the label type 0x33 as the protocol names it): taken.
        for name, extra, _ in CLASSES:
            with self.subTest(name):
                self.start([*extra, "--answer-codes", "tenth"])

                async def body(client):
                    start = len(client.texts)
                    await client.send(request("startJob", count=1, printDensity=4, printLabelType=2, printMode=1))
                    started = await client.until(lambda d: d.get("apiName") == "startJob", since=start)
                    density = await client.ask(request("getPrintDensity"), "getPrintDensity")
                    return ack(started), ack(density)
                started, density = self.run_client(body)
                self.assertEqual((started["errorCode"], started["info"]), (0, "startJob ok!"), started)
                self.assertEqual(density["result"], 4, density)

    def job_with_copies_on_each_class(self, sim_args):
        pictures = [picture(1), picture(2)]
        for name, extra, code in CLASSES:
            with self.subTest(name):
                self.start([*extra, *sim_args])

                async def body(client):
                    kind = await client.ask(request("getPrinterType"), "getPrinterType")
                    start = len(client.texts)
                    await client.send(request("startJob", count=3, printDensity=3, printLabelType=1, printMode=1))
                    started = await client.until(lambda d: d.get("apiName") == "startJob", since=start)
                    for rows, copies in zip(pictures, (2, 1)):
                        reply = await client.ask(page_request(rows, copies), "commitJob")
                        self.assertEqual(ack(reply)["info"], "commitJob ok!", reply)
                    await client.until(lambda d: notice_of(d) == (2, 1))
                    ended = await client.ask(request("endJob"), "endJob")
                    return ack(kind)["result"], ack(started)["info"], ack(ended)["info"], client.notices()
                kind, started, ended, notices = self.run_client(body)
                self.assertEqual((kind, started, ended), (code, "startJob ok!", "endJob ok!"))
                self.assertEqual(notices, [(1, 1), (1, 2), (2, 1)])
                pages = self.sim.wait_pages(3)
                self.assertEqual([read_pbm(p) for p in pages], [pictures[0], pictures[0], pictures[1]])

    def test_the_four_status_changes_reach_the_client(self):
        self.start(CLASSES[1][1])
        report = {"capStatus": 0, "paperStatus": 0, "power": 80, "rfidStatus": 0}
        # The first beat reports every status once, then each change its own.
        steps = [(None, report, [{"name": "onCoverStatusChange", "coverStatus": 0},
                                 {"name": "onElectricityChange", "powerLever": 80},
                                 {"name": "onPaperStatusChange", "paperStatus": 0},
                                 {"name": "onConsumablesRfidReadStatusChange", "consumableRfidReadStatus": 0}])]
        for line, key, name, callback_key, value in (
                ("set capStatus 1", "capStatus", "onCoverStatusChange", "coverStatus", 1),
                ("set power 0", "power", "onElectricityChange", "powerLever", 0),
                ("set paperStatus 1", "paperStatus", "onPaperStatusChange", "paperStatus", 1),
                ("set rfidStatus 1", "rfidStatus", "onConsumablesRfidReadStatusChange", "consumableRfidReadStatus", 1)):
            report = dict(report, **{key: value})
            steps.append((line, report, [{"name": name, callback_key: value}]))

        async def body(client):
            notices = StatusSteps(client.ws, client.texts)
            got = []
            for line, report, expected in steps:
                if line:
                    self.assertEqual(self.sim.control(line), "ok")
                got.append((line or "first beat", await notices.next(expected, report=report)))
            return got
        for label, step in self.run_client(body):
            step.judge(self, label)

    def test_settings_requests(self):
        no_support = {"errorCode": -3, "info": "no support!", "result": -1}
        common = [
            ({"apiName": "setPrintDensity", "parameter": {"nDensity": -2}},
             {"errorCode": 0, "info": "set density ok!", "result": 0}),
            ({"apiName": "getPrintDensity"}, {"errorCode": 0, "info": 254, "result": 254}),
            ({"apiName": "setPrintDensity", "parameter": {"nDensity": 6}},
             {"errorCode": -3, "info": "error setPrintDensity scope(1~5)!!", "result": -1}),
            ({"apiName": "setPrintLabelType", "parameter": {"nType": 2}},
             {"errorCode": 0, "info": "set print lable ok!", "result": 0}),
            ({"apiName": "getPrintLabelType"}, {"errorCode": 0, "info": 2, "result": 2}),
            ({"apiName": "setPrintPaper", "parameter": {"nType": 2}},
             {"errorCode": 0, "info": "set paper ok!", "result": 0}),
            ({"apiName": "setPrinterAutoShutDownTime", "parameter": {"nType": 2}},
             {"errorCode": 0, "info": "set shutdown time ok!", "result": 0}),
            ({"apiName": "getPrinterAutoShutDownTime"},
             {"errorCode": 0, "info": "get auto shutdown time ok!", "result": 2}),
            ({"apiName": "setPrinterLanguageType", "parameter": {"nType": 1}}, no_support),
            ({"apiName": "getPrinterSn"}, {"errorCode": 0, "info": "get sn success!", "result": "123456789a"}),
            ({"apiName": "getPower"}, {"errorCode": 0, "info": "get power ok!", "result": 80}),
            ({"apiName": "setPrinterReset"}, {"errorCode": 0, "info": "reset printer ok!", "result": 0}),
        ]
        own = {
            "K40": [
                ({"apiName": "setPrintSpeed", "parameter": {"nSpeed": 3}}, no_support),
                ({"apiName": "getPrintSpeed"}, no_support),
                ({"apiName": "getMacAddress"}, dict(no_support, result=False)),
            ],
            "K40M5Q": [
                ({"apiName": "setPrintSpeed", "parameter": {"nSpeed": 3}},
                 {"errorCode": 0, "info": "set print speed ok!", "result": 0}),
                ({"apiName": "getPrintSpeed"}, {"errorCode": 0, "info": "get speed ok!", "result": 3}),
                ({"apiName": "getMacAddress"},
                 {"errorCode": 0, "info": "00:1A:2B:3C:4D:5E", "result": "00:1A:2B:3C:4D:5E"}),
            ],
        }
        for name, extra, _ in CLASSES:
            with self.subTest(name):
                # A scale just below 1: each answer wait is the printer's own (50 ms) or, for the
                # commands of 2 ms (label type, speed, power-off time, reset), the port wait's
                # floor, which a simulator on a loaded machine still meets; at 1 they are 2 ms.
                self.start(extra, scale="0.99")
                cases = common + own[name]

                async def body(client):
                    got = []
                    for req, _ in cases:
                        got.append(ack(await client.ask(json.dumps(req), req["apiName"])))
                    return got
                for (req, expected), got in zip(cases, self.run_client(body)):
                    self.assertEqual(got, expected, json.dumps(req))

    def firmware(self, size):
        data = bytes((i * 7 + 3) & 0xFF for i in range(size))
        path = os.path.join(self.root, "fw.bin")
        with open(path, "wb") as f:
            f.write(data)
        return {"fileName": path, "strSwVersion": "5.00", "strCrc": "%08X" % zlib.crc32(data),
                "strHwVersion": "", "nPrinterType": 0}

    def test_update_firmware_with_progress_and_a_cancel(self):
        for name, extra, _ in CLASSES:
            with self.subTest(name):
                self.start(extra, scale="0.05")
                small = self.firmware(1000)

                async def body(client):
                    start = len(client.texts)
                    await client.send(request("updateFirmware", **small))
                    done = await client.until(
                        lambda d: d.get("apiName") == "updateFirmware" and "onUpdateFirmwareCompleted" not in
                        d["resultAck"], since=start, timeout=60)
                    await client.until(lambda d: d.get("resultAck", {}).get("onUpdateFirmwareCompleted") == 100,
                                       since=start, timeout=20)
                    progress = [d["resultAck"]["onUpdateFirmwareCompleted"] for d in client.docs()[start:]
                                if "onUpdateFirmwareCompleted" in d.get("resultAck", {})]
                    # A long update, cancelled once its transfer shows progress.
                    large = self.firmware(255 * 3000)
                    start = len(client.texts)
                    await client.send(request("updateFirmware", **large))
                    await client.until(lambda d: "onUpdateFirmwareCompleted" in d.get("resultAck", {}),
                                       since=start, timeout=30)
                    cancel = await client.ask(request("cancleUpdateFirmware"), "cancleUpdateFirmware")
                    # The printer is served again afterwards.
                    after = await client.ask(request("getPrinterSn"), "getPrinterSn", timeout=30)
                    # The cancelled update gets no reply of its own and never reaches 100.
                    await client.until(lambda d: False, timeout=1.0)
                    cancelled = [d["resultAck"] for d in client.docs()[start:] if d.get("apiName") == "updateFirmware"]
                    self.assertNotIn(100, [a.get("onUpdateFirmwareCompleted") for a in cancelled])
                    self.assertEqual([a for a in cancelled if "onUpdateFirmwareCompleted" not in a], [])
                    return ack(done), progress, ack(cancel), ack(after)
                done, progress, cancel, after = self.run_client(body)
                self.assertEqual(done, {"errorCode": 0, "info": "updateFirmwareApi ok!", "result": 0})
                self.assertEqual(progress, sorted(set(progress)))
                self.assertEqual(progress[-1], 100)
                self.assertEqual(cancel, {"errorCode": 0, "info": "cancleUpdateFirmware ok!", "result": 0})
                self.assertEqual(after["errorCode"], 0, after)


if __name__ == "__main__":
    unittest.main(verbosity=2)
