// Each port kind against the barcode printer peer: byte and file writes, direct and gather reads,
// time-outs, descriptions and a printer that goes away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SdkRig.h"
#include "platform/Clock.h"
#include "TestSeams.h"

namespace bsdktest {
namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_pieceLock;
std::vector<unsigned int> g_pieces;

void notePiece(const char*, unsigned int size) {
    std::lock_guard<std::mutex> g(g_pieceLock);
    g_pieces.push_back(size);
}

std::vector<unsigned int> takePieces() {
    std::lock_guard<std::mutex> g(g_pieceLock);
    return std::exchange(g_pieces, {});
}

std::string pattern(size_t n, unsigned int seed) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

class Ports : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { valdric_test::setPieceObserver(&notePiece); }
    void TearDown() override { valdric_test::setPieceObserver(nullptr); }
    int kind() const { return GetParam(); }
    PeerRig rig;
};

// The byte write: exactly the bytes, in pieces of 1024 and the remainder on COM, LPT and USB,
// in one call on the network.
TEST_P(Ports, WritesArriveExactlyInTheirPieces) {
    auto c = rig.connect(kind());
    struct Case {
        size_t size;
        std::vector<unsigned int> pieces;
    };
    const Case cases[] = {{1, {1}}, {1024, {1024}}, {1025, {1024, 1}}, {2048, {1024, 1024}}, {1 << 20, {}}};
    size_t total = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.size);
        const std::string data = pattern(k.size, static_cast<unsigned int>(k.size));
        takePieces();
        unsigned int written = 0;
        c->write(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned int>(data.size()), &written);
        EXPECT_EQ(written, k.size);
        total += k.size;
        ASSERT_TRUE(rig.peer().waitForBytes(kind(), total, 20000));
        EXPECT_TRUE(rig.peer().bytes(kind()).substr(total - k.size) == data);
        auto pieces = takePieces();
        if (kind() == PeerRig::kTcp) {
            EXPECT_TRUE(pieces.empty());
        } else if (k.size == (1u << 20)) {
            EXPECT_EQ(pieces, std::vector<unsigned int>(1024, 1024));
        } else {
            EXPECT_EQ(pieces, k.pieces);
        }
    }
    unsigned int written = 5;
    const unsigned char one = 'x';
    EXPECT_EQ(codeOf([&] { c->write(&one, 0, &written); }), 2u);
    EXPECT_EQ(codeOf([&] { c->write(nullptr, 1, &written); }), 2u);
    EXPECT_EQ(codeOf([&] { c->write(&one, 1, nullptr); }), 2u);
}

TEST_P(Ports, FileWrites) {
    auto c = rig.connect(kind());
    const std::string content = pattern(3000, 7);
    rig.folder().path();
    TempFolder files;
    files.write("label.zpl", content);
    c->write((files.path() / "label.zpl").c_str());
    ASSERT_TRUE(rig.peer().waitForBytes(kind(), content.size(), 5000));
    EXPECT_TRUE(rig.peer().bytes(kind()) == content);

    ASSERT_EQ(mkfifo((files.path() / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        unsigned int code;
    };
    const Case cases[] = {
        {(files.path() / "missing.zpl").string(), 6},
        {(files.path() / "no" / "folder.zpl").string(), 6},
        {"", 6},
        {files.path().string(), 5},                  // a folder
        {(files.path() / "fifo").string(), 5},       // would block on open
        {"/dev/zero", 5},                            // a device
        {"/proc/self/mem", 7},                       // opens, but cannot be read
    };
    for (const auto& k : cases) EXPECT_EQ(codeOf([&] { c->write(k.path.c_str()); }), k.code) << k.path;
    EXPECT_EQ(codeOf([&] { c->write(static_cast<const char*>(nullptr)); }), 6u);
    files.write("empty", "");
    EXPECT_EQ(codeOf([&] { c->write((files.path() / "empty").c_str()); }), 2u);
}

// A gather read with no answer: the whole read time-out on COM, about 100 ms elsewhere.
TEST_P(Ports, GatherReadOfSilence) {
    auto c = rig.connect(kind(), 400);
    unsigned char buf[Connection::kReplyBufferSize];
    unsigned int length = 7;
    auto start = Clock::now();
    c->read(buf, 0, &length);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(length, 0u);
    if (kind() == PeerRig::kCom) {
        EXPECT_GE(ms, 390);
    } else {
        EXPECT_GE(ms, 90);
        EXPECT_LT(ms, 390);
    }
}

// A reply in two parts 300 ms apart: a long first part (60 bytes on COM, which counts the queue;
// 120 in one read elsewhere) widens the quiet window to 500 ms and the reply is kept whole; a short
// first part ends the read after 100 ms of quiet.
TEST_P(Ports, GatherReadQuietWindow) {
    auto c = rig.connect(kind(), 3000);
    const size_t longPart = kind() == PeerRig::kCom ? 60 : 120;
    struct Case {
        size_t first;
        bool whole;
    };
    for (const Case k : {Case{longPart, true}, Case{40, false}}) {
        SCOPED_TRACE(k.first);
        rig.peer().clearRules();
        rig.peer().addRule({"?", {bpeer::Reply::burst(k.first), bpeer::Reply::text("TAIL", 300)}, 1});
        unsigned int written = 0;
        c->write(reinterpret_cast<const unsigned char*>("?"), 1, &written);
        unsigned char buf[Connection::kReplyBufferSize];
        unsigned int length = 0;
        c->read(buf, 0, &length);
        EXPECT_EQ(length, k.whole ? k.first + 4 : k.first);
        if (!k.whole) {
            platform::Clock::sleepMs(400);  // let the tail arrive and drop it
            c->read(buf, 0, &length);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), length), "TAIL");
        }
    }
}

// The gather read never writes past the room it was given: a query's room left (all kinds), and
// the reply buffer itself for a 20 KiB report (the COM queue of a terminal holds 4 KiB at most,
// so that kind is bounded by its room here).
TEST_P(Ports, GatherReadBoundedByTheBuffer) {
    auto c = rig.connect(kind(), 3000);
    std::vector<unsigned char> buf(Connection::kReplyBufferSize + 64, 0xEE);
    unsigned int written = 0, n = 0;
    rig.peer().addRule({"#", {bpeer::Reply::text("0123456789")}, 1});
    c->write(reinterpret_cast<const unsigned char*>("#"), 1, &written);
    EXPECT_EQ(codeOf([&] { c->readGather(buf.data(), 5, &n); }), 10u);
    for (size_t i = 5; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << i;
    if (kind() == PeerRig::kCom) return;
    rig.peer().addRule({"?", {bpeer::Reply::burst(20 * 1024)}, 1});
    c->write(reinterpret_cast<const unsigned char*>("?"), 1, &written);
    EXPECT_EQ(codeOf([&] { c->read(buf.data(), 0, &n); }), 10u);
    for (size_t i = Connection::kGatherLimit; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << i;
}

TEST_P(Ports, DescriptionAndTimeouts) {
    auto c = rig.connect(kind());
    char text[6];
    unsigned int length = 0;
    EXPECT_EQ(codeOf([&] { c->getConnectionInfo(text, sizeof text, &length); }), 10u);
    EXPECT_GT(length, sizeof text);  // the needed length is stored
    std::vector<char> big(length);
    c->getConnectionInfo(big.data(), length, &length);
    EXPECT_EQ(std::strlen(big.data()) + 1, length);
    EXPECT_EQ(codeOf([&] { c->getConnectionInfo(nullptr, 5, &length); }), 2u);
    EXPECT_EQ(codeOf([&] { c->setReadTimeout(0); }), 2u);
    EXPECT_EQ(codeOf([&] { c->setWriteTimeout(0); }), 2u);
    c->setWriteTimeout(1234);
    EXPECT_EQ(c->getWriteTimeout(), 1234u);
    unsigned char buf[4];
    EXPECT_EQ(codeOf([&] { c->read(nullptr, 0, &length); }), 9u);
    EXPECT_EQ(codeOf([&] { c->read(buf, 0, nullptr); }), 2u);
    c->disconnect();
    EXPECT_FALSE(c->isConnected());
    EXPECT_EQ(codeOf([&] { c->setReadTimeout(0); }), 1u);
    // Connect again without a record: the kept one.
    c->connect(nullptr);
    EXPECT_TRUE(c->isConnected());
}

// The printer goes away in the middle of a long write: code 3, and the program lives on.
TEST_P(Ports, PeerClosingMidWrite) {
    auto c = rig.connect(kind());
    c->setWriteTimeout(1000);
    rig.peer().setReading(kind(), false);  // the line fills up, the write waits
    const std::string data = pattern(32 << 20, 3);
    std::thread closer([&] {
        platform::Clock::sleepMs(200);
        rig.peer().hangUp(kind());
    });
    unsigned int written = 0;
    EXPECT_EQ(codeOf([&] {
                  c->write(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned int>(data.size()),
                           &written);
              }),
              3u);
    closer.join();
    EXPECT_LT(written, data.size());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Ports,
                         ::testing::Values(PeerRig::kCom, PeerRig::kLpt, PeerRig::kUsb, PeerRig::kTcp),
                         [](const auto& info) { return std::string(PeerRig::kindName(info.param)); });

// Direct reads: two reads together up to the size asked; one byte more is code 10. The first
// part waits whole at the host's end before the read starts, and the second part is written only
// once the first read has taken the first, so each case runs the two reads whatever the machine's
// pace; the long read time-out lets the second read wait for it. What the reads brought is shown
// whenever a case fails.
TEST(DirectRead, UsbExactSizeAndOneMore) {
    struct Case {
        const char* first;
        const char* second;
        unsigned int code;
        const char* read;
    };
    const Case cases[] = {
        {"ABCDEF", "GHIJ", 0, "ABCDEFGHIJ"},  // exactly the size asked
        {"ABCDEF", "GHIJK", 10, ""},          // one byte more
    };
    PeerRig rig;
    auto c = rig.connect(PeerRig::kUsb, 20000);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.second);
        rig.peer().send(PeerRig::kUsb, k.first);
        ASSERT_TRUE(rig.peer().waitForHostInput(PeerRig::kUsb, 5000));
        unsigned char buf[16] = {};
        unsigned int length = 0;
        unsigned int code = 99;
        std::thread reader([&] { code = codeOf([&] { c->read(buf, 10, &length); }); });
        const bool firstTaken = rig.peer().waitForHostDrained(PeerRig::kUsb, 20000);
        rig.peer().send(PeerRig::kUsb, k.second);
        reader.join();
        SCOPED_TRACE("the read: code " + std::to_string(code) + ", \"" +
                     std::string(reinterpret_cast<char*>(buf), std::min<size_t>(length, sizeof buf)) + "\"");
        ASSERT_TRUE(firstTaken);
        EXPECT_EQ(code, k.code);
        if (k.code == 0) {
            EXPECT_EQ(length, 10u);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), length), k.read);
        }
        // Nothing of this case is left for the next one.
        ASSERT_TRUE(rig.peer().waitForHostDrained(PeerRig::kUsb, 5000));
    }
}

TEST(DirectRead, ComReadsWhatIsQueuedAndNothingWhenEmpty) {
    PeerRig rig;
    auto c = rig.connect(PeerRig::kCom, 500);
    unsigned char buf[16] = {};
    unsigned int length = 9;
    c->read(buf, 8, &length);
    EXPECT_EQ(length, 0u);  // an empty queue ends at once
    rig.peer().send(PeerRig::kCom, "12345678");
    platform::Clock::sleepMs(50);
    c->read(buf, 8, &length);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), length), "12345678");
}

TEST(DirectRead, NetworkWithNothingIsLengthZeroLptIsCode3) {
    PeerRig rig;
    auto net = rig.connect(PeerRig::kTcp, 100);
    unsigned char buf[16];
    unsigned int length = 9;
    net->read(buf, 8, &length);
    EXPECT_EQ(length, 0u);
    auto lpt = rig.connect(PeerRig::kLpt, 100);
    EXPECT_EQ(codeOf([&] { lpt->read(buf, 8, &length); }), 3u);
}

// Deleting a connected connection closes its port: the printer sees the line go.
TEST(ConnectionLifetime, DestructorClosesTheNetworkPort) {
    PeerRig rig;
    { auto c = rig.connect(PeerRig::kTcp); }
    // A second connection can be made and used at once.
    auto again = rig.connect(PeerRig::kTcp);
    unsigned int written = 0;
    again->write(reinterpret_cast<const unsigned char*>("AB"), 2, &written);
    EXPECT_TRUE(rig.peer().waitForText(PeerRig::kTcp, "AB", 2000));
}

size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A connection deleted while connected gives its port back.
TEST(ConnectionLifetime, DestructorClosesEveryKindOfPort) {
    PeerRig rig;
    for (int kind : {PeerRig::kCom, PeerRig::kLpt, PeerRig::kUsb, PeerRig::kTcp}) {
        SCOPED_TRACE(PeerRig::kindName(kind));
        const size_t before = openDescriptors();
        { auto c = rig.connect(kind); }
        // The peer runs in this process: its end of a network line closes only once it has
        // seen ours go, and a thread of the rig may hold another descriptor for a moment, so wait
        // (bounded) for the count to come back; a port left open never lets it.
        bool back = false;
        for (int i = 0; i < 200 && !(back = openDescriptors() == before); ++i) platform::Clock::sleepMs(10);
        EXPECT_TRUE(back) << openDescriptors() << " descriptors open, " << before << " before";
    }
}

}  // namespace
}  // namespace bsdktest
