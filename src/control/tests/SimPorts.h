#pragma once
// Printers for the discovery tests: simulated printers on pseudo-terminals registered in a port
// map of the test's own, a port that answers noise, and the glog lines written meanwhile.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/qvPrinterSim/SettledSim.h"
#include "unit/log/tests/LogCapture.h"

// A pseudo-terminal that answers everything written to it with bytes that form no frame.
class NoisePort {
public:
    NoisePort();
    ~NoisePort();
    const std::string& slavePath() const { return m_slavePath; }
    size_t bytesHeard() const { return m_heard; }

private:
    void run();
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::atomic<bool> m_stopping{false};
    std::atomic<size_t> m_heard{0};
    std::thread m_thread;
};

// The port map of one test and the printers in it.
class SimPorts {
public:
    SimPorts();  // sets QV_PORT_MAP and QV_TIME_SCALE (read by the library when it loads)
    ~SimPorts();
    const std::string& mapPath() const { return m_map; }
    // A simulated printer of the model on COM<com>; hardwareId empty: the simulator's CH340 id.
    qvsim::SettledSim& add(const std::string& model, int com, const std::string& hardwareId = {},
                           const std::function<void(qvsim::SimProfile&)>& change = {});
    NoisePort& addNoise(int com);
    // Unplugs the printer: its pseudo-terminal closes and its port leaves the listing.
    void unplug(qvsim::SettledSim& sim);
    // Unplugs everything.
    void clear();

private:
    std::string m_map;
    std::vector<std::unique_ptr<qvsim::SettledSim>> m_sims;
    std::vector<std::unique_ptr<NoisePort>> m_noise;
};
