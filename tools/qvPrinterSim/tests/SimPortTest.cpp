// The simulator shows up in the port listing as a CH340 bridge on its COM number.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/PortList.h"
#include "third/serial/Serial.h"
#include "tools/qvPrinterSim/PrinterSim.h"

namespace qvsim::test {
namespace {

TEST(SimPort, RegisteredInThePortMapWhileRunning) {
    // The process id keeps test runs that overlap on one machine out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("qvsim-ports-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string map = (dir / "ports").string();
    // The simulator is handed the map's path directly, while the port lookups below take no path,
    // so the variable must be set before them.
    setenv("QV_PORT_MAP", map.c_str(), 1);
    {
        // The simulator lives only in this inner block: leaving it destroys the object, and the
        // lookup after the block relies on that.
        PrinterSim sim(*SimProfile::find("K40"));
        ASSERT_TRUE(sim.start(7, map));
        EXPECT_EQ(sim.comName(), "COM7");
        EXPECT_EQ(platform::PortList::devicePath("COM7"), sim.slavePath());
        bool found = false;
        for (const auto& p : serial::listPorts()) {
            // Real ports of the machine may be listed too, so other names are skipped.
            if (p.portName != "COM7") continue;
            found = true;
            EXPECT_NE(p.hardwareId.find("VID_1A86&PID_7523"), std::string::npos);
            EXPECT_EQ(p.friendlyName, "qvPrinterSim K40 (COM7)");
        }
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(platform::PortList::devicePath("COM7"), std::nullopt);  // unregistered when stopped
    unsetenv("QV_PORT_MAP");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qvsim::test
