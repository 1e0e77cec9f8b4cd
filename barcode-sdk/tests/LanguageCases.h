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

// Runs each case on cleared records, then the marker call alone (markerBytes on the wire): what
// arrived before the marker is what the case sent, so a case that sends nothing shows as such.
void runByteCases(GvrZRig& rig, const std::vector<ByteCase>& cases, const BuilderCall& marker,
                  const std::string& markerBytes);

// The bytes a call sends, seen the same way.
std::string bytesOf(GvrZRig& rig, const BuilderCall& call, const BuilderCall& marker, const std::string& markerBytes);

}  // namespace bsdktest
