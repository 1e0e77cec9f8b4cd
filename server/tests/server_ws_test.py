"""The running qvPrinter driven over loopback by an independent WebSocket client.

Each server runs on a free port with its own working, log and registry folders, and is stopped
with SIGINT (killed if it does not stop) whatever the test's outcome.
"""
import asyncio
import contextlib
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.request

import websockets

from ws_raw import RawClient

BIN = os.environ["QV_BIN_DIR"]
TESTS = os.environ["QV_TEST_DIR"]
LIMIT = 48 << 20  # the longest message: a 32 MiB picture as Base64 in its request


def refusal(api_name):
    return ('{"apiName":"%s","resultAck":{"errorCode":23,"info":"select printer connect first!",'
            '"result":false}}\n' % api_name)


def free_port():
    while True:
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s4:
            s4.bind(("127.0.0.1", 0))
            port = s4.getsockname()[1]
            try:
                with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as s6:
                    s6.bind(("::1", port))
                return port
            except OSError:
                continue


def end_process(proc, sig, timeout):
    """Asks a peer to end with sig, kills it when it has not ended within timeout seconds; its
    exit code."""
    if proc.poll() is None:
        proc.send_signal(sig)
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return proc.returncode


class Server:
    """One qvPrinter process; program_dir holds the program and the library it loads."""

    def __init__(self, program_dir=BIN, port_map=None, extra_env=None):
        self.root = tempfile.mkdtemp(prefix="qvserver_")
        self.cwd = os.path.join(self.root, "bin")
        os.makedirs(self.cwd)
        shutil.copytree(os.path.join(BIN, "mount-origin"), os.path.join(self.cwd, "mount-origin"))
        self.registry_dir = os.path.join(self.root, "registry")
        self.port = free_port()
        # A port map of its own: no printer of the machine or of another test is seen.
        # Leak reports leave the exit code alone; close() judges them (see sanitizer_leaks).
        env = dict(os.environ, QV_PORT=str(self.port), QV_REGISTRY_DIR=self.registry_dir,
                   QV_PORT_MAP=port_map or os.path.join(self.root, "ports"),
                   LSAN_OPTIONS=(os.environ.get("LSAN_OPTIONS", "") + ":exitcode=0").lstrip(":"),
                   **(extra_env or {}))
        self.out_path = os.path.join(self.root, "stdout")
        with open(self.out_path, "wb") as out, open(os.path.join(self.root, "stderr"), "wb") as err:
            self.proc = subprocess.Popen([os.path.join(program_dir, "qvPrinter")], cwd=self.cwd, env=env,
                                         stdout=out, stderr=err)

    def wait_listening(self, timeout=20):
        """The server once it takes connections; one that does not is stopped (callers write
        `Server(...).wait_listening()` and never get to close it) and fails the test."""
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                break
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return self
            except OSError:
                time.sleep(0.05)
        why = "server ended early" if self.proc.poll() is not None else "server not listening"
        self.stop()
        out = self.stdout()
        shutil.rmtree(self.root, ignore_errors=True)
        raise AssertionError(why + ": " + out[-3000:])

    def stop(self, timeout=20):
        return end_process(self.proc, signal.SIGINT, timeout)

    def close(self):
        """Stops the server; a sanitizer report or any other unclean end fails the test."""
        code = self.stop()
        try:
            with open(os.path.join(self.root, "stderr"), errors="replace") as f:
                err = f.read()
        except FileNotFoundError:  # a server that never listened: its failure is told already
            return
        shutil.rmtree(self.root, ignore_errors=True)
        if code != 0:
            raise AssertionError("server ended with %s:\n%s" % (code, err[-3000:]))
        leaks = sanitizer_leaks(err)
        if leaks:
            raise AssertionError("the server leaked:\n" + "\n\n".join(leaks)[-3000:])

    def stdout(self):
        return read_text(self.out_path)

    def stderr(self):
        return read_text(os.path.join(self.root, "stderr"))

    def registry(self, name):
        try:
            with open(os.path.join(self.registry_dir, "registry"), encoding="utf-8") as f:
                for line in f:
                    fields = line.rstrip("\n").split("\t")
                    if len(fields) == 4 and fields[1] == name:
                        return fields[3]
        except FileNotFoundError:
            pass
        return None

    def wait_registry(self, name, value, timeout=10):
        end = time.time() + timeout
        while time.time() < end and self.registry(name) != value:
            time.sleep(0.02)
        return self.registry(name)

    def url(self, host="127.0.0.1"):
        return "ws://%s:%d/" % ("[%s]" % host if ":" in host else host, self.port)


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except FileNotFoundError:
        return ""


def thread_reports(err):
    """The ThreadSanitizer reports of a server's standard error."""
    return [block.strip() for block in err.split("==================\n") if "WARNING: ThreadSanitizer" in block]


def sanitizer_leaks(err):
    """The LeakSanitizer reports of a server's standard error, less those allocated from a library
    no longer mapped at exit: the printer library is unloaded at shut-down and takes the graphics
    libraries it loaded with it (their process-long caches show up without any frame we could
    name or suppress). A leak with any frame of our own is kept."""
    kept = []
    for block in err.split("\n\n"):
        if not block.lstrip().startswith(("Direct leak", "Indirect leak")):
            continue
        frames = [line for line in block.splitlines()[1:] if line.strip().startswith("#")]
        if all("interceptor" in f or "(<unknown module>)" in f for f in frames):
            continue
        kept.append(block.strip())
    return kept


def proc_status(pid, field):
    """A size from /proc/<pid>/status in MiB."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def server_libraries():
    """The shared libraries the server under test loads, as ldd lists them."""
    return subprocess.run(["ldd", os.path.join(BIN, "qvPrinter")], capture_output=True, text=True).stdout


def sanitized_server():
    """Whether the server under test is built with AddressSanitizer (whose allocator keeps freed
    memory in quarantine) or ThreadSanitizer (whose shadow memory grows with every byte touched):
    sizes say nothing there."""
    out = server_libraries()
    return "libasan" in out or "libtsan" in out


def thread_sanitized_server():
    """Whether the server under test is built with ThreadSanitizer."""
    return "libtsan" in server_libraries()


def is_heartbeat_notice(text):
    """The heartbeat's own notices ("printStatus" and the status callbacks), which come unasked."""
    return isinstance(text, str) and ('"apiName" : "printStatus"' in text or '"callback" :' in text)


async def recv(ws, timeout=5.0, notices=False):
    """The next message; heartbeat notices are passed over unless asked for."""
    end = time.time() + timeout
    while True:
        try:
            text = await asyncio.wait_for(ws.recv(), max(0.0, end - time.time()))
        except asyncio.TimeoutError:
            return None
        if notices or not is_heartbeat_notice(text):
            return text


def connect(server, protocol="ws", host="127.0.0.1"):
    return websockets.connect(server.url(host), subprotocols=[protocol], max_size=None, ping_interval=None)


def server_log(server):
    """The text of the server's own log files (its INFO log holds every line)."""
    text = ""
    folder = os.path.join(server.root, "log")
    for name in os.listdir(folder):
        if ".log.INFO." in name:
            with open(os.path.join(folder, name), errors="replace") as f:
                text += f.read()
    return text


class RunningServer(unittest.TestCase):
    """Requests and protocols on one shared server."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server().wait_listening()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def talk(self, coro):
        return asyncio.run(coro)

    def test_listens_on_loopback_only(self):
        out = subprocess.run(["ss", "-ltnH", "sport = :%d" % self.server.port], capture_output=True, text=True,
                             check=True).stdout
        local = sorted(line.split()[3] for line in out.splitlines() if line.strip())
        self.assertEqual(local, ["127.0.0.1:%d" % self.server.port, "[::1]:%d" % self.server.port])

    def test_fragmented_request_is_answered_once_with_exact_bytes(self):
        async def run():
            async with connect(self.server) as ws:
                await ws.send(['{"apiName":', '"getPrinterSn",', '"parameter":{}}'])
                first = await recv(ws)
                extra = await recv(ws, 0.5)
                return first, extra
        first, extra = self.talk(run())
        self.assertEqual(first, refusal("getPrinterSn"))
        self.assertIsNone(extra)

    def test_a_client_naming_no_protocol_is_served_as_ws(self):
        async def run():
            async with websockets.connect(self.server.url(), ping_interval=None) as ws:
                await ws.send('{"apiName":"getPrinterSn"}')
                return await recv(ws)
        self.assertEqual(self.talk(run()), refusal("getPrinterSn"))

    def test_requests_before_selection(self):
        cases = [
            ('{"apiName":"getPrintSpeed","parameter":{}}', refusal("getPrintSpeed")),
            ('{"apiName":"noSuchRequest"}', refusal("noSuchRequest")),
            ('{"apiName":"getAllPrintersX"}', refusal("getAllPrintersX")),
            ('{"parameter":{}}', refusal("")),
            ('{"apiName":"getAllPrinters","parameter":{}}',
             '{"apiName":"getAllPrinters","resultAck":{"errorCode":23,"info":"no device","result":"false"}}\n'),
            ('{"apiName":"selectPrinter","parameter":{"printerName":"K6T_12345678","port":3}}',
             '{"apiName":"selectPrinter","resultAck":{"callback":{"name":"onDisConnect",'
             '"printerName":"K6T_12345678"},"errorCode":23,"info":"g_printer is NULL!","result":false}}\n'),
        ]

        async def run():
            got = []
            async with connect(self.server, host="::1") as ws:
                for text, _ in cases:
                    await ws.send(text)
                    got.append(await recv(ws))
            return got
        self.assertEqual(self.talk(run()), [reply for _, reply in cases])

    def test_malformed_messages_leave_the_connection_usable(self):
        async def run():
            got = []
            async with connect(self.server) as ws:
                for bad in ['{"apiName":', "not json", '{"apiName":{"a":1}}']:
                    await ws.send(bad)
                got.append(await recv(ws))  # only the last one is answered
                await ws.send('{"apiName":"getPower"}')
                got.append(await recv(ws))
            return got
        got = self.talk(run())
        self.assertEqual(got[0], '{"apiName":"","resultAck":{"errorCode":-1,"info":"apiName must be a text!",'
                                 '"result":false}}\n')
        self.assertEqual(got[1], refusal("getPower"))
        self.assertIn("parse json error\uff01", self.server.stdout())

    def test_lws_minimal_broadcasts_to_its_own_clients_only(self):
        async def run():
            async with connect(self.server, "lws-minimal") as a, \
                    connect(self.server, "lws-minimal", host="::1") as b, \
                    connect(self.server) as ws:
                await asyncio.sleep(0.2)
                await a.send("hello")
                return await recv(a), await recv(b), await recv(ws, 0.5)
        self.assertEqual(self.talk(run()), ("hello", "hello", None))

    def test_http_mount_serves_the_test_page(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/" % self.server.port, timeout=5) as r:
            body = r.read().decode()
        with open(os.path.join(BIN, "mount-origin", "index.html")) as f:
            self.assertEqual(body, f.read())


class LargeMessages(unittest.TestCase):
    """Messages at the size limit, on a server of their own whose memory is measured. A bare
    client: a library client masks 48 MiB in Python, byte by byte."""

    def setUp(self):
        self.server = Server().wait_listening()

    def tearDown(self):
        self.server.close()

    @staticmethod
    def answer(client, timeout):
        """The next reply; heartbeat notices are passed over."""
        end = time.time() + timeout
        while time.time() < end:
            text = client.recv(end - time.time())
            if not is_heartbeat_notice(text):
                return text
        return None

    def test_a_message_at_the_limit_is_served_and_one_past_it_refused(self):
        head = '{"apiName":"getPrinterType","pad":"'
        at_limit = head + "p" * (LIMIT - len(head) - 2) + '"}'
        too_large = ('{"apiName":"","resultAck":{"errorCode":-1,'
                     '"info":"message larger than %d bytes refused!","result":-1}}\n' % LIMIT)
        pid = self.server.proc.pid
        # Under a zero key: masking 48 MiB in Python takes the client tens of seconds on a busy
        # machine, silent seconds to a server that hangs up on a client silent for 20.
        frames = [RawClient.frame(text, mask=bytes(4)) for text in (at_limit, "x" * (LIMIT + 1))]
        client = RawClient(self.server.port)
        try:
            client.send('{"apiName":"getPower"}')
            self.assertEqual(self.answer(client, 10), refusal("getPower"))
            idle = proc_status(pid, "VmRSS")
            start = time.time()
            client.sock.sendall(frames[0])
            served = self.answer(client, 120)
            took = time.time() - start
            peak = proc_status(pid, "VmHWM")
            client.sock.sendall(frames[1])
            refused = self.answer(client, 120)
            client.send('{"apiName":"getPower"}')
            after = self.answer(client, 10)
        finally:
            client.close()
        # Parsed whole: answered with its own name.
        self.assertEqual(served, refusal("getPrinterType"))
        self.assertEqual(refused, too_large)
        self.assertEqual(after, refusal("getPower"))
        if not sanitized_server():
            # Far from the minutes of a text copied again as it grows; the message held a few
            # times over at most (received, parsed), never per fragment.
            self.assertLess(took, 20.0)
            self.assertLess(peak - idle, 3 * LIMIT / float(1 << 20), (idle, peak))

    def test_a_message_arriving_for_longer_than_the_unanswered_ping_hang_up_is_served(self):
        # A client inside one frame cannot answer a ping until the frame has ended (a large
        # message from a slow or busy client): the data coming in shows the connection alive.
        # The server pings after 10 s without proof of life and hangs up after 20 s.
        hang_up_s = 20
        frame = RawClient.frame('{"apiName":"getPower","pad":"' + "p" * 20000 + '"}')
        client = RawClient(self.server.port)
        try:
            pieces = 2 * (hang_up_s + 2)  # a piece every half second, past the hang-up time
            size = len(frame) // pieces + 1
            for at in range(0, len(frame), size):
                client.sock.sendall(frame[at:at + size])
                time.sleep(0.5)
            served = self.answer(client, 10)
        finally:
            client.close()
        self.assertEqual(served, refusal("getPower"))


class Lifecycle(unittest.TestCase):
    """Start-up and shut-down, each on its own server."""

    def setUp(self):
        self.servers = []

    def tearDown(self):
        for s in self.servers:
            s.close()

    def start(self, program_dir=BIN):
        s = Server(program_dir)
        self.servers.append(s)
        return s

    def test_idle_counts_connected_clients(self):
        server = self.start().wait_listening()
        self.assertEqual(server.registry("Version"), "3.1.5-beta4")
        self.assertEqual(server.registry("Idle"), "0")

        async def run():
            async with connect(server) as first:
                async with connect(server, host="::1"):
                    both = server.wait_registry("Idle", "2")
                one = server.wait_registry("Idle", "1")
                # Another client's close changes nothing for this one: its reply comes to it,
                # and to nobody else.
                await first.send('{"apiName":"getPrinterSn"}')
                answered = await recv(first)
                async with connect(server) as third:
                    delivered = await recv(third, 0.5)
            return both, one, answered, delivered
        both, one, answered, delivered = asyncio.run(run())
        self.assertEqual((both, one), ("2", "1"))
        self.assertEqual(answered, refusal("getPrinterSn"))
        self.assertIsNone(delivered)
        self.assertEqual(server.wait_registry("Idle", "0"), "0")
        self.assertEqual(server.stdout().count("Client connect!\n"), 3)

    def test_sigint_shuts_down_in_order_and_the_server_log_outlives_the_library_log(self):
        server = self.start().wait_listening()

        async def run():
            async with connect(server) as ws:
                await ws.send('{"apiName":"getPrinterSn"}')
                return await recv(ws)
        self.assertEqual(asyncio.run(run()), refusal("getPrinterSn"))
        self.assertEqual(server.stop(), 0)
        text = server_log(server)
        self.assertIn("unInitLog()", text)
        self.assertGreater(text.find("[INFO]:qvPrinter stopped"), text.rfind("unInitLog()"))
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", server.port), timeout=1).close()

    def binding_failure(self, library):
        folder = tempfile.mkdtemp(prefix="qvbind_")
        try:
            shutil.copy(os.path.join(BIN, "qvPrinter"), folder)
            if library:
                shutil.copy(os.path.join(TESTS, library), os.path.join(folder, "libqvPrinterSdk.so"))
            server = self.start(folder)
            server.proc.wait(20)
            return server.proc.returncode, server.stdout()
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_library_missing_one_export_ends_start_up(self):
        code, out = self.binding_failure("libqvStandinNocommitJobEx.so")
        self.assertEqual(code, 0)
        self.assertIn("get commitJobEx API error!\n", out)
        self.assertNotIn("API error!", out.replace("get commitJobEx API error!\n", ""))

    def test_a_missing_library_ends_start_up(self):
        code, out = self.binding_failure(None)
        self.assertEqual(code, 0)
        self.assertIn("init qvPrinterSdk.dll error:", out)

    def test_a_start_up_ended_by_the_binding_leaves_no_thread_at_work(self):
        # main returns, and the process's end takes the log down, only once no thread of the
        # server can write to it any more: a thread-sanitized server reports one that still can.
        for library in (None, "libqvStandinNocommitJobEx.so"):
            with self.subTest(library=library):
                code, _ = self.binding_failure(library)
                self.assertEqual((code, thread_reports(self.servers[-1].stderr())), (0, []))


class Simulator:
    """A qvPrinterSim process registered as COM<com> in the port map."""

    def __init__(self, port_map, com, model, extra=()):
        self.proc = subprocess.Popen([os.path.join(BIN, "qvPrinterSim"), "--com", str(com), "--model", model,
                                      "--port-map", port_map, *extra], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=dict(os.environ, QV_TIME_SCALE="0.1"))
        line = self.proc.stdout.readline().decode()
        if not line.startswith("COM%d %s on " % (com, model)):
            self.stop()
            raise AssertionError("simulator did not start: " + line)

    def control(self, line):
        """Sends one control line ("set capStatus 1") and returns the simulator's answer."""
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()
        while True:
            answer = self.proc.stdout.readline().decode()
            if not answer or answer.startswith(("ok", "error")):
                return answer.strip()

    def frames(self, command):
        """How many frames of the command (a hex text, "dc") the printer has taken in so far."""
        answer = self.control("frames " + command)
        if not answer.startswith("ok "):
            raise AssertionError(answer)
        return int(answer[3:])

    def stop(self):
        if self.proc.stdin:
            self.proc.stdin.close()
        end_process(self.proc, signal.SIGINT, 10)
        self.proc.stdout.close()


async def reply_to(ws, api_name, timeout=10.0):
    """The next message with this apiName; notifications in between are passed over."""
    end = time.time() + timeout
    while time.time() < end:
        text = await recv(ws, end - time.time())
        if text is None:
            break
        if text.startswith('{"apiName":"%s"' % api_name):
            return text
    return None


def request(api_name, parameter=None):
    return json.dumps({"apiName": api_name, "parameter": parameter or {}}, separators=(",", ":"))


async def ask(ws, message, timeout=10.0):
    """Sends one request (its text, or a document sent as JSON) and returns the resultAck of its
    reply, or None when none came."""
    text = message if isinstance(message, str) else json.dumps(message)
    api_name = json.loads(text)["apiName"]
    await ws.send(text)
    answer = await reply_to(ws, api_name, timeout)
    return json.loads(answer)["resultAck"] if answer else None


async def gather(ws, count, keep, timeout=10.0):
    """keep(text) of the next messages, heartbeat notices included, until `count` of them are not
    None or the time is up."""
    got = []
    end = time.time() + timeout
    while len(got) < count and time.time() < end:
        text = await recv(ws, end - time.time(), notices=True)
        if text is None:
            break
        kept = keep(text)
        if kept is not None:
            got.append(kept)
    return got


async def heartbeat_notices(ws, count, timeout=10.0):
    """The next `count` heartbeat notices (the server indents them; replies are compact), parsed;
    replies in between are passed over."""
    return await gather(ws, count, lambda text: json.loads(text) if text.startswith("{\n") else None, timeout)


def status_of(doc):
    """(callback, status report) of a heartbeat status notice (parsed), else None."""
    ack = doc.get("resultAck", {})
    callback = ack.get("callback") if isinstance(ack, dict) else None
    if doc.get("apiName") != "getPrinterHighLevelInfo" or not isinstance(callback, dict):
        return None
    return callback, ack.get("info")


def value_of(callback):
    return next(v for k, v in callback.items() if k != "name")


def known(values):
    """The status values a client knows: -1 is the heartbeat's value for a status the report does
    not carry, and where every status starts, so a -1 tells the client nothing."""
    return {k: v for k, v in values.items() if v != -1}


# The heartbeat's status callbacks (parsed), as StatusSteps compares them.
def cover(value):
    return {"name": "onCoverStatusChange", "coverStatus": value}


def power(value):
    return {"name": "onElectricityChange", "powerLever": value}


def paper(value):
    return {"name": "onPaperStatusChange", "paperStatus": value}


def rfid(value):
    return {"name": "onConsumablesRfidReadStatusChange", "consumableRfidReadStatus": value}


class StatusStep:
    """One step's heartbeat notices (parsed) and what a quiet machine brings for it."""

    def __init__(self, expected, report=None, callbacks=True):
        self.expected, self.report, self.callbacks = expected, report, callbacks
        self.got = []

    def judge(self, test, label):
        """Exactly the expected notices (their callbacks in callback steps), in their order; the
        report, when given, is the one every status notice carries. A status read that fails
        brings the library's fallback values, then the printer's own again: a test expects those
        notices only in a step where it made the printer miss the read, and names them there."""
        got = [d["resultAck"]["callback"] if self.callbacks else d for d in self.got]
        test.assertEqual(got, self.expected, label)
        if self.report is not None:
            reports = [status_of(d)[1] for d in self.got if status_of(d)]
            test.assertEqual(reports, [self.report] * len(reports), label)


class StatusSteps:
    """The heartbeat notices one client gets, step by step: a printer state is set, then its
    notices are awaited. A step ends once as many notices as expected have come and the client
    knows the values they end with (every timing gives that); a step that expects nothing listens
    for its whole time. callbacks: the steps expect the notices' callbacks (the list notices are
    passed over), else the whole notices."""

    # How much longer a step that expects nothing listens when notices came late in its time
    # and left the client's values changed: the values that come back after them belong to it.
    SETTLE_S = 10.0

    def __init__(self, ws, backlog=(), callbacks=True):
        self.ws, self.callbacks = ws, callbacks
        self.values = {}  # callback name -> the value last announced
        self.waiting = [json.loads(t) for t in backlog if self.kept(t)]

    def kept(self, text):
        return is_heartbeat_notice(text) and (not self.callbacks or '"callback" :' in text)

    async def next(self, expected, timeout=30.0, report=None):
        """expected: the notices (parsed) or status callbacks a quiet machine brings, in their
        order; report: the printer's status report the step's notices carry, when checked."""
        target = dict(self.values)
        for e in expected:
            callback = e if "name" in e else (status_of(e) or (None,))[0]
            if callback:
                target[callback["name"]] = value_of(callback)
        step = StatusStep(expected, report, self.callbacks)
        end = time.time() + timeout
        last = end if expected else end + self.SETTLE_S

        def settled():
            return len(step.got) >= len(expected) and known(self.values) == known(target)
        while True:
            now = time.time()
            if (settled() and (expected or now >= end)) or now >= last:
                break
            if self.waiting:
                doc = self.waiting.pop(0)
            else:
                text = await recv(self.ws, (end if now < end else last) - now, notices=True)
                if text is None or not self.kept(text):
                    continue
                doc = json.loads(text)
            step.got.append(doc)
            if status_of(doc):
                self.values[status_of(doc)[0]["name"]] = value_of(status_of(doc)[0])
        return step


def image(size, seed=7):
    """Bytes that differ per seed: an update file."""
    out = bytearray()
    x = seed
    for _ in range(size):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


async def update_with_progress(ws, parameter, api="updateFirmware", timeout=60.0):
    """Sends an update and collects its progress until its reply and the 100 have come, the reply
    refused it, or the time is up; returns (the reply's text, progress values). Replies and
    progress of both updates are named "updateFirmware"."""
    await ws.send(request(api, parameter))
    progress, answer = [], None
    end = time.time() + timeout

    def waiting():
        return answer is None or (100 not in progress and json.loads(answer)["resultAck"]["result"] == 0)
    while time.time() < end and waiting():
        text = await recv(ws, end - time.time())
        if text is None:
            break
        doc = json.loads(text)
        if doc.get("apiName") != "updateFirmware":
            continue
        if "onUpdateFirmwareCompleted" in doc["resultAck"]:
            progress.append(doc["resultAck"]["onUpdateFirmwareCompleted"])
        else:
            answer = text
    return answer, progress


async def progress_shown(ws, timeout=30.0):
    """Whether an update's progress came (the transfer is running then); other texts are passed over."""
    end = time.time() + timeout
    while time.time() < end:
        text = await recv(ws, end - time.time())
        if text is None:
            return False
        if "onUpdateFirmwareCompleted" in text:
            return True
    return False


def stop_peers(sims, server, folder):
    """Stops the simulators and the server (None ones passed over), then removes the folder (if
    any); each step runs whatever the ones before it raised."""
    with contextlib.ExitStack() as steps:  # runs its callbacks last first
        if folder:
            steps.callback(shutil.rmtree, folder, ignore_errors=True)
        if server:
            steps.callback(server.close)
        for sim in reversed(sims):
            if sim:
                steps.callback(sim.stop)


class PrinterAndServer(unittest.TestCase):
    """One simulated printer (COM of MODEL, with sim_args) in a folder of its own and a server that
    sees only it, SCALE shortening the server's protocol waits. Both are stopped and the folder
    removed whatever the outcome, a failed start included. Runs no test of its own."""
    COM = 7
    MODEL = "K6T"
    SCALE = "0.1"
    sim_args = ()
    server_env = {}
    folder_prefix = "qvprinter_"

    def start_simulator(self):
        return Simulator(self.port_map, self.COM, self.MODEL, self.sim_args)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix=self.folder_prefix)
        self.port_map = os.path.join(self.folder, "ports")
        self.sim = self.server = None
        try:
            self.sim = self.start_simulator()
            self.server = Server(port_map=self.port_map,
                                 extra_env=dict(self.server_env, QV_TIME_SCALE=self.SCALE)).wait_listening()
        except BaseException:
            self.tearDown()
            raise

    def tearDown(self):
        stop_peers([self.sim], self.server, self.folder)

    def path(self, name, content=None):
        """A path in the test's folder; the file is written when content is given."""
        p = os.path.join(self.folder, name)
        if content is not None:
            with open(p, "wb") as f:
                f.write(content)
        return p

    def talk(self, coro):
        return asyncio.run(asyncio.wait_for(coro, 120))


def connected_reply(name, port):
    info = json.dumps({"name": name, "port": port}, separators=(",", ":")) + "\n" if name else ""
    return ('{"apiName":"getConnectPrinter","resultAck":{"errorCode":0,"info":%s,"result":"true"}}\n'
            % json.dumps(info))


def select_reply(name, ok, code=0, info="select printer ok!"):
    event = "onConnectSuccess" if ok else "onDisConnect"
    return ('{"apiName":"selectPrinter","resultAck":{"callback":{"name":"%s","printerName":"%s"},'
            '"errorCode":%d,"info":"%s","result":%s}}\n' % (event, name, code, info, "true" if ok else "false"))


class PrinterSelection(unittest.TestCase):
    """Listing, selecting, describing and closing simulated printers through the running server."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qvselect_")
        self.port_map = os.path.join(self.folder, "ports")
        self.sims = []
        self.server = None

    def tearDown(self):
        stop_peers(self.sims, self.server, self.folder)

    def start(self, printers, scale="0.1"):
        for com, model in printers:
            self.sims.append(Simulator(self.port_map, com, model))
        self.server = Server(port_map=self.port_map, extra_env={"QV_TIME_SCALE": scale}).wait_listening()

    def test_list_select_describe_and_close(self):
        self.start([(17, "K6T"), (18, "V9")])
        k6t, v9_sim = self.sims
        k6t_listed, v9_listed = {"K6T_12345678": "17"}, {"V9_12345678": "18"}
        both = dict(k6t_listed, **v9_listed)

        def list_reply(printers):
            return ('{"apiName":"getAllPrinters","resultAck":{"errorCode":0,"info":%s,"result":"true"}}\n'
                    % json.dumps(json.dumps(printers, separators=(",", ":"))))
        close = '{"apiName":"closePrinter","resultAck":{"callback":{"name":"onDisConnect","printerName":"V9_12345678"},%s}}\n'
        v9 = {"printerName": "V9_12345678", "port": 18}

        async def listed(ws, printers):
            """Once the heartbeat (every 200 ms at this time scale) has announced these printers."""
            def keep(text):
                ack = json.loads(text).get("resultAck", {}) if '"apiName" : "printStatus"' in text else {}
                return ack if ack.get("onlinePrinter") == printers else None
            self.assertEqual(len(await gather(ws, 1, keep, 30.0)), 1, "never listed: %s" % printers)

        async def unanswered(ws):
            # Both printers silent to the connection handshake: every listing, the heartbeat's
            # too, drops the first printer (it is connected again each time) and finds no printer
            # to select once the second is closed, so the second close has none to close.
            for sim in self.sims:
                self.assertEqual(sim.control("fault silence:C1:100000"), "ok")

        async def answering_again(ws):
            # The first printer back first: the heartbeat's listing selects it, then finds the
            # second one.
            for sim, printers in ((k6t, k6t_listed), (v9_sim, both)):
                self.assertEqual(sim.control("clear-faults"), "ok")
                await listed(ws, printers)

        # (request, parameter, reply) one after the other on one connection, or a step of the test
        steps = [
            # The connecting client has the first printer selected for it.
            ("getConnectPrinter", None, connected_reply("K6T_12345678", 17)),
            ("getAllPrinters", None, list_reply(both)),
            ("selectPrinter", v9, select_reply("V9_12345678", True)),
            ("getConnectPrinter", None, connected_reply("V9_12345678", 18)),
            unanswered,
            ("getAllPrinters", None, list_reply(v9_listed)),
            ("closePrinter", None, close % '"result":"true"'),
            ("closePrinter", None, close % '"errorCode":23,"result":"false"'),
            ("getConnectPrinter", None, connected_reply("", 0)),
            # Naming a printer needs a selected one; listing selects the first again.
            ("selectPrinter", v9, select_reply("V9_12345678", False, 23, "g_printer is NULL!")),
            answering_again,
            ("getAllPrinters", None, list_reply(both)),
            ("selectPrinter", {"printerName": "", "port": -1},
             select_reply("", True)),  # the event names the printer asked for: none
            ("getConnectPrinter", None, connected_reply("K6T_12345678", 17)),
        ]
        requests = [step for step in steps if isinstance(step, tuple)]

        async def run():
            got = []
            async with connect(self.server) as ws:
                for step in steps:
                    if not isinstance(step, tuple):
                        await step(ws)
                        continue
                    api_name, parameter, _ = step
                    await ws.send(request(api_name, parameter))
                    got.append(await reply_to(ws, api_name))
            return got
        got = asyncio.run(run())
        self.assertEqual(len(got), len(requests))
        for i, ((api_name, _, expected), reply) in enumerate(zip(requests, got)):
            self.assertEqual(reply, expected, "reply %d (%s)" % (i, api_name))

    def test_unplugging_the_selected_printer_moves_the_selection(self):
        # The listing connects the other printer again: a scale just below 1 gives each try of its
        # handshake the printer's own 50 ms (under 0.1 the port wait's floor of 20 ms), so that a
        # simulator a loaded machine holds up still answers one of them.
        self.start([(27, "K6T"), (28, "V9")], scale="0.99")

        async def run():
            got = []
            async with connect(self.server) as ws:
                await ws.send(request("selectPrinter", {"printerName": "V9_12345678", "port": 28}))
                got.append(await reply_to(ws, "selectPrinter"))
                self.sims.pop().stop()
                await ws.send(request("getAllPrinters"))
                got.append(await reply_to(ws, "getAllPrinters"))
                await ws.send(request("getConnectPrinter"))
                got.append(await reply_to(ws, "getConnectPrinter"))
            return got
        got = asyncio.run(run())
        self.assertEqual(got, [
            select_reply("V9_12345678", True),
            '{"apiName":"getAllPrinters","resultAck":{"errorCode":0,"info":"{\\"K6T_12345678\\":\\"27\\"}",'
            '"result":"true"}}\n',
            connected_reply("K6T_12345678", 27),
        ])


if __name__ == "__main__":
    unittest.main(verbosity=2)
