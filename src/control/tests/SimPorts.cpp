/*
 * Provides the serial ports a test sees: simulated printers and ports that answer with noise, both
 * on pseudo-terminals and listed in a port map file. The constructor publishes the map's path and
 * the time scale through the environment, so it must run before the library under test loads.
 * Ports added later are found through the map, and clear() ends them all and deletes it.
 */
#include "SimPorts.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/PortMap.h"

NoisePort::NoisePort() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 || ptsname_r(m_master, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_slavePath = name;
    // Kept open for the object's lifetime: with no slave descriptor open, the master would report
    // a hang-up between one user of the port and the next.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0) throw std::runtime_error("no pseudo-terminal");
    // Raw mode stops the terminal from echoing or translating bytes.
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    m_thread = std::thread([this] { run(); });
}

// The thread is joined before the descriptors it polls are closed. Its 10 ms poll timeout lets it
// notice the flag on a silent line.
NoisePort::~NoisePort() {
    m_stopping = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
}

void NoisePort::run() {
    // No 0x55 0x55 pair: nothing here can be taken for a frame.
    static const unsigned char kNoise[] = {0x13, 0x37, 0xAA, 0x00, 0xFF, 0x55, 0x12, 0xC2, 0x01, 0xDB, 0x42};
    while (!m_stopping) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
        unsigned char buf[256];
        ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) continue;
        // Each read is answered with one burst, whatever its size: 300 waiting bytes need at least
        // two reads, so at least two bursts.
        m_heard += static_cast<size_t>(n);
        (void)!::write(m_master, kNoise, sizeof kNoise);
    }
}

SimPorts::SimPorts() {
    // Process id and object address keep simultaneous runs from sharing a map.
    m_map = (std::filesystem::temp_directory_path() /
             ("qv-discovery-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this))))
                .string();
    setenv("QV_PORT_MAP", m_map.c_str(), 1);
    setenv("QV_TIME_SCALE", "0.1", 1);
    platform::Clock::setTimeScale(0.1);  // the simulators' own waits
}

void SimPorts::clear() {
    m_sims.clear();
    m_noise.clear();
    std::filesystem::remove(m_map);
}

SimPorts::~SimPorts() {
    clear();
    std::filesystem::remove(m_map);
    platform::Clock::setTimeScale(1.0);
}

qvsim::SettledSim& SimPorts::add(const std::string& model, int com, const std::string& hardwareId,
                                 const std::function<void(qvsim::SimProfile&)>& change) {
    auto profile = qvsim::SimProfile::find(model);
    if (!profile) throw std::runtime_error("no profile " + model);
    if (change) change(*profile);
    auto sim = std::make_unique<qvsim::SettledSim>(*profile);
    const std::string com_ = "COM" + std::to_string(com);
    if (hardwareId.empty()) {
        if (!sim->start(com, m_map)) throw std::runtime_error("simulator did not start");
    } else {
        // Started without a COM number, then entered here by hand so that the entry carries the
        // given hardware id.
        if (!sim->start(0)) throw std::runtime_error("simulator did not start");
        platform::PortMap::put(m_map, {com_, sim->slavePath(), "bridge (" + com_ + ")", hardwareId});
    }
    m_sims.push_back(std::move(sim));
    // The vector holds pointers, so this reference survives later additions and ends with clear().
    return *m_sims.back();
}

NoisePort& SimPorts::addNoise(int com) {
    m_noise.push_back(std::make_unique<NoisePort>());
    const std::string com_ = "COM" + std::to_string(com);
    platform::PortMap::put(m_map, {com_, m_noise.back()->slavePath(), "noise (" + com_ + ")", "USB\\VID_1A86&PID_7523"});
    return *m_noise.back();
}

// The stopped simulator stays in m_sims, so its reference remains usable.
void SimPorts::unplug(qvsim::SettledSim& sim) { sim.stop(); }
