#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The status report document (the PrinterStatusReport text) every generation builds from the
// status answer (0xDD): its {"capStatus", "power", "paperStatus", "rfidStatus"} bytes, each where
// the model's answer carries it. The status query itself is the caller's. Caller's thread.
class StatusReport {
public:
    // Reply bytes (counted from the frame's first 0x55) that carry each key; -1: not carried (the
    // key is left out). A 0 at recheck (a flat battery, a report not ready) is asked once more
    // before it is believed; -1: asked once.
    struct Bytes {
        int recheck;
        int cap, power, paper, rfid;
        // The data bytes an answer must carry for every byte read here (reply byte n is data
        // byte n - 4): the class's status row reads as many.
        constexpr uint8_t dataBytes() const {
            int last = recheck;
            for (int b : {cap, power, paper, rfid}) last = b > last ? b : last;
            return static_cast<uint8_t>(last < 4 ? 0 : last - 3);
        }
    };
    // Fills a cleared answer of cPrinter::kReplyBufferSize bytes; false: no report (recorded).
    using Ask = std::function<bool(unsigned char* answer)>;

    // The second answer is taken whatever it holds.
    static bool read(const Bytes& at, std::string* json, const Ask& ask);
};
