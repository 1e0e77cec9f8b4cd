#include "LanguageCases.h"

#include <gtest/gtest.h>

namespace bsdktest {

std::string bytesOf(GvrZRig& rig, const BuilderCall& call, const BuilderCall& marker, const std::string& markerBytes) {
    rig.clear();
    call(rig.builder());
    marker(rig.builder());
    std::string all = rig.sentOnce(markerBytes);
    // The marker is the last thing sent.
    if (all.size() >= markerBytes.size() && all.compare(all.size() - markerBytes.size(), markerBytes.size(), markerBytes) == 0)
        all.resize(all.size() - markerBytes.size());
    else
        ADD_FAILURE() << "the marker did not arrive last";
    return all;
}

void runByteCases(GvrZRig& rig, const std::vector<ByteCase>& cases, const BuilderCall& marker,
                  const std::string& markerBytes) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int result = -1;
        const std::string bytes = bytesOf(
            rig,
            [&](CommandMethord* b) {
                const unsigned int code = codeOf([&] { result = c.call(b); });
                EXPECT_EQ(code, 0u) << "thrown";
                return result;
            },
            marker, markerBytes);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(bytes, c.bytes);
    }
}

}  // namespace bsdktest
