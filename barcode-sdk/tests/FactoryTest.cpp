// Building connections from records and from "Config.ini", printers of the five languages, the
// printer's parts and the builder cache.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SdkRig.h"
#include "TestSeams.h"

namespace bsdktest {
namespace {

// What getConnectionInfo says about a connection made by the factory.
std::string infoOf(Connection* c) {
    // The longest description expected in this suite is the COM one, well under 256 bytes, and the
    // buffer starts zeroed so the comparison below works on terminated text.
    char text[256] = {};
    unsigned int length = 0;
    c->getConnectionInfo(text, sizeof text, &length);
    // The reported length counts the terminating zero, so "PortName:LPT2" with its 13 characters
    // must come back as 14.
    EXPECT_EQ(length, std::strlen(text) + 1);
    return text;
}

// One Config.ini and what the factory must make of it. The info field has two readings: a full
// description for success, or a single digit in brackets, such as "[2]", for the code the call
// must fail with.
struct ConfigCase {
    const char* what;
    const char* config;  // null: no Config.ini at all
    const char* info;    // the connection's description, or the code in brackets
};

// Keys that a row leaves out must fall back to the defaults of the first row: the stop bits 2 row
// names no port or speed and still expects COM1 at 9600. The two refused rows sit just past their
// limits: COM12345 has 8 characters and leaves no room for a terminator in an 8-byte field, and
// the printer name has 64 characters where 63 are allowed.
const ConfigCase kConfigCases[] = {
    {"no settings file: COM1 at 9600 8N1", nullptr,
     "PortName:COM1, Baudrate:9600, Data bits:8, StopPrint bits:0, Parity:0, Flow control:0"},
    {"stop bits 1.5 give 1, parity E (upper case) is none",
     "[PortSetting.COM]\nPortName=COM3\nBitsPerSecond=115200\nStopBits=1.5\nParity=E\nFlowControl=x\n",
     "PortName:COM3, Baudrate:115200, Data bits:8, StopPrint bits:1, Parity:0, Flow control:2"},
    {"stop bits 2, parity e and o",
     "[PortSetting.COM]\nStopBits=2\nParity=o\nDataBits=7\n",
     "PortName:COM1, Baudrate:9600, Data bits:7, StopPrint bits:2, Parity:1, Flow control:0"},
    {"an unknown port text is COM", "[BasicSettings]\nPort=com\n",
     "PortName:COM1, Baudrate:9600, Data bits:8, StopPrint bits:0, Parity:0, Flow control:0"},
    {"LPT", "[BasicSettings]\nPort=LPT\n[PortSetting.LPT]\nPortName=LPT2\n", "PortName:LPT2"},
    {"USB with the default name", "[BasicSettings]\nPort=USB\n", "PortName:KRW-D816(GvrZ)"},
    {"NET", "[BasicSettings]\nPort=NET\n[PortSetting.NET]\nIP=127.0.0.1\nPortNumber=9101\n", "IP:127.0.0.1, Port:9101"},
    {"WIFI is reached as NET from its own section",
     "[BasicSettings]\nPort=WIFI\n[PortSetting.NET]\nIP=127.0.0.2\n[PortSetting.WIFI]\nIP=127.0.0.1\nPortNumber=9200\n",
     "IP:127.0.0.1, Port:9200"},
    {"a port name longer than its field", "[PortSetting.COM]\nPortName=COM12345\n", "[2]"},
    {"a printer name longer than 63", "[BasicSettings]\nPort=USB\n[PortSetting.USB]\nPrinterName="
     "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCD\n", "[2]"},
};

TEST(FactoryConnection, FromConfigIni) {
    for (const auto& c : kConfigCases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row and declared before the factory, so the folder is still there
        // when the factory is destroyed at the end of the row.
        LibraryFolder folder;
        if (c.config) folder.config(c.config);
        FactoryConnection factory;
        Connection* made = nullptr;
        // A null record sends the factory to the settings file instead of to a record. The lambda
        // stores the pointer on the side because codeOf hands back just the code.
        unsigned int code = codeOf([&] { made = factory.createConnection(nullptr); });
        // "[2]" is turned into its code by subtracting '0' from the second character, so this
        // notation holds one digit. The row ends here because a refused call leaves the pointer
        // null.
        if (c.info[0] == '[') {
            EXPECT_EQ(code, static_cast<unsigned int>(c.info[1] - '0'));
            continue;
        }
        // An ASSERT, since the checks below dereference the connection and it is null if creation
        // failed.
        ASSERT_EQ(code, 0u);
        EXPECT_EQ(infoOf(made), c.info);
        // Creating a connection does not open its port; that is left to connect.
        EXPECT_FALSE(made->isConnected());
    }
}

TEST(FactoryConnection, FromRecords) {
    LibraryFolder folder;
    struct Case {
        const char* what;
        tagPortInfo record;
        unsigned int code;
        const char* info;
    };
    // Each bad record starts as a good one and has one field changed, so the expected code can be
    // traced to that field: 15 for a size that does not fit the port type, 11 for an unknown port
    // type.
    tagPortInfo shortCom = comRecord("COM1");
    shortCom.info.com.size = 31;
    tagPortInfo type6 = comRecord("COM1");
    type6.portType = 6;
    // Built by the same helper as a NET record, with a different port type, so the type alone must
    // choose the class.
    tagPortInfo wifiSized = netRecord("127.0.0.1", 9100, PORT_TYPE_WIFI);
    tagPortInfo usbWrong = usbRecord("X");
    usbWrong.info.usb.size = 72;
    const Case cases[] = {
        {"COM record", comRecord("COM4", 19200), 0, "PortName:COM4, Baudrate:19200, Data bits:8, StopPrint bits:0, Parity:0, Flow control:0"},
        {"size field 31", shortCom, 15, nullptr},
        {"port type 6", type6, 11, nullptr},
        {"WIFI record", wifiSized, 0, "IP:127.0.0.1, Port:9100"},
        {"USB record with the size of a NET one", usbWrong, 15, nullptr},
        {"LPT record", lptRecord("LPT3"), 0, "PortName:LPT3"},
    };
    // Rows are copied because the table is const: the factory gets the address of a writable
    // record and the table stays as it was.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        FactoryConnection factory;
        Connection* made = nullptr;
        EXPECT_EQ(codeOf([&] { made = factory.createConnection(&c.record); }), c.code);
        // Refused rows carry a null description, and their connection pointer is null too, so
        // there is nothing to describe.
        if (c.info) {
            EXPECT_EQ(infoOf(made), c.info);
        }
    }
    // A WIFI record builds the WIFI class, which takes only WIFI records at connect.
    FactoryConnection factory;
    Connection* wifi = factory.createConnection(&wifiSized);
    // The description reads the same for NET and WIFI, so the class has to be checked by its
    // dynamic type.
    EXPECT_NE(dynamic_cast<ConnectionWIFI*>(wifi), nullptr);
    tagPortInfo net = netRecord("127.0.0.1", 9100);
    EXPECT_EQ(codeOf([&] { wifi->connect(&net); }), 2u);
}

TEST(Connection, RecordChecksAtConnect) {
    LibraryFolder folder;
    tagPortInfo com = comRecord("COM1");
    ConnectionCOM c(&com.info.com);
    tagPortInfo lpt = lptRecord("LPT1");
    EXPECT_EQ(codeOf([&] { c.connect(&lpt); }), 2u);  // another port type
    EXPECT_FALSE(c.isConnected());
    // A port name that fills its 8 bytes without a terminator is refused, not read past.
    tagPortInfo full = comRecord("COM1");
    std::memcpy(full.info.com.portName, "COM12345", 8);
    EXPECT_EQ(codeOf([&] { c.connect(&full); }), 2u);
    // On a closed port: code 1 before the value is tested.
    EXPECT_EQ(codeOf([&] { c.setReadTimeout(0); }), 1u);
    // A value of 5 gets the same code as 0 did, which shows that the closed port decides and not
    // the value.
    EXPECT_EQ(codeOf([&] { c.setWriteTimeout(5); }), 1u);
    unsigned char buf[8];
    unsigned int length = 0;
    // Here too the closed port is reported first, although a read of 0 bytes would have nothing to
    // do.
    EXPECT_EQ(codeOf([&] { c.read(buf, 0, &length); }), 1u);
    EXPECT_EQ(codeOf([&] { c.write(buf, 1, &length); }), 1u);
    // The wait and discover setters work closed.
    c.setWaitTimeAfterRead(7);
    c.setWaitTimeAfterWrite(8);
    c.setDiscoverDeviceTimeout(9);
    EXPECT_EQ(c.getWaitTimeAfterRead(), 7u);
    EXPECT_EQ(c.getWaitTimeAfterWrite(), 8u);
    EXPECT_EQ(c.getDiscoverDeviceTimeout(), 9u);
    // Still the starting values: the timeout setters refused above must not have stored their 0
    // and 5.
    EXPECT_EQ(c.getReadTimeout(), 90000u);
    EXPECT_EQ(c.getWriteTimeout(), 3000u);
    // USB and network records with a text longer than the port library takes.
    tagPortInfo usb = usbRecord(std::string(64, 'U'));
    ConnectionUSB u(&usb.info.usb);
    // With a null record, connect uses the one given to the constructor. The constructor accepts
    // the 64-character name, and the length is first refused here.
    EXPECT_EQ(codeOf([&] { u.connect(nullptr); }), 2u);
    tagPortInfo net = netRecord("127.0.0.1", 9);
    // Fills the whole field with digits and leaves no terminator, so the check must stop at the
    // field's size.
    std::memset(net.info.net.ip, '1', sizeof net.info.net.ip);
    ConnectionNet n(&net.info.net);
    EXPECT_EQ(codeOf([&] { n.connect(nullptr); }), 2u);
}

TEST(Connection, BluetoothDoesNothing) {
    tagPortInfoBlue blue{};
    ConnectionBluetooth b(&blue);
    // Connecting raises no error and still leaves the connection closed, so a caller has to ask
    // isConnected.
    b.connect(nullptr);
    EXPECT_FALSE(b.isConnected());
    ConnectionBlueBLE ble(&blue);
    ble.connect(nullptr);
    EXPECT_FALSE(ble.isConnected());
    FactoryPrinter factory;
    // An unconnected connection is refused by the printer factory with code 2, whatever its port
    // type.
    EXPECT_EQ(codeOf([&] { factory.createPrinter(&b, LANGUAGE_GvrZ); }), 2u);
}

// A missing port library: the connection cannot be made (code 4).
TEST(Connection, MissingPortLibraryIsCode4) {
    LibraryFolder bare(false);
    tagPortInfo net = netRecord("127.0.0.1", 9100);
    tagPortInfo usb = usbRecord("X");
    // The port library is needed by the constructor already, so the code comes before any connect.
    EXPECT_EQ(codeOf([&] { ConnectionNet c(&net.info.net); }), 4u);
    EXPECT_EQ(codeOf([&] { ConnectionWIFI c(&net.info.net); }), 4u);
    EXPECT_EQ(codeOf([&] { ConnectionUSB c(&usb.info.usb); }), 4u);
    FactoryConnection factory;
    // The factory passes on the code of the constructor it calls.
    EXPECT_EQ(codeOf([&] { factory.createConnection(&net); }), 4u);
}

// Printers need a connected connection: the network peer gives one at once.
class PrinterFactory : public ::testing::Test {
protected:
    // The record takes the port number that the peer reports for its listener, so the peer must be
    // listening before the record is built.
    void SetUp() override {
        listener = peer.listenTcp(0);
        peer.start();
        record = netRecord("127.0.0.1", peer.tcpPort(listener));
    }
    // Each call opens a new connection that belongs to the caller. Tests hold them as locals, so
    // they are closed before the fixture's peer and folder go.
    std::unique_ptr<ConnectionNet> connected() {
        auto c = std::make_unique<ConnectionNet>(&record.info.net);
        c->connect(nullptr);
        return c;
    }

    LibraryFolder folder;
    bpeer::BarcodePrinterPeer peer;
    int listener = -1;
    tagPortInfo record{};
};

// Dereferencing the part gives its dynamic type. The text of a type name depends on the compiler,
// so the language is searched for within it, and case counts.
template <class Part>
bool isLanguage(Part* part, const char* suffix) {
    // The class name shows in the part's log lines; here its type tells it.
    return std::string(typeid(*part).name()).find(suffix) != std::string::npos;
}

TEST_F(PrinterFactory, LanguageFromConfigIni) {
    auto c = connected();
    struct Case {
        const char* config;
        const char* language;
    };
    const Case cases[] = {{nullptr, "GvrZ"},
                          {"[BasicSettings]\nCurLanguage=GvrA\n", "GvrA"},
                          {"[BasicSettings]\nCurLanguage=gvra\n", "GvrZ"},  // case matters
                          {"[BasicSettings]\nCurLanguage=GvrE\n", "GvrE"},
                          {"[BasicSettings]\nCurLanguage=GvrT\n", "GvrT"},
                          {"[BasicSettings]\nCurLanguage=GvrC\n", "GvrC"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.config ? k.config : "none");
        // The error code form of remove does not throw when there is no file, as in the first row.
        std::error_code ec;
        fs::remove(folder.path() / "Config.ini", ec);
        if (k.config) folder.config(k.config);
        FactoryPrinter factory;
        Printer* p = factory.createPrinter(c.get(), LANGUAGE_FROM_CONFIG);
        // Three parts are asked because each has its own class per language; one wrong part among
        // right ones would otherwise pass.
        EXPECT_TRUE(isLanguage(p->getLabelEdit(), k.language));
        EXPECT_TRUE(isLanguage(p->getPrinterQuery(), k.language));
        EXPECT_TRUE(isLanguage(p->getImageFont(), k.language));
    }
}

TEST_F(PrinterFactory, RefusalsAndCodes) {
    auto c = connected();
    {
        FactoryPrinter factory;
        EXPECT_EQ(codeOf([&] { factory.createPrinter(c.get(), static_cast<PrinterLanguage>(7)); }), 2u);
        EXPECT_EQ(codeOf([&] { factory.createPrinter(nullptr, LANGUAGE_GvrZ); }), 2u);
    }  // deleting the factory deletes the partless printer without error
    EXPECT_EQ(valdric_test::builderCount(), 0u);

    // A printer built directly has a connection but no parts, so its part getters answer 14 until
    // a full set is stored.
    Printer direct(c.get());
    EXPECT_EQ(codeOf([&] { direct.getLabelEdit(); }), 14u);
    EXPECT_EQ(codeOf([&] { direct.getPrinterControl(); }), 14u);
    EXPECT_EQ(codeOf([&] { direct.setPrinterParts(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }), 13u);
    EXPECT_EQ(codeOf([&] { direct.getImageFont(); }), 14u);  // nothing was stored

    c->disconnect();
    // The printer looks at the connection again on each of these calls, so one that was good at
    // construction is refused with 13 once closed. The factory reports the same state as 2.
    EXPECT_EQ(codeOf([&] { direct.getConnection(); }), 13u);
    EXPECT_EQ(codeOf([&] { Printer p(c.get()); }), 13u);
    FactoryPrinter factory;
    EXPECT_EQ(codeOf([&] { factory.createPrinter(c.get(), LANGUAGE_GvrZ); }), 2u);
}

TEST_F(PrinterFactory, EveryLanguageBuildsSixPartsAndOneBuilder) {
    auto c = connected();
    // Stepping by one relies on the language values having no gap between these two ends.
    for (int language = LANGUAGE_GvrZ; language <= LANGUAGE_GvrA; ++language) {
        FactoryPrinter factory;
        Printer* p = factory.createPrinter(c.get(), static_cast<PrinterLanguage>(language));
        EXPECT_EQ(valdric_test::builderCount(), 1u);
        // Asked for with GvrA on purpose: the cache must return the builder the printer already
        // has, so the language read from it is the printer's own. This counts as one more use and
        // needs the release below, or the builder would outlive the factory.
        CommandMethord* builder = SingletonCommandMethord::findOrCreate(p, LANGUAGE_GvrA);
        EXPECT_EQ(builder->cmdGetPrinterLanguage(), language) << "the builder of the printer's language";
        SingletonCommandMethord::release(p);
        EXPECT_EQ(p->getConnection(), c.get());
    }
    EXPECT_EQ(valdric_test::builderCount(), 0u);
}

// Parts made before a part that cannot be made are destroyed with it: the connection drops
// between the first and the second part, so the second asks the cache for nothing and fails.
TEST_F(PrinterFactory, AFailingPartLeavesNoBuilderBehind) {
    auto c = connected();
    Printer printer(c.get());
    {
        // The inner block ends this part's life before the last count. Its destructor has to give
        // the builder back although the connection is closed by then.
        PartBinding first("First", &printer, LANGUAGE_GvrZ);
        EXPECT_EQ(valdric_test::builderCount(), 1u);
        c->disconnect();
        EXPECT_EQ(codeOf([&] { PartBinding second("Second", &printer, LANGUAGE_GvrZ); }), 13u);
    }
    EXPECT_EQ(valdric_test::builderCount(), 0u);
}

TEST_F(PrinterFactory, BuilderCache) {
    auto c = connected();
    Printer printer(c.get());
    EXPECT_EQ(codeOf([&] { SingletonCommandMethord::findOrCreate(nullptr, LANGUAGE_GvrZ); }), 2u);
    EXPECT_EQ(codeOf([&] { SingletonCommandMethord::findOrCreate(&printer, static_cast<PrinterLanguage>(1)); }), 2u);
    CommandMethord* z = SingletonCommandMethord::findOrCreate(&printer, LANGUAGE_GvrZ);
    // Asked again with another language: the printer's first builder.
    EXPECT_EQ(SingletonCommandMethord::findOrCreate(&printer, LANGUAGE_GvrA), z);
    EXPECT_EQ(z->cmdGetPrinterLanguage(), LANGUAGE_GvrZ);
    // The builder was handed out twice, so the first release leaves it in the cache and the second
    // one deletes it.
    SingletonCommandMethord::release(&printer);
    EXPECT_EQ(valdric_test::builderCount(), 1u);
    SingletonCommandMethord::release(&printer);
    EXPECT_EQ(valdric_test::builderCount(), 0u);
    SingletonCommandMethord::release(&printer);  // unknown now: ignored
    c->disconnect();
    EXPECT_EQ(codeOf([&] { SingletonCommandMethord::findOrCreate(&printer, LANGUAGE_GvrZ); }), 13u);
}

// Two printers: deleting one printer's factory leaves the other's builder alive and writing
// (the sanitizer tree sees any use of a freed builder). Eight printers live side by side.
TEST_F(PrinterFactory, PrintersKeepTheirOwnBuilders) {
    // Declared first and so destroyed last: the printers in the factories use these connections
    // until they are gone.
    std::vector<std::unique_ptr<ConnectionNet>> connections;
    std::vector<std::unique_ptr<FactoryPrinter>> factories;
    std::vector<Printer*> printers;
    for (int i = 0; i < 8; ++i) {
        connections.push_back(connected());
        factories.push_back(std::make_unique<FactoryPrinter>());
        printers.push_back(factories.back()->createPrinter(connections.back().get(), LANGUAGE_GvrZ));
    }
    EXPECT_EQ(valdric_test::builderCount(), 8u);
    // Takes a second use of the last printer's builder, to write through it after another
    // printer's builder has been deleted.
    CommandMethord* last = SingletonCommandMethord::findOrCreate(printers[7], LANGUAGE_GvrZ);
    factories[0].reset();
    EXPECT_EQ(valdric_test::builderCount(), 7u);
    unsigned int written = 0;
    last->writeCommandText("~PH", 3, &written);
    EXPECT_EQ(written, 3u);
    // The peer receives on its own side, so the text may arrive after the write returns; the wait
    // is bounded.
    EXPECT_TRUE(peer.waitForText(listener, "~PH", 2000));
    // Given back while the printer still exists, because clearing the factories deletes it and
    // leaves the pointer in the vector dangling.
    SingletonCommandMethord::release(printers[7]);
    factories.clear();
    EXPECT_EQ(valdric_test::builderCount(), 0u);
}

}  // namespace
}  // namespace bsdktest
