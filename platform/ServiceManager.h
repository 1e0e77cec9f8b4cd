#pragma once
#include <string>

namespace platform {

// Stands in for the service control manager, on systemd: a service is a unit file
// "<name>.service" (a system unit for root, a user unit otherwise) driven with systemctl.
// The unit folder and the systemctl program are one seam: QV_SYSTEMD_UNIT_DIR and
// QV_SYSTEMCTL replace them (tests). Every call blocks until systemctl has finished; any thread.
class ServiceManager {
public:
    // What a step did: ok, or the number for the log line (systemctl's exit status, or errno).
    struct Result {
        bool ok = true;
        int error = 0;
    };
    // Set in the unit's environment: the program was started by the service manager.
    static constexpr const char* kMarker = "QV_STARTED_BY_SERVICE_MANAGER";

    static bool startedByManager();
    static std::string unitDir();
    static std::string systemctl();
    // Whether the manager can be reached at all (systemctl can be run).
    static Result available();
    // Whether the whole system is shutting down (the system manager reports "stopping"), as
    // opposed to this service alone being stopped; false when that cannot be told.
    static bool systemStopping();
    // The unit is known to the manager.
    static bool exists(const std::string& name);
    // Writes the unit for the program (started automatically, with the marker set), reloads the
    // manager and enables the unit. A path holding a line break is refused (EINVAL).
    static Result create(const std::string& name, const std::string& description, const std::string& programPath);
    static Result start(const std::string& name);
    static Result stop(const std::string& name);
    // Disables the unit, removes its file and reloads the manager.
    static Result remove(const std::string& name);
    // For a user's unit, which runs only while that user is logged in unless lingering is on, the
    // one line that tells how to keep it running after logout; empty for a system unit.
    static std::string userUnitNote(const std::string& name);
    // The unit file's text; the program path is quoted for systemd (blanks, quotes, '%', '$').
    static std::string unitText(const std::string& description, const std::string& programPath);
};

}  // namespace platform
