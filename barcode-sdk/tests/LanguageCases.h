// Tables of builder calls and the exact bytes a printer receives for them, run against the peer.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GvrZRig.h"

namespace bsdktest {

using BuilderCall = std::function<int(CommandMethord*)>;

struct ByteCase {
    const char* what;
    BuilderCall call;
    int result;
    std::string bytes;  // exactly what the printer receives; empty: nothing
};

// A printer of one language on a peer that only records (and answers the rules a test adds).
// After each call the media calibration follows as a marker (markerBytes on the wire): what
// arrived before the marker is what the call sent, so a call that sends nothing shows as such.
class LanguageBench {
public:
    LanguageBench(PrinterLanguage language, std::string markerBytes);

    CommandMethord* b() { return rig.builder(); }
    // The bytes a call sends.
    std::string bytes(const BuilderCall& call);
    // Runs each case on cleared records: its result, nothing thrown, and its bytes.
    void run(const std::vector<ByteCase>& cases);
    // Every density from 0 to 31 gives linePrefix, its level in levels and CR LF; 45 and -1
    // (taken unsigned) give the top level 15.
    void expectDensityLevels(const int (&levels)[32], const std::string& linePrefix);

    GvrZRig rig;

private:
    std::string m_markerBytes;
};

// Every flag of the status record, to check that a reply sets its own and no other.
extern const std::vector<uint32_t tagPrinterStatus::*> kAllStatusFlags;

inline const unsigned char* u(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace bsdktest
