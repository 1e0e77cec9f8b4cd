"""Third-generation printers end to end: a WebSocket client on loopback, the running qvPrinter,
the built printer library and the simulator program speaking protocol generation 3.

The printer paces the job: each copy reaches the client as the printer counts it. Each test
starts its own simulator and server; waits are shortened with QV_TIME_SCALE.
"""
import asyncio
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from print_e2e_test import (TIME_SCALE, Client, PrintCase, Simulator, ack, notice_of, page_request,  # noqa: E402
                            picture, request)
from server_ws_test import connect  # noqa: E402


class Gen3Simulator(Simulator):
    """qvPrinterSim as a generation-3 printer on COM7, its copies paced by copy_ms; answer_codes:
    how it answers the codes the protocol leaves open (the simulator's --answer-codes)."""

    def __init__(self, root, model="K40", copy_ms=120, faults=(), answer_codes=None):
        args = ("--protocol", "3", "--copy-ms", str(copy_ms))
        if answer_codes:
            args += ("--answer-codes", answer_codes)
        super().__init__(root, faults, model=("--model", model), args=args, time_scale=TIME_SCALE)


class Gen3EndToEnd(PrintCase):
    root_prefix = "qvgen3_"
    listed_model = "K40"
    print_density = 3
    host_copies = False
    answer_codes = None

    def start(self, **kwargs):
        return self.add_simulator(Gen3Simulator(self.root, answer_codes=self.answer_codes, **kwargs))

    def test_three_pages_of_two_copies(self):
        # Each page goes once with its copy count: three passes.
        self.three_pages_of_two_copies(self.start())

    def test_cover_open_pauses_the_job_and_resume_finishes_it(self):
        sim = self.start()
        sim.control("set capStatus 1")
        self.cover_open_then_resume(sim, lambda: sim.control("set capStatus 0"))

    def test_stop_print_in_the_middle_of_a_job(self):
        printed, _ = self.stop_then_print_again(self.start(copy_ms=800))
        self.assertLess(printed, 8, "the stop left copies unprinted")

    def test_unplugged_printer_gives_an_error_and_a_new_job_prints_after_it_returns(self):
        self.unplug_then_print_again(self.start(copy_ms=800), (4,))

    def test_settings_requests(self):
        self.start()
        cases = [
            ({"apiName": "setPrintDensity", "parameter": {"nDensity": -5}},
             {"errorCode": 0, "info": "set density ok!", "result": 0}),
            ({"apiName": "getPrintDensity"}, {"errorCode": 0, "info": 251, "result": 251}),
            ({"apiName": "setPrintDensity", "parameter": {"nDensity": 128}},
             {"errorCode": -3, "info": "error setPrintDensity scope!", "result": -1}),
            ({"apiName": "setPrintSpeed", "parameter": {"nSpeed": 4}},
             {"errorCode": 0, "info": "set print speed ok!", "result": 0}),
            ({"apiName": "getPrintSpeed"}, {"errorCode": 0, "info": "get speed ok!", "result": 4}),
            ({"apiName": "setPrintSpeed", "parameter": {"nSpeed": 0}},
             {"errorCode": -3, "info": "error setPrintSpeed scope(0~5)!!", "result": -1}),
            ({"apiName": "setPrintLabelType", "parameter": {"nType": 2}},
             {"errorCode": 0, "info": "set print lable ok!", "result": 0}),
            ({"apiName": "getPrintLabelType"}, {"errorCode": 0, "info": 2, "result": 2}),
            ({"apiName": "setPrintPaper", "parameter": {"nType": 0}},
             {"errorCode": 0, "info": "set paper ok!", "result": 0}),
            ({"apiName": "setPrinterAutoShutDownTime", "parameter": {"nType": 3}},
             {"errorCode": 0, "info": "set shutdown time ok!", "result": 0}),
            ({"apiName": "getPrinterAutoShutDownTime"},
             {"errorCode": 0, "info": "get auto shutdown time ok!", "result": 3}),
            # The K40 has no language setting.
            ({"apiName": "setPrinterLanguageType", "parameter": {"nType": 1}},
             {"errorCode": -3, "info": "no support!", "result": -1}),
            ({"apiName": "getPrinterLanguageType"}, {"errorCode": -3, "info": "no support!", "result": -1}),
            ({"apiName": "setPrinterReset"}, {"errorCode": 0, "info": "reset printer ok!", "result": 0}),
            ({"apiName": "getPrintSpeed"}, {"errorCode": 0, "info": "get speed ok!", "result": 2}),
            ({"apiName": "getPower"}, {"errorCode": 0, "info": "get power ok!", "result": 80}),
        ]

        async def run():
            got = []
            async with connect(self.server) as ws:
                client = Client(ws)
                await self.select(client)
                for req, _ in cases:
                    reply = await client.ask(json.dumps(req), req["apiName"])
                    got.append(ack(reply))
            return got
        for (req, expected), got in zip(cases, asyncio.run(run())):
            self.assertEqual(got, expected, json.dumps(req))


class Gen3PageCommandsToldNoSupport(PrintCase):
    """A printer that answers a page command with the no-support frame: to the page commands that
    is neither a refusal nor an acceptance, whatever its data byte, and it costs a try. Told so
    once, the next try is answered and the page prints; told so on every try, the page ends with
    the command's own failure."""
    root_prefix = "qvgen3ns_"
    listed_model = "K40"
    print_density = 3
    host_copies = False

    maxDiff = None

    def test_each_no_support_answer_costs_a_try(self):
        sim = self.add_simulator(Gen3Simulator(self.root))
        printed = "printed"
        # (what, the fault on the page's road, what the client hears of the page)
        cases = [
            ("print start told once, data byte 0", "nosupport:01:1:00", printed),
            ("print start told once, data byte 1", "nosupport:01:1:01", printed),
            ("page information told once, data byte 1", "nosupport:13:1:01", printed),
            ("page start told on every try, data byte 1", "nosupport:03:35:01",
             (22, "printer command timeout or refuse!")),
            ("page end told on every try, data byte 1", "nosupport:e3:10:01", (22, "qvSetPageTerminal timeout!")),
        ]

        async def body(client):
            got = []
            for _, fault, _ in cases:
                sim.control("clear-faults")
                sim.control("fault " + fault)
                await self.start_job(client, 1)
                since = len(client.texts)
                reply = await client.ask(page_request(picture(1), 1), "commitJob")
                self.assertEqual(ack(reply)["info"], "commitJob ok!", reply)
                done = await client.until(lambda d: notice_of(d) == (1, 1) or
                                          (ack(d) or {}).get("cacheStatus") == "cancel", since=since)
                if notice_of(done or {}) == (1, 1):
                    got.append(printed)
                    reply = await client.ask(request("endJob"), "endJob")
                    self.assertEqual(ack(reply)["info"], "endJob ok!", reply)
                else:
                    got.append((ack(done)["errorCode"], ack(done)["info"]) if done else None)
            return got
        got = self.run_client(body)
        self.assertEqual(list(zip([c[0] for c in cases], got)), [(what, expected) for what, _, expected in cases])


class Gen3OnAnEchoingPrinter(Gen3EndToEnd):
    """The same road against a printer that answers every code the protocol leaves open with the
    command's own code."""
    answer_codes = "echo"


class Gen3OnAPrinterOfMixedCodes(Gen3EndToEnd):
    """The same road against a printer that answers each open code one of three ways."""
    answer_codes = "mixed:7"


if __name__ == "__main__":
    unittest.main(verbosity=2)
