"""Third-generation printers over WebSocket: the heartbeat's status callbacks, the information
requests and the firmware update, with the running qvPrinter, the built library and the
simulator program speaking protocol generation 3."""
import asyncio
import json
import os
import shutil
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from print_gen3_e2e_test import Gen3Simulator  # noqa: E402
from server_ws_test import Server, connect, recv, reply_to, request  # noqa: E402


def image(size, seed=11):
    out = bytearray()
    x = seed
    for _ in range(size):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


class Gen3Server(unittest.TestCase):
    MODEL = "K40"
    SCALE = "0.1"

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qvgen3ws_")
        self.sim = Gen3Simulator(self.folder, model=self.MODEL)
        try:
            self.server = Server(port_map=self.sim.port_map, extra_env={"QV_TIME_SCALE": self.SCALE}).wait_listening()
        except Exception:
            self.sim.stop()
            raise

    def tearDown(self):
        self.sim.stop()
        self.server.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def talk(self, coro):
        return asyncio.run(asyncio.wait_for(coro, 120))

    async def callbacks(self, ws, count, timeout=10.0):
        """The next `count` status callbacks of the heartbeat, as (name, value); other texts are
        passed over."""
        got = []
        end = time.time() + timeout
        while len(got) < count and time.time() < end:
            text = await recv(ws, end - time.time(), notices=True)
            if text is None:
                break
            if not text.startswith("{\n"):
                continue
            ack = json.loads(text).get("resultAck", {})
            callback = ack.get("callback")
            if callback:
                value = [v for k, v in callback.items() if k != "name"][0]
                got.append((callback["name"], value))
        return got


class Gen3HeartBeat(Gen3Server):
    def test_every_status_change_brings_its_callback(self):
        async def run():
            steps = []
            async with connect(self.server) as ws:
                steps.append(("first beat", await self.callbacks(ws, 4)))
                for line in ("set capStatus 1", "set power 30", "set paperStatus 1", "set rfidStatus 2"):
                    self.sim.control(line)
                    steps.append((line, await self.callbacks(ws, 1)))
            return steps
        steps = self.talk(run())
        self.assertEqual(steps, [
            ("first beat", [("onCoverStatusChange", 0), ("onElectricityChange", 80), ("onPaperStatusChange", 0),
                            ("onConsumablesRfidReadStatusChange", 0)]),
            ("set capStatus 1", [("onCoverStatusChange", 1)]),
            ("set power 30", [("onElectricityChange", 30)]),
            ("set paperStatus 1", [("onPaperStatusChange", 1)]),
            ("set rfidStatus 2", [("onConsumablesRfidReadStatusChange", 2)]),
        ])


class Gen3K6tHeartBeat(Gen3Server):
    MODEL = "K6T"

    def test_cover_and_power_only(self):
        async def run():
            steps = []
            async with connect(self.server) as ws:
                steps.append(("first beat", await self.callbacks(ws, 2)))
                self.sim.control("set paperStatus 1")
                self.sim.control("set rfidStatus 1")
                steps.append(("paper and RFID", await self.callbacks(ws, 1, timeout=1.5)))
                self.sim.control("set capStatus 1")
                steps.append(("cover", await self.callbacks(ws, 1)))
            return steps
        self.assertEqual(self.talk(run()), [
            ("first beat", [("onCoverStatusChange", 0), ("onElectricityChange", 80)]),
            ("paper and RFID", []),
            ("cover", [("onCoverStatusChange", 1)]),
        ])


class Gen3Information(Gen3Server):
    def test_information_requests(self):
        cases = [
            ("getPrinterSn", {"errorCode": 0, "info": "get sn success!", "result": "123456789a"}),
            ("getPrinterHardwareVersion", {"errorCode": 0, "info": "get hardware version success!", "result": "1.05"}),
            ("getMacAddress", {"errorCode": 0, "info": "00:1A:2B:3C:4D:5E", "result": "00:1A:2B:3C:4D:5E"}),
            ("getPrinterHighLevelInfo",
             {"errorCode": 0, "result": True,
              "info": '{\n\t"capStatus" : 0,\n\t"paperStatus" : 0,\n\t"power" : 80,\n\t"rfidStatus" : 0\n}\n'}),
            ("getPrinterTimes", {"errorCode": 0, "info": "get printer time success!",
                                 "result": '{"parameter":{"qestrictionNumber":500,"usedNumber":12}}\n'}),
            ("getConsumablesRfidInfo",
             {"errorCode": 0, "info": "get rfid information success!", "result": 0,
              "RFID_UUID": "0123456789abcdef", "RFID_BARCODE": "BC123", "RFID_BATCH_SERIAL_NUMBER": "LOT7",
              "RFID_ALL_PAPER_METRES": 500, "RFID_USED_PAPER_METRES": 12, "RFID_CONSUMABLES_TYPE": "3"}),
            ("getPrinterTagID", {"errorCode": 0, "info": "get tag id success!",
                                 "result": '{"IdNumber":2,"parameter":[{"UUID":"1011121314151617",'
                                           '"qestrictionNumber":1001,"usedNumber":10},{"UUID":"2021222324252627",'
                                           '"qestrictionNumber":1002,"usedNumber":20}]}\n'}),
        ]

        async def run():
            got = []
            async with connect(self.server) as ws:
                for api, _ in cases:
                    await ws.send(request(api))
                    text = await reply_to(ws, api)
                    got.append(json.loads(text)["resultAck"] if text else None)
            return got
        for (api, expected), got in zip(cases, self.talk(run())):
            self.assertEqual(got, expected, api)

    def test_printer_is_listed_with_its_serial_number(self):
        async def run():
            async with connect(self.server) as ws:
                await ws.send(request("getAllPrinters"))
                return json.loads(await reply_to(ws, "getAllPrinters"))["resultAck"]
        ack = self.talk(run())
        self.assertEqual(json.loads(ack["info"]), {"K40_123456789a": "7"})


class Gen3FirmwareUpdate(Gen3Server):
    SCALE = "0.05"

    def path(self, name, content):
        p = os.path.join(self.folder, name)
        with open(p, "wb") as f:
            f.write(content)
        return p

    async def update(self, ws, parameter):
        """The update's reply and its progress values (until the reply and the 100 came)."""
        await ws.send(request("updateFirmware", parameter))
        progress, answer = [], None
        end = time.time() + 60
        while time.time() < end and (answer is None or (100 not in progress and answer["result"] == 0)):
            text = await recv(ws, end - time.time())
            if text is None:
                break
            doc = json.loads(text)
            if doc.get("apiName") != "updateFirmware":
                continue
            if "onUpdateFirmwareCompleted" in doc["resultAck"]:
                progress.append(doc["resultAck"]["onUpdateFirmwareCompleted"])
            else:
                answer = doc["resultAck"]
        return answer, progress

    def test_update_with_progress(self):
        data = image(1000)
        parameter = {"fileName": self.path("fw.bin", data), "strSwVersion": "4.01",
                     "strCrc": "%08x" % zlib.crc32(data)}

        async def run():
            async with connect(self.server) as ws:
                return await self.update(ws, parameter)
        answer, progress = self.talk(run())
        self.assertEqual(answer, {"errorCode": 0, "info": "updateFirmwareApi ok!", "result": 0})
        self.assertEqual(progress, [0, 25, 51, 76, 100])

    def test_update_cancelled(self):
        data = image(255 * 3000)
        parameter = {"fileName": self.path("big.bin", data), "strSwVersion": "4.01",
                     "strCrc": "%08X" % zlib.crc32(data)}

        async def run():
            got = []
            async with connect(self.server) as ws:
                await ws.send(request("updateFirmware", parameter))
                while True:
                    text = await recv(ws, 30)
                    self.assertIsNotNone(text, "no progress")
                    if "onUpdateFirmwareCompleted" in text:
                        break
                await ws.send(request("cancleUpdateFirmware"))
                got.append(json.loads(await reply_to(ws, "cancleUpdateFirmware"))["resultAck"])
            return got
        self.assertEqual(self.talk(run()), [{"errorCode": 0, "info": "cancleUpdateFirmware ok!", "result": 0}])


if __name__ == "__main__":
    unittest.main(verbosity=2)
