"""Several clients at random, seeded: a few clients on two simulated printers send random mixes of
job, page, control, setting, read, selection and update requests, without waiting for the answers,
and leave and come back. Each request of the kinds that are always answered (stops, resumes, job
ends, selections, closings, lists; pauses but where a job's end came while they waited) gets its
reply in time; no page prints twice, and each job's pages print on one printer; afterwards a new
client is served and its page prints. A failure names its seed: QV_RANDOM_SEEDS=<seed> replays it
(QV_RANDOM_SECONDS sets how long the clients send; QV_RANDOM_TRACE=<file> writes every
connection's requests and answers there when a request went unanswered). Real server, simulated
printers, clients over loopback."""
import asyncio
import json
import os
import random
import time
import unittest

import websockets

from clients_ws_test import start_job
from print_e2e_test import HEIGHT, WIDTH, label, read_pbm
from server_ws_test import connect, recv, request
from shared_control_ws_test import update_request
from shared_job_ws_test import OK_COMMIT, PRINTER, copies
from shared_turns_ws_test import TwoPrinters

SEEDS = [int(s) for s in os.environ.get("QV_RANDOM_SEEDS", "1,2").split(",")]
SECONDS = float(os.environ.get("QV_RANDOM_SECONDS", "10"))
CLIENTS = 3
BOUND = 30.0  # seconds within which an always-answered request is answered
BUSY = 9  # another client's job or update: refused, nothing done
NOT_READY = 2.0  # seconds a newly connected client's requests may wait for its connection

# Requests that are always answered, and those whose end of a job lets a waiting pause go silent.
ANSWERED = {"stopPrint", "resumePrint", "endJob", "selectPrinter", "closePrinter", "getAllPrinters",
            "getConnectPrinter", "pausePrint"}
ENDS_A_JOB = {"stopPrint", "endJob", "startJob", "selectPrinter", "closePrinter", "leave"}
# What, sent by anyone, leaves a later page of a running job unanswered: the job ended, paused,
# or an update under way.
SILENCES_A_PAGE = ENDS_A_JOB | {"pausePrint", "updateFirmware"}

# The page's number in its picture: one 16-dot block per bit, a row of them under the frame.
BITS, BLOCK, TOP, LEFT = 16, 16, 200, 32


def numbered(number):
    """A label-sized picture (rows of 0/1) that carries the number in a row of blocks."""
    rows = [[1 if x < 4 or x >= WIDTH - 4 or y < 4 or y >= HEIGHT - 4 else 0 for x in range(WIDTH)]
            for y in range(HEIGHT)]
    for bit in range(BITS):
        if number >> bit & 1:
            for y in range(TOP, TOP + BLOCK):
                for x in range(LEFT + bit * BLOCK, LEFT + (bit + 1) * BLOCK):
                    rows[y][x] = 1
    return rows


def number_of(rows):
    """The number a printed page carries (each block read at its middle)."""
    mid = TOP + BLOCK // 2
    return sum(rows[mid][LEFT + bit * BLOCK + BLOCK // 2] << bit for bit in range(BITS))


def page(number, large=False):
    """A page of one copy; a large one (slow to read) widens the moments others can act in."""
    parameter = {"printData": label(numbered(number)),
                 "printerImageProcessingInfo": {"width": 40, "height": 30, "orientation": 0, "margin": [0, 0, 0, 0],
                                                "printQuantity": 1}}
    if large:
        parameter["notes"] = [0] * 200000
    return json.dumps({"apiName": "commitJob", "parameter": parameter})


class Client:
    """One connection: what it sent (apiName, when) and what it heard, read as it comes."""

    def __init__(self, ws, name):
        self.ws, self.name = ws, name
        self.sent = []   # (apiName, time)
        self.heard = []  # (document, time)
        self.reader = asyncio.ensure_future(self.read())
        self.open = True

    async def read(self):
        try:
            while True:
                text = await recv(self.ws, 3600, notices=True)
                if text is None:
                    return
                doc = json.loads(text)
                # Notices are written indented, replies compact.
                doc["_notice"] = text.startswith("{\n")
                self.heard.append((doc, time.monotonic()))
        except websockets.ConnectionClosed:
            return

    async def send(self, text):
        self.sent.append((json.loads(text)["apiName"], time.monotonic()))
        await self.ws.send(text)

    def replies(self, api):
        """The times of the replies to api (notices left out)."""
        return [t for d, t in self.heard if d.get("apiName") == api and not self.notice(d)]

    @staticmethod
    def notice(doc):
        return doc["_notice"]

    async def close(self):
        self.open = False
        await self.ws.close()
        self.reader.cancel()


class RandomClients(TwoPrinters):
    """A few clients, each sending a random mix of requests from its own seeded generator."""

    def act(self, rng, client, jobs):
        """The next request of a client but the first: its text, "leave" or "slow:MS" (the job's
        printer answers the next setting MS of the simulator's milliseconds late). Client 1 leans
        to the job's controls, the others to settings and reads the printer answers late."""
        com, _, name = self.SECOND
        controls = 3 if client == 1 else 1
        exchanges = 1 if client == 1 else 4
        choices = [
            (1, lambda: start_job(rng.randint(1, 3))),
            (1, lambda: page(jobs.next_page(client))),
            (controls, lambda: request("stopPrint")),
            (controls, lambda: request("pausePrint")),
            (controls, lambda: request("resumePrint")),
            (1, lambda: request("endJob")),
            (exchanges, lambda: request("setPrintDensity", {"nDensity": rng.randint(1, 5)})),
            (exchanges, lambda: request("getPrintDensity")),
            # Late, yet in time for the library (0.2 to 0.6 s): the setting holds the printer.
            (exchanges, lambda: "slow:%d" % rng.randint(2000, 6000)),
            (1, lambda: request("selectPrinter", {"printerName": PRINTER, "port": self.COM})),
            (1, lambda: request("selectPrinter", {"printerName": name, "port": com})),
            (0.5, lambda: request("closePrinter")),
            (1, lambda: request(rng.choice(["getAllPrinters", "getConnectPrinter"]))),
            (0.5, lambda: update_request(self, "fw%d.bin" % rng.randint(0, 9), 255 * 4)),
            (0.5, lambda: "leave"),
        ]
        return rng.choices([c for _, c in choices], [w for w, _ in choices])[0]()

    async def client_loop(self, seed, index, clients, jobs, end):
        """Client 0 runs jobs: a start, pages, now and then its own pause, resume or stop, an end.
        The others send a random mix, more slowly."""
        rng = random.Random(seed * 1000 + index)
        client = clients[index][-1]
        pages_left = 0
        while time.monotonic() < end:
            if index == 0:
                if pages_left == 0:
                    text, pages_left = start_job(rng.randint(1, 3)), rng.randint(2, 8)
                else:
                    pages_left -= 1
                    text = rng.choices(
                        [lambda: page(jobs.next_page(index), rng.random() < 0.3), lambda: request("endJob"),
                         lambda: request(rng.choice(["pausePrint", "resumePrint", "stopPrint"])),
                         lambda: request("getPrintDensity")], [8, 1, 2, 1])[0]()
                # Now and then the next request comes right behind the last.
                gap = rng.choice([0.05, rng.uniform(0, 0.3)])
            else:
                text, gap = self.act(rng, index, jobs), rng.uniform(0.1, 1.0)
            if text.startswith("slow:"):
                self.sim.control("fault late:21:1:" + text[5:])
                continue
            if text == "leave":
                client.sent.append(("leave", time.monotonic()))
                await client.close()
                await asyncio.sleep(rng.uniform(0, 0.5))
                client = Client(await connect(self.server), "%d.%d" % (index, len(clients[index])))
                clients[index].append(client)
                continue
            if json.loads(text)["apiName"] == "startJob":
                jobs.started(index)
            await client.send(text)
            await asyncio.sleep(gap)

    def unanswered(self, clients):
        """The always-answered requests of connections still open that got no reply within the
        bound: (connection, apiName, sent at)."""
        ends = [t for group in clients for c in group for a, t in c.sent if a in ENDS_A_JOB]
        missing = []
        for group in clients:
            for c in group:
                if not c.open:
                    continue
                for api in ANSWERED:
                    sent = [t for a, t in c.sent if a == api]
                    got = c.replies(api)
                    # Replies come in the order the requests end; each request needs one of its own.
                    lacking = len(sent) - len([t for t in got if t <= sent[-1] + BOUND]) if sent else 0
                    if api == "pausePrint":
                        # A pause whose job ended while it waited is not answered.
                        lacking -= sum(1 for t in sent if any(t < e < t + BOUND for e in ends))
                    if lacking > 0:
                        missing.append((c.name, api, lacking))
                missing += self.unanswered_pages(c, clients)
        return missing

    @staticmethod
    def acted(c, api):
        """The times c sent api, but those answered busy (refused, nothing done)."""
        sent = [t for a, t in c.sent if a == api]
        replies = [d for d, _ in c.heard if d.get("apiName") == api and not d["_notice"]]
        # The i-th reply answers the i-th request closely enough: one client's requests of one
        # kind seldom overtake each other.
        return [t for i, t in enumerate(sent)
                if i >= len(replies) or replies[i]["resultAck"].get("errorCode") != BUSY]

    @classmethod
    def unanswered_pages(cls, c, clients):
        """The pages of a connection sent while its job surely took them (its start answered ok,
        and since that start was sent nothing anyone sent has ended, paused or held up the job,
        as far as the replies tell; fewer than four pages waiting) that got no reply within the
        bound."""
        silencing = [t for group in clients for other in group for api in SILENCES_A_PAGE
                     for t in (cls.acted(other, api) if api != "leave" else
                               [t for a, t in other.sent if a == "leave"])
                     if not (other is c and api == "startJob")]
        starts = [t for a, t in c.sent if a == "startJob"]
        oks = [t for d, t in c.heard if d.get("apiName") == "startJob" and not d["_notice"] and
               d["resultAck"].get("info") == "startJob ok!"]
        pages = [t for a, t in c.sent if a == "commitJob"]
        replies = c.replies("commitJob")
        missing = []
        for ok in oks:
            began = max((t for t in starts if t <= ok), default=None)
            later = [t for t in starts if t > began]
            # Pages go to the job of the last start sent before them. A request sent a little
            # before the start may still come after it: its client, just connected, was not
            # ready yet.
            until = min([t for t in silencing if t > began - NOT_READY] + later + [float("inf")])
            judged = [t for t in pages if ok <= t < until][:4]
            for t in judged:
                if not any(t <= r <= t + BOUND for r in replies):
                    missing.append((c.name, "commitJob", round(t - began, 3)))
        return missing

    def trace(self, clients, path):
        """Every connection's requests and what it heard, in time order, and the server's output."""
        events = []
        for group in clients:
            for c in group:
                events += [(t, c.name, "->", a) for a, t in c.sent]
                events += [(t, c.name, "<-", json.dumps(d)[:160]) for d, t in c.heard]
        with open(path, "w") as f:
            start = min(e[0] for e in events)
            for t, name, way, what in sorted(events):
                f.write("%8.3f %s %s %s\n" % (t - start, name, way, what))
            f.write(self.server.stdout())

    async def newcomer(self):
        """A new client selects the job's printer, starts a job and prints a page."""
        async with connect(self.server) as ws:
            c = Client(ws, "newcomer")
            await c.send(request("getAllPrinters"))
            end = time.monotonic() + BOUND
            while time.monotonic() < end and not c.replies("getAllPrinters"):
                await asyncio.sleep(0.1)
            listed = next(d for d, _ in c.heard if d.get("apiName") == "getAllPrinters")["resultAck"]["info"]
            # An update brings a printer back under its model's name alone.
            name = next(n for n, port in json.loads(listed).items() if int(port) == self.COM)
            await c.send(request("selectPrinter", {"printerName": name, "port": self.COM}))
            await c.send(start_job(1))
            await c.send(page(0xFFFF))
            end = time.monotonic() + BOUND
            while time.monotonic() < end and not any(copies(d) == 1 for d, _ in c.heard):
                await asyncio.sleep(0.1)
            await c.send(request("endJob"))
            await asyncio.sleep(0.5)
            c.reader.cancel()
            return [d for d, _ in c.heard]

    def printed(self):
        """The numbers of the pages each printer printed."""
        out = {}
        for where, folder in (("job's printer", self.pages_dir), ("second printer", self.second_dir)):
            out[where] = [number_of(read_pbm(os.path.join(folder, n))) for n in sorted(os.listdir(folder))
                          if n.endswith(".pbm")]
        return out

    def run_seed(self, seed):
        jobs = Jobs()

        async def run():
            clients = [[Client(await connect(self.server), "%d.0" % i)] for i in range(CLIENTS)]
            end = time.monotonic() + SECONDS
            await asyncio.gather(*(self.client_loop(seed, i, clients, jobs, end) for i in range(CLIENTS)))
            # Whatever is still under way ends within the bound.
            deadline = time.monotonic() + BOUND
            while time.monotonic() < deadline and self.unanswered(clients):
                await asyncio.sleep(0.5)
            missing = self.unanswered(clients)
            if missing and os.environ.get("QV_RANDOM_TRACE"):
                self.trace(clients, os.environ["QV_RANDOM_TRACE"])
            for group in clients:
                for c in group:
                    if c.open:
                        await c.close()
            heard = await self.newcomer()
            await asyncio.sleep(1.0)  # the simulators write their last pages out
            return missing, heard
        missing, heard = asyncio.run(asyncio.wait_for(run(), SECONDS + 4 * BOUND))
        self.assertEqual(missing, [], "always-answered requests without their reply")
        replies = [d["resultAck"] for d in heard if d.get("apiName") == "commitJob" and not Client.notice(d)]
        self.assertIn(OK_COMMIT, replies, "the newcomer's page was not taken: %s" % heard[-6:])
        self.assertTrue(any(copies(d) == 1 for d in heard), "the newcomer's page did not print")
        printed = self.printed()
        self.assertEqual(printed["job's printer"].count(0xFFFF), 1, "the newcomer's page, on its printer")
        numbers = printed["job's printer"] + printed["second printer"]
        self.assertEqual(sorted(n for n in set(numbers) if numbers.count(n) > 1), [], "pages printed twice")
        for job, pages in jobs.pages().items():
            places = {where for where, ns in printed.items() for n in ns if n in pages}
            self.assertLessEqual(len(places), 1, "job %s printed on both printers" % (job,))

    def test_random_requests_of_several_clients(self):
        for i, seed in enumerate(SEEDS):
            with self.subTest(seed=seed):
                if i:
                    self.tearDown()
                    self.setUp()
                try:
                    self.run_seed(seed)
                except BaseException:
                    print("random clients: seed %d failed (replay: QV_RANDOM_SEEDS=%d)" % (seed, seed), flush=True)
                    raise

    def talk(self, coro):
        return asyncio.run(coro)


class Jobs:
    """Numbers pages so that each names its client's job: client (2 bits), job (8 bits), page (6)."""

    def __init__(self):
        self.job = {}
        self.page = {}

    def started(self, client):
        self.job[client] = (self.job.get(client, 0) + 1) % 256
        self.page[client] = 0

    def next_page(self, client):
        self.page[client] = (self.page.get(client, 0) + 1) % 64
        return client << 14 | self.job.get(client, 0) << 6 | self.page[client]

    def pages(self):
        """Each job's page numbers as sent so far, by (client, job)."""
        out = {}
        for client in self.job:
            for job in range(256):
                out[(client, job)] = {client << 14 | job << 6 | p for p in range(64)}
        return out


if __name__ == "__main__":
    unittest.main(verbosity=2)
