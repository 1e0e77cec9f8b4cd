#pragma once
#include <optional>
#include <string>

// Model names of the device-type reply: one row per device type, and rows for the sub-types
// that have a name of their own.
class DeviceModelTable {
public:
    // The model of a device type; subType only when the reply carried one. Nothing for a device
    // type without a model.
    static std::optional<std::string> modelName(int deviceType, std::optional<int> subType);
};
