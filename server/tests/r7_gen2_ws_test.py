"""The R7T on the second protocol generation end to end: a WebSocket client on loopback, the
running qvPrinter, the built printer library and the simulator program. The printer prints a
page's copies itself and counts them on its page counter; a page without any dot goes as a small
blank page whose copies the printer reports unasked.

Each test starts its own simulator and server; waits are shortened with QV_TIME_SCALE.
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from print_e2e_test import HEIGHT, WIDTH, notice_of, picture, read_pbm  # noqa: E402
from r7_ws_test import R7T_SETTINGS, PrinterCountsCopies, R7Family, request_of  # noqa: E402


def banded(seed, top, bottom):
    """A picture whose first `top` and last `bottom` rows are blank."""
    rows = picture(seed)
    return [[0] * WIDTH if y < top or y >= HEIGHT - bottom else row for y, row in enumerate(rows)]


def blank():
    return [[0] * WIDTH for _ in range(HEIGHT)]


class R7TSecondGeneration(PrinterCountsCopies, R7Family, unittest.TestCase):
    MODEL = ("--model", "R7T", "--protocol", "2")
    HOST_COPIES = False

    def test_settings_requests(self):
        self.check_settings(R7T_SETTINGS + [
            (request_of("getPrintMode"), (2, 0, None)),
            (request_of("setPrintDensity", nDensity=4), (0, 0, "set density ok!")),
        ])

    def test_a_job_with_a_blank_page_between_cut_pages(self):
        pages = [banded(1, 30, 50), blank(), banded(2, 0, 70)]

        async def end(client):
            self.assertIsNotNone(await client.until(lambda d: notice_of(d) == (3, 2)))
            await client.ask(request_of("endJob"), "endJob")
            return [d["resultAck"] for d in client.docs() if notice_of(d)]
        notices = self.run_job(pages, 2, end)
        self.assertEqual([notice_of({"resultAck": n}) for n in notices], [(1, 1), (1, 2), (2, 1), (2, 2), (3, 1), (3, 2)])
        rebuilt = [read_pbm(path) for path in self.sim.wait_pages(3)]
        self.assertEqual(len(rebuilt), 3)
        # The blank page is the printer's small blank page: 30 rows announced above 60 sent.
        self.assertEqual(len(rebuilt[1]), 90)
        self.assertFalse(any(any(row) for row in rebuilt[1]))
        self.assertEqual([n["onPrintPageLengthCompleted"] for n in notices[2:4]], ["0.00", "0.00"])
        # A cut page comes back with its blank top and without its blank bottom: it ends on its
        # last printed row, and each copy is as long as its printed rows.
        for page, (first, second) in ((rebuilt[0], notices[0:2]), (rebuilt[2], notices[4:6])):
            top = next(y for y, row in enumerate(page) if any(row))
            self.assertTrue(any(page[-1]))
            self.assertEqual(first["onPrintPageLengthCompleted"], "%.2f" % ((len(page) - top) / 12.0))
            self.assertEqual(second["onPrintPageLengthCompleted"], first["onPrintPageLengthCompleted"])
        self.assertGreater(next(y for y, row in enumerate(rebuilt[0]) if any(row)), 0)
        self.assertLess(len(rebuilt[2]), len(rebuilt[0]) + 100)



class R7TSecondGenerationEchoing(R7TSecondGeneration):
    """The settings and a job with a blank page on a printer that answers every open code with the
    command's own (the job's counts, the blank top, the copy count, the page counter ...)."""
    MODEL = R7TSecondGeneration.MODEL + ("--answer-codes", "echo")
    test_copies_reach_the_client_with_their_page_lengths = None
    test_cover_paper_and_rfid_notices_without_power = None
    test_stop_print_in_the_middle_of_a_job = None


if __name__ == "__main__":
    unittest.main(verbosity=2)
