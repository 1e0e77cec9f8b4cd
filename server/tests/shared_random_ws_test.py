"""Several clients at random, seeded: a few clients on two simulated printers send random mixes of
job, page, control, setting, read, selection and update requests, without waiting for the answers,
and leave and come back. Now and then they play a line-up together amid that: a setting the printer
answers late, another client's start waiting behind it, and right after that start a page or a
pause of a third client that has no job; or a long update whose client asks for its printer again
and again while the others go on.

Each request of the kinds that are always answered (stops, resumes, job ends, selections, closings,
lists; pauses but where a job's end came while they waited) gets its reply in time; no page prints
more copies than asked, and each job's pages print on one printer; afterwards a new client is
served and its page prints. Pages belong to their own client's job: a page sent while its client
had no job is neither taken nor printed; a page taken before a later page of its job printed has
printed too; a page that printed fewer copies than asked was stopped, paused or ended by its own
client, or its client was told. A request that needs the printer, sent while another client's
update runs, is refused at once. A failure names its seed: QV_RANDOM_SEEDS=<seed> replays it
(QV_RANDOM_SECONDS sets how long the clients send; QV_RANDOM_TRACE=<file> writes every
connection's requests and answers and the printed copies there when a check failed). Real server,
simulated printers, clients over loopback."""
import asyncio
import collections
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
# Seconds within which a request that needs the printer is refused while another client's update
# runs: at once, but for a busy machine and the pace of the client's own earlier requests.
REFUSED_IN = 3.0
# Seconds between a page's copies while it prints: a page whose last copy came longer than this
# before its client's own stop, pause or end had stopped already.
COPY_GAP = 1.5
# Seconds a page taken first in its job may take to print its first copy.
FIRST_COPY = 3.0
# Seconds after a page's last copy (or, for one taken and never printed, its answer) within which
# its client hears what another client's request did to its job.
TOLD_IN = 3.0

# Requests that are always answered, and those whose end of a job lets a waiting pause go silent.
ANSWERED = {"stopPrint", "resumePrint", "endJob", "selectPrinter", "closePrinter", "getAllPrinters",
            "getConnectPrinter", "pausePrint"}
ENDS_A_JOB = {"stopPrint", "endJob", "startJob", "selectPrinter", "closePrinter", "leave"}
# What, sent by anyone, leaves a later page of a running job unanswered: the job ended, paused,
# or an update under way.
SILENCES_A_PAGE = ENDS_A_JOB | {"pausePrint", "updateFirmware"}
# What a client sends that ends, holds or moves its own job: its controls act beside its pages, so
# one sent a little before a page may still end the page's job (unless its own start came between:
# a start waits for every request before it); a start, selection, closing or update of its own
# sent before a page is over before the page is taken.
OWN_CONTROLS = {"stopPrint", "pausePrint", "resumePrint", "endJob"}
OWN_JOB_CHANGES = SILENCES_A_PAGE | OWN_CONTROLS
# Requests that need the printer and are answered when refused, or need nothing of the printer and
# are answered at once: either way answered at once while another client's update runs.
AT_ONCE_BESIDE_AN_UPDATE = {"startJob", "selectPrinter", "closePrinter", "stopPrint", "pausePrint",
                            "resumePrint", "endJob"}
# Requests other than settings, reads and updates. Those wait in the printer's line for the printer
# itself: while another client's update runs they are passed over without a reply, and one just
# before may hold its client's next request back a while.
NOT_EXCHANGES = AT_ONCE_BESIDE_AN_UPDATE | {"commitJob", "getAllPrinters", "getConnectPrinter", "leave"}

# The page's number in its picture: one 16-dot block per bit, a row of them under the frame.
BITS, BLOCK, TOP, LEFT = 16, 16, 200, 32
NOTES = {}  # the filler of large pages, by length, written once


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


def page(number, large=False, count=1, notes=200000):
    """A page of `count` copies; a large one (slow to read) widens the moments others can act in."""
    parameter = {"printData": label(numbered(number)),
                 "printerImageProcessingInfo": {"width": 40, "height": 30, "orientation": 0, "margin": [0, 0, 0, 0],
                                                "printQuantity": count}}
    text = json.dumps({"apiName": "commitJob", "parameter": parameter})
    if not large:
        return text
    if notes not in NOTES:
        NOTES[notes] = json.dumps([0] * notes)
    return text[:-2] + ', "notes": ' + NOTES[notes] + "}}"


def ack(doc):
    return doc.get("resultAck", {}) if isinstance(doc.get("resultAck"), dict) else {}


class Client:
    """One connection: what it sent (apiName, when), its pages (number, copies, when) and starts
    (job, when), and what it heard, read as it comes."""

    def __init__(self, ws, name):
        self.ws, self.name = ws, name
        self.sent = []   # (apiName, time)
        self.heard = []  # (document, time)
        self.pages = []  # (number, copies, time)
        self.starts = []  # (job, time)
        self.closed = None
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

    def oks(self):
        """The times it was told a page of its was taken ("commitJob ok!")."""
        return [t for d, t in self.heard if d.get("apiName") == "commitJob" and not self.notice(d) and
                ack(d).get("info") == "commitJob ok!" and "cacheStatus" not in ack(d)]

    def told(self):
        """The times it was told what became of its job (a notice of another client's request, an
        idle job ended, a fault of the printer)."""
        return [t for d, t in self.heard if d.get("apiName") == "commitJob" and "cacheStatus" in ack(d)]

    def ends(self):
        """Its stops and job ends that were done (not refused busy): (sent, answered), the i-th
        reply taken for the i-th request (a client's controls end in the order they came)."""
        out = []
        for api in ("stopPrint", "endJob"):
            sent = [t for a, t in self.sent if a == api]
            got = [(d, t) for d, t in self.heard if d.get("apiName") == api and not self.notice(d)]
            out += [(s, t) for s, (d, t) in zip(sent, got) if ack(d).get("errorCode") != BUSY]
        return out

    def jobless(self, moment):
        """Whether it surely had no job at the moment: each start it had sent was followed by a
        stop or job end of its own, done by then."""
        ends = self.ends()
        return all(any(s < e and h <= moment for e, h in ends) for a, s in self.sent
                   if a == "startJob" and s < moment)

    @staticmethod
    def notice(doc):
        return doc["_notice"]

    async def close(self):
        self.open = False
        self.closed = time.monotonic()
        await self.ws.close()
        self.reader.cancel()


class Scene:
    """A line-up the clients play together: a setting the printer answers `late` seconds late and
    another client's start behind it, with a third client's large page ("page") or pause ("pause")
    right after that start; or a long update whose client asks for its printer meanwhile
    ("update")."""

    def __init__(self, kind, late=0.0):
        self.kind, self.late = kind, late
        self.opened = time.monotonic()
        self.joined = set()  # the clients that have played their part
        self.ready = asyncio.Event()  # the starting client's job has ended
        self.go = asyncio.Event()  # the setting holds the printer (or never will: off)
        self.off = False
        self.started = asyncio.Event()  # the start behind the setting has gone out
        self.start_at = None
        self.done = asyncio.Event()  # the starting client has its copies, or has waited long enough


class Stage:
    """Where a client opens a line-up and the others find it at their next step."""

    def __init__(self):
        self.scene = None
        self.calls = [asyncio.Event() for _ in range(CLIENTS)]

    def open(self, scene):
        self.scene = scene
        for call in self.calls:
            call.set()

    def close(self, scene):
        if self.scene is scene:
            self.scene = None

    async def nap(self, index, seconds):
        """Sleeps for the seconds, or until a line-up opens."""
        try:
            await asyncio.wait_for(self.calls[index].wait(), seconds)
        except asyncio.TimeoutError:
            pass
        self.calls[index].clear()

    def joins(self, index, *kinds):
        """The open line-up of one of the kinds that the client has not played its part in yet."""
        scene = self.scene
        if scene is None or scene.kind not in kinds or index in scene.joined:
            return None
        scene.joined.add(index)
        return scene


class RandomClients(TwoPrinters):
    """A few clients, each sending a random mix of requests from its own seeded generator."""

    def act(self, rng, client, jobs):
        """The next request of a client but the first: its text, "leave", "slow:MS" (the job's
        printer answers the next setting MS of the simulator's milliseconds late), or a line-up it
        opens ("scene:page", "scene:pause"; client 2 only). Client 1 leans to the job's controls,
        the others to settings and reads the printer answers late."""
        com, _, name = self.SECOND
        controls = 3 if client == 1 else 1
        exchanges = 1 if client == 1 else 4
        choices = [
            (1, lambda: start_job(rng.randint(1, 3))),
            (1, lambda: "page"),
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
        if client == 2:
            choices += [(10, lambda: "scene:page"), (6, lambda: "scene:pause")]
        return rng.choices([c for _, c in choices], [w for w, _ in choices])[0]()

    @staticmethod
    async def send(client, jobs, index, text, number=None, count=1):
        """Sends a request of the client; a page's number and copies, a start's job are noted."""
        if json.loads(text)["apiName"] == "startJob":
            client.starts.append((jobs.started(index), time.monotonic()))
        if number is not None:
            jobs.copies[number] = count
            client.pages.append((number, count, time.monotonic()))
        await client.send(text)

    async def start_behind(self, rng, client, jobs, scene):
        """Client 0's part in a line-up: its start right behind the other client's setting; before
        a pause, its page of several copies just after, which it waits for as an app does (its
        copies, or word of what became of them). It ends its job first and waits for that: a job
        of its own still at work would keep the third client's request off. False when the
        line-up was called off."""
        mark = len(client.heard)
        await self.send(client, jobs, 0, request("endJob"))
        end = time.monotonic() + 1.5
        while time.monotonic() < end and not any(d.get("apiName") == "endJob" for d, _ in client.heard[mark:]):
            await asyncio.sleep(0.02)
        scene.ready.set()
        await scene.go.wait()
        if scene.off:
            return False
        await self.send(client, jobs, 0, start_job(rng.randint(1, 3)))
        scene.start_at = time.monotonic()
        scene.started.set()
        if scene.kind != "pause":
            return True
        await asyncio.sleep(rng.uniform(0.05, 0.3))
        count = rng.randint(4, 10)
        mark = len(client.heard)
        number = jobs.next_page(0)
        await self.send(client, jobs, 0, page(number, count=count), number, count)
        end = time.monotonic() + 4.5
        while time.monotonic() < end and not any(copies(d) == count or "cacheStatus" in ack(d)
                                                 for d, _ in client.heard[mark:]):
            await asyncio.sleep(0.05)
        scene.done.set()
        return True

    async def beside_the_start(self, rng, client, jobs, scene):
        """Client 1's part: a large page or a pause right after client 0's start, while that start
        waits behind the setting; the page comes so that it is still read when the start runs."""
        await scene.go.wait()
        if scene.off:
            return
        try:
            await asyncio.wait_for(scene.started.wait(), 1.0)
        except asyncio.TimeoutError:
            return
        due = scene.opened + scene.late
        if scene.kind == "page":
            # Read (up to its client check) in about the time its earlier refusals took.
            at = max(due - self.reading() * rng.uniform(1.0, 1.45), scene.start_at + 0.02)
        else:
            # Before the start runs, and late enough that the start's page is at work before the
            # pause stops looking for one.
            at = rng.uniform(max(scene.start_at + 0.02, due - 0.4), max(due - 0.15, scene.start_at + 0.03))
        number = jobs.next_page(1)
        text = page(number, True, notes=150000)
        await asyncio.sleep(max(0.0, at - time.monotonic()))
        if scene.kind == "page":
            self.large_pages.append((client, len(client.heard), time.monotonic()))
            await self.send(client, jobs, 1, text, number)
            await self.stage.nap(1, rng.uniform(0.1, 1.0))
            return
        await self.send(client, jobs, 1, request("pausePrint"))
        # It stays quiet while the starting client waits for its copies.
        await asyncio.wait_for(scene.done.wait(), 10)

    def reading(self):
        """How long client 1's large pages took to be refused, the middle of those seen so far:
        the time from sending one to its client check."""
        took = sorted(next((t - sent for d, t in c.heard[mark:] if d.get("apiName") == "commitJob" and
                            not c.notice(d) and ack(d).get("errorCode") == BUSY), 0.3)
                      for c, mark, sent in self.large_pages)
        return took[len(took) // 2] if took else 0.3

    async def during_the_update(self, rng, client, jobs, scene):
        """Client 1's part in a long update: a request that needs the printer, well into it, and
        none before it meanwhile (a setting or read of its own just before could hold it back)."""
        com, _, name = self.SECOND
        try:
            await asyncio.wait_for(scene.started.wait(), 5.0)
        except asyncio.TimeoutError:
            return
        exchanges = [t for a, t in client.sent if a not in NOT_EXCHANGES]
        at = max([scene.start_at + rng.uniform(1.1, 1.5)] + [t + REFUSED_IN + 0.05 for t in exchanges])
        await asyncio.sleep(max(0.0, at - time.monotonic()))
        await self.send(client, jobs, 1, rng.choice([
            start_job(1), request("closePrinter"), request("selectPrinter", {"printerName": name, "port": com}),
            request("selectPrinter", {"printerName": PRINTER, "port": self.COM})]))
        await self.stage.nap(1, rng.uniform(0.1, 1.0))

    async def open_scene(self, rng, client, jobs, kind):
        """Client 2 opens a line-up: its setting the printer answers late, then the others' parts;
        it stays quiet until they are played. A setting that does not reach the printer at once
        (passed over while the printer was another's, or the other printer selected) opens none:
        False then."""
        scene = Scene(kind)
        self.stage.open(scene)
        # The others hold their requests a moment: the printer is nobody's when the setting comes,
        # and it is the job's printer (the one whose answers are made late).
        await self.select_own_printer(client)
        try:
            await asyncio.wait_for(scene.ready.wait(), 2.0)
        except asyncio.TimeoutError:
            pass
        await asyncio.sleep(0.3)
        late = rng.randint(4500, 6500)  # the simulator's milliseconds: 0.45 to 0.65 s
        # Late answers set for others' settings and not used yet would come first.
        self.sim.control("clear-faults")
        self.sim.control("fault late:21:1:%d" % late)
        before = self.sim.frames("21")
        await self.send(client, jobs, 2, request("setPrintDensity", {"nDensity": rng.randint(1, 5)}))
        end = time.monotonic() + 1.0
        while self.sim.frames("21") == before and time.monotonic() < end:
            await asyncio.sleep(0.01)
        scene.off = self.sim.frames("21") == before
        scene.opened, scene.late = time.monotonic(), late / 10000.0
        scene.go.set()
        if scene.off:
            self.stage.close(scene)
            return False
        try:
            if kind == "page":
                await asyncio.sleep(scene.late + 0.3)
            else:
                await asyncio.wait_for(scene.done.wait(), 10)
        except asyncio.TimeoutError:
            pass
        self.stage.close(scene)
        return True

    async def select_own_printer(self, client):
        """Selects the job's printer, when the other one is selected, and waits for the answer."""
        async def answer(api, seconds):
            mark = len(client.heard)
            await client.send(request(api) if api != "selectPrinter" else request(api, {"printerName": name,
                                                                                       "port": self.COM}))
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                got = [d for d, _ in client.heard[mark:] if d.get("apiName") == api and not client.notice(d)]
                if got:
                    return ack(got[0]).get("info")
                await asyncio.sleep(0.02)
            return None
        listed = await answer("getAllPrinters", 1.0)
        # An update brings a printer back under its model's name alone.
        name = next((n for n, port in json.loads(listed).items() if int(port) == self.COM), None) if listed else None
        selected = await answer("getConnectPrinter", 1.0)
        if name and selected is not None and (not selected or json.loads(selected).get("port") != self.COM):
            await answer("selectPrinter", 3.0)

    async def long_update(self, rng, client, jobs):
        """Client 2 updates its printer for seconds and asks for its printer again and again
        meanwhile, without waiting for the answers, as an app that shows its printer does. False
        when it did not begin (passed over while the printer was another's)."""
        mark = len(client.heard)
        await self.send(client, jobs, 2, update_request(self, "fw-long.bin", 255 * rng.randint(185, 200)))
        scene = Scene("update")
        self.stage.open(scene)
        while time.monotonic() < scene.opened + 20:
            heard = [ack(d) for d, _ in client.heard[mark:] if d.get("apiName") == "updateFirmware"]
            if any("onUpdateFirmwareCompleted" not in a for a in heard):
                break
            if heard and not scene.started.is_set():
                scene.start_at = time.monotonic()
                scene.started.set()  # under way: its progress is told
            if not heard and time.monotonic() > scene.opened + 4:
                break  # passed over: the printer was another's
            await self.send(client, jobs, 2, request("getConnectPrinter"))
            await asyncio.sleep(rng.uniform(0.08, 0.16))
        self.stage.close(scene)
        return scene.started.is_set()

    async def client_loop(self, seed, index, clients, jobs, end):
        """Client 0 runs jobs: a start, pages (some of several copies), now and then its own pause,
        resume or stop, an end. The others send a random mix, more slowly. Each plays its part
        in the line-ups that client 2 opens."""
        rng = random.Random(seed * 1000 + index)
        pages_left = 0
        # Client 2 opens each kind of line-up (the page twice: it comes in time only now and then),
        # then goes on at random; the update last, as the requests held back meanwhile crowd the
        # printer's line for a while after it.
        plan = ["scene:page", "scene:page", "scene:pause", "update:long"] if index == 2 else []
        while time.monotonic() < end:
            client = clients[index][-1]
            scene = self.stage.joins(index, "page", "pause") if index < 2 else None
            if scene and index == 0:
                if await self.start_behind(rng, client, jobs, scene):
                    pages_left = rng.randint(2, 8)
                continue
            if scene and index == 1:
                await self.beside_the_start(rng, client, jobs, scene)
                continue
            scene = self.stage.joins(index, "update") if index == 1 else None
            if scene:
                await self.during_the_update(rng, client, jobs, scene)
                continue
            count, number, planned = 1, None, False
            if index == 0:
                if pages_left == 0:
                    text, pages_left = start_job(rng.randint(1, 3)), rng.randint(2, 8)
                else:
                    pages_left -= 1
                    text = rng.choices(["page", request("endJob"),
                                        request(rng.choice(["pausePrint", "resumePrint", "stopPrint"])),
                                        request("getPrintDensity")], [8, 1, 2, 1])[0]
                    count = rng.choice([1, 1, 1, 2, 3])
                    if text == "page":
                        number = jobs.next_page(index)
                        text = page(number, rng.random() < 0.3, count)
                # Now and then the next request comes right behind the last.
                gap = rng.choice([0.05, rng.uniform(0, 0.3)])
            else:
                planned = bool(plan)
                text, gap = plan.pop(0) if plan else self.act(rng, index, jobs), rng.uniform(0.1, 1.0)
                if text == "page":
                    number = jobs.next_page(index)
                    text = page(number)
            if text.startswith("slow:"):
                self.sim.control("fault late:21:1:" + text[5:])
                continue
            if text.startswith("scene:"):
                # None but the planned ones opens so late that it would keep the others long after
                # their time.
                if planned or time.monotonic() < end - 2.0:
                    if not await self.open_scene(rng, client, jobs, text[6:]) and planned:
                        plan.insert(0, text)  # called off: tried again
                        await self.stage.nap(index, gap)
                continue
            if text == "update:long":
                if not await self.long_update(rng, client, jobs):
                    plan.insert(0, text)
                continue
            if text == "leave":
                client.sent.append(("leave", time.monotonic()))
                await client.close()
                await asyncio.sleep(rng.uniform(0, 0.5))
                clients[index].append(Client(await connect(self.server), "%d.%d" % (index, len(clients[index]))))
                continue
            await self.send(client, jobs, index, text, number, count)
            await self.stage.nap(index, gap)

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

    @staticmethod
    def pages_of_no_job(conns, printed, origin):
        """Pages sent while their client surely had no job that were taken ("commitJob ok!") or
        printed: a page belongs to its own client's job, never to another's."""
        found = []
        for c in conns:
            free = [t for n, _, t in c.pages if not c.jobless(t)]  # those its job may have taken
            for n, _, t in c.pages:
                if c.jobless(t) and printed[n]:
                    found.append("%s's page %d, sent at %.2f s with no job of its own, printed at %.2f s"
                                 % (c.name, n, t - origin, printed[n][0] - origin))
            # Each "commitJob ok!" answers a page of its own sent before it.
            waiting = sorted(free)
            for r in sorted(c.oks()):
                if waiting and waiting[0] < r:
                    waiting.pop(0)
                else:
                    found.append("%s told \"commitJob ok!\" at %.2f s for a page sent with no job of its own"
                                 % (c.name, r - origin))
        return found

    @staticmethod
    def started_at(c, index):
        """When the connection's start of that index was answered "startJob ok!", where that answer
        is surely its own: every earlier start was answered before it was sent, and the first final
        answer after it is that. (A resume's restart of the job reports under "startJob" too, to
        the job's owner: a failure, never "startJob ok!".) None when unknown."""
        _, sent = c.starts[index]
        answers = [(ack(d).get("info"), t) for d, t in c.heard if d.get("apiName") == "startJob" and
                   not c.notice(d) and ack(d).get("result") in (0, -1)]
        if len([t for _, t in answers if t < sent]) != index:
            return None
        info, t = next(((i, t) for i, t in answers if t > sent), (None, None))
        return t if info == "startJob ok!" else None

    @classmethod
    def taken_pages_lost(cls, conns, printed, origin):
        """Pages of a job that were taken ("commitJob ok!") before a later page of the same job
        printed, and did not print: a job that went on to print its next page had not been
        stopped or ended, and a paused one sends its pages after its resume."""
        found = []
        for c in conns:
            client = int(c.name.split(".")[0])
            for i, (job, sent) in enumerate(c.starts):
                started = cls.started_at(c, i)
                if started is None:
                    continue
                pages = [(n, t) for n, _, t in c.pages if t > sent and (n >> 14, n >> 6 & 255) == (client, job)]
                done = [(n, t) for n, t in pages if printed[n]]
                if not done:
                    continue
                last, last_sent = max(done, key=lambda p: p[1])
                after = [t for _, _, t in c.pages if t > last_sent]
                # Answers to pages up to the last one that printed (those of pages before the start
                # come before the start's own); those of later pages come after these were sent.
                until = min([printed[last][0]] + after)
                taken = [r for r in c.oks() if started < r < until]
                kept = [n for n, t in pages if t <= last_sent and printed[n]]
                if len(taken) > len(kept):
                    found.append("%s: %d pages of job %d taken, %d of them printed before page %d printed at %.2f s"
                                 % (c.name, len(taken), job, len(kept), last, printed[last][0] - origin))
        return found

    @classmethod
    def first_taken(cls, c, index):
        """When the connection's page of that index was surely taken: the first page after a start
        answered ok, and a "commitJob ok!" after that start's answer and before its next page (the
        answers to the pages before the start come before the start's own). None when unknown."""
        _, _, sent = c.pages[index]
        starts = [i for i, (_, t) in enumerate(c.starts) if t < sent]
        if not starts or (index and c.pages[index - 1][2] > c.starts[starts[-1]][1]):
            return None
        started = cls.started_at(c, starts[-1])
        if started is None:
            return None
        after = max(sent, started)
        until = c.pages[index + 1][2] if index + 1 < len(c.pages) else float("inf")
        return next((r for r in c.oks() if after < r < until), None)

    @classmethod
    def pages_cut_short(cls, conns, printed, origin):
        """Pages that printed fewer copies than asked (some, or none of a page surely taken), where
        neither their own client stopped, paused, resumed or ended the job (or left) before the
        copies stopped, nor was it told what happened to its job, nor did an update of another
        client run meanwhile."""
        found = []
        updates = [(c, t, min([r for r in c.replies("updateFirmware") if r > t] + [float("inf")]))
                   for c in conns for a, t in c.sent if a == "updateFirmware"]
        for c in conns:
            for i, (n, count, sent) in enumerate(c.pages):
                if len(printed[n]) >= count:
                    continue
                # The moment the copies stopped: its last one; for a page taken first in its job and
                # never printed, its answer, with time for its first copy to come.
                last, gap = (printed[n][-1], COPY_GAP) if printed[n] else (cls.first_taken(c, i), FIRST_COPY)
                if last is None:
                    continue
                # Its controls sent before its own start that came before the page were over before
                # that start ran.
                begun = max([sent - NOT_READY] + [t for _, t in c.starts if t < sent])
                own = [t for a, t in c.sent if a in OWN_JOB_CHANGES and t <= last + gap and
                       (t >= sent or a in OWN_CONTROLS and t >= begun)]
                if c.closed is not None and c.closed <= last + gap:
                    own.append(c.closed)
                told = [t for t in c.told() if sent <= t <= last + TOLD_IN]
                beside = [u for u, t, r in updates if u is not c and t <= last + gap and r >= sent - 1]
                if not (own or told or beside):
                    found.append("%s's page %d: %d of %d copies, %s at %.2f s; its client neither acted nor was told"
                                 % (c.name, n, len(printed[n]), count, "the last" if printed[n] else "taken",
                                    last - origin))
        return found

    @staticmethod
    def late_refusals(conns, origin):
        """Requests that need the printer (or nothing of it), sent while another client's update
        surely ran and went on running for the bound, that got no answer within the bound: they
        never wait for the updating client's requests."""
        found = []
        for u in conns:
            for done in u.replies("updateFirmware"):
                sent = max(t for a, t in u.sent if a == "updateFirmware" and t < done)
                progress = [t for d, t in u.heard if "onUpdateFirmwareCompleted" in ack(d) and sent < t < done]
                if not progress:
                    continue  # not known to have begun
                for c in conns:
                    if c is u:
                        continue
                    exchanges = [t for a, t in c.sent if a not in NOT_EXCHANGES]
                    for api, t in c.sent:
                        if api not in AT_ONCE_BESIDE_AN_UPDATE or not progress[0] + 1.0 <= t <= done - REFUSED_IN:
                            continue
                        if c.closed is not None and c.closed < t + REFUSED_IN:
                            continue
                        # Its own settings or reads just before may hold it back a while.
                        if any(t - REFUSED_IN <= e < t for e in exchanges):
                            continue
                        answers = [r for r in c.replies(api) if t <= r <= t + REFUSED_IN]
                        if not answers:
                            later = [r for r in c.replies(api) if r > t]
                            found.append("%s's %s sent %.2f s into %s's update (at %.2f s): %s"
                                         % (c.name, api, t - progress[0], u.name, t - origin,
                                            "answered after %.2f s" % (later[0] - t) if later else "not answered"))
        return found

    def trace(self, clients, path, printed, problems, origin):
        """Every connection's requests and what it heard, the printed copies, in time order, what
        the checks found and the server's output."""
        events = []
        for group in clients:
            for c in group:
                events += [(t, c.name, "->", a) for a, t in c.sent]
                events += [(t, c.name, "<-", json.dumps(d)[:160]) for d, t in c.heard]
        events += [(t, "printer", "==", "page %d" % n) for n, times in printed.items() for t in times]
        with open(path, "w") as f:
            for t, name, way, what in sorted(events):
                f.write("%8.3f %s %s %s\n" % (t - origin, name, way, what))
            for line in problems:
                f.write("%s\n" % (line,))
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

    def printed_at(self):
        """When each page's copies printed, on either printer: {number: [times]} (the test's clock)."""
        shift = time.time() - time.monotonic()
        out = collections.defaultdict(list)
        for folder in (self.pages_dir, self.second_dir):
            for n in os.listdir(folder):
                if n.endswith(".pbm"):
                    path = os.path.join(folder, n)
                    out[number_of(read_pbm(path))].append(os.path.getmtime(path) - shift)
        for times in out.values():
            times.sort()
        return out

    def run_seed(self, seed):
        jobs = Jobs()
        self.stage = Stage()

        self.large_pages = []  # client 1's in line-ups: (client, what it had heard by then, sent)

        async def run():
            clients = [[Client(await connect(self.server), "%d.0" % i)] for i in range(CLIENTS)]
            origin = time.monotonic()
            end = origin + SECONDS
            await asyncio.gather(*(self.client_loop(seed, i, clients, jobs, end) for i in range(CLIENTS)))
            # Whatever is still under way ends within the bound.
            deadline = time.monotonic() + BOUND
            while time.monotonic() < deadline and self.unanswered(clients):
                await asyncio.sleep(0.5)
            missing = self.unanswered(clients)
            # The copies still printing come out.
            await asyncio.sleep(1.0)
            for group in clients:
                for c in group:
                    if c.open:
                        await c.close()
            heard = await self.newcomer()
            await asyncio.sleep(1.0)  # the simulators write their last pages out
            printed = self.printed_at()
            conns = [c for group in clients for c in group]
            found = {
                "pages of a client without a job taken or printed": self.pages_of_no_job(conns, printed, origin),
                "taken pages lost before a later page of their job": self.taken_pages_lost(conns, printed, origin),
                "pages cut short untold": self.pages_cut_short(conns, printed, origin),
                "refusals beside another client's update late": self.late_refusals(conns, origin),
            }
            found = {check: lines for check, lines in found.items() if lines}
            if (missing or found) and os.environ.get("QV_RANDOM_TRACE"):
                self.trace(clients, os.environ["QV_RANDOM_TRACE"], printed,
                           ["unanswered: %s" % (missing,)] + ["%s: %s" % item for item in found.items()], origin)
            return missing, heard, found
        missing, heard, found = asyncio.run(asyncio.wait_for(run(), SECONDS + 5 * BOUND))
        self.assertEqual(missing, [], "always-answered requests without their reply")
        replies = [d["resultAck"] for d in heard if d.get("apiName") == "commitJob" and not Client.notice(d)]
        self.assertIn(OK_COMMIT, replies, "the newcomer's page was not taken: %s" % heard[-6:])
        self.assertTrue(any(copies(d) == 1 for d in heard), "the newcomer's page did not print")
        printed = self.printed()
        self.assertEqual(printed["job's printer"].count(0xFFFF), 1, "the newcomer's page, on its printer")
        numbers = printed["job's printer"] + printed["second printer"]
        self.assertEqual(sorted(n for n in set(numbers) if numbers.count(n) > jobs.copies.get(n, 1)), [],
                         "pages printed more copies than asked")
        for job, pages in jobs.pages().items():
            places = {where for where, ns in printed.items() for n in ns if n in pages}
            self.assertLessEqual(len(places), 1, "job %s printed on both printers" % (job,))
        self.assertEqual(found, {}, "pages in another client's job, lost or cut short, or refusals held back")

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
    """Numbers pages so that each names its client's job: client (2 bits), job (8 bits), page (6);
    keeps the copies each page asked for."""

    def __init__(self):
        self.job = {}
        self.page = {}
        self.copies = {}

    def started(self, client):
        self.job[client] = (self.job.get(client, 0) + 1) % 256
        self.page[client] = 0
        return self.job[client]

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
