"""Several clients and one job. Its owner learns what becomes of it, whoever else connects, leaves,
asks for the printer, or stops, pauses and resumes it; a later job inherits nothing of it; a job
left without pages does not lock the others out. Real server, simulated printer, clients over
loopback."""
import asyncio
import time
import unittest

from clients_ws_test import Texts, start_job
from print_e2e_test import page_request, picture
from server_ws_test import connect, heartbeat_notices, request
from shared_printer_ws_test import BUSY, BUSY_INFO, OnePrinter, ack, commit_outcomes

OK_COMMIT = {"errorCode": 0, "info": "commitJob ok!", "result": 0}
PRINTER = "K40_123456789a"


def copies(doc):
    """The copy count of a page notice, else None."""
    return doc.get("resultAck", {}).get("onPrintPageCompleted")


def failed(doc):
    """A "commitJob" document telling that the job's pages did not print (a fault, a stop)."""
    return doc.get("apiName") == "commitJob" and doc.get("resultAck", {}).get("result") == -1


def busy(result):
    return {"errorCode": BUSY, "info": BUSY_INFO, "result": result}


def told(reason, status, code=-1):
    """What an owner is told when another client's request changed its job."""
    return {"cacheStatus": status, "errorCode": code, "info": reason, "result": -1 if code else 0}


async def leave(ws, how):
    """Ends a client's connection: a closing handshake, or the socket dropped without one."""
    if how == "close":
        await ws.close()
        return
    ws.transport.abort()
    try:
        await asyncio.wait_for(ws.close(), 5)
    except (asyncio.TimeoutError, OSError):
        pass


class JobPrinter(OnePrinter):
    async def left(self, clients):
        """Waits until the server counts `clients` connected (it has seen the others go)."""
        count = await asyncio.get_running_loop().run_in_executor(
            None, self.server.wait_registry, "Idle", str(clients))
        self.assertEqual(count, str(clients))

    async def own_page_printed(self, job, count, timeout=60):
        """Waits for the page of `count` copies to end (its last notice, or a failure that is no
        pause)."""
        return await job.until(lambda d: copies(d) == count or (
            failed(d) and d["resultAck"].get("cacheStatus") != "pause"), timeout)

    async def one_copy_printed(self, job):
        """Starts a job of a page of one copy on `job` and waits for the copy; returns the time it
        was reported."""
        await self.start_page(job, 1)
        await job.until(lambda d: copies(d) == 1, 30)
        return time.time()

    async def quiet(self, texts, seconds=1.0):
        """What comes late (a stray notice or failure) lands in texts meanwhile."""
        await texts.until(lambda d: False, seconds)


class DepartingOwner(JobPrinter):
    LONG = 60  # copies of the leaving owner's page: still printing when it goes

    def test_a_job_started_after_the_owner_left_prints_whole(self):
        # (how the owner goes, seconds from then until the other client starts its job)
        cases = [("close", 0.0), ("close", 0.8), ("abort", 0.0), ("abort", 1.5)]
        for how, delay in cases:
            with self.subTest(how=how, delay=delay):
                async def run():
                    async with connect(self.server) as b:
                        nxt = Texts(b)
                        a = await connect(self.server)
                        owner = Texts(a)
                        await self.start_page(owner, self.LONG)
                        await owner.until(lambda d: copies(d) == 1, 30)
                        await leave(a, how)
                        await self.left(1)
                        await asyncio.sleep(delay)
                        started = await nxt.ask(start_job(2), "startJob", 30)
                        committed = await nxt.ask(page_request(picture(2), 2), "commitJob", 30)
                        await self.own_page_printed(nxt, 2)
                        await self.quiet(nxt)
                        ended = await nxt.ask(request("endJob"), "endJob")
                        return nxt, started, committed, ended
                nxt, started, committed, ended = self.talk(run())
                self.assertEqual(ack(started)["info"], "startJob ok!", started)
                self.assertEqual(ack(committed), OK_COMMIT)
                self.assertEqual(nxt.notices(), [1, 2])
                self.assertEqual([d for d in nxt.docs if failed(d)], [])
                self.assertEqual(ack(ended)["info"], "endJob ok!", ended)

    def test_the_page_a_departing_owner_left_stops_short_of_its_copies(self):
        # The other client stays: the owner's going ends its job, not the printer's connection.
        for how in ("close", "abort"):
            with self.subTest(how=how):
                async def run():
                    async with connect(self.server) as b:
                        nxt = Texts(b)
                        a = await connect(self.server)
                        owner = Texts(a)
                        before = self.pages()
                        await self.start_page(owner, self.LONG)
                        await owner.until(lambda d: copies(d) == 1, 30)
                        await leave(a, how)
                        await self.left(1)
                        # A page of the other client's prints only after the departed one has
                        # ended (stopped, or all its copies printed): the printer's pages then
                        # tell how far the departed page went.
                        started = await nxt.ask(start_job(1), "startJob", 30)
                        self.assertEqual(ack(started)["info"], "startJob ok!", started)
                        await nxt.ask(page_request(picture(2), 1), "commitJob", 60)
                        done = await self.own_page_printed(nxt, 1, 120)
                        self.assertEqual(copies(done), 1, done)
                        await nxt.ask(request("endJob"), "endJob")
                        return self.pages() - before - 1
                departed = self.talk(run())
                self.assertGreaterEqual(departed, 1)
                self.assertLess(departed, self.LONG // 2)


class CopiesOfAnEndedPage(JobPrinter):
    COPIES = 20

    def test_the_next_job_is_credited_with_its_own_copies_only(self):
        # How the owner's page ends while it prints, before another client's job starts.
        cases = ["leaves", "ends its job and leaves", "ends its job and stays"]
        for how in cases:
            with self.subTest(how):
                async def run():
                    async with connect(self.server) as b:
                        nxt = Texts(b)
                        a = await connect(self.server)
                        owner = Texts(a)
                        await self.start_page(owner, self.COPIES)
                        await owner.until(lambda d: copies(d) == 2, 30)
                        if "ends" in how:
                            ended = await owner.ask(request("endJob"), "endJob")
                            self.assertEqual(ack(ended)["info"], "endJob ok!", ended)
                        if "leaves" in how:
                            await a.close()
                            await self.left(1)
                        started = await nxt.ask(start_job(3), "startJob", 30)
                        before = list(nxt.docs)
                        committed = await nxt.ask(page_request(picture(3), 3), "commitJob", 60)
                        await self.own_page_printed(nxt, 3)
                        await self.quiet(nxt)
                        await nxt.ask(request("endJob"), "endJob")
                        if "stays" in how:
                            await a.close()
                        return nxt, before, started, committed
                nxt, before, started, committed = self.talk(run())
                self.assertEqual(ack(started)["info"], "startJob ok!", started)
                self.assertEqual([copies(d) for d in before if copies(d) is not None], [])
                self.assertEqual(ack(committed), OK_COMMIT)
                self.assertEqual(nxt.notices(), [1, 2, 3])
                self.assertEqual([d for d in nxt.docs if failed(d)], [])


class SelectionBesideAJobStart(JobPrinter):
    ROUNDS = 25

    def test_a_selection_never_resets_a_job_that_started_beside_it(self):
        page = page_request(picture(1), 1)
        select = request("selectPrinter", {"printerName": PRINTER, "port": self.COM})

        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                owner, other = Texts(a), Texts(b)
                rounds = []
                for i in range(self.ROUNDS):
                    owner.docs.clear()
                    other.docs.clear()

                    async def selecting(delay):
                        await asyncio.sleep(delay)
                        return await other.ask(select, "selectPrinter", 30)

                    async def job():
                        started = await owner.ask(start_job(1), "startJob", 30)
                        if ack(started).get("result") != 0:
                            return started, None, None
                        committed = await owner.ask(page, "commitJob", 30)
                        printed = committed and await self.own_page_printed(owner, 1, 30)
                        await owner.ask(request("endJob"), "endJob")
                        return started, committed, printed
                    # The selection a little before, with or after the start.
                    selected, (started, committed, printed) = await asyncio.gather(
                        selecting((i % 5) * 0.005), job())
                    rounds.append((i, selected, started, committed, printed))
                return rounds
        for i, selected, started, committed, printed in self.talk(run()):
            self.assertIsNotNone(selected, i)
            self.assertIn(ack(selected), [busy(False), {"callback": {"name": "onConnectSuccess",
                          "printerName": PRINTER}, "errorCode": 0, "info": "select printer ok!", "result": True}], i)
            if ack(started)["result"] != 0:
                # Refused while the selection ran, or the other way round.
                self.assertEqual(ack(started), busy(-1), i)
                continue
            self.assertEqual(ack(committed), OK_COMMIT, (i, ack(selected)))
            self.assertEqual(copies(printed), 1, (i, printed))


class ControlFromAnotherClient(JobPrinter):
    COPIES = 80

    STOP = ("stopPrint", {"errorCode": 0, "info": "stop success", "result": "true"},
            told("the job was stopped by another client's stopPrint!", "cancel"))
    PAUSE = ("pausePrint", {"errorCode": 0, "info": "pause success", "result": 0},
             told("the job was paused by another client's pausePrint!", "pause"))
    RESUME = ("resumePrint", {"errorCode": 0, "info": "resume success", "result": 0},
              told("the job was resumed by another client's resumePrint!", "resume", 0))

    def control(self, steps, whole):
        """Another client makes the requests of steps in turn during the owner's page: (apiName, its
        reply, what the owner is told). The page then prints whole, or stops short."""
        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                owner, other = Texts(a), Texts(b)
                await self.start_page(owner, self.COPIES)
                await owner.until(lambda d: copies(d) == 1, 30)
                got = []
                for api, _, notice in steps:
                    reply = await other.ask(request(api), api, 30)
                    heard = await owner.until(lambda d: d.get("resultAck") == notice, 30)
                    got.append((ack(reply), heard))
                await self.own_page_printed(owner, self.COPIES, 60 if whole else 3)
                await self.quiet(owner)
                return owner, other, got
        owner, other, got = self.talk(run())
        for (api, reply, _), (replied, heard) in zip(steps, got):
            self.assertEqual(replied, reply, api)
            self.assertIsNotNone(heard, "the owner was not told of the " + api)
        self.assertEqual(other.notices(), [])
        if whole:
            self.assertEqual(max(owner.notices()), self.COPIES)
            self.assertEqual(self.pages(), self.COPIES)
        else:
            self.assertLess(max(owner.notices()), self.COPIES)
            self.assertLess(self.pages(), self.COPIES)

    def test_another_clients_stop_cancels_the_page_and_its_owner_is_told(self):
        self.control([self.STOP], whole=False)

    def test_another_clients_pause_and_resume_hold_and_continue_the_page_and_its_owner_is_told(self):
        self.control([self.PAUSE, self.RESUME], whole=True)


class IdleJob(JobPrinter):
    SCALE = "0.5"
    IDLE = 10.0 * 0.5  # seconds without a page after which a job no longer locks the others out

    def test_a_job_without_pages_no_longer_locks_the_others_out_and_its_owner_is_told(self):
        # (the other client's request, its failure result while refused, what it is answered once
        # served); the printer closed last
        cases = [
            (start_job(1), "startJob", -1, {"errorCode": 0, "info": "startJob ok!", "result": 0}),
            (request("selectPrinter", {"printerName": PRINTER, "port": self.COM}), "selectPrinter", False,
             {"callback": {"name": "onConnectSuccess", "printerName": PRINTER}, "errorCode": 0,
              "info": "select printer ok!", "result": True}),
            (request("closePrinter"), "closePrinter", "false",
             {"callback": {"name": "onDisConnect", "printerName": PRINTER}, "result": "true"}),
        ]
        for text, api, refused, served in cases:
            with self.subTest(api):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b:
                        owner, other = Texts(a), Texts(b)
                        printed = await self.one_copy_printed(owner)
                        first = await other.ask(text, api, 30)
                        answers = [first]
                        while ack(answers[-1]) == ack(first) and time.time() < printed + 8 * self.IDLE:
                            await asyncio.sleep(0.25)
                            answers.append(await other.ask(text, api, 30))
                        waited = time.time() - printed
                        reason = "the job was ended by another client's %s after 10 s without a page!" % api
                        heard = await owner.until(lambda d: d.get("resultAck") == told(reason, "cancel"), 10)
                        if api == "startJob":
                            await other.ask(request("endJob"), "endJob")
                        return first, answers[-1], waited, heard
                first, last, waited, heard = self.talk(run())
                self.assertEqual(ack(first), busy(refused))
                self.assertEqual(ack(last), served)
                self.assertGreater(waited, 0.8 * self.IDLE)
                self.assertIsNotNone(heard, "the owner was not told that its job ended")

    def test_a_job_whose_page_waits_keeps_the_others_out(self):
        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                owner, other = Texts(a), Texts(b)
                paused = await self.pause_on_paper_out(owner)
                await asyncio.sleep(1.5 * self.IDLE)
                refused = await other.ask(start_job(1), "startJob", 30)
                ended = await owner.ask(request("endJob"), "endJob")
                return paused, refused, ended
        paused, refused, ended = self.talk(run())
        self.assertEqual(ack(paused)["cacheStatus"], "pause", paused)
        self.assertEqual(ack(refused), busy(-1))
        self.assertEqual(ack(ended)["info"], "endJob ok!", ended)

    def test_a_paused_job_outlasts_its_printer_unplugged_and_plugged_back(self):
        def online(state):
            return lambda d: d.get("apiName") == "printStatus" and d["resultAck"].get("online") == state

        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                owner, other = Texts(a), Texts(b)
                paused = await self.pause_on_paper_out(owner)
                before = max(owner.notices())
                # The heartbeat sees the printer go and come back: it looks for a printer again.
                self.sim.stop()
                self.sim = None
                gone = await owner.until(online("offline"), 30)
                self.sim = self.start_simulator()
                back = await owner.until(online("online"), 30)
                await self.quiet(owner, 2 * 2.0 * float(self.SCALE))  # a beat more
                refused = await other.ask(start_job(1), "startJob", 30)
                resumed = await owner.ask(request("resumePrint"), "resumePrint", 30)
                more = await owner.until(lambda d: (copies(d) or 0) > before or failed(d) and d is not paused, 60)
                ended = await owner.ask(request("endJob"), "endJob")
                return paused, gone, back, refused, resumed, more, ended
        paused, gone, back, refused, resumed, more, ended = self.talk(run())
        self.assertEqual(ack(paused)["cacheStatus"], "pause", paused)
        self.assertIsNotNone(gone, "the printer's going was not announced")
        self.assertIsNotNone(back, "the printer's return was not announced")
        self.assertEqual(ack(refused), busy(-1))
        self.assertEqual(ack(resumed), {"errorCode": 0, "info": "resume success", "result": 0})
        self.assertIsNotNone(copies(more), more)
        self.assertEqual(ack(ended)["info"], "endJob ok!", ended)

    async def pause_on_paper_out(self, owner):
        """Starts a page of many copies on owner and pauses it at a copy: the printer answers
        that copy's page start with "no paper", and the page waits for the rest of its copies.
        Returns the owner's pause notice."""
        # Copies enough that the page still prints when the fault is set, however slow the machine.
        await self.start_page(owner, 60)
        await owner.until(lambda d: copies(d) == 1, 30)
        self.assertEqual(self.sim.control("fault error:03:1:2"), "ok")
        return await owner.until(lambda d: failed(d), 30)

    def test_the_heartbeat_announces_an_unplugged_printer_while_a_job_is_open(self):
        async def run():
            async with connect(self.server) as a:
                owner = Texts(a)
                await self.start_page(owner, 1)
                await owner.until(lambda d: copies(d) == 1, 30)
                self.sim.stop()
                self.sim = None
                for notice in await heartbeat_notices(a, 10, 20):
                    if notice.get("apiName") == "printStatus" and notice["resultAck"]["online"] == "offline":
                        return notice
                return None
        self.assertIsNotNone(self.talk(run()), "no offline notice while the job was open")


class ComersAndGoers(JobPrinter):
    COPIES = 100

    def test_clients_coming_and_going_never_change_a_running_job(self):
        async def run():
            async with connect(self.server) as a:
                owner = Texts(a)
                await self.start_page(owner, self.COPIES)
                await owner.until(lambda d: copies(d) == 1, 30)
                for how, asks in (("close", True), ("abort", True), ("close", False), ("abort", False)):
                    c = await connect(self.server)
                    if asks:
                        await Texts(c).ask(request("getConnectPrinter"), "getConnectPrinter")
                    await leave(c, how)
                during = self.pages()
                await self.own_page_printed(owner, self.COPIES)
                await self.quiet(owner)
                return owner, during
        owner, during = self.talk(run())
        self.assertLess(during, self.COPIES, "the page had ended before the clients came and went")
        self.assertEqual(commit_outcomes(owner), [OK_COMMIT])
        self.assertEqual(owner.notices(), list(range(1, self.COPIES + 1)))
        self.assertEqual(self.pages(), self.COPIES)


if __name__ == "__main__":
    unittest.main(verbosity=2)
