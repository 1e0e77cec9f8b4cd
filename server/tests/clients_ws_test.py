"""Several clients of one running qvPrinter: every answer to its sender, status to everyone,
closing clients that strand nobody, clients that do not read, bursts and connection storms.
Real server, real clients over loopback; a simulated printer where the requests need one."""
import asyncio
import json
import os
import subprocess
import tempfile
import threading
import time
import unittest

import websockets

from print_e2e_test import page_request, picture
from server_ws_test import (PrinterAndServer, Server, Simulator, ask, connect, heartbeat_notices,
                            is_heartbeat_notice, proc_status, recv, request, sanitized_server, server_log, stop_peers,
                            thread_sanitized_server)
from ws_raw import RawClient


def refusal(api_name):
    return ('{"apiName":"%s","resultAck":{"errorCode":23,"info":"select printer connect first!",'
            '"result":false}}\n' % api_name)


def established(port):
    """Whether the client socket with this local port is still connected."""
    out = subprocess.run(["ss", "-tnH", "state", "established", "( sport = :%d )" % port],
                         capture_output=True, text=True, check=True).stdout
    return bool(out.strip())


class NoPrinter(unittest.TestCase):
    """Without a printer every request but two is refused with its own apiName, which tells whose
    answer a client received."""
    SCALE = "0.25"

    def setUp(self):
        self.server = Server(extra_env={"QV_TIME_SCALE": self.SCALE}).wait_listening()

    def tearDown(self):
        self.server.close()


class Routing(NoPrinter):
    def test_every_answer_reaches_its_sender_in_order(self):
        for clients in (2, 5):
            with self.subTest(clients=clients):
                count = 12

                async def one(tag):
                    async with connect(self.server) as ws:
                        names = ["getPrinterSn#%s-%d" % (tag, i) for i in range(count)]
                        for name in names:
                            await ws.send(request(name))
                            await asyncio.sleep(0.01)
                        got = []
                        while len(got) < count:
                            text = await recv(ws, 10)
                            if text is None:
                                break
                            got.append(text)
                        got.append(await recv(ws, 0.5))  # nothing more
                        return names, got

                async def run():
                    return await asyncio.gather(*(one("c%d" % c) for c in range(clients)))
                for names, got in asyncio.run(run()):
                    self.assertEqual(got, [refusal(n) for n in names] + [None])

    def test_a_burst_in_one_write_is_answered_while_it_is_handled(self):
        names = ["getPrinterSn#burst-%d" % i for i in range(100)]
        client = RawClient(self.server.port)
        try:
            self.assertTrue(client.upgraded, client.response)
            start = time.time()
            client.send(*(request(n) for n in names))

            def answer():  # status notices go to every client: passed over
                while True:
                    text = client.recv(10)
                    if not is_heartbeat_notice(text):
                        return text
            got = [answer()]
            first_at = time.time() - start
            while len(got) < len(names) and got[-1] is not None:
                got.append(answer())
            last_at = time.time() - start
        finally:
            client.close()
        self.assertEqual(got, [refusal(n) for n in names])
        # Answers flow from the start; the requests themselves keep their pacing (100 at a tenth
        # of a second each, through the time scale).
        self.assertLess(first_at, 1.0)
        self.assertGreater(last_at - first_at, 99 * 0.1 * float(self.SCALE) * 0.9)


class LeavingClient(NoPrinter):
    """At the real pace, so that a client's requests are still being worked on after it has gone."""
    SCALE = "1"

    def test_answers_of_a_client_that_left_go_to_nobody(self):
        leaving = RawClient(self.server.port)
        self.assertTrue(leaving.upgraded, leaving.response)
        leaving.send(*(request("getPrinterSn#gone-%d" % i) for i in range(30)))
        time.sleep(0.3)  # a few are answered, the rest wait their turn
        leaving.close()

        async def run():
            async with connect(self.server) as next_client:
                await next_client.send(request("getPrinterSn#next"))
                got = [await recv(next_client)]
                got.append(await recv(next_client, 1.5))
                return got
        self.assertEqual(asyncio.run(run()), [refusal("getPrinterSn#next"), None])


class ClosedWithAReason(unittest.TestCase):
    """A client the server closes is told why in a close frame, and the server's log says it."""
    BOUND_MB = 8

    def test_a_client_over_the_bound_of_all_clients_hears_why_and_the_log_tells_it(self):
        reason = "over the bound of what the server holds for all clients"
        server = Server(extra_env={"QV_QUEUED_MB": str(self.BOUND_MB)}).wait_listening()
        try:
            async def run():
                async with connect(server) as ws:
                    try:
                        await ws.send('{"apiName":"getPrinterSn","x":"%s"}' % ("a" * ((self.BOUND_MB + 4) << 20)))
                        end = time.time() + 60
                        while await recv(ws, end - time.time(), notices=True) is not None:
                            pass  # the server's notices to every client
                    except websockets.ConnectionClosed as e:
                        return e.code, e.reason
                    return None
            closed = asyncio.run(run())
            self.assertEqual(server.stop(), 0)
            log = server_log(server)
        finally:
            server.close()
        self.assertEqual(closed, (1008, reason))
        self.assertIn("closed by the server: " + reason, log)


class WithPrinter(PrinterAndServer):
    """One simulated printer and a server that selects it for its clients."""
    SCALE = "0.25"
    COM = 41
    folder_prefix = "qvclients_"


class Texts:
    """Everything one connection receives, parsed, kept in order."""

    def __init__(self, ws):
        self.ws = ws
        self.docs = []

    async def until(self, predicate, timeout=20.0):
        for doc in self.docs:
            if predicate(doc):
                return doc
        end = time.time() + timeout
        while time.time() < end:
            text = await recv(self.ws, end - time.time(), notices=True)
            if text is None:
                return None
            doc = json.loads(text)
            self.docs.append(doc)
            if predicate(doc):
                return doc
        return None

    def since(self, mark, predicate):
        """The predicate, held only by documents received from the `mark`-th on."""
        return lambda d: any(d is e for e in self.docs[mark:]) and predicate(d)

    async def ask(self, text, api, timeout=20.0):
        """The reply to a request; for "startJob" the final one (a printer without a density
        setting reports that first)."""
        start = len(self.docs)
        await self.ws.send(text)

        def answer(d):
            ack = d.get("resultAck", {})
            return (d.get("apiName") == api and "onPrintPageCompleted" not in ack and
                    (api != "startJob" or ack.get("result") in (0, -1)))
        return await self.until(self.since(start, answer), timeout)

    def notices(self):
        return [d["resultAck"]["onPrintPageCompleted"] for d in self.docs
                if "onPrintPageCompleted" in d.get("resultAck", {})]

    def callbacks(self):
        return [d["resultAck"]["callback"]["name"] for d in self.docs
                if isinstance(d.get("resultAck", {}).get("callback"), dict) and d["apiName"] != "selectPrinter"]


async def ready(server, *clients):
    """Once each client's connection is served. The server's first heartbeat tells its clients of
    the printers ("printStatus"), and a first beat still to come would look for printers anew
    under a test: the server's first client waits for it. Later clients hear of the printers only
    when they change; for them the answer to a request that needs nothing of the printer shows the
    connection served."""
    for texts in clients:
        if not getattr(server, "told_printers", False):
            server.told_printers = True
            if await texts.until(lambda d: d.get("apiName") == "printStatus", 10):
                continue
        await texts.ask(request("getConnectPrinter"), "getConnectPrinter", 30)


def start_job(count):
    return json.dumps({"apiName": "startJob", "parameter": {"count": count, "printDensity": 8,
                                                            "printLabelType": 1, "printMode": 1}})


class SeveralClients(WithPrinter):
    def test_job_notices_go_to_its_client_status_to_all_and_a_leaving_client_strands_nobody(self):
        async def run():
            async with connect(self.server) as j, connect(self.server) as w:
                job, waiter = Texts(j), Texts(w)
                started = await job.ask(start_job(2), "startJob")
                self.assertEqual(started["resultAck"]["info"], "startJob ok!", started)
                committed = await job.ask(page_request(picture(1), 2), "commitJob")
                self.assertEqual(committed["resultAck"]["info"], "commitJob ok!", committed)
                # A third client comes and goes while the job prints and while the other one
                # waits for the printer's serial number.
                await w.send(request("getPrinterSn"))
                async with connect(self.server) as leaving:
                    await leaving.send(request("getConnectPrinter"))
                    await recv(leaving)
                sn = await waiter.until(lambda d: d.get("apiName") == "getPrinterSn")
                again = await waiter.ask(request("getPrinterSn"), "getPrinterSn")
                await job.until(lambda d: d.get("resultAck", {}).get("onPrintPageCompleted") == 2)
                ended = await job.ask(request("endJob"), "endJob")
                # Both hear a status change of the printer.
                self.assertEqual(self.sim.control("set capStatus 1"), "ok")
                for t in (job, waiter):
                    await t.until(lambda d: d.get("resultAck", {}).get("callback", {}).get("name") ==
                                  "onCoverStatusChange", 10)
                self.assertEqual(self.sim.control("set capStatus 0"), "ok")
                restarted = await waiter.ask(start_job(1), "startJob")
                await waiter.ask(request("endJob"), "endJob")
                return job, waiter, sn, again, ended, restarted
        job, waiter, sn, again, ended, restarted = asyncio.run(asyncio.wait_for(run(), 120))
        self.assertEqual(sn["resultAck"]["result"], "12345678", sn)
        self.assertEqual(again["resultAck"]["result"], "12345678", again)
        self.assertEqual(job.notices(), [1, 2])
        self.assertEqual(waiter.notices(), [])
        self.assertEqual(ended["resultAck"]["info"], "endJob ok!", ended)
        self.assertIsNotNone(restarted, "the second client's job start got no reply")
        self.assertEqual(restarted["resultAck"]["info"], "startJob ok!", restarted)
        for t in (job, waiter):
            self.assertIn("onCoverStatusChange", t.callbacks())
        self.assertNotIn("startJob", [d["apiName"] for d in job.docs[job.docs.index(ended):]])

class Storm(WithPrinter):
    """At the real pace: connecting a printer takes its real time."""
    SCALE = "1"
    COM = 43

    def test_a_storm_of_connections_beside_a_working_client(self):
        client = RawClient(self.server.port)
        latencies = []
        stop = threading.Event()
        try:
            client.send(request("getConnectPrinter"))
            self.assertIn("K6T_12345678", client.recv(10) or "")

            def ask():
                while not stop.is_set():
                    start = time.time()
                    client.send(request("getConnectPrinter"))
                    while True:
                        text = client.recv(10)
                        if text is None or text.startswith('{"apiName":"getConnectPrinter"'):
                            break
                    latencies.append(time.time() - start if text else 99.0)
                    time.sleep(0.05)
            asker = threading.Thread(target=ask)
            asker.start()
            start = time.time()
            storm = [RawClient(self.server.port, timeout=30) for _ in range(200)]
            accepted = time.time() - start
            upgraded = sum(c.upgraded for c in storm)
            idle = self.server.wait_registry("Idle", "201")
            for c in storm:
                c.close()
            left = self.server.wait_registry("Idle", "1")
            time.sleep(0.3)
            stop.set()
            asker.join()
        finally:
            stop.set()
            client.close()
        self.assertEqual(upgraded, 200)
        self.assertEqual((idle, left), ("201", "1"))
        self.assertLess(accepted, 5.0)
        self.assertGreater(len(latencies), 3)
        self.assertLess(max(latencies), 1.5, latencies)


# The two floods of 64 MiB of replies check a memory bound, not what threads do at once (the other
# client tests walk the same queues with small replies): under the thread sanitizer they take
# minutes each, more than its tree's bounded run can give them. The other trees run them.
FLOOD_SKIP = "64 MiB of replies take minutes under the thread sanitizer"
# Seconds: a bound for an answer that must come, not a speed. A new client's requests wait for its
# printer connection, and that for the requests still running (a file of megabytes read for a
# client that has gone takes seconds on a busy machine).
ANSWER_WAIT = 60


@unittest.skipIf(thread_sanitized_server(), FLOOD_SKIP)
class SlowReader(WithPrinter):
    SCALE = "0.1"
    COM = 42

    def test_a_client_that_never_reads_is_closed_at_its_bound(self):
        # 8 MiB a reply (as Base64): the 64 MiB bound is reached after a few, also when the
        # sanitizers slow the server down.
        path = os.path.join(self.folder, "big.bin")
        with open(path, "wb") as f:
            f.write(os.urandom(6 << 20))
        pid = self.server.proc.pid
        # Settle: a client has come and gone, the printer is selected.
        async def first():
            async with connect(self.server) as ws:
                await ws.send(request("getConnectPrinter"))
                return await recv(ws, timeout=ANSWER_WAIT)
        self.assertIn("K6T", asyncio.run(first()))
        idle = proc_status(pid, "VmRSS")

        slow = RawClient(self.server.port)
        closed = False
        end = time.time() + 150  # the sanitizer tree is slow to make 64 MiB of replies
        try:
            slow.sock.settimeout(0.5)
            frame = RawClient.frame(request("readFileWithBase64", {"filePath": path}))
            while time.time() < end and not closed:
                try:
                    slow.sock.sendall(frame)
                except OSError:
                    pass
                time.sleep(0.01)
                closed = not established(slow.local_port())
        finally:
            slow.close()
        peak = proc_status(pid, "VmHWM")
        self.assertTrue(closed, "the server kept a client that reads nothing")
        # The queue's bound (64 MiB) plus the replies being made: far from unbounded growth. A
        # loaded machine has more replies in the making at once (a request that takes over a
        # second lets the next one start), hence the margin. (The sanitizer's allocator keeps
        # freed memory in quarantine: sizes say nothing there.)
        sanitized = sanitized_server()
        if not sanitized:
            self.assertLess(peak - idle, 256, (idle, peak))

        # The next client is served; the slow client was the last one, so it connects the printer
        # again, once the slow client's file request still running has ended.
        async def after():
            async with connect(self.server) as ws:
                await ws.send(request("getConnectPrinter"))
                return await recv(ws, timeout=ANSWER_WAIT)
        self.assertIn("K6T", asyncio.run(after()))
        if sanitized:
            return
        settle = time.time() + 10
        while time.time() < settle and proc_status(pid, "VmRSS") - idle > 48:
            time.sleep(0.2)
        self.assertLess(proc_status(pid, "VmRSS") - idle, 48, (idle, proc_status(pid, "VmRSS")))


class SilentPrinters(unittest.TestCase):
    """Three listed printers, two of which fall silent: the heartbeat finds them silent, drops
    them and probes their ports again while other clients ask the server's selection and the
    healthy, selected printer; none of them waits for the probing. Real waits, shortened only by
    SCALE: a silent port costs seconds a beat."""
    SCALE = "0.25"
    HEALTHY = ("K6T_12345678", 81)
    PRINTERS = [(81, "K6T"), (82, "V9"), (83, "K40")]
    WINDOW = 8.0  # seconds of requests: several heartbeats, probing beats among them

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qvsilent_")
        port_map = os.path.join(self.folder, "ports")
        self.sims, self.server = [], None
        try:
            for com, model in self.PRINTERS:
                self.sims.append(Simulator(port_map, com, model))
            self.server = Server(port_map=port_map, extra_env={"QV_TIME_SCALE": self.SCALE}).wait_listening()
        except BaseException:
            self.tearDown()
            raise

    def tearDown(self):
        stop_peers(self.sims, self.server, self.folder)

    def test_requests_are_answered_while_silent_printers_are_probed(self):
        name, port = self.HEALTHY
        connected = json.dumps({"name": name, "port": port}, separators=(",", ":")) + "\n"

        async def asking(ws, api, end):
            """(slowest answer in seconds, answers, wrong answers) of api asked in a loop until end."""
            slowest, count, wrong = 0.0, 0, []
            while time.time() < end:
                start = time.time()
                answer = await ask(ws, request(api), timeout=10)
                slowest = max(slowest, time.time() - start)
                count += 1
                if answer is None or answer.get("errorCode") != 0 or (
                        api == "getConnectPrinter" and answer.get("info") != connected):
                    wrong.append(answer)
                await asyncio.sleep(0.05)  # idle moments, so the heartbeat beats
            return slowest, count, wrong

        async def run():
            async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as watcher:
                # The first beat connects the first printer; the healthy one is chosen after it.
                all_three = await heartbeat_notices(watcher, 1)
                self.assertEqual(len(all_three[0]["resultAck"]["onlinePrinter"]), 3, all_three)
                selected = await ask(a, request("selectPrinter", {"printerName": name, "port": port}))
                self.assertTrue(selected and selected["result"], selected)
                for sim in self.sims[1:]:
                    self.assertEqual(sim.control("fault silence:any:1000000"), "ok")
                end = time.time() + self.WINDOW
                return await asyncio.gather(asking(a, "getConnectPrinter", end), asking(b, "getPrintDensity", end),
                                            heartbeat_notices(watcher, 10, self.WINDOW))
        described, getter, notices = asyncio.run(asyncio.wait_for(run(), 120))
        for what, (slowest, count, wrong) in (("getConnectPrinter", described), ("getPrintDensity", getter)):
            self.assertEqual(wrong, [], what)
            self.assertGreater(count, 10, what)
            self.assertLess(slowest, 1.0, what)
        # The beats went on meanwhile: they found the two silent printers gone.
        lists = [n["resultAck"].get("onlinePrinter") for n in notices if n.get("apiName") == "printStatus"]
        self.assertIn({name: str(port)}, lists, notices)


class NeverReads:
    """A client that sends requests and never reads: a small receive buffer keeps what it is sent
    in the server rather than in the kernel. Its frames go out whole without blocking."""

    def __init__(self, port):
        self.client = RawClient(port, receive_buffer=4096)
        self.port = self.client.local_port()
        self.client.sock.setblocking(False)
        self.unsent = b""

    def ask(self, frame):
        if not self.unsent:
            self.unsent = frame
        try:
            self.unsent = self.unsent[self.client.sock.send(self.unsent):]
        except (BlockingIOError, OSError):
            pass

    def close(self):
        self.client.close()


def established_ports():
    """The local ports of the established TCP connections."""
    out = subprocess.run(["ss", "-tnH", "state", "established"], capture_output=True, text=True,
                         check=True).stdout
    return {int(line.split()[2].rsplit(":", 1)[1]) for line in out.splitlines() if line.strip()}


@unittest.skipIf(thread_sanitized_server(), FLOOD_SKIP)
class AllClientsBound(WithPrinter):
    """Clients that never read, each asking for files of megabytes: what the server holds for all
    of them stays under one bound (lowered here through QV_QUEUED_MB, read once at start), the
    client holding the most is closed each time it is passed, and the others are served."""
    SCALE = "0.1"
    COM = 44
    BOUND_MB = 64
    server_env = {"QV_QUEUED_MB": str(BOUND_MB)}
    CLOSED_AT_THE_BOUND = "over the bound of all clients"

    @staticmethod
    def answer(client, api_name, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            text = client.recv(end - time.time())
            if text is None or text.startswith('{"apiName":"%s"' % api_name):
                return text
        return None

    def closed_at_the_bound(self):
        with open(os.path.join(self.server.root, "stderr"), errors="replace") as f:
            return f.read().count(self.CLOSED_AT_THE_BOUND)

    def test_clients_that_never_read_are_held_under_one_bound_and_a_reader_is_served(self):
        # 8.6 MiB a reply (Base64 in lines): twenty clients could hold 20 x 64 MiB with only their
        # own bounds. Each text is as large as the heap maps on its own, so the resident size
        # follows what is held.
        path = self.path("big.bin", os.urandom(6 << 20))
        frame = RawClient.frame(request("readFileWithBase64", {"filePath": path}))
        pid = self.server.proc.pid
        sanitized = sanitized_server()
        reader = RawClient(self.server.port)
        slow = []
        try:
            # Settle: one file read and answered, the printer selected.
            reader.send(request("readFileWithBase64", {"filePath": path}))
            reply_mb = len(self.answer(reader, "readFileWithBase64", 60) or "") / float(1 << 20)
            self.assertGreater(reply_mb, 8)
            idle = proc_status(pid, "VmRSS")
            # The bound; the reply that passes it, before the client holding the most is closed;
            # and one reply being made meanwhile (the file's text and the copies a reply is made
            # of, about four).
            ceiling = idle + self.BOUND_MB + 6 * reply_mb
            slow = [NeverReads(self.server.port) for _ in range(20)]
            peak, answered, asked = 0.0, 0, 0
            end = time.time() + 120  # the sanitizer tree makes its replies slowly
            while time.time() < end and self.closed_at_the_bound() < 3 and (sanitized or peak <= ceiling):
                # A client closed (at the bound, or by the library after 20 s without an answer to
                # its pings) is replaced: twenty keep asking.
                live = established_ports()
                for i, c in enumerate(slow):
                    if c.port not in live:
                        c.close()
                        slow[i] = NeverReads(self.server.port)
                for c in slow:
                    c.ask(frame)
                reader.send(request("getConnectPrinter"))
                asked += 1
                answered += self.answer(reader, "getConnectPrinter") is not None
                peak = max(peak, proc_status(pid, "VmRSS"))
                time.sleep(0.05)
        finally:
            for c in slow:
                c.close()
            reader.close()
        if not sanitized:
            self.assertLessEqual(peak, ceiling, (idle, peak))
        self.assertGreaterEqual(self.closed_at_the_bound(), 3, "clients holding the most were not closed")
        self.assertEqual(answered, asked, "the reading client was not served throughout")

        # The next client is served; the clients closed were the last ones, so it connects the
        # printer again, once their file requests still running have ended.
        async def after():
            async with connect(self.server) as ws:
                await ws.send(request("getConnectPrinter"))
                return await recv(ws, timeout=ANSWER_WAIT)
        self.assertIn("K6T", asyncio.run(after()))

if __name__ == "__main__":
    unittest.main(verbosity=2)
