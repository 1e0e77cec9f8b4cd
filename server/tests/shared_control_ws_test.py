"""Several clients, one job and one printer: the owner hears what another client's resume did to
its job, a page stopped while another client starts a job is reported to its own owner only, an
owner at work keeps its job, and a client that has gone starts nothing. Real server, simulated
printers, clients over loopback."""
import asyncio
import time
import unittest
import zlib

from clients_ws_test import Texts, ready, start_job
from print_e2e_test import page_request, picture
from server_ws_test import connect, request
from shared_job_ws_test import OK_COMMIT, PRINTER, JobPrinter, busy, copies, failed, leave, told

STOPPED = {"errorCode": 0, "info": "stop success", "result": "true"}
PAUSED = {"errorCode": 0, "info": "pause success", "result": 0}
UPDATED = {"errorCode": 0, "info": "updateFirmwareApi ok!", "result": 0}


def update_request(test, name, size):
    """An "updateFirmware" request of a file of `size` bytes written in the test's folder."""
    data = bytes((i * 7 + 3) & 0xFF for i in range(size))
    return request("updateFirmware", {"fileName": test.path(name, data), "strSwVersion": "5.00",
                                      "strCrc": "%08X" % zlib.crc32(data), "strHwVersion": "", "nPrinterType": 0})


def update_reply(doc):
    return doc.get("apiName") == "updateFirmware" and "onUpdateFirmwareCompleted" not in doc.get("resultAck", {})


class RefusedResume(JobPrinter):
    # A job started for one copy whose page asks for more: once a copy has printed, the library
    # refuses to go on with it, and the resume ends the job.
    COPIES = 20

    def test_a_resume_the_printer_refuses_ends_the_job_and_its_owner_is_told(self):
        ended = told("the job was ended by another client's resumePrint!", "cancel")
        for pauser in ("the other client", "the owner"):
            with self.subTest(pauser=pauser):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b:
                        owner, other = Texts(a), Texts(b)
                        started = await owner.ask(start_job(1), "startJob")
                        committed = await owner.ask(page_request(picture(1), self.COPIES), "commitJob")
                        await owner.until(lambda d: copies(d) == 2, 30)
                        pausing = other if pauser == "the other client" else owner
                        paused = await pausing.ask(request("pausePrint"), "pausePrint", 30)
                        resumed = await other.ask(request("resumePrint"), "resumePrint", 30)
                        heard = await owner.until(lambda d: d.get("resultAck") == ended, 30)
                        await self.quiet(owner)
                        return owner, other, started, committed, paused, resumed, heard
                owner, other, started, committed, paused, resumed, heard = self.talk(run())
                self.assertEqual(ack_of(started)["info"], "startJob ok!", started)
                self.assertEqual(ack_of(committed), OK_COMMIT)
                self.assertEqual(ack_of(paused), PAUSED)
                self.assertEqual(ack_of(resumed), {"errorCode": 6, "info": "", "result": -1})
                self.assertIsNotNone(heard, "the owner was not told that the resume ended its job")
                self.assertLess(max(owner.notices()), self.COPIES)
                self.assertEqual(other.notices(), [])


class StartDuringAStop(JobPrinter):
    SCALE = "0.5"  # the library's stop of a page takes about a second
    COPIES = 40

    def test_a_job_started_while_a_page_is_stopped_hears_nothing_of_that_page(self):
        # (who stops the owner's page, seconds from the stop until another client starts a job)
        cases = [("a third client", 0.05), ("a third client", 0.15), ("the owner", 0.05), ("the owner", 0.15)]
        for stopper, delay in cases:
            with self.subTest(stopper=stopper, delay=delay):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as c:
                        owner, nxt, third = Texts(a), Texts(b), Texts(c)
                        await self.start_page(owner, self.COPIES)
                        await owner.until(lambda d: copies(d) == 2, 30)
                        stopping = owner if stopper == "the owner" else third
                        stop = asyncio.ensure_future(stopping.ask(request("stopPrint"), "stopPrint", 30))
                        await asyncio.sleep(delay)
                        started = await nxt.ask(start_job(1), "startJob", 30)
                        stopped = await stop
                        await self.quiet(nxt, 1.5)
                        ended = await nxt.ask(request("endJob"), "endJob")
                        return owner, nxt, started, stopped, ended
                owner, nxt, started, stopped, ended = self.talk(run())
                self.assertEqual(ack_of(stopped), STOPPED)
                self.assertEqual(ack_of(started)["info"], "startJob ok!", started)
                self.assertEqual(nxt.notices(), [], "the stopped page's notices reached the next job's client")
                self.assertEqual([d for d in nxt.docs if failed(d)], [])
                self.assertEqual(ack_of(ended)["info"], "endJob ok!", ended)
                self.assertLess(max(owner.notices()), self.COPIES)


class OwnStartAfterItsStop(JobPrinter):
    SCALE = "0.5"
    COPIES = 40

    def test_a_job_started_right_after_a_stop_was_asked_is_not_ended_by_it(self):
        # The printer answers the stopped page's end late: the stop outlasts the pace at which a
        # client's requests may overlap (a second), and the start comes while it is under way.
        for late in (0, 9000):
            with self.subTest(page_end_answered_late=late):
                async def run():
                    async with connect(self.server) as a:
                        owner = Texts(a)
                        await self.start_page(owner, self.COPIES)
                        await owner.until(lambda d: copies(d) == 2, 30)
                        if late:
                            self.assertEqual(self.sim.control("fault late:e3:1:%d" % late), "ok")
                        # The start goes without waiting for the stop's answer.
                        await a.send(request("stopPrint"))
                        started = await owner.ask(start_job(2), "startJob", 30)
                        stopped = await owner.until(lambda d: d.get("apiName") == "stopPrint", 30)
                        self.sim.control("clear-faults")
                        mark = len(owner.docs)
                        committed = await owner.ask(page_request(picture(2), 2), "commitJob", 20)
                        printed = await owner.until(owner.since(mark, lambda d: copies(d) == 2 or failed(d)), 30)
                        ended = await owner.ask(request("endJob"), "endJob", 20)
                        return stopped, started, committed, printed, ended
                stopped, started, committed, printed, ended = self.talk(run())
                self.assertEqual(ack_of(stopped), STOPPED)
                self.assertEqual(ack_of(started)["info"], "startJob ok!", started)
                self.assertEqual(ack_of(committed), OK_COMMIT)
                self.assertEqual(copies(printed), 2, printed)
                self.assertEqual(ack_of(ended)["info"], "endJob ok!", ended)


class OwnerAtWork(JobPrinter):
    SCALE = "0.5"
    IDLE = 10.0 * 0.5  # seconds without a page after which a job of an owner at rest is ended

    async def update(self, owner):
        # Past the idle time: about 8 s of transfer at this scale.
        await asyncio.sleep(1.0)
        await owner.ws.send(update_request(self, "fw.bin", 255 * 320))
        return [await owner.until(update_reply, 60)]

    async def late_settings(self, owner):
        # Two settings the printer answers late, the first sent a second before the idle time is
        # up: each is under way until the library gives up on it.
        await asyncio.sleep(self.IDLE - 1.0)
        self.assertEqual(self.sim.control("fault late:21:2:40000"), "ok")
        return [await owner.ask(request("setPrintDensity", {"nDensity": 3}), "setPrintDensity", 30)
                for _ in range(2)]

    async def reads(self, owner):
        # A read every 1.5 s (at the real pace), for three times the idle time.
        got = []
        end = time.time() + 3 * self.IDLE
        while time.time() < end:
            got.append(await owner.ask(request("getPrintDensity"), "getPrintDensity", 30))
            await asyncio.sleep(1.5 * float(self.SCALE))
        return got

    def test_a_job_whose_owner_has_a_request_under_way_or_answered_lately_is_not_idle(self):
        select = request("selectPrinter", {"printerName": PRINTER, "port": self.COM})
        ended = told("the job was ended by another client's selectPrinter after 10 s without a page!", "cancel")
        # (what the owner does after its page, what each answer to it must hold)
        cases = [
            (self.update, UPDATED),
            # The library's failure, whichever its text: on a busy machine the handshake before a
            # setting can fail first ("... disconnect!"), the setting still under way till then.
            (self.late_settings, {"errorCode": -1, "result": -1}),
            (self.reads, {"errorCode": 0}),
        ]
        for work, expected in cases:
            with self.subTest(work.__name__):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b:
                        owner, other = Texts(a), Texts(b)
                        printed = await self.one_copy_printed(owner)
                        working = asyncio.ensure_future(work(owner))
                        answers = []
                        # Another client asks for the printer while the owner works.
                        while not working.done():
                            answers.append(ack_of(await other.ask(select, "selectPrinter", 30)))
                            await asyncio.sleep(0.25)
                        outcomes = await working
                        worked = time.time() - printed
                        await owner.ask(request("endJob"), "endJob")
                        return owner, answers, outcomes, worked
                owner, answers, outcomes, worked = self.talk(run())
                self.assertGreater(worked, 1.2 * self.IDLE, "the owner's work ended before its job could be idle")
                self.assertEqual([a for a in answers if a != busy(False)], [])
                self.assertEqual([o for o in outcomes if {k: ack_of(o).get(k) for k in expected} != expected], [])
                self.assertEqual([d for d in owner.docs if d.get("resultAck") == ended], [])

    def test_a_job_whose_owner_was_answered_a_moment_ago_is_not_idle(self):
        # The owner's update lasts longer than the idle time; the selection comes a second after
        # its answer.
        select = request("selectPrinter", {"printerName": PRINTER, "port": self.COM})

        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                owner, other = Texts(a), Texts(b)
                printed = await self.one_copy_printed(owner)
                [updated] = await self.update(owner)
                worked = time.time() - printed
                await asyncio.sleep(1.0)
                selected = await other.ask(select, "selectPrinter", 30)
                ended = await owner.ask(request("endJob"), "endJob")
                return updated, worked, selected, ended
        updated, worked, selected, ended = self.talk(run())
        self.assertEqual(ack_of(updated), UPDATED)
        self.assertGreater(worked, 1.2 * self.IDLE, "the update ended before the job could be idle")
        self.assertEqual(ack_of(selected), busy(False))
        self.assertEqual(ack_of(ended)["info"], "endJob ok!", ended)


class IdleJobJudgedAtItsTurn(JobPrinter):
    """Another client's selection that waits behind a third client's setting judges the owner's
    job idle or not at its turn, not as it came: the owner's page sent while it waited keeps the
    job, which prints it, and the selection is refused."""
    SCALE = "0.5"
    IDLE = 10.0 * 0.5

    def test_a_page_sent_while_a_selection_waits_keeps_the_owners_idle_job(self):
        select = request("selectPrinter", {"printerName": PRINTER, "port": self.COM})
        ended = told("the job was ended by another client's selectPrinter after 10 s without a page!", "cancel")

        async def run():
            async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as c:
                owner, other, setter = Texts(a), Texts(b), Texts(c)
                await ready(self.server, owner, other, setter)
                await self.one_copy_printed(owner)
                await asyncio.sleep(1.3 * self.IDLE)
                # The setting holds the printer until the library gives up on the printer's answer.
                self.assertEqual(self.sim.control("fault late:21:1:40000"), "ok")
                sent = self.sim.frames("21")
                await c.send(request("setPrintDensity", {"nDensity": 3}))
                end = time.time() + 30
                while self.sim.frames("21") == sent and time.time() < end:
                    await asyncio.sleep(0.02)
                await b.send(select)
                # The page comes once the server has the selection (the pong follows it).
                await asyncio.wait_for(await b.ping(), 30)
                mark = len(owner.docs)
                committed = await owner.ask(page_request(picture(1), 1), "commitJob", 30)
                selected = await other.until(lambda d: d.get("apiName") == "selectPrinter", 30)
                printed = await owner.until(owner.since(mark, lambda d: copies(d) == 1), 30)
                await setter.until(lambda d: d.get("apiName") == "setPrintDensity", 30)
                self.sim.control("clear-faults")
                await owner.ask(request("endJob"), "endJob")
                return owner, committed, selected, printed
        owner, committed, selected, printed = self.talk(run())
        self.assertEqual([d for d in owner.docs if d.get("resultAck") == ended], [], "the owner's job was ended")
        self.assertEqual(ack_of(committed), OK_COMMIT)
        self.assertIsNotNone(printed, "the owner's page did not print")
        self.assertEqual(ack_of(selected), busy(False))


class ControlInAPause(JobPrinter):
    COPIES = 40
    PAUSED_BY = told("the job was paused by another client's pausePrint!", "pause")
    RESUMED_BY = told("the job was resumed by another client's resumePrint!", "resume", 0)
    STOPPED_BY = told("the job was stopped by another client's stopPrint!", "cancel")

    def test_the_owner_hears_what_another_clients_request_did_to_its_paused_job(self):
        # (what pauses the page, the other client's request, what the owner is told of it)
        cases = [
            ("the owner", "stopPrint", self.STOPPED_BY),
            ("paper out", "stopPrint", self.STOPPED_BY),
            ("the owner", "resumePrint", self.RESUMED_BY),
            ("paper out", "resumePrint", self.RESUMED_BY),
        ]
        for pause, api, expected in cases:
            with self.subTest(pause=pause, api=api):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b:
                        owner, other = Texts(a), Texts(b)
                        await self.start_page(owner, self.COPIES)
                        await owner.until(lambda d: copies(d) == 1, 30)
                        if pause == "paper out":
                            self.assertEqual(self.sim.control("fault error:03:1:2"), "ok")
                            self.assertIsNotNone(await owner.until(failed, 30), "the page did not pause")
                        else:
                            self.assertEqual(ack_of(await owner.ask(request("pausePrint"), "pausePrint", 30)), PAUSED)
                        await other.ask(request(api), api, 30)
                        await owner.until(lambda d: copies(d) == self.COPIES or (
                            failed(d) and ack_of(d).get("cacheStatus") == "cancel"), 60)
                        await self.quiet(owner)
                        await owner.ask(request("stopPrint"), "stopPrint", 30)
                        await owner.ask(request("endJob"), "endJob", 20)
                        return owner, other
                owner, other = self.talk(run())
                told_owner = [ack_of(d) for d in owner.docs if "another client's" in ack_of(d).get("info", "")]
                self.assertEqual(told_owner, [expected])
                self.assertEqual(other.notices(), [])


class DepartedClientsStart(JobPrinter):
    LONG = 60  # copies of the departing owner's page: still printing when it goes

    def test_a_start_of_a_client_that_has_gone_opens_no_job(self):
        for how in ("close", "abort"):
            with self.subTest(how=how):
                async def run():
                    async with connect(self.server) as c:
                        third = Texts(c)
                        a = await connect(self.server)
                        b = await connect(self.server)
                        owner = Texts(a)
                        await self.start_page(owner, self.LONG)
                        await owner.until(lambda d: copies(d) == 1, 30)
                        # The owner goes: its page is stopped, and every request waits for that.
                        await leave(a, "abort")
                        await self.left(2)
                        await b.send(start_job(1))
                        await asyncio.sleep(0.3)
                        await leave(b, how)
                        await self.left(1)
                        # Answered once the owner's page has been stopped, as the start of the
                        # client that went is.
                        await third.ask(request("getConnectPrinter"), "getConnectPrinter", 30)
                        started = await third.ask(start_job(1), "startJob", 30)
                        ended = await third.ask(request("endJob"), "endJob")
                        return started, ended
                started, ended = self.talk(run())
                self.assertEqual(ack_of(started)["info"], "startJob ok!", started)
                self.assertEqual(ack_of(ended)["info"], "endJob ok!", ended)


class DepartedClientsStartBehindAStep(JobPrinter):
    SCALE = "0.5"

    def test_a_start_that_waited_for_another_clients_step_opens_no_job_once_its_client_has_gone(self):
        for how in ("close", "abort"):
            with self.subTest(how=how):
                async def run():
                    async with connect(self.server) as c, connect(self.server) as d:
                        third, later = Texts(c), Texts(d)
                        b = await connect(self.server)
                        await ready(self.server, third)
                        # The server's console shows each start that ran to its end.
                        starts = self.server.stdout().count("call startJob end")
                        # Nothing prints: the pause waits about three seconds for the worker, and
                        # a start sent meanwhile waits for it.
                        pause = asyncio.ensure_future(third.ask(request("pausePrint"), "pausePrint", 30))
                        await asyncio.sleep(0.3)
                        await b.send(start_job(1))
                        await asyncio.sleep(0.4)
                        await leave(b, how)
                        await self.left(2)
                        paused = await pause
                        # Served once the departed client's start is over, whatever became of it.
                        started = await later.ask(start_job(1), "startJob", 30)
                        ended = await later.ask(request("endJob"), "endJob", 20)
                        return paused, self.server.stdout().count("call startJob end") - starts, started, ended
                paused, starts, started, ended = self.talk(run())
                self.assertEqual(ack_of(paused)["errorCode"], 9, paused)
                self.assertEqual(starts, 1, "the start of the client that had gone ran")
                self.assertEqual(ack_of(started)["info"], "startJob ok!", started)
                self.assertEqual(ack_of(ended)["info"], "endJob ok!", ended)


def ack_of(doc):
    return doc["resultAck"] if doc else None


if __name__ == "__main__":
    unittest.main(verbosity=2)
