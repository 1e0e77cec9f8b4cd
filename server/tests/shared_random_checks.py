"""What the random several-client test (shared_random_ws_test.py) judges once its clients are
done: each connection's record (what it sent and heard, and when), and the checks read over the
records of every connection, the printed copies and what the test did to the printers. Each check
returns what it found and how many cases it judged."""
import asyncio
import json
import time

import websockets

from server_ws_test import recv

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
# Seconds after a request, and after the answers to what was sent ahead of it, from which a retried
# pause of another client that was at work at least AT_WORK seconds is answered after it: more than
# the pace of the request's own client (its next request waits for its previous up to 1 s, and
# comes 0.1 s after it at the earliest) and the retry at work when it came.
ORDER_MARGIN = 1.5
AT_WORK = 0.5
UPDATED = {"errorCode": 0, "info": "updateFirmwareApi ok!", "result": 0}

# Requests that are always answered, and those whose end of a job lets a waiting pause go silent.
ANSWERED = {"stopPrint", "resumePrint", "endJob", "selectPrinter", "closePrinter", "getAllPrinters",
            "getConnectPrinter", "pausePrint"}
# Requests of the others that may be ahead of a request in the printer's line, whose answers tell
# when they were over; the requests judged against later ones of another client (a start that gets
# no answer, dropped as its client's own overlap, is not judged).
AHEAD = ANSWERED | {"setPrintDensity", "getPrintDensity", "startJob"}
ORDERED = ANSWERED | {"startJob"}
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
                            "resumePrint", "endJob", "getAllPrinters", "getConnectPrinter"}
# Requests other than settings, reads and updates. Those wait in the printer's line for the printer
# itself: while another client's update runs they are passed over without a reply, and one just
# before may hold its client's next request back a while.
NOT_EXCHANGES = AT_ONCE_BESIDE_AN_UPDATE | {"commitJob", "getAllPrinters", "getConnectPrinter", "leave"}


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


class RandomChecks:
    """The checks, for the test class: self.faults (when the printer's fault was set under a page)
    and self.streams (the retried pauses: (client, [(sent, answered or None, refused)])) are its."""

    def unanswered(self, clients):
        """The always-answered requests of connections still open that got no reply within the
        bound: (connection, apiName, sent at); and how many it judged."""
        ends = [t for group in clients for c in group for a, t in c.sent if a in ENDS_A_JOB]
        missing, judged = [], 0
        for group in clients:
            for c in group:
                if not c.open:
                    continue
                for api in ANSWERED:
                    sent = [t for a, t in c.sent if a == api]
                    judged += len(sent)
                    got = c.replies(api)
                    # Replies come in the order the requests end; each request needs one of its own.
                    lacking = len(sent) - len([t for t in got if t <= sent[-1] + BOUND]) if sent else 0
                    if api == "pausePrint":
                        # A pause whose job ended while it waited is not answered.
                        lacking -= sum(1 for t in sent if any(t < e < t + BOUND for e in ends))
                    if lacking > 0:
                        missing.append((c.name, api, lacking))
                pages, count = self.unanswered_pages(c, clients, self.faults)
                missing += pages
                judged += count
        return missing, judged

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
    def unanswered_pages(cls, c, clients, faults):
        """The pages of a connection sent while its job surely took them (its start answered ok,
        and since that start was sent nothing anyone sent has ended, paused or held up the job,
        as far as the replies tell, nor has the printer's fault paused it; fewer than four pages
        waiting) that got no reply within the bound; and how many it judged."""
        silencing = [t for group in clients for other in group for api in SILENCES_A_PAGE
                     for t in (cls.acted(other, api) if api != "leave" else
                               [t for a, t in other.sent if a == "leave"])
                     if not (other is c and api == "startJob")] + faults
        starts = [t for a, t in c.sent if a == "startJob"]
        oks = [t for d, t in c.heard if d.get("apiName") == "startJob" and not d["_notice"] and
               d["resultAck"].get("info") == "startJob ok!"]
        pages = [t for a, t in c.sent if a == "commitJob"]
        replies = c.replies("commitJob")
        missing, count = [], 0
        for ok in oks:
            began = max((t for t in starts if t <= ok), default=None)
            later = [t for t in starts if t > began]
            # Pages go to the job of the last start sent before them. A request sent a little
            # before the start may still come after it: its client, just connected, was not
            # ready yet.
            until = min([t for t in silencing if t > began - NOT_READY] + later + [float("inf")])
            judged = [t for t in pages if ok <= t < until][:4]
            count += len(judged)
            for t in judged:
                if not any(t <= r <= t + BOUND for r in replies):
                    missing.append((c.name, "commitJob", round(t - began, 3)))
        return missing, count

    @staticmethod
    def pages_of_no_job(conns, printed, origin):
        """Pages sent while their client surely had no job that were taken ("commitJob ok!") or
        printed: a page belongs to its own client's job, never to another's. Judged: the pages
        sent with no job."""
        found, judged = [], 0
        for c in conns:
            free = [t for n, _, t in c.pages if not c.jobless(t)]  # those its job may have taken
            judged += len(c.pages) - len(free)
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
        return found, judged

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
        stopped or ended, and a paused one sends its pages after its resume. Judged: the jobs
        with a page printed."""
        found, judged = [], 0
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
                judged += 1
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
        return found, judged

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
        client run meanwhile. Judged: the pages short of their copies whose end is known."""
        found, judged = [], 0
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
                judged += 1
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
        return found, judged

    @staticmethod
    def updates(conns):
        """Each update sent: (client, sent, its progress times, its final answer (document, time)
        or None), the i-th final answer taken for the i-th update that began (one a client sends
        while its own update runs is passed over, unanswered)."""
        out = []
        for u in conns:
            sent = [t for a, t in u.sent if a == "updateFirmware"]
            docs = [(d, t) for d, t in u.heard if d.get("apiName") == "updateFirmware"]
            finals = [(d, t) for d, t in docs if "onUpdateFirmwareCompleted" not in ack(d)]
            for i, t in enumerate(sent):
                until = sent[i + 1] if i + 1 < len(sent) else float("inf")
                final = next(((d, r) for d, r in finals if r > t), None)
                progress = [r for d, r in docs if "onUpdateFirmwareCompleted" in ack(d) and t < r < until and
                            (final is None or r < final[1])]
                if progress and final:
                    finals.remove(final)
                out.append((u, t, progress, final if progress else None))
        return out

    @classmethod
    def late_refusals(cls, conns, origin):
        """Requests that need the printer (or nothing of it), sent while another client's update
        surely ran and went on running for the bound, that got no answer within the bound: they
        never wait for the updating client's requests."""
        found, judged = [], 0
        for u, _, progress, final in cls.updates(conns):
            if not progress or not final:
                continue  # not known to have begun, or not known to have run on
            done = final[1]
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
                    judged += 1
                    answers = [r for r in c.replies(api) if t <= r <= t + REFUSED_IN]
                    if not answers:
                        later = [r for r in c.replies(api) if r > t]
                        found.append("%s's %s sent %.2f s into %s's update (at %.2f s): %s"
                                     % (c.name, api, t - progress[0], u.name, t - origin,
                                        "answered after %.2f s" % (later[0] - t) if later else "not answered"))
        return found, judged

    @classmethod
    def late_at_an_update_start(cls, conns, origin):
        """Requests that need the printer (or nothing of it), sent by another client from an
        update's sending until its first progress (and a second after), that got no answer
        within the bound of being sent, or of that progress when they came before it: one that
        came before the update began waits only for the update's turn, never for the updating
        client's later requests."""
        found, judged = [], 0
        for u, sent, progress, _ in cls.updates(conns):
            if not progress:
                continue
            for c in conns:
                if c is u:
                    continue
                exchanges = [t for a, t in c.sent if a not in NOT_EXCHANGES]
                for api, t in c.sent:
                    if api not in AT_ONCE_BESIDE_AN_UPDATE or not sent <= t < progress[0] + 1.0:
                        continue
                    if c.closed is not None and c.closed < max(t, progress[0]) + REFUSED_IN:
                        continue
                    if any(t - REFUSED_IN <= e < t for e in exchanges):
                        continue
                    judged += 1
                    by = max(t, progress[0]) + REFUSED_IN
                    if not [r for r in c.replies(api) if t <= r <= by]:
                        later = [r for r in c.replies(api) if r > t]
                        found.append("%s's %s sent %.2f s after %s's update (at %.2f s), %.2f s before its progress: %s"
                                     % (c.name, api, t - sent, u.name, t - origin, progress[0] - t,
                                        "answered after %.2f s" % (later[0] - t) if later else "not answered"))
        return found, judged

    @classmethod
    def updates_not_done(cls, conns, origin):
        """Updates that began (their progress was told) of clients still there when they ended,
        not answered done: nothing of another client cuts an update short."""
        found, judged = [], 0
        for u, sent, progress, final in cls.updates(conns):
            if not progress or (u.closed is not None and (final is None or u.closed < final[1])):
                continue
            judged += 1
            if final is None or ack(final[0]) != UPDATED:
                found.append("%s's update sent at %.2f s, begun at %.2f s: %s"
                             % (u.name, sent - origin, progress[0] - origin,
                                "answered %s at %.2f s" % (ack(final[0]), final[1] - origin) if final
                                else "not answered"))
        return found, judged

    @staticmethod
    def finals(c, api):
        """The times of c's final replies to api (a start's report of a setting the printer does
        not support comes before its answer)."""
        return [t for d, t in c.heard if d.get("apiName") == api and not c.notice(d) and
                (api != "startJob" or ack(d).get("result") in (0, -1))]

    @classmethod
    def answer_of(cls, c, api, t):
        """When c's request of api sent at t was answered, where that answer is surely its own:
        every earlier one of that kind was answered before it was sent. (None, True) when it was
        not answered; (None, False) when unknown."""
        sent = [s for a, s in c.sent if a == api]
        replies = cls.finals(c, api)
        index = sent.index(t)
        if len([r for r in replies if r < t]) != index:
            return None, False
        return (replies[index], True) if index < len(replies) else (None, True)

    @classmethod
    def at_rest(cls, c, t):
        """Whether c's pace held its request sent at t back no longer than the margin: it waits
        for c's requests still under way, for at most a second after each began; those c sent in
        the three seconds before were all answered by then, and older ones (unanswered: passed
        over, a page of a paused job, a pause whose job ended) have begun long since."""
        for api in {a for a, s in c.sent if t - 3.0 <= s < t and a != "leave"}:
            sent = sorted(s for a, s in c.sent if a == api and s < t)
            answered = len([r for r in cls.finals(c, api) if r < t])
            if any(s >= t - 3.0 for s in sent[answered:]):
                return False
        return True

    def held_by_later(self, conns, origin):
        """Requests of the other clients, sent while the job's client retried its refused pause and
        while their own were all answered, that were answered after a retry sent ORDER_MARGIN or
        more after them (and after the answers to what the others had sent ahead of them) that
        was at work AT_WORK or more: no answer waits for later requests of another client. A
        retry at work when the request came, and what was ahead of it, may hold it."""
        found, judged = [], 0
        for s, stream in self.streams:
            retries = [(t, a) for t, a, refused in stream if refused and a is not None and a - t >= AT_WORK]
            if len(stream) < 2 or not retries:
                continue
            first, last = stream[0][0], stream[-1][0]
            for c in conns:
                if c is s:
                    continue
                for api, t in c.sent:
                    if api not in ORDERED or not first <= t <= last or not self.at_rest(c, t):
                        continue
                    answered, known = self.answer_of(c, api, t)
                    if not known or answered is None and api not in ANSWERED:
                        continue
                    # What the others sent before it and was answered after it came may be ahead.
                    ahead = [self.answer_of(o, a, u)[0] or t for o in conns if o is not s and o is not c
                             for a, u in o.sent if u < t and a in AHEAD]
                    base = max([t] + [r for r in ahead if r > t])
                    later = [(u, a) for u, a in retries if u >= base + ORDER_MARGIN]
                    if not later:
                        continue
                    judged += 1
                    u, a = min(later, key=lambda r: r[1])
                    if answered is None or answered > a:
                        found.append("%s's %s sent at %.2f s, answered %s; %s's retried pause sent %.2f s after it "
                                     "was answered %.2f s after it"
                                     % (c.name, api, t - origin, "at %.2f s" % (answered - origin) if answered
                                        else "never", s.name, u - t, a - t))
        return found, judged
