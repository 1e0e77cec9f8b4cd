// The data transfer and firmware update requests through the real dispatch table, over library
// functions that record what they were given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "StubSdk.h"
#include "platform/Clock.h"
#include "server/ApiReply.h"
#include "server/DispatchTable.h"
#include "server/RequestDispatcher.h"
#include "server/cQvPrinterService.h"

namespace {

// What the recording library functions saw and will answer.
struct Recorder {
    std::vector<unsigned char> sent;
    int sendCalls = 0;
    // Returned by both sendData and receiveData; a null pointer here makes both report failure.
    const char* answer = "printer answer";
    std::string filePath;
    // Null stands for a failed read, while "" stands for a file that was read and is empty.
    const char* fileText = "QUJD";
    std::string fw[4];  // path, software version, CRC ("<null>" for a null pointer), hardware version
    int printerType = 0;
    int updateCalls = 0;
    bool updateResult = true;
    bool cancelResult = true;
    // Runs inside the update call, as a second request thread would meanwhile.
    std::function<void()> duringUpdate;
    // The text pointer stays null here and is filled in from recordText each time the record is
    // asked for.
    PrintLastError record{true, 0, nullptr};
    std::string recordText;

    // Sets only what getPrintLastError will report. The calls themselves fail through answer,
    // fileText, updateResult or cancelResult, so a test sets both parts.
    void fail(int code, const std::string& text) {
        recordText = text;
        record = {false, code, nullptr};
    }
};
// The recording functions capture nothing and reach their state through this one object, which is
// why it is global and why SetUp has to reset it.
Recorder g;

// Building a std::string from a null pointer is undefined, and the marker also keeps a null
// argument distinct from an empty one.
std::string orNull(const char* s) { return s ? s : "<null>"; }

// Starts from the stub library and replaces just the functions these requests need to observe or
// steer.
SdkApi recordingSdk() {
    SdkApi api = StubSdk::make();
    api.getPrintLastError = [] {
        // The pointer is taken anew on each call, because assigning recordText may move its
        // characters.
        g.record.text = const_cast<char*>(g.recordText.c_str());
        return &g.record;
    };
    api.sendData = [](const unsigned char* bytes, int count) -> char* {
        ++g.sendCalls;
        // The bytes are copied by count, so zero bytes are kept and the vector stays valid after
        // the call returns.
        g.sent.assign(bytes, bytes + count);
        return const_cast<char*>(g.answer);
    };
    api.receiveData = []() -> char* { return const_cast<char*>(g.answer); };
    api.readFileWithBase64 = [](const char* path) -> char* {
        g.filePath = path;
        // Each call hands out a fresh malloc'd copy, unlike the answers of sendData and
        // receiveData, which point at constant text that must not be freed.
        return g.fileText ? strdup(g.fileText) : nullptr;
    };
    api.updateFirmware = [](const char* path, const char* sw, const char* crc, const char* hw, int type) {
        ++g.updateCalls;
        g.fw[0] = orNull(path), g.fw[1] = orNull(sw), g.fw[2] = orNull(crc), g.fw[3] = orNull(hw);
        g.printerType = type;
        // The hook runs after the arguments are recorded but before the result is read, so it can
        // still change both the result and the last error of this very update.
        if (g.duringUpdate) g.duringUpdate();
        return g.updateResult;
    };
    api.updateFrontpanel = [](const char* path, const char* sw, const char* crc) {
        ++g.updateCalls;
        // This call has no hardware version or printer type: the fourth slot gets "-" and
        // printerType is left as it was.
        g.fw[0] = orNull(path), g.fw[1] = orNull(sw), g.fw[2] = orNull(crc), g.fw[3] = "-";
        return g.updateResult;
    };
    api.cancleUpdateFirmware = [] { return g.cancelResult; };
    api.cancleUpdateFrontpanel = [] { return g.cancelResult; };
    return api;
}

// Each test gets its own service and dispatcher with the recording library in place. A printer
// counts as selected from the start, so requests get past the dispatcher's check for one.
class TransferRequests : public ::testing::Test {
protected:
    void SetUp() override {
        g = Recorder{};
        platform::Clock::setTimeScale(0.001);  // the update rows' settle times
        m_service.sdk() = recordingSdk();
        m_service.printerSelected = true;
    }
    // The time scale outlives the fixture, so it is put back for whatever test runs next.
    void TearDown() override { platform::Clock::setTimeScale(1.0); }

    std::string send(const std::string& text) {
        std::string request = text;
        return m_dispatcher.dispatch(request);
    }
    // Takes the code before the info text, the reverse of makeBoolResult, so that expectations
    // read in the order result, code, info.
    static std::string reply(const std::string& api, bool result, int code, const std::string& info) {
        return ApiReply::makeBoolResult(api, result, info, code);
    }
    // Update and cancel replies carry an integer result, 0 or -1, where the data requests carry
    // true or false. The object is built by hand here, so the expectation does not lean on
    // makeResult.
    static std::string intReply(const std::string& api, int result, int code, const std::string& info) {
        return ApiReply::compact([&] {
            Json::Value v;
            v["apiName"] = api;
            v["resultAck"]["result"] = result;
            v["resultAck"]["errorCode"] = code;
            v["resultAck"]["info"] = info;
            return v;
        }());
    }

    // Must stay declared before the dispatcher, which is constructed from it and destroyed first.
    cQvPrinterService m_service;
    RequestDispatcher m_dispatcher{m_service, DispatchTable::rows()};
};

// The data is pasted in unescaped, so callers may not pass quotes or backslashes. The dataSize of
// 99 fits none of the cases on purpose.
std::string sendDataRequest(const std::string& api, const std::string& data) {
    return R"({"apiName":")" + api + R"(","parameter":{"data":")" + data + R"(","dataSize":99}})";
}

}  // namespace

TEST_F(TransferRequests, SendDataConvertsHexDigitPairs) {
    struct Case {
        std::string data;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"1B40", {0x1B, 0x40}},
        {"55aaFf00", {0x55, 0xAA, 0xFF, 0x00}},
        {"", {}},
        // An odd count is read with one more "0" in front.
        {"1b4", {0x01, 0xB4}},
        {"F", {0x0F}},
        {"55555", {0x05, 0x55, 0x55}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(sendDataRequest("sendData", c.data)), reply("sendData", true, 0, "printer answer")) << c.data;
        // Each call overwrites the recorded bytes. For the empty text the four bytes of the case
        // before must be gone, which shows that the library was called with a count of 0.
        EXPECT_EQ(g.sent, c.bytes) << c.data;
    }
    // The name as the client sent it, which only has to contain the operation's; dataSize is unused.
    EXPECT_EQ(send(sendDataRequest("my.sendData", "00")), reply("my.sendData", true, 0, "printer answer"));
}

TEST_F(TransferRequests, SendDataRefusesTextThatIsNotHexDigits) {
    struct Case {
        std::string data;
        std::string info;
    } cases[] = {
        {"1G", "data must be hex digits only!"},
        {"12 4", "data must be hex digits only!"},
        {" 12", "data must be hex digits only!"},
        {"-1", "data must be hex digits only!"},
        {"0x12", "data must be hex digits only!"},
        {"1b4G", "data must be hex digits only!"},
        {std::string(2 * 1025, 'A'), "data longer than 1024 bytes!"},
        {std::string(2 * 1024 + 1, 'A'), "data longer than 1024 bytes!"},
    };
    // The length limit counts bytes after padding: 2049 digits become 2050, which is 1025 bytes
    // and one too many, while 2048 digits make exactly 1024.
    for (const Case& c : cases) {
        EXPECT_EQ(send(sendDataRequest("sendData", c.data)), reply("sendData", false, 2, c.info)) << c.data;
    }
    // The counter still being zero shows that the text is checked in full before anything is sent:
    // "1b4G" does not get its valid first pair through.
    EXPECT_EQ(g.sendCalls, 0);
    // The limit itself passes.
    send(sendDataRequest("sendData", std::string(2 * 1024, 'A')));
    EXPECT_EQ(g.sent.size(), 1024u);
}

TEST_F(TransferRequests, LibraryFailuresCarryTheLastError) {
    // A null answer is the library's sign of failure; the reply then takes its code and text from
    // the last error record.
    g.answer = nullptr;
    g.fail(22, "error:receiveData!");
    EXPECT_EQ(send(sendDataRequest("sendData", "00")), reply("sendData", false, 22, "error:receiveData!"));
    // The request name only has to contain the operation's name, yet the reply says receiveData
    // without the x.
    EXPECT_EQ(send(R"({"apiName":"xreceiveData"})"), reply("receiveData", false, 22, "error:receiveData!"));
    g.fileText = nullptr;
    g.fail(4, "not a regular file!");
    EXPECT_EQ(send(R"({"apiName":"readFileWithBase64","parameter":{"filePath":"/tmp"}})"),
              reply("readFileWithBase64", false, 4, "not a regular file!"));
}

TEST_F(TransferRequests, ReceiveDataAlwaysAnswersUnderItsOwnName) {
    // Unlike sendData, which echoes the name the client sent, this operation replies with a fixed
    // name.
    EXPECT_EQ(send(R"({"apiName":"a.receiveData.b"})"), reply("receiveData", true, 0, "printer answer"));
}

TEST_F(TransferRequests, FilePathReachesTheLibraryUndecoded) {
    EXPECT_EQ(send(R"({"apiName":"readFileWithBase64","parameter":{"filePath":"/x/a%20b/\u56fe.png"}})"),
              reply("readFileWithBase64", true, 0, "QUJD"));
    EXPECT_EQ(g.filePath, "/x/a%20b/\xE5\x9B\xBE.png");
    // An empty file is a success with empty info, so the result must hinge on the null pointer and
    // not on the length of the text.
    g.fileText = "";
    EXPECT_EQ(send(R"({"apiName":"readFileWithBase64","parameter":{"filePath":"/empty"}})"),
              reply("readFileWithBase64", true, 0, ""));
}

// A zero character, or a path cut to its length limit, would name another file.
TEST_F(TransferRequests, PathsThatWouldNameAnotherFileAreRefused) {
    // The refusal has the shape of the operation's other replies: false for a file read, -1 for an
    // update.
    EXPECT_EQ(send(R"({"apiName":"readFileWithBase64","parameter":{"filePath":"/etc/passwd\u0000.png"}})"),
              reply("readFileWithBase64", false, 2, "filePath must not contain a zero character!"));
    EXPECT_EQ(send(R"({"apiName":"updateFirmware","parameter":{"fileName":"/fw.bin\u0000.png","strSwVersion":"5"}})"),
              intReply("updateFirmware", -1, 2, "fileName must not contain a zero character!"));
    EXPECT_EQ(send(R"({"apiName":"updateFirmware","parameter":{"fileName":"/)" + std::string(1100, 'a') +
                   R"(","strSwVersion":"5"}})"),
              intReply("updateFirmware", -1, 2, "fileName too long!"));
    // Both recorders untouched means the paths were refused before any library call.
    EXPECT_TRUE(g.filePath.empty());
    EXPECT_EQ(g.updateCalls, 0);
}

// A missing, empty, null or non-text file name or version is refused. For the front panel a
// printer type that is no whole number is refused as well, whereas updateFirmware lets it through
// as -2. Front panel refusals also answer under the name updateFirmware.
TEST_F(TransferRequests, UpdateParameterRefusals) {
    struct Case {
        std::string api;
        std::string parameter;
    } cases[] = {
        {"updateFirmware", R"({"strSwVersion":"5.00"})"},
        {"updateFirmware", R"({"fileName":"","strSwVersion":"5.00"})"},
        {"updateFirmware", R"({"fileName":"/f","strSwVersion":null})"},
        {"updateFirmware", R"({"fileName":{"a":1},"strSwVersion":"5.00"})"},
        {"updateFrontpanel", R"({"fileName":"/f"})"},
        {"updateFrontpanel", R"({"fileName":"/f","strSwVersion":"5.00","nPrinterType":"K6T"})"},
        {"updateFrontpanel", R"({"fileName":"/f","strSwVersion":"5.00","nPrinterType":1.5})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(R"({"apiName":")" + c.api + R"(","parameter":)" + c.parameter + "}"),
                  intReply("updateFirmware", -1, 2, "parameter  error"))
            << c.api << c.parameter;
    }
    EXPECT_EQ(g.updateCalls, 0);
    // A refused request must not leave the printer or either update marked as busy, since no
    // update runs that would clear the mark later.
    EXPECT_TRUE(m_service.printerFree);
    EXPECT_TRUE(m_service.firmwareIdle);
    EXPECT_TRUE(m_service.frontpanelIdle);
}

// File names are percent-decoded: C%3A%5Cfw.bin becomes C:\fw.bin. A missing and an empty CRC both
// reach the library as null, but a missing hardware version as an empty string. For updateFirmware
// a missing printer type becomes -1 and one that is not a number -2.
TEST_F(TransferRequests, UpdateArgumentsAsTheLibraryGetsThem) {
    struct Case {
        std::string api;
        std::string parameter;
        std::vector<std::string> args;  // path, software, CRC, hardware
        int printerType;
    } cases[] = {
        {"updateFirmware", R"({"fileName":"C%3A%5Cfw.bin","strSwVersion":"5.00"})",
         {"C:\\fw.bin", "5.00", "<null>", ""}, -1},
        {"updateFirmware", R"({"fileName":"/f","strSwVersion":"5.00","strCrc":"","nPrinterType":"x"})",
         {"/f", "5.00", "<null>", ""}, -2},
        {"updateFirmware",
         R"({"fileName":"/%E5%9B%BE","strSwVersion":"5.00","strCrc":"0a1b2c3d","strHwVersion":"1.05","nPrinterType":3})",
         {"/\xE5\x9B\xBE", "5.00", "0a1b2c3d", "1.05"}, 3},
        {"updateFrontpanel", R"({"fileName":"/f","strSwVersion":"2.1","strCrc":"0a1b2c3d","strHwVersion":"9"})",
         {"/f", "2.1", "0a1b2c3d", "-"}, 0},
    };
    for (const Case& c : cases) {
        // The front panel function never writes this field, so without the reset its case would
        // still see the 3 of the case before.
        g.printerType = 0;
        EXPECT_EQ(send(R"({"apiName":")" + c.api + R"(","parameter":)" + c.parameter + "}"),
                  intReply("updateFirmware", 0, 0, "updateFirmwareApi ok!"))
            << c.parameter;
        EXPECT_EQ(std::vector<std::string>(g.fw, g.fw + 4), c.args) << c.parameter;
        EXPECT_EQ(g.printerType, c.printerType) << c.parameter;
    }
}

// An update can end in three ways here: failed with the library's error, ended by a cancel with
// code 7, or ended by a cancel whose code was overwritten. The last two give an empty reply, so
// the client gets one answer and not two.
TEST_F(TransferRequests, UpdateOutcomes) {
    const std::string update = R"({"apiName":"updateFirmware","parameter":{"fileName":"/f","strSwVersion":"5.00"}})";
    g.updateResult = false;
    g.fail(2, "firmware version error or printer type error!");
    EXPECT_EQ(send(update), intReply("updateFirmware", -1, 2, "firmware version error or printer type error!"));
    // Ended by a cancel: the cancel's reply stands for both.
    g.fail(7, "cancle update firmware!");
    EXPECT_EQ(send(update), "");
    // ... also when the cancel's success has replaced the update's code in the shared record.
    std::string cancelReply;
    // Plays a cancel arriving in mid-update: the cancel request goes through the same dispatcher
    // while the update call has not returned, so it finds the update running and is answered.
    g.duringUpdate = [&] {
        g.fail(7, "cancle update firmware!");
        cancelReply = send(R"({"apiName":"cancleUpdateFirmware"})");
        // The update now returns false with code 0 on record. Code 7 can no longer give the cancel
        // away, so the service must have remembered it by itself.
        g.record = {true, 0, nullptr};
        g.recordText = "no error!";
    };
    EXPECT_EQ(send(update), "");
    EXPECT_EQ(cancelReply, intReply("cancleUpdateFirmware", 0, 0, "cancleUpdateFirmware ok!"));
    // That cancel belonged to that update only.
    g.duringUpdate = nullptr;
    // The library behaves just as in the cancelled run, false with code 0, but no cancel came.
    // Getting the ordinary failure reply shows that the remembered cancel was cleared.
    EXPECT_EQ(send(update), intReply("updateFirmware", -1, 0, "no error!"));
    EXPECT_TRUE(m_service.firmwareIdle);
    EXPECT_TRUE(m_service.printerFree);
}

TEST_F(TransferRequests, CancelsAnswerOnlyWhileTheirUpdateRuns) {
    // With no update running there is nothing to cancel, and the empty string means that no reply
    // is sent.
    EXPECT_EQ(send(R"({"apiName":"cancleUpdateFirmware"})"), "");
    EXPECT_EQ(send(R"({"apiName":"cancleUpdateFrontpanel"})"), "");
    // Clearing the flag by hand stands for a running front panel update, so the test needs no
    // second thread.
    m_service.frontpanelIdle = false;
    EXPECT_EQ(send(R"({"apiName":"cancleUpdateFrontpanel"})"),
              intReply("cancleUpdateFrontpanel", 0, 0, "cancleUpdateFirmware ok!"));
    // When the library refuses the cancel, the client gets -1 with the last error, under the
    // cancel's own name.
    g.cancelResult = false;
    g.fail(2, "updateFirmware error!");
    EXPECT_EQ(send(R"({"apiName":"cancleUpdateFrontpanel"})"),
              intReply("cancleUpdateFrontpanel", -1, 2, "updateFirmware error!"));
    // A refused cancel must leave no mark behind, because a marked update would end without a
    // reply.
    EXPECT_FALSE(m_service.updateCancelled);
}
