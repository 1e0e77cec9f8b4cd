#include "tools/qvPrinterSim/SimAnswerCodes.h"

#include <bitset>
#include <cstdlib>

namespace qvsim {
namespace {

// Codes that name something else in the maker's protocol: the commands the printers take, the
// named answers, the error and no-support frames, the firmware messages and the unasked reports.
const std::bitset<256>& protocolCodes() {
    static const std::bitset<256> codes = [] {
        std::bitset<256> b;
        for (int c : {0x00, 0x01, 0x03, 0x05, 0x13, 0x15, 0x1A, 0x1C, 0x1E, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
                      0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x40, 0x50, 0x52, 0x54, 0x70, 0x80, 0x83, 0x84, 0x85,
                      0x86, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x9A, 0x9B, 0x9C, 0x9D, 0xA0, 0xA1, 0xA3, 0xA5, 0xA6, 0xC1,
                      0xC2, 0xC6, 0xD3, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xE0, 0xE3, 0xF3, 0xF5, 0xF7, 0xFE, 0x63})
            b.set(static_cast<size_t>(c));
        for (int t = 1; t <= 14; ++t) b.set(static_cast<size_t>(0x40 + t));  // basic information
        return b;
    }();
    return codes;
}

uint8_t byWay(uint8_t command, int way) {
    switch (way) {
    case 0: return command;
    case 1: return static_cast<uint8_t>(command + 1);
    default: return static_cast<uint8_t>(command + 0x10);
    }
}

// A mixed draw gives the echo, or a code that names nothing else.
bool drawable(uint8_t command, uint8_t code) { return code == command || !protocolCodes().test(code); }

// A small integer hash of seed and command: the same draw for a command all run long.
uint32_t draw(uint32_t seed, uint8_t command) {
    uint32_t h = seed * 0x9E3779B1u ^ (command + 0x7F4A7C15u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

}  // namespace

uint8_t openAnswerCode(const SimProfile& p, uint8_t command, uint8_t today) {
    switch (p.answerCodes) {
    case SimProfile::AnswerCodes::Today: return today;
    case SimProfile::AnswerCodes::Echo: return byWay(command, 0);
    case SimProfile::AnswerCodes::Next: return byWay(command, 1);
    case SimProfile::AnswerCodes::Tenth: return byWay(command, 2);
    case SimProfile::AnswerCodes::Mixed: break;
    }
    const int first = static_cast<int>(draw(p.answerSeed, command) % 3);
    for (int i = 0; i < 3; ++i) {
        const uint8_t code = byWay(command, (first + i) % 3);
        if (drawable(command, code)) return code;
    }
    return command;
}

std::vector<uint8_t> mixedAnswerCodes(uint8_t command) {
    std::vector<uint8_t> codes;
    for (int way = 0; way < 3; ++way)
        if (const uint8_t code = byWay(command, way); drawable(command, code)) codes.push_back(code);
    return codes;
}

std::optional<SimProfile::AnswerCodes> parseAnswerCodes(const std::string& name) {
    using A = SimProfile::AnswerCodes;
    if (name == "today") return A::Today;
    if (name == "echo") return A::Echo;
    if (name == "next") return A::Next;
    if (name == "tenth") return A::Tenth;
    if (name == "mixed") return A::Mixed;
    return std::nullopt;
}

const char* answerCodesNames() { return "today, echo, next, tenth, mixed"; }

bool setAnswerCodes(SimProfile& p, const std::string& text) {
    const size_t colon = text.find(':');
    const auto way = parseAnswerCodes(text.substr(0, colon));
    if (!way) return false;
    uint32_t seed = p.answerSeed;
    if (colon != std::string::npos) {
        const std::string digits = text.substr(colon + 1);
        char* end = nullptr;
        const unsigned long v = std::strtoul(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0' || v > 0xFFFFFFFFul) return false;
        seed = static_cast<uint32_t>(v);
    }
    p.answerCodes = *way;
    p.answerSeed = seed;
    return true;
}

uint8_t noSupportByte(const SimProfile& p, uint8_t command) {
    switch (p.noSupportData) {
    case SimProfile::NoSupportData::Command: return command;
    case SimProfile::NoSupportData::Zero: return 0;
    case SimProfile::NoSupportData::Mixed: break;
    }
    // Its own draw, not the answer code's: a command answered in its echo may still say 0 here.
    return draw(p.answerSeed ^ 0x5A5A5A5Au, command) % 2 ? command : 0;
}

bool setNoSupportData(SimProfile& p, const std::string& way) {
    using N = SimProfile::NoSupportData;
    if (way == "command")
        p.noSupportData = N::Command;
    else if (way == "zero")
        p.noSupportData = N::Zero;
    else if (way == "mixed")
        p.noSupportData = N::Mixed;
    else
        return false;
    return true;
}

const char* noSupportDataNames() { return "command, zero, mixed"; }

}  // namespace qvsim
