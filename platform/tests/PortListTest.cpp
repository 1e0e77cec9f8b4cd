/*
 * Checks how serial and parallel port names are tied to device paths. The PortMap tests cover the
 * text format, the edits to the map file and its default path. The FakeSysfs tests build a device
 * tree in a temporary folder and give its path, with that of a map file, to a PortList, so the
 * outcome does not depend on the machine's hardware. The list has to merge both sources, and
 * several tests change the files between calls on one list to show that it looks again each time.
 */
#include <glog/logging.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/PortList.h"
#include "platform/PortMap.h"
#include "platform/PortResolver.h"
#include "unit/log/tests/LogCapture.h"

namespace fs = std::filesystem;
using platform::PortEntry;
using platform::PortList;
using platform::PortMap;

namespace platform {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in PortEntry's own
// namespace; failed comparisons then show the fields.
void PrintTo(const PortEntry& e, std::ostream* os) {
    *os << "{" << e.comName << ", " << e.devicePath << ", " << e.friendlyName << ", " << e.hardwareId << "}";
}
}  // namespace platform

namespace {

// One text to parse, with the entries it must yield in file order and the number of error lines it
// must log.
struct MapCase {
    const char* what;
    const char* text;
    std::vector<PortEntry> expected;
    size_t errorLines;
};

// Fields are separated by single tabs, and only the port name and the device path are required.
// Names come out in upper case. In the duplicate case two lines are refused: the second COM2 for
// its name, and COM3 because /dev/a already belongs to COM2.
const MapCase kMapCases[] = {
    {"full line", "COM7\t/dev/pts/3\tQv Printer (COM7)\tUSB\\VID_1A86&PID_7523\n",
     {{"COM7", "/dev/pts/3", "Qv Printer (COM7)", "USB\\VID_1A86&PID_7523"}}, 0},
    {"names and hardware id may be left out", "COM3\t/dev/ttyS0\nCOM4\t/dev/ttyS1\tConsole\n",
     {{"COM3", "/dev/ttyS0", "", ""}, {"COM4", "/dev/ttyS1", "Console", ""}}, 0},
    {"comments, blank lines, CRLF and lower-case names",
     "# pinned ports\n\n   \n  # indented comment\ncom12\t/dev/ttyUSB0\tCH340\tUSB\\VID_1A86&PID_7523\r\n",
     {{"COM12", "/dev/ttyUSB0", "CH340", "USB\\VID_1A86&PID_7523"}}, 0},
    {"bad lines are skipped, good ones kept",
     "COM1 /dev/ttyS0\n"                 // blanks, not tabs
     "LPT0\t/dev/lp0\tprinter\tx\n"      // no LPT0
     "COM0\t/dev/a\n"                    // no COM0
     "COM257\t/dev/a\n"                  // beyond COM256
     "COM08\t/dev/a\n"                   // leading zero
     "COMx\t/dev/a\n"                    // no number
     "COM5\tdev/relative\n"              // not absolute
     "COM5\t\tname\tid\n"                // empty path
     "COM6\t/dev/a\tb\tc\td\n"           // a fifth field
     "COM2\t/dev/ttyS2\tgood\tid\n",
     {{"COM2", "/dev/ttyS2", "good", "id"}}, 9},
    {"a COM name or a device mapped twice keeps the first line",
     "COM2\t/dev/a\nCOM2\t/dev/b\nCOM3\t/dev/a\nCOM4\t/dev/c\n", {{"COM2", "/dev/a", "", ""}, {"COM4", "/dev/c", "", ""}},
     2},
    {"parallel ports share the file", "LPT1\t/dev/usb/lp0\nlpt2\t/dev/pts/4\tpeer\nLPT10\t/dev/lp9\n",
     {{"LPT1", "/dev/usb/lp0", "", ""}, {"LPT2", "/dev/pts/4", "peer", ""}}, 1},
    {"empty text", "", {}, 0},
};

TEST(PortMap, ParsesLinesAndSkipsBadOnesWithALogLine) {
    for (const auto& c : kMapCases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(PortMap::parse(c.text, "ports"), c.expected);
        size_t errors = 0;
        // Only errors that carry the name given to parse are counted, so other log output does not
        // disturb the number.
        for (const auto& l : log.lines())
            if (l.rfind("[ERROR]:port map ports:", 0) == 0) ++errors;
        EXPECT_EQ(errors, c.errorLines);
    }
}

// A refused name gives no value, which value_or turns into 0; as 0 is no valid port number, it can
// stand for refusal in the table. Even one trailing blank refuses a name.
TEST(PortMap, ComNumbers) {
    const std::pair<const char*, int> cases[] = {{"COM1", 1}, {"com7", 7}, {"CoM256", 256}, {"COM257", 0},
                                                 {"COM0", 0}, {"COM", 0},  {"COM-1", 0},    {"LPT1", 0},
                                                 {"COM1 ", 0}, {"", 0}};
    for (auto [name, n] : cases) EXPECT_EQ(PortMap::comNumber(name).value_or(0), n) << name;
    EXPECT_EQ(PortMap::lptNumber("lpt3").value_or(0), 3);
    EXPECT_FALSE(PortMap::lptNumber("LPT10"));
    EXPECT_EQ(PortMap::portName("com12").value_or(""), "COM12");
    EXPECT_EQ(PortMap::portName("Lpt1").value_or(""), "LPT1");
    EXPECT_FALSE(PortMap::portName("PRN"));
}

// Gives each test an empty folder of its own and deletes it afterwards.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time in separate folders;
        // the removal below clears leftovers of an earlier run that had the same id.
        m_dir = fs::temp_directory_path() /
                ("qvports-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement.
        std::ofstream(p) << text;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path m_dir;
};

using PortMapFile = TempDir;

// Registering a port keeps the user's own lines and comments and replaces an older line of the
// same COM name; removing takes only that name's lines away.
TEST_F(PortMapFile, PutAndRemoveKeepOtherLines) {
    fs::path file = m_dir / "cfg" / "ports";
    // The COM3 line ends in a tab to show that foreign lines are kept byte for byte, not parsed
    // and written anew. The lower-case com7 must still count as COM7.
    write(file, "# mine\nCOM3\t/dev/ttyS0\tConsole\t\ncom7\t/dev/pts/1\told\tid\n");
    ASSERT_TRUE(PortMap::put(file, {"COM7", "/dev/pts/9", "sim", "USB\\VID_1A86&PID_7523"}));
    EXPECT_EQ(read(file), "# mine\nCOM3\t/dev/ttyS0\tConsole\t\nCOM7\t/dev/pts/9\tsim\tUSB\\VID_1A86&PID_7523\n");
    ASSERT_TRUE(PortMap::remove(file, "COM7"));
    EXPECT_EQ(read(file), "# mine\nCOM3\t/dev/ttyS0\tConsole\t\n");

    fs::path fresh = m_dir / "new" / "folder" / "ports";
    // Neither the file nor its folders exist yet; put has to create them.
    ASSERT_TRUE(PortMap::put(fresh, {"COM9", "/dev/pts/2", "", ""}));
    EXPECT_EQ(PortMap::read(fresh), (std::vector<PortEntry>{{"COM9", "/dev/pts/2", "", ""}}));
    // COMX has no number, so put refuses it.
    EXPECT_FALSE(PortMap::put(fresh, {"COMX", "/dev/pts/2", "", ""}));
    EXPECT_TRUE(PortMap::read(m_dir / "missing").empty());
}

// QV_PORT_MAP gives the whole path and wins; otherwise the file lies under XDG_CONFIG_HOME, and
// without that under .config in HOME. HOME must be set for the last check.
TEST_F(PortMapFile, DefaultPathFollowsTheEnvironment) {
    const char* savedMap = std::getenv("QV_PORT_MAP");
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the pointers from getenv may no longer hold the old values once setenv or
    // unsetenv has run.
    std::string keepMap = savedMap ? savedMap : "", keepXdg = savedXdg ? savedXdg : "";
    setenv("QV_PORT_MAP", "/x/ports", 1);
    EXPECT_EQ(PortMap::defaultPath(), "/x/ports");
    unsetenv("QV_PORT_MAP");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(PortMap::defaultPath(), "/cfg/qvPrinter/ports");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PortMap::defaultPath(), std::string(std::getenv("HOME")) + "/.config/qvPrinter/ports");
    savedMap ? setenv("QV_PORT_MAP", keepMap.c_str(), 1) : unsetenv("QV_PORT_MAP");
    savedXdg ? setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

// A small sysfs: the tty class folder with device links into a device tree, as the kernel lays
// out USB serial adapters (ttyUSB: port below the interface) and CDC ACM devices (ttyACM: the
// interface itself).
class FakeSysfs : public TempDir {
protected:
    void SetUp() override {
        // The base class has to run first, since the paths below are built from m_dir.
        TempDir::SetUp();
        m_tty = m_dir / "class" / "tty";
        // Only the path is set; no map file exists until a test writes one.
        m_map = m_dir / "ports";
        fs::create_directories(m_tty);
    }
    // Makes a USB device folder whose files end in a newline, as in sysfs. An empty product or rev
    // leaves its file out, which lets tests check the fallback name and an id without a REV part.
    fs::path usbDevice(const std::string& bus, const std::string& vid, const std::string& pid,
                       const std::string& product, const std::string& rev = "") {
        fs::path d = m_dir / "devices" / "pci0000:00" / "usb1" / bus;
        write(d / "idVendor", vid + "\n");
        write(d / "idProduct", pid + "\n");
        if (!product.empty()) write(d / "product", product + "\n");
        if (!rev.empty()) write(d / "bcdDevice", rev + "\n");
        return d;
    }
    // Registers a tty as a class folder with a "device" link to the given folder, which is the
    // link the listing has to follow to reach the USB ids.
    void addTty(const std::string& name, const fs::path& deviceDir) {
        fs::create_directories(deviceDir);
        fs::create_directories(m_tty / name);
        fs::create_directory_symlink(deviceDir, m_tty / name / "device");
    }
    void ch340(const std::string& name, const std::string& bus) {
        fs::path usb = usbDevice(bus, "1a86", "7523", "USB Serial", "0264");
        // The link ends at the port folder, two levels below the id files: 1-1/1-1:1.0/ttyUSB0.
        // For the ttyACM device further down it is only one level.
        addTty(name, usb / (bus + ":1.0") / name);
    }
    fs::path m_tty, m_map;
};

// ttyACM0 becomes COM1 although it was added second, because names are sorted before numbers are
// given. The ids are turned to upper case, so 2e8a appears as 2E8A. A ttyUSB device without a USB
// parent is still listed, with an empty hardware id, while ttyS0, tty1 and ttyUSBx are left out.
TEST_F(FakeSysfs, ListsUsbSerialDevicesWithWindowsStyleHardwareIds) {
    ch340("ttyUSB0", "1-1");
    fs::path pico = usbDevice("1-2", "2e8a", "000a", "");
    addTty("ttyACM0", pico / "1-2:1.0");
    fs::create_directories(m_dir / "devices" / "platform" / "serial8250");
    addTty("ttyS0", m_dir / "devices" / "platform" / "serial8250");  // not USB
    fs::create_directories(m_tty / "tty1");                           // virtual console
    fs::create_directories(m_tty / "ttyUSBx");                        // not a numbered device
    addTty("ttyUSB1", m_dir / "devices" / "platform" / "nousb" / "ttyUSB1");  // no USB parent

    PortList list(m_tty.string(), m_map.string());
    const std::vector<PortEntry> expected = {
        {"COM1", "/dev/ttyACM0", "USB Serial Device (COM1)", "USB\\VID_2E8A&PID_000A"},
        {"COM2", "/dev/ttyUSB0", "USB Serial (COM2)", "USB\\VID_1A86&PID_7523&REV_0264"},
        {"COM3", "/dev/ttyUSB1", "USB Serial Device (COM3)", ""},
    };
    EXPECT_EQ(list.entries(), expected);
    EXPECT_NE(expected[1].hardwareId.find("VID_1A86&PID_7523"), std::string::npos);
}

// COM numbers are handed out in order of first sight and kept while the process runs, whatever
// comes and goes around them; names sort ttyUSB2 before ttyUSB10.
TEST_F(FakeSysfs, ComNumbersStayStable) {
    // Created in the reverse of the expected order; a plain text comparison would also put
    // ttyUSB10 first, since '1' sorts before '2'.
    ch340("ttyUSB10", "1-1");
    ch340("ttyUSB2", "1-2");
    PortList list(m_tty.string(), m_map.string());
    auto e = list.entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].devicePath, "/dev/ttyUSB2");
    EXPECT_EQ(e[0].comName, "COM1");
    EXPECT_EQ(e[1].comName, "COM2");

    // Removes the class folder and its link only; the device folder the link points to stays.
    fs::remove_all(m_tty / "ttyUSB2");  // unplugged
    ch340("ttyUSB0", "1-3");             // a new one, sorting first
    e = list.entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].devicePath, "/dev/ttyUSB0");
    // COM1 is free at this point but stays reserved for ttyUSB2, so the newcomer gets the next
    // unused number.
    EXPECT_EQ(e[0].comName, "COM3");
    EXPECT_EQ(e[1].devicePath, "/dev/ttyUSB10");
    EXPECT_EQ(e[1].comName, "COM2");

    ch340("ttyUSB2", "1-2");  // plugged back: its old number
    // There is no entries call after the replug, so pathOf has to look at the tree itself. It
    // accepts names in either case, but a device path is no port name and gives nothing.
    EXPECT_EQ(list.pathOf("COM1"), "/dev/ttyUSB2");
    EXPECT_EQ(list.pathOf("com3"), "/dev/ttyUSB0");
    EXPECT_EQ(list.pathOf("COM4"), std::nullopt);
    EXPECT_EQ(list.pathOf("/dev/ttyUSB0"), std::nullopt);
}

// Mapped entries come first, hide the sysfs device they name, and keep their COM names even
// against a number a device was given before.
TEST_F(FakeSysfs, MappedEntriesComeFirstAndWin) {
    ch340("ttyUSB0", "1-1");
    ch340("ttyUSB1", "1-2");
    PortList list(m_tty.string(), m_map.string());
    // This call also hands out the numbers that the map written below then competes with.
    ASSERT_EQ(list.entries().size(), 2u);  // ttyUSB0 is COM1, ttyUSB1 COM2

    // COM9 takes over ttyUSB0, and COM2 is taken from ttyUSB1, which moves on to COM3 and not to
    // COM1, the number ttyUSB0 had. Mapped entries keep the order of the file, so COM9 stands
    // before COM2.
    write(m_map, "COM9\t/dev/ttyUSB0\tPinned\tUSB\\VID_1A86&PID_7523\n"
                 "COM2\t/dev/pts/4\tSimulator\tUSB\\VID_1A86&PID_7523\n");
    const std::vector<PortEntry> expected = {
        {"COM9", "/dev/ttyUSB0", "Pinned", "USB\\VID_1A86&PID_7523"},
        {"COM2", "/dev/pts/4", "Simulator", "USB\\VID_1A86&PID_7523"},
        {"COM3", "/dev/ttyUSB1", "USB Serial (COM3)", "USB\\VID_1A86&PID_7523&REV_0264"},
    };
    EXPECT_EQ(list.entries(), expected);
    EXPECT_EQ(list.pathOf("COM2"), "/dev/pts/4");
    EXPECT_EQ(list.pathOf("COM9"), "/dev/ttyUSB0");
}

// LPT lines live in the same map: the COM listing leaves them out, the parallel-port lookup finds
// them, and an unmapped LPT<n> is the kernel's /dev/lp<n-1>.
TEST_F(FakeSysfs, ParallelPortsAreMappedButNotListed) {
    write(m_map, "LPT2\t/dev/pts/8\tpeer\nCOM4\t/dev/pts/9\n");
    PortList list(m_tty.string(), m_map.string());
    EXPECT_EQ(list.entries(), (std::vector<PortEntry>{{"COM4", "/dev/pts/9", "", ""}}));
    // The four lookups cover a mapped name in lower case, an unmapped name that falls back to the
    // kernel's device, a path returned unchanged, and a COM name, which gives nothing.
    EXPECT_EQ(platform::resolveLptPort("lpt2", m_map.string()), "/dev/pts/8");
    EXPECT_EQ(platform::resolveLptPort("LPT1", m_map.string()), "/dev/lp0");
    EXPECT_EQ(platform::resolveLptPort("/dev/usb/lp3", m_map.string()), "/dev/usb/lp3");
    EXPECT_EQ(platform::resolveLptPort("COM4", m_map.string()), std::nullopt);
}

// A machine without the tty folder or a map file is a normal case: the result is empty and nothing
// is thrown.
TEST_F(FakeSysfs, MissingTreeAndMapGiveAnEmptyList) {
    PortList list((m_dir / "nothing").string(), (m_dir / "no-map").string());
    EXPECT_TRUE(list.entries().empty());
    EXPECT_EQ(list.pathOf("COM1"), std::nullopt);
}

// The process-wide listing reads the map named by QV_PORT_MAP.
TEST_F(PortMapFile, ProcessListingReadsTheMapOfTheEnvironment) {
    fs::path file = m_dir / "ports";
    write(file, "COM42\t/dev/pts/7\tSim\tUSB\\VID_1A86&PID_7523\n");
    setenv("QV_PORT_MAP", file.c_str(), 1);
    auto all = PortList::list();
    // Asked while the variable is still set, since the lookup depends on it as the listing does.
    EXPECT_EQ(PortList::devicePath("COM42"), "/dev/pts/7");
    unsetenv("QV_PORT_MAP");
    // Checked after unsetenv, because a failed ASSERT leaves the test at once and would leave the
    // variable set for later tests.
    ASSERT_FALSE(all.empty());
    // Only the first entry is compared: mapped ports come first, and the machine's real devices
    // may follow.
    EXPECT_EQ(all[0], (PortEntry{"COM42", "/dev/pts/7", "Sim", "USB\\VID_1A86&PID_7523"}));
}

}  // namespace
