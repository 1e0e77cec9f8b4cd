"""A real browser against the running qvPrinter: Debian's chromium, headless, driven through its
DevTools protocol. A page of the server itself (http://localhost:PORT/) and a page of another
origin served by this test (http://127.0.0.2:PORT2/) both list printers and print a page; only
the first may read a file. Skipped, saying why, when no browser can start."""
import asyncio
import base64
import http.server
import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import websockets

from print_e2e_test import page_request, picture
from server_ws_test import Server, Simulator

BROWSERS = ("chromium", "chromium-browser", "google-chrome")

# Runs in the page: one WebSocket to the server, the requests one after another, every reply.
SCRIPT = """
(async () => {
  const ws = new WebSocket('ws://localhost:%(port)d/', 'ws');
  await new Promise((ok, bad) => { ws.onopen = ok; ws.onerror = () => bad(new Error('no connection')); });
  const docs = [];
  let wake = () => {};
  ws.onmessage = (e) => { try { docs.push(JSON.parse(e.data)); } catch (x) {} wake(); };
  const until = async (pred, ms) => {
    const end = Date.now() + ms;
    for (;;) {
      const i = docs.findIndex(pred);
      if (i >= 0) return docs.splice(i, 1)[0];
      if (Date.now() > end) return null;
      await new Promise((ok) => { wake = ok; setTimeout(ok, 100); });
    }
  };
  const ask = (req, pred) => { ws.send(JSON.stringify(req)); return until(pred, 30000); };
  const isReply = (api) => (d) => d.apiName === api && !('onPrintPageCompleted' in d.resultAck);
  const out = {origin: location.origin};
  out.list = await ask({apiName: 'getAllPrinters', parameter: {}}, isReply('getAllPrinters'));
  out.start = await ask({apiName: 'startJob', parameter: {count: 1, printDensity: 8, printLabelType: 1, printMode: 1}},
                        (d) => d.apiName === 'startJob' && (d.resultAck.result === 0 || d.resultAck.result === -1));
  out.commit = await ask(%(page)s, isReply('commitJob'));
  out.printed = await until((d) => d.apiName === 'commitJob' && d.resultAck.onPrintPageCompleted === 1, 30000);
  out.end = await ask({apiName: 'endJob', parameter: {}}, isReply('endJob'));
  out.read = await ask({apiName: 'readFileWithBase64', parameter: {filePath: %(path)s}}, isReply('readFileWithBase64'));
  ws.close();
  return JSON.stringify(out);
})()
"""


def free_port(address):
    with socket.socket() as s:
        s.bind((address, 0))
        return s.getsockname()[1]


class Browser:
    """A headless chromium with its DevTools endpoint; raises unittest.SkipTest when none starts."""

    def __init__(self, folder):
        program = next((p for p in map(shutil.which, BROWSERS) if p), None)
        if not program:
            raise unittest.SkipTest("no chromium installed (scripts/install-deps installs it for `make test`)")
        self.err_path = os.path.join(folder, "browser.log")
        args = [program, "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--user-data-dir=" + os.path.join(folder, "profile"), "--remote-debugging-port=0", "about:blank"]
        with open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=err)
        self.url = None
        end = time.time() + 60
        while time.time() < end and self.proc.poll() is None and not self.url:
            with open(self.err_path, errors="replace") as f:
                found = re.search(r"DevTools listening on (ws://\S+)", f.read())
            self.url = found.group(1) if found else None
            time.sleep(0.1)
        if not self.url:
            with open(self.err_path, errors="replace") as f:
                tail = f.read()[-1500:]
            self.stop()
            raise unittest.SkipTest("the browser did not start (%s): %s" % (program, tail))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    async def run_in_page(self, url, expression, timeout=120):
        """Opens url in a new tab, waits for it to load, evaluates expression (a promise) there."""
        async with websockets.connect(self.url, max_size=None, ping_interval=None) as cdp:
            ids = iter(range(1, 1 << 30))

            async def call(method, session=None, **params):
                message = {"id": next(ids), "method": method, "params": params}
                if session:
                    message["sessionId"] = session
                await cdp.send(json.dumps(message))
                while True:
                    reply = json.loads(await asyncio.wait_for(cdp.recv(), timeout))
                    if reply.get("id") == message["id"]:
                        if "error" in reply:
                            raise AssertionError("%s: %s" % (method, reply["error"]))
                        return reply["result"]

            target = (await call("Target.createTarget", url=url))["targetId"]
            session = (await call("Target.attachToTarget", targetId=target, flatten=True))["sessionId"]
            end = time.time() + timeout
            while time.time() < end:
                state = await call("Runtime.evaluate", session, expression="document.readyState + ' ' + location.href",
                                   returnByValue=True)
                if state["result"].get("value", "").startswith("complete " + url.rstrip("/")):
                    break
                await asyncio.sleep(0.1)
            result = await call("Runtime.evaluate", session, expression=expression, awaitPromise=True,
                                returnByValue=True)
            await call("Target.closeTarget", targetId=target)
            if "exceptionDetails" in result:
                raise AssertionError("in the page: %s" % result["exceptionDetails"])
            return json.loads(result["result"]["value"])


class ForeignSite:
    """A page of another origin: an empty document served from 127.0.0.2, which a browser treats
    as a site of its own."""

    def __init__(self):
        class Page(http.server.BaseHTTPRequestHandler):
            # A browser opens spare connections it may never use; none of them may hold the
            # server (and the test's end) until the browser gives up on it.
            timeout = 5

            def do_GET(self):
                body = b"<!DOCTYPE html><html><head><title>another site</title></head><body></body></html>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.2", free_port("127.0.0.2")), Page)
        self.httpd.daemon_threads = True
        self.url = "http://127.0.0.2:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class RealBrowser(unittest.TestCase):
    COM = 65

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qvbrowser_")
        self.stops = []
        try:
            self.browser = Browser(self.folder)
            self.stops.append(self.browser.stop)
            self.sim = Simulator(os.path.join(self.folder, "ports"), self.COM, "K6T")
            self.stops.append(self.sim.stop)
            self.server = Server(port_map=os.path.join(self.folder, "ports"),
                                 extra_env={"QV_TIME_SCALE": "0.25"}).wait_listening()
            self.stops.append(self.server.close)
            self.site = ForeignSite()
            self.stops.append(self.site.stop)
        except BaseException:
            self.tearDown()
            raise

    def tearDown(self):
        for stop in reversed(self.stops):
            stop()
        self.stops = []
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_own_page_and_a_foreign_page(self):
        secret = os.urandom(120)
        path = os.path.join(self.folder, "secret")
        with open(path, "wb") as f:
            f.write(secret)
        script = SCRIPT % {"port": self.server.port, "page": page_request(picture(1), 1), "path": json.dumps(path)}
        own_url = "http://localhost:%d/" % self.server.port

        async def run():
            return [await self.browser.run_in_page(url, script) for url in (own_url, self.site.url)]
        own, foreign = asyncio.run(run())
        for what, got in (("own page", own), ("foreign page", foreign)):
            with self.subTest(what):
                self.assertIn("K6T_12345678", got["list"]["resultAck"]["info"], got)
                self.assertEqual(got["start"]["resultAck"]["info"], "startJob ok!", got)
                self.assertEqual(got["commit"]["resultAck"]["info"], "commitJob ok!", got)
                self.assertIsNotNone(got["printed"], got)
                self.assertEqual(got["end"]["resultAck"]["info"], "endJob ok!", got)
        self.assertEqual(own["origin"], own_url.rstrip("/"))
        self.assertEqual(foreign["origin"], self.site.url.rstrip("/"))
        read = own["read"]["resultAck"]
        self.assertEqual((read["result"], read["errorCode"]), (True, 0), own["read"])
        self.assertEqual(base64.b64decode(read["info"]), secret)
        self.assertEqual(foreign["read"]["resultAck"],
                         {"errorCode": -4, "info": "origin not trusted for this request!", "result": False})


if __name__ == "__main__":
    unittest.main(verbosity=2)
