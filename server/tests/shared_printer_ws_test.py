"""Several clients on one printer: a job belongs to the client that started it. What other
clients ask meanwhile never changes its pages' outcome or the reason it is given, never takes
the job over, cancels or silences it; each reply carries its own request's outcome. Real server,
simulated printers, clients over loopback."""
import asyncio
import json
import os
import tempfile
import time
import unittest

from clients_ws_test import Texts, start_job
from print_e2e_test import page_request, picture
from server_ws_test import (PrinterAndServer, Server, Simulator, connect, heartbeat_notices, reply_to, request,
                            stop_peers)

NO_SUPPORT = {"errorCode": -3, "info": "no support!", "result": -1}
BUSY = 9
BUSY_INFO = "another client's job is running!"


def ack(doc):
    return doc["resultAck"] if doc else None


def commit_outcomes(texts):
    """The replies to "commitJob" (page notices left out), in order."""
    return [d["resultAck"] for d in texts.docs
            if d.get("apiName") == "commitJob" and "onPrintPageCompleted" not in d.get("resultAck", {})]


class SwitchUnderLoad(PrinterAndServer):
    """At the real pace: a "pausePrint" without a job waits three seconds for the worker, so one a
    second keeps requests overlapping all the time."""
    SCALE = "1"
    COM = 53
    folder_prefix = "qvswitch_"
    # Seconds from plugging the printer back until a new client's first reply names it: the
    # heartbeat's reselection beats every 2 s; waiting behind the stream of requests took 15 s
    # and more.
    BOUND = 10.0

    @staticmethod
    async def printer_status(ws, online, timeout):
        """The next "printStatus" notice saying `online`, or None."""
        end = time.time() + timeout
        while time.time() < end:
            for n in await heartbeat_notices(ws, 1, end - time.time()):
                if n.get("apiName") == "printStatus" and n["resultAck"]["online"] == online:
                    return n
        return None

    def test_the_printer_is_selected_again_and_a_new_client_served_while_requests_keep_coming(self):
        name = "K6T_12345678"

        async def run():
            async with connect(self.server) as busy, connect(self.server) as watcher:
                await busy.send(request("getConnectPrinter"))
                self.assertIn(name, await reply_to(busy, "getConnectPrinter") or "")
                stop = asyncio.Event()

                async def pauses():
                    while not stop.is_set():
                        await busy.send(request("pausePrint"))
                        try:
                            await asyncio.wait_for(stop.wait(), 1.0)
                        except asyncio.TimeoutError:
                            pass
                load = asyncio.ensure_future(pauses())
                try:
                    await asyncio.sleep(4)  # overlapping already
                    self.sim.stop()
                    offline = await self.printer_status(watcher, "offline", 20)
                    await asyncio.sleep(1)
                    self.sim = self.start_simulator()
                    plugged = time.time()
                    async with connect(self.server) as newcomer:
                        await newcomer.send(request("getConnectPrinter"))
                        first = await reply_to(newcomer, "getConnectPrinter", 40)
                        served = time.time() - plugged
                finally:
                    stop.set()
                    await load
                return offline, first, served
        offline, first, served = self.talk(run())
        self.assertIsNotNone(offline, "the unplugged printer was not noticed")
        self.assertIn(name, first or "", first)
        self.assertLess(served, self.BOUND, served)


if __name__ == "__main__":
    unittest.main(verbosity=2)
