"""Data transfer and firmware update requests of the running qvPrinter, over loopback, with a
simulated printer process registered in the server's port map."""
import base64
import json
import os
import time
import unittest
import zlib

from server_ws_test import (PrinterAndServer, connect, image, progress_shown, recv, reply_to, request,
                            update_with_progress)

PRINTER = "K6T_12345678"


def reply(api_name, result, code, info):
    """A reply exactly as the server writes it: compact, keys in order, a line feed at the end."""
    return json.dumps({"apiName": api_name, "resultAck": {"errorCode": code, "info": info, "result": result}},
                      separators=(",", ":")) + "\n"


def mime(data):
    """Base64 with a CR LF after every 76 characters, also after the last full line."""
    text = base64.b64encode(data).decode()
    lines = [text[i:i + 76] for i in range(0, len(text), 76)]
    return "".join(line + ("\r\n" if len(line) == 76 else "") for line in lines)


class SimulatedPrinter(PrinterAndServer):
    """One simulator and one server; the scale shortens the server's protocol waits."""
    SCALE = "1"
    folder_prefix = "qvtransfer_"


class DataTransfer(SimulatedPrinter):
    COM = 61
    SCALE = "1"  # the raw read gives the printer 50 ms to answer

    def test_file_as_base64(self):
        data = bytes(range(58))
        folder = self.path("folder")
        os.mkdir(folder)
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        cases = [
            (self.path("empty", b""), reply("readFileWithBase64", True, 0, "")),
            (self.path("f57", data[:57]),
             reply("readFileWithBase64", True, 0, base64.b64encode(data[:57]).decode() + "\r\n")),
            (self.path("f58", data),
             reply("readFileWithBase64", True, 0, base64.b64encode(data[:57]).decode() + "\r\n" +
                   base64.b64encode(data[57:]).decode())),
            (self.path("large", image(3 << 20)), reply("readFileWithBase64", True, 0, mime(image(3 << 20)))),
            (folder, reply("readFileWithBase64", False, 4, "not a regular file!")),
            (fifo, reply("readFileWithBase64", False, 4, "not a regular file!")),
            (self.path("missing"), reply("readFileWithBase64", False, 4, "file does not exist!")),
        ]

        async def run():
            got = []
            async with connect(self.server) as ws:
                for path, _ in cases:
                    await ws.send(request("readFileWithBase64", {"filePath": path}))
                    got.append(await reply_to(ws, "readFileWithBase64"))
            return got
        got = self.talk(run())
        for (path, expected), g in zip(cases, got):
            self.assertEqual(g, expected, path)

    def test_raw_data_to_the_printer_and_back(self):
        async def run():
            got = []
            async with connect(self.server) as ws:
                # A status request frame as a client builds it; the simulator answers with 0xDD.
                await ws.send(request("sendData", {"data": "5555DC0101DCAAAA", "dataSize": 3}))
                got.append(await reply_to(ws, "sendData"))
                # An odd count of digits is read with one more "0" in front.
                await ws.send(request("sendData", {"data": "5555DC0101DCAAA"}))
                got.append(await reply_to(ws, "sendData"))
                await ws.send(request("sendData", {"data": "5555DC0101DCAAAG"}))
                got.append(await reply_to(ws, "sendData"))
                await ws.send(request("receiveData"))
                got.append(await reply_to(ws, "receiveData"))
            return got
        answer, odd, not_hex, nothing = self.talk(run())
        ack = json.loads(answer)["resultAck"]
        self.assertEqual((ack["result"], ack["errorCode"]), (True, 0), answer)
        self.assertTrue(ack["info"].startswith("UU"), answer)  # 0x55 0x55: the answer's frame head
        self.assertNotIn('"errorCode":2,', odd)
        self.assertEqual(not_hex, reply("sendData", False, 2, "data must be hex digits only!"))
        self.assertEqual(nothing, reply("receiveData", False, 22, "error:receiveData!"))
        # The bytes were echoed before they were written, once each: the refused text sent nothing.
        echoes = [line for line in self.server.stdout().splitlines() if line.startswith(("55 55 ", "5 55 "))]
        self.assertEqual(echoes, ["55 55 dc 1 1 dc aa aa ", "5 55 5d c0 10 1d ca aa "])


class FirmwareUpdate(SimulatedPrinter):
    COM = 62
    SCALE = "0.05"  # settle times of 250 and 150 ms, a poll every 25 ms

    def test_update_of_a_generated_file_with_progress(self):
        data = image(255 * 12 + 100)
        path = self.path("fw.bin", data)
        parameter = {"fileName": path.replace("/", "%2F"), "strSwVersion": "5.00",
                     "strCrc": "%08x" % zlib.crc32(data), "nPrinterType": 0}

        async def run():
            async with connect(self.server) as ws:
                return [await update_with_progress(ws, parameter) for _ in range(2)]
        (first, p1), (second, p2) = self.talk(run())
        ok = reply("updateFirmware", 0, 0, "updateFirmwareApi ok!")
        self.assertEqual(first, ok)
        self.assertEqual(second, ok)
        for values in (p1, p2):
            self.assertEqual(values, sorted(set(values)), values)
            self.assertEqual(values[-1], 100)
        # A fresh printer object has 0 as its last value already; a later update reports it.
        self.assertEqual(p2[0], 0)
        self.assertEqual(len(p2), 13 + 1)  # one value per block (0 .. 92), then 100

    def test_cancel_from_a_second_request(self):
        data = image(255 * 3000)
        path = self.path("fw.bin", data)
        parameter = {"fileName": path, "strSwVersion": "5.00", "strCrc": "%08X" % zlib.crc32(data)}

        async def run():
            got = []
            async with connect(self.server) as ws:
                await ws.send(request("updateFirmware", parameter))
                self.assertTrue(await progress_shown(ws), "no progress")  # the transfer is running
                await ws.send(request("cancleUpdateFirmware"))
                # Everything until well after both settle times: the cancel's reply, progress, and no
                # reply for the update.
                end = time.time() + 3
                while time.time() < end:
                    text = await recv(ws, end - time.time())
                    if text is not None and '"result"' in text:
                        got.append(text)
                # The printer is free again, and no update runs to be cancelled.
                await ws.send(request("cancleUpdateFirmware"))
                await ws.send(request("receiveData"))
                got.append(await reply_to(ws, "receiveData"))
            return got
        got = self.talk(run())
        self.assertEqual(got[0], reply("cancleUpdateFirmware", 0, 0, "cancleUpdateFirmware ok!"))
        self.assertEqual(len(got), 2, got)
        self.assertTrue(got[1].startswith('{"apiName":"receiveData"'), got[1])

    def test_parameter_refusals(self):
        refused = reply("updateFirmware", -1, 2, "parameter  error")
        cases = [
            ("updateFirmware", {"strSwVersion": "5.00"}),
            ("updateFirmware", {"fileName": "/x", "strSwVersion": ""}),
            ("updateFrontpanel", {"fileName": "/x", "strSwVersion": "5.00", "nPrinterType": "K6T"}),
        ]

        async def run():
            got = []
            async with connect(self.server) as ws:
                for api, parameter in cases:
                    await ws.send(request(api, parameter))
                    got.append(await reply_to(ws, "updateFirmware"))
                # Only the front panel refuses a printer type that is not a number: the firmware
                # update hands it on (-2), and this printer refuses what does not match it.
                await ws.send(request("updateFirmware", {"fileName": self.path("d", b"x"), "strSwVersion": "5.00",
                                                         "strHwVersion": "1.05", "nPrinterType": "K6T"}))
                got.append(await reply_to(ws, "updateFirmware"))
                # The front panel is not this printer's.
                await ws.send(request("updateFrontpanel", {"fileName": self.path("d"), "strSwVersion": "5.00"}))
                got.append(await reply_to(ws, "updateFirmware"))
            return got
        got = self.talk(run())
        self.assertEqual(got[:3], [refused] * 3)
        self.assertEqual(got[3], reply("updateFirmware", -1, 2, "firmware version error or printer type error!"))
        self.assertEqual(got[4], reply("updateFirmware", -1, 2, "no support!"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
