"""Several clients while one of them updates the printer's firmware: with a paused job whose owner
has gone, the requests that need nothing of the printer are answered while the update runs, also a
newcomer's, and the updating client can still cancel it; the page's owner asking to resume it is
refused at once and the update ends well; a client that comes after the last one left during its own
update, or as it began, is served and the update's transfer stops; a client's own control that would
command the printer in the middle of its own update waits for the update's end; an update asked for
while a page prints does not begin, and the page prints whole. Real server, simulated printer, clients
over loopback."""
import asyncio
import os
import re
import time
import unittest

import websockets

from clients_ws_test import Texts, ready, start_job
from print_e2e_test import picture, read_pbm
from server_ws_test import connect, request
from shared_control_ws_test import PAUSED, UPDATED, ack_of, update_reply, update_request
from shared_job_ws_test import OK_COMMIT, PRINTER, JobPrinter, busy, copies, failed, leave
from shared_printer_ws_test import commit_outcomes

CANCELLED = {"errorCode": 0, "info": "cancleUpdateFirmware ok!", "result": 0}
BLOCK = "9b"  # the printer's count of the update's data blocks


def progress(doc):
    """The value of an update's progress notice, else None."""
    if doc.get("apiName") != "updateFirmware":
        return None
    return doc.get("resultAck", {}).get("onUpdateFirmwareCompleted")


def update_over(doc):
    """The update's reply, or its transfer's last progress (the reply follows it)."""
    return update_reply(doc) or progress(doc) == 100


def replied(texts, api):
    """The reply to api among what texts holds so far, else None."""
    return next((d for d in texts.docs if d.get("apiName") == api), None)


class PausedPageBesideAnUpdate(JobPrinter):
    """One client's page is paused while another client updates the firmware."""
    COPIES = 60  # still printing when it pauses
    BLOCKS = 400  # blocks of 255 bytes: the transfer runs for about 9 s

    # What pauses the owner's page.
    async def own_pause(self, owner):
        self.assertEqual(ack_of(await owner.ask(request("pausePrint"), "pausePrint", 30)), PAUSED)

    async def paper_out(self, owner):
        self.assertEqual(self.sim.control("fault error:03:1:2"), "ok")
        self.assertIsNotNone(await owner.until(failed, 30), "the page did not pause")

    async def update_beside_a_paused_page(self, pause, owner, updater):
        """Pauses a page of owner and starts the update on updater; returns once its transfer runs."""
        await self.start_page(owner, self.COPIES)
        await owner.until(lambda d: copies(d) == 1, 30)
        await pause(owner)
        await updater.ws.send(update_request(self, "fw.bin", 255 * self.BLOCKS))
        running = await updater.until(lambda d: progress(d) is not None, 30)
        self.assertIsNotNone(running, "the update did not start")


class UpdatingWhileAnOwnerLeaves(PausedPageBesideAnUpdate):
    """One client's page is paused, another updates the firmware, and the page's owner leaves."""

    async def owner_gone_during_an_update(self, pause, a, updater):
        """Pauses a page of the client on `a`, starts the update on updater and, while its transfer
        runs, drops the owner's connection; returns once the server has seen it go."""
        await self.update_beside_a_paused_page(pause, Texts(a), updater)
        await leave(a, "abort")
        await self.left(1)

    def test_requests_needing_nothing_of_the_printer_are_answered_while_the_update_runs(self):
        asked = ("getConnectPrinter", "getAllPrinters")
        for pause in (self.own_pause, self.paper_out):
            with self.subTest(pause.__name__):
                async def run():
                    async with connect(self.server) as c:
                        updater = Texts(c)
                        await self.owner_gone_during_an_update(pause, await connect(self.server), updater)
                        for api in asked:
                            await c.send(request(api))
                        # Judged against the transfer's end, not only the update's reply: a
                        # request held until the update is over would be answered beside that
                        # reply, in either order.
                        over = asyncio.ensure_future(updater.until(update_over, 120))
                        async with connect(self.server) as d:
                            first = await Texts(d).ask(request("getConnectPrinter"), "getConnectPrinter", 60)
                            first_during = not over.done()
                        await over
                        during = {api: replied(updater, api) is not None for api in asked}
                        during["the new client's getConnectPrinter"] = first is not None and first_during
                        updated = await updater.until(update_reply, 60)
                        answers = [ack_of(await updater.until(lambda d, api=api: d.get("apiName") == api, 30))
                                   for api in asked]
                        self.sim.control("clear-faults")
                        return during, answers, first, updated
                during, answers, first, updated = self.talk(run())
                self.assertEqual(during, {"getConnectPrinter": True, "getAllPrinters": True,
                                          "the new client's getConnectPrinter": True},
                                 "answered only once the update was over")
                self.assertEqual(answers[0]["errorCode"], 0, answers[0])
                self.assertEqual({k: answers[1].get(k) for k in ("errorCode", "result")},
                                 {"errorCode": 0, "result": "true"})
                self.assertEqual(ack_of(first)["errorCode"], 0, first)
                self.assertEqual(ack_of(updated), UPDATED)

    def test_the_update_is_cancelled_and_answers_nothing_of_its_own(self):
        for pause in (self.own_pause, self.paper_out):
            with self.subTest(pause.__name__):
                async def run():
                    async with connect(self.server) as c:
                        updater = Texts(c)
                        await self.owner_gone_during_an_update(pause, await connect(self.server), updater)
                        await c.send(request("cancleUpdateFirmware"))
                        cancel = await updater.until(
                            lambda d: d.get("apiName") == "cancleUpdateFirmware" or update_over(d), 90)
                        blocks = self.sim.frames(BLOCK)
                        # A cancelled update gets no reply: one sent all the same, or a transfer
                        # that went on to its end, would show within moments.
                        late = await updater.until(lambda d: d is not cancel and update_over(d), 3.0)
                        self.sim.control("clear-faults")
                        return cancel, blocks, self.sim.frames(BLOCK), late
                cancel, blocks, more_blocks, late = self.talk(run())
                self.assertIsNotNone(cancel, "neither the cancel nor the update was answered")
                self.assertEqual(cancel.get("apiName"), "cancleUpdateFirmware",
                                 "the update came to its end, the cancel unanswered: %s" % cancel)
                self.assertEqual(ack_of(cancel), CANCELLED)
                self.assertEqual(more_blocks, blocks, "the update's transfer went on after the cancel was answered")
                self.assertIsNone(late, "the cancelled update came to an end of its own")


class ResumeDuringAnotherClientsUpdate(PausedPageBesideAnUpdate):
    """The owner of a paused page asks to resume it while another client's update runs: refused at
    once, and the update goes on to its end undisturbed."""

    def test_the_resume_is_refused_and_the_update_ends_well(self):
        async def run():
            async with connect(self.server) as a, connect(self.server) as c:
                owner, updater = Texts(a), Texts(c)
                await self.update_beside_a_paused_page(self.own_pause, owner, updater)
                pages = self.pages()
                over = asyncio.ensure_future(updater.until(update_over, 120))
                resumed = await owner.ask(request("resumePrint"), "resumePrint", 60)
                before_the_end = not over.done()
                await over
                updated = await updater.until(update_reply, 60)
                return resumed, before_the_end, updated, self.pages() - pages
        resumed, before_the_end, updated, printed = self.talk(run())
        self.assertEqual(ack_of(resumed), busy(-1))
        self.assertTrue(before_the_end, "the resume was answered only once the update was over")
        self.assertEqual(ack_of(updated), UPDATED)
        self.assertEqual(printed, 0, "copies printed during the update")


class LastClientLeavesDuringItsUpdate(JobPrinter):
    """The only client leaves while its own update runs, or as it begins: the next client to come
    is served, and the update's transfer ends."""
    BLOCKS = UpdatingWhileAnOwnerLeaves.BLOCKS

    async def during_the_transfer(self, updater):
        running = await updater.until(lambda d: progress(d) is not None, 30)
        self.assertIsNotNone(running, "the update did not start")
        await asyncio.sleep(1.0)
        self.assertLess(self.sim.frames(BLOCK) - self.before, self.BLOCKS,
                        "the update had ended before its client left")

    def test_a_client_coming_after_the_only_one_left_during_its_update_is_served(self):
        # (when the only client leaves, seconds after sending its update)
        cases = [("during the transfer", self.during_the_transfer),
                 ("as it is sent", lambda _: asyncio.sleep(0.0)),
                 ("before the transfer begins", lambda _: asyncio.sleep(0.05))]
        for when, wait in cases:
            with self.subTest(when):
                async def run():
                    c = await connect(self.server)
                    updater = Texts(c)
                    # The connection's own selection done: the update's turn comes at once.
                    await ready(self.server, updater)
                    self.before = self.sim.frames(BLOCK)
                    await c.send(update_request(self, "fw.bin", 255 * self.BLOCKS))
                    await wait(updater)
                    await leave(c, "abort")
                    await self.left(0)
                    await asyncio.sleep(1.0)
                    async with connect(self.server) as d:
                        version = await Texts(d).ask(
                            request("getPrinterSoftwareVersion"), "getPrinterSoftwareVersion", 30)
                    blocks = self.sim.frames(BLOCK) - self.before
                    await asyncio.sleep(1.0)
                    return version, blocks, self.sim.frames(BLOCK) - self.before
                version, blocks, later = self.talk(run())
                self.assertIsNotNone(version, "the new client's request was not answered")
                self.assertEqual(ack_of(version)["errorCode"], 0, version)
                self.assertRegex(str(ack_of(version)["result"]), re.compile(r"^\d+\.\d+$"))
                self.assertLess(blocks, self.BLOCKS, "answered only once the update's transfer was over")
                self.assertEqual(later, blocks, "the update's transfer went on")


class OwnControlsDuringItsOwnUpdate(PausedPageBesideAnUpdate):
    """A client's own control of its job, sent while its own update runs, that would send the
    printer a command (an end of a job not done, a stop, a resume of a held page) waits for the
    update's end: the printer's update mode is not broken in the middle, and the control is then
    carried out and answered."""
    BLOCKS = 150  # still sending when the control is let go, a second after the update

    async def open_job(self, owner):
        started = await owner.ask(start_job(2), "startJob", 30)
        self.assertEqual(ack_of(started)["info"], "startJob ok!", started)

    async def paused_page(self, owner):
        await self.start_page(owner, self.COPIES)
        await owner.until(lambda d: copies(d) == 1, 30)
        await self.own_pause(owner)

    def test_a_control_that_commands_the_printer_waits_for_its_own_update(self):
        # (the job it controls, the control, what it is answered)
        cases = [
            (self.open_job, "endJob", {"errorCode": 0, "info": "endJob ok!", "result": 0}),
            (self.open_job, "stopPrint", None),
            (self.paused_page, "resumePrint", {"errorCode": 0, "info": "resume success", "result": 0}),
        ]
        for job, api, answer in cases:
            with self.subTest(job=job.__name__, control=api):
                async def run():
                    async with connect(self.server) as a:
                        owner = Texts(a)
                        await job(owner)
                        await a.send(update_request(self, "fw.bin", 255 * self.BLOCKS))
                        running = await owner.until(lambda d: progress(d) is not None, 30)
                        self.assertIsNotNone(running, "the update did not start")
                        await a.send(request(api))
                        updated = await owner.until(update_reply, 60)
                        controlled = await owner.until(lambda d: d.get("apiName") == api and
                                                       d.get("resultAck", {}).get("result") != -3, 60)
                        await owner.ask(request("stopPrint"), "stopPrint", 30)
                        await self.quiet(owner)
                        return updated, controlled
                updated, controlled = self.talk(run())
                self.assertEqual(ack_of(updated), UPDATED)
                self.assertIsNotNone(controlled, api + " was not answered")
                if answer:
                    self.assertEqual(ack_of(controlled), answer)


class OwnTurnsDuringItsOwnUpdate(JobPrinter):
    """A client's own selection and start sent while its own update runs are its own: no update
    refuses them. The selection waits for the update's end and is served; the start finds the
    printer taken by its own client's update and gets no reply."""
    BLOCKS = 150

    def test_the_updaters_own_selection_is_served_after_it_and_its_start_is_silent(self):
        async def run():
            async with connect(self.server) as a:
                updater = Texts(a)
                await ready(self.server, updater)
                await a.send(update_request(self, "fw.bin", 255 * self.BLOCKS))
                running = await updater.until(lambda d: progress(d) is not None, 30)
                self.assertIsNotNone(running, "the update did not start")
                await a.send(request("selectPrinter", {"printerName": PRINTER, "port": self.COM}))
                await a.send(start_job(1))
                updated = await updater.until(update_reply, 60)
                selected = await updater.until(lambda d: d.get("apiName") == "selectPrinter", 30)
                await self.quiet(updater)
                return updater, updated, selected
        updater, updated, selected = self.talk(run())
        self.assertEqual(ack_of(updated), UPDATED)
        self.assertIsNotNone(selected, "the selection was not answered")
        self.assertEqual(ack_of(selected)["info"], "select printer ok!", selected)
        self.assertLess(updater.docs.index(updated), updater.docs.index(selected), "served before the update ended")
        self.assertIsNone(replied(updater, "startJob"), "the start was answered")


class UpdateWhileAPagePrints(JobPrinter):
    """An update asked for while a page of several copies prints does not begin: another client's is
    refused busy at once, as its other requests that meet the job; the page's owner's own gets no
    reply. Every copy comes out whole and the page is answered as printed. Once the page is done,
    the update is served."""
    COPIES = 6
    BLOCKS = 16

    def printed(self, first, count):
        """The rows of the simulator's pages first+1 .. first+count, once it has written them."""
        names = ["page-%d.pbm" % n for n in range(first + 1, first + count + 1)]
        for _ in range(200):
            if self.pages() >= first + count:
                break
            self.sim.control("frames 01")  # a round trip: the simulator writes pages between lines
        # Written a moment after they are counted.
        self.sim.control("frames 01")
        return [read_pbm(os.path.join(self.pages_dir, n)) for n in names]

    def test_the_update_does_not_begin_and_the_page_prints_whole(self):
        # (who asks, what it asks, what it hears while the page prints, what its reply holds once
        # the page is done)
        cases = [
            ("another client", "updateFirmware", [busy(-1)], UPDATED),
            ("the page's owner", "updateFirmware", [], UPDATED),
            # The K40 has no front panel: the library's refusal is its answer.
            ("another client", "updateFrontpanel", [busy(-1)], {"result": -1}),
        ]
        for who, api, refused, served in cases:
            with self.subTest(who=who, api=api):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b:
                        owner = Texts(a)
                        updater = owner if who == "the page's owner" else Texts(b)
                        await ready(self.server, owner, updater)
                        first = self.pages()
                        update = update_request(self, "fw.bin", 255 * self.BLOCKS).replace(
                            '"updateFirmware"', '"%s"' % api)
                        await self.start_page(owner, self.COPIES)
                        await owner.until(lambda d: copies(d) == 1, 30)
                        mark = len(updater.docs)
                        await updater.ws.send(update)
                        done = await self.own_page_printed(owner, self.COPIES)
                        await self.quiet(updater)
                        # Refused under its own name, as every refusal; answered under "updateFirmware".
                        beside = [ack_of(d) for d in updater.docs[mark:]
                                  if d.get("apiName") in ("updateFirmware", api)]
                        later = len(updater.docs)
                        await updater.ws.send(update)
                        updated = await updater.until(updater.since(later, update_reply), 60)
                        ended = await owner.ask(request("endJob"), "endJob", 30)
                        return owner, done, beside, updated, ended, first
                owner, done, beside, updated, ended, first = self.talk(run())
                rows = self.printed(first, self.COPIES)
                expected = picture(1)
                self.assertEqual([i + 1 for i, r in enumerate(rows) if r != expected], [],
                                 "copies that differ from the page's picture")
                self.assertEqual(copies(done), self.COPIES, done)
                self.assertEqual(commit_outcomes(owner), [OK_COMMIT])
                self.assertEqual(beside, refused, "what the update heard while the page printed")
                self.assertIsNotNone(updated, "the update asked for after the page was not answered")
                self.assertEqual({k: ack_of(updated).get(k) for k in served}, served)
                self.assertEqual(ack_of(ended)["info"], "endJob ok!", ended)


class UpdateBesideAControlOnThePage(JobPrinter):
    """Another client's update comes just before the page's owner pauses or stops its printing
    page, but is judged just after it (its client's earlier request holds it back a moment): the
    pause or stop, and the worker, still talk to the printer about the page. The update is not
    begun beside them, so it never fails for them: it is refused busy, or served once they are done."""
    COPIES = 40  # still printing when the control comes
    BLOCKS = 60

    def test_an_update_never_fails_for_a_pause_or_stop_of_the_page(self):
        for control in ("pausePrint", "stopPrint"):
            with self.subTest(control=control):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b:
                        owner, updater = Texts(a), Texts(b)
                        await ready(self.server, owner, updater)
                        await self.start_page(owner, self.COPIES)
                        await owner.until(lambda d: copies(d) == 2, 30)
                        mark = len(updater.docs)
                        await b.send(request("getConnectPrinter"))
                        await b.send(update_request(self, "fw.bin", 255 * self.BLOCKS))
                        await asyncio.sleep(0.005)
                        await a.send(request(control))
                        updated = await updater.until(updater.since(mark, update_reply), 60)
                        await owner.until(owner.since(0, lambda d: d.get("apiName") == control), 30)
                        await owner.ask(request("stopPrint"), "stopPrint", 30)
                        await owner.ask(request("endJob"), "endJob", 30)
                        return updated
                updated = self.talk(run())
                self.assertIn(ack_of(updated), [busy(-1), UPDATED], "the update beside the %s" % control)


class UpdateAfterItsOwnEndWhileThePageFinishes(JobPrinter):
    """A client ends its job while its page still prints (the printer finishes the copies) and then
    asks for an update: it holds no job any more, so it is refused busy at once, as any client
    whose request meets the page, and is not left without an answer."""
    COPIES = 40  # still printing when the update comes
    BLOCKS = 16

    def test_the_former_owners_update_is_refused_busy(self):
        async def run():
            async with connect(self.server) as a:
                owner = Texts(a)
                await ready(self.server, owner)
                await self.start_page(owner, self.COPIES)
                await owner.until(lambda d: copies(d) == 1, 30)
                ended = await owner.ask(request("endJob"), "endJob", 30)
                mark = len(owner.docs)
                await a.send(update_request(self, "fw.bin", 255 * self.BLOCKS))
                answer = await owner.until(owner.since(mark, lambda d: d.get("apiName") == "updateFirmware"), 5)
                printing = not any(copies(d) == self.COPIES for d in owner.docs)
                return ended, answer, printing
        ended, answer, printing = self.talk(run())
        self.assertEqual(ack_of(ended)["info"], "endJob ok!", ended)
        self.assertTrue(printing, "the page was done before the update came: nothing judged")
        self.assertIsNotNone(answer, "the update of a client whose job had ended was not answered")
        self.assertEqual(ack_of(answer), busy(-1))


class UpdaterPollingFasterThanItsRequestsGo(JobPrinter):
    """A client polls its printer many times a second without waiting for the answers while its own
    long update runs. Beside the update its requests are let go one a second, so their backlog
    reaches its bound and the server stops reading from the client until the backlog is worked down
    (longer than the 20 s in which a client must answer a ping). The client keeps its connection:
    it hears the update's reply, then an answer to every poll."""
    BLOCKS = 1100  # about 25 s of transfer: the reading stays stopped past those 20 s
    POLLS = 270    # past the backlog's bound (256)

    def test_the_client_keeps_its_connection_and_hears_every_answer(self):
        async def run():
            async with connect(self.server) as a:
                updater = Texts(a)
                await ready(self.server, updater)
                await a.send(update_request(self, "fw.bin", 255 * self.BLOCKS))
                self.assertIsNotNone(await updater.until(lambda d: progress(d) is not None, 30),
                                     "the update did not start")
                mark = len(updater.docs)
                for _ in range(self.POLLS):
                    await a.send(request("getConnectPrinter"))
                    await asyncio.sleep(0.01)
                full_at = time.time()  # a poll a second is let go: the bound is passed by now
                answers = updater.since(mark, lambda d: d.get("apiName") == "getConnectPrinter")
                closed = None
                try:
                    updated = await updater.until(update_reply, 120)
                    stopped = time.time() - full_at
                    await updater.until(lambda d: answers(d) and len([e for e in updater.docs if answers(e)]) ==
                                        self.POLLS, 60)
                except websockets.ConnectionClosed as e:
                    updated = next((d for d in updater.docs if update_reply(d)), None)
                    closed, stopped = (e.code, e.reason), None
                polled = [ack_of(d)["errorCode"] for d in updater.docs if answers(d)]
                return updated, closed, polled, stopped
        updated, closed, polled, stopped = self.talk(run())
        self.assertIsNone(closed, "the connection was closed")
        self.assertIsNotNone(updated, "the update was not answered")
        self.assertEqual(ack_of(updated), UPDATED)
        self.assertEqual(polled, [0] * self.POLLS)
        # What shows the fault: the reading stopped at least as long as a client has to answer a
        # ping, 20 s. It stays stopped until the backlog is worked down to half its bound, 128
        # requests let go a fortieth of a second apart (at this time scale) after the update's reply.
        self.assertGreater(stopped + 128 * 0.025, 21.0, "the update ended too soon to show anything: make it longer")


if __name__ == "__main__":
    unittest.main(verbosity=2)
