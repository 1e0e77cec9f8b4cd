"""The RFID box through the running qvPrinter: an independent WebSocket client over loopback, the
built Tagwell library, the stand-in reader library, and boxes on pseudo-terminals registered in
the server's own port map. The reader's script and call log are files the test owns."""
import asyncio
import json
import os
import shutil
import tempfile
import unittest

from server_ws_test import BIN, TESTS, Server, Simulator, connect, recv, refusal, reply_to, stop_peers

BOX_ID = "USB\\VID_10C4&PID_EA60&REV_0100"
EPC = "E2003412B802011826A1B2C3"
NEW_EPC = "300833B2DDD9014000000001"
READ_REFUSED = "\u6b64\u63a5\u53e3\u6709\u95ee\u9898\uff0c\u6682\u672a\u542f\u7528"


def reply(api_name, result, code, info):
    """A reply exactly as the server writes it: compact, keys in order, a line feed at the end."""
    return json.dumps({"apiName": api_name, "resultAck": {"errorCode": code, "info": info, "result": result}},
                      separators=(",", ":")) + "\n"


def ok(api_name, info):
    return reply(api_name, 0, 0, info)


def failed(api_name, info):
    return reply(api_name, -1, -1, info)


def box(api_name, parameter=None, product="TAGWELL"):
    doc = {"product": product, "apiName": api_name}
    if parameter is not None:
        doc["parameter"] = parameter
    return json.dumps(doc, separators=(",", ":"))


def inventory_info(count, epc_hex):
    """The inventory's info: the reader's answer in the styled JSON text."""
    return '{\n\t"CardNum" : %d,\n\t"EPC" : "%s"\n}\n' % (count, epc_hex)


class Box:
    """Pseudo-terminals registered in a port map, and the reader's script and call log."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="qvtagwell_")
        self.port_map = os.path.join(self.folder, "ports")
        self.script_path = os.path.join(self.folder, "script")
        self.log_path = os.path.join(self.folder, "calls")
        self.fds = []
        self.version = 0

    def add_port(self, com, hardware_id=BOX_ID):
        master, slave = os.openpty()
        self.fds += [master, slave]
        with open(self.port_map, "a", encoding="utf-8") as f:
            f.write("COM%d\t%s\tCP210x (COM%d)\t%s\n" % (com, os.ttyname(slave), com, hardware_id))

    def env(self):
        return {"QV_UHF_SCRIPT": self.script_path, "QV_UHF_CALL_LOG": self.log_path}

    def script(self, text):
        """Replaces the reader's script; the reader reloads it at its next call."""
        self.version += 1
        path = "%s.%d" % (self.script_path, self.version)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(path, self.script_path)

    def calls(self, function=None):
        try:
            with open(self.log_path, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        return [l for l in lines if function is None or l.startswith(function + " ")]

    def clear_calls(self):
        if os.path.exists(self.log_path):
            os.remove(self.log_path)

    def close(self):
        for fd in self.fds:
            os.close(fd)
        shutil.rmtree(self.folder, ignore_errors=True)


def call_args(line):
    """The name=value arguments of a call log line (the part before "->")."""
    return dict(word.split("=", 1) for word in line.split(" -> ")[0].split()[1:])


async def exchange(server, texts):
    """Sends each request and collects its reply (None when none came)."""
    got = []
    async with connect(server) as ws:
        for text in texts:
            await ws.send(text)
            got.append(await recv(ws))
    return got


class BoxRequests(unittest.TestCase):
    """The eight operations and the dispatch rules, on one server with no printer attached."""

    @classmethod
    def setUpClass(cls):
        cls.box = Box()
        cls.box.add_port(3)
        cls.box.add_port(4, "USB\\VID_0403&PID_6001&REV_0600")  # another adapter, not a box
        cls.server = Server(port_map=cls.box.port_map, extra_env=cls.box.env()).wait_listening()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        cls.box.close()

    def setUp(self):
        self.box.script("")
        self.box.clear_calls()

    def talk(self, requests):
        return asyncio.run(exchange(self.server, requests))

    def test_each_operation_answers_with_its_exact_reply(self):
        self.box.script("power 30\ntag %s\n" % EPC)
        steps = [
            (box("getAllTagwell"), ok("getAllTagwell", '{"0":"COM3",}')),
            (box("CloseComPort"), failed("CloseComPort", "open port error!")),
            (box("OpenComPort", {"port": 3}), ok("OpenComPort", "open port success!")),
            (box("GetPowerDbm"), ok("GetPowerDbm", "30")),
            (box("SetPowerDbm", {"power": 12}), ok("SetPowerDbm", "set power success!")),
            (box("GetPowerDbm"), ok("GetPowerDbm", "12")),
            (box("SetPowerDbm", {"power": 31}), failed("SetPowerDbm", "set power error!")),
            (box("InventoryEpcCard"), ok("InventoryEpcCard", inventory_info(1, EPC.lower()))),
            (box("WriteEpcData", {"EPC": EPC, "Data": NEW_EPC}), ok("WriteEpcData", "write data success!")),
            (box("InventoryEpcCard"), ok("InventoryEpcCard", inventory_info(1, NEW_EPC.lower()))),
            # An odd last EPC digit is dropped: the same 12 bytes address the tag.
            (box("WriteEpcData", {"EPC": NEW_EPC.lower() + "F", "Data": EPC}), ok("WriteEpcData", "write data success!")),
            (box("WriteEpcData", {"EPC": NEW_EPC, "Data": EPC}), failed("WriteEpcData", "write data error!")),
            (box("ReadEpcData", {"EPC": EPC}), failed("ReadEpcData", READ_REFUSED)),
            (box("CloseComPort"), ok("CloseComPort", "close port success!")),
            (box("InventoryEpcCard"), failed("InventoryEpcCard", "read data error!")),
            (box("GetPowerDbm"), failed("GetPowerDbm", "get power error!")),
        ]
        self.assertEqual(self.talk([text for text, _ in steps]), [expected for _, expected in steps])
        self.assertIn(BOX_ID + "\n", self.server.stdout())  # every port's hardware id is printed

        opens = [call_args(l) for l in self.box.calls("OpenComPort")]
        self.assertEqual([(o["port"], o["baud"]) for o in opens], [("3", "5")])
        writes = [call_args(l) for l in self.box.calls("WriteCard_G2")]
        self.assertEqual([(w["epc"], w["epcLength"], w["data"], w["dataLength"]) for w in writes],
                         [(EPC, "12", NEW_EPC, "12"), (NEW_EPC, "12", EPC, "12"), (NEW_EPC, "12", EPC, "12")])
        self.assertEqual({(w["bank"], w["wordPointer"], w["writeLength"], w["password"]) for w in writes},
                         {("1", "2", "12", "00000000")})
        self.assertEqual(self.box.calls("ReadCard_G2"), [])

    def test_open_without_parameter_opens_port_0(self):
        self.assertEqual(self.talk([box("OpenComPort")]), [failed("OpenComPort", "open port error!")])
        self.assertEqual([call_args(l)["port"] for l in self.box.calls("OpenComPort")], ["0"])

    def test_an_inventory_longer_than_the_reply_buffer_of_old_is_sent_whole(self):
        # The reader reports more than its list: the library stops at 4999 bytes, all of which
        # reach the client.
        self.box.script("tag %s\ntag 3000ABCD\ninventory-length 9000\n" % EPC)
        epc = (EPC + "04" + "3000ABCD").lower()
        epc += "0" * (2 * 4999 - len(epc))
        got = self.talk([box("OpenComPort", {"port": 3}), box("InventoryEpcCard"), box("CloseComPort")])
        self.assertEqual(got[1], ok("InventoryEpcCard", inventory_info(2, epc)))

    def test_dispatch_rules(self):
        self.box.script("tag %s\n" % EPC)
        long_data = "A" * 10001
        long_epc = "A" * 6001
        cases = [
            # (what, request, reply, the reader functions it may call)
            ("marker inside a longer text", box("getAllTagwell", product="qvTAGWELL-box"),
             ok("getAllTagwell", '{"0":"COM3",}'), []),
            ("marker in lower case", box("getAllTagwell", product="tagwell"), refusal("getAllTagwell"), []),
            ("no product", json.dumps({"apiName": "InventoryEpcCard"}), refusal("InventoryEpcCard"), []),
            ("product a number", box("getAllTagwell", product=5), refusal("getAllTagwell"), []),
            ("product an object", box("getAllTagwell", product={"TAGWELL": 1}), refusal("getAllTagwell"), []),
            ("product an array", box("getAllTagwell", product=["TAGWELL"]), refusal("getAllTagwell"), []),
            ("apiName an array", json.dumps({"product": "TAGWELL", "apiName": ["getAllTagwell"]}),
             reply("", False, -1, "apiName must be a text!"), []),
            ("a printer request with the marker", box("getAllPrinters"),
             '{"apiName":"getAllPrinters","resultAck":{"errorCode":23,"info":"no device","result":"false"}}\n', []),
            ("no operation of the box", box("getPrinterSn"), refusal("getPrinterSn"), []),
            ("two names: the first in the fixed order", box("OpenComPort+getAllTagwell"),
             ok("getAllTagwell", '{"0":"COM3",}'), []),
            ("a drawing-board name beside a box name: the box comes first", box("DrawLableLine+getAllTagwell"),
             ok("getAllTagwell", '{"0":"COM3",}'), []),
            ("parameter not an object", box("OpenComPort", 3), failed("OpenComPort", "open port error!"), []),
            ("parameter an array", box("WriteEpcData", [EPC]), failed("WriteEpcData", "write data error!"), []),
            ("power a text", box("SetPowerDbm", {"power": "30"}), failed("SetPowerDbm", "set power error!"),
             ["SetPowerDbm"]),
            ("Data over 10000 digits", box("WriteEpcData", {"EPC": EPC, "Data": long_data}),
             failed("WriteEpcData", "write data error!"), []),
            ("EPC over 6000 digits", box("WriteEpcData", {"EPC": long_epc, "Data": NEW_EPC}),
             failed("WriteEpcData", "write data error!"), []),
            ("EPC not hex", box("WriteEpcData", {"EPC": EPC[:-2] + "XY", "Data": NEW_EPC}),
             failed("WriteEpcData", "write data error!"), []),
            ("Data not hex", box("WriteEpcData", {"EPC": EPC, "Data": NEW_EPC[:-1] + "G"}),
             failed("WriteEpcData", "write data error!"), []),
            ("EPC a number", box("WriteEpcData", {"EPC": 5, "Data": NEW_EPC}),
             failed("WriteEpcData", "write data error!"), ["WriteCard_G2"]),
            ("ReadEpcData whatever its parameter", box("ReadEpcData", 7), failed("ReadEpcData", READ_REFUSED), []),
        ]
        for what, text, expected, functions in cases:
            with self.subTest(what):
                self.box.clear_calls()
                self.assertEqual(self.talk([text]), [expected])
                self.assertEqual([l.split()[0] for l in self.box.calls()], functions)
        # The values the wrong kinds give: power -2, an EPC of no bytes.
        self.box.clear_calls()
        self.talk([box("SetPowerDbm", {"power": "30"}), box("WriteEpcData", {"EPC": 5, "Data": NEW_EPC})])
        self.assertEqual(call_args(self.box.calls("SetPowerDbm")[0])["power"], "-2")
        self.assertEqual(call_args(self.box.calls("WriteCard_G2")[0])["epcLength"], "0")


class BoxBeside(unittest.TestCase):
    """Servers with a simulated printer selected, with the box library whole, lacking a name, or
    missing; the printer is served in every case."""

    def setUp(self):
        self.box = Box()
        self.box.add_port(3)
        self.program = tempfile.mkdtemp(prefix="qvtagwellbin_")
        self.sim = None
        self.server = None

    def tearDown(self):
        try:
            stop_peers([self.sim], self.server, self.program)
        finally:
            self.box.close()

    def start(self, tagwell):
        for name in ("qvPrinter", "libqvPrinterSdk.so", "libTolvprint.so", "libqvImageSdk.so", "libUHFReader18.so"):
            shutil.copy(os.path.join(BIN, name), self.program)
        if tagwell:
            shutil.copy(tagwell, os.path.join(self.program, "libTagwell.so"))
        self.sim = Simulator(self.box.port_map, 17, "K6T")
        self.server = Server(self.program, port_map=self.box.port_map,
                             extra_env=dict(self.box.env(), QV_TIME_SCALE="0.1")).wait_listening()

    def serve(self):
        async def run():
            async with connect(self.server) as ws:
                # The connecting client has the printer selected for it.
                await ws.send(json.dumps({"apiName": "getConnectPrinter", "parameter": {}}))
                printer = await reply_to(ws, "getConnectPrinter")
                await ws.send(box("getAllTagwell"))
                listed = await reply_to(ws, "getAllTagwell")
                await ws.send(box("ReadEpcData"))
                read = await reply_to(ws, "ReadEpcData")
                return printer, listed, read
        return asyncio.run(run())

    def stderr(self):
        with open(os.path.join(self.server.root, "stderr"), errors="replace") as f:
            return f.read()

    def assert_printer_served(self, printer):
        self.assertIsNotNone(printer)
        self.assertIn('"result":"true"', printer)
        self.assertIn("K6T_12345678", printer)

    def test_with_a_selected_printer_the_box_is_served(self):
        self.start(os.path.join(BIN, "libTagwell.so"))
        printer, listed, read = self.serve()
        self.assert_printer_served(printer)
        self.assertEqual(listed, ok("getAllTagwell", '{"0":"COM3",}'))
        self.assertEqual(read, failed("ReadEpcData", READ_REFUSED))
        self.assertNotIn("loadTagwellDll error!", self.stderr())

    def test_a_library_lacking_a_name_is_not_used(self):
        self.start(os.path.join(TESTS, "libTagwellNofreeData.so"))
        printer, listed, read = self.serve()
        self.assert_printer_served(printer)
        self.assertEqual(listed, failed("getAllTagwell", "Tagwell not loaded!"))
        self.assertEqual(read, failed("ReadEpcData", READ_REFUSED))
        out = self.server.stdout()
        self.assertIn("get freeData API error!\n", out)
        self.assertNotIn("API error!", out.replace("get freeData API error!\n", ""))
        self.assertIn("[INFO]:loadTagwellDll error!", self.stderr())
        self.assertEqual(self.box.calls(), [])  # the reader was never set up

    def test_no_library_at_all(self):
        self.start(None)
        printer, listed, read = self.serve()
        self.assert_printer_served(printer)
        self.assertEqual(listed, failed("getAllTagwell", "Tagwell not loaded!"))
        self.assertEqual(read, failed("ReadEpcData", READ_REFUSED))
        self.assertIn("init Tagwell.dll error:", self.server.stdout())
        self.assertIn("[INFO]:loadTagwellDll error!", self.stderr())


if __name__ == "__main__":
    unittest.main(verbosity=2)
