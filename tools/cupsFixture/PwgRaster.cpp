/*
 * Turns captured job bytes into pages by piping them to the libcups raster reader, with a second
 * thread as the sender, since a job larger than the pipe's buffer would block a single thread.
 * Pages read whole before a failure are still returned.
 */
#include "tools/cupsFixture/PwgRaster.h"

#include <unistd.h>

#include <thread>

namespace qvtest {

std::vector<RasterPage> readPwgRaster(const std::vector<uint8_t>& bytes) {
    std::vector<RasterPage> pages;
    int fds[2];
    if (::pipe(fds) != 0) return pages;
    // libcups reads from a file descriptor: feed it the bytes from a second thread.
    std::thread writer([&] {
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::write(fds[1], bytes.data() + at, bytes.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::close(fds[1]);
    });
    cups_raster_t* raster = cupsRasterOpen(fds[0], CUPS_RASTER_READ);
    RasterPage page;
    while (raster && cupsRasterReadHeader2(raster, &page.header)) {
        page.pixels.assign(static_cast<size_t>(page.header.cupsBytesPerLine) * page.header.cupsHeight, 0);
        if (cupsRasterReadPixels(raster, page.pixels.data(), static_cast<unsigned>(page.pixels.size())) !=
            page.pixels.size())
            break;
        pages.push_back(page);
    }
    if (raster) cupsRasterClose(raster);
    ::close(fds[0]);
    // The read end is closed first: if reading stopped early, a writer blocked on a full pipe
    // would otherwise never return.
    writer.join();
    return pages;
}

}  // namespace qvtest
