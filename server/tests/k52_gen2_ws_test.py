"""The K52 family on the second generation end to end: the running qvPrinter with the built
library, the simulator program answering as a K52U of protocol generation 2, and a WebSocket
client. Each page goes out once with its copy count and its EPC, the printer counts the copies
on its page counter and every copy reaches the client; a stop or a pause while copies are
counted ends them, a resume goes on; the printer's status changes reach the client.
"""
import unittest

import k52_ws_test as gen1
from k52_ws_test import EPCS, epc_page
from print_e2e_test import ack, notice_of, picture
from print_e2e_test import request as print_request
from server_ws_test import PrinterAndServer

GEN2 = ("--protocol", "2")


class K52SecondGenerationPrint(gen1.K52PrintBench):
    sim_args = GEN2

    def sim_lines(self, prefix):
        return [line.strip() for line in self.sim.log().splitlines() if line.startswith(prefix)]

    async def commit(self, client, rows, copies, epc):
        reply = await client.ask(epc_page(rows, copies, epc), "commitJob")
        self.assertEqual(ack(reply)["info"], "commitJob ok!", reply)

    async def first_copy_counted(self, client, copies):
        """A job of one page of `copies` copies, once the printer has counted the first."""
        await self.start_job(client, copies)
        since = len(client.texts)
        await self.commit(client, picture(1), copies, EPCS[0])
        self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (1, 1), since=since))

    def test_pages_with_their_copy_counts_and_epcs(self):
        pictures = [picture(1), picture(2)]

        async def body(client):
            await self.start_job(client, 6)
            for rows, epc in zip(pictures, EPCS):
                await self.commit(client, rows, 3, epc)
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (2, 3)))
            reply = await client.ask(print_request("endJob"), "endJob")
            self.assertEqual(ack(reply)["info"], "endJob ok!")
            return client.notices()
        self.assertEqual(self.run_client(body), [(page, copy) for page in (1, 2) for copy in (1, 2, 3)])
        pages = self.pages(2)
        self.assertEqual(len(pages), 2)
        self.assertNotEqual(pages[0], pages[1])
        # One page per commit, each written once with its copy count and its EPC.
        lines = self.sim_lines("page ")
        self.assertEqual(len(lines), 2, lines)
        for line, epc in zip(lines, EPCS):
            self.assertTrue(line.endswith(", 3 copies, EPC " + epc), line)
        self.assertEqual(self.sim_lines("host problem"), [])

    def test_stop_while_copies_are_counted_then_a_new_job(self):
        async def body(client):
            await self.first_copy_counted(client, 10)
            reply = await client.ask(print_request("stopPrint"), "stopPrint")
            self.assertEqual((ack(reply)["result"], ack(reply)["info"]), ("true", "stop success"), reply)
            stopped = max(copy for page, copy in client.notices())
            await self.start_job(client, 1)
            since = len(client.texts)
            await self.commit(client, picture(2), 1, EPCS[1])
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (1, 1), since=since))
            return stopped
        self.assertLess(self.run_client(body), 10)
        self.assertEqual(len(self.pages(2)), 2)
        self.assertEqual(self.sim_lines("host problem"), [])

    def test_pause_and_resume_while_copies_are_counted(self):
        async def body(client):
            await self.first_copy_counted(client, 6)
            reply = await client.ask(print_request("pausePrint"), "pausePrint")
            self.assertEqual(ack(reply)["info"], "pause success", reply)
            since = len(client.texts)
            reply = await client.ask(print_request("resumePrint"), "resumePrint")
            self.assertEqual(ack(reply)["info"], "resume success", reply)
            # The page goes out again for the copies it still owes.
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) is not None, since=since))
        self.run_client(body)
        self.assertEqual(len(self.pages(2)), 2)
        self.assertEqual(self.sim_lines("host problem"), [])


class K52SecondGenerationStatus(gen1.K52StatusChecks, PrinterAndServer):
    """Listed by its serial number, selected and named by its type code; cover, power, paper and
    RFID reader each announce their change, as at the first generation."""
    sim_args = GEN2


class K52SecondGenerationEchoing(K52SecondGenerationPrint):
    """The pages with their copy counts and EPCs on a printer that answers every open code with the
    command's own: the job start's settings, the page commands, the copy count, the EPC and the
    page counter."""
    sim_args = GEN2 + ("--answer-codes", "echo")
    test_stop_while_copies_are_counted_then_a_new_job = None
    test_pause_and_resume_while_copies_are_counted = None


if __name__ == "__main__":
    unittest.main(verbosity=2)
