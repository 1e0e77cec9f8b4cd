/*
 * Turns the text of a reader script into the settings the simulated reader works from. parse goes
 * line by line, cuts comments, splits the rest at blanks and picks a case by the first word and
 * the number of words; hexBytes and wholeNumber check the values. A bad line is reported and
 * skipped, so the other lines still count and the setting it named keeps what it had.
 */
#include "ReaderScript.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/TextCodec.h"

namespace uhfsim {
namespace {

// The EPC memory above the PC word holds at most 31 words.
constexpr size_t kMaxEpcBytes = 62;

// The names a status line may use. They must be spelled as the reader asks for them in
// scriptedStatus; a name not listed here is refused.
const std::set<std::string>& functionNames() {
    static const std::set<std::string> names = {"GetReaderInformation", "OpenComPort",  "SetPowerDbm", "ReadCard_G2",
                                                "WriteCard_G2",         "Inventory_G2", "CloseComPort"};
    return names;
}

// A whole decimal number (optionally negative) that fits a long.
std::optional<long> wholeNumber(const std::string& text) {
    // strtol gives 0 for an empty text and stops at its end, which the test below would let
    // through.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // errno catches a number too large for a long, *end a rest such as the "x" in "12x".
    if (errno != 0 || *end != '\0') return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::vector<unsigned char>> ReaderScript::hexBytes(const std::string& text) {
    // Empty text passes and gives an empty list, so callers that need bytes check the size
    // themselves.
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = platform::TextCodec::hexDigitValue(text[i]);
        const int lo = platform::TextCodec::hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return out;
}

ReaderScript ReaderScript::parse(const std::string& text, std::vector<std::string>* errors) {
    ReaderScript s;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (errors) errors->push_back(std::to_string(number) + ": " + why);
    };
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string one; words >> one;) w.push_back(one);
        if (w.empty()) continue;
        const std::string& key = w[0];
        if (key == "address" && w.size() == 2) {
            auto b = hexBytes(w[1]);
            if (!b || b->size() != 1) {
                fail("address takes one hex byte");
                continue;
            }
            s.address = (*b)[0];
        } else if (key == "power" && w.size() == 2) {
            auto v = wholeNumber(w[1]);
            // Wider than the 0 to 30 that setPowerDbm takes, so a script can report a power that
            // no call can set.
            if (!v || *v < 0 || *v > 255) {
                fail("power takes 0 to 255");
                continue;
            }
            s.power = static_cast<int>(*v);
        } else if (key == "tag" && (w.size() == 2 || w.size() == 3)) {
            auto epc = hexBytes(w[1]);
            // 24 hex digits are 12 bytes, or 6 words. An odd byte count is refused because the tag
            // memory is addressed in words.
            if (!epc || epc->empty() || epc->size() % 2 != 0 || epc->size() > kMaxEpcBytes) {
                fail("a tag's EPC is 1 to 31 words of hex");
                continue;
            }
            SimTag tag{*epc, {0, 0, 0, 0}};
            if (w.size() == 3) {
                auto pw = hexBytes(w[2]);
                if (!pw || pw->size() != 4) {
                    fail("a tag's password is 4 hex bytes");
                    continue;
                }
                tag.password = *pw;
            }
            s.tags.push_back(std::move(tag));
        } else if (key == "status" && w.size() == 3) {
            auto v = wholeNumber(w[2]);
            if (!functionNames().count(w[1]) || !v || *v < 0 || *v > 255) {
                fail("status takes a function name and 0 to 255");
                continue;
            }
            // A repeated name overwrites the earlier status, while repeated tag lines add up.
            s.statuses[w[1]] = static_cast<int>(*v);
        } else if (key == "inventory-length" && w.size() == 2) {
            auto v = wholeNumber(w[1]);
            if (!v) {
                fail("inventory-length takes a whole number");
                continue;
            }
            s.inventoryLength = *v;
        } else {
            // A known key with the wrong number of words ends here too: "power" alone gives
            // "unknown line 'power'".
            fail("unknown line '" + key + "'");
        }
    }
    return s;
}

}  // namespace uhfsim
