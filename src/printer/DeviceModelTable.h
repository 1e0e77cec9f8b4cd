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
    // The model a printer class of one family names from its type code (device type << 8 |
    // sub-type): the sub-type's own model when the code is of that family's device type and
    // names one, else the family's model. Asks nothing of the printer. The K52 family's
    // getConnectPrinter, at every protocol generation.
    static std::string familyModelName(int deviceType, int typeCode);
};
