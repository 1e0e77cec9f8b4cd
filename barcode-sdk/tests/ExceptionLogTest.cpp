// The exception's codes and messages, and the trace log that the library writes through Yurnlog
// from its own folder (seen from a program that loads the library, as a user's program does).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "SdkRig.h"

namespace bsdktest {
namespace {

TEST(ExceptionSDK, MessagesOfEveryCode) {
    const std::array<const char*, 19> expected = {
        "Other errors",                     // 0
        "Invalid handle",                   // 1
        "Invalid parameter",                // 2
        "Communication error",              // 3
        "Fail to load DLL",                 // 4
        "Fail to open or create file",      // 5
        "Invalid path.",                    // 6, with its full stop
        "File operating error",             // 7
        "Internal memory operating error",  // 8
        "Invalid buffer",                   // 9
        "Insufficient buffer",              // 10
        "Not supported request or operation",
        "No available printer is found",
        "The device or printer is not initialize",  // 13
        "The SDK is not initialized",
        "The version of SDK does not match",
        "The object has already existed",
        "Return invalid data",  // 17
        "Other errors",         // 18, thrown by two RFID reads
    };
    for (unsigned int code = 0; code < expected.size(); ++code) {
        ExceptionSDK e(static_cast<ExceptionSDK::tagExceptionCommunicationValue>(code));
        EXPECT_STREQ(e.what(), expected[code]) << code;
        EXPECT_EQ(e.GetErrorCode(), code);
    }
    ExceptionSDK big(static_cast<ExceptionSDK::tagExceptionCommunicationValue>(0xFFFFFFFFu));
    EXPECT_EQ(big.GetErrorCode(), 0xFFFFFFFFu);
    EXPECT_STREQ(big.what(), "Other errors");
    ExceptionSDK copy(ExceptionSDK::INVALID_HANDLE);
    copy = ExceptionSDK(ExceptionSDK::INVALID_RETURN_DATA);
    EXPECT_EQ(copy.GetErrorCode(), 17u);
}

struct ProbeRun {
    int status = -1;
    std::string out;
};

// Runs the probe program with the library folder pointed at dir.
ProbeRun runProbe(const fs::path& dir, const std::string& scenario) {
    const std::string probe = (fs::path(binDir()).parent_path() / "tests" / "bsdk_probe").string();
    const std::string cmd = "QV_BARCODE_SDK_DIR='" + dir.string() + "' '" + probe + "' " + scenario + " 2>&1";
    ProbeRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) run.out += buf;
    run.status = pclose(p);
    return run;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder with Yurnlog beside the library's settings, logging every trace line to log.
TempFolder& withYurnlog(TempFolder& dir) {
    fs::create_symlink(fs::path(binDir()) / "libYurnlog.so", dir.path() / "libYurnlog.so");
    dir.write("LogConfig001.ini", "[log_mode_simple]\nfile_name = " + (dir.path() / "sdk.log").string() +
                                      "\nlevel = Log_Level_Trace\nmode = Log_Mode_Simple\nflush_size = 0\n"
                                      "SysConfFormat = %N\nPidAndTid = %N\n");
    return dir;
}

TEST(TraceLog, AFailingSerialConnectWritesOneErrorLineAndNoOutLine) {
    TempFolder dir;
    withYurnlog(dir);
    ProbeRun run = runProbe(dir.path(), "com-connect");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1\n");
    const std::string log = readAll(dir.path() / "sdk.log");
    EXPECT_NE(log.find("LOG_MODULE_INIT."), std::string::npos) << log;
    EXPECT_NE(log.find("ConnectionCOM: connect-----in."), std::string::npos) << log;
    size_t errors = 0, outs = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("ConnectionCOM: connect-----CreateFile failed.") != std::string::npos) ++errors;
        if (line.find("connect-----out.") != std::string::npos) ++outs;
    }
    EXPECT_EQ(errors, 1u) << log;
    EXPECT_EQ(outs, 0u) << log;
}

TEST(TraceLog, FactoryAndPrinterFailuresAreTraced) {
    TempFolder dir;
    withYurnlog(dir);
    ProbeRun run = runProbe(dir.path(), "codes");
    EXPECT_EQ(run.out, "15\n2\n13\n");
    const std::string log = readAll(dir.path() / "sdk.log");
    for (const char* line : {"FactoryConnection: FactoryConnection-----in.", "FactoryConnection: createConnection-----in.",
                             "FactoryConnection: ~FactoryConnection-----in.", "FactoryPrinter: createPrinter-----in.",
                             "FactoryPrinter: ~FactoryPrinter-----in.", "Printer: Printer-----PRINTER_NOT_INITIALIZED."})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("createConnection-----out."), std::string::npos);
}

// Without Yurnlog in its folder the library works the same, without a log.
TEST(TraceLog, WithoutYurnlogTheCodesStayTheSame) {
    TempFolder dir;
    dir.write("LogConfig001.ini", "[log_mode_simple]\nfile_name = " + (dir.path() / "sdk.log").string() + "\n");
    EXPECT_EQ(runProbe(dir.path(), "com-connect").out, "1\n");
    EXPECT_EQ(runProbe(dir.path(), "codes").out, "15\n2\n13\n");
    EXPECT_FALSE(fs::exists(dir.path() / "sdk.log"));
}

// Label editing refusals leave their error lines (the first failing check is the one named) and
// send nothing; a picture that cannot be loaded ends without an out line.
TEST(TraceLog, LabelEditingRefusals) {
    TempFolder dir;
    withYurnlog(dir);
    for (const char* lib : {"libVlxNetPortAPI.so", "libSorvelink.so"})
        fs::create_symlink(fs::path(binDir()) / lib, dir.path() / lib);
    bpeer::BarcodePrinterPeer peer;
    const int tcp = peer.listenTcp(0);
    peer.start();
    ProbeRun run = runProbe(dir.path(), "label-checks " + std::to_string(peer.tcpPort(tcp)));
    EXPECT_EQ(run.out, "2\n2\n5\n11\n");
    const std::string log = readAll(dir.path() / "sdk.log");
    for (const char* line : {"LabelEditGvrZ: printText-----font_name is invalid.", "LabelEditGvrZ: printText-----font_name is NULL.",
                             "LabelEditGvrZ: printImage-----Load image failed.", "LabelEditGvrA: endFormat-----in."})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    for (const char* absent : {"printImage-----out.", "LabelEditGvrA: endFormat-----out.", "text is NULL."})
        EXPECT_EQ(log.find(absent), std::string::npos) << absent;
    EXPECT_TRUE(peer.waitQuiet(5000));  // what the probe wrote before it ended has come
    EXPECT_EQ(peer.bytes(tcp), "");
}

// A settings path that Yurnlog refuses (longer than it takes): the library says "false" once
// and works on without a log.
TEST(TraceLog, ARefusedLogModulePrintsFalse) {
    TempFolder top;
    fs::path deep = top.path();
    for (int i = 0; i < 6; ++i) deep /= std::string(50, static_cast<char>('a' + i));
    fs::create_directories(deep);
    fs::create_symlink(fs::path(binDir()) / "libYurnlog.so", deep / "libYurnlog.so");
    ProbeRun run = runProbe(deep, "com-connect");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "false \n1\n");
}

}  // namespace
}  // namespace bsdktest
