// The query, configuration, stored-format, download and RFID parts of a GvrZ printer end to end:
// what the peer's printer is asked and sent, and what its answers become for the caller.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ScriptedBuilder.h"
#include "platform/Clock.h"

namespace bsdktest {
namespace {

using Lines = std::vector<std::string>;

// The commands the printer received that start with prefix.
Lines commandsStarting(GvrZRig& rig, const std::string& prefix) {
    Lines out;
    // The match can only be at position 0, so a command that merely contains the prefix later on
    // is left out. The order of arrival is kept.
    for (const auto& c : rig.profile().commands())
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

// The stages share one rig: records refused before the printer is asked, a table that sets one
// value in the printer's state and reads it through the record and the matching flag call, and a
// count of the requests the flag calls make.
TEST(GvrZStatusPart, RecordChecksAndFlagsFromThePrinter) {
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    // Wrong sizes: code 15, the record unchanged byte for byte, nothing asked.
    for (uint32_t size : {0u, 55u, 57u}) {
        tagPrinterStatus s;
        // The pattern makes any write visible, even one that only clears the record before
        // refusing it. The copy is taken after the size is set, because that field must stay as it
        // was too.
        std::memset(&s, 0x5A, sizeof s);
        s.size = size;
        const tagPrinterStatus before = s;
        EXPECT_EQ(codeOf([&] { q->getPrinterStatus(&s); }), 15u) << size;
        EXPECT_EQ(codeOf([&] { q->getPrinterStatusEX(&s); }), 15u) << size;
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << size;
    }
    EXPECT_EQ(codeOf([&] { q->getPrinterStatus(nullptr); }), 2u);
    // An empty list shows that the size and null checks come before any request to the printer.
    EXPECT_EQ(rig.profile().commands(), Lines{});

    // Each row ties one position in the host status to a record field and to the flag call for the
    // same condition, so one loop body checks both paths. An index of -1 leaves that line at its
    // default.
    struct Case {
        const char* what;
        int l1Index, l1Value;  // a value in line 1 of the host status (index -1: none)
        int l2Index, l2Value;  // and in line 2
        uint32_t tagPrinterStatus::*field;
        unsigned int (PrinterQuery::*flag)();
        uint32_t expected, ready;
    };
    // Only the value 1 counts as paused when readiness is worked out: with 2, the field and the
    // flag both give 2, yet ready stays 1.
    const Case cases[] = {
        {.what = "paused", .l1Index = 2, .l1Value = 1, .l2Index = -1, .l2Value = 0,
         .field = &tagPrinterStatus::paused, .flag = &PrinterQuery::isPaused, .expected = 1, .ready = 0},
        {.what = "paused 2", .l1Index = 2, .l1Value = 2, .l2Index = -1, .l2Value = 0,
         .field = &tagPrinterStatus::paused, .flag = &PrinterQuery::isPaused, .expected = 2, .ready = 1},
        {.what = "paper out", .l1Index = 1, .l1Value = 1, .l2Index = -1, .l2Value = 0,
         .field = &tagPrinterStatus::paperOut, .flag = &PrinterQuery::isPaperOut, .expected = 1, .ready = 0},
        {.what = "head open", .l1Index = -1, .l1Value = 0, .l2Index = 2, .l2Value = 1,
         .field = &tagPrinterStatus::headOpened, .flag = &PrinterQuery::isHeadOpened, .expected = 1, .ready = 0},
        {.what = "buffer full", .l1Index = 5, .l1Value = 1, .l2Index = -1, .l2Value = 0,
         .field = &tagPrinterStatus::receiveBufferFull, .flag = &PrinterQuery::isReceiveBufferFull, .expected = 1, .ready = 0},
        {.what = "ribbon out", .l1Index = -1, .l1Value = 0, .l2Index = 3, .l2Value = 1,
         .field = &tagPrinterStatus::ribbonOut, .flag = &PrinterQuery::isRibbonOut, .expected = 1, .ready = 0},
        {.what = "head too hot", .l1Index = 10, .l1Value = 1, .l2Index = -1, .l2Value = 0,
         .field = &tagPrinterStatus::headTooHot, .flag = &PrinterQuery::isHeadTooHot, .expected = 1, .ready = 0},
        {.what = "ribbon near out never reported", .l1Index = -1, .l1Value = 0, .l2Index = -1, .l2Value = 0,
         .field = &tagPrinterStatus::ribbonNearOut, .flag = &PrinterQuery::isRibbonNearOut, .expected = 0, .ready = 1},
    };
    tagPrinterStatus s{};
    s.size = 56;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto l = rig.profile().lock();
            auto& st = rig.profile().state();
            // A fresh state wipes the value of the row before; without it conditions would pile up
            // and ready could be 0 for the wrong reason. The lock ends with this block, before the
            // query is made.
            st = bpeer::GvrZProfile::State{};
            if (c.l1Index >= 0) st.l1[c.l1Index] = c.l1Value;
            if (c.l2Index >= 0) st.l2[c.l2Index] = c.l2Value;
        }
        // The record still holds the previous answer, and now a reserved value of 77. Getting 0
        // back shows that the call clears that field, while size must survive as 56 or the next
        // row would be refused with code 15.
        s.reserved = 77;
        q->getPrinterStatus(&s);  // the same record every time
        EXPECT_EQ(s.size, 56u);
        EXPECT_EQ(s.reserved, 0u);
        EXPECT_EQ(s.*c.field, c.expected);
        EXPECT_EQ(s.ready, c.ready);
        EXPECT_EQ((q->*c.flag)(), c.expected);
    }
    // Every flag operation asks anew.
    rig.clear();
    q->isPaperOut();
    q->isRibbonOut();
    EXPECT_EQ(commandsStarting(rig, "~HS"), (Lines{"~HS", "~HS"}));
    // The language is the builder's; nothing is sent for it.
    rig.clear();
    EXPECT_EQ(q->getPrinterLanguage(), LANGUAGE_GvrZ);
    EXPECT_EQ(rig.profile().commands(), Lines{});
}

TEST(GvrZStatusPart, OtherLanguagesLanguageAndExtendedStatus) {
    GvrZRig rig(LANGUAGE_GvrT);
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    EXPECT_EQ(q->getPrinterLanguage(), LANGUAGE_GvrT);
    LogLines log;
    // Under this language the extended status is only a log line: a null record is accepted and
    // nothing goes to the printer.
    q->getPrinterStatusEX(nullptr);
    EXPECT_EQ(log.lines(), Lines{"PrinterQueryGvrT: getPrinterStatusEX-----in."});
    EXPECT_EQ(rig.sent(), "");
}

TEST(GvrZInformationPart, ListsContentTextsAndSettings) {
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    {
        auto l = rig.profile().lock();
        auto& st = rig.profile().state();
        // Each list call picks by extension: .ZPL is a format, .GRF an image, .TTF and .FNT are
        // fonts. With the 45 files added below, the fonts come to 46.
        st.files = {{"E:LABEL1.ZPL", "^XA^DFE:LABEL1.ZPL^FS^FO1,1^FN1^FS^XZ"}, {"R:ABC.GRF", "x"}, {"E:ARIAL.TTF", "z"}};
        for (int i = 0; i < 45; ++i) st.files["E:F" + std::to_string(100 + i) + ".FNT"] = "f";
        st.cells["0x0f"] = 127;
        st.serial = "D816A0012345";
        st.firmware = "V";  // a one-character reply (the printer adds CR LF)
    }
    // Two calls: the size, then the names.
    unsigned int count = 0, need = 0;
    q->getFormatFileName(nullptr, nullptr, &need);
    EXPECT_EQ(need, 260u);
    std::vector<char> names(need);
    q->getFormatFileName(names.data(), &count, &need);
    EXPECT_EQ(count, 1u);
    // Format names lose their extension on the way to the caller; the font names below keep
    // theirs.
    EXPECT_STREQ(names.data(), "E:LABEL1");
    q->getFontFileName(nullptr, nullptr, &need);
    EXPECT_EQ(need, 46u * 260);
    names.assign(need, '#');
    q->getFontFileName(names.data(), &count, &need);
    EXPECT_EQ(count, 46u);
    EXPECT_STREQ(names.data(), "E:ARIAL.TTF");
    // Names sit in slots of 260 bytes, in sorted order. ARIAL takes slot 0 and F100 slot 1, so
    // F144 lands in slot 45, the last of the 46.
    EXPECT_STREQ(names.data() + 45 * 260, "E:F144.FNT");
    q->getImageFileName(nullptr, &count, &need);
    EXPECT_EQ(count, 1u);

    // Content: asked with ".ZPL" appended, first the length, then the text.
    rig.clear();
    q->getFormatFileContent("E:LABEL1", nullptr, nullptr, &need);
    EXPECT_EQ(need, 37u);
    // The reported 37 does not include a terminator. The extra zero byte lets the text be read as
    // a string whether or not the call adds one.
    std::vector<char> content(need + 1, '\0');
    unsigned int length = 0;
    q->getFormatFileContent("E:LABEL1", content.data(), &length, &need);
    EXPECT_EQ(std::string(content.data()), "^XA^DFE:LABEL1.ZPL^FS^FO1,1^FN1^FS^XZ");
    EXPECT_EQ(length, 37u);
    EXPECT_EQ(commandsStarting(rig, "^HF"), (Lines{"^HFE:LABEL1.ZPL", "^HFE:LABEL1.ZPL"}));
    EXPECT_EQ(codeOf([&] { q->getFormatFileContent("", nullptr, nullptr, &need); }), 2u);
    EXPECT_EQ(codeOf([&] { q->getFormatFileContent("E:X", nullptr, nullptr, nullptr); }), 2u);

    char text[260];
    EXPECT_STREQ(q->getSerialNumber(text), "D816A0012345");
    // The builder's own calls leave CR LF on these texts; here it has been taken off. The
    // one-character reply is the short case, where just "V" may remain.
    EXPECT_STREQ(q->getFirmwareVersion(text), "V");
    EXPECT_EQ(q->getPrintSpeed(), 5u);  // 127 mm/s: 50 tenths of inches
    unsigned int flash = 0, ram = 0;
    q->getRemainingMemory(&flash, &ram);
    EXPECT_EQ(flash, 6291456u);
    EXPECT_EQ(ram, 1536000u);
    EXPECT_EQ(codeOf([&] { q->getRemainingMemory(&flash, nullptr); }), 2u);
}

TEST(GvrZInformationPart, NameListsBeyondTheListingAreCut) {
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    {
        auto l = rig.profile().lock();
        // Numbering from 1000 keeps the names equally long, so text order is number order and the
        // hundredth name is G1099.
        for (int i = 0; i < 150; ++i) rig.profile().state().files["E:G" + std::to_string(1000 + i) + ".GRF"] = "g";
    }
    LogLines log;
    unsigned int count = 0, need = 0;
    q->getImageFileName(nullptr, nullptr, &need);
    EXPECT_EQ(need, 100u * 260);
    // One slot more than the call is told about, filled with '#': a changed byte there means a
    // write past the given size.
    std::vector<char> names(need + 260, '#');
    q->getImageFileName(names.data(), &count, &need);
    EXPECT_EQ(count, 100u);
    EXPECT_STREQ(names.data() + 99 * 260, "E:G1099.GRF");
    EXPECT_EQ(names[100 * 260], '#');
    // The sizing call and the filling call each fetch and cut the listing, so the note about 150 -
    // 100 = 50 names appears twice.
    EXPECT_EQ(log.with("50 dropped.").size(), 2u);
}

// A listing longer than the reply buffer: the names that arrived up to the cut, the cut and the
// names beyond 100 noted, and the rest of the listing read and dropped, so that the printer's
// next answers are its own. Over TCP and over a serial line, where the rest waits in the line
// until it is read.
class LongListing : public ::testing::TestWithParam<GvrZRig::Port> {};

TEST_P(LongListing, IsReadUpToTheCutAndTheRestDropped) {
    GvrZRig rig(LANGUAGE_GvrZ, GetParam());
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    {
        auto l = rig.profile().lock();
        for (int i = 0; i < 700; ++i) rig.profile().state().files["E:FONT" + std::to_string(1000 + i) + ".TTF"] = "f";
        rig.profile().state().l1[1] = 1;  // paper out
    }
    LogLines log;
    unsigned int need = 0;
    EXPECT_EQ(codeOf([&] { q->getFontFileName(nullptr, nullptr, &need); }), 0u);
    EXPECT_EQ(need, 100u * 260);
    EXPECT_EQ(log.with("cut there.").size(), 1u);
    EXPECT_EQ(log.with("dropped.").size(), 1u);
    char name[260] = {};
    // The next two questions prove that the rest was read away: listing text still waiting would
    // be taken for the printer's name. Paper out was set to 1 so that a zeroed status cannot pass
    // for a real one.
    EXPECT_EQ(codeOf([&] { q->getPrinterName(name); }), 0u);
    EXPECT_STREQ(name, "KRW-D816");
    unsigned int paperOut = 0;
    EXPECT_EQ(codeOf([&] { paperOut = q->isPaperOut(); }), 0u);
    EXPECT_EQ(paperOut, 1u);
}

INSTANTIATE_TEST_SUITE_P(Ports, LongListing, ::testing::Values(GvrZRig::Port::Tcp, GvrZRig::Port::Com),
                         [](const auto& info) { return std::string(GvrZRig::portName(info.param)); });

TEST(GvrZInformationPart, SettingRecordInTheOrderOfItsQueries) {
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    {
        auto l = rig.profile().lock();
        // Keys are spelled as the queries spell them, so "1C" and "0x1C" are separate entries. The
        // paper mode comes from the first, and 2 there becomes 1 in the record.
        auto& cells = rig.profile().state().cells;
        cells["12"] = 20;
        cells["0x0f"] = 127;
        cells["1C"] = 2;
        cells["0x18"] = 12;
        cells["0x01"] = 0x85;
        rig.profile().state().name = "KRW";
    }
    tagPrinterSetting s{};
    s.size = sizeof s;
    q->getPrinterSetting(&s);
    EXPECT_EQ(s.size, 696u);
    EXPECT_EQ(s.printDensity, 20);
    EXPECT_EQ(s.printSpeed, 5u);
    EXPECT_EQ(s.paperMode, 1);
    EXPECT_EQ(s.resolution, 304);
    // 0x85 is a sign bit with seven bits of magnitude: 0x80 means minus and 0x05 is 5. Read as
    // two's complement it would wrongly be -123.
    EXPECT_EQ(s.tearOffset, -5);
    EXPECT_STREQ(s.printerName, "KRW");
    EXPECT_STREQ(s.firmwareVersion, "V2.31.7");
    EXPECT_STREQ(s.serialNumber, "D816A0012345");
    EXPECT_STREQ(s.sdkVersion, "V1.0");
    Lines asked;
    // Each command is cut at its second '~', which leaves the part naming the cell and its bits.
    // The search starts at 1 to skip the leading one; if there is no second, the whole command is
    // kept.
    for (const auto& c : rig.profile().commands()) asked.push_back(c.substr(0, c.find('~', 1)));
    // The exact sequence is compared, so an added, dropped or moved query fails here. Cell 0x1C is
    // read twice with different bits, and 0x1E follows the second reading because the media is not
    // continuous; otherwise 0x1B would be read. The SDK version needs no query.
    EXPECT_EQ(asked, (Lines{"~WN00@eep,r,12,0,7", "~WN00@eep,r,0x0f,0,15", "~WN00@eep,r,1C,0,2", "~WN00@eep,r,0x0D,0,1",
                            "~WN00@eep,r,0x1C,4,7", "~WN00@eep,r,0x18,0,7", "~WN00@eep,r,0x2B,0,2",
                            "~WN00@eep,r,0x48,0,1", "~WN00@eep,r,0x1C,0,2", "~WN00@eep,r,0x1E,0,15",
                            "~WN00@eep,r,0x0C,0,15", "~WN00@eep,r,0x01,8,15", "~WN00@eep,r,0x01,0,7", "~WN01@version",
                            "~WN00@ini,r,PrinterName", "~WN00@ini,r,Serial0"}));
}

TEST(GvrZInformationPart, LabelCounters) {
    GvrZRig rig;
    PrinterQuery* q = rig.printer()->getPrinterQuery();
    PrinterConfigure* c = rig.printer()->getPrinterConfigure();
    {
        auto l = rig.profile().lock();
        rig.profile().state().printed = 12;
    }
    EXPECT_EQ(q->getPrintPcsNum(false), 12);
    // Listening only: nothing is asked and nothing comes.
    rig.clear();
    EXPECT_EQ(q->getPrintPcsNum(true), 0);
    EXPECT_EQ(rig.profile().commands(), Lines{});
    // Counting with reports: the report of a printed label is read.
    c->StartingCounter(true);
    // The start command is looked for before the label is printed, since the report read below
    // belongs to a label printed while counting is on.
    rig.sentOnce("~wn25@printpcs,s,a");
    rig.builder()->cmdSetLabelSize(100, 100);
    rig.builder()->cmdPrintLabels(1, 1);
    int count = 0, second = 0;
    char flags[9] = {};
    EXPECT_EQ(q->readCount(&count, &second, flags), 0);
    // The counter goes on from the 12 already printed, so one more label makes 13.
    EXPECT_EQ(count, 13);
    c->StopCounting();
    rig.sentOnce("~wn25@printpcs,t");
}

TEST(GvrZConfigurePart, CommandsAtThePrinter) {
    GvrZRig rig;
    PrinterConfigure* c = rig.printer()->getPrinterConfigure();
    struct Case {
        const char* what;
        std::function<void()> op;
        const char* bytes;
    };
    // Some arguments change on the way: density 45 is held at 30, the tear offset gets a sign and
    // three digits, and the first label offset is negated, so 10 is sent as -10. The 99 given to
    // the print parameters does not appear in the text. The tear offset and counter commands end
    // without CR LF.
    const Case cases[] = {
        {"defaults", [&] { c->restoreDefaults(); }, "^XA^JUF^XZ\r\n"},
        {"delete", [&] { c->deleteFile("E:LOGO.BMP"); }, "^XA^IDE:LOGO.BMP^XZ\r\n"},
        {"format", [&] { c->formatFlash(); }, "^XA^JBE^XZ\r\n"},
        {"clock", [&] { c->setClock(12, 31, 2026, 23, 59, 58); }, "^XA^ST12,31,2026,23,59,58^XZ\r\n"},
        {"speed", [&] { c->setPrintSpeed(4); }, "^XA^PR4^XZ\r\n"},
        {"density above 30", [&] { c->setDensity(45); }, "~SD30\r\n"},
        {"paper", [&] { c->setPaperMode(3); }, "^XA^JSA^MNM^XZ\r\n"},
        {"tear", [&] { c->setTearOffset(-45); }, "~TA-045"},
        {"print para", [&] { c->setPrintPara(2, 1, 99); }, "^XA^MMP^MTD^XZ\r\n"},
        {"label offset", [&] { c->setLabelOffset(10, 20); }, "^XA^LS-10^LT20^XZ\r\n"},
        {"direction", [&] { c->setPrintDirection(2); }, "^XA^POI^XZ\r\n"},
        {"counter", [&] { c->StartingCounter(false); }, "~wn25@printpcs,s"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        rig.clear();
        EXPECT_EQ(codeOf(k.op), 0u);
        EXPECT_EQ(rig.sent(std::strlen(k.bytes)), k.bytes);
    }
    // Values the builder refuses reach nobody; names that do not fit are refused before sending.
    rig.clear();
    // A refused paper mode still gives the caller code 0 although nothing is sent, while a bad
    // file name comes back as code 2.
    EXPECT_EQ(codeOf([&] { c->setPaperMode(9); }), 0u);
    EXPECT_EQ(codeOf([&] { c->deleteFile(std::string(260, 'A').c_str()); }), 2u);
    EXPECT_EQ(codeOf([&] { c->deleteFile(""); }), 2u);
    EXPECT_EQ(c->bindPrinter(0), 0);
    c->formatFlash();  // a marker that everything before it has arrived
    // Had a call above sent anything, its bytes would come before these 12 and the comparison
    // would fail. That covers the binding call too.
    EXPECT_EQ(rig.sent(12), "^XA^JBE^XZ\r\n");
}

}  // namespace
}  // namespace bsdktest
