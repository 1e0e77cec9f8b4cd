"""Several clients, one job: every act on the job applies to the job it was decided for, and no
stream of later requests holds another client's answer. A start, resume or closing of other
clients is answered before the owner's pauses sent well after it, however long the owner keeps
pausing; a job its owner ended just before the printer's fault stays ended; whoever is told that
something ended its job is told by what did it; and a shut-down while a start waits for a large
page leaves no work running. Real server, simulated printer, clients over loopback."""
import asyncio
import json
import time
import unittest

import websockets

from clients_ws_test import Texts, ready, start_job
from print_e2e_test import page_request, picture
from server_ws_test import connect, request, server_log
from shared_control_ws_test import ack_of
from shared_job_ws_test import OK_COMMIT, PRINTER, JobPrinter, busy, copies, failed
from shared_judged_ws_test import STARTED, slow_page
from shared_printer_ws_test import SHUTDOWN_BOUND, terminate, until_closed
from shared_turns_ws_test import reply_of

PAUSE_BUSY = {"errorCode": 9, "info": "print is busy,pause fail!", "result": -1}
RESUMED = {"errorCode": 0, "info": "resume success", "result": 0}
ENDED = {"errorCode": 0, "info": "endJob ok!", "result": 0}


class Heard:
    """Everything one connection receives from now on, each with the moment it came."""

    def __init__(self, ws):
        self.ws = ws
        self.arrivals = []  # (monotonic time, document)
        self.task = asyncio.ensure_future(self.listen())

    async def listen(self):
        try:
            while True:
                text = await self.ws.recv()
                self.arrivals.append((time.monotonic(), json.loads(text)))
        except websockets.ConnectionClosed:
            pass

    def replies(self, api):
        """(moment, document) of each reply to `api`, in the order they came."""
        return [(t, d) for t, d in self.arrivals if reply_of(api)(d)]

    def stop(self):
        self.task.cancel()


class StreamOfPauses(JobPrinter):
    """The owner's job has printed its page and waits for the next; the owner asks to pause once a
    second, as an app that retries a refused pause does: the print worker waits for a page, so each
    pause is refused busy after three tests a second apart, and the pauses overlap. Meanwhile
    other clients start a job, resume, and close the printer: each is answered (a start and a
    closing refused, as the owner's job runs; a resume of a job that is not paused succeeds)
    before the answer to the owner's pause sent LEAD seconds after it. Only what came before a
    request may hold it: before, the start waited for every pause still to come, and the others
    behind it."""
    SCALE = "1"  # the pause's three tests are a second apart at this pace
    PERIOD = 1.0  # seconds between the owner's pauses
    PAUSES = 10   # the stream lasts their number of periods, and three seconds more
    LEAD = 1.25   # the owner's first pause sent this many seconds after a request judges it

    def test_no_stream_of_the_owners_pauses_holds_another_clients_answer(self):
        # (seconds into the stream, the client, its request, what it is answered). The resume
        # comes once the pauses sent before the start have been answered: the start is first in
        # the printer's line then.
        others = [(1.5, "starter", start_job(1), "startJob", busy(-1)),
                  (4.5, "closer", request("closePrinter"), "closePrinter", busy("false")),
                  (5.5, "resumer", request("resumePrint"), "resumePrint", RESUMED)]

        async def run():
            async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as c, \
                    connect(self.server) as d:
                owner = Texts(a)
                await ready(self.server, owner, Texts(b), Texts(c), Texts(d))
                await self.one_copy_printed(owner)
                await self.quiet(owner)
                heard = {"owner": Heard(a), "starter": Heard(b), "resumer": Heard(c), "closer": Heard(d)}
                plan = sorted([(k * self.PERIOD, "owner", request("pausePrint")) for k in range(self.PAUSES)] +
                              [(at, who, text) for at, who, text, _, _ in others])
                start = time.monotonic()
                sent = {}  # who: the moments its requests went out
                for at, who, text in plan:
                    await asyncio.sleep(max(0.0, start + at - time.monotonic()))
                    await heard[who].ws.send(text)
                    sent.setdefault(who, []).append(time.monotonic())
                end = time.monotonic() + 60
                while time.monotonic() < end and (
                        len(heard["owner"].replies("pausePrint")) < self.PAUSES or
                        any(not heard[who].replies(api) for _, who, _, api, _ in others)):
                    await asyncio.sleep(0.05)
                for h in heard.values():
                    h.stop()
                return heard, sent
        heard, sent = self.talk(run())
        pauses = heard["owner"].replies("pausePrint")
        self.assertEqual([ack_of(d) for _, d in pauses], [PAUSE_BUSY] * self.PAUSES, "the owner's pauses")
        answered = dict(zip(sent["owner"], (t for t, _ in pauses)))
        late = []
        for _, who, _, api, expected in others:
            got = heard[who].replies(api)
            self.assertTrue(got, "%s's %s got no answer" % (who, api))
            at, reply = got[0]
            self.assertEqual(ack_of(reply), expected, "%s's %s" % (who, api))
            asked = sent[who][0]
            judge = next(t for t in sent["owner"] if t >= asked + self.LEAD)
            after = [t for t in sent["owner"] if t > asked and answered[t] < at]
            if answered[judge] < at:
                late.append("%s's %s answered %.1f s after it was sent, after the answers to %d of the owner's "
                            "pauses sent after it" % (who, api, at - asked, len(after)))
        if late:
            self.fail("held by the owner's pauses that came after it: " + "; ".join(late))


class FaultUnderWay(JobPrinter):
    """The owner's page meets "no paper" at a copy: the print worker, having found the page's job
    current, ends the job on the printer and then pauses it. Here the printer answers the
    worker's print end late (silent to its first tries), so that others act in that time."""
    maxDiff = None
    SCALE = "0.5"
    COPIES = 60  # still printing when the fault is set, however slow the machine
    SILENT = 6   # print ends the printer leaves unanswered: the worker's tries take a second and more

    def answered(self, command):
        answer = self.sim.control("answered " + command)
        self.assertTrue(answer.startswith("ok "), answer)
        return int(answer[3:])

    async def fault_under_way(self, owner):
        """The owner's page printing meets the fault; returns once the worker, having judged the
        page's job current, has sent the printer its print end, still unanswered: whether it is."""
        await self.start_page(owner, self.COPIES)
        await owner.until(lambda d: copies(d) == 1, 30)
        sent, answered = self.sim.frames("f3"), self.answered("f3")
        self.assertEqual(self.sim.control("fault silence:f3:%d" % self.SILENT), "ok")
        self.assertEqual(self.sim.control("fault error:03:1:2"), "ok")
        end = time.monotonic() + 30
        while self.sim.frames("f3") == sent and time.monotonic() < end:
            await asyncio.sleep(0.01)
        return self.sim.frames("f3") > sent and self.answered("f3") == answered


class EndBeforeAFault(FaultUnderWay):
    """The owner ends its job while the printer has not answered the worker's print end: once
    "endJob ok!" has been answered, the job stays ended. The owner's resume finds nothing paused
    (no copy prints), and another client's start is taken."""

    def test_a_job_ended_while_the_worker_acts_on_a_fault_stays_ended(self):
        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                owner, other = Texts(a), Texts(b)
                await ready(self.server, owner, other)
                inside = await self.fault_under_way(owner)
                ended = await owner.ask(request("endJob"), "endJob", 30)
                # The worker's print end answered too: whatever it does after it is done.
                end = time.monotonic() + 10
                while self.answered("f3") < 2 and time.monotonic() < end:
                    await asyncio.sleep(0.05)
                await self.quiet(owner)
                mark = len(owner.docs)
                resumed = await owner.ask(request("resumePrint"), "resumePrint", 30)
                started = await other.ask(start_job(1), "startJob", 30)
                await self.quiet(owner)
                printed = [copies(d) for d in owner.docs[mark:] if copies(d) is not None]
                self.sim.control("clear-faults")
                if ack_of(started) == STARTED:
                    await other.ask(request("endJob"), "endJob", 30)
                await owner.ask(request("endJob"), "endJob", 30)
                return inside, ended, resumed, started, printed
        inside, ended, resumed, started, printed = self.talk(run())
        self.assertTrue(inside, "the owner's end did not come while the worker's print end was unanswered")
        self.assertEqual(ack_of(ended), ENDED, "the owner's end")
        self.assertEqual({"resume": ack_of(resumed), "another client's start": ack_of(started),
                          "copies after the resume": printed},
                         {"resume": RESUMED, "another client's start": STARTED, "copies after the resume": []},
                         "the ended job was paused again by the fault that came after its end")


class NewJobDuringAFaultsEnd(FaultUnderWay):
    """As above, and the next job starts while the printer has still not answered the worker's
    print end of the faulted job: another client's, after the owner's end, or the owner's own
    restart. The worker's end of the old job never ends the new one: the new job's page prints."""

    def test_a_job_started_while_the_worker_ends_the_faulted_one_prints(self):
        for starter in ("another client", "the owner"):
            with self.subTest(starter=starter):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b:
                        owner, other = Texts(a), Texts(b)
                        await ready(self.server, owner, other)
                        inside = await self.fault_under_way(owner)
                        job = owner
                        if starter == "another client":
                            await owner.ask(request("endJob"), "endJob", 30)
                            job = other
                        mark = len(job.docs)
                        started = await job.ask(start_job(1), "startJob", 30)
                        committed = await job.ask(page_request(picture(1), 1), "commitJob", 30)
                        ended = job.since(mark, lambda d: copies(d) == 1 or (
                            failed(d) and ack_of(d).get("cacheStatus") != "pause"))
                        done = await job.until(ended, 30)
                        await self.quiet(job)
                        told = [ack_of(d) for d in job.docs[mark:] if failed(d)]
                        self.sim.control("clear-faults")
                        await job.ask(request("endJob"), "endJob", 30)
                        return inside, started, committed, done, told
                inside, started, committed, done, told = self.talk(run())
                self.assertTrue(inside, "the start did not come while the worker's print end was unanswered")
                self.assertEqual((ack_of(started), ack_of(committed)), (STARTED, OK_COMMIT))
                self.assertEqual((told, done is not None and copies(done)), ([], 1),
                                 "the new job's page did not print: the old job's end reached it")


def began_nothing(test, what, answered_before, answered_after, code, took):
    """A start still waiting when SIGTERM came began nothing and was not answered (it was not
    answered before either: it did wait), and the server ended within its bound, no work left."""
    test.assertFalse(answered_before, "the %s was answered before the signal: it did not wait" % what)
    test.assertEqual(answered_after, [], "the %s still waiting when the shut-down began went on to the "
                     "printer and was answered" % what)
    test.assertEqual(code, 0)
    left = [line for line in server_log(test.server).splitlines() if "work still running" in line]
    test.assertEqual(left, [], "work left running at the server's end (%.1f s after SIGTERM)" % took)
    test.assertLess(took, SHUTDOWN_BOUND)


class ShutDownWhileARestartWaitsForTheWorker(FaultUnderWay):
    """The owner restarts its job while the printer has still not answered the worker's print end
    of the faulted page, so that the start waits for that talk to end. SIGTERM then: the start,
    still waiting when the shut-down began, begins nothing and is not answered; the server ends
    within its bound with no work left running."""
    SILENT = 12  # the worker's tries outlast the shut-down's start

    def test_sigterm_ends_the_restarts_wait_and_begins_nothing(self):
        async def run():
            async with connect(self.server) as a:
                owner = Texts(a)
                await ready(self.server, owner)
                inside = await self.fault_under_way(owner)
                mark = len(owner.docs)
                await a.send(start_job(1))
                await asyncio.wait_for(await a.ping(), 30)
                early = owner.since(mark, reply_of("startJob"))
                answered_before = any(early(d) for d in owner.docs)
                ended = asyncio.get_running_loop().run_in_executor(None, terminate, self.server)
                await until_closed(owner, 30)
                answered_after = [d for d in owner.docs[mark:] if early(d)]
                return inside, answered_before, answered_after, await ended
        inside, answered_before, answered_after, (code, took) = self.talk(run())
        self.assertTrue(inside, "the printer answered the worker's print end before the restart: nothing judged")
        began_nothing(self, "restart", answered_before, answered_after, code, took)


class CloseThenStop(JobPrinter):
    """The owner closes its printer while its page prints, and another client asks to stop just
    after. The owner learns that its job ended, and from what ended it: when the stop is answered
    that it failed, the owner is not told that the stop ended its job."""
    COPIES = 20
    BY_STOP = "the job was stopped by another client's stopPrint!"

    def test_the_owner_is_told_its_job_ended_by_what_ended_it(self):
        # seconds from the owner's closing to the other client's stop
        for after in (0.05, 0.3):
            with self.subTest(stop_after=after):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as c:
                        owner, other = Texts(a), Texts(c)
                        await ready(self.server, owner, other)
                        await self.start_page(owner, self.COPIES)
                        await owner.until(lambda d: copies(d) == 2, 30)
                        mark, other_mark = len(owner.docs), len(other.docs)
                        await a.send(request("closePrinter"))
                        await asyncio.sleep(after)
                        stopped = await other.ask(request("stopPrint"), "stopPrint", 30)
                        closed = await owner.until(owner.since(mark, reply_of("closePrinter")), 30)
                        await asyncio.gather(self.quiet(owner, 2.0), self.quiet(other, 2.0))
                        # The printer again for the next case (a new client's connection selects it).
                        await owner.ask(request("selectPrinter", {"printerName": PRINTER, "port": self.COM}),
                                        "selectPrinter", 30)
                        return owner.docs[mark:], other.docs[other_mark:], stopped, closed
                owner, other, stopped, closed = self.talk(run())
                self.assertIsNotNone(closed, "the owner's closing got no answer")
                self.assertIsNotNone(stopped, "the other client's stop got no answer")
                ends = [ack_of(d) for d in owner if failed(d)]
                by_stop = [e for e in ends if e.get("info") == self.BY_STOP]
                self.assertTrue(ends, "the owner was not told that its job ended")
                if ack_of(stopped)["result"] != "true":
                    self.assertEqual(by_stop, [], "the stop was answered %s, yet the owner was told the stop "
                                     "ended its job" % ack_of(stopped))
                self.assertEqual([d for d in other if d.get("apiName") == "commitJob"], [],
                                 "the other client's documents")


class ShutDownBesideAWaitingStart(JobPrinter):
    """A client without a job sends a large page, which is at work for a while after it has come
    (its label is written out again as it is judged), and another client's start comes just
    after it and waits for it. SIGTERM then: the server ends within its shut-down's bound, and
    leaves no work running at its end; the start, still waiting when the shut-down began, begins
    nothing."""
    # A 12 MB note: at work for a fraction of a second here, a few seconds in the sanitizer trees,
    # well within the shut-down's bound in each.
    LENGTH = 6000000

    def test_sigterm_while_a_start_waits_for_a_page_at_work_ends_in_time_with_no_work_left(self):
        page = slow_page(picture(2), 1, self.LENGTH)

        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                sender, starter = Texts(a), Texts(b)
                await ready(self.server, sender, starter)
                mark = len(starter.docs)
                await a.send(page)
                await asyncio.wait_for(await a.ping(), 30)  # the server has the whole page
                await b.send(start_job(1))
                await asyncio.wait_for(await b.ping(), 30)
                early = starter.since(mark, reply_of("startJob"))
                answered_before = any(early(d) for d in starter.docs)
                ended = asyncio.get_running_loop().run_in_executor(None, terminate, self.server)
                await asyncio.gather(until_closed(sender, 30), until_closed(starter, 30))
                answered_after = [d for d in starter.docs[mark:] if early(d)]
                return answered_before, answered_after, await ended
        answered_before, answered_after, (code, took) = self.talk(run())
        began_nothing(self, "start", answered_before, answered_after, code, took)


if __name__ == "__main__":
    unittest.main(verbosity=2)
