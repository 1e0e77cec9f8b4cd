// The third generation's settings and readers: the frame each value gives (or its refusal with
// nothing sent) and how each answer is judged, on a scripted printer.
#include "src/printer/V3/tests/ScriptedV3.h"

namespace {

// Each test gets a freshly connected printer object from the base fixture's SetUp, with the record
// set to success. No handler is installed at that point, so a frame gets silence unless the test
// preloads an answer or sets a handler.
class Settings : public ScriptedV3 {};

// The printer's answer `code` [status] (status -1: silence).
struct Answer {
    // The command byte of the answer frame. Several rows deliberately give a code that belongs to
    // another command, to show whether the caller checks it.
    uint8_t code;
    // An int rather than a byte, so that -1 stays distinct from the byte 0xFF. Values from 0 to
    // 255 go out unchanged as the single data byte.
    int status;
};
Answer replyWith(uint8_t code, int status) { return {code, status}; }

// One setter call and what it must leave behind. A row with 0 frames expects the value to be
// refused before anything is written, so its answer is not used and its command and data are not
// compared.
struct SettingCase {
    const char* what;
    std::function<bool(cPrinterV3&)> call;
    Answer answer;
    uint8_t command;
    std::vector<uint8_t> data;  // of every frame sent
    size_t frames;
    bool result;
    // Also decides the expected success flag: 0 stands for a successful record, any other code for
    // a failed one.
    int code;
    const char* text;
    // Null means the console is not checked for this row, not that it must stay quiet.
    const char* consoleLine;
};

}  // namespace

// The answer is preloaded for the first try only and no handler is set, so a frame count of 5
// means one try with an unusable answer followed by four that heard nothing. A count of 1 means
// the first answer settled the call, or that the setter does not repeat.
TEST_F(Settings, SettersTable) {
    // The rows pin differences between setters that look alike. Density has only its upper end
    // refused here: 128 is out, while -5 goes out as its low byte, 0xFB. A zero status is recorded
    // as -2 by density and label type but as -1 by speed, paper and reset. Language succeeds on a
    // status of 2, where density treats 2 as no answer.
    const SettingCase cases[] = {
        {"density 0", [](cPrinterV3& p) { return p.setPrintDensity(0); }, replyWith(0x31, 1), 0x21, {0x00}, 1, true,
         0, "no error!", nullptr},
        {"density -5", [](cPrinterV3& p) { return p.setPrintDensity(-5); }, replyWith(0x31, 1), 0x21, {0xFB}, 1, true,
         0, "no error!", nullptr},
        {"density 127", [](cPrinterV3& p) { return p.setPrintDensity(127); }, replyWith(0x31, 1), 0x21, {0x7F}, 1,
         true, 0, "no error!", nullptr},
        {"density 128", [](cPrinterV3& p) { return p.setPrintDensity(128); }, replyWith(0x31, 1), 0x21, {}, 0, false,
         -3, "error setPrintDensity scope!", "error concentration scope!!"},
        {"density refused", [](cPrinterV3& p) { return p.setPrintDensity(1); }, replyWith(0x31, 0), 0x21, {0x01}, 1,
         false, -2, "printer command busy!", nullptr},
        {"density: five answers neither yes nor no", [](cPrinterV3& p) { return p.setPrintDensity(1); },
         replyWith(0x31, 2), 0x21, {0x01}, 5, false, -1, "printer command timeout!", nullptr},
        {"speed 0", [](cPrinterV3& p) { return p.setPrintSpeed(0); }, replyWith(0x32, 1), 0x22, {}, 0, false, -3,
         "error setPrintSpeed scope(0~5)!!", nullptr},
        {"speed: another command's yes is no answer", [](cPrinterV3& p) { return p.setPrintSpeed(5); },
         replyWith(0x23, 1), 0x22, {0x05}, 5, false, -1, "printer command timeout!", nullptr},
        {"speed refused by the speed answer", [](cPrinterV3& p) { return p.setPrintSpeed(1); }, replyWith(0x32, 0),
         0x22, {0x01}, 1, false, -1, "printer command refuse!", nullptr},
        {"speed: a zero status in another answer is a try", [](cPrinterV3& p) { return p.setPrintSpeed(1); },
         replyWith(0x23, 0), 0x22, {0x01}, 5, false, -1, "printer command timeout!", nullptr},
        {"label type", [](cPrinterV3& p) { return p.setPrintLabelType(2); }, replyWith(0x33, 1), 0x23, {0x02}, 1,
         true, 0, "no error!", nullptr},
        {"label type accepted only in its answer", [](cPrinterV3& p) { return p.setPrintLabelType(2); },
         replyWith(0x23, 1), 0x23, {0x02}, 5, false, -1, "printer command timeout!", nullptr},
        {"label type refused", [](cPrinterV3& p) { return p.setPrintLabelType(2); }, replyWith(0x33, 0), 0x23, {0x02},
         1, false, -2, "printer command refuse!", nullptr},
        {"label type 6", [](cPrinterV3& p) { return p.setPrintLabelType(6); }, replyWith(0x33, 1), 0x23, {}, 0, false,
         -3, "error setPrintLabelType scope(1~5)!!", "error paper type scope!!"},
        {"paper 0", [](cPrinterV3& p) { return p.setPrintPaper(0); }, replyWith(0x8F, 1), 0x8E, {0x00}, 1, true, 0,
         "no error!", nullptr},
        {"paper 6", [](cPrinterV3& p) { return p.setPrintPaper(6); }, replyWith(0x8F, 1), 0x8E, {}, 0, false, -3,
         "error setPrintPaper scope(1~5)!!", "error setPrintPaper scope!!"},
        {"paper -1", [](cPrinterV3& p) { return p.setPrintPaper(-1); }, replyWith(0x8F, 1), 0x8E, {}, 0, false, -3,
         "error setPrintPaper scope(1~5)!!", nullptr},
        {"paper refused", [](cPrinterV3& p) { return p.setPrintPaper(3); }, replyWith(0x8F, 0), 0x8E, {0x03}, 1,
         false, -1, "printer command refuse!", nullptr},
        {"power-off 4", [](cPrinterV3& p) { return p.setPrinterAutoShutDownTime(4); }, replyWith(0x37, 1), 0x27,
         {0x04}, 1, true, 0, "no error!", nullptr},
        {"power-off 5", [](cPrinterV3& p) { return p.setPrinterAutoShutDownTime(5); }, replyWith(0x37, 1), 0x27, {},
         0, false, -3, "error poweroff time scope(1~4)!!", "error poweroff time scope(1~4)!!"},
        {"language", [](cPrinterV3& p) { return p.setPrinterLanguageType(2); }, replyWith(0x36, 2), 0x26, {0x02}, 1,
         true, 0, "no error!", nullptr},
        {"language 3", [](cPrinterV3& p) { return p.setPrinterLanguageType(3); }, replyWith(0x36, 1), 0x26, {}, 0,
         false, -3, "error setPrinterLanguageType scope(1~2)!!", "error language type scope(1.chinese,2.english)!!"},
        {"language: one try", [](cPrinterV3& p) { return p.setPrinterLanguageType(1); }, replyWith(0x36, -1), 0x26,
         {0x01}, 1, false, -1, "qvSetPrintLanguage timeout!", nullptr},
        {"reset", [](cPrinterV3& p) { return p.setPrinterReset(); }, replyWith(0x38, 1), 0x28, {0x01}, 1, true, 0,
         "no error!", nullptr},
        {"reset refused", [](cPrinterV3& p) { return p.setPrinterReset(); }, replyWith(0x38, 0), 0x28, {0x01}, 1,
         false, -1, "printer command refuse!", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Moves the start mark of sent() past the earlier rows' frames and drops an answer that
        // was never picked up, so rows cannot affect each other's counts.
        clearFrames();
        // Refused rows leave a failed record, and a five-try setter sends nothing while an error
        // is pending, so every row has to start from success.
        LastError::set(true, 0, "no error!");
        // One answer to the first try; later tries hear nothing.
        if (c.frames > 0 && c.answer.status >= 0)
            preload(frame(c.answer.code, {static_cast<uint8_t>(c.answer.status)}));
        EXPECT_EQ(c.call(p), c.result);
        const auto frames = sent();
        EXPECT_EQ(frames.size(), c.frames);
        // Checks every try, since a repeat must carry the same command and data as the first.
        for (const auto& f : frames) {
            EXPECT_EQ(f[2], c.command);
            // Cuts off the four bytes before the data (two head bytes, command, length) and the
            // three after it (check byte, two tail bytes). An eight-byte frame therefore leaves
            // one byte, at index 4.
            EXPECT_EQ(std::vector<uint8_t>(f.begin() + 4, f.end() - 3), c.data);
        }
        expectRecord(c.code == 0, c.code, c.text);
        // Console lines pile up over the whole table, so it is the different texts that tie a line
        // to its row. A new row should not reuse one.
        if (c.consoleLine) {
            EXPECT_TRUE(consoleHas(c.consoleLine));
        }
    }
}

// A five-try setter sends nothing while an error is pending; the language and reset setters
// leave that to the exchange and record their own disconnect.
TEST_F(Settings, PendingError) {
    // The error is planted by hand; the printer itself reports nothing. The density setter must
    // return false and leave this record as it is.
    LastError::set(false, 2, "No paper");
    EXPECT_FALSE(p.setPrintDensity(1));
    expectRecord(false, 2, "No paper");
    EXPECT_FALSE(p.setPrinterLanguageType(1));
    expectRecord(false, -1, "printer connect error!");
    // Planted again because the language setter has just replaced the record with its own.
    LastError::set(false, 2, "No paper");
    EXPECT_FALSE(p.setPrinterReset());
    expectRecord(false, -1, "qvSetRecovery disconnect!");
    EXPECT_TRUE(sent().empty());
}

// Unlike the setters' table, a handler answers every try here, so a wrong answer code is met each
// time until the reader gives up.
TEST_F(Settings, ReadersTable) {
    struct Case {
        const char* what;
        // The readers share one signature, which lets a member pointer pick the one to call.
        bool (cPrinterV3::*read)(int*);
        Answer answer;
        bool result;
        int value;  // written through the pointer (left at -7 on failure)
        int code;
        const char* text;
    } const cases[] = {
        {"speed", &cPrinterV3::getPrintSpeed, replyWith(0x42, 3), true, 3, 0, "no error!"},
        // Another command's answer to every try is no answer: the query's time-out.
        {"speed in another answer", &cPrinterV3::getPrintSpeed, replyWith(0x43, 3), false, -7, -1, "timeout!"},
        {"label type", &cPrinterV3::getPrintLabelType, replyWith(0x43, 2), true, 2, 0, "no error!"},
        {"label type in another answer", &cPrinterV3::getPrintLabelType, replyWith(0x42, 2), false, -7, -1,
         "timeout!"},
        {"density above 127", &cPrinterV3::getPrintDensity, replyWith(0x41, 0xFB), true, 251, 0, "no error!"},
        {"density silent", &cPrinterV3::getPrintDensity, replyWith(0x41, -1), false, -7, -1, "error:get Density!"},
        // The language is read whatever the answer's code, unless the code names something else.
        {"language not in another type's answer", &cPrinterV3::getPrinterLanguageType, replyWith(0x41, 2), false, -7,
         -1, "timeout!"},
        {"language", &cPrinterV3::getPrinterLanguageType, replyWith(0x46, 2), true, 2, 0, "no error!"},
        {"language in its echo", &cPrinterV3::getPrinterLanguageType, replyWith(0x40, 1), true, 1, 0, "no error!"},
        {"language in a code of no command", &cPrinterV3::getPrinterLanguageType, replyWith(0x77, 2), true, 2, 0,
         "no error!"},
        {"power-off", &cPrinterV3::getPrinterAutoShutDownTime, replyWith(0x47, 4), true, 4, 0, "no error!"},
        {"power", &cPrinterV3::getPower, replyWith(0x4A, 80), true, 80, 0, "no error!"},
        {"power silent", &cPrinterV3::getPower, replyWith(0x4A, -1), false, -7, -1, "timeout!"},
    };
    // Half of SetUp's scale, because the silent and wrong-code rows run their waits to the end.
    // TearDown puts back 1.0.
    platform::Clock::setTimeScale(0.1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied so the handler can hold it by value: it runs on the printer's thread and stays
        // installed after the test body, and the table with it, is gone.
        const Answer a = c.answer;
        answer([a](const Bytes&) -> std::vector<Piece> {
            // No pieces means silence. Without this test -1 would be cast to 0xFF and sent as a
            // real status.
            if (a.status < 0) return {};
            return {{frame(a.code, {static_cast<uint8_t>(a.status)})}};
        });
        LastError::set(true, 0, "no error!");
        // Outside 0 to 255, so an untouched variable cannot pass for a byte that was read. The
        // density row shows the byte is taken as unsigned: 0xFB must come back as 251, not -5.
        int value = -7;
        // The parentheses are required, as a call binds tighter than the member-pointer operator.
        EXPECT_EQ((p.*c.read)(&value), c.result);
        EXPECT_EQ(value, c.value);
        expectRecord(c.code == 0, c.code, c.text);
    }
}
