// The builder base's query services against the peer: how each one decides that a reply has
// ended, and that none writes past its reply buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "SdkRig.h"
#include "tools/barcodePrinterPeer/GvrZProfile.h"
#include "platform/Clock.h"

namespace bsdktest {
namespace {

struct FreeReply {
    void operator()(unsigned char* p) const { std::free(p); }
};
using ReplyText = std::unique_ptr<unsigned char, FreeReply>;

class Queries : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        connection = rig.connect(GetParam(), 2000);
        printer = std::make_unique<Printer>(connection.get());
        builder = SingletonCommandMethord::findOrCreate(printer.get(), LANGUAGE_GvrZ);
    }
    void TearDown() override { SingletonCommandMethord::release(printer.get()); }
    void on(const std::string& query, std::vector<bpeer::Reply> replies) {
        rig.peer().addRule({query, std::move(replies), 1});
    }
    // What the printer sent after a query had ended, once it has come.
    std::string drainLate() {
        platform::Clock::sleepMs(1700);
        unsigned char buf[Connection::kReplyBufferSize];
        unsigned int n = 0;
        builder->readReply(buf, Connection::kGatherLimit, &n);
        return std::string(reinterpret_cast<char*>(buf), n);
    }
    static std::string text(const ReplyText& r, unsigned int length) {
        return std::string(reinterpret_cast<const char*>(r.get()), length);
    }

    PeerRig rig;
    std::unique_ptr<Connection> connection;
    std::unique_ptr<Printer> printer;
    CommandMethord* builder = nullptr;
};

TEST_P(Queries, HexValueFromTheLastSixCharacters) {
    struct Case {
        const char* reply;
        unsigned int value;  // 0xFFFFFFFF: code 17
    };
    const Case cases[] = {
        {"ABC1234567", 0x234567},  // 7 or more: the last six only
        {"1F", 0x1F},              // six or fewer: from the start
        {"0x0f", 0x0F},
        {"  2A", 0x2A},
        {"zzzzzzzz", 0xFFFFFFFF},  // no number at all
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const std::string query = "Q" + std::to_string(i++) + "~";
        on(query, {bpeer::Reply::text(c.reply)});
        unsigned int value = 0;
        unsigned int code = codeOf([&] { value = builder->queryHexValue(query.c_str()); });
        if (c.value == 0xFFFFFFFF) {
            EXPECT_EQ(code, 17u);
        } else {
            EXPECT_EQ(code, 0u);
            EXPECT_EQ(value, c.value);
        }
    }
    EXPECT_EQ(codeOf([&] { builder->queryHexValue("NOBODY~"); }), 17u);  // silence
}

TEST_P(Queries, TextListingAndMarker) {
    unsigned int length = 0;
    on("~T", {bpeer::Reply::text("name\r\n")});
    ReplyText t(builder->queryText("~T", &length));
    EXPECT_EQ(text(t, length), "name\r\n");
    EXPECT_EQ(t.get()[length], 0);

    // A listing ends when its first line's count of lines (plus one) has come, gaps or not.
    on("~L", {bpeer::Reply::text("2\r\n"), bpeer::Reply::text("one\r\n", 250), bpeer::Reply::text("two\r\n", 250),
              bpeer::Reply::text("late\r\n", 1500)});
    ReplyText l(builder->queryUntilTimeout("~L", &length));
    EXPECT_EQ(text(l, length), "2\r\none\r\ntwo\r\n");
    EXPECT_EQ(drainLate(), "late\r\n");

    // A marker ends the reply; bytes after it in the same read stay with it, later ones do not.
    on("~M", {bpeer::Reply::text("^XA^FD"), bpeer::Reply::text("x^FS", 250), bpeer::Reply::text("^XZ", 250),
              bpeer::Reply::text("after", 1500)});
    ReplyText m(builder->queryUntilMarker("~M", &length, "^XZ"));
    EXPECT_EQ(text(m, length), "^XA^FDx^FS^XZ");
    EXPECT_EQ(drainLate(), "after");
}

// A listing longer than the reply buffer is refused, not written past it.
TEST_P(Queries, RepliesAreBoundedByTheirBuffer) {
    if (GetParam() == PeerRig::kCom) GTEST_SKIP() << "a terminal queues 4 KiB at most";
    unsigned int length = 0;
    on("~L", {bpeer::Reply::text("999\r\n"), bpeer::Reply::burst(6000, 200), bpeer::Reply::burst(6000, 200)});
    EXPECT_EQ(codeOf([&] { std::free(builder->queryUntilTimeout("~L", &length)); }), 10u);
    drainLate();

    // A listing may be cut instead: what fits is kept, the rest is read and dropped, so the
    // next query gets its own reply.
    on("~C", {bpeer::Reply::text("BEGIN"), bpeer::Reply::burst(6000, 200), bpeer::Reply::burst(6000, 200),
              bpeer::Reply::text("END", 200)});
    bool cut = false;
    ReplyText c(builder->queryUntilMarker("~C", &length, "END", &cut));
    EXPECT_TRUE(cut);
    EXPECT_EQ(length, Connection::kGatherLimit);
    EXPECT_EQ(text(c, 5), "BEGIN");
    EXPECT_EQ(c.get()[length], 0);
    unsigned int n = 0;
    on("~T", {bpeer::Reply::text("own\r\n")});
    ReplyText t(builder->queryText("~T", &n, &cut));
    EXPECT_FALSE(cut);
    EXPECT_EQ(text(t, n), "own\r\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Queries, ::testing::Values(PeerRig::kTcp, PeerRig::kCom),
                         [](const auto& info) { return std::string(PeerRig::kindName(info.param)); });

// A GvrZ printer's queries over every port kind when its answers come late, in pieces or unasked:
// each query asks on a quiet line and reads its own answer whole, so every later query is in
// step.
class QueriesInStep : public ::testing::TestWithParam<int> {
protected:
    // The host status of a printer out of paper, in its three lines.
    static constexpr const char* kLine1 = "\x02" "030,1,0,1245,000,0,0,0,000,0,0,0\x03\r\n";
    static constexpr const char* kLine2 = "\x02" "000,0,0,0,0,2,4,0,00000000,0,0\x03\r\n";
    static constexpr const char* kLine3 = "\x02" "1234,0\x03\r\n";

    void SetUp() override {
        rig.peer().setProfile(std::make_shared<bpeer::GvrZProfile>());  // has paper
        connection = rig.connect(GetParam(), 3000);
        printer = factory.createPrinter(connection.get(), LANGUAGE_GvrZ);
        query = printer->getPrinterQuery();
    }
    // Unasked bytes from the printer, there before the host asks again.
    void unasked(const std::string& bytes) {
        rig.peer().send(GetParam(), bytes);
        ASSERT_TRUE(rig.peer().waitForHostInput(GetParam(), 5000));
    }
    // The status, which must say "out of paper".
    void expectPaperOutStatus() {
        tagPrinterStatus status{};
        status.size = sizeof status;
        EXPECT_EQ(codeOf([&] { query->getPrinterStatus(&status); }), 0u);
        EXPECT_EQ(status.paperOut, 1u);
    }
    // The printer's own answers from its profile: its name and paper.
    void expectOwnAnswers() {
        char name[260] = {};
        EXPECT_EQ(codeOf([&] { query->getPrinterName(name); }), 0u);
        EXPECT_STREQ(name, "KRW-D816");
        unsigned int paperOut = 9;
        EXPECT_EQ(codeOf([&] { paperOut = query->isPaperOut(); }), 0u);
        EXPECT_EQ(paperOut, 0u);
    }

    PeerRig rig;
    std::unique_ptr<Connection> connection;
    FactoryPrinter factory;
    Printer* printer = nullptr;
    PrinterQuery* query = nullptr;
};

TEST_P(QueriesInStep, LateAnswerIsReadByItsQuery) {
    rig.peer().addRule({"~HS", {bpeer::Reply::text(std::string(kLine1) + kLine2 + kLine3, 250)}, 1});
    expectPaperOutStatus();
    expectOwnAnswers();
}

TEST_P(QueriesInStep, AnswerInPiecesIsReadWhole) {
    rig.peer().addRule({"~HS",
                        {bpeer::Reply::text(kLine1), bpeer::Reply::text(kLine2, 150), bpeer::Reply::text(kLine3, 150)},
                        2});
    expectPaperOutStatus();
    expectPaperOutStatus();
    expectOwnAnswers();
}

TEST_P(QueriesInStep, UnaskedBytesAreDroppedBeforeAsking) {
    expectOwnAnswers();  // the line is up
    unasked("KRW-STALE\r\n");
    expectOwnAnswers();
    unasked(std::string(kLine1) + kLine2 + kLine3);
    expectOwnAnswers();
}

INSTANTIATE_TEST_SUITE_P(Kinds, QueriesInStep,
                         ::testing::Values(PeerRig::kTcp, PeerRig::kLpt, PeerRig::kUsb, PeerRig::kCom),
                         [](const auto& info) { return std::string(PeerRig::kindName(info.param)); });

// A status query of a printer that is silent, or that answers anything but the three-line host
// status, ends in code 17 after its fixed waits and the short wait for the rest of a status that
// comes in pieces: never after the connection's read time-out, here the 90 s it starts with.
class StatusWithOwnReadTimeout : public ::testing::TestWithParam<int> {};

TEST_P(StatusWithOwnReadTimeout, UnusableAnswersEndInTheFixedWaits) {
    PeerRig rig;
    std::unique_ptr<Connection> connection = rig.connect(GetParam(), PeerRig::kOwnReadTimeout);
    ASSERT_EQ(connection->getReadTimeout(), 90000u);
    FactoryPrinter factory;
    PrinterQuery* query = factory.createPrinter(connection.get(), LANGUAGE_GvrZ)->getPrinterQuery();
    tagPrinterStatus status{};
    status.size = sizeof status;
    struct Op {
        const char* name;
        std::function<void()> call;
    };
    const Op ops[] = {
        {"isReadyToPrint", [&] { query->isReadyToPrint(); }},
        {"isPaperOut", [&] { query->isPaperOut(); }},
        {"getPrinterStatus", [&] { query->getPrinterStatus(&status); }},
    };
    struct Case {
        const char* what;
        std::vector<bpeer::Reply> answer;
    };
    const Case cases[] = {
        // A serial line's gather read waits its read time-out for a first byte: silence there is
        // the port's own wait, not the status query's.
        {"silence", {}},
        {"another text", {bpeer::Reply::text("OK\r\n")}},
        {"two lines of three",
         {bpeer::Reply::text("\x02" "030,1,0,1245,000,0,0,0,000,0,0,0\x03\r\n"
                             "\x02" "000,0,0,0,0,2,4,0,00000000,0,0\x03\r\n")}},
    };
    for (const Case& c : cases) {
        if (GetParam() == PeerRig::kCom && c.answer.empty()) continue;
        for (const Op& op : ops) {
            SCOPED_TRACE(std::string(c.what) + ", " + op.name);
            rig.peer().addRule({"~HS", c.answer, 1});
            const uint64_t start = platform::Clock::tickMs();
            EXPECT_EQ(codeOf(op.call), 17u);
            // Far below the read time-out, far above the waits of one exchange.
            ASSERT_LT(platform::Clock::tickMs() - start, 10000u) << "the query waited for the read time-out";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StatusWithOwnReadTimeout,
                         ::testing::Values(PeerRig::kTcp, PeerRig::kLpt, PeerRig::kUsb, PeerRig::kCom),
                         [](const auto& info) { return std::string(PeerRig::kindName(info.param)); });

}  // namespace
}  // namespace bsdktest
