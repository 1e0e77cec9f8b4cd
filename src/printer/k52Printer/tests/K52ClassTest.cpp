// The K52 object as the SDK sees it: through a cPrinter*, its slots, its model names, and the
// port it owns.
#include <dirent.h>
#include <json/json.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "src/printer/k52Printer/tests/K52Bench.h"

namespace {

// Descriptors of this process that are open on `path` (a pseudo-terminal's slave side).
int openDescriptorsOn(const std::string& path) {
    int n = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    while (dirent* e = readdir(dir)) {
        char target[PATH_MAX] = {};
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
        if (len > 0 && path == target) ++n;
    }
    closedir(dir);
    return n;
}

Json::Value parsed(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

}  // namespace

// A new object reports success with an empty text, whatever the record held before.
TEST(K52Class, NewObjectClearsTheRecord) {
    LastError::set(false, 23, "printer disconnect!");
    Ck52Printer printer;
    EXPECT_TRUE(LastError::success());
    EXPECT_EQ(LastError::code(), 0);
    EXPECT_EQ(LastError::text(), "");
}

// The slots a caller reaches through cPrinter: the unsupported ones, the fixed answers, the
// resolution and the model names by type code (nothing is asked: no port is open).
TEST(K52Class, SlotsThroughTheBaseClass) {
    std::unique_ptr<cPrinter> owned = std::make_unique<Ck52Printer>();
    cPrinter& p = *owned;
    struct Unsupported {
        const char* slot;
        std::function<bool()> call;
        int code;  // the core's group code of the slot
    } const unsupported[] = {
        {"printImg", [&] { return p.printImg("a.png", 1, 0, 0, 0); }, 22},
        {"printImg2", [&] { return p.printImg2("a.png", 1, 0, 0, 0); }, 22},
        {"setPrintSpeed", [&] { return p.setPrintSpeed(3); }, -3},
        {"getPrintSpeed", [&] { int v = 7; return p.getPrintSpeed(&v); }, -3},
        {"drawImageBitmap", [&] { return p.drawImageBitmap(nullptr, 8, 8); }, 22},
        {"updateFrontpanel", [&] { return p.updateFrontpanel("f.bin", "1.0", "00000000"); }, 2},
        {"cancelFrontpanelUpdate", [&] { return p.cancelFrontpanelUpdate(); }, 2},
    };
    for (const auto& u : unsupported) {
        LastError::set(true, 0, "no error!");
        EXPECT_FALSE(u.call()) << u.slot;
        EXPECT_EQ(LastError::code(), u.code) << u.slot;
        EXPECT_EQ(LastError::text(), "no support!") << u.slot;
    }
    EXPECT_TRUE(p.resumePrint());
    EXPECT_TRUE(p.updatePrintCount());
    EXPECT_TRUE(p.endPage());
    std::string scope;
    ASSERT_TRUE(p.getSpeedScope(&scope));
    EXPECT_EQ(parsed(scope), parsed(R"({"speedMin":1,"speedMax":5})"));
    ASSERT_TRUE(p.getDensityScope(&scope));
    EXPECT_EQ(parsed(scope), parsed(R"({"densityMin":1,"densityMax":5})"));
    EXPECT_FLOAT_EQ(p.getPrinterDpi(), 11.81f);

    const struct {
        int code;
        const char* model;
    } models[] = {{0x0800, "K52"}, {0x0801, "K52"}, {0x0802, "K52U"}, {0x0803, "W615"}, {0x0804, "W615U"},
                  {0x0809, "K52"}, {0x0902, "K52"}, {0x0302, "K52"}, {0, "K52"}};
    for (const auto& m : models) {
        p.m_typeCode = m.code;
        EXPECT_EQ(p.getConnectPrinter(), m.model) << m.code;
    }
}

// Deleting a connected object closes its port: its descriptor on the line goes (the simulator
// keeps one of its own on the slave side).
TEST_F(K52Bench, DeletingTheObjectClosesItsPort) {
    start();
    const std::string line = sim->slavePath();
    const int connected = openDescriptorsOn(line);
    std::unique_ptr<cPrinter> owned(p.release());
    owned.reset();
    EXPECT_EQ(openDescriptorsOn(line), connected - 1);
    EXPECT_EQ(openDescriptorsOn(line), 1);
}

// Connected, the family's common queries reach the printer: device type and model, protocol,
// RFID capability, hardware version, power and MAC address (kept once read).
TEST_F(K52Bench, CommonQueriesOfTheFamily) {
    m_model = "W615U";
    start([](qvsim::SimProfile& s) {
        s.rfid = true;
        s.power = 64;
    });
    cPrinter& k = *p;
    int code = 0;
    EXPECT_TRUE(k.getPrinterType(&code));
    EXPECT_EQ(code, 0x0804);
    EXPECT_EQ(k.getConnectPrinter(), "W615U");
    EXPECT_EQ(k.getProtocolVersion(), 1);
    EXPECT_TRUE(k.isSupportRfid());
    EXPECT_EQ(lastData(0xDC), (Bytes{0x03}));
    std::string text;
    EXPECT_TRUE(k.getPrinterHardwareVersion(&text));
    EXPECT_EQ(text, "1.05");
    int power = 0;
    EXPECT_TRUE(k.getPower(&power));
    EXPECT_EQ(power, 64);
    EXPECT_TRUE(k.getMacAddress(&text));
    EXPECT_EQ(text, "00:1a:2b:3c:4d:5e");
    sim->clearRecords();
    EXPECT_TRUE(k.getMacAddress(&text));
    EXPECT_TRUE(sim->frames().empty());
    sim->updateProfile([](qvsim::SimProfile& s) { s.rfid = false; });
    EXPECT_FALSE(k.isSupportRfid());
}
