/*
 * Finds a model name in one pass over a constant table: an exact sub-type row wins at once, and
 * the device type's own row is the fallback. The type-code lookup splits its code and uses the
 * same pass.
 */
#include "src/printer/DeviceModelTable.h"

namespace {

constexpr int kAnySubType = -1;

struct ModelRow {
    int deviceType;
    int subType;  // kAnySubType: the model of the device type itself
    const char* name;
};

const ModelRow kModels[] = {
    {1, kAnySubType, "K6T"}, {1, 1, "V9"},    {1, 2, "V9"},    {1, 5, "V9"},
    {3, kAnySubType, "K40"},
    {4, kAnySubType, "R7"},  {4, 1, "R7T"},
    {8, kAnySubType, "K52"}, {8, 2, "K52U"},  {8, 3, "W615"},  {8, 4, "W615U"},
    {11, kAnySubType, "K805"}, {11, 0, "K805"},
};

}  // namespace

std::optional<std::string> DeviceModelTable::modelName(int deviceType, std::optional<int> subType) {
    const ModelRow* base = nullptr;
    for (const auto& row : kModels) {
        if (row.deviceType != deviceType) continue;
        // Only remembered here, as a matching sub-type row may still follow.
        if (row.subType == kAnySubType) base = &row;
        else if (subType && row.subType == *subType) return std::string(row.name);
    }
    if (!base) return std::nullopt;
    return std::string(base->name);
}

std::string DeviceModelTable::familyModelName(int deviceType, int typeCode) {
    // With device type 8, code 0x0802 gives sub-type 2 and so K52U; code 0x0102 belongs to type 1,
    // so the result is K52.
    const std::optional<int> subType =
        (typeCode >> 8) == deviceType ? std::optional<int>(typeCode & 0xFF) : std::nullopt;
    return modelName(deviceType, subType).value_or(std::string());
}
