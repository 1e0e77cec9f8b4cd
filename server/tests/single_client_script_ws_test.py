"""One client alone, through a fixed script of requests: refused before any printer is selected,
then the selection, reads, settings, a job of pages, its own pause, resume and stop of a page of
many copies, a firmware update, and requests of its own sent while an earlier one still holds the
printer, which get no reply. Every reply, every silence and every page notice is the one a single
client has always been given. Its own pages and controls of the job go beside its other requests:
a page sent while its pause still waits for one is held by that pause, a stop sent then is answered
before the pause, and a resume, job end and pause sent during its own update are answered as if no
update ran; a read sent once a resume is answered is served. Real server, simulated printer, one
client over loopback."""
import asyncio
import json
import time
import unittest

from clients_ws_test import start_job
from print_e2e_test import page_request, picture
from server_ws_test import connect, recv, request
from shared_control_ws_test import UPDATED, update_request
from shared_job_ws_test import OK_COMMIT, PRINTER, JobPrinter

COM = 51
COPIES = 20  # of the page the client pauses, and of the page it stops
HELD = 8  # of the page its pause holds as it comes
UPDATE_BLOCKS = 40  # of 255 bytes: the update outlasts the three requests the client sends behind it


def ack(api, code, info, result):
    return api, {"errorCode": code, "info": info, "result": result}


NOT_SELECTED = {"errorCode": 23, "info": "select printer connect first!", "result": False}
# The simulated K40 has no density setting: each start of the job's printing (a resume's too) is
# first reported so, through the library, then answered.
NO_DENSITY = ack("startJob", 30, "printer set density no support!", -3)
STARTED = ack("startJob", 0, "startJob ok!", 0)
PAUSED = ack("pausePrint", 0, "pause success", 0)
PAUSE_REFUSED = ack("pausePrint", 9, "print is busy,pause fail!", -1)
RESUMED = ack("resumePrint", 0, "resume success", 0)
STOPPED = ack("stopPrint", 0, "stop success", "true")


class OneOf:
    """A reply that may be any of these (where the printer's own answer decides)."""

    def __init__(self, *acks):
        self.acks = acks

    def __eq__(self, other):
        return any(other == a for a in self.acks)

    def __repr__(self):
        return "one of %r" % (self.acks,)


# With no page at work the library's stop may find nothing to stop: either answer.
STOP_ANSWERED = ("stopPrint", OneOf(STOPPED[1], ack("stopPrint", 22, "stop fail", "false")[1]))
COMMITTED = ("commitJob", OK_COMMIT)
ENDED = ack("endJob", 0, "endJob ok!", 0)
MARK = request("enableConsoleAllLog", {"isEnable": 0})  # needs nothing of the printer
MARKED = ack("enableConsoleAllLogApi", 0, "Close", 0)


def copy(n, page):
    """The notice of the n-th copy of the job's page-th page."""
    return {"errorCode": 0, "info": "", "onPrintEPCCodeCompleted": "", "onPrintPageCompleted": n,
            "onPrintPageLengthCompleted": "", "printQuantity": page}


class Page:
    """A page that a "commitJob" sends: its number in its job, the copy the client waits for before
    its next request, and the copies reported: 1..printed, or (a page stopped short) 1..k with
    least <= k < below."""

    def __init__(self, number, wait, printed=None, least=None, below=None):
        self.number, self.wait, self.printed, self.least, self.below = number, wait, printed, least, below

    def judge(self, test, got):
        if self.printed is None:
            test.assertTrue(self.least <= len(got) < self.below, got)
        count = len(got) if self.printed is None else self.printed
        test.assertEqual(got, [copy(n, self.number) for n in range(1, count + 1)])


# What the client does once a request is sent:
WAIT = "wait"      # waits for the request's replies
LATER = "later"    # goes on at once; an "await" step waits for the replies later
SILENT = "silent"  # goes on at once; no reply ever comes
MARKER = "marker"  # waits for the replies, which come with none of the silences' before them

# Rows of four: the request (or a function of the test giving it), its replies in order as
# (apiName, resultAck), what the client does next, the Page of a "commitJob". Rows of two: a step
# of the test's own between requests (a name of SingleClientScript.STEPS, its argument).
SCRIPT = [
    # No printer yet.
    (request("getPrinterSn"), [("getPrinterSn", NOT_SELECTED)], WAIT, None),
    (request("setPrintDensity", {"nDensity": 3}), [("setPrintDensity", NOT_SELECTED)], WAIT, None),
    (request("getAllPrinters"), [ack("getAllPrinters", 23, "no device", "false")], WAIT, None),
    ("plug in the printer", None),
    # Selection and reads; the texts are the simulator's.
    (request("getAllPrinters"), [ack("getAllPrinters", 0, '{"%s":"%d"}' % (PRINTER, COM), "true")], WAIT, None),
    (request("selectPrinter", {"printerName": PRINTER, "port": COM}),
     [("selectPrinter", {"callback": {"name": "onConnectSuccess", "printerName": PRINTER}, "errorCode": 0,
                         "info": "select printer ok!", "result": True})], WAIT, None),
    (request("getConnectPrinter"),
     [ack("getConnectPrinter", 0, '{"name":"%s","port":%d}\n' % (PRINTER, COM), "true")], WAIT, None),
    (request("getPrinterSn"), [ack("getPrinterSn", 0, "get sn success!", "123456789a")], WAIT, None),
    (request("getPrinterSoftwareVersion"),
     [ack("getPrinterSoftwareVersion", 0, "get software version success!", "4.01")], WAIT, None),
    (request("getDensityScope"),
     [ack("getDensityScope", 0, '{\n\t"densityMax" : 5,\n\t"densityMin" : 1\n}\n', True)], WAIT, None),
    # Settings.
    (request("setPrintDensity", {"nDensity": 3}), [ack("setPrintDensity", 0, "set density ok!", 0)], WAIT, None),
    (request("getPrintDensity"), [ack("getPrintDensity", 0, 3, 3)], WAIT, None),
    (request("setPrintSpeed", {"nSpeed": 2}), [ack("setPrintSpeed", -3, "no support!", -1)], WAIT, None),
    (request("setPrintLabelType", {"nType": 2}), [ack("setPrintLabelType", 0, "set print lable ok!", 0)], WAIT, None),
    (request("setPrintDensity", {"nDensity": 9}),
     [ack("setPrintDensity", -3, "error setPrintDensity scope(1~5)!!", -1)], WAIT, None),
    # A job of two pages; a pause while the print worker waits for the first page is refused.
    (start_job(3), [NO_DENSITY, STARTED], WAIT, None),
    (request("pausePrint"), [ack("pausePrint", 9, "print is busy,pause fail!", -1)], WAIT, None),
    (page_request(picture(1), 2), [COMMITTED], WAIT, Page(1, wait=2, printed=2)),
    (page_request(picture(2), 1), [COMMITTED], WAIT, Page(2, wait=1, printed=1)),
    (request("endJob"), [ENDED], WAIT, None),
    ("printed", 3),
    # Its own pause and resume of a page of many copies: every copy prints, once.
    (start_job(COPIES), [NO_DENSITY, STARTED], WAIT, None),
    (page_request(picture(1), COPIES), [COMMITTED], WAIT, Page(1, wait=2, printed=COPIES)),
    (request("pausePrint"), [PAUSED], WAIT, None),
    (request("getPrintDensity"), [ack("getPrintDensity", 0, 3, 3)], WAIT, None),
    (request("resumePrint"), [NO_DENSITY, RESUMED], WAIT, None),
    # Sent once the resume is answered: the printer is free for it again.
    (request("getPrintDensity"), [ack("getPrintDensity", 0, 3, 3)], WAIT, None),
    ("page printed", COPIES),
    (request("endJob"), [ENDED], WAIT, None),
    ("printed", 3 + COPIES),
    # Its own pause while the print worker waits for a page, and the page sent just after it: the
    # page goes beside the pause, which holds it; the resume prints the rest, every copy once.
    (start_job(HELD), [NO_DENSITY, STARTED], WAIT, None),
    ("sleep", 1.0),  # the worker has long left the last job's page
    (request("pausePrint"), [PAUSED], LATER, None),
    ("sleep", 0.3),
    (page_request(picture(1), HELD), [COMMITTED], WAIT, Page(1, wait=0, printed=HELD)),
    ("await", "pausePrint"),
    ("answered in order", ("commitJob", "pausePrint")),
    ("page held", HELD),
    (request("resumePrint"), [NO_DENSITY, RESUMED], WAIT, None),
    ("page printed", HELD),
    ("printed", 3 + COPIES + HELD),
    # Its own stop sent while its pause still waits for a page (the worker has long left the
    # last one): answered first; the pause is refused after its three looks; the stop ends the
    # job.
    ("sleep", 1.0),
    (request("pausePrint"), [PAUSE_REFUSED], LATER, None),
    ("sleep", 0.3),
    (request("stopPrint"), [STOP_ANSWERED], LATER, None),
    ("await", "stopPrint"),
    ("await", "pausePrint"),
    ("answered in order", ("stopPrint", "pausePrint")),
    # Its own stop of a printing page: the stop ends the job.
    (start_job(COPIES), [NO_DENSITY, STARTED], WAIT, None),
    (page_request(picture(1), COPIES), [COMMITTED], WAIT, Page(1, wait=2, least=2, below=COPIES)),
    (request("stopPrint"), [STOPPED], WAIT, None),
    ("printed short", None),
    # An update within a job, and what the client sends while it runs; the job's page after it.
    (request("cancleUpdateFirmware"), [], SILENT, None),  # no update runs yet
    (start_job(1), [NO_DENSITY, STARTED], WAIT, None),
    (lambda test: update_request(test, "fw.bin", 255 * UPDATE_BLOCKS), [("updateFirmware", UPDATED)], LATER, None),
    (page_request(picture(3), 1), [], SILENT, Page(1, wait=0, printed=0)),
    (request("getPrinterSn"), [], SILENT, None),
    (MARK, [MARKED], MARKER, None),
    ("await", "updateFirmware"),
    (page_request(picture(4), 1), [COMMITTED], WAIT, Page(1, wait=1, printed=1)),
    ("printed one more", None),
    # The printer came back from its update under its model's name alone.
    (request("getConnectPrinter"), [ack("getConnectPrinter", 0, '{"name":"K40","port":%d}\n' % COM, "true")],
     WAIT, None),
    # A setting the printer answers late, and a read sent while it still runs.
    ("density answered late", None),
    (request("setPrintDensity", {"nDensity": 2}), [ack("setPrintDensity", 0, "set density ok!", 0)], LATER, None),
    (request("getPrintDensity"), [], SILENT, None),
    (MARK, [MARKED], MARKER, None),
    ("await", "setPrintDensity"),
    (request("getPrintDensity"), [ack("getPrintDensity", 0, 2, 2)], WAIT, None),
    # Its own resume, job end and pause during its own update, with no job open: answered as if
    # no update ran, the pause once its three looks found no page.
    (request("endJob"), [ENDED], WAIT, None),
    (lambda test: update_request(test, "fw2.bin", 255 * UPDATE_BLOCKS), [("updateFirmware", UPDATED)], LATER, None),
    (request("resumePrint"), [RESUMED], WAIT, None),
    (request("endJob"), [ENDED], WAIT, None),
    (request("pausePrint"), [PAUSE_REFUSED], WAIT, None),
    ("not answered yet", "updateFirmware"),
    ("await", "updateFirmware"),
]


class Heard:
    """Everything the client receives, in order: the replies (written compact) apart from the
    notices (written indented: status, page copies, update progress)."""

    def __init__(self, ws):
        self.ws = ws
        self.replies = []  # (apiName, resultAck)
        self.notices = []  # documents

    async def until(self, done, timeout=30.0):
        """Reads until done() holds; whether it came to hold in time."""
        end = time.time() + timeout
        while not done():
            text = await recv(self.ws, end - time.time(), notices=True)
            if text is None:
                return False
            doc = json.loads(text)
            if text.startswith("{\n"):
                self.notices.append(doc)
            else:
                self.replies.append((doc.get("apiName"), doc.get("resultAck")))
        return True

    def count(self, api, since=0):
        return sum(1 for a, _ in self.replies[since:] if a == api)

    def copies(self, since=0, until=None):
        return [d["resultAck"] for d in self.notices[since:until] if "onPrintPageCompleted" in d.get("resultAck", {})]

    def progress(self):
        return [d["resultAck"]["onUpdateFirmwareCompleted"] for d in self.notices
                if "onUpdateFirmwareCompleted" in d.get("resultAck", {})]


class SingleClientScript(JobPrinter):
    # The server's time at the real pace: a setting the printer answers late then runs for
    # seconds, well past the second after which the client's next request is let in beside it.
    SCALE = "1"
    COM = COM
    # The simulator's milliseconds, which pass ten times faster: 2 s, a second after the read is
    # let in, and well before the setting's five tries (near 4 s in all) run out.
    LATE = 20000

    def start_simulator(self):
        return None  # the script plugs the printer in once the client has been refused without one

    async def plug_in_the_printer(self, heard, _):
        self.sim = super().start_simulator()
        self.assertTrue(await heard.until(lambda: any(
            d.get("apiName") == "printStatus" and d["resultAck"].get("online") == "online" for d in heard.notices)),
            "the printer was not seen")

    async def settled_pages(self):
        """The pages the printer printed, once none has been added for a moment: the simulator
        writes each page out a little after printing it."""
        count, end = self.pages(), time.time() + 10
        while time.time() < end:
            await asyncio.sleep(0.3)
            if self.pages() == count:
                break
            count = self.pages()
        return count

    async def printed(self, heard, count):
        self.assertEqual(await self.settled_pages(), count)

    async def page_printed(self, heard, count):
        since = self.pages_from[-1][0]
        self.assertTrue(await heard.until(lambda: len(heard.copies(since)) >= count, 60), "the page did not end")

    async def printed_short(self, heard, _):
        self.short = await self.settled_pages()
        self.assertTrue(3 + COPIES + HELD < self.short < 3 + 2 * COPIES + HELD, self.short)

    async def printed_one_more(self, heard, _):
        self.assertEqual(await self.settled_pages(), self.short + 1)

    async def page_held(self, heard, copies):
        # Paused: no copy comes for a while, and fewer than the page's have come.
        since = self.pages_from[-1][0]
        before = len(heard.copies(since))
        await heard.until(lambda: False, 1.5)
        held = heard.copies(since)
        self.assertEqual(len(held), before, "copies came after the pause was answered")
        self.assertLess(len(held), copies, "the page was not held: it printed whole before the pause")

    async def sleep(self, heard, seconds):
        await asyncio.sleep(seconds)

    async def answered_in_order(self, heard, apis):
        at = [max(i for i, (a, _) in enumerate(heard.replies) if a == api) for api in apis]
        self.assertEqual(at, sorted(at), "last replies of %s came in another order" % (apis,))

    async def not_answered_yet(self, heard, api):
        since, _ = self.pending[api]
        self.assertEqual(heard.count(api, since), 0, api + " was answered before the requests sent behind it")

    async def density_answered_late(self, heard, _):
        self.assertEqual(self.sim.control("fault late:21:1:%d" % self.LATE), "ok")

    async def wait_for(self, heard, api):
        since, replies = self.pending.pop(api)
        self.assertTrue(await heard.until(lambda: heard.count(api, since) >= len(replies), 60), "no reply to " + api)

    STEPS = {"plug in the printer": plug_in_the_printer, "printed": printed, "page printed": page_printed,
             "printed short": printed_short, "printed one more": printed_one_more,
             "density answered late": density_answered_late, "await": wait_for, "page held": page_held,
             "sleep": sleep, "answered in order": answered_in_order, "not answered yet": not_answered_yet}

    async def send(self, heard, text, replies, then):
        text = text(self) if callable(text) else text
        api = json.loads(text)["apiName"]
        since = len(heard.replies)
        await heard.ws.send(text)
        if then == SILENT:
            self.silent.append((api, since))
        elif then == LATER:
            self.pending[api] = (since, replies)
        else:
            apis = {a for a, _ in replies}
            self.assertTrue(await heard.until(lambda: all(
                heard.count(a, since) >= sum(1 for b, _ in replies if b == a) for a in apis)), "no reply to " + api)
        if then == MARKER:
            # Every silence since the last marker had its turn before this one: none was answered
            # meanwhile. (The replies counted in the end show that none was answered later.)
            for silent_api, sent in self.silent:
                self.assertEqual(heard.count(silent_api, sent), 0, silent_api + " was answered")
            self.silent.clear()

    def talk(self, coro):
        return asyncio.run(asyncio.wait_for(coro, 240))  # the script runs for over half a minute

    def test_a_single_clients_replies_are_those_it_has_always_been_given(self):
        self.silent, self.pending, self.pages_from, self.short = [], {}, [], None

        async def run():
            async with connect(self.server) as ws:
                heard = Heard(ws)
                for row in SCRIPT:
                    if len(row) == 2:
                        await self.STEPS[row[0]](self, heard, row[1])
                        continue
                    text, replies, then, page = row
                    if page:
                        self.pages_from.append((len(heard.notices), page))
                    await self.send(heard, text, replies, then)
                    if page and page.wait:
                        since = self.pages_from[-1][0]
                        self.assertTrue(await heard.until(lambda: len(heard.copies(since)) >= page.wait, 60),
                                        "the page's copies were not reported")
                # Whatever would still come of a request: a copy, a late reply.
                await heard.until(lambda: False, 1.0)
                return heard
        heard = self.talk(run())

        requests = [row for row in SCRIPT if len(row) == 4]
        self.assertEqual(len(requests), 52)
        # The replies of each apiName, in the order of the requests that bring them.
        for api in sorted({a for a, _ in heard.replies} | {a for row in requests for a, _ in row[1]}):
            self.assertEqual([r for a, r in heard.replies if a == api],
                             [r for row in requests for a, r in row[1] if a == api], api)
        # Each page's copy notices: those that came from its commit until the next page's.
        ends = [since for since, _ in self.pages_from[1:]] + [None]
        for i, ((since, page), until) in enumerate(zip(self.pages_from, ends)):
            with self.subTest(page=i):
                page.judge(self, heard.copies(since, until))
        # The updates' progress, block by block (the second one's may begin at 0).
        blocks = [i * 100 // UPDATE_BLOCKS for i in range(1, UPDATE_BLOCKS + 1)]
        progress = heard.progress()
        self.assertEqual(progress[:UPDATE_BLOCKS], blocks)
        self.assertEqual([p for p in progress[UPDATE_BLOCKS:] if p != 0], blocks)


if __name__ == "__main__":
    unittest.main(verbosity=2)
