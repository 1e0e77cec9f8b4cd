"""Printing end to end on second-generation printers: the same client, server, built library and
simulator program as print_e2e_test, with the simulator answering protocol generation 2 (its
page counter confirms every copy). The K6T runs every printing test; the V9 the first; a K6T that
answers the open codes its own way prints three pages of two copies.
"""
import asyncio
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import print_e2e_test as base  # noqa: E402  (imported as a module: its own suite is not run again here)


class SecondGenerationK6T(base.PrintEndToEnd):
    sim_args = ("--protocol", "2")

    def test_k6t_and_v9_are_listed_by_model(self):
        for model in ("K6T", "V9"):
            with self.subTest(model=model):
                self.sim_args = ("--model", model, "--protocol", "2")
                sim = self.start()

                async def body():
                    async with base.connect(self.server) as ws:
                        await ws.send(base.request("getAllPrinters"))
                        while True:
                            doc = json.loads(await asyncio.wait_for(ws.recv(), 20))
                            if doc.get("apiName") == "getAllPrinters":
                                return doc
                listed = asyncio.run(body())
                printers = json.loads(base.ack(listed)["info"])
                self.assertEqual(len(printers), 1, printers)
                self.assertTrue(next(iter(printers)).startswith(model), printers)
                sim.stop()
                self.sims.remove(sim)


class SecondGenerationV9(base.PrintEndToEnd):
    sim_args = ("--model", "V9", "--protocol", "2")

    # The other printing tests are the K6T's: the two models share their class.
    test_cover_open_pauses_the_job_and_resume_finishes_it = None
    test_stop_print_in_the_middle_of_a_job = None
    test_six_quick_commits = None
    test_unplugged_printer_gives_an_error_and_a_new_job_prints_after_it_returns = None


class SecondGenerationOwnAnswerCodes(base.PrintCase):
    """The whole road against second-generation printers that answer the codes the protocol leaves
    open their own way (the settings of the job start, the page commands, the page counter): with
    the command's own code, or each command one of three ways."""

    def print_on(self, way):
        sim = base.Simulator(self.root, args=("--protocol", "2", "--answer-codes", way))
        self.three_pages_of_two_copies(self.add_simulator(sim))

    def test_three_pages_of_two_copies_on_an_echoing_printer(self):
        self.print_on("echo")

    def test_three_pages_of_two_copies_on_a_printer_of_mixed_codes(self):
        self.print_on("mixed:11")


if __name__ == "__main__":
    unittest.main(verbosity=2)
