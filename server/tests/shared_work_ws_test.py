"""Several clients, one printer at work: a printer claimed by a request stays its own across a
switch of the printer and whatever would free it, another client's stop or switch is refused
during an update, no request during an update ends the owner's job, and a departed owner's clean-up
comes after the update under way. Real server, simulated printers, clients over loopback."""
import asyncio
import json
import time
import unittest

from clients_ws_test import Texts, ready, start_job
from server_ws_test import Simulator, connect, request
from shared_control_ws_test import STOPPED, UPDATED, ack_of, update_reply, update_request
from shared_job_ws_test import PRINTER, JobPrinter, busy, copies, failed, leave, told
from shared_printer_ws_test import repeat


class ClaimAcrossASwitch(JobPrinter):
    """The heartbeat selects the printer again while one client's update waits for that switch to
    end, and another client reads a setting every tenth of a second: the update keeps the printer
    to itself until it is answered."""
    SECOND = (52, "K6T")

    def setUp(self):
        super().setUp()
        self.second = None

    def tearDown(self):
        if self.second:
            self.second.stop()
        super().tearDown()

    def test_a_printer_claimed_while_a_switch_runs_stays_claimed_until_its_request_ends(self):
        async def run():
            async with connect(self.server) as a, connect(self.server) as b:
                updating, reading = Texts(a), Texts(b)
                # Once the heartbeat has listed the printers (it selects one of its own first),
                # the printer is selected without a name: the heartbeat looks for a printer again
                # at the next change of the list.
                self.assertIsNotNone(await updating.until(lambda d: d.get("apiName") == "printStatus", 30))
                selected = await updating.ask(request("selectPrinter", {"printerName": "", "port": -1}),
                                              "selectPrinter", 30)
                self.assertEqual(ack_of(selected)["info"], "select printer ok!", selected)
                # A second printer plugged in changes the list. The switch connects the first
                # printer again, which answers 0.6 s late: the switch holds the selection as long.
                handshakes = self.sim.frames("c1")
                self.assertEqual(self.sim.control("fault late:c1:1:6000"), "ok")
                self.second = Simulator(self.port_map, *self.SECOND)
                end = time.time() + 30
                while self.sim.frames("c1") == handshakes and time.time() < end:
                    await asyncio.sleep(0.02)
                self.assertGreater(self.sim.frames("c1"), handshakes, "the printer was not selected again")
                await a.send(update_request(self, "fw.bin", 255 * 40))
                await asyncio.sleep(0.3)  # the update has claimed the printer
                stop = asyncio.Event()
                reader = asyncio.ensure_future(repeat(b, request("getPrintDensity"), 0.1, stop))
                done = await updating.until(lambda d: update_reply(d) or
                                            d.get("resultAck", {}).get("onUpdateFirmwareCompleted") == 100, 60)
                read_before = await reading.until(lambda d: d.get("apiName") == "getPrintDensity", 0.1)
                answered = await updating.until(update_reply, 30)
                stop.set()
                await reader
                return done, read_before, answered
        done, read_before, answered = self.talk(run())
        self.assertIsNotNone(done, "the update neither ended nor came to its end")
        self.assertIsNone(read_before, "a read was answered while the update had the printer")
        self.assertEqual(ack_of(answered), UPDATED)


class HeldPrinter(JobPrinter):
    """A request that holds the printer (an update, a setting the printer answers late) keeps it
    to itself whatever else would free the printer meanwhile: a third client's single read sent
    then is refused at the gate (never answered), and the holder's request ends as it would
    alone."""
    UPDATE = 255 * 200

    async def updating(self, holder):
        await holder.ws.send(update_request(self, "fw.bin", self.UPDATE))
        await asyncio.sleep(0.5)
        return lambda: holder.until(update_reply, 60), UPDATED

    async def another_clients_end_job(self, holder, other):
        answer, expected = await self.updating(holder)
        ended = await other.ask(request("endJob"), "endJob", 20)
        self.assertEqual(ack_of(ended)["info"], "endJob ok!", ended)
        return answer, expected

    async def busy_ticks_of_an_open_job(self, holder, other):
        # A job is open and printing, without a page: the timer counts busy ticks meanwhile.
        started = await other.ask(start_job(1), "startJob", 20)
        self.assertEqual(ack_of(started)["info"], "startJob ok!", started)
        self.assertEqual(self.sim.control("fault late:21:1:30000"), "ok")
        await holder.ws.send(request("setPrintDensity", {"nDensity": 3}))
        await asyncio.sleep(0.6)
        timeout = {"errorCode": -1, "info": "printer command timeout!", "result": -1}
        return lambda: holder.until(lambda d: d.get("apiName") == "setPrintDensity", 30), timeout

    async def a_page_paused_on_a_fault(self, holder, other):
        # Another client's page prints, then pauses on paper out, and the update comes (none is
        # let in beside a printing page): the worker waits for a resume while the update runs.
        await self.start_page(other, 60)
        await other.until(lambda d: copies(d) == 1, 30)
        self.assertEqual(self.sim.control("fault error:03:1:2"), "ok")
        self.assertIsNotNone(await other.until(failed, 30), "the page did not pause")
        answer, expected = await self.updating(holder)
        await asyncio.sleep(0.3)
        return answer, expected

    def test_a_held_printer_stays_held_whatever_would_free_it(self):
        for what in (self.another_clients_end_job, self.busy_ticks_of_an_open_job, self.a_page_paused_on_a_fault):
            with self.subTest(what.__name__):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b, connect(self.server) as c:
                        holder, other, reader = Texts(a), Texts(b), Texts(c)
                        await ready(self.server, holder)
                        answer, expected = await what(holder, other)
                        await c.send(request("getPrintDensity"))
                        held = await answer()
                        self.sim.control("clear-faults")
                        # A read that passed the gate is answered within moments of its printer
                        # exchange; one refused there never is.
                        read = await reader.until(lambda d: d.get("apiName") == "getPrintDensity", 3)
                        await other.ask(request("stopPrint"), "stopPrint", 30)
                        await other.ask(request("endJob"), "endJob", 20)
                        return held, expected, read
                held, expected, read = self.talk(run())
                self.assertIsNotNone(held, "the holder's request was not answered")
                self.assertEqual({k: ack_of(held).get(k) for k in expected}, expected)
                self.assertIsNone(read, "another client's read ran while the printer was held")


class WorkUnderWay(JobPrinter):
    """Another client's stop, selection or closing never cuts an update or a setting under way,
    whether its client owns a job or not: the update or setting ends as it would alone. A setting
    is short work, waited for in line: the other request is served after it. Nobody waits for
    another client's update: the other request is refused busy at once."""

    async def update(self, texts):
        await texts.ws.send(update_request(self, "fw.bin", 255 * 200))
        return lambda: texts.until(update_reply, 60), UPDATED

    async def late_setting(self, texts):
        # The printer answers the setting late, yet in time for the library.
        self.assertEqual(self.sim.control("fault late:21:1:8000"), "ok")
        await texts.ws.send(request("setPrintDensity", {"nDensity": 3}))
        return (lambda: texts.until(lambda d: d.get("apiName") == "setPrintDensity", 30),
                {"errorCode": 0, "info": "set density ok!", "result": 0})

    def test_another_clients_stop_or_switch_is_refused_during_an_update_and_waits_for_a_setting(self):
        select = request("selectPrinter", {"printerName": PRINTER, "port": self.COM})
        # (whether the working client has a job, its work, the other client's request, what that
        # request is answered)
        cases = [
            (True, self.update, request("stopPrint"), busy("false")),
            (True, self.late_setting, request("stopPrint"), STOPPED),
            (False, self.update, request("closePrinter"), busy("false")),
            (False, self.update, select, busy(False)),
        ]
        for has_job, work, other_request, answered in cases:
            api = json.loads(other_request)["apiName"]
            with self.subTest(job=has_job, work=work.__name__, other=api):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as b:
                        worker, other = Texts(a), Texts(b)
                        await ready(self.server, worker)
                        if has_job:
                            await self.one_copy_printed(worker)
                        outcome, expected = await work(worker)
                        await asyncio.sleep(0.4)
                        replied = await other.ask(other_request, api, 60)
                        done = await outcome()
                        self.sim.control("clear-faults")
                        if has_job:
                            await worker.ask(request("endJob"), "endJob")
                        return done, expected, replied
                done, expected, replied = self.talk(run())
                self.assertIsNotNone(done, "the work was not answered")
                self.assertEqual({k: ack_of(done).get(k) for k in expected}, expected)
                self.assertIsNotNone(replied, "the other client's request was not answered")
                self.assertEqual({k: ack_of(replied).get(k) for k in answered}, answered)


class IdleJobBehindAnUpdate(JobPrinter):
    """A selection or closing sent while another client's update runs ends no job: it is refused
    busy at once, whether the owner works meanwhile or the request's client goes; the job left
    idle after the update is ended by a later start, and its owner is told."""
    SCALE = "0.5"
    IDLE = 10.0 * 0.5

    async def owner_works(self, owner, requester):
        # The owner reads every quarter second until the update has been answered.
        while not self.updated.done():
            await owner.ask(request("getConnectPrinter"), "getConnectPrinter", 30)
            await asyncio.sleep(0.25)

    async def requester_leaves(self, owner, requester):
        await asyncio.sleep(0.5)
        await leave(requester.ws, "abort")

    def test_no_request_during_an_update_ends_the_owners_job_and_a_later_start_tells_it(self):
        select = request("selectPrinter", {"printerName": PRINTER, "port": self.COM})
        # (the waiting request, its refusal, what happens during the wait)
        cases = [
            (select, busy(False), self.owner_works),
            (request("closePrinter"), busy("false"), self.owner_works),
            (select, None, self.requester_leaves),
            (request("closePrinter"), None, self.requester_leaves),
        ]
        for waiting, refusal, meanwhile in cases:
            api = json.loads(waiting)["apiName"]
            with self.subTest(api=api, meanwhile=meanwhile.__name__):
                async def run():
                    async with connect(self.server) as a, connect(self.server) as c:
                        owner, updater = Texts(a), Texts(c)
                        requester = Texts(await connect(self.server))
                        await self.one_copy_printed(owner)
                        await asyncio.sleep(1.3 * self.IDLE)
                        await c.send(update_request(self, "fw.bin", 255 * 200))
                        await asyncio.sleep(0.6)
                        await requester.ws.send(waiting)
                        self.updated = asyncio.ensure_future(updater.until(update_reply, 90))
                        await meanwhile(owner, requester)
                        updated = await self.updated
                        answered = await requester.until(lambda d: d.get("apiName") == api, 20) \
                            if refusal else None
                        await self.quiet(owner, 0.5)
                        heard = [ack_of(d) for d in owner.docs if "ended by another client" in
                                 ack_of(d).get("info", "")]
                        # The job left after the wait, idle: a later start ends it.
                        started = await updater.ask(start_job(1), "startJob", 20) if not refusal else None
                        await self.quiet(owner, 0.5)
                        after = [ack_of(d) for d in owner.docs if "ended by another client" in
                                 ack_of(d).get("info", "")]
                        if refusal:
                            await requester.ws.close()
                        return updated, answered, heard, started, after
                updated, answered, heard, started, after = self.talk(run())
                self.assertEqual(ack_of(updated), UPDATED)
                self.assertEqual(heard, [], "the owner's job was ended by a request judged before the wait")
                if refusal:
                    self.assertEqual(ack_of(answered), refusal)
                else:
                    self.assertEqual(ack_of(started)["info"], "startJob ok!", started)
                    self.assertEqual(after, [told("the job was ended by another client's startJob after 10 s "
                                                  "without a page!", "cancel")])


class DepartureDuringAnUpdate(JobPrinter):
    """A job owner that goes while another client's update runs: its job's clean-up takes its turn
    after the update, and the update ends as it would alone."""

    def test_the_departed_owners_clean_up_comes_after_an_update_under_way(self):
        async def run():
            async with connect(self.server) as b, connect(self.server) as c:
                later, updater = Texts(b), Texts(c)
                a = await connect(self.server)
                await self.one_copy_printed(Texts(a))
                await c.send(update_request(self, "fw.bin", 255 * 200))
                await asyncio.sleep(0.6)
                await leave(a, "abort")
                updated = await updater.until(update_reply, 90)
                started = await later.ask(start_job(1), "startJob", 30)
                ended = await later.ask(request("endJob"), "endJob", 20)
                return updated, started, ended
        updated, started, ended = self.talk(run())
        self.assertEqual(ack_of(updated), UPDATED)
        self.assertEqual(ack_of(started)["info"], "startJob ok!", started)
        self.assertEqual(ack_of(ended)["info"], "endJob ok!", ended)


if __name__ == "__main__":
    unittest.main(verbosity=2)
