"""The K52 family end to end: the running qvPrinter with the built library, a simulated K52U of
the first generation (the simulator program on a pseudo-terminal) and a WebSocket client. The
printer is listed with its serial number and selected; its settings are set and read back; its
cover, power, paper and RFID reader each announce their change; its tag records and consumable
record reach the client. Its pages print once each with their copy count and EPC, every copy the
printer reports reaches the client with that label's EPC, and a stop ends the copies under way.
"""
import asyncio
import json
import tempfile
import unittest

from server_ws_test import PrinterAndServer, Server, StatusSteps, ask, connect, heartbeat_notices, request, stop_peers
from print_e2e_test import Client, ack, notice_of, page_request, picture, read_pbm
from print_e2e_test import Simulator as PageSimulator
from print_e2e_test import request as print_request

COM = 39
NAME = "K52U_123456789a"
REPORT_KEYS = ("capStatus", "paperStatus", "power", "rfidStatus")


def status_notice(callback, key, value, report):
    return {"apiName": "getPrinterHighLevelInfo",
            "resultAck": {"callback": {"name": callback, key: value}, "errorCode": 0,
                          "info": dict(zip(REPORT_KEYS, report)), "result": True}}


# (callback, callback key, report key) of each status value, in the order the heartbeat checks them.
WATCHES = [("onCoverStatusChange", "coverStatus", "capStatus"),
           ("onElectricityChange", "powerLever", "power"),
           ("onPaperStatusChange", "paperStatus", "paperStatus"),
           ("onConsumablesRfidReadStatusChange", "consumableRfidReadStatus", "rfidStatus")]


def notice_for(report_key, report):
    for callback, key, rkey in WATCHES:
        if rkey == report_key:
            return status_notice(callback, key, report[REPORT_KEYS.index(rkey)], report)
    raise KeyError(report_key)


def online():
    return {"apiName": "printStatus",
            "resultAck": {"errorCode": 0, "info": "", "online": "online", "onlinePrinter": {NAME: str(COM)},
                          "result": 0}}


class K52StatusChecks:
    """A simulated K52U (the simulator program, with sim_args) and the running server: the printer
    is listed, selected and announces each status change. Mixed into a PrinterAndServer."""
    COM = COM
    MODEL = "K52U"
    folder_prefix = "qvk52_"

    def test_listed_selected_and_every_status_change_announced(self):
        # cover, paper, power, RFID as the report orders them
        start = (0, 0, 80, 0)
        changes = [("capStatus", "set capStatus 1", (1, 0, 80, 0)),
                   ("power", "set power 30", (1, 0, 30, 0)),
                   ("paperStatus", "set paperStatus 2", (1, 2, 30, 0)),
                   ("rfidStatus", "set rfidStatus 1", (1, 2, 30, 1))]

        async def run():
            steps = []
            async with connect(self.server) as ws:
                notices = StatusSteps(ws, callbacks=False)
                first = [online()] + [notice_for(rkey, start) for _, _, rkey in WATCHES]
                steps.append(("first beat", await notices.next(first)))
                for key, line, report in changes:
                    self.assertEqual(self.sim.control(line), "ok")
                    steps.append((line, await notices.next([notice_for(key, report)])))
                # Asked last: a request's reply is read past the notices that come meanwhile.
                selected = await ask(ws, request("getConnectPrinter"))
            return steps, selected
        steps, selected = asyncio.run(run())
        for what, step in steps:
            step.judge(self, what)
        self.assertEqual(selected, {"errorCode": 0, "info": json.dumps({"name": "K52U", "port": COM},
                                                                       separators=(",", ":")) + "\n",
                                    "result": "true"})


class K52SettingChecks:
    """Settings of a simulated K52U set and read back; mixed into a PrinterAndServer."""

    def test_settings_set_and_read_back(self):
        cases = [
            ("setPrintDensity", {"nDensity": 4}, {"errorCode": 0, "info": "set density ok!", "result": 0}),
            ("getPrintDensity", None, {"errorCode": 0, "info": 4, "result": 4}),
            ("setPrintLabelType", {"nType": 5}, {"errorCode": 0, "info": "set print lable ok!", "result": 0}),
            ("getPrintLabelType", None, {"errorCode": 0, "info": 5, "result": 5}),
            ("setPrintLabelType", {"nType": 3}, {"errorCode": -3, "info": "no support by printer!", "result": -1}),
            ("setPrintMode", {"nType": 2}, {"errorCode": 0, "info": "set print mode ok!", "result": 0}),
            ("getPrintMode", None, {"errorCode": 0, "info": "getPrintMode ok!", "result": 2}),
            ("setPrintMode", {"nType": 3}, {"errorCode": -3, "info": "set print mode no support!", "result": -1}),
            ("setPrintPaper", {"nType": 3}, {"errorCode": 0, "info": "set paper ok!", "result": 0}),
            ("setPrintPaper", {"nType": 6},
             {"errorCode": -3, "info": "error setPrintPaper scope(1~5)!!", "result": -1}),
            ("setPrinterAutoShutDownTime", {"nType": 2}, {"errorCode": 0, "info": "set shutdown time ok!", "result": 0}),
            ("getPrinterAutoShutDownTime", None, {"errorCode": 0, "info": "get auto shutdown time ok!", "result": 2}),
            ("setPrinterLanguageType", {"nType": 1},
             {"errorCode": 0, "info": "set printer language type ok!", "result": 0}),
            ("getPrinterLanguageType", None, {"errorCode": 0, "info": "get language type success!", "result": 1}),
            ("getPrinterSn", None, {"errorCode": 0, "info": "get sn success!", "result": "123456789a"}),
            ("setPrinterReset", None, {"errorCode": 0, "info": "reset printer ok!", "result": 0}),
            ("getPrintDensity", None, {"errorCode": 0, "info": 3, "result": 3}),
        ]

        async def run():
            got = []
            async with connect(self.server) as ws:
                await heartbeat_notices(ws, 5)
                for api_name, parameter, _ in cases:
                    got.append(await ask(ws, request(api_name, parameter)))
            return got
        for (api_name, parameter, expected), got in zip(cases, asyncio.run(run())):
            self.assertEqual(got, expected, "%s %s" % (api_name, parameter))


class K52EndToEnd(K52StatusChecks, K52SettingChecks, PrinterAndServer):
    def test_tag_records_and_consumable_record(self):
        self.assertEqual(self.sim.control("set tags 2"), "ok")

        async def run():
            async with connect(self.server) as ws:
                await heartbeat_notices(ws, 5)
                return await ask(ws, request("getPrinterTagID")), await ask(ws, request("getConsumablesRfidInfo"))
        tags, rfid = asyncio.run(run())
        self.assertEqual((tags["errorCode"], tags["info"]), (0, "get tag id success!"))
        self.assertEqual(json.loads(tags["result"]),
                         {"IdNumber": 2, "parameter": [
                             {"UUID": "1011121314151617", "qestrictionNumber": 1001, "usedNumber": 10},
                             {"UUID": "2021222324252627", "qestrictionNumber": 1002, "usedNumber": 20}]})
        # The family reports its consumable counts times ten.
        self.assertEqual(rfid, {"RFID_UUID": "0123456789abcdef", "RFID_BARCODE": "BC123",
                                "RFID_BATCH_SERIAL_NUMBER": "LOT7", "RFID_ALL_PAPER_METRES": 5000,
                                "RFID_USED_PAPER_METRES": 120, "RFID_CONSUMABLES_TYPE": "3",
                                "errorCode": 0, "info": "get rfid information success!", "result": 0})

    def test_consumable_record_told_no_support(self):
        # The no-support frame is a one-byte answer: carrying 0 it is the printer's refusal of
        # the read; carrying anything else, no support.
        cases = [("nosupport:1a:1:00", {"errorCode": -1, "info": "getRfidParameter printer command refuse!",
                                        "result": -1}),
                 ("nosupport:1a:1:1a", {"errorCode": -3, "info": "no support!", "result": -1})]

        async def run():
            got = []
            async with connect(self.server) as ws:
                await heartbeat_notices(ws, 5)
                for fault, _ in cases:
                    self.assertEqual(self.sim.control("fault " + fault), "ok")
                    got.append(await ask(ws, request("getConsumablesRfidInfo")))
            return got
        got = asyncio.run(run())
        self.assertEqual(list(zip([fault for fault, _ in cases], got)), cases)


class K52AnsweringItsOpenCodesPlus0x10(K52SettingChecks, PrinterAndServer):
    """A K52U answering the codes its protocol leaves open + 0x10 (the density 0x31, the print mode
    0x3C ...): the job starts, and every setting reads back."""
    COM = COM
    MODEL = "K52U"
    folder_prefix = "qvk52t_"
    sim_args = ("--answer-codes", "tenth")

    def test_the_job_starts(self):
        async def run():
            async with connect(self.server) as ws:
                await heartbeat_notices(ws, 5)
                return await ask(ws, print_request("startJob", count=1, printDensity=3, printLabelType=1,
                                                   printMode=1))
        started = asyncio.run(run())
        self.assertEqual((started["errorCode"], started["info"]), (0, "startJob ok!"), started)


EPCS = ("E20011223344556677889900", "E200112233445566778899FF")


def epc_page(rows, copies, epc):
    doc = json.loads(page_request(rows, copies))
    doc["parameter"]["printerImageProcessingInfo"]["epc"] = epc
    return json.dumps(doc)


class K52PrintBench(unittest.TestCase):
    """A simulated K52U that prints the copies itself (the simulator program, with sim_args), the
    running server, and the pages the printer rebuilt."""
    sim_args = ()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qvk52p_")
        self.sim = self.server = None
        try:
            self.sim = PageSimulator(self.folder, model=("--model", "K52U"),
                                     args=("--copy-interval", "400", *self.sim_args), time_scale="0.25", com=COM)
            self.server = Server(port_map=self.sim.port_map, extra_env={"QV_TIME_SCALE": "0.25"}).wait_listening()
        except BaseException:
            self.tearDown()
            raise

    def tearDown(self):
        stop_peers([self.sim], self.server, self.folder)

    def pages(self, count, timeout=20):
        return [read_pbm(path) for path in self.sim.wait_pages(count, timeout)]

    async def start_job(self, client, count):
        start = len(client.texts)
        await client.send(print_request("startJob", count=count, printDensity=3, printLabelType=1, printMode=1))
        reply = await client.until(lambda d: d.get("apiName") == "startJob", since=start)
        self.assertEqual(ack(reply)["info"], "startJob ok!", reply)

    def run_client(self, body):
        async def run():
            async with connect(self.server) as ws:
                client = Client(ws)
                listed = await client.ask(print_request("getAllPrinters"), "getAllPrinters")
                self.assertEqual(json.loads(ack(listed)["info"]), {NAME: str(COM)})
                reply = await client.ask(print_request("selectPrinter", printerName=NAME, port=COM), "selectPrinter")
                self.assertTrue(ack(reply)["result"], reply)
                return await body(client)
        return asyncio.run(run())


class K52PrintEndToEnd(K52PrintBench):
    """Pages on a simulated K52U that reports each copy with its label's EPC."""

    def test_pages_with_their_epcs_a_stop_while_copies_print_and_a_new_job(self):
        pictures = [picture(1), picture(2)]

        async def body(client):
            await self.start_job(client, 6)
            for rows, epc in zip(pictures, EPCS):
                reply = await client.ask(epc_page(rows, 3, epc), "commitJob")
                self.assertEqual(ack(reply)["info"], "commitJob ok!", reply)
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (2, 3)))
            reply = await client.ask(print_request("endJob"), "endJob")
            self.assertEqual(ack(reply)["info"], "endJob ok!")
            first = [(notice_of(d), d["resultAck"]["onPrintEPCCodeCompleted"]) for d in client.docs() if notice_of(d)]

            # Ten copies, stopped once the first is reported: the copies under way still arrive.
            await self.start_job(client, 10)
            since = len(client.texts)
            await client.ask(epc_page(pictures[0], 10, EPCS[0]), "commitJob")
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (1, 1), since=since))
            reply = await client.ask(print_request("stopPrint"), "stopPrint")
            self.assertEqual((ack(reply)["result"], ack(reply)["info"]), ("true", "stop success"), reply)

            # A new job prints from its first page.
            await self.start_job(client, 1)
            since = len(client.texts)
            await client.ask(epc_page(pictures[1], 1, EPCS[1]), "commitJob")
            last = await client.until(lambda d: notice_of(d) == (1, 1), since=since)
            self.assertIsNotNone(last)
            self.assertEqual(last["resultAck"]["onPrintEPCCodeCompleted"], EPCS[1].upper())
            return first
        first = self.run_client(body)
        self.assertEqual(first, [((page, copy), EPCS[page - 1].upper()) for page in (1, 2) for copy in (1, 2, 3)])
        pages = self.pages(4)
        # One rebuilt page per commit; the same picture gives the same page.
        self.assertEqual(len(pages), 4)
        self.assertEqual(pages[0], pages[2])
        self.assertEqual(pages[1], pages[3])
        self.assertNotEqual(pages[0], pages[1])


class K52PrintOnAnEchoingPrinter(K52PrintEndToEnd):
    """The same pages, stop and new job on a K52U that echoes every code its protocol leaves open."""
    sim_args = ("--answer-codes", "echo")


class K52PrintOnAPrinterWithoutTheCopyCount(K52PrintBench):
    """A K52U that answers the copy count with the no-support frame carrying the command's code in
    its data byte, where the status byte stands: not 0, so the page goes on, and the copies the
    printer reports reach the client."""
    sim_args = ("--fault", "nosupport:15:100")

    def test_the_page_prints_with_the_copies_reported(self):
        async def body(client):
            await self.start_job(client, 2)
            reply = await client.ask(page_request(picture(1), 2), "commitJob")
            self.assertEqual(ack(reply)["info"], "commitJob ok!", reply)
            done = await client.until(lambda d: notice_of(d) == (1, 2) or
                                      (ack(d) or {}).get("cacheStatus") == "cancel")
            self.assertEqual(notice_of(done or {}), (1, 2), done)
            reply = await client.ask(print_request("endJob"), "endJob")
            self.assertEqual(ack(reply)["info"], "endJob ok!")
            return client.notices()
        self.assertEqual(self.run_client(body), [(1, 1), (1, 2)])
        self.assertEqual(len(self.pages(1)), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
