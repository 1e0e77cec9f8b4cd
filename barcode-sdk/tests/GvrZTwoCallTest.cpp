// The two-call queries of a GvrZ printer end to end: a size call, then a data call with the
// caller's buffer. need_bytes handed in (not 0) is the room of that buffer, whatever else this or
// another thread asked before; only a data call handed 0 falls back on the size its own thread
// was told for the same query, once. Buffers are exactly the size the caller states, so the
// sanitizer tree sees any byte written past them.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GvrZRig.h"

namespace bsdktest {
namespace {

constexpr size_t kTwoCallGuard = 512;
constexpr char kTwoCallGuardByte = '\xA5';

bool guardIntact(const std::vector<char>& buffer, size_t from) {
    return std::all_of(buffer.begin() + long(from), buffer.end(), [](char c) { return c == kTwoCallGuardByte; });
}

// "E:F00.TTF" ... : the printer lists n fonts.
std::string fontName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "E:F%02d.TTF", i);
    return name;
}

void storeFonts(GvrZRig& rig, int n) {
    auto l = rig.profile().lock();
    for (int i = 0; i < n; ++i) rig.profile().state().files[fontName(i)] = "f";
}

unsigned int fontListSize(PrinterQuery* q) {
    unsigned int need = 0;
    q->getFontFileName(nullptr, nullptr, &need);
    return need;
}

// A data call of the font list with a buffer and the need_bytes the caller hands in.
struct FontDataCall {
    unsigned int code = 0;
    unsigned int count = 0;
    unsigned int need = 0;  // as the call left it
};
FontDataCall fontData(PrinterQuery* q, char* names, unsigned int handed) {
    FontDataCall r;
    r.need = handed;
    r.code = codeOf([&] { q->getFontFileName(names, &r.count, &r.need); });
    return r;
}

// A thread of its own that runs what it is handed, one thing at a time: run() returns once the
// thing has run there. A worker of a caller's pool, or a caller's UI thread.
class CallerThread {
public:
    CallerThread() : m_thread([this] { loop(); }) {}
    ~CallerThread() {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void run(const std::function<void()>& f) {
        std::unique_lock<std::mutex> l(m_lock);
        m_task = f;
        m_changed.notify_all();
        m_changed.wait(l, [&] { return !m_task; });
    }

private:
    void loop() {
        std::unique_lock<std::mutex> l(m_lock);
        for (;;) {
            m_changed.wait(l, [&] { return m_stop || m_task; });
            if (m_stop) return;
            m_task();
            m_task = nullptr;
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<void()> m_task;
    bool m_stop = false;
    std::thread m_thread;
};

// The two-call queries when the printer's answer grew between the calls (a file stored
// meanwhile): the size the caller passes in is its buffer's capacity. What fits is copied, the
// size needed is reported and code 10 thrown; nothing lands in the guard region after the
// buffer. Over TCP and over a serial line.
class TwoCallQueries : public ::testing::TestWithParam<GvrZRig::Port> {};

TEST_P(TwoCallQueries, ASecondReplyLongerThanTheFirstStaysInsideTheBuffer) {
    const std::string shortLabel = "^XA^FO1,1^XZ", longLabel = "^XA^FO1,1^FDa label stored meanwhile^FS^XZ";
    using NameQuery = void (PrinterQuery::*)(char*, unsigned int*, unsigned int*);
    struct Case {
        const char* what;
        NameQuery query;
        const char* first;  // stored before the first call
        const char* added;  // stored between the calls
        const char* handed;  // the first name as the query hands it
    };
    const Case cases[] = {
        {"format names", &PrinterQuery::getFormatFileName, "E:A.ZPL", "E:B.ZPL", "E:A"},
        {"image names", &PrinterQuery::getImageFileName, "E:A.PNG", "E:LOGOTYPE.BMP", "E:A.PNG"},
        {"font names", &PrinterQuery::getFontFileName, "E:A.TTF", "E:ARIALBD.TTF", "E:A.TTF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GvrZRig rig(LANGUAGE_GvrZ, GetParam());
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        {
            auto l = rig.profile().lock();
            rig.profile().state().files = {{c.first, shortLabel}};
        }
        unsigned int count = 0, need = 0;
        (q->*c.query)(nullptr, nullptr, &need);
        ASSERT_EQ(need, 260u);
        {
            auto l = rig.profile().lock();
            rig.profile().state().files[c.added] = longLabel;
        }
        std::vector<char> names(need + kTwoCallGuard, kTwoCallGuardByte);
        EXPECT_EQ(codeOf([&] { (q->*c.query)(names.data(), &count, &need); }), 10u);
        EXPECT_TRUE(guardIntact(names, 260));
        EXPECT_EQ(need, 520u);
        EXPECT_EQ(count, 1u);  // the names in the buffer
        EXPECT_STREQ(names.data(), c.handed);
        // The size asked again, then a buffer of that size: both names (once: each listing costs
        // its quiet wait).
        if (c.query != &PrinterQuery::getFormatFileName) continue;
        (q->*c.query)(nullptr, nullptr, &need);
        ASSERT_EQ(need, 520u);
        names.assign(need + kTwoCallGuard, kTwoCallGuardByte);
        EXPECT_EQ(codeOf([&] { (q->*c.query)(names.data(), &count, &need); }), 0u);
        EXPECT_EQ(count, 2u);
        EXPECT_TRUE(guardIntact(names, 520));
    }

    // A stored format's content.
    GvrZRig rig(LANGUAGE_GvrZ, GetParam());
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    {
        auto l = rig.profile().lock();
        rig.profile().state().files = {{"E:L.ZPL", shortLabel}};
    }
    unsigned int need = 0, length = 0;
    q->getFormatFileContent("E:L", nullptr, nullptr, &need);
    ASSERT_EQ(need, shortLabel.size());
    {
        auto l = rig.profile().lock();
        rig.profile().state().files["E:L.ZPL"] = longLabel;
    }
    std::vector<char> content(need + kTwoCallGuard, kTwoCallGuardByte);
    EXPECT_EQ(codeOf([&] { q->getFormatFileContent("E:L", content.data(), &length, &need); }), 10u);
    EXPECT_TRUE(guardIntact(content, shortLabel.size()));
    EXPECT_EQ(need, longLabel.size());
    EXPECT_EQ(length, shortLabel.size());  // the bytes in the buffer
    EXPECT_EQ(std::string(content.data(), length), longLabel.substr(0, length));
    q->getFormatFileContent("E:L", nullptr, nullptr, &need);
    ASSERT_EQ(need, longLabel.size());
    content.assign(need + kTwoCallGuard, kTwoCallGuardByte);
    EXPECT_EQ(codeOf([&] { q->getFormatFileContent("E:L", content.data(), &length, &need); }), 0u);
    EXPECT_EQ(std::string(content.data(), length), longLabel);
    EXPECT_TRUE(guardIntact(content, longLabel.size()));
}

INSTANTIATE_TEST_SUITE_P(Ports, TwoCallQueries, ::testing::Values(GvrZRig::Port::Tcp, GvrZRig::Port::Com),
                         [](const auto& info) { return std::string(GvrZRig::portName(info.param)); });

// need_bytes 0 in a data call: a caller that never asks the size passes 0 with a buffer of its
// own, and gets everything; after its size call, a fresh 0 is held to the size it was told. A
// caller that hands in another value states its buffer's room: a larger one takes the list, a
// smaller one gets code 10 with nothing written past it.
TEST(TwoCallQueries, NeedBytesZeroIsBoundedOnlyByTheSizeItsThreadWasTold) {
    const std::string label = "^XA^FO1,1^FDstored^FS^XZ";
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    {
        auto l = rig.profile().lock();
        rig.profile().state().files = {{"E:A.TTF", "f"}, {"E:B.TTF", "f"}, {"E:C.TTF", "f"}, {"E:LOGO.PNG", "p"},
                                       {"E:L.ZPL", label}};
    }
    // One call, a buffer of room for 100 names, need_bytes 0.
    std::vector<char> names(26000, kTwoCallGuardByte);
    unsigned int count = 0, need = 0;
    EXPECT_EQ(codeOf([&] { q->getImageFileName(names.data(), &count, &need); }), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(need, 260u);
    EXPECT_STREQ(names.data(), "E:LOGO.PNG");
    // The content query, a buffer of 10240 bytes, need_bytes 0.
    std::vector<char> content(Connection::kReplyBufferSize, '\0');
    unsigned int length = 0;
    need = 0;
    EXPECT_EQ(codeOf([&] { q->getFormatFileContent("E:L", content.data(), &length, &need); }), 0u);
    EXPECT_EQ(std::string(content.data(), length), label);
    EXPECT_EQ(need, label.size());

    // The size, then the names with a fresh 0, with a value larger than the list, and with one
    // smaller than a name.
    struct Handed {
        unsigned int need;
        unsigned int code, count;
    };
    ASSERT_EQ(fontListSize(q), 3u * 260);
    for (const Handed& h : {Handed{0, 0, 3}, Handed{0xA5A5A5A5u, 0, 3}, Handed{7, 10, 0}}) {
        SCOPED_TRACE(h.need);
        names.assign(3 * 260 + kTwoCallGuard, kTwoCallGuardByte);
        need = h.need;
        count = 9;
        EXPECT_EQ(codeOf([&] { q->getFontFileName(names.data(), &count, &need); }), h.code);
        EXPECT_EQ(count, h.count);
        EXPECT_EQ(need, 3u * 260);
        EXPECT_TRUE(guardIntact(names, h.count ? 3 * 260 : 0));
        if (h.count) {
            EXPECT_STREQ(names.data() + 2 * 260, "E:C.TTF");
        }
    }
    content.assign(label.size() + kTwoCallGuard, kTwoCallGuardByte);
    need = 0;
    q->getFormatFileContent("E:L", nullptr, nullptr, &need);
    ASSERT_EQ(need, label.size());
    need = 0;
    EXPECT_EQ(codeOf([&] { q->getFormatFileContent("E:L", content.data(), &length, &need); }), 0u);
    EXPECT_EQ(std::string(content.data(), length), label);
    EXPECT_TRUE(guardIntact(content, label.size()));

    // A font stored after the size question: a fresh 0 is still held to the size reported.
    q->getFontFileName(nullptr, nullptr, &need);
    {
        auto l = rig.profile().lock();
        rig.profile().state().files["E:D.TTF"] = "f";
    }
    names.assign(3 * 260 + kTwoCallGuard, kTwoCallGuardByte);
    need = 0;
    EXPECT_EQ(codeOf([&] { q->getFontFileName(names.data(), &count, &need); }), 10u);
    EXPECT_EQ(need, 4u * 260);
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(guardIntact(names, 3 * 260));
    // The caller tries again with a buffer of the size reported: the size told was used up, so a
    // fresh 0 and need_bytes as the call left it both take the whole list.
    for (unsigned int handed : {0u, 4u * 260}) {
        SCOPED_TRACE(handed);
        names.assign(4 * 260 + kTwoCallGuard, kTwoCallGuardByte);
        const FontDataCall r = fontData(q, names.data(), handed);
        EXPECT_EQ(r.code, 0u);
        EXPECT_EQ(r.count, 4u);
        EXPECT_EQ(r.need, 4u * 260);
        EXPECT_STREQ(names.data() + 3 * 260, "E:D.TTF");
        EXPECT_TRUE(guardIntact(names, 4 * 260));
    }
}

// A caller that never asks the size hands in 0 with a buffer of its own, taken to hold what the
// query's work buffer of 10240 bytes holds: 39 names. A longer list gives code 10, the 39 names
// and the whole list's size, and not a byte past those 10240; a caller that states the room of a
// buffer that holds the list gets every name.
TEST(TwoCallBounds, NeedBytesZeroWithNoSizeAskedHoldsToTenKilobytes) {
    constexpr unsigned int kOwnRoom = 10240;
    struct Case {
        int fonts;
        unsigned int code;
    };
    for (const Case& c : {Case{39, 0}, Case{40, 10}, Case{41, 10}}) {
        SCOPED_TRACE(c.fonts);
        GvrZRig rig;
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        storeFonts(rig, c.fonts);
        const unsigned int whole = 260u * c.fonts;
        {
            std::unique_ptr<char[]> names(new char[kOwnRoom]);
            const FontDataCall r = fontData(q, names.get(), 0);
            EXPECT_EQ(r.code, c.code);
            EXPECT_EQ(r.count, 39u);
            EXPECT_EQ(r.need, whole);
            EXPECT_EQ(std::string(names.get() + 38 * 260), fontName(38));
        }
        std::unique_ptr<char[]> names(new char[whole]);
        const FontDataCall r = fontData(q, names.get(), whole);
        EXPECT_EQ(r.code, 0u);
        EXPECT_EQ(r.count, unsigned(c.fonts));
        EXPECT_EQ(std::string(names.get() + whole - 260), fontName(c.fonts - 1));
    }
}

// A caller polling a growing list with its own buffer: each data call is bounded by the room it
// hands in; the size it was told bounds only the one data call that hands in 0 after it.
TEST(TwoCallBounds, ACallerPollingAGrowingListStaysInItsBuffer) {
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    storeFonts(rig, 2);
    ASSERT_EQ(fontListSize(q), 520u);
    std::unique_ptr<char[]> names(new char[520]);
    storeFonts(rig, 3);
    for (unsigned int handed : {0u, 520u, 520u}) {
        SCOPED_TRACE(handed);
        const FontDataCall r = fontData(q, names.get(), handed);
        EXPECT_EQ(r.code, 10u);
        EXPECT_EQ(r.need, 780u);
        EXPECT_EQ(r.count, 2u);
        EXPECT_STREQ(names.get() + 260, "E:F01.TTF");
    }
    // A new size call, a buffer of that size.
    ASSERT_EQ(fontListSize(q), 780u);
    names.reset(new char[780]);
    const FontDataCall r = fontData(q, names.get(), 0);
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(r.count, 3u);
    EXPECT_STREQ(names.get() + 520, "E:F02.TTF");
}

// A data call that hands in its buffer's room is bounded by it alone: a longer list gives code
// 10 and the names that fit, never a byte past the buffer, whatever size this thread, another
// caller on it or an ended thread was told before.
TEST(TwoCallBounds, TheRoomHandedInBoundsTheDataCall) {
    struct Case {
        const char* what;
        std::function<void(GvrZRig&, PrinterQuery*)> before;  // leaves four fonts stored
        bool dataCallOnANewThread;
    };
    const Case cases[] = {
        {"this thread was told a longer list",
         [](GvrZRig& rig, PrinterQuery* q) {
             storeFonts(rig, 4);
             ASSERT_EQ(fontListSize(q), 1040u);
         },
         false},
        {"another caller on this thread sized the list after it grew",
         [](GvrZRig& rig, PrinterQuery* q) {
             storeFonts(rig, 2);
             ASSERT_EQ(fontListSize(q), 520u);  // the caller whose buffer is 520 bytes
             storeFonts(rig, 4);
             ASSERT_EQ(fontListSize(q), 1040u);  // another caller
         },
         false},
        {"an ended thread was told a longer list",
         [](GvrZRig& rig, PrinterQuery* q) {
             storeFonts(rig, 4);
             for (int i = 0; i < 3; ++i) std::thread([&] { EXPECT_EQ(fontListSize(q), 1040u); }).join();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GvrZRig rig;
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        auto dataCall = [&] {
            std::unique_ptr<char[]> names(new char[520]);
            const FontDataCall r = fontData(q, names.get(), 520);
            EXPECT_EQ(r.code, 10u);
            EXPECT_EQ(r.count, 2u);
            EXPECT_EQ(r.need, 1040u);
            EXPECT_STREQ(names.get() + 260, "E:F01.TTF");
        };
        if (c.dataCallOnANewThread) {
            std::thread([&] { c.before(rig, q); }).join();
            std::thread(dataCall).join();
        } else {
            c.before(rig, q);
            dataCall();
        }
    }

    // The content query: 30 bytes of room after this thread was told 3000.
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    const std::string label = "^XA^FO1,1^FD" + std::string(2982, 'x') + "^FS^XZ";
    {
        auto l = rig.profile().lock();
        rig.profile().state().files = {{"E:L.ZPL", label}};
    }
    unsigned int need = 0, length = 0;
    q->getFormatFileContent("E:L", nullptr, nullptr, &need);
    ASSERT_EQ(need, 3000u);
    std::unique_ptr<char[]> content(new char[30]);
    need = 30;
    EXPECT_EQ(codeOf([&] { q->getFormatFileContent("E:L", content.get(), &length, &need); }), 10u);
    EXPECT_EQ(length, 30u);
    EXPECT_EQ(need, 3000u);
    EXPECT_EQ(std::string(content.get(), 30), label.substr(0, 30));
}

// A caller whose buffer holds the list gets code 0 and every name, on whichever thread it calls
// and whatever that thread was told before: the size a thread was told bounds only its own next
// data call of the same list on the same printer that hands in 0, and dies with the thread.
TEST(TwoCallBounds, ABufferThatHoldsTheListGetsEveryName) {
    struct Case {
        const char* what;
        // Runs the calls before on the caller's thread (or on threads of its own); leaves four
        // fonts stored.
        std::function<void(GvrZRig&, PrinterQuery*, CallerThread& caller)> before;
        unsigned int room, handed;  // the data call's buffer and need_bytes
        bool onANewThread;          // the data call on a thread started after the calls before
    };
    // The caller's thread sized a list of two fonts and fetched it, handing in handed; then two
    // more fonts were stored.
    auto sizedAndFetched = [](unsigned int handed) {
        return [handed](GvrZRig& rig, PrinterQuery* q, CallerThread& t) {
            storeFonts(rig, 2);
            t.run([&] {
                ASSERT_EQ(fontListSize(q), 520u);
                std::vector<char> names(520);
                EXPECT_EQ(fontData(q, names.data(), handed).code, 0u);
            });
            storeFonts(rig, 4);
        };
    };
    std::unique_ptr<GvrZRig> otherPrinter;  // a second printer the caller drives
    const Case cases[] = {
        {"another thread sized the list after it grew; its buffer and size handed on",
         [](GvrZRig& rig, PrinterQuery* q, CallerThread& y) {
             storeFonts(rig, 2);
             y.run([&] { EXPECT_EQ(fontListSize(q), 520u); });
             storeFonts(rig, 4);
             CallerThread x;
             x.run([&] { EXPECT_EQ(fontListSize(q), 1040u); });
         },
         1040, 1040, false},
        {"need_bytes 0 after this thread's size call and a data call handing in 0", sizedAndFetched(0), 10240, 0,
         false},
        {"need_bytes 0 after this thread's size call and a data call handing in its room", sizedAndFetched(520),
         10240, 0, false},
        {"need_bytes 0 on a new thread after an ended thread was told a shorter list",
         [](GvrZRig& rig, PrinterQuery* q, CallerThread&) {
             storeFonts(rig, 2);
             for (int i = 0; i < 3; ++i) std::thread([&] { EXPECT_EQ(fontListSize(q), 520u); }).join();
             storeFonts(rig, 4);
         },
         10240, 0, true},
        {"need_bytes 0 after this thread sized a shorter list on another printer",
         [&otherPrinter](GvrZRig& rig, PrinterQuery*, CallerThread& t) {
             otherPrinter = std::make_unique<GvrZRig>();
             storeFonts(*otherPrinter, 2);
             t.run([&] { EXPECT_EQ(fontListSize(otherPrinter->printer()->getPrinterQuery()), 520u); });
             storeFonts(rig, 4);
         },
         10240, 0, false},
        {"need_bytes 0 after this thread sized a shorter list of images",
         [](GvrZRig& rig, PrinterQuery* q, CallerThread& t) {
             storeFonts(rig, 4);
             {
                 auto l = rig.profile().lock();
                 rig.profile().state().files["E:LOGO.PNG"] = "p";
             }
             t.run([&] {
                 unsigned int need = 0;
                 q->getImageFileName(nullptr, nullptr, &need);
                 EXPECT_EQ(need, 260u);
             });
         },
         10240, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GvrZRig rig;
        PrinterQuery* q = rig.printer()->getPrinterQuery();
        auto dataCall = [&] {
            SCOPED_TRACE(c.what);  // the trace is per thread
            std::unique_ptr<char[]> names(new char[c.room]);
            const FontDataCall r = fontData(q, names.get(), c.handed);
            EXPECT_EQ(r.code, 0u);
            EXPECT_EQ(r.count, 4u);
            EXPECT_EQ(r.need, 1040u);
            EXPECT_STREQ(names.get() + 3 * 260, "E:F03.TTF");
        };
        CallerThread caller;
        c.before(rig, q, caller);
        if (c.onANewThread)
            std::thread(dataCall).join();
        else
            caller.run(dataCall);
    }
}

// A pool of four workers runs each job's size call and data call on whichever worker is free
// (here the size call on one worker, the data call on the next); the list grows by a font from
// job to job and stays as it is within a job. Every data call gets the whole list.
TEST(TwoCallBounds, APoolRunsEachCallOnAnyWorker) {
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    CallerThread pool[4];
    for (int job = 0; job < 8; ++job) {
        SCOPED_TRACE(job);
        storeFonts(rig, job + 1);
        unsigned int need = 0;
        pool[job % 4].run([&] { q->getFontFileName(nullptr, nullptr, &need); });
        ASSERT_EQ(need, 260u * (job + 1));
        pool[(job + 1) % 4].run([&] {
            std::unique_ptr<char[]> names(new char[need]);
            const FontDataCall r = fontData(q, names.get(), need);
            EXPECT_EQ(r.code, 0u);
            EXPECT_EQ(r.count, unsigned(job + 1));
            EXPECT_EQ(std::string(names.get() + 260 * job), fontName(job));
        });
    }
}

// Two callers on one printer, each on its thread, their calls one after the other, each data
// call handing in 0: each is bounded by its own caller's size call.
TEST(TwoCallBounds, TwoThreadsOnOnePrinterKeepTheirOwnBounds) {
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    storeFonts(rig, 2);
    CallerThread first, second;
    std::unique_ptr<char[]> firstNames, secondNames;
    first.run([&] {
        ASSERT_EQ(fontListSize(q), 520u);
        firstNames.reset(new char[520]);
    });
    second.run([&] {
        storeFonts(rig, 3);
        ASSERT_EQ(fontListSize(q), 780u);
        secondNames.reset(new char[780]);
    });
    first.run([&] {
        const FontDataCall r = fontData(q, firstNames.get(), 0);
        EXPECT_EQ(r.code, 10u);
        EXPECT_EQ(r.count, 2u);
        EXPECT_EQ(r.need, 780u);
    });
    second.run([&] {
        const FontDataCall r = fontData(q, secondNames.get(), 0);
        EXPECT_EQ(r.code, 0u);
        EXPECT_EQ(r.count, 3u);
    });
}

// The content of one stored format asked after the size of another: its own size call bounds it.
TEST(TwoCallBounds, EachFormatKeepsItsOwnBound) {
    const std::string shortLabel = "^XA^FO1,1^FDshort label^FS^XZ";
    const std::string longLabel = "^XA^FO1,1^FD" + std::string(2960, 'x') + "^FS^XZ";
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    {
        auto l = rig.profile().lock();
        rig.profile().state().files = {{"E:S.ZPL", shortLabel}, {"E:L.ZPL", longLabel}};
    }
    unsigned int need = 0, length = 0;
    q->getFormatFileContent("E:S", nullptr, nullptr, &need);
    ASSERT_EQ(need, shortLabel.size());
    std::unique_ptr<char[]> content(new char[need]);
    q->getFormatFileContent("E:L", nullptr, nullptr, &need);
    ASSERT_EQ(need, longLabel.size());
    {
        auto l = rig.profile().lock();
        rig.profile().state().files["E:S.ZPL"] = longLabel;  // stored anew meanwhile
    }
    need = 0;
    EXPECT_EQ(codeOf([&] { q->getFormatFileContent("E:S", content.get(), &length, &need); }), 10u);
    EXPECT_EQ(need, longLabel.size());
    EXPECT_EQ(length, shortLabel.size());
    EXPECT_EQ(std::string(content.get(), length), longLabel.substr(0, length));
}

}  // namespace
}  // namespace bsdktest
