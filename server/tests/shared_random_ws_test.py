"""Several clients at random, seeded: a few clients on two simulated printers send random mixes of
job, page, control, setting, read, selection and update requests, without waiting for the answers,
and leave and come back. The job's client retries a pause it was refused about once a second, as an
app does, and now and then the printer runs out of paper under its page. Amid that they play
line-ups together: a setting the printer answers late, another client's start waiting behind it,
and right after that start a page or a pause of a third client that has no job; a long update
whose client asks for its printer again and again, with the others' requests sent as it begins and
while it runs; and a job's client that keeps retrying its refused pause while the others ask.

Each request of the kinds that are always answered (stops, resumes, job ends, selections, closings,
lists; pauses but where a job's end came while they waited) gets its reply in time; no page prints
more copies than asked, and each job's pages print on one printer; afterwards a new client is
served and its page prints. Pages belong to their own client's job: a page sent while its client
had no job is neither taken nor printed; a page taken before a later page of its job printed has
printed too; a page that printed fewer copies than asked was stopped, paused or ended by its own
client, or its client was told. A request that needs the printer, sent as another client's update
begins or while it runs, is refused at once, and one that needs nothing of it is answered at once;
an update that began is answered done. No answer waits for a later request of another client: one
sent while a client retries its pause comes before the answers to the retries sent well after it.
Each check counts the cases it judged, and a seed in which a check judged none fails. A failure
names its seed: QV_RANDOM_SEEDS=<seed> replays it (QV_RANDOM_SECONDS sets how long the clients
send at random; QV_RANDOM_TRACE=<file> writes every connection's requests and answers and the
printed copies there when a check failed). Real server, simulated printers, clients over
loopback."""
import asyncio
import collections
import json
import os
import random
import time
import unittest

from clients_ws_test import start_job
from print_e2e_test import HEIGHT, WIDTH, label, read_pbm
from server_ws_test import connect, request
from shared_control_ws_test import update_request
from shared_job_ws_test import OK_COMMIT, PRINTER, copies
from shared_random_checks import BOUND, BUSY, NOT_EXCHANGES, ORDER_MARGIN, REFUSED_IN, Client, RandomChecks, ack
from shared_turns_ws_test import TwoPrinters

SEEDS = [int(s) for s in os.environ.get("QV_RANDOM_SEEDS", "1,2").split(",")]
SECONDS = float(os.environ.get("QV_RANDOM_SECONDS", "10"))
CLIENTS = 3
# Seconds from a pause to the retry of an app that retries it when refused, and how long the job's
# client keeps retrying in its line-up (a pause without a page at work is refused after three of
# the server's settle seconds: 0.75 s at the test's time scale).
RETRY_EVERY = 1.0
RETRYING = 6.5

# The page's number in its picture: one 16-dot block per bit, a row of them under the frame.
BITS, BLOCK, TOP, LEFT = 16, 16, 200, 32
NOTES = {}  # the filler of large pages, by length, written once
# Seconds past QV_RANDOM_SECONDS within which the planned line-ups and fault may still be played.
PLANNED_LIMIT = 45.0
PLANNED_TRIES = 4  # times a planned part is tried
JOINING = 8.0  # seconds a line-up waits for the others to end their jobs (one may be at its own part)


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


class Scene:
    """A line-up the clients play together: a setting the printer answers `late` seconds late and
    another client's start behind it, with a third client's large page ("page") or pause ("pause")
    right after that start; a long update whose client asks for its printer meanwhile, with the
    others' requests as it begins and while it runs ("update"); or the job's client retrying its
    refused pause while the others ask ("retry")."""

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
        self.jobless = set()  # the clients that have ended their jobs for it
        self.all_jobless = asyncio.Event()

    def no_job(self, index):
        """The client has ended its job (or given up waiting for the answer)."""
        self.jobless.add(index)
        if len(self.jobless) == CLIENTS:
            self.all_jobless.set()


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


class RandomClients(TwoPrinters, RandomChecks):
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

    async def beside_the_update(self, rng, client, jobs, index, scene):
        """Client 0's and 1's part in a long update: it ends its job before the update; then two
        requests on the job or the printer just after the update is sent (as it begins); well into
        the update a request that needs the printer, and none before it meanwhile (a setting or
        read of its own just before could hold it back), and then one that needs nothing of it."""
        com, _, name = self.SECOND
        needing = [start_job(1), request("closePrinter"), request("selectPrinter", {"printerName": name, "port": com}),
                   request("selectPrinter", {"printerName": PRINTER, "port": self.COM}), request("stopPrint")]
        await self.end_own_job(client, jobs, index, scene)
        try:
            await asyncio.wait_for(scene.go.wait(), 5.0)
        except asyncio.TimeoutError:
            return
        # Two requests as it begins (the first may come before its turn, the second as it begins).
        for gap in (rng.uniform(0.02, 0.15), rng.uniform(0.05, 0.25)):
            await asyncio.sleep(gap)
            await self.send(client, jobs, index, rng.choice(
                needing + [request(a) for a in ("pausePrint", "resumePrint", "endJob", "getConnectPrinter")]))
        try:
            await asyncio.wait_for(scene.started.wait(), 8.0)
        except asyncio.TimeoutError:
            return
        exchanges = [t for a, t in client.sent if a not in NOT_EXCHANGES]
        at = max([scene.start_at + rng.uniform(1.1, 1.8)] + [t + REFUSED_IN + 0.05 for t in exchanges])
        await asyncio.sleep(max(0.0, at - time.monotonic()))
        await self.send(client, jobs, index, rng.choice(needing))
        await asyncio.sleep(rng.uniform(0.2, 0.6))
        # Client 1's is an end of its (no) job: it waits in the printer's line, beside the update
        # and the updater's requests held back meanwhile.
        await self.send(client, jobs, index, request(
            "endJob" if index == 1 else rng.choice(["endJob", "getAllPrinters", "getConnectPrinter"])))
        await self.stage.nap(index, rng.uniform(0.1, 1.0))

    @staticmethod
    async def answer_to(client, api, mark, seconds):
        """The first final reply to api the client heard after mark, waited for up to the seconds:
        (document, time), or None. (A start's report of a setting the printer does not support
        comes before its answer.)"""
        end = time.monotonic() + seconds
        while True:
            got = next(((d, t) for d, t in client.heard[mark:] if d.get("apiName") == api and not client.notice(d)
                        and (api != "startJob" or ack(d).get("result") in (0, -1))), None)
            if got or time.monotonic() >= end:
                return got
            await asyncio.sleep(0.02)

    async def end_own_job(self, client, jobs, index, scene):
        """Ends the client's job for a line-up (a job holds the printer and keeps the others' starts
        off), waits for the answer and tells the line-up."""
        mark = len(client.heard)
        await self.send(client, jobs, index, request("endJob"))
        await self.answer_to(client, "endJob", mark, 1.5)
        scene.no_job(index)

    async def pause_retried(self, rng, client, jobs, seconds):
        """Client 0 pauses its job and, while the pause is refused, asks again about once a second
        for up to the seconds, as an app that retries a refused pause does. The pauses are one
        stream: self.streams gets (client, [(sent, answered or None, refused)])."""
        stream = []
        self.streams.append((client, stream))
        until = time.monotonic() + seconds
        while client.open:
            mark = len(client.heard)
            sent = time.monotonic()
            await self.send(client, jobs, 0, request("pausePrint"))
            got = await self.answer_to(client, "pausePrint", mark, 5.0)
            refused = got is not None and ack(got[0]).get("errorCode") != 0
            stream.append((sent, got[1] if got else None, refused))
            if not refused or time.monotonic() + RETRY_EVERY > until:
                return
            await asyncio.sleep(max(0.05, sent + RETRY_EVERY * rng.uniform(0.9, 1.1) - time.monotonic()))

    async def retried_pause(self, rng, client, jobs, scene):
        """Client 0's part in the retry line-up: once every client has ended its job and its last
        copies are out, it starts one, sends no page, and retries its pause, refused while no page
        is at work, for a while. False when its start was not taken or its pause was not refused
        (the line-up is off then)."""
        await self.end_own_job(client, jobs, 0, scene)
        try:
            await asyncio.wait_for(scene.all_jobless.wait(), JOINING)
        except asyncio.TimeoutError:
            pass
        end = time.monotonic() + 4.0
        while time.monotonic() < end and any(copies(d) is not None and t > time.monotonic() - 0.6
                                             for d, t in client.heard[-20:]):
            await asyncio.sleep(0.05)
        mark = len(client.heard)
        await self.send(client, jobs, 0, start_job(rng.randint(1, 3)))
        got = await self.answer_to(client, "startJob", mark, 3.0)
        if not got or ack(got[0]).get("info") != "startJob ok!":
            scene.off = True
            scene.started.set()
            scene.done.set()
            return False
        scene.start_at = time.monotonic()
        scene.started.set()
        await self.pause_retried(rng, client, jobs, RETRYING)
        scene.off = sum(refused for _, _, refused in self.streams[-1][1]) < 3
        scene.done.set()
        return True

    async def asking(self, rng, client, jobs, index, scene):
        """The other clients' part in the retry line-up: with their jobs ended, three requests each
        on the job, the printer or the lists while client 0 retries its pause, each once its
        previous one is answered (its client's pace holds it back no longer), early enough in the
        retries that some retries come well after it."""
        com, _, name = self.SECOND
        await scene.started.wait()
        if scene.off:
            return
        for i in range(3):
            at = scene.start_at + rng.uniform(0.2, RETRYING - ORDER_MARGIN - 3.0)
            await asyncio.sleep(max(0.0, at - time.monotonic()))
            # Client 1 has a page without a job among them.
            text, number = "page" if index == 1 and i == 0 else rng.choice([
                start_job(1), request("closePrinter"), request("selectPrinter", {"printerName": name, "port": com}),
                request("selectPrinter", {"printerName": PRINTER, "port": self.COM}), request("endJob"),
                request("getAllPrinters"), request("getConnectPrinter"), "page"]), None
            if text == "page":
                number = jobs.next_page(index)
                text = page(number)
            mark = len(client.heard)
            await self.send(client, jobs, index, text, number)
            await self.answer_to(client, json.loads(text)["apiName"], mark, 3.0)
        try:
            await asyncio.wait_for(scene.done.wait(), RETRYING + 8.0)  # quiet until the retries are over
        except asyncio.TimeoutError:
            pass

    async def retry_scene(self, rng, client, jobs):
        """Client 2 opens the retry line-up and plays its part in it; it stays quiet until the
        retries are over. False when the line-up was off."""
        scene = Scene("retry")
        self.stage.open(scene)
        await self.end_own_job(client, jobs, 2, scene)
        try:
            await asyncio.wait_for(scene.started.wait(), JOINING + 8.0)
        except asyncio.TimeoutError:
            self.stage.close(scene)
            return False
        await self.asking(rng, client, jobs, 2, scene)
        self.stage.close(scene)
        return scene.done.is_set() and not scene.off

    async def paper_out(self, rng, client, jobs, stop):
        """Client 0 starts a job on the job's printer whose page runs out of paper at a copy: the
        printer's fault pauses the job and its client is told; the client then stops its job
        (stop) or resumes it. False when the fault did not meet the page (the page printed on
        the other printer, or was over first)."""
        await self.select_own_printer(client)
        count = 6
        mark = len(client.heard)
        await self.send(client, jobs, 0, start_job(count))
        got = await self.answer_to(client, "startJob", mark, 3.0)
        if not got or ack(got[0]).get("info") != "startJob ok!":
            return False
        here = self.pages_in(self.pages_dir)
        number = jobs.next_page(0)
        mark = len(client.heard)
        await self.send(client, jobs, 0, page(number, count=count), number, count)
        end = time.monotonic() + 5.0
        while time.monotonic() < end and not any(copies(d) == 1 for d, _ in client.heard[mark:]):
            await asyncio.sleep(0.02)
        if self.pages_in(self.pages_dir) == here:
            return False  # not on the job's printer
        before = self.sim.frames("03")
        self.sim.control("fault error:03:1:2")
        self.faults.append(time.monotonic())
        end = time.monotonic() + 3.0
        while time.monotonic() < end and not any(d.get("apiName") == "commitJob" and "cacheStatus" in ack(d)
                                                 for d, _ in client.heard[mark:]):
            await asyncio.sleep(0.02)
        landed = any(d.get("apiName") == "commitJob" and "cacheStatus" in ack(d) for d, _ in client.heard[mark:])
        if self.sim.frames("03") == before:
            self.sim.control("clear-faults")  # the page was over: the fault would meet a later one
        await self.send(client, jobs, 0, request("stopPrint" if stop else "resumePrint"))
        return landed

    @staticmethod
    def pages_in(folder):
        return len([n for n in os.listdir(folder) if n.endswith(".pbm")])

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
        """Client 2 updates its printer for seconds, selects it again right behind (the selection
        waits in the printer's line for the update's end), and asks for its printer again and
        again meanwhile, without waiting for the answers, as an app that shows its printer does
        (its requests wait for its update: its pace lets one go a second). It has started and
        ended a job of its own before: the last job is its own. The clients end their jobs
        first (a job holds the printer: the update would be passed over). False when it did not
        begin (passed over while the printer was another's)."""
        scene = Scene("update")
        self.stage.open(scene)
        end = time.monotonic() + JOINING
        while time.monotonic() < end and len(scene.jobless) < CLIENTS - 1:
            await asyncio.sleep(0.05)
        mark = len(client.heard)
        await self.send(client, jobs, 2, start_job(1))
        await self.answer_to(client, "startJob", mark, 3.0)
        await self.end_own_job(client, jobs, 2, scene)
        mark = len(client.heard)
        await self.send(client, jobs, 2, update_request(self, "fw-long.bin", 255 * rng.randint(280, 300)))
        scene.go.set()
        sent = time.monotonic()
        await asyncio.sleep(rng.uniform(0.05, 0.2))
        await self.send(client, jobs, 2, request("selectPrinter", {"printerName": PRINTER, "port": self.COM}))
        while time.monotonic() < sent + 20:
            heard = [ack(d) for d, _ in client.heard[mark:] if d.get("apiName") == "updateFirmware"]
            if any("onUpdateFirmwareCompleted" not in a for a in heard):
                break
            if heard and not scene.started.is_set():
                scene.start_at = time.monotonic()
                scene.started.set()  # under way: its progress is told
            if not heard and time.monotonic() > sent + 4:
                break  # passed over: the printer was another's
            await self.send(client, jobs, 2, request("getConnectPrinter"))
            await asyncio.sleep(rng.uniform(0.08, 0.16))
        self.stage.close(scene)
        return scene.started.is_set()

    def sending(self, end):
        """Whether the clients go on: for the seconds, and then until the planned line-ups and the
        printer's fault have been played (bounded)."""
        now = time.monotonic()
        return now < end or (any(self.plans.values()) and now < end + PLANNED_LIMIT)

    async def client_loop(self, seed, index, clients, jobs, end):
        """Client 0 runs jobs: a start, pages (some of several copies), now and then its own pause
        (retried while refused), resume or stop, an end, and now and then a page that runs out of
        paper. The others send a random mix, more slowly. Each plays its part in the line-ups
        that client 2 opens."""
        rng = random.Random(seed * 1000 + index)
        pages_left = 0
        # Client 2 opens each kind of line-up (the page twice: it comes in time only now and then),
        # then goes on at random; the update last, as the requests held back meanwhile crowd the
        # printer's line for a while after it. Client 0's page runs out of paper early on. A
        # planned part that did not come off is tried again.
        plan = self.plans[index]
        tries = 0  # of the planned part at hand
        while self.sending(end):
            client = clients[index][-1]
            scene = self.stage.joins(index, "page", "pause", "update", "retry") if index < 2 else None
            if scene and scene.kind in ("page", "pause"):
                if index == 0 and await self.start_behind(rng, client, jobs, scene):
                    pages_left = rng.randint(2, 8)
                if index == 1:
                    await self.beside_the_start(rng, client, jobs, scene)
                continue
            if scene and scene.kind == "update":
                await self.beside_the_update(rng, client, jobs, index, scene)
                continue
            if scene and scene.kind == "retry":
                if index == 0 and await self.retried_pause(rng, client, jobs, scene):
                    pages_left = rng.randint(2, 8)
                if index == 1:
                    await self.end_own_job(client, jobs, 1, scene)
                    await self.asking(rng, client, jobs, 1, scene)
                continue
            count, number, planned = 1, None, False
            if index == 0:
                if plan or (pages_left == 0 and rng.random() < 0.15):
                    # The planned fault ends the job (its page stays short); the others go on.
                    landed = await self.paper_out(rng, client, jobs, stop=bool(plan) or rng.random() < 0.5)
                    tries += 1
                    if plan and (landed or tries >= PLANNED_TRIES):
                        plan.pop(0)
                        tries = 0
                    pages_left = rng.randint(1, 4)
                    continue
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
                    elif json.loads(text)["apiName"] == "pausePrint":
                        await self.pause_retried(rng, client, jobs, rng.uniform(1.5, 3.5))
                        continue
                # Now and then the next request comes right behind the last.
                gap = rng.choice([0.05, rng.uniform(0, 0.3)])
            else:
                planned = bool(plan)
                text, gap = plan[0] if plan else self.act(rng, index, jobs), rng.uniform(0.1, 1.0)
                if text == "page":
                    number = jobs.next_page(index)
                    text = page(number)
            if text.startswith("slow:"):
                self.sim.control("fault late:21:1:" + text[5:])
                continue
            if text.startswith("scene:") or text == "update:long":
                # None but the planned ones opens so late that it would keep the others long after
                # their time.
                if planned or time.monotonic() < end - 2.0:
                    if text == "update:long":
                        played = await self.long_update(rng, client, jobs)
                    elif text == "scene:retry":
                        played = await self.retry_scene(rng, client, jobs)
                    else:
                        played = await self.open_scene(rng, client, jobs, text[6:])
                    tries += planned
                    if planned and (played or tries >= PLANNED_TRIES):
                        plan.pop(0)
                        tries = 0
                    elif planned:
                        await self.stage.nap(index, gap)  # called off: tried again
                continue
            if text == "leave":
                client.sent.append(("leave", time.monotonic()))
                await client.close()
                await asyncio.sleep(rng.uniform(0, 0.5))
                clients[index].append(Client(await connect(self.server), "%d.%d" % (index, len(clients[index]))))
                continue
            await self.send(client, jobs, index, text, number, count)
            await self.stage.nap(index, gap)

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
        self.streams = []  # the job's client's retried pauses: (client, [(sent, answered, refused)])
        self.faults = []  # when the printer's fault was set under a page
        self.plans = {0: ["fault"], 1: [], 2: ["scene:page", "scene:page", "scene:pause", "scene:retry", "update:long"]}

        async def run():
            clients = [[Client(await connect(self.server), "%d.0" % i)] for i in range(CLIENTS)]
            origin = time.monotonic()
            end = origin + SECONDS
            await asyncio.gather(*(self.client_loop(seed, i, clients, jobs, end) for i in range(CLIENTS)))
            # Whatever is still under way ends within the bound.
            deadline = time.monotonic() + BOUND
            while time.monotonic() < deadline and self.unanswered(clients)[0]:
                await asyncio.sleep(0.5)
            missing, answers = self.unanswered(clients)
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
            checks = {
                "pages of a client without a job taken or printed": self.pages_of_no_job(conns, printed, origin),
                "taken pages lost before a later page of their job": self.taken_pages_lost(conns, printed, origin),
                "pages cut short untold": self.pages_cut_short(conns, printed, origin),
                "refusals beside another client's update late": self.late_refusals(conns, origin),
                "requests as another client's update begins answered late": self.late_at_an_update_start(conns, origin),
                "begun updates not answered done": self.updates_not_done(conns, origin),
                "answers held by another client's later requests": self.held_by_later(conns, origin),
            }
            judged = {"always-answered requests": answers}
            judged.update({check: count for check, (_, count) in checks.items()})
            found = {check: lines for check, (lines, _) in checks.items() if lines}
            if (missing or found) and os.environ.get("QV_RANDOM_TRACE"):
                self.trace(clients, os.environ["QV_RANDOM_TRACE"], printed,
                           ["unanswered: %s" % (missing,)] + ["%s: %s" % item for item in found.items()], origin)
            print("random clients: seed %d, %.0f s; cases judged: %s" % (seed, time.monotonic() - origin, judged),
                  flush=True)
            return missing, heard, found, judged
        missing, heard, found, judged = asyncio.run(asyncio.wait_for(run(), SECONDS + PLANNED_LIMIT + 5 * BOUND))
        self.assertEqual(missing, [], "always-answered requests without their reply")
        self.assertEqual([check for check, count in judged.items() if count == 0], [],
                         "checks that judged no case in this seed")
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
