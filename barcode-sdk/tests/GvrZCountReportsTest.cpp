// The count reports that a counting GvrZ printer sends on its own, end to end: wherever the
// printer puts one (between answers, just ahead of an answer, right behind it) readCount gets it
// and the answer is read as it was sent; bytes of an answer that merely look like a report stay
// in the answer; and what was kept of one connection is gone when it disconnects or connects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "GvrZRig.h"
#include "TestSeams.h"

namespace bsdktest {
namespace {

// A count report as a counting printer sends it: count field, second field 1, flag field (by
// default flag bytes 0x03 and 0x00 and a space), and tail (a CR LF, where the printer ends it with
// one).
std::string countReport(int countField, const char* tail = "", const char* flagField = "0300 ") {
    char text[40];
    std::snprintf(text, sizeof text, "\x02%08d,01,%s\x03%s", countField, flagField, tail);
    return text;
}

// readCount's result, count, second field and status bytes.
struct ReadCount {
    unsigned int code = 0;
    int rc = 0, count = 0, second = 0;
    std::vector<char> flags;
};
ReadCount readCount(PrinterQuery* q) {
    ReadCount r;
    char flags[9] = {};
    r.code = codeOf([&] { r.rc = q->readCount(&r.count, &r.second, flags); });
    r.flags.assign(flags, flags + 9);
    return r;
}

// Sends a report to the host once readCount, armed for, has read once and found nothing: about
// 100 ms after the call (that read's quiet window), and never inside that first read, however
// busy the machine. The library's trace lines tell the moment.
class ReportWhileReadCountWaits {
public:
    ReportWhileReadCountWaits() { valdric_test::setLineObserver(&seen); }
    ~ReportWhileReadCountWaits() {
        valdric_test::setLineObserver(nullptr);
        std::lock_guard<std::mutex> g(s_lock);
        s_peer = nullptr;
    }
    void arm(bpeer::BarcodePrinterPeer& peer, int endpoint, const std::string& report) {
        std::lock_guard<std::mutex> g(s_lock);
        s_peer = &peer;
        s_endpoint = endpoint;
        s_report = report;
        s_inReadCount = false;
    }

private:
    static void seen(bool, const char* line) {
        std::lock_guard<std::mutex> g(s_lock);
        if (!s_peer) return;
        const std::string_view text(line);
        if (text.find("readCount-----in.") != std::string_view::npos) {
            s_inReadCount = true;
        } else if (s_inReadCount && text.find("read-----out.") != std::string_view::npos) {
            s_peer->send(s_endpoint, s_report);
            s_peer = nullptr;
        }
    }
    static inline std::mutex s_lock;
    static inline bpeer::BarcodePrinterPeer* s_peer = nullptr;
    static inline int s_endpoint = -1;
    static inline std::string s_report;
    static inline bool s_inReadCount = false;
};

// The count report that a counting printer sends on its own after a label waits for readCount:
// a query asked before it neither drops the report nor reads it as its own answer. One that
// comes while readCount waits is read within the read time-out.
TEST(GvrZInformationPart, CountReportsWaitForReadCount) {
    // Count field 12, second field 1, flag bytes 0x03 and 0x00: what the peer reports for its
    // 13th label when it has printed 12 before.
    const std::string report = "\x02" "00000012,01,0300 \x03";
    const std::string status = "\x02" "030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n"
                               "\x02" "000,0,0,0,0,2,4,0,00000000,0,0\x03\r\n"
                               "\x02" "1234,0\x03\r\n";
    struct Case {
        const char* what;
        std::function<void(GvrZRig&)> before;  // brings the report
    };
    ReportWhileReadCountWaits late;
    const Case cases[] = {
        {"a label printed before the queries",
         [](GvrZRig& rig) {
             rig.printer()->getPrinterConfigure()->StartingCounter(true);
             rig.builder()->cmdSetLabelSize(100, 100);
             rig.builder()->cmdPrintLabels(1, 1);
         }},
        {"waiting when a query asks",
         [&](GvrZRig& rig) {
             rig.printer()->getPrinterQuery()->isPaperOut();  // the line is up
             rig.peer().send(rig.endpoint(), report);
             ASSERT_TRUE(rig.peer().waitForHostInput(rig.endpoint(), 5000));
         }},
        {"ahead of the status answer",
         [&](GvrZRig& rig) {
             rig.peer().addRule({"~HS", {bpeer::Reply::text(report), bpeer::Reply::text(status, 100)}, 1});
         }},
        {"ahead of a text answer",
         [&](GvrZRig& rig) {
             rig.peer().addRule({"~WN00@ini,r,PrinterName~",
                                 {bpeer::Reply::text(report), bpeer::Reply::text("KRW-D816\r\n", 30)}, 1});
         }},
        {"sent after readCount's first read found none",
         [&](GvrZRig& rig) { late.arm(rig.peer(), rig.endpoint(), report); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GvrZRig rig;
        {
            auto l = rig.profile().lock();
            rig.profile().state().printed = 12;
        }
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        c.before(rig);
        unsigned int paperOut = 9;
        EXPECT_EQ(codeOf([&] { paperOut = q->isPaperOut(); }), 0u);
        EXPECT_EQ(paperOut, 0u);
        char name[260] = {};
        EXPECT_EQ(codeOf([&] { q->getPrinterName(name); }), 0u);
        EXPECT_STREQ(name, "KRW-D816");
        int count = 0, second = 0;
        char flags[9] = {};
        EXPECT_EQ(q->readCount(&count, &second, flags), 0);
        EXPECT_EQ(count, 13);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(std::vector<char>(flags, flags + 9), (std::vector<char>{1, 1, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(q->readCount(&count, &second, flags), -1);  // read once, gone
    }

    // Two reports before a query: each readCount takes the next, in the order they came.
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    q->isPaperOut();  // the line is up
    rig.peer().send(rig.endpoint(), report + "\x02" "00000013,01,0300 \x03");
    ASSERT_TRUE(rig.peer().waitForHostInput(rig.endpoint(), 5000));
    char name[260] = {};
    EXPECT_EQ(codeOf([&] { q->getPrinterName(name); }), 0u);
    int count = 0, second = 0;
    char flags[9] = {};
    EXPECT_EQ(q->readCount(&count, &second, flags), 0);
    EXPECT_EQ(count, 13);
    EXPECT_EQ(q->readCount(&count, &second, flags), 0);
    EXPECT_EQ(count, 14);
}


// A counting printer may put a label's report on its own between answers, or hold its reports
// for its next answer and send them just ahead of that answer, right behind it, or both; or send
// one ahead of it in two pieces, so that a read ends inside the report. Every query reads its own
// answer whole and as it was sent, and readCount takes the reports from wherever they came.
TEST(GvrZCountReports, AroundEveryAnswer) {
    using Place = bpeer::GvrZProfile::State::ReportPlace;
    const std::string label = "^XA^FO1,1^FDstored^FS^XZ";
    LabelEdit* edit = nullptr;  // the label editing part of the printer asked
    struct Answer {
        const char* what;
        bool readUntilWhole;  // read on until its end came (else one read while the printer sends)
        std::function<void(PrinterQuery*, int printed)> ask;  // asks, and checks the answer
    };
    const Answer answers[] = {
        {"host status", true, [](PrinterQuery* q, int) { EXPECT_EQ(q->isReadyToPrint(), 1u); }},
        {"extended status", false,
         [](PrinterQuery* q, int) {
             tagPrinterStatus s{};
             s.size = sizeof s;
             q->getPrinterStatusEX(&s);
             EXPECT_EQ(s.ready, 1u);
             EXPECT_EQ(s.otherError + s.headOpened + s.headTooHot, 0u);
         }},
        {"printer name", false,
         [](PrinterQuery* q, int) {
             char name[260] = {};
             EXPECT_STREQ(q->getPrinterName(name), "KRW-D816");
         }},
        {"setting cell", false, [](PrinterQuery* q, int) { EXPECT_EQ(q->getPrintDensity(), 15); }},
        {"font names", true,
         [](PrinterQuery* q, int) {
             std::vector<char> names(260 * 100);
             unsigned int count = 0, need = 0;
             q->getFontFileName(names.data(), &count, &need);
             EXPECT_EQ(count, 1u);
             EXPECT_STREQ(names.data(), "E:A.TTF");
         }},
        {"stored format", true,
         [&](PrinterQuery* q, int) {
             std::vector<char> content(Connection::kReplyBufferSize);
             unsigned int length = 0, need = 0;
             q->getFormatFileContent("E:L", content.data(), &length, &need);
             EXPECT_EQ(std::string(content.data(), length), label);
         }},
        {"free memory", true,
         [](PrinterQuery* q, int) {
             unsigned int flash = 0, ram = 0;
             q->getRemainingMemory(&flash, &ram);
             EXPECT_EQ(flash, 6291456u);
             EXPECT_EQ(ram, 1536000u);
         }},
        {"label counter", false,
         [](PrinterQuery* q, int printed) { EXPECT_EQ(q->getPrintPcsNum(false), printed); }},
        {"RFID log", false,
         [&](PrinterQuery*, int) {
             char log[64] = {};
             unsigned int length = sizeof log;
             edit->rfidLogData(log, &length);
             EXPECT_EQ(std::string(log, length), "RFID OK\r\n");
         }},
    };
    struct Placing {
        Place place;
        const char* what;
        int labels;          // printed before each answer, one report each
        bool splitsAReport;  // a read may end inside a report: only answers read until whole
    };
    const Placing places[] = {{Place::OnItsOwn, "on its own", 1, false},
                              {Place::AheadOfNextAnswer, "ahead of the answer", 1, false},
                              {Place::BehindNextAnswer, "behind the answer", 1, false},
                              {Place::AroundNextAnswer, "one ahead of the answer and one behind it", 2, false},
                              {Place::SplitAheadOfNextAnswer, "ahead of the answer, split across two reads", 1, true}};
    for (const Placing& p : places) {
        SCOPED_TRACE(p.what);
        GvrZRig rig;
        {
            auto l = rig.profile().lock();
            auto& st = rig.profile().state();
            st.printed = 12;
            st.files = {{"E:A.TTF", "f"}, {"E:L.ZPL", label}};
            st.reportsAt = p.place;
        }
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        edit = rig.printer()->getLabelEdit();
        rig.printer()->getPrinterConfigure()->StartingCounter(true);
        rig.sentOnce("~wn25@printpcs,s,a");
        int printed = 12;
        for (const Answer& a : answers) {
            if (p.splitsAReport && !a.readUntilWhole) continue;
            SCOPED_TRACE(a.what);
            for (int i = 0; i < p.labels; ++i) rig.builder()->cmdPrintLabels(1, 1);
            printed += p.labels;
            EXPECT_EQ(codeOf([&] { a.ask(q, printed); }), 0u);
            for (int i = p.labels - 1; i >= 0; --i) {
                const ReadCount r = readCount(q);
                EXPECT_EQ(r.rc, 0);
                EXPECT_EQ(r.count, printed - i);
                EXPECT_EQ(r.second, 1);
            }
        }
    }
}

// Bytes inside an answer that look like a count report (STX, 8 digits, a byte, 2 digits, a byte,
// 5 hexadecimal digits) are the answer's: the query returns them as the printer sent them, and
// readCount, with no label printed, finds no report.
TEST(GvrZCountReports, ReportShapedBytesInAnAnswerStayInIt) {
    const std::string shaped = "\x02" "20240117,01,0300 \x03";
    const std::string format = "^XA^FO10,10^FD" + shaped + "^FS^XZ";
    struct Case {
        const char* what;
        std::function<void(GvrZRig&)> store;  // what the printer holds, or how it answers
        std::function<void(GvrZRig&)> ask;    // asks, and checks the answer
    };
    auto state = [](GvrZRig& rig, const std::function<void(bpeer::GvrZProfile::State&)>& change) {
        auto l = rig.profile().lock();
        change(rig.profile().state());
    };
    const Case cases[] = {
        {"a stored format's field data",
         [&](GvrZRig& rig) { state(rig, [&](auto& st) { st.files = {{"E:F.ZPL", format}}; }); },
         [&](GvrZRig& rig) {
             PrinterQuery* q = rig.printer()->getPrinterQuery();
             unsigned int need = 0, length = 0;
             q->getFormatFileContent("E:F", nullptr, nullptr, &need);
             ASSERT_EQ(need, format.size());
             std::unique_ptr<char[]> content(new char[need]);
             EXPECT_EQ(codeOf([&] { q->getFormatFileContent("E:F", content.get(), &length, &need); }), 0u);
             EXPECT_EQ(std::string(content.get(), length), format);
         }},
        {"the printer's name",
         [&](GvrZRig& rig) { state(rig, [&](auto& st) { st.name = "F" + shaped; }); },
         [&](GvrZRig& rig) {
             char name[260] = {};
             EXPECT_STREQ(rig.printer()->getPrinterQuery()->getPrinterName(name), ("F" + shaped).c_str());
         }},
        {"the printer's name sent without a line end",
         [&](GvrZRig& rig) {
             rig.peer().addRule({"~WN00@ini,r,PrinterName~", {bpeer::Reply::text("F" + shaped + "G")}, 1});
         },
         [&](GvrZRig& rig) {
             char name[260] = {};
             EXPECT_STREQ(rig.printer()->getPrinterQuery()->getPrinterName(name), ("F" + shaped + "G").c_str());
         }},
        {"the third line of the host status",
         [&](GvrZRig& rig) { state(rig, [&](auto& st) { st.l3 = shaped.substr(1, shaped.size() - 2); }); },
         [](GvrZRig& rig) {
             tagPrinterStatus s{};
             s.size = sizeof s;
             EXPECT_EQ(codeOf([&] { rig.printer()->getPrinterQuery()->getPrinterStatus(&s); }), 0u);
             EXPECT_EQ(s.ready, 1u);
         }},
        {"the RFID log",
         [&](GvrZRig& rig) { state(rig, [&](auto& st) { st.rfidLog = "TAG " + shaped + " OK\r\n"; }); },
         [&](GvrZRig& rig) {
             char log[64] = {};
             unsigned int length = sizeof log;
             EXPECT_EQ(codeOf([&] { rig.printer()->getLabelEdit()->rfidLogData(log, &length); }), 0u);
             EXPECT_EQ(std::string(log, length), "TAG " + shaped + " OK\r\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GvrZRig rig;
        c.store(rig);
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        c.ask(rig);
        int count = 0, second = 0;
        char flags[9] = {};
        EXPECT_EQ(q->readCount(&count, &second, flags), -1);
        EXPECT_EQ(count, 0);
    }
}

// A setting value is hexadecimal digits and blanks, and a printer may send it without a line end:
// reports right behind it, with or without CR LF, are no part of it; readCount gets them, and the
// next query reads only its own answer. A report's flag field may end in a flag character rather
// than a space: the report still runs to its ETX.
TEST(GvrZCountReports, BehindASettingValueWithoutLineEnd) {
    struct Case {
        const char* what;
        std::string reply;
        std::vector<int> counts;
        std::vector<char> flags{1, 1, 0, 0, 0, 0, 0, 0, 0};  // of each report: the default flag field's
    };
    const Case cases[] = {
        {"a report", "0000000F" + countReport(40), {41}},
        {"a report with CR LF", "0000000F" + countReport(40, "\r\n"), {41}},
        {"two reports with CR LF", "0000000F" + countReport(40, "\r\n") + countReport(41, "\r\n"), {41, 42}},
        {"a report with CR LF behind a value with CR LF", "0000000F\r\n" + countReport(40, "\r\n"), {41}},
        {"a report with CR LF ahead of the value", countReport(40, "\r\n") + "0000000F", {41}},
        // Flag bytes 0x05 and 0x02, then a flag character where the others have a space.
        {"a report with CR LF whose flag field ends in a flag character",
         "0000000F" + countReport(40, "\r\n", "05027"), {41}, {1, 0, 1, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GvrZRig rig;
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        rig.peer().addRule({"~WN00@eep,r,12,0,7~", {bpeer::Reply::text(c.reply)}, 1});
        int density = 0;
        EXPECT_EQ(codeOf([&] { density = q->getPrintDensity(); }), 0u);
        EXPECT_EQ(density, 15);
        for (int count : c.counts) {
            const ReadCount r = readCount(q);
            EXPECT_EQ(r.rc, 0);
            EXPECT_EQ(r.count, count);
            EXPECT_EQ(r.flags, c.flags);
        }
        char name[260] = {};
        EXPECT_EQ(codeOf([&] { q->getPrinterName(name); }), 0u);
        EXPECT_STREQ(name, "KRW-D816");
    }
}

// The extended status is one byte, whatever it holds: a report behind it, with or without CR LF,
// is the report's, and a status byte of STX is still the status.
TEST(GvrZCountReports, BehindTheExtendedStatusByte) {
    struct Case {
        const char* what;
        std::string reply;
        unsigned int headOpened;
    };
    const Case cases[] = {
        {"a report", std::string(1, '\0') + countReport(40), 0},
        {"a report with CR LF", std::string(1, '\0') + countReport(40, "\r\n"), 0},
        {"a status of STX with CR LF, then a report with CR LF", "\x02\r\n" + countReport(40, "\r\n"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GvrZRig rig;
        {
            auto l = rig.profile().lock();
            rig.profile().state().hqes = c.reply;
        }
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        tagPrinterStatus s{};
        s.size = sizeof s;
        EXPECT_EQ(codeOf([&] { q->getPrinterStatusEX(&s); }), 0u);
        EXPECT_EQ(s.ready, c.headOpened ? 0u : 1u);
        EXPECT_EQ(s.headOpened, c.headOpened);
        const ReadCount r = readCount(q);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.count, 41);
    }
}

// Reports that waited unread, so many that one read brings them all: readCount takes one per
// call and keeps the rest for the calls after it, in the order they came.
TEST(GvrZCountReports, ManyWaitingReportsAreTakenInTurn) {
    struct Case {
        int reports;
        const char* tail;
    };
    for (const Case& c : {Case{6, ""}, Case{7, "\r\n"}, Case{8, ""}}) {
        SCOPED_TRACE(c.reports);
        GvrZRig rig;
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        q->isPaperOut();  // the line is up
        std::string waiting;
        for (int i = 0; i < c.reports; ++i) waiting += countReport(40 + i, c.tail);
        rig.peer().send(rig.endpoint(), waiting);
        ASSERT_TRUE(rig.peer().waitForHostInput(rig.endpoint(), 5000));
        for (int i = 0; i < c.reports; ++i) {
            const ReadCount r = readCount(q);
            EXPECT_EQ(r.code, 0u);
            EXPECT_EQ(r.rc, 0);
            EXPECT_EQ(r.count, 41 + i);
        }
    }
}

// getPrintPcsNum reads the label counter, the printer's answer when asked, or listening only what
// the printer sends on its own; the reports just ahead of it or right behind it, however many a
// batch of labels left waiting and whatever follows them, are set aside for readCount, and
// without a counter among them the call finds no count.
TEST(GvrZCountReports, CounterRead) {
    // Reports of count fields from, from + 1, ... (readCount gives each field + 1).
    auto reports = [](int from, int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += countReport(from + i);
        return text;
    };
    const std::string counter = "PrintPcsNum=41\r\n";
    struct Case {
        const char* what;
        bool asked;        // the printer's answer to the counter request (else sent before the call)
        std::string sent;  // in one write
        int pcs;           // getPrintPcsNum's result
        int firstCount;    // readCount's first count, then one more each call
        int reports;
    };
    const Case cases[] = {
        {"a report ahead", false, reports(40, 1) + counter, 41, 41, 1},
        {"a report behind", false, counter + reports(40, 1), 41, 41, 1},
        {"six reports ahead", false, reports(35, 6) + counter, 41, 36, 6},
        {"eight reports ahead", false, reports(33, 8) + counter, 41, 34, 8},
        {"four reports ahead and four behind", false, reports(33, 4) + counter + reports(37, 4), 41, 34, 8},
        {"six reports and no counter", false, reports(35, 6), 0, 36, 6},
        {"asked: a report behind", true, "PrintPcsNum=5\r\n" + countReport(40), 5, 41, 1},
        // The answer's end, not the reply's, tells where the reports begin: what follows them
        // (a printer's XON) does not make them part of the answer.
        {"asked: a report behind, then an XON", true, "PrintPcsNum=5\r\n" + countReport(40) + "\x11", 5, 41, 1},
        {"asked: a counter without line end, then a report with CR LF", true,
         "PrintPcsNum=5" + countReport(40, "\r\n"), 5, 41, 1},
        // Without a line end the counter's digits end it, whatever follows the reports behind it.
        {"asked: a counter without line end, a report, then an XON", true, "PrintPcsNum=5" + countReport(40) + "\x11",
         5, 41, 1},
        {"asked: a counter without line end, two reports with CR LF, then an XON", true,
         "PrintPcsNum=5" + countReport(40, "\r\n") + countReport(41, "\r\n") + "\x11", 5, 41, 2},
        {"asked: a report ahead, a counter without line end, a report behind, then an XON", true,
         countReport(39) + "PrintPcsNum=5" + countReport(40) + "\x11", 5, 40, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GvrZRig rig;
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        if (c.asked) {
            rig.peer().addRule({"~wn25@printpcs,r", {bpeer::Reply::text(c.sent)}, 1});
        } else {
            q->isPaperOut();  // the line is up
            rig.peer().send(rig.endpoint(), c.sent);
            ASSERT_TRUE(rig.peer().waitForHostInput(rig.endpoint(), 5000));
        }
        int pcs = -1;
        EXPECT_EQ(codeOf([&] { pcs = q->getPrintPcsNum(!c.asked); }), 0u);
        EXPECT_EQ(pcs, c.pcs);
        for (int i = 0; i < c.reports; ++i) {
            const ReadCount r = readCount(q);
            EXPECT_EQ(r.rc, 0);
            EXPECT_EQ(r.count, c.firstCount + i);
        }
    }
}

// A counting printer that holds the reports of a batch of labels for its next answer: the asked
// label counter gets its number, and readCount every report.
TEST(GvrZCountReports, AskedCounterBehindABatchOfReports) {
    for (int labels : {6, 8}) {
        SCOPED_TRACE(labels);
        GvrZRig rig;
        {
            auto l = rig.profile().lock();
            rig.profile().state().printed = 12;
            rig.profile().state().reportsAt = bpeer::GvrZProfile::State::ReportPlace::AheadOfNextAnswer;
        }
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        rig.printer()->getPrinterConfigure()->StartingCounter(true);
        for (int i = 0; i < labels; ++i) rig.builder()->cmdPrintLabels(1, 1);
        int pcs = -1;
        EXPECT_EQ(codeOf([&] { pcs = q->getPrintPcsNum(false); }), 0u);
        EXPECT_EQ(pcs, 12 + labels);
        for (int i = 1; i <= labels; ++i) {
            const ReadCount r = readCount(q);
            EXPECT_EQ(r.rc, 0);
            EXPECT_EQ(r.count, 12 + i);
        }
    }
}

// Reports kept belong to one connection to one printer: after a disconnect, and after the same
// connection object connects again (to another printer or the same one), readCount gets only
// what the printer now connected reports.
TEST(GvrZCountReports, KeptReportsEndWithTheirConnection) {
    struct Case {
        const char* what;
        bool anotherPrinter;
        int count;  // of the label printed after the connect
    };
    const Case cases[] = {{"another printer", true, 101}, {"the same printer again", false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bpeer::BarcodePrinterPeer other;
        auto otherProfile = std::make_shared<bpeer::GvrZProfile>();
        otherProfile->state().printed = 100;
        otherProfile->state().counting = true;
        const int otherEndpoint = other.listenTcp(0);
        other.setProfile(otherProfile);
        other.start();

        GvrZRig rig;
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        rig.printer()->getPrinterConfigure()->StartingCounter(true);
        rig.sentOnce("~wn25@printpcs,s,a");
        for (int i = 0; i < 3; ++i) rig.builder()->cmdPrintLabels(1, 1);
        EXPECT_EQ(q->isPaperOut(), 0u);  // the three reports came before its answer: kept
        rig.connection()->disconnect();
        int count = 0, second = 0;
        char flags[9] = {};
        EXPECT_EQ(codeOf([&] { q->readCount(&count, &second, flags); }), 13u);
        EXPECT_EQ(count, 0);

        tagPortInfo record = netRecord("127.0.0.1", c.anotherPrinter ? other.tcpPort(otherEndpoint)
                                                                    : rig.peer().tcpPort(rig.endpoint()));
        rig.connection()->connect(&record);
        rig.builder()->cmdPrintLabels(1, 1);
        EXPECT_EQ(q->readCount(&count, &second, flags), 0);
        EXPECT_EQ(count, c.count);
    }
}

}  // namespace
}  // namespace bsdktest
