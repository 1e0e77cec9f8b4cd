"""Third-generation printers over WebSocket: the heartbeat's status callbacks, the information
requests and the firmware update, with the running qvPrinter, the built library and the
simulator program speaking protocol generation 3."""
import json
import os
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from print_gen3_e2e_test import Gen3Simulator  # noqa: E402
from server_ws_test import (PrinterAndServer, StatusSteps, ask, connect, cover, image, paper, power,  # noqa: E402
                            progress_shown, request, rfid, update_with_progress)


class Gen3Server(PrinterAndServer):
    MODEL = "K40"
    SCALE = "0.1"
    ANSWER_CODES = None
    folder_prefix = "qvgen3ws_"

    def start_simulator(self):
        return Gen3Simulator(self.folder, model=self.MODEL, answer_codes=self.ANSWER_CODES)


class Gen3HeartBeat(Gen3Server):
    def test_every_status_change_brings_its_callback(self):
        steps = [("first beat", None, [cover(0), power(80), paper(0), rfid(0)]),
                 ("set capStatus 1", "set capStatus 1", [cover(1)]),
                 ("set power 30", "set power 30", [power(30)]),
                 ("set paperStatus 1", "set paperStatus 1", [paper(1)]),
                 ("set rfidStatus 2", "set rfidStatus 2", [rfid(2)])]

        async def run():
            got = []
            async with connect(self.server) as ws:
                notices = StatusSteps(ws)
                for label, line, expected in steps:
                    if line:
                        self.sim.control(line)
                    got.append((label, await notices.next(expected)))
            return got
        for label, step in self.talk(run()):
            step.judge(self, label)


class Gen3K6tHeartBeat(Gen3Server):
    MODEL = "K6T"

    def test_cover_and_power_only(self):
        async def run():
            steps = []
            async with connect(self.server) as ws:
                notices = StatusSteps(ws)
                steps.append(("first beat", await notices.next([cover(0), power(80)])))
                self.sim.control("set paperStatus 1")
                self.sim.control("set rfidStatus 1")
                steps.append(("paper and RFID", await notices.next([], timeout=1.5)))
                self.sim.control("set capStatus 1")
                steps.append(("cover", await notices.next([cover(1)])))
            return steps
        for label, step in self.talk(run()):
            step.judge(self, label)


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
                    got.append(await ask(ws, request(api)))
            return got
        for (api, expected), got in zip(cases, self.talk(run())):
            self.assertEqual(got, expected, api)

    def test_printer_is_listed_with_its_serial_number(self):
        async def run():
            async with connect(self.server) as ws:
                return await ask(ws, request("getAllPrinters"))
        ack = self.talk(run())
        self.assertEqual(json.loads(ack["info"]), {"K40_123456789a": "7"})


class Gen3FirmwareUpdate(Gen3Server):
    SCALE = "0.05"

    def test_update_with_progress(self):
        data = image(1000, seed=11)
        parameter = {"fileName": self.path("fw.bin", data), "strSwVersion": "4.01",
                     "strCrc": "%08x" % zlib.crc32(data)}

        async def run():
            async with connect(self.server) as ws:
                return await update_with_progress(ws, parameter)
        answer, progress = self.talk(run())
        self.assertIsNotNone(answer, progress)
        self.assertEqual(json.loads(answer)["resultAck"], {"errorCode": 0, "info": "updateFirmwareApi ok!", "result": 0})
        self.assertEqual(progress, [0, 25, 51, 76, 100])

    def test_update_cancelled(self):
        data = image(255 * 3000, seed=11)
        parameter = {"fileName": self.path("big.bin", data), "strSwVersion": "4.01",
                     "strCrc": "%08X" % zlib.crc32(data)}

        async def run():
            got = []
            async with connect(self.server) as ws:
                await ws.send(request("updateFirmware", parameter))
                self.assertTrue(await progress_shown(ws), "no progress")
                got.append(await ask(ws, request("cancleUpdateFirmware")))
            return got
        self.assertEqual(self.talk(run()), [{"errorCode": 0, "info": "cancleUpdateFirmware ok!", "result": 0}])


class Gen3InformationFromAnEchoingPrinter(Gen3Information):
    """The information requests against a printer that answers every code the protocol leaves
    open with the command's own code (the label roll's too)."""
    ANSWER_CODES = "echo"


class Gen3FirmwareUpdateOnAnEchoingPrinter(Gen3FirmwareUpdate):
    ANSWER_CODES = "echo"


if __name__ == "__main__":
    unittest.main(verbosity=2)
