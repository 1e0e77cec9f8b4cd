"""Settings, information and the heartbeat end to end: the running qvPrinter with the built
library, a simulated first-generation printer program on a pseudo-terminal, and a WebSocket client.
"""
import asyncio
import json
import unittest

from server_ws_test import PrinterAndServer, ask, connect, heartbeat_notices, reply_to, request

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

    async def quiet(self, ws, seconds=0.6):
        """Whatever notices arrive within `seconds` (none expected)."""
        return await heartbeat_notices(ws, 1, seconds)

    def test_printer_comes_changes_goes_and_comes_back(self):
        async def run():
            steps = []
            async with connect(self.server) as ws:
                # First beat: the list, then every status the first generation reports.
                steps.append(("connect", await heartbeat_notices(ws, 3), [online(), cover(0, 80), power(80, 0)]))
                steps.append(("unchanged", await self.quiet(ws), []))
                self.assertEqual(self.sim.control("set capStatus 1"), "ok")
                steps.append(("cover opened", await heartbeat_notices(ws, 1), [cover(1, 80)]))
                self.assertEqual(self.sim.control("set power 0"), "ok")
                steps.append(("power dropped", await heartbeat_notices(ws, 1), [power(0, 1)]))
                # The first generation's report carries no paper status: taking the paper out
                # (a paper setting the printer keeps) tells nothing.
                self.assertEqual(self.sim.control("set paper 2"), "ok")
                steps.append(("paper", await self.quiet(ws), []))
                self.sim.stop()
                steps.append(("unplugged", await heartbeat_notices(ws, 1), [OFFLINE]))
                steps.append(("still unplugged", await self.quiet(ws), []))
                self.sim = self.start_simulator()
                steps.append(("plugged back", await heartbeat_notices(ws, 3), [online(), cover(0, 80), power(80, 0)]))
                # Requests go on as before with the printer selected again.
                await ws.send(request("getPrinterSn"))
                steps.append(("request", [json.loads(await reply_to(ws, "getPrinterSn"))],
                              [{"apiName": "getPrinterSn",
                                "resultAck": {"errorCode": 0, "info": "get sn success!", "result": "12345678"}}]))
            return steps
        for what, got, expected in asyncio.run(run()):
            self.assertEqual(got, expected, what)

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
