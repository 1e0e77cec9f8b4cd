// Settings requests through the dispatcher, the library's exports and a first-generation printer
// object, against the simulator: the frame each request sends and the reply it gets.
#include <optional>

#include "SimServerFixture.h"
#include "src/control/PrinterSelection.h"
#include "tools/qvPrinterSim/SimFault.h"

namespace {

// The tests compare whole replies, so this builds the exact text, with result as a bare number and
// info quoted but not escaped. Each test starts the printer, sends JSON text with request(), then
// checks the reply against what the simulator recorded: the frames, counted by command with
// sent(), or its profile. Several also check that printerFree is true afterwards, because a gated
// request that finds the printer taken gets no reply at all.
std::string reply(const std::string& api, int result, int code, const std::string& info) {
    return "{\"apiName\":\"" + api + "\",\"resultAck\":{\"errorCode\":" + std::to_string(code) + ",\"info\":\"" +
           info + "\",\"result\":" + std::to_string(result) + "}}\n";
}

// The result comes before the code in the arguments: this gives "errorCode":-3 and "result":-1.
std::string parameterError(const std::string& api) { return reply(api, -1, -3, "parameter error!"); }

// One row of the table: a request, what it must send and what it must answer. An empty command
// means that no setting frame may go out, and data is then not looked at.
struct SettingCase {
    const char* request;
    std::optional<uint8_t> command;  // the frame sent, with one data byte
    uint8_t data;
    std::string reply;
};

class SettingsRequests : public SimServerFixture {};

TEST_F(SettingsRequests, EachSettingSendsItsFrameAndReplies) {
    // The value in the request is the frame's data byte, so density 4 is sent as 0x21 with 4. A
    // number written 3.0 counts as the integer 3. The reset takes no parameter and still sends one
    // byte, 1.
    const SettingCase cases[] = {
        {R"({"apiName":"setPrintDensity","parameter":{"nDensity":4}})", 0x21, 4,
         reply("setPrintDensity", 0, 0, "set density ok!")},
        {R"({"apiName":"setPrintSpeed","parameter":{"nSpeed":3.0}})", 0x22, 3,
         reply("setPrintSpeed", 0, 0, "set print speed ok!")},
        {R"({"apiName":"setPrintLabelType","parameter":{"nType":2}})", 0x23, 2,
         reply("setPrintLabelType", 0, 0, "set print lable ok!")},
        {R"({"apiName":"setPrinterLanguageType","parameter":{"nType":1}})", 0x26, 1,
         reply("setPrinterLanguageType", 0, 0, "set printer language type ok!")},
        {R"({"apiName":"setPrinterAutoShutDownTime","parameter":{"nType":2}})", 0x27, 2,
         reply("setPrinterAutoShutDownTime", 0, 0, "set shutdown time ok!")},
        {R"({"apiName":"setPrintPaper","parameter":{"nType":3}})", 0x8E, 3,
         reply("setPrintPaper", 0, 0, "set paper ok!")},
        // The request's whole name comes back in the paper reply.
        {R"({"apiName":"my.setPrintPaper.v2","parameter":{"nType":2}})", 0x8E, 2,
         reply("my.setPrintPaper.v2", 0, 0, "set paper ok!")},
        {R"({"apiName":"setPrinterReset"})", 0x28, 1, reply("setPrinterReset", 0, 0, "reset printer ok!")},
        // The first generation prints in mode 1 only and sends nothing for it.
        {R"({"apiName":"setPrintMode","parameter":{"nType":1}})", std::nullopt, 0,
         reply("setPrintMode", 0, 0, "set print mode ok!")},
        {R"({"apiName":"setPrintMode","parameter":{"nType":2}})", std::nullopt, 0,
         reply("setPrintMode", -1, -3, "set print mode no support!")},
        // Out of the printer's range: refused by the printer object before anything is sent.
        {R"({"apiName":"setPrintDensity","parameter":{"nDensity":6}})", std::nullopt, 0,
         reply("setPrintDensity", -1, -3, "error setPrintDensity scope(1~5)!!")},
        {R"({"apiName":"setPrinterAutoShutDownTime","parameter":{"nType":5}})", std::nullopt, 0,
         reply("setPrinterAutoShutDownTime", -1, -3, "error poweroff time scope(1~4)!!")},
        {R"({"apiName":"setPrinterLanguageType","parameter":{"nType":0}})", std::nullopt, 0,
         reply("setPrinterLanguageType", -1, -3, "error setPrinterLanguageType scope(1~2)!!")},
    };
    startPrinter();
    for (const SettingCase& c : cases) {
        // The records start empty for each request, so the counts below belong to it alone.
        sim->clearRecords();
        EXPECT_EQ(request(c.request), c.reply) << c.request;
        // Every command the table uses is counted, not just the expected one, so a request that
        // sends another setting's frame is noticed.
        const uint8_t settingCommands[] = {0x21, 0x22, 0x23, 0x26, 0x27, 0x28, 0x8E};
        size_t frames = 0;
        for (uint8_t cmd : settingCommands) frames += sent(cmd);
        // A refused setting, or a mode that needs no frame, must leave all these counts at zero.
        if (!c.command) {
            EXPECT_EQ(frames, 0u) << c.request;
            continue;
        }
        // A slow answer on a loaded machine may have the setting sent again, always the same.
        const auto f = sim->frames(*c.command);
        ASSERT_GE(f.size(), 1u) << c.request;
        // Repeats are allowed but strangers are not: density sent twice gives 2 on both sides,
        // while one additional 0x22 would make it 3 against 2.
        EXPECT_EQ(frames, f.size()) << c.request;
        for (const auto& frame : f) EXPECT_EQ(frame.data, qvsim::Bytes{c.data}) << c.request;
    }
    // Checked after the whole table, so neither the accepted nor the refused requests may leave
    // the printer claimed.
    EXPECT_TRUE(service.printerFree);
}

TEST_F(SettingsRequests, SettingsReachThePrinterAndTheResetUndoesThem) {
    startPrinter();
    request(R"({"apiName":"setPrintDensity","parameter":{"nDensity":5}})");
    request(R"({"apiName":"setPrintSpeed","parameter":{"nSpeed":4}})");
    qvsim::SimProfile p;
    // The update callback serves here to read: it changes nothing and copies the simulator's
    // profile out. The copy does not follow later changes, so it is taken again after the reset.
    sim->updateProfile([&](qvsim::SimProfile& q) { p = q; });
    EXPECT_EQ(p.density, 5);
    EXPECT_EQ(p.speed, 4);
    // The value comes back as a number in both info and result, so reply(), which puts info in
    // quotes, cannot build this text.
    EXPECT_EQ(request(R"({"apiName":"getPrintDensity"})"),
              "{\"apiName\":\"getPrintDensity\",\"resultAck\":{\"errorCode\":0,\"info\":5,\"result\":5}}\n");
    request(R"({"apiName":"setPrinterReset"})");
    sim->updateProfile([&](qvsim::SimProfile& q) { p = q; });
    // The reset is judged by the printer's state: the density must be back at the value of the
    // built-in K6T profile and not the 5 set above.
    EXPECT_EQ(p.density, qvsim::SimProfile::find("K6T")->density);
}

TEST_F(SettingsRequests, ParameterThatIsNoIntegerSendsNothing) {
    // Wrong types, a fraction, a missing or misnamed key and a parameter that is no object all get
    // the same answer. 4294967296 is 2 to the power 32, one past the largest unsigned 32-bit
    // value; cut to 32 bits it would pass as 0.
    const char* const cases[] = {
        R"({"apiName":"setPrintSpeed","parameter":{"nSpeed":"3"}})",
        R"({"apiName":"setPrintSpeed","parameter":{"nSpeed":true}})",
        R"({"apiName":"setPrintSpeed","parameter":{"nSpeed":2.5}})",
        R"({"apiName":"setPrintSpeed","parameter":{"nSpeed":null}})",
        R"({"apiName":"setPrintSpeed","parameter":{"nSpeed":4294967296}})",
        R"({"apiName":"setPrintSpeed","parameter":{"nSpeed":[3]}})",
        R"({"apiName":"setPrintSpeed","parameter":{"nType":3}})",
        R"({"apiName":"setPrintSpeed","parameter":{}})",
        R"({"apiName":"setPrintSpeed"})",
        R"({"apiName":"setPrintSpeed","parameter":3})",
        R"({"apiName":"setPrintSpeed","parameter":"nSpeed"})",
        R"({"apiName":"setPrintSpeed","parameter":[{"nSpeed":3}]})",
    };
    startPrinter();
    for (const char* c : cases) {
        EXPECT_EQ(request(c), parameterError("setPrintSpeed")) << c;
        // Looked at after each case, since a claim left behind by one bad request would leave the
        // next without a reply.
        EXPECT_TRUE(service.printerFree) << c;
    }
    // The records are not cleared in the loop, so this zero covers all the cases together.
    EXPECT_EQ(sent(0x22), 0u);
    EXPECT_EQ(sent(0x40), 0u);  // not even the firmware version was asked
    // The paper request names itself only when it calls the library.
    EXPECT_EQ(request(R"({"apiName":"setPrintPaper","parameter":{"nType":"2"}})"),
              "{\"resultAck\":{\"errorCode\":-3,\"info\":\"parameter error!\",\"result\":-1}}\n");
    EXPECT_EQ(sent(0x8E), 0u);
}

TEST_F(SettingsRequests, DensityRefusedWhileTheDrawingBoardIsSetUp) {
    startPrinter();
    // Set by hand here; the flag alone is enough to have density refused.
    service.imageSdkMode = true;
    // Refused before the text is even read.
    EXPECT_EQ(request(R"({"apiName":"setPrintDensity","parameter":{"nDensity":"not even a number"}})"),
              "{\"resultAck\":{\"errorCode\":-3,\"info\":\"No permission to set density!\",\"result\":-1}}\n");
    // A valid density gets the same refusal, so it is the mode that decides and not the value.
    // This reply carries no apiName.
    EXPECT_EQ(request(R"({"apiName":"setPrintDensity","parameter":{"nDensity":5}})"),
              "{\"resultAck\":{\"errorCode\":-3,\"info\":\"No permission to set density!\",\"result\":-1}}\n");
    EXPECT_EQ(sent(0x21), 0u);
    EXPECT_TRUE(service.printerFree);
    // Other settings are not affected.
    EXPECT_EQ(request(R"({"apiName":"setPrintSpeed","parameter":{"nSpeed":1}})"),
              reply("setPrintSpeed", 0, 0, "set print speed ok!"));
    service.imageSdkMode = false;
    // Once the flag is down, the same request goes through and its frame is sent.
    EXPECT_EQ(request(R"({"apiName":"setPrintDensity","parameter":{"nDensity":5}})"),
              reply("setPrintDensity", 0, 0, "set density ok!"));
    EXPECT_GE(sent(0x21), 1u);
}

TEST_F(SettingsRequests, PrinterFailuresComeBackWithTheirCodeAndText) {
    startPrinter();
    // The number in the middle is the command in hex, 21 for the density frame 0x21. The fault is
    // spent by the request that meets it: the same density is accepted at the end of this test.
    sim->inject(qvsim::SimFault::parse("nosupport:21:1").value());
    EXPECT_EQ(request(R"({"apiName":"setPrintDensity","parameter":{"nDensity":2}})"),
              reply("setPrintDensity", -1, -3, "no support!"));
    // A refusal by the printer comes back with code -1, while a command it does not support gives
    // -3, the code also used for bad parameters.
    sim->inject(qvsim::SimFault::parse("refuse:26:1").value());
    EXPECT_EQ(request(R"({"apiName":"setPrinterLanguageType","parameter":{"nType":2}})"),
              reply("setPrinterLanguageType", -1, -1, "printer command refuse!"));
    // With no answer to 0x28 the request ends in a timeout, and its text names the library call
    // rather than the request.
    sim->inject(qvsim::SimFault::parse("silence:28:1").value());
    EXPECT_EQ(request(R"({"apiName":"setPrinterReset"})"), reply("setPrinterReset", -1, -1, "qvSetRecovery timeout!"));
    // The next request starts from a clean record.
    EXPECT_EQ(request(R"({"apiName":"setPrintDensity","parameter":{"nDensity":2}})"),
              reply("setPrintDensity", 0, 0, "set density ok!"));
}

TEST_F(SettingsRequests, FrameLoggingSwitchesOnAndOff) {
    startPrinter();
    const std::string on = request(R"({"apiName":"setLog"})");
    EXPECT_EQ(on, "{\"apiName\":\"setLog\",\"resultAck\":{\"errorCode\":0,\"result\":\"true\"}}\n");
    EXPECT_TRUE(printer->m_printLog);
    // One request switches both ways, and the second reply is identical to the first, so only
    // m_printLog tells whether logging is now on or off.
    EXPECT_EQ(request(R"({"apiName":"setLog"})"), on);
    EXPECT_FALSE(printer->m_printLog);
}

TEST_F(SettingsRequests, ConsoleLogSwitch) {
    startPrinter();
    // The reply's name ends in "Api" and the request's does not, so the usual echo of the name
    // does not hold here.
    const auto ack = [](int result, int code, const char* info) {
        return reply("enableConsoleAllLogApi", result, code, info);
    };
    // Any integer other than zero should open the log, shown here with 2. A JSON true is no
    // integer and is refused as a bad parameter.
    EXPECT_EQ(request(R"({"apiName":"enableConsoleAllLog","parameter":{"isEnable":2}})"), ack(0, 0, "Open"));
    EXPECT_EQ(request(R"({"apiName":"enableConsoleAllLog","parameter":{"isEnable":0}})"), ack(0, 0, "Close"));
    EXPECT_EQ(request(R"({"apiName":"enableConsoleAllLog","parameter":{"isEnable":true}})"),
              ack(-1, -3, "parameter error!"));
    // Not gated: served while another request holds the printer.
    service.printerFree = false;
    EXPECT_EQ(request(R"({"apiName":"enableConsoleAllLog","parameter":{"isEnable":0}})"), ack(0, 0, "Close"));
    // The density request is gated: with the printer taken it is passed over and gets an empty
    // reply, not an error.
    EXPECT_EQ(request(R"({"apiName":"setPrintDensity","parameter":{"nDensity":2}})"), "");
    service.printerFree = true;
}

}  // namespace
