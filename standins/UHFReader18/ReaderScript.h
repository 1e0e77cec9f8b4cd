#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace uhfsim {

// One tag in the reader's field.
struct SimTag {
    std::vector<unsigned char> epc;
    std::vector<unsigned char> password{0, 0, 0, 0};  // the tag's access password
};

// What a script file sets: the reader's address and power, the tags in the field (in inventory
// order), the statuses that functions return in place of their own, and an inventory length
// reported in place of the real one. Syntax and meaning: README.md.
struct ReaderScript {
    static constexpr unsigned char kDefaultAddress = 0x00;
    static constexpr int kDefaultPower = 20;

    unsigned char address = kDefaultAddress;
    int power = kDefaultPower;
    std::vector<SimTag> tags;
    std::map<std::string, int> statuses;  // function name -> status
    std::optional<long> inventoryLength;

    // Lines that do not parse are skipped; each one is described in errors ("<line>: why").
    static ReaderScript parse(const std::string& text, std::vector<std::string>* errors = nullptr);
    // Hex digits (either case, even count) to bytes; nothing for anything else.
    static std::optional<std::vector<unsigned char>> hexBytes(const std::string& text);
};

}  // namespace uhfsim
