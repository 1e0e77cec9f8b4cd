"""A drawing-board page and a picture print of one job, close together: a WebSocket client on
loopback, the running qvPrinter, the image library stand-in and the printer simulator program.

The board's page is committed first and the picture print follows while the commit may still be
taking the board's label (a large picture on the board makes that take a while). Each request
prints what the board held when it came: the board's page at the board's size, the picture at
its own; a page may never combine the board's label with the picture's size.
"""
import asyncio
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawing_e2e_test import DOTS, DrawingCase, half_black_bmp, ink  # noqa: E402
from k40_gen2_ws_test import bmp_base64  # noqa: E402
from print_e2e_test import ack, read_pbm, request  # noqa: E402

BOARD_MM = (40, 75)
BOARD = (BOARD_MM[0] * DOTS, BOARD_MM[1] * DOTS)
# Three times the board's dots: taking the board's label with so large a picture is the commit's
# slow part.
BOARD_PICTURE = half_black_bmp(3 * BOARD[0], 3 * BOARD[1])  # left half black
PICTURE = (96, 64)  # 12 x 8 mm; its right half black, so it differs from any cut of the board
PICTURE_BMP = bmp_base64([[1 if x >= PICTURE[0] // 2 else 0 for x in range(PICTURE[0])] for _ in range(PICTURE[1])])
# Seconds from the board's commit to the picture print.
DELAYS = (0.2, 0.5, 1.0)


def halves(rows):
    """(black dots left of the middle, black dots right of it, dots on each side), a dot either side
    of the middle left out."""
    w, h = len(rows[0]), len(rows)
    middle = w // 2
    return ink(rows, 0, 0, middle - 2, h - 1), ink(rows, middle + 1, 0, w - 1, h - 1), (middle - 1) * h


def what(rows):
    """What a printed page shows: "board" (the board's size, its left half black), "picture" (the
    picture's size, its right half black), or what else it is."""
    size = (len(rows[0]), len(rows))
    left, right, side = halves(rows)
    if size == BOARD and (left, right) == (side, 0):
        return "board"
    if size == PICTURE and (left, right) == (0, side):
        return "picture"
    if size == PICTURE:
        return "a page of the picture's size showing %d and %d black dots on its halves" % (left, right)
    return "a page of %d x %d dots showing %d and %d black dots on its halves" % (size + (left, right))


class BoardPageAndPicturePrint(DrawingCase):
    def test_each_page_keeps_the_size_of_what_was_drawn_for_it(self):
        rounds = []

        async def body(client):
            for delay in DELAYS:
                await self.start_job(client, 1)
                await self.draw(client, "InitDrawingBoard", width=BOARD_MM[0], height=BOARD_MM[1], rotate=0,
                                path="ZT001.ttf")
                await self.draw(client, "DrawLableImage", imageData=BOARD_PICTURE, x=0, y=0, width=BOARD_MM[0],
                                height=BOARD_MM[1], rotate=0, imageProcessingType=0, imageProcessingValue=128)
                before = len(self.sim.pages())
                since = len(client.texts)
                await client.send(request("commitJob", printerImageProcessingInfo={"printQuantity": 1}))
                await asyncio.sleep(delay)
                printed = await client.ask(request("picturePrint", printData=PICTURE_BMP), "picturePrint", timeout=120)
                committed = await client.until(
                    lambda d: d.get("apiName") == "commitJob" and "info" in d.get("resultAck", {}), since=since,
                    timeout=120)
                pages = self.sim.wait_pages(before + 2, timeout=120)[before:]
                rounds.append((delay, ack(printed), ack(committed), [read_pbm(p) for p in pages]))
                await client.ask(request("endJob"), "endJob")
        self.run_client(body)
        self.assertEqual([r[0] for r in rounds], list(DELAYS))
        for delay, printed, committed, pages in rounds:
            with self.subTest(delay=delay):
                self.assertEqual((printed and printed["info"], committed and committed["info"],
                                  sorted(what(rows) for rows in pages)),
                                 ("picturePrint ok!", "commitJob ok!", ["board", "picture"]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
