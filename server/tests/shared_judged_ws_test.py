"""Requests judged against the job and the printer as they were when the request came, while
another client's request waits in the printer's line: a page of a client without a job, sent just
after another client's start that waits behind a third client's slow setting, never lands in the
job that start opens; a pause sent the same way never pauses that job without its owner being told;
and a request refused because another client updates the firmware is refused at once, however many
requests the updater has sent meanwhile. Real server, simulated printer, clients over loopback."""
import asyncio
import json
import time
import unittest

from clients_ws_test import Texts, ready, start_job
from print_e2e_test import page_request, picture
from server_ws_test import connect, request
from shared_control_ws_test import PAUSED, UPDATED, ack_of, update_reply, update_request
from shared_job_ws_test import OK_COMMIT, PRINTER, JobPrinter, busy, copies, failed
from shared_turns_ws_test import SET, late_setting, reply_of, stamped
from shared_update_ws_test import progress

STARTED = {"errorCode": 0, "info": "startJob ok!", "result": 0}


def told(doc):
    """A notice to a job's owner that another client's request changed its job (or any end of its
    page the printer reports): a "commitJob" document with "cacheStatus"."""
    return doc.get("apiName") == "commitJob" and "cacheStatus" in doc.get("resultAck", {})


def slow_page(rows, count, length):
    """A page whose label carries a note of `length` characters outside ASCII: the server reads
    its text at once, but writes the label out again, character by character, as it stores the
    page, so the page is at work a second or more after it has been judged."""
    page = json.loads(page_request(rows, count))
    page["parameter"]["printData"]["note"] = "\u00e9" * length
    return json.dumps(page, ensure_ascii=False)


async def page_run(texts, mark, count, stall):
    """The owner's page of `count` copies from its `mark`-th document on: the notice of its last
    copy, a failure, or a notice that another client's request changed the job, whichever comes
    first; None when nothing of these comes for `stall` seconds (the page stopped untold)."""
    seen = mark
    while True:
        doc = await texts.until(texts.since(seen, lambda d: copies(d) is not None or failed(d) or told(d)), stall)
        if doc is None or copies(doc) is None or copies(doc) >= count:
            return doc
        seen = next(i for i, e in enumerate(texts.docs) if e is doc) + 1


class BesideAWaitingStart(JobPrinter):
    """Three clients, the third's setting answered late by the printer: another client's start
    sent now waits in the printer's line behind it."""
    # The setting's late answer must come in time for the library, and a pause's wait for a page
    # is at the real pace.
    SCALE = "1"

    async def behind_a_late_setting(self, a, b, c, first=None):
        """The three clients, served, once the third's setting has reached the printer (it is
        answered two seconds later); first(clients), when given, runs before the setting."""
        clients = Texts(a), Texts(b), Texts(c)
        await ready(self.server, *clients)
        if first:
            await first(*clients)
        await late_setting(self, clients[2])
        return clients


class PageOfAClientWithoutAJob(BesideAWaitingStart):
    """A client that has no job sends a page just after another client's start, which waits in the
    printer's line behind a third client's setting that the printer answers late. The page is
    large: it is still at work when the setting is answered and the start opens its job. The page
    came while no job of its client ran, so it is never stored in the job the start opens: it is
    refused as another client's job is being started, or dropped unanswered as a page without a
    job is. Nothing of it prints; the job prints its own page only, answered "commitJob ok!", and
    its owner hears of its own copies only."""
    COPIES = 2
    # The page's note (44 MB of text, near the longest message): read in a few tenths of a
    # second, stored in over a second.
    LENGTH = 22000000

    def test_a_page_sent_without_a_job_never_lands_in_a_job_started_after_it_came(self):
        page = slow_page(picture(2), 1, self.LENGTH)
        # Seconds from the setting's arrival at the printer (it is answered two seconds later) to
        # the page; the start comes just after that arrival, before the page.
        for delay in (0.4, 0.9):
            with self.subTest(page_after_the_setting=delay):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as c:
                        before = self.pages()
                        stray, owner, setter = await self.behind_a_late_setting(a, b, c)
                        arrived = time.monotonic()
                        await b.send(start_job(self.COPIES))
                        # The page comes once the server has the start (the pong follows it).
                        await asyncio.wait_for(await b.ping(), 30)
                        await asyncio.sleep(max(0.0, arrived + delay - time.monotonic()))
                        await a.send(page)
                        sent = time.monotonic()
                        started = await owner.until(reply_of("startJob"), 30)
                        committed = done = None
                        if started and ack_of(started) == STARTED:
                            mark = len(owner.docs)
                            # Its page may wait for the stray page's end (a page at work on the
                            # job holds the job's later pages).
                            committed = await owner.ask(page_request(picture(1), self.COPIES), "commitJob", 60)
                            done = await page_run(owner, mark, self.COPIES, 30)
                        # Whatever the stray page is answered comes once it has been stored or
                        # refused: well within twice the time the owner's job has taken since.
                        stray_answer = await stray.until(reply_of("commitJob"),
                                                         max(5.0, 2 * (time.monotonic() - sent)))
                        await self.quiet(owner, 2.0)
                        setting = await setter.until(reply_of("setPrintDensity"), 30)
                        self.sim.control("clear-faults")
                        if started and ack_of(started)["result"] == 0:
                            await owner.ask(request("endJob"), "endJob", 30)
                        notices = [copies(d) for d in owner.docs if copies(d) is not None]
                        return setting, started, committed, done, notices, stray_answer, self.pages() - before
                setting, started, committed, done, notices, stray_answer, printed = self.talk(run())
                self.assertEqual(ack_of(setting), SET)
                self.assertIn(ack_of(stray_answer), [None, busy(-1)],
                              "the page of a client without a job was stored in the job that another "
                              "client's start, waiting when the page came, opened after it")
                self.assertEqual(ack_of(started), STARTED, "the owner's start")
                self.assertEqual(ack_of(committed), OK_COMMIT, "the owner's own page")
                self.assertEqual(notices, list(range(1, self.COPIES + 1)), "the copies the owner was told of")
                self.assertEqual(printed, self.COPIES, "labels printed: the owner's page's copies only")


class PauseOfAClientWithoutAJob(BesideAWaitingStart):
    """A client that has no job asks to pause just after another client's start, which waits in
    the printer's line behind a third client's setting that the printer answers late; the start's
    owner sends its page of many copies as soon as its start is answered. The pause came while no
    job ran: it never pauses the job the start opens behind the owner's back. Either the page
    prints all its copies, or, where the job is paused by that request all the same, its owner
    is told (a "commitJob" notice with "cacheStatus") and waits for no copy that will not come."""
    COPIES = 10
    # Seconds without a notice after which the owner's page has stopped: its copies are told of
    # every half second.
    STALL = 8

    def test_a_pause_sent_without_a_job_never_pauses_a_job_started_after_it_came_untold(self):
        # Seconds from the setting's arrival at the printer (it is answered two seconds later) to
        # the start and, just after it, the pause: the pause still looks for a page to pause when
        # the owner's page comes.
        for delay in (1.0, 1.4):
            with self.subTest(start_after_the_setting=delay):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as c:
                        pauser, owner, setter = await self.behind_a_late_setting(a, b, c)
                        await asyncio.sleep(delay)
                        await b.send(start_job(self.COPIES))
                        await asyncio.wait_for(await b.ping(), 30)
                        await asyncio.sleep(0.05)
                        await a.send(request("pausePrint"))
                        started = await owner.until(reply_of("startJob"), 30)
                        committed = done = None
                        if started and ack_of(started) == STARTED:
                            mark = len(owner.docs)
                            committed = await owner.ask(page_request(picture(1), self.COPIES), "commitJob", 30)
                            done = await page_run(owner, mark, self.COPIES, self.STALL)
                        paused = await pauser.until(reply_of("pausePrint"), 30)
                        setting = await setter.until(reply_of("setPrintDensity"), 30)
                        self.sim.control("clear-faults")
                        # Whatever the case left running or paused ends here.
                        await owner.ask(request("stopPrint"), "stopPrint", 30)
                        await owner.ask(request("endJob"), "endJob", 30)
                        await self.quiet(owner)
                        notices = [copies(d) for d in owner.docs if copies(d) is not None]
                        return setting, started, committed, done, notices, paused
                setting, started, committed, done, notices, paused = self.talk(run())
                self.assertEqual(ack_of(setting), SET)
                self.assertEqual(ack_of(started), STARTED, "the owner's start")
                self.assertEqual(ack_of(committed), OK_COMMIT, "the owner's page")
                self.assertTrue(done is not None and (copies(done) == self.COPIES or told(done)),
                                "the owner's page stopped after %s of its %d copies and its owner was not told "
                                "(the other client's pause, sent while the owner's start waited, was answered %s)"
                                % (max(notices, default=0), self.COPIES, ack_of(paused)))


class OwnersWorkBesideAWaitingStart(BesideAWaitingStart):
    """The owner's job waits for its next page when another client's start comes and waits in the
    printer's line behind a third client's late setting. A pause (the owner's own, or a fourth
    client's) looks for a page to pause, and the owner sends its next page once the setting has
    been answered, while the start still waits for the pause: the page is the running job's own
    work, so it is answered at once and the pause finds it printing; the start, another client's,
    is refused."""
    PAUSE_AFTER = 0.8  # seconds from the setting's arrival at the printer to the pause
    PAGE_AFTER = 0.1  # seconds from the setting's answer to the owner's page

    def test_the_jobs_page_is_not_held_for_another_clients_waiting_start(self):
        for pauser in ("the owner", "a fourth client"):
            with self.subTest(pauser=pauser):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as c, \
                            connect(self.server) as d:
                        fourth = Texts(d)
                        await ready(self.server, fourth)
                        owner, starter, setter = await self.behind_a_late_setting(
                            a, b, c, first=lambda owner, *_: self.one_copy_printed(owner))
                        arrived = time.monotonic()
                        await b.send(start_job(1))
                        await asyncio.wait_for(await b.ping(), 30)
                        await asyncio.sleep(max(0.0, arrived + self.PAUSE_AFTER - time.monotonic()))
                        pausing = owner if pauser == "the owner" else fourth
                        mark = len(pausing.docs)
                        await pausing.ws.send(request("pausePrint"))
                        setting = await setter.until(reply_of("setPrintDensity"), 30)
                        await asyncio.sleep(self.PAGE_AFTER)
                        committed, committed_at = await stamped(owner.ask(page_request(picture(1), 1), "commitJob", 30))
                        paused, paused_at = await stamped(pausing.until(pausing.since(mark, reply_of("pausePrint")), 30))
                        started = await starter.until(reply_of("startJob"), 30)
                        self.sim.control("clear-faults")
                        await owner.ask(request("stopPrint"), "stopPrint", 30)
                        await owner.ask(request("endJob"), "endJob", 30)
                        return setting, committed, committed_at, paused, paused_at, started
                setting, committed, committed_at, paused, paused_at, started = self.talk(run())
                self.assertEqual(ack_of(setting), SET)
                self.assertEqual(ack_of(committed), OK_COMMIT, "the owner's page")
                self.assertEqual(ack_of(paused), PAUSED, "the pause")
                self.assertLess(committed_at, paused_at, "the owner's page was answered only after the pause")
                self.assertEqual(ack_of(started), busy(-1), "the other client's start")


class RefusedBesideAnotherClientsUpdate(JobPrinter):
    """One client updates the printer's firmware and, as an app showing the printer's state does,
    asks for the connected printer every 0.4 s; at its client's pace beside the update (one a
    second) those requests pile up. Seconds into the update, another client starts a job and a
    third selects the printer: each needs the printer and is refused at once, busy, whatever the
    updater has sent before: before the update is answered, and before the updater has had a few
    more of its own answers."""
    BLOCKS = 900  # blocks of 255 bytes: the transfer runs for about 18 s at this scale
    POLL = 0.4  # seconds between the updater's requests
    INTO = 6.0  # seconds into the update when the others' requests come
    ANSWERS = 4  # the updater's answers within which the refusals come (one a second at its pace)

    def test_a_request_needing_the_printer_is_refused_at_once_whatever_the_updater_has_sent(self):
        select = request("selectPrinter", {"printerName": PRINTER, "port": self.COM})

        async def run():
            async with connect(self.server) as b, connect(self.server) as c, connect(self.server) as e:
                starter, selector = Texts(b), Texts(e)
                await ready(self.server, starter, selector, Texts(c))
                arrivals = []  # (the moment, the document) of everything the updater receives

                async def listen():
                    while True:
                        arrivals.append((time.monotonic(), json.loads(await c.recv())))

                async def poll():
                    while True:
                        await c.send(request("getConnectPrinter"))
                        await asyncio.sleep(self.POLL)

                def updated():
                    return next((d for _, d in arrivals if update_reply(d)), None)

                listening = asyncio.ensure_future(listen())
                await c.send(update_request(self, "fw.bin", 255 * self.BLOCKS))
                polling = asyncio.ensure_future(poll())
                await asyncio.sleep(self.INTO)
                running = not any(update_reply(d) or progress(d) == 100 for _, d in arrivals)
                sent = time.monotonic()
                (started, started_at), (selected, selected_at) = await asyncio.gather(
                    stamped(starter.ask(start_job(2), "startJob", 90)),
                    stamped(selector.ask(select, "selectPrinter", 90)))
                end = time.monotonic() + 90
                while not updated() and time.monotonic() < end:
                    await asyncio.sleep(0.1)
                polling.cancel()
                listening.cancel()
                answered = [t for t, d in arrivals if reply_of("getConnectPrinter")(d) and t > sent]
                update_at = next((t for t, d in arrivals if update_reply(d)), None)

                def verdict(reply, at):
                    """The reply; how many of the updater's answers came between the request and
                    it, the seconds it took, whether the update's reply came before it."""
                    return (ack_of(reply), len([t for t in answered if t < at]), at - sent,
                            update_at is not None and update_at < at)
                if started and ack_of(started)["result"] == 0:
                    await starter.ask(request("endJob"), "endJob", 30)
                return (running, ack_of(updated()), verdict(started, started_at),
                        verdict(selected, selected_at))

        running, updated, started, selected = self.talk(run())
        self.assertTrue(running, "the update was over before the others' requests came")
        self.assertEqual(updated, UPDATED)
        self.assertEqual((started[0], selected[0]), (busy(-1), busy(False)), "the start's and the selection's answers")
        late = ["%s after %d more answers of the updater (%.1f s)%s" % (
            api, answers, seconds, ", after the update's own reply" if after_the_update else "")
            for api, (_, answers, seconds, after_the_update) in (("startJob", started), ("selectPrinter", selected))
            if answers >= self.ANSWERS or after_the_update]
        if late:
            self.fail("refused only once the updater's requests sent before them were answered: " + "; ".join(late))


if __name__ == "__main__":
    unittest.main(verbosity=2)
