// The query, configuration, stored-format and download parts of every language against a
// scripted builder double: which operations each language refuses (code 11, only the in line,
// nothing reaches the builder), how listed names and texts are treated, and how builder results
// and exceptions become codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedBuilder.h"

namespace bsdktest {
namespace {

using Calls = std::vector<std::string>;
using Ops = std::vector<std::pair<std::string, std::function<void()>>>;

// The name completes the class name in expected log lines: "PrinterQuery" and "GvrA" give
// "PrinterQueryGvrA". A language without its own case comes out as GvrZ.
const char* languageName(PrinterLanguage l) {
    switch (l) {
    case LANGUAGE_GvrA: return "GvrA";
    case LANGUAGE_GvrC: return "GvrC";
    case LANGUAGE_GvrE: return "GvrE";
    case LANGUAGE_GvrT: return "GvrT";
    default: return "GvrZ";
    }
}

// Runs every operation in every language, so the refused lists are checked both ways: a listed
// name must give 11, an unlisted one must not. A name in a list has to match its entry in ops
// exactly, or the refusal is expected of nothing.
TEST(QueryPartLanguages, Refusals) {
    struct Case {
        PrinterLanguage language;
        std::vector<std::string> refused;
    };
    const std::vector<std::string> settings = {"getPrinterSetting", "getSerialNumber", "getPrintSpeed", "getPaperMode",
                                               "getTearOffset", "getPrintDirection"};
    // Takes a by value, so the join grows a copy and settings itself stays unchanged.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {LANGUAGE_GvrA, with({"getFormatFileName", "getFormatFileContent", "getPrintPcsNum", "readCount"}, settings)},
        {LANGUAGE_GvrC, {"getFormatFileContent", "getPrintPcsNum", "readCount"}},
        {LANGUAGE_GvrE, {"getFormatFileContent", "getPrintPcsNum", "readCount"}},
        {LANGUAGE_GvrT, {"getFormatFileName", "getFormatFileContent", "getPrintPcsNum", "readCount"}},
        {LANGUAGE_GvrZ, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(languageName(c.language));
        Scripted s(c.language);
        PrinterQuery* q = s.printer()->getPrinterQuery();
        unsigned int need = 0, flash = 0, ram = 0;
        char buf[260];
        // The other languages get this record with its size set, while GvrA gets a null pointer,
        // which shows that its refusal comes before the argument check.
        tagPrinterSetting setting{};
        setting.size = sizeof setting;
        int n1, n2;
        char flags[9];
        // Refusals come before any argument is looked at: the null pointers below are not reached.
        const Ops ops = {
            {"getFormatFileName", [&] { q->getFormatFileName(nullptr, nullptr, &need); }},
            {"getFormatFileContent", [&] { q->getFormatFileContent(nullptr, nullptr, nullptr, nullptr); }},
            {"getImageFileName", [&] { q->getImageFileName(nullptr, nullptr, &need); }},
            {"getRemainingMemory", [&] { q->getRemainingMemory(&flash, &ram); }},
            {"getPrinterSetting", [&] { q->getPrinterSetting(c.language == LANGUAGE_GvrA ? nullptr : &setting); }},
            {"getSerialNumber", [&] { q->getSerialNumber(buf); }},
            {"getFirmwareVersion", [&] { q->getFirmwareVersion(buf); }},
            {"getPrintSpeed", [&] { q->getPrintSpeed(); }},
            {"getPaperMode", [&] { q->getPaperMode(); }},
            {"getTearOffset", [&] { q->getTearOffset(); }},
            {"getPrintDirection", [&] { q->getPrintDirection(); }},
            {"getPrintPcsNum", [&] { q->getPrintPcsNum(true); }},
            {"readCount", [&] { q->readCount(&n1, &n2, flags); }},
        };
        const std::vector<std::string>& refused = c.refused;
        for (const auto& [name, op] : ops) {
            SCOPED_TRACE(name);
            const bool refuses = std::find(refused.begin(), refused.end(), name) != refused.end();
            // One builder double serves all operations of a language, so its calls are emptied
            // before each one; otherwise an earlier accepted query would break the check that a
            // refusal reaches nothing.
            s.builder->calls.clear();
            LogLines log;
            const unsigned int code = codeOf(op);
            if (!refuses) {
                // Only 11 is ruled out here. Several operations are given null pointers, so an
                // accepted one may still end in another code.
                EXPECT_NE(code, 11u);
                continue;
            }
            EXPECT_EQ(code, 11u);
            EXPECT_EQ(s.builder->calls, Calls{});
            // Compares the whole log, not just one line of it: for GvrA and readCount it must be
            // exactly "PrinterQueryGvrA: readCount-----in.", with no error line after it.
            EXPECT_EQ(log.lines(), Calls{std::string("PrinterQuery") + languageName(c.language) + ": " + name + "-----in."});
        }
    }
}

// Follows the two-call use of the name lists: the first call, without a buffer, gives the size,
// and the second fills a buffer of that size. Names lie in slots of 260 bytes, so two names need
// 520.
TEST(QueryPartLanguages, NamesCutOrCopied) {
    // listed is what the builder double reports, and handed is what the caller must find in the
    // buffer for it.
    struct Case {
        PrinterLanguage language;
        std::function<void(PrinterQuery*, char*, unsigned int*, unsigned int*)> query;
        const char* listed;
        const char* handed;
    };
    // These wrappers give three member functions one signature, so that a table row can choose the
    // list to ask for.
    auto formats = [](PrinterQuery* q, char* n, unsigned int* c, unsigned int* b) { q->getFormatFileName(n, c, b); };
    auto images = [](PrinterQuery* q, char* n, unsigned int* c, unsigned int* b) { q->getImageFileName(n, c, b); };
    auto fonts = [](PrinterQuery* q, char* n, unsigned int* c, unsigned int* b) { q->getFontFileName(n, c, b); };
    // The rows pair languages that cut the line ending (GvrE, GvrA) with those that hand it on
    // (GvrC, GvrT). For GvrZ a format loses its .ZPL, while a font keeps its .TTF.
    const Case cases[] = {
        {LANGUAGE_GvrE, formats, "LABEL1\r\n", "LABEL1"},
        {LANGUAGE_GvrE, images, "LOGO\r\n", "LOGO"},
        {LANGUAGE_GvrC, formats, "LABEL1\r\n", "LABEL1\r\n"},
        {LANGUAGE_GvrC, fonts, "F1\r\n", "F1\r\n"},
        {LANGUAGE_GvrA, images, "PIC\r\n", "PIC"},
        {LANGUAGE_GvrT, images, "PIC\r\n", "PIC\r\n"},
        {LANGUAGE_GvrZ, formats, "E:LABEL1.ZPL", "E:LABEL1"},
        {LANGUAGE_GvrZ, fonts, "E:ARIAL.TTF", "E:ARIAL.TTF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(languageName(c.language)) + " " + c.listed);
        Scripted s(c.language);
        // The name under test comes second, so the check also covers where the second slot begins.
        s.builder->names = {"FIRST", c.listed};
        PrinterQuery* q = s.printer()->getPrinterQuery();
        unsigned int count = 0, need = 0;
        c.query(q, nullptr, nullptr, &need);
        EXPECT_EQ(need, 520u);
        // Filled with '#' instead of zeros, so that a name written without its terminator runs on
        // into the filling and fails the comparison.
        std::vector<char> names(need, '#');
        c.query(q, names.data(), &count, &need);
        EXPECT_EQ(count, 2u);
        EXPECT_STREQ(names.data(), "FIRST");
        EXPECT_STREQ(names.data() + 260, c.handed);
    }
}

// The steps share one builder double and depend on their order: text, value and throwCode stay as
// last set until a later step changes them.
TEST(QueryPartLanguages, TextsBuilderFailuresAndTheSettingRecord) {
    // A text is cut at its last CR when it holds CR LF; shorter texts stay.
    const std::pair<const char*, const char*> cuts[] = {
        {"D816A0012345\r\n", "D816A0012345"}, {"X", "X"}, {"\r\n", ""}, {"\r", "\r"}, {"A\r\nB\r\n", "A\r\nB"},
        {"A\r\nB\rC", "A\r\nB"},
    };
    Scripted s(LANGUAGE_GvrE);
    PrinterQuery* q = s.printer()->getPrinterQuery();
    // In "A\r\nB\rC" the CRs are at 1 and 4. The CR LF at 1 makes the text one to cut, and the cut
    // falls at 4, although no LF follows there. A lone "\r" has no CR LF and stays whole.
    for (const auto& [in, out] : cuts) {
        s.builder->text = in;
        char serial[128];
        EXPECT_STREQ(q->getSerialNumber(serial), out) << in;
    }
    // A builder exception passes through the name list with its failure line.
    s.builder->throwCode = 3;
    unsigned int need = 0, count = 0;
    char names[260];
    {
        LogLines log;
        EXPECT_EQ(codeOf([&] { q->getFontFileName(names, &count, &need); }), 3u);
        EXPECT_EQ(log.with("-----").back(), "E PrinterQueryGvrE: getFontFileName-----getFontFileName failed.");
    }
    // With the exception switched off, the 2 that follows can only come from the null size pointer
    // and not from the builder.
    s.builder->throwCode = 0;
    EXPECT_EQ(codeOf([&] { q->getFontFileName(names, &count, nullptr); }), 2u);

    // Speed in tenths comes back divided, remainder dropped; the record is filled and sized.
    s.builder->value = 45;
    // 45 / 10 is 4 in whole numbers.
    EXPECT_EQ(q->getPrintSpeed(), 4u);
    s.builder->text = "NAME\r\n";
    tagPrinterSetting setting{};
    setting.size = sizeof setting;
    s.builder->calls.clear();
    q->getPrinterSetting(&setting);
    // size went in as sizeof setting, so this also pins the record at 696 bytes. A field added to
    // or removed from tagPrinterSetting shows up here.
    EXPECT_EQ(setting.size, 696u);
    EXPECT_STREQ(setting.sdkVersion, "V1.0");
    EXPECT_STREQ(setting.printerName, "NAME");
    EXPECT_EQ(setting.printSpeed, 4u);
    // The same 45 from the builder serves both fields: the speed is divided to 4, while the
    // direction comes through undivided.
    EXPECT_EQ(setting.printDirection, 45);
    // Pins the order in which the record is filled: the serial number is the last thing asked of
    // the builder.
    EXPECT_EQ(s.builder->calls.back(), "serial");
    // The wrong size is refused and the record stays as it was.
    tagPrinterSetting small{};
    // One byte short of the accepted 696.
    small.size = 695;
    // Gives the name visible contents, so that a partly filled or zeroed record differs from the
    // copy taken below.
    std::memset(small.printerName, 'x', sizeof small.printerName);
    const tagPrinterSetting before = small;
    EXPECT_EQ(codeOf([&] { q->getPrinterSetting(&small); }), 15u);
    EXPECT_EQ(std::memcmp(&small, &before, sizeof small), 0);
    EXPECT_EQ(codeOf([&] { q->getPrinterSetting(nullptr); }), 2u);
    char v[8];
    EXPECT_STREQ(q->getSDKVersion(v), "V1.0");
    EXPECT_EQ(codeOf([&] { q->getSDKVersion(nullptr); }), 2u);
    // A null status on a language without the extended status: only the in line.
    LogLines log;
    // Code 0 despite the null pointer, unlike getPrinterSetting, which gives 2 for one.
    EXPECT_EQ(codeOf([&] { q->getPrinterStatusEX(nullptr); }), 0u);
    EXPECT_EQ(log.lines(), Calls{"PrinterQueryGvrE: getPrinterStatusEX-----in."});
}

// Checks for each language which settings are refused and, for setPrintPara and setClock, the
// exact calls made on the builder.
TEST(ConfigurePartLanguages, RefusalsAndWhatReachesTheBuilder) {
    struct Case {
        PrinterLanguage language;
        std::vector<std::string> refused;
        // What setPrintPara(1, 2, 99) must lead to on the builder. It is compared only where the
        // operation is accepted, so the empty list of GvrC is not used.
        Calls para;
    };
    // GvrA alone passes on the third value, as a second call "paraValue 99"; the other accepting
    // languages make just the call "para 1 2" and the 99 goes nowhere.
    const Case cases[] = {
        {LANGUAGE_GvrA, {"setTearOffset", "setLabelOffset", "StartingCounter", "StopCounting"}, {"para 1 2", "paraValue 99"}},
        {LANGUAGE_GvrC, {"setPrintPara", "setLabelOffset", "StartingCounter", "StopCounting"}, {}},
        {LANGUAGE_GvrE, {"setTearOffset", "setLabelOffset", "StartingCounter", "StopCounting"}, {"para 1 2"}},
        {LANGUAGE_GvrT, {"setLabelOffset", "StartingCounter", "StopCounting"}, {"para 1 2"}},
        {LANGUAGE_GvrZ, {}, {"para 1 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(languageName(c.language));
        Scripted s(c.language);
        PrinterConfigure* p = s.printer()->getPrinterConfigure();
        const Ops ops = {
            {"setTearOffset", [&] { p->setTearOffset(-5); }},
            {"setPrintPara", [&] { p->setPrintPara(1, 2, 99); }},
            {"setLabelOffset", [&] { p->setLabelOffset(3, 4); }},
            {"StartingCounter", [&] { p->StartingCounter(true); }},
            {"StopCounting", [&] { p->StopCounting(); }},
            {"setClock", [&] { p->setClock(12, 31, 2026, 23, 59, 58); }},
        };
        for (const auto& [name, op] : ops) {
            SCOPED_TRACE(name);
            const bool refuses = std::find(c.refused.begin(), c.refused.end(), name) != c.refused.end();
            s.builder->calls.clear();
            LogLines log;
            const unsigned int code = codeOf(op);
            // Stricter than the query test: the arguments here are valid, so an accepted operation
            // has to give 0 and not merely something other than 11.
            EXPECT_EQ(code, refuses ? 11u : 0u);
            if (refuses) {
                EXPECT_EQ(s.builder->calls, Calls{});
                EXPECT_EQ(log.lines().size(), 1u);
            }
            if (name == "setPrintPara" && !refuses) { EXPECT_EQ(s.builder->calls, c.para); }
            // No language refuses the clock, and its six numbers arrive in the order given, with
            // the year in full.
            if (name == "setClock") { EXPECT_EQ(s.builder->calls, Calls{"clock 12 31 2026 23 59 58"}); }
        }
        // bindPrinter: 0, nothing handed on. A builder refusal reaches nobody.
        s.builder->calls.clear();
        EXPECT_EQ(p->bindPrinter(7), 0);
        s.builder->result = 3;
        EXPECT_EQ(codeOf([&] { p->restoreDefaults(); }), 0u);
        // calls was last emptied before bindPrinter, so finding restoreDefaults alone also proves
        // that bindPrinter called nothing on the builder.
        EXPECT_EQ(s.builder->calls, Calls{"restoreDefaults"});
    }
}

// Pins the accepted lengths of a file name: 1 to 259 characters. Null, empty and 260 characters
// each give code 2 and one error line before the builder is called.
TEST(ConfigurePartLanguages, DeleteFileNames) {
    Scripted s(LANGUAGE_GvrZ);
    PrinterConfigure* p = s.printer()->getPrinterConfigure();
    LogLines log;
    EXPECT_EQ(codeOf([&] { p->deleteFile(nullptr); }), 2u);
    EXPECT_EQ(codeOf([&] { p->deleteFile(""); }), 2u);
    EXPECT_EQ(codeOf([&] { p->deleteFile(std::string(260, 'N').c_str()); }), 2u);
    EXPECT_EQ(s.builder->calls, Calls{});
    EXPECT_EQ(log.with("E ").size(), 3u);
    // Entries follow the order of the calls above: 0 is the null name and 1 the empty one, which
    // have different texts.
    EXPECT_EQ(log.with("E ")[0], "E PrinterConfigureGvrZ: deleteFile-----file_name is NULL.");
    EXPECT_EQ(log.with("E ")[1], "E PrinterConfigureGvrZ: deleteFile-----file_name is invalid.");
    // 259 characters and a terminator make 260 bytes, and the name must arrive uncut.
    const std::string longest(259, 'N');
    p->deleteFile(longest.c_str());
    EXPECT_EQ(s.builder->calls, Calls{"delete " + longest});
}

TEST(FormatPartLanguages, RefusalsChecksAndCopies) {
    // These two languages refuse before checking arguments: the same null pointers would give 2 in
    // a language that accepts the operation.
    for (PrinterLanguage l : {LANGUAGE_GvrA, LANGUAGE_GvrT}) {
        Scripted s(l);
        LabelFormat* f = s.printer()->getLabelFormat();
        EXPECT_EQ(codeOf([&] { f->downloadFormat(nullptr); }), 11u);
        EXPECT_EQ(codeOf([&] { f->printStoredFormat(nullptr, nullptr, 0); }), 11u);
    }
    std::vector<tagKeyValue> fields(3);
    for (auto& kv : fields) {
        // Fills each key to its last byte with no terminator, so that the check on the builder's
        // copies can tell a cleared key from one passed through.
        std::memset(kv.key, 'K', sizeof kv.key);
        std::strcpy(kv.value, "v");
    }
    // change edits the fields before the call, with null for no edit. A null line marks the case
    // that must succeed, and it decides which set of checks runs.
    struct Case {
        const char* what;
        std::function<void(std::vector<tagKeyValue>&)> change;
        const char* name;
        unsigned int count;
        bool nullFields;
        unsigned int code;
        const char* line;  // the error line's end, or its whole text for values
    };
    // The first rows break two rules at once to fix the order of the checks: null fields win over
    // a zero count, and a zero count wins over an empty name. A value of 4032 characters fills its
    // array and leaves no room for the terminator, so 4031 is the longest that passes.
    const Case cases[] = {
        {"null fields before a zero count", nullptr, "E:L", 0, true, 2, "printStoredFormat-----format_name or key_value is NULL."},
        {"zero count before the empty name", nullptr, "", 0, false, 2, "printStoredFormat-----key_num is 0."},
        {"empty name", nullptr, "", 3, false, 2, "printStoredFormat-----format_name is invalid."},
        {"empty second value", [](auto& f) { f[1].value[0] = '\0'; }, "E:L", 3, false, 2, "key_value[1].value-----value is invalid."},
        {"4032 characters", [](auto& f) { std::memset(f[0].value, 'a', sizeof f[0].value); }, "E:L", 3, false, 2,
         "key_value[0].value-----value is invalid."},
        {"4031 characters pass", [](auto& f) {
             std::memset(f[2].value, 'a', sizeof f[2].value - 1);
             f[2].value[sizeof f[2].value - 1] = '\0';
         }, "E:L", 3, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted s(LANGUAGE_GvrZ);
        // Each case changes its own copy; an emptied value left in fields would make the later
        // cases fail.
        std::vector<tagKeyValue> f = fields;
        if (c.change) c.change(f);
        LogLines log;
        EXPECT_EQ(codeOf([&] { s.printer()->getLabelFormat()->printStoredFormat(c.name, c.nullFields ? nullptr : f.data(), c.count); }),
                  c.code);
        if (c.line) {
            EXPECT_EQ(s.builder->calls, Calls{});
            ASSERT_FALSE(log.with("E ").empty());
            // The first error line must name the failed check, with the index of the bad field
            // where a value is at fault: changing f[1] gives key_value[1].value.
            EXPECT_EQ(log.with("E ")[0], std::string("E LabelFormatGvrZ: ") + c.line);
        } else {
            // GvrZ adds the extension to the name, so E:L arrives as E:L.ZPL, followed by the
            // field count.
            EXPECT_EQ(s.builder->calls, Calls{"format E:L.ZPL 3"});
            ASSERT_EQ(s.builder->fields.size(), 3u);
            // The explicit length compares all ten bytes of the key, where a plain C string would
            // end at the first zero. The caller's keys were full of 'K', so the builder gets
            // changed copies.
            for (const auto& kv : s.builder->fields) EXPECT_EQ(std::string(kv.key, sizeof kv.key), std::string(10, '\0'));
            EXPECT_EQ(std::strlen(s.builder->fields[2].value), 4031u);
        }
    }
    // GvrC and GvrE keep the name as given; a builder exception gets the failure line.
    Scripted e(LANGUAGE_GvrE);
    e.builder->throwCode = 3;
    LogLines log;
    EXPECT_EQ(codeOf([&] { e.printer()->getLabelFormat()->printStoredFormat("LABEL1", fields.data(), 1); }), 3u);
    // The call is on record although the builder threw, so the 3 came from the builder and not
    // from an earlier check.
    EXPECT_EQ(e.builder->calls, Calls{"format LABEL1 1"});
    EXPECT_EQ(log.with("E ").back(), "E LabelFormatGvrE: printStoredFormat-----printStoredFormat failed.");
}

// Covers two separate things: which downloads a language refuses, shown with files that do not
// exist, and how the builder's result becomes a code, shown with a real font file.
TEST(DownloadPartLanguages, RefusalsAndBuilderResults) {
    TempFolder dir;
    // Seven bytes, which is the 7 in the recorded "ttf E:FONT 7".
    dir.write("font.ttf", "TTFDATA");
    const std::string font = (dir.path() / "font.ttf").string();
    struct Case {
        PrinterLanguage language;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {LANGUAGE_GvrA, {"downloadTTF", "downloadImage"}},
        {LANGUAGE_GvrC, {"downloadImage", "downloadBMP"}},
        {LANGUAGE_GvrE, {"downloadTTF", "downloadImage", "downloadBMP"}},
        {LANGUAGE_GvrT, {}},
        {LANGUAGE_GvrZ, {"downloadPCX"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(languageName(c.language));
        Scripted s(c.language);
        ImageAndFont* d = s.printer()->getImageFont();
        // A missing file: refused languages say 11 before they look for it.
        const Ops ops = {
            {"downloadTTF", [&] { d->downloadTTF("/no/such.ttf", "E:F.TTF"); }},
            {"downloadImage", [&] { d->downloadImage("/no/such.png", "E:P", 1, 0); }},
            {"downloadBMP", [&] { d->downloadBMP("/no/such.bmp", "E:P", 1, 0); }},
            {"downloadPCX", [&] { d->downloadPCX("/no/such.pcx", "E:P"); }},
        };
        for (const auto& [name, op] : ops) {
            SCOPED_TRACE(name);
            const bool refuses = std::find(c.refused.begin(), c.refused.end(), name) != c.refused.end();
            LogLines log;
            // An accepted operation gets as far as the missing file and reports it: downloadImage
            // with 5, the other three with 6. A refused one must still say 11.
            EXPECT_EQ(codeOf(op), refuses ? 11u : name == "downloadImage" ? 5u : 6u);
            // GvrT writes no line at all.
            if (c.language == LANGUAGE_GvrT) { EXPECT_EQ(log.lines(), Calls{}); }
        }
    }
    // Builder results: 3 is code 2, 2 is code 11, others success; the bytes arrive whole.
    const std::pair<int, unsigned int> results[] = {{0, 0}, {3, 2}, {2, 11}, {5, 0}};
    // A new double for each result keeps the recorded calls down to one. The 5 stands for a result
    // with no code of its own, which counts as success.
    for (const auto& [result, code] : results) {
        Scripted s(LANGUAGE_GvrZ);
        s.builder->result = result;
        LogLines log;
        EXPECT_EQ(codeOf([&] { s.printer()->getImageFont()->downloadTTF(font.c_str(), "E:FONT"); }), code) << result;
        EXPECT_EQ(s.builder->calls, Calls{"ttf E:FONT 7"});
        EXPECT_EQ(std::string(s.builder->bytes.begin(), s.builder->bytes.end()), "TTFDATA");
        // Even results 3 and 2, which end in codes 2 and 11, leave no error line.
        EXPECT_EQ(log.with("E ").size(), 0u);
    }
}

}  // namespace
}  // namespace bsdktest
