/*
 * Runs the real termios port against a pseudo-terminal: Serial opens the slave path while the test
 * plays the printer on the master side. PortMap lends a test a temporary map file through
 * QV_PORT_MAP, so COM names can be tried without hardware. The pair is built before the port, so
 * the port closes first, except where a test closes the master itself. The last test checks texts
 * only and needs no device.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/PortResolver.h"
#include "third/serial/Serial.h"
#include "third/serial/tests/PtyPair.h"

namespace fs = std::filesystem;
using serial::Serial;
using serial::Timeout;

namespace {

std::vector<uint8_t> allByteValues() {
    std::vector<uint8_t> v(256);
    for (int i = 0; i < 256; ++i) v[i] = static_cast<uint8_t>(i);
    return v;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Writes a port map and points QV_PORT_MAP at it for the test's lifetime.
class PortMap {
public:
    explicit PortMap(const std::string& text) {
        // The process id keeps parallel test runs apart, but two maps alive in one process would
        // share this file.
        m_path = fs::temp_directory_path() / ("qv-portmap-" + std::to_string(getpid()));
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // variable points to it.
        std::ofstream(m_path) << text;
        setenv("QV_PORT_MAP", m_path.c_str(), 1);
    }
    ~PortMap() {
        unsetenv("QV_PORT_MAP");
        fs::remove(m_path);
    }

private:
    fs::path m_path;
};

// Returns the text of the IOException, or "opened" when there was none; a std::invalid_argument
// passes through to the caller.
std::string openError(const std::string& name) {
    try {
        Serial s(name, 230400, Timeout::command(100));
    } catch (const serial::IOException& e) {
        return e.what();
    }
    return "opened";
}

}  // namespace

// Every byte value crosses the line unchanged in both directions: no signal characters (0x03),
// no XON/XOFF (0x11, 0x13), no CR/NL translation (0x0D, 0x0A), no echo.
TEST(SerialPty, RawBytesPassUnchangedBothWays) {
    PtyPair pty;
    Serial port(pty.slavePath(), 230400, Timeout::command(1000));
    ASSERT_TRUE(port.isOpen());
    const std::vector<uint8_t> all = allByteValues();

    pty.send(all);
    EXPECT_EQ(bytesOf(port.read(all.size())), all);

    EXPECT_EQ(port.write(all), all.size());
    // Asking for 257 bytes makes receive wait out the 100 ms of quiet, so an extra byte would
    // show. An echo of the bytes sent above would land here too.
    EXPECT_EQ(pty.receive(all.size() + 1, 100), all);  // and nothing echoed after them

    const std::vector<uint8_t> connect = {0x03, 0x55, 0x55, 0xC1, 0x01, 0x01, 0xC1, 0xAA, 0xAA};
    EXPECT_EQ(port.write(connect), connect.size());
    EXPECT_EQ(pty.receive(connect.size()), connect);
    const std::vector<uint8_t> controls = {0x0D, 0x0A, 0x11, 0x13, 0x03, 0x1A, 0x04, 0x7F, 0x0D};
    pty.send(controls);
    EXPECT_EQ(bytesOf(port.read(controls.size())), controls);
}

TEST(SerialPty, ReadEndsAtTheDeadlineWithWhatArrived) {
    PtyPair pty;
    Serial port(pty.slavePath(), 230400, Timeout::command(50));
    pty.send({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Ten of 128 bytes are there, so the read takes them and then waits out the rest of its 50 ms.
    EXPECT_EQ(port.read(128).size(), 10u);
    EXPECT_EQ(port.read(128), "");  // a silent printer: nothing after the time-out

    // A read with n bytes there returns at once even under a long time-out.
    port.setTimeout(Timeout::command(60000));
    // Five bytes for a read of four: 0x01 stays queued for the zero-wait read below.
    pty.send({0x55, 0x55, 0xAA, 0xAA, 0x01});
    EXPECT_EQ(bytesOf(port.read(4)), (std::vector<uint8_t>{0x55, 0x55, 0xAA, 0xAA}));

    // Zero totals with an unlimited inter-byte value: what is already buffered, at once.
    port.setTimeout(Timeout{0xFFFFFFFFu, 0, 0, 0, 0});
    // The first poll finds the leftover byte, the next one finds nothing and ends the read without
    // waiting.
    EXPECT_EQ(bytesOf(port.read(128)), (std::vector<uint8_t>{0x01}));
    EXPECT_EQ(port.read(128), "");
}

TEST(SerialPty, ReadCollectsBytesThatArriveInPieces) {
    PtyPair pty;
    Serial port(pty.slavePath(), 230400, Timeout::command(2000));
    std::thread printer([&] {
        pty.send({0x55, 0x55});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pty.send({0xC2, 0x01});
    });
    // The 20 ms pause does not end the read: the inter-byte value is unlimited, so only the 2000
    // ms total counts.
    EXPECT_EQ(bytesOf(port.read(4)), (std::vector<uint8_t>{0x55, 0x55, 0xC2, 0x01}));
    // The thread uses pty by reference and must end before pty is destroyed.
    printer.join();
}

TEST(SerialPty, OpeningFailuresCarryThePortName) {
    EXPECT_NE(openError("COM9").find("IO Exception: Specified port, COM9, does not exist., file "), std::string::npos);
    EXPECT_NE(openError("/dev/qv-no-such-tty").find("Specified port, /dev/qv-no-such-tty, does not exist."),
              std::string::npos);
    {
        // The name is in the map but its device is missing, which must read the same as an unknown
        // port.
        PortMap map("COM4\t/dev/qv-gone\tUSB-SERIAL CH340 (COM4)\tUSB\\VID_1A86&PID_7523\n");
        EXPECT_NE(openError("COM4").find("Specified port, COM4, does not exist."), std::string::npos);
    }
    // A file that is no terminal opens as a device but refuses the line settings.
    EXPECT_NE(openError("/dev/null").find("IO Exception: Error getting the serial port state."), std::string::npos);
    PtyPair pty;
    // One past the top of each range: byte size 9, parity code 5, stop-bits code 4. The baud rate
    // is checked earlier and must be a valid one to get this far.
    EXPECT_THROW(Serial(pty.slavePath(), 230400, Timeout::command(10), 9), std::invalid_argument);
    EXPECT_THROW(Serial(pty.slavePath(), 230400, Timeout::command(10), 8, 5), std::invalid_argument);
    EXPECT_THROW(Serial(pty.slavePath(), 230400, Timeout::command(10), 8, 0, 4), std::invalid_argument);
}

TEST(SerialPty, ComNamesResolveThroughThePortMap) {
    PtyPair pty;
    // Unusable lines stand before the good one, so the lookup must get past them to find COM7.
    PortMap map("# port\tdevice\tname\thardware id\n"
                "garbage line\n"
                "COMX\t/dev/ttyS0\tbad name\tx\n"
                "COM5\trelative/path\tbad path\tx\n"
                "COM7\t" + pty.slavePath() + "\tUSB-SERIAL CH340 (COM7)\tUSB\\VID_1A86&PID_7523&REV_0264\n");
    EXPECT_EQ(platform::resolveComPort("COM7"), pty.slavePath());
    EXPECT_EQ(platform::resolveComPort("COM5"), std::nullopt);
    // A longer name that merely begins with COM7 must not match it.
    EXPECT_EQ(platform::resolveComPort("COM70"), std::nullopt);
    EXPECT_EQ(platform::resolveComPort("/dev/ttyUSB0"), "/dev/ttyUSB0");
    Serial port("COM7", 230400, Timeout::command(100));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.write({0x03}), 1u);
    EXPECT_EQ(pty.receive(1), (std::vector<uint8_t>{0x03}));
}

TEST(SerialPty, ClosedAndEmptyPortsReadAndWriteNothing) {
    PtyPair pty;
    Serial port(pty.slavePath(), 230400, Timeout::command(20));
    EXPECT_EQ(port.write({}), 0u);  // nothing to write
    EXPECT_EQ(pty.receive(1, 50).size(), 0u);
    port.close();
    EXPECT_FALSE(port.isOpen());
    pty.send({1, 2, 3});
    // The device code throws PortNotOpenedException here; Serial logs it and returns an empty
    // text.
    EXPECT_EQ(port.read(16), "");
    EXPECT_EQ(port.write({1, 2, 3}), 0u);
    port.close();  // harmless a second time

    // An empty name skips opening, so the object behaves like a closed port from the start.
    Serial unnamed("", 230400, Timeout::command(20));
    EXPECT_FALSE(unnamed.isOpen());
    EXPECT_EQ(unnamed.read(8), "");
    EXPECT_EQ(unnamed.write({1}), 0u);
}

TEST(SerialPty, ReadOfAPrinterThatWentAwayIsEmpty) {
    PtyPair pty;
    Serial port(pty.slavePath(), 230400, Timeout::command(20));
    // With the master gone the line hangs up; whether the device code then returns nothing or
    // throws, the caller sees an empty text.
    pty.closeMaster();
    EXPECT_EQ(port.read(16), "");
    EXPECT_EQ(port.write({1, 2}), 0u);
}

TEST(SerialExceptions, TextsNameWhatFailed) {
    EXPECT_STREQ(serial::PortNotOpenedException("Serial::read").what(), "PortNotOpenedException Serial::read failed.");
    // The description keeps its own full stop, hence the ".," in the middle.
    EXPECT_STREQ(serial::IOException("Serial.cpp", 12, "Error setting timeouts.").what(),
                 "IO Exception: Error setting timeouts., file Serial.cpp, line 12.");
    const uint8_t bytes[] = {0x55, 0xAA, 0x0F};
    EXPECT_EQ(serial::hexPairs(bytes, 3), "55 aa 0f ");
    EXPECT_EQ(serial::hexPairs(bytes, 0), "");
}
