"""Settings, information and the heartbeat end to end: the running qvPrinter with the built
library, a simulated first-generation printer program on a pseudo-terminal, and a WebSocket client.
"""
import asyncio
import json
import unittest

from server_ws_test import PrinterAndServer, StatusSteps, ask, connect, heartbeat_notices, reply_to, request

COM = 37
NAME = "K6T_12345678"


def status_notice(name, key, value, cover, power):
    return {"apiName": "getPrinterHighLevelInfo",
            "resultAck": {"callback": {"name": name, key: value}, "errorCode": 0,
                          "info": {"capStatus": cover, "power": power}, "result": True}}


def cover(value, power):
    return status_notice("onCoverStatusChange", "coverStatus", value, value, power)


def power(value, cover_value):
    return status_notice("onElectricityChange", "powerLever", value, cover_value, value)


def online():
    return {"apiName": "printStatus",
            "resultAck": {"errorCode": 0, "info": "", "online": "online", "onlinePrinter": {NAME: str(COM)},
                          "result": 0}}


OFFLINE = {"apiName": "printStatus",
           "resultAck": {"errorCode": 0, "info": "no device connect!", "online": "offline", "result": 0}}


class EndToEnd(PrinterAndServer):
    COM = COM
    folder_prefix = "qvheartbeat_"

    def test_printer_comes_changes_goes_and_comes_back(self):
        async def run():
            steps = []
            async with connect(self.server) as ws:
                notices = StatusSteps(ws, callbacks=False)

                async def step(what, expected, quiet=False):
                    steps.append((what, await notices.next(expected, timeout=0.6 if quiet else 30.0)))
                # First beat: the list, then every status the first generation reports.
                await step("connect", [online(), cover(0, 80), power(80, 0)])
                await step("unchanged", [], quiet=True)
                self.assertEqual(self.sim.control("set capStatus 1"), "ok")
                await step("cover opened", [cover(1, 80)])
                self.assertEqual(self.sim.control("set power 0"), "ok")
                await step("power dropped", [power(0, 1)])
                # The first generation's report carries no paper status: taking the paper out
                # (a paper setting the printer keeps) tells nothing.
                self.assertEqual(self.sim.control("set paper 2"), "ok")
                await step("paper", [], quiet=True)
                self.sim.stop()
                await step("unplugged", [OFFLINE])
                await step("still unplugged", [], quiet=True)
                self.sim = self.start_simulator()
                await step("plugged back", [online(), cover(0, 80), power(80, 0)])
                # Requests go on as before with the printer selected again.
                await ws.send(request("getPrinterSn"))
                sn = json.loads(await reply_to(ws, "getPrinterSn"))
            return steps, sn
        steps, sn = asyncio.run(run())
        for what, step in steps:
            step.judge(self, what)
        self.assertEqual(sn, {"apiName": "getPrinterSn",
                              "resultAck": {"errorCode": 0, "info": "get sn success!", "result": "12345678"}})

    def test_a_status_read_the_printer_misses_is_announced_as_the_fallback_then_the_printers_values(self):
        # The printer silent to every try of one status read (five on this printer): the server
        # connects it again and announces the library's fallback status (cover shut, no power);
        # the next beat brings the printer's values back.
        async def run():
            async with connect(self.server) as ws:
                notices = StatusSteps(ws, callbacks=False)
                steps = [("connect", await notices.next([online(), cover(0, 80), power(80, 0)]))]
                self.assertEqual(self.sim.control("set capStatus 1"), "ok")
                steps.append(("cover opened", await notices.next([cover(1, 80)])))
                self.assertEqual(self.sim.control("fault silence:DC:5"), "ok")
                steps.append(("read missed",
                              await notices.next([cover(0, 0), power(0, 0), cover(1, 80), power(80, 1)])))
                steps.append(("unchanged", await notices.next([], timeout=0.6)))
            return steps
        for what, step in asyncio.run(run()):
            step.judge(self, what)

    def test_settings_and_information_through_the_library(self):
        cases = [
            ({"apiName": "setPrintDensity", "parameter": {"nDensity": 5}},
             {"errorCode": 0, "info": "set density ok!", "result": 0}),
            ({"apiName": "getPrintDensity"}, {"errorCode": 0, "info": 5, "result": 5}),
            ({"apiName": "setPrintSpeed", "parameter": {"nSpeed": "3"}},
             {"errorCode": -3, "info": "parameter error!", "result": -1}),
            ({"apiName": "setPrintSpeed", "parameter": {"nSpeed": 9}},
             {"errorCode": -3, "info": "error setPrintSpeed scope(1~5)!!", "result": -1}),
            ({"apiName": "setPrinterReset"}, {"errorCode": 0, "info": "reset printer ok!", "result": 0}),
            ({"apiName": "getPrintDensity"}, {"errorCode": 0, "info": 3, "result": 3}),
            ({"apiName": "getMacAddress"},
             {"errorCode": 0, "info": "00:1A:2B:3C:4D:5E", "result": "00:1A:2B:3C:4D:5E"}),
            ({"apiName": "getPrinterSoftwareVersion"},
             {"errorCode": 0, "info": "get software version success!", "result": "4.01"}),
            ({"apiName": "getPrinterTimes"}, {"errorCode": -3, "info": "no support!", "result": -1}),
            ({"apiName": "getPrinterHighLevelInfo"},
             {"errorCode": 0, "info": '{\n\t"capStatus" : 0,\n\t"power" : 80\n}\n', "result": True}),
        ]

        async def run():
            got = []
            async with connect(self.server) as ws:
                await heartbeat_notices(ws, 3)
                for req, _ in cases:
                    got.append(await ask(ws, req))
            return got
        for (req, expected), got in zip(cases, asyncio.run(run())):
            self.assertEqual(got, expected, json.dumps(req))


if __name__ == "__main__":
    unittest.main(verbosity=2)
