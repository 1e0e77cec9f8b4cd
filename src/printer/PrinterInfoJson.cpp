/*
 * Turns packed printer replies into JSON text. Each builder picks fields out at byte offsets
 * through the bounded helpers, fills a Json::Value tree and passes it to write, so a short reply
 * can't cause a read past its end. Nothing is kept between calls.
 */
#include "src/printer/PrinterInfoJson.h"

#include <json/json.h>

namespace {

// Byte i of the reply, 0 past its end.
unsigned byteAt(const std::vector<uint8_t>& r, size_t i) { return i < r.size() ? r[i] : 0; }
// High byte first: 01 2C gives 300. If the reply ends after the 01, the missing low byte counts as
// 0 and the result is 256.
unsigned bigEndian16(const std::vector<uint8_t>& r, size_t i) { return byteAt(r, i) * 256 + byteAt(r, i + 1); }

// Bytes [from, from + count) that the reply holds, as characters.
std::string textAt(const std::vector<uint8_t>& r, size_t from, size_t count) {
    if (from >= r.size()) return {};
    size_t end = std::min(r.size(), from + count);
    return std::string(r.begin() + static_cast<std::ptrdiff_t>(from), r.begin() + static_cast<std::ptrdiff_t>(end));
}

// Two characters per byte, high half first; digits sets the letter case. The text is shorter than
// 2 * count when the reply ends early.
std::string hexAt(const std::vector<uint8_t>& r, size_t from, size_t count, const char* digits) {
    std::string out;
    for (size_t i = from; i < from + count && i < r.size(); ++i) {
        out += digits[r[i] >> 4];
        out += digits[r[i] & 15];
    }
    return out;
}

std::string write(const Json::Value& root) {
    Json::FastWriter writer;
    return writer.write(root);
}

}  // namespace

// Bytes after the last full record are ignored: a 30-byte reply gives 2 records. With no full
// record, "IdNumber" is 0 and "parameter" is absent.
std::string makeTagIdJson(const std::vector<uint8_t>& reply) {
    constexpr size_t kRecord = 12;
    const size_t count = reply.size() / kRecord;
    Json::Value root;
    for (size_t k = 0; k < count; ++k) {
        const size_t at = k * kRecord;
        Json::Value tag;
        tag["UUID"] = hexAt(reply, at, 8, "0123456789ABCDEF");
        tag["qestrictionNumber"] = bigEndian16(reply, at + 8);
        tag["usedNumber"] = bigEndian16(reply, at + 10);
        root["parameter"][static_cast<Json::ArrayIndex>(k)] = tag;
    }
    root["IdNumber"] = static_cast<Json::UInt>(count);
    return write(root);
}

std::string makePrinterTimesJson(const std::vector<uint8_t>& reply) {
    Json::Value root;
    root["parameter"]["qestrictionNumber"] = bigEndian16(reply, 0);
    root["parameter"]["usedNumber"] = reply.size() > 2 ? bigEndian16(reply, 2) : 0u;
    return write(root);
}

// Each position after the barcode depends on the length bytes before it. With L1 = 3 and L2 = 2,
// the barcode is at 13 to 15, L2 at 16, the batch number at 17 and 18, the counts at 19 to 22 and
// the paper type at 23.
std::string makeRfidParaJson(const std::vector<uint8_t>& reply, int multiplier) {
    const size_t l1 = byteAt(reply, 12);
    const size_t batchLengthAt = 13 + l1;
    const size_t l2 = byteAt(reply, batchLengthAt);
    const size_t countsAt = 14 + l1 + l2;
    Json::Value p;
    p["UUID"] = hexAt(reply, 4, 8, "0123456789abcdef");
    p["barcode"] = textAt(reply, 13, l1);
    p["batchNumber"] = textAt(reply, batchLengthAt + 1, l2);
    // Widened before multiplying, since a count of up to 65535 times multiplier may not fit in 32
    // bits.
    p["qestrictionNumber"] = static_cast<Json::Int64>(bigEndian16(reply, countsAt)) * multiplier;
    p["usedNumber"] = static_cast<Json::Int64>(bigEndian16(reply, countsAt + 2)) * multiplier;
    p["paperType"] = countsAt + 4 < reply.size() ? std::to_string(reply[countsAt + 4]) : std::string();
    Json::Value root;
    root["parameter"] = p;
    return write(root);
}
