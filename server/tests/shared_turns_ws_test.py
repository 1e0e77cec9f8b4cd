"""Several clients' requests on one printer, each judged in its turn: a job started right behind a
stop is a job at work, so a third client's selection of another printer or closing of this one, sent
just after that start, is refused and the job's page prints on its own printer; a stop and a start
that an owner sends while another client's update or slow setting holds the printer are each
answered, and the owner's next page prints; a start waiting behind another client's setting runs at
its turn, not passed by a read that came after it. Pages and controls of the job go beside the
turns: a page sent while another client's slow setting runs is answered at once, and a stop or pause
sent just after it never leaves it unanswered. Starts are judged in the order they came: one that
arrived first is never dropped for one that came after it. Real server, simulated printers, clients
over loopback."""
import asyncio
import json
import os
import time
import unittest

from clients_ws_test import Texts, ready, start_job
from print_e2e_test import page_request, picture
from server_ws_test import Simulator, connect, request
from shared_control_ws_test import PAUSED, STOPPED, UPDATED, ack_of, update_reply, update_request
from shared_job_ws_test import OK_COMMIT, PRINTER, JobPrinter, busy, copies, failed


async def stamped(coro):
    """What coro returns and the moment it came: orders the replies of several connections."""
    got = await coro
    return got, time.monotonic()


def reply_of(api):
    """A predicate: the reply to `api` (its progress notices left out)."""
    def reply(doc):
        ack = doc.get("resultAck", {})
        return doc.get("apiName") == api and "onPrintPageCompleted" not in ack and \
            "onUpdateFirmwareCompleted" not in ack and (api != "startJob" or ack.get("result") in (0, -1))
    return reply


def first_since(texts, mark, predicate):
    """The first document that texts received from its `mark`-th on and that predicate takes."""
    return next((d for d in texts.docs[mark:] if predicate(d)), None)


SET = {"errorCode": 0, "info": "set density ok!", "result": 0}


async def late_setting(case, worker):
    """Sends worker's setting, which the printer answers two seconds late, yet in time for the
    library (at the real pace); returns once it has reached the printer."""
    case.assertEqual(case.sim.control("fault late:21:1:20000"), "ok")
    sent = case.sim.frames("21")
    await worker.ws.send(request("setPrintDensity", {"nDensity": 3}))
    end = time.time() + 30
    while case.sim.frames("21") == sent and time.time() < end:
        await asyncio.sleep(0.02)
    case.assertGreater(case.sim.frames("21"), sent, "the setting did not reach the printer")



async def next_page(test, owner, count):
    """The owner's page of `count` copies, waited for to its end, then its job's end: the page's
    "commitJob" reply and its copy notices."""
    mark = len(owner.docs)
    committed = await owner.ask(page_request(picture(count), count), "commitJob", 30)
    await owner.until(owner.since(mark, lambda d: copies(d) == count or failed(d)), 60)
    await test.quiet(owner)
    notices = [copies(d) for d in owner.docs[mark:] if copies(d) is not None]
    await owner.ask(request("endJob"), "endJob", 20)
    return committed, notices

class TwoPrinters(JobPrinter):
    """The job's printer (a K40, as JobPrinter's) and a second one (a K6T), both listed before the
    server starts; each writes its pages to a folder of its own."""
    SECOND = (52, "K6T", "K6T_12345678")

    def setUp(self):
        self.second = None
        super().setUp()

    def start_simulator(self):
        sim = super().start_simulator()
        if self.second is None:
            com, model, _ = self.SECOND
            self.second_dir = os.path.join(self.folder, "second-pages")
            os.makedirs(self.second_dir, exist_ok=True)
            self.second = Simulator(self.port_map, com, model, ["--pages", self.second_dir])
        return sim

    def tearDown(self):
        if self.second:
            self.second.stop()
        super().tearDown()

    def second_pages(self):
        return len([n for n in os.listdir(self.second_dir) if n.endswith(".pbm")])


class StartBehindAStop(TwoPrinters):
    """The owner's page is being stopped (by another client, or by the owner) when the owner starts
    a new job, and a third client asks to switch the printer just after that start: the new job is
    at work, so the switch is refused and the job's page prints on the job's own printer."""
    SCALE = "0.5"  # the library's stop of a page takes about a second
    COPIES = 20

    def test_a_job_started_behind_a_stop_keeps_its_printer_against_a_third_clients_switch(self):
        com, _, name = self.SECOND
        select = request("selectPrinter", {"printerName": name, "port": com})
        # (who stops the owner's page, seconds from the stop to the owner's start, the third
        # client's request sent 0.05 s after that start, what it is answered)
        cases = [
            ("another client", 0.05, "selectPrinter", select, busy(False)),
            ("another client", 0.3, "selectPrinter", select, busy(False)),
            ("the owner", 0.05, "selectPrinter", select, busy(False)),
            ("the owner", 0.3, "selectPrinter", select, busy(False)),
            ("another client", 0.05, "closePrinter", request("closePrinter"), busy("false")),
            ("the owner", 0.3, "closePrinter", request("closePrinter"), busy("false")),
        ]
        for stopper, delay, api, switch, refusal in cases:
            with self.subTest(stopper=stopper, delay=delay, third=api):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as c:
                        owner, other, third = Texts(a), Texts(b), Texts(c)
                        elsewhere = self.second_pages()
                        # The job's printer by name, once every client has connected (a client's
                        # connection selects the first printer listed).
                        own = request("selectPrinter", {"printerName": PRINTER, "port": self.COM})
                        selected = await owner.ask(own, "selectPrinter", 30)
                        self.assertEqual(ack_of(selected)["info"], "select printer ok!", selected)
                        await self.start_page(owner, self.COPIES)
                        await owner.until(lambda d: copies(d) == 1, 30)
                        stopping = owner if stopper == "the owner" else other
                        await stopping.ws.send(request("stopPrint"))
                        await asyncio.sleep(delay)
                        starting = asyncio.ensure_future(owner.ask(start_job(3), "startJob", 60))
                        await asyncio.sleep(0.05)
                        switched = await third.ask(switch, api, 60)
                        started = await starting
                        stopped = await stopping.until(reply_of("stopPrint"), 60)
                        if ack_of(started)["info"] != "startJob ok!":
                            return switched, stopped, started, None, None, None, None
                        here = self.pages()
                        committed, notices = await next_page(self, owner, 3)
                        return (switched, stopped, started, committed, notices,
                                self.pages() - here, self.second_pages() - elsewhere)
                switched, stopped, started, committed, notices, here, elsewhere = self.talk(run())
                self.assertEqual(ack_of(switched), refusal)
                self.assertEqual(ack_of(stopped), STOPPED)
                self.assertEqual(ack_of(started)["info"], "startJob ok!", started)
                self.assertEqual(ack_of(committed), OK_COMMIT)
                self.assertEqual(notices, [1, 2, 3])
                self.assertEqual((here, elsewhere), (3, 0), "pages of the job's printer and of the other one")


class RestartBesideAnotherClientsWork(JobPrinter):
    """A job's owner stops it and, without waiting for that answer, starts another while a second
    client's update or slow setting holds the printer: both requests are answered (refused at
    once beside the update, served after the setting), and the owner's next page prints."""
    # At the real pace: the library waits three seconds for a setting's answer, and a client's
    # next request runs beside its previous one after a second.
    SCALE = "1"

    async def update(self, worker):
        # Seconds of transfer, then the update's settle: the owner's requests come early in it.
        await worker.ws.send(update_request(self, "fw.bin", 255 * 100))
        under_way = await worker.until(lambda d: "onUpdateFirmwareCompleted" in d.get("resultAck", {}), 30)
        self.assertIsNotNone(under_way, "the update did not begin")
        return lambda: worker.until(update_reply, 120), UPDATED

    async def late_setting(self, worker):
        # The owner's start comes while the setting still runs.
        await late_setting(self, worker)
        return (lambda: worker.until(reply_of("setPrintDensity"), 30), SET)

    def test_a_stop_and_start_beside_another_clients_work_are_answered_and_the_next_page_prints(self):
        # (the other client's work, what the owner's stop and start are answered, whether both
        # answers come before the work's)
        cases = [
            (self.update, busy("false"), busy(-1), True),
            (self.late_setting, STOPPED, {"errorCode": 0, "info": "startJob ok!", "result": 0}, False),
        ]
        for work, stop_answer, start_answer, before in cases:
            with self.subTest(work.__name__):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as c:
                        owner, worker = Texts(a), Texts(c)
                        await ready(self.server, worker)
                        await self.one_copy_printed(owner)
                        # Returns once the work holds the printer.
                        outcome, expected = await work(worker)
                        mark = len(owner.docs)
                        await a.send(request("stopPrint"))
                        await asyncio.sleep(0.1)
                        worked = asyncio.ensure_future(stamped(outcome()))
                        await a.send(start_job(2))

                        def answers():
                            return (first_since(owner, mark, reply_of("stopPrint")),
                                    first_since(owner, mark, reply_of("startJob")))
                        answering = asyncio.ensure_future(stamped(owner.until(lambda _: all(answers()), 120)))
                        done, done_at = await worked
                        # Answers not come by then come within moments of the work's end, or never.
                        await asyncio.wait([answering], timeout=30)
                        stopped, started = answers()
                        if not answering.done():
                            answering.cancel()
                            return done, expected, stopped, started, None, None, None, None
                        _, answered_at = answering.result()
                        self.sim.control("clear-faults")
                        # Where the start was refused, the owner starts again now.
                        restarted = started if ack_of(started)["result"] == 0 else \
                            await owner.ask(start_job(2), "startJob", 30)
                        committed, notices = await next_page(self, owner, 2)
                        return done, expected, stopped, started, answered_at < done_at, restarted, committed, notices
                done, expected, stopped, started, answered_first, restarted, committed, notices = self.talk(run())
                self.assertIsNotNone(done, "the other client's work was not answered")
                self.assertEqual({k: ack_of(done).get(k) for k in expected}, expected)
                self.assertIsNotNone(stopped, "the owner's stop was not answered")
                self.assertIsNotNone(started, "the owner's start was not answered")
                self.assertEqual(ack_of(stopped), stop_answer)
                self.assertEqual(ack_of(started), start_answer)
                if before:
                    self.assertTrue(answered_first, "the owner's answers came after the work's")
                self.assertEqual(ack_of(restarted)["info"], "startJob ok!", restarted)
                self.assertEqual(ack_of(committed), OK_COMMIT)
                self.assertEqual(notices, [1, 2])


class StartBehindAnotherClientsSetting(TwoPrinters):
    """A start that waits in line behind another client's setting runs at its turn, before a read
    that came after it: the read, arriving while the start waits for the printer, is the one the
    gate drops."""
    SCALE = "1"  # the setting's late answer must come in time for the library

    def test_a_start_waiting_behind_a_setting_is_not_passed_by_a_later_read(self):
        com, _, name = self.SECOND

        async def run():
            async with connect(self.server) as a, connect(self.server) as c, connect(self.server) as d, \
                    connect(self.server) as e:
                starter, setter, selector, reader = Texts(a), Texts(c), Texts(d), Texts(e)
                await ready(self.server, setter)
                await late_setting(self, setter)
                await d.send(request("selectPrinter", {"printerName": name, "port": com}))
                await asyncio.sleep(0.1)
                await a.send(start_job(2))
                setting = await setter.until(reply_of("setPrintDensity"), 30)
                # The read comes as soon as the printer is no longer the setting's.
                await e.send(request("getPrintSpeed"))
                selected = await selector.until(reply_of("selectPrinter"), 30)
                started = await starter.until(reply_of("startJob"), 30)
                # Anything the read gets comes before the end of the job its start began: the
                # end takes its turn after it.
                ended = await starter.ask(request("endJob"), "endJob", 30) if started else None
                await self.quiet(reader)
                self.sim.control("clear-faults")
                return setting, selected, started, ended, first_since(reader, 0, reply_of("getPrintSpeed"))
        setting, selected, started, ended, read = self.talk(run())
        self.assertEqual(ack_of(setting), SET)
        self.assertEqual(ack_of(selected)["info"], "select printer ok!", selected)
        self.assertIsNotNone(started, "the start was not answered")
        self.assertEqual(ack_of(started), {"errorCode": 0, "info": "startJob ok!", "result": 0})
        self.assertEqual(ack_of(ended)["info"], "endJob ok!", ended)
        self.assertIsNone(read, "the later read was served")


def large_page(rows, copies):
    """A page whose text is large (and so slow to read): a request sent just after it comes while
    the page is still at work."""
    page = json.loads(page_request(rows, copies))
    page["parameter"]["notes"] = [0] * 300000
    return json.dumps(page)


class PageBesideAnotherClientsSetting(JobPrinter):
    """The owner's page of many copies prints and another client's setting, which the printer
    answers late, runs (with requests of its client behind it, or none), when the owner sends its
    next page (alone, or behind its own picture print) and, just after it, a stop or pause (its
    own, or a third client's stop): the page is answered, whatever follows it; with nothing after
    it, while the setting still waits for the printer's answer."""
    SCALE = "1"  # the setting's late answer must come in time for the library
    COPIES = 6  # still printing when the next page comes

    def answered(self, command):
        answer = self.sim.control("answered " + command)
        self.assertTrue(answer.startswith("ok "), answer)
        return int(answer[3:])

    def test_a_page_sent_beside_a_slow_setting_is_answered_whatever_follows_it(self):
        # (requests the setting's client sends right behind it, which its client's pace holds
        # back meanwhile; who sends what 0.05 s after the page; what that is answered)
        cases = [
            (0, None, None, None, None),
            (4, None, None, None, None),
            (0, None, "owner", "stopPrint", STOPPED),
            (0, None, "owner", "pausePrint", PAUSED),
            (0, None, "third", "stopPrint", STOPPED),
            # The page waits behind its own client's picture print, which waits for the setting.
            (0, "picturePrint", "third", "stopPrint", STOPPED),
        ]
        for queued, before, who, api, answer in cases:
            with self.subTest(queued=queued, before=before, who=who, control=api):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as c:
                        owner, third, setter = Texts(a), Texts(b), Texts(c)
                        await ready(self.server, setter)
                        await self.start_page(owner, self.COPIES)
                        await owner.until(lambda d: copies(d) == 1, 30)
                        settings = self.answered("21")
                        await late_setting(self, setter)
                        for _ in range(queued):
                            await c.send(request("getConnectPrinter"))
                        mark = len(owner.docs)
                        if before:
                            await a.send(request(before))
                        # Large where something follows it: still at work when that comes.
                        await a.send((large_page if api else page_request)(picture(2), 1))
                        if who == "third":
                            # Another connection's stop may reach the server before the last of a
                            # large page, and a stop that came first ends the job the page was
                            # for; the pong comes once the server has read the whole page.
                            await asyncio.wait_for(await a.ping(), 30)
                        else:
                            await asyncio.sleep(0.05)
                        controller = {"owner": owner, "third": third}.get(who)
                        if controller:
                            await controller.ws.send(request(api))
                        # The page's own answer: a stop that the server took first tells the owner
                        # of the printing page's end under the same name, and the page is answered
                        # after it.
                        committed = await owner.until(owner.since(mark, lambda d: reply_of("commitJob")(d) and
                                                                  "cacheStatus" not in d["resultAck"]), 30)
                        # Had the page waited for the setting, the printer would have answered it.
                        beside = self.answered("21") == settings
                        controlled = await controller.until(reply_of(api), 30) if controller else None
                        setting = await setter.until(reply_of("setPrintDensity"), 30)
                        self.sim.control("clear-faults")
                        # Whatever the case left running ends here.
                        await owner.ask(request("stopPrint"), "stopPrint", 30)
                        await self.quiet(owner)
                        return committed, beside, controlled, setting
                committed, beside, controlled, setting = self.talk(run())
                self.assertIsNotNone(committed, "the page was not answered")
                self.assertEqual(ack_of(committed), OK_COMMIT)
                self.assertEqual(ack_of(setting), SET)
                if api:
                    self.assertEqual(ack_of(controlled), answer)
                else:
                    # Its large text aside, a page is at once: before the printer's late answer.
                    self.assertTrue(beside, "the page was answered only once the setting had its answer")


class StartsInTheOrderTheyCame(JobPrinter):
    """Starts of several clients come together: each is answered, the first that came gets the job
    and the others are refused, even when the first one's request is let go only after the
    other's (held behind its own client's earlier request)."""

    async def answers(self, clients, mark):
        return [await t.until(t.since(m, reply_of("startJob")), 20)
                for t, m in zip(clients, mark)]

    async def end_jobs(self, clients, answers):
        for texts, answer in zip(clients, answers):
            if answer and ack_of(answer)["result"] == 0:
                await texts.ask(request("endJob"), "endJob", 20)

    def test_a_start_that_came_first_is_answered_and_gets_the_job(self):
        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                first, second = Texts(a), Texts(b)
                await ready(self.server, first)
                rounds = []
                for _ in range(2):
                    mark = [len(first.docs), len(second.docs)]
                    # The pause looks for a page for a while (no job runs): the start sent behind
                    # it is let go only once it is answered, or a second later.
                    await a.send(request("pausePrint"))
                    await a.send(start_job(2))
                    # The other's start comes once the server has this one (the pong follows it).
                    await asyncio.wait_for(await a.ping(), 30)
                    await asyncio.sleep(0.05)
                    await b.send(start_job(2))
                    got = await self.answers([first, second], mark)
                    rounds.append([ack_of(d) for d in got])
                    await self.end_jobs([first, second], got)
                    await first.until(first.since(mark[0], reply_of("pausePrint")), 20)
                return rounds
        started = {"errorCode": 0, "info": "startJob ok!", "result": 0}
        for got in self.talk(run()):
            self.assertEqual(got, [started, busy(-1)])

    def test_starts_sent_at_once_are_each_answered_one_with_the_job(self):
        async def run():
            async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as c, \
                    connect(self.server) as d:
                clients = [Texts(w) for w in (a, b, c, d)]
                await ready(self.server, clients[0])
                rounds = []
                for _ in range(3):
                    mark = [len(t.docs) for t in clients]
                    await asyncio.gather(*(t.ws.send(start_job(2)) for t in clients))
                    got = await self.answers(clients, mark)
                    rounds.append([ack_of(x) for x in got])
                    await self.end_jobs(clients, got)
                return rounds
        for got in self.talk(run()):
            self.assertNotIn(None, got, "a start was not answered")
            self.assertEqual(sorted(x["info"] for x in got), ["another client's job is running!"] * 3 + ["startJob ok!"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
