"""The generation-2 K40 end to end: the running qvPrinter with the built library, the simulator
program answering as a K40 of protocol generation 2, and a WebSocket client. The K40 is listed
with its serial number, its four-key status report reaches the client as callbacks, settings are
set and read back, and the consumable requests answer from the printer.
"""
import asyncio
import json
import os
import shutil
import tempfile
import time
import unittest

from server_ws_test import Server, Simulator, connect, recv, reply_to, request

COM = 38
NAME = "K40_123456789a"  # the simulator's five-byte serial number


class SecondGenerationK40(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qvk40gen2_")
        self.port_map = os.path.join(self.folder, "ports")
        self.sim = Simulator(self.port_map, COM, "K40", ("--protocol", "2"))
        self.server = Server(port_map=self.port_map, extra_env={"QV_TIME_SCALE": "0.1"}).wait_listening()

    def tearDown(self):
        self.sim.stop()
        self.server.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    async def callbacks(self, ws, count, timeout=10.0):
        """The names and values of the next `count` status callbacks."""
        got = []
        end = time.time() + timeout
        while len(got) < count and time.time() < end:
            text = await recv(ws, end - time.time(), notices=True)
            if text is None:
                break
            doc = json.loads(text)
            callback = doc.get("resultAck", {}).get("callback")
            if isinstance(callback, dict):
                got.append(tuple(sorted(callback.items())))
        return got

    def test_listed_by_serial_number_and_every_status_change_reaches_the_client(self):
        async def run():
            async with connect(self.server) as ws:
                await ws.send(request("getAllPrinters"))
                listed = json.loads(await reply_to(ws, "getAllPrinters"))
                self.assertEqual(json.loads(listed["resultAck"]["info"]), {NAME: str(COM)})
                await self.callbacks(ws, 4)  # the first beat reports every value once
                steps = []
                for line, name, key, value in (("set capStatus 1", "onCoverStatusChange", "coverStatus", 1),
                                               ("set power 40", "onElectricityChange", "powerLever", 40),
                                               ("set paperStatus 1", "onPaperStatusChange", "paperStatus", 1),
                                               ("set rfidStatus 2", "onConsumablesRfidReadStatusChange",
                                                "consumableRfidReadStatus", 2)):
                    self.assertEqual(self.sim.control(line), "ok")
                    got = await self.callbacks(ws, 1)
                    steps.append((line, got, [tuple(sorted({"name": name, key: value}.items()))]))
                return steps
        for line, got, expected in asyncio.run(run()):
            self.assertEqual(got, expected, line)

    def test_settings_and_consumables(self):
        cases = [
            ({"apiName": "setPrintDensity", "parameter": {"nDensity": 5}}, 0),
            ({"apiName": "getPrintDensity"}, 5),
            ({"apiName": "setPrintSpeed", "parameter": {"nSpeed": 4}}, 0),
            ({"apiName": "getPrintSpeed"}, 4),
            ({"apiName": "setPrintLabelType", "parameter": {"nType": 2}}, 0),
            ({"apiName": "getPrintLabelType"}, 2),
            ({"apiName": "getPrinterSn"}, "123456789a"),
        ]

        async def run():
            got = []
            async with connect(self.server) as ws:
                await ws.send(request("getAllPrinters"))
                await reply_to(ws, "getAllPrinters")
                for req, _ in cases:
                    await ws.send(json.dumps(req))
                    text = await reply_to(ws, req["apiName"])
                    got.append(json.loads(text)["resultAck"]["result"] if text else None)
                docs = {}
                for api in ("getPrinterTagID", "getConsumablesRfidInfo", "getPrinterTimes"):
                    await ws.send(request(api))
                    text = await reply_to(ws, api)
                    docs[api] = json.loads(text)["resultAck"] if text else None
            return got, docs
        got, docs = asyncio.run(run())
        self.assertEqual(got, [expected for _, expected in cases])
        for api, ack in docs.items():
            self.assertIsNotNone(ack, api)
            self.assertEqual(ack["errorCode"], 0, (api, ack))


if __name__ == "__main__":
    unittest.main(verbosity=2)
