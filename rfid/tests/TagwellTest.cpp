// The RFID box library through its exports, over the simulated reader and boxes on
// pseudo-terminals.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "TagwellFixture.h"
#include "unit/log/tests/LogCapture.h"

namespace {

// The same EPC as kEpcBytes, in the upper-case hex that the reader's script and call log use.
const char kEpc[] = "E2003412B802011826A1B2C3";  // 12 bytes
const unsigned char kEpcBytes[] = {0xE2, 0x00, 0x34, 0x12, 0xB8, 0x02, 0x01, 0x18, 0x26, 0xA1, 0xB2, 0xC3};

// Upper case, so that results compare directly with the EPC texts of the scripts.
std::string hexOf(const unsigned char* bytes, size_t n) {
    std::string s;
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        s += two;
    }
    return s;
}

// The names the shared library exports (its dynamic symbol table, read by nm).
std::set<std::string> exportedNames(const std::string& file) {
    std::set<std::string> names;
    // With --defined-only the symbols the library merely imports are left out, and each remaining
    // line has three columns: address, type and name.
    FILE* p = popen(("nm -D --defined-only " + file).c_str(), "r");
    // An empty set cannot equal the expected names, so a failed start of nm shows up as a failed
    // test.
    if (!p) return names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream words(line);
        std::string address, type, name;
        if (words >> address >> type >> name) names.insert(name);
    }
    pclose(p);
    return names;
}

// One library copy with boxes, reader files and the log, ready for the reader calls.
class TagwellTest : public ::testing::Test {
protected:
    // Only the port is registered here. The reader library is left unbound, so that a test can
    // also look at the state before initTagwellService.
    void SetUp() override { ports.add(3); }

    // Loads the reader and opens the box on COM3.
    void openBox() {
        // A failed ASSERT leaves this helper only, not the test that called it; the test's own
        // expectations then fail in turn.
        ASSERT_TRUE(TAGWELL_FN(lib, initTagwellService)());
        ASSERT_TRUE(TAGWELL_FN(lib, Tagwell_OpenComPort)(3));
    }
    // Fills the results with values the library would not produce by itself: -7 shows whether a
    // count was written, and 0xAA in the last byte shows whether the copy ran past the documented
    // size.
    bool inventory(long& count, std::vector<unsigned char>& out, long& length) {
        out.assign(kTagwellInventoryBytes + 1, 0xAA);  // one guard byte past the documented size
        count = -7;
        length = -7;
        return TAGWELL_FN(lib, Tagwell_Inventory_G2)(&count, out.data(), &length);
    }

    // The order of these members matters. The port map, script and call log variables are set
    // before the library is loaded, and on the way out the library's folder goes first.
    BoxPorts ports;
    ReaderFiles reader;
    LogCapture log;
    TagwellCopy lib;
};

// Comparing whole sets catches a symbol that leaks out as well as one that is missing.
TEST(TagwellExports, TheLibraryExportsExactlyItsInterface) {
    const std::set<std::string> expected = {
        "Tagwell_CloseComPort", "Tagwell_GetPowerDbm", "Tagwell_Inventory_G2", "Tagwell_OpenComPort",
        "Tagwell_ReadCard_G2",  "Tagwell_SetPowerDbm", "Tagwell_WriteCard_G2", "Tagwell_getAllTagwell",
        "freeData",             "freeDatas",           "initLog",              "logInfo",
        "setPrintLog",          "unInitLog",           "initTagwellService"};
    EXPECT_EQ(exportedNames(TagwellCopy::builtTagwell()), expected);
}

// The port list needs no reader library; it lists the box ports of the listing in order and
// prints every port's hardware id.
TEST(TagwellPorts, PortListText) {
    const std::string box = "USB\\VID_10C4&PID_EA60&REV_0100";
    const std::string ch340 = "USB\\VID_1A86&PID_7523&REV_0264";
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> ports;
        const char* text;
    } cases[] = {
        {"no port", {}, "{}"},
        {"two boxes", {{3, box}, {7, box}}, R"({"0":"COM3","1":"COM7",})"},
        {"a printer's adapter", {{4, ch340}}, "{}"},
        {"the id in lower case", {{5, "usb\\vid_10c4&pid_ea60"}}, "{}"},
        {"a box beside a printer", {{4, ch340}, {9, box}}, R"({"0":"COM9",})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that no port of an earlier case is left in the map.
        BoxPorts ports;
        std::string ids;
        for (const auto& [com, id] : c.ports) {
            ports.add(com, id);
            ids += id + "\n";
        }
        TagwellCopy lib;
        // Begins after the library is loaded, so that only output from the scan itself is
        // compared.
        StdoutCapture out;
        char* text = TAGWELL_FN(lib, Tagwell_getAllTagwell)();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        // The text was allocated inside the library, so the library's own function has to release
        // it.
        TAGWELL_FN(lib, freeData)(text);
        // The ids of ports that were filtered out are printed too, so a case whose list is "{}"
        // can still have output.
        EXPECT_EQ(out.text(), ids);
    }
}

// initTagwellService stops at the first missing reader function.
TEST(TagwellBinding, AMissingReaderFunctionFailsTheSetUp) {
    struct Case {
        const char* what;
        std::string reader;
        const char* printed;
    } cases[] = {
        {"no WriteCard_G2", TagwellCopy::testLibrary("libUHFReader18NoWriteCard_G2.so"), "get WriteCard_G2 API error!\n"},
        {"no OpenComPort", TagwellCopy::testLibrary("libUHFReader18NoOpenComPort.so"), ""},
        {"no reader library", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxPorts ports;
        ports.add(3);
        ReaderFiles reader;
        // An empty path places no reader library beside the copy.
        TagwellCopy lib(c.reader);
        LogCapture log;
        StdoutCapture out;
        EXPECT_FALSE(TAGWELL_FN(lib, initTagwellService)());
        EXPECT_EQ(out.text(), c.printed);
        // The functions bound before the missing one are not used.
        EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_OpenComPort)(3));
        EXPECT_TRUE(log.contains("Tagwell_OpenComPort error: reader library not loaded!"));
        // The box on COM3 exists, so an open that got through to the reader would have left a line
        // in its call log.
        EXPECT_TRUE(reader.calls().empty());
    }
}

// Until the reader library is bound, every export that needs it refuses with a log line, and
// the port list still works.
TEST_F(TagwellTest, ReaderExportsBeforeSetUpReturnFalse) {
    long count = 0, length = 0;
    std::vector<unsigned char> out;
    unsigned char power = 0;
    char text[16];
    // 24 is the length of kEpc in characters, so the write's arguments are valid and only the
    // unbound library can be the reason for its refusal.
    int textLength = 0, dataLength = 24;
    unsigned char epc[12] = {};
    // The calls run here, in the order of the rows, while the table is being filled; the loop
    // below only looks at their results and at the log they left.
    struct Row {
        const char* name;
        bool result;
    } rows[] = {
        {"Tagwell_OpenComPort", TAGWELL_FN(lib, Tagwell_OpenComPort)(3)},
        {"Tagwell_CloseComPort", TAGWELL_FN(lib, Tagwell_CloseComPort)()},
        {"Tagwell_SetPowerDbm", TAGWELL_FN(lib, Tagwell_SetPowerDbm)(20)},
        {"Tagwell_GetPowerDbm", TAGWELL_FN(lib, Tagwell_GetPowerDbm)(&power)},
        {"Tagwell_Inventory_G2", inventory(count, out, length)},
        {"Tagwell_ReadCard_G2", TAGWELL_FN(lib, Tagwell_ReadCard_G2)(epc, 12, text, &textLength)},
        {"Tagwell_WriteCard_G2", TAGWELL_FN(lib, Tagwell_WriteCard_G2)(epc, 12, kEpc, &dataLength)},
    };
    for (const Row& r : rows) {
        EXPECT_FALSE(r.result) << r.name;
        EXPECT_TRUE(log.contains(std::string(r.name) + " error: reader library not loaded!")) << r.name;
    }
    // Still 24 and not 12: the write halves the length only inside the reader call, which did not
    // take place.
    EXPECT_EQ(dataLength, 24);
    EXPECT_TRUE(reader.calls().empty());
    char* list = TAGWELL_FN(lib, Tagwell_getAllTagwell)();
    EXPECT_STREQ(list, R"({"0":"COM3",})");
    TAGWELL_FN(lib, freeData)(list);
}

TEST_F(TagwellTest, OpenCloseAndPower) {
    // Address 07 differs from the FF used for opening, so the call log can tell which of the two a
    // later call carried.
    reader.script("address 07\npower 30\n");
    ASSERT_TRUE(TAGWELL_FN(lib, initTagwellService)());
    unsigned char power = 0;
    EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_GetPowerDbm)(&power)) << "no port open yet";
    // Closing without an open port is the reader's refusal, not the binding's, hence the other log
    // text.
    EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_CloseComPort)());
    EXPECT_TRUE(log.contains("Tagwell_CloseComPort error!"));
    EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_OpenComPort)(4)) << "no port COM4";
    EXPECT_TRUE(log.contains("Tagwell_OpenComPort error!"));
    // COM5 is present in the port map but has another adapter's hardware id, so this open fails
    // for a different reason than COM4, which is not there at all.
    ports.add(5, "USB\\VID_1A86&PID_7523");
    EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_OpenComPort)(5)) << "COM5 is not a box";

    ASSERT_TRUE(TAGWELL_FN(lib, Tagwell_OpenComPort)(3));
    EXPECT_TRUE(TAGWELL_FN(lib, Tagwell_GetPowerDbm)(&power));
    EXPECT_EQ(power, 30);
    // Reading the power back afterwards shows that the value reached the reader and not just that
    // the call returned true.
    EXPECT_TRUE(TAGWELL_FN(lib, Tagwell_SetPowerDbm)(12));
    EXPECT_TRUE(log.contains("Tagwell_SetPowerDbm ok!"));
    EXPECT_TRUE(TAGWELL_FN(lib, Tagwell_GetPowerDbm)(&power));
    EXPECT_EQ(power, 12);
    // The export passes any number on, so it is the reader that turns down 31.
    EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_SetPowerDbm)(31));
    EXPECT_TRUE(log.contains("Tagwell_SetPowerDbm error!"));
    EXPECT_TRUE(TAGWELL_FN(lib, Tagwell_CloseComPort)());
    EXPECT_TRUE(log.contains("Tagwell_CloseComPort ok!"));

    // The library opens with baud index 5 from the broadcast address, then uses the reader's own.
    const std::vector<std::string> opens = reader.calls("OpenComPort");
    // The attempts on COM4, COM5 and COM3, in that order; the successful one is therefore at index
    // 2.
    ASSERT_EQ(opens.size(), 3u);
    EXPECT_EQ(opens[0], "OpenComPort port=4 address=FF baud=5 -> 48");
    // Only the beginning is compared, because the handle's value is not fixed.
    EXPECT_EQ(opens[2].rfind("OpenComPort port=3 address=FF baud=5 -> 0 handle=", 0), 0u) << opens[2];
    // Covers the refused 31 as well as the accepted 12: both were sent to the reader's own
    // address.
    for (const std::string& call : reader.calls("SetPowerDbm")) EXPECT_NE(call.find("address=07"), std::string::npos);
}

// Statuses 1 to 4 are successes, the first length byte is dropped, and a length the reader
// reports beyond its list is clamped.
TEST_F(TagwellTest, InventoryStatusesAndLengths) {
    // The reader's list for these tags is 0C, the twelve EPC bytes, 04 and 3000ABCD, 18 bytes in
    // all. Without the leading 0C, 17 remain, and the second tag's length byte stays in the middle
    // of the result.
    const std::string twoTags = "tag " + std::string(kEpc) + "\ntag 3000ABCD\n";
    const std::string listAfterFirstByte = std::string(kEpc) + "04" + "3000ABCD";
    struct Case {
        std::string script;
        bool ok;
        long length;            // *totalLen after the call
        std::string dataHex;    // the first `length` bytes of out
    } cases[] = {
        {twoTags + "status Inventory_G2 1\n", true, 17, listAfterFirstByte},
        {twoTags + "status Inventory_G2 2\n", true, 17, listAfterFirstByte},
        {twoTags + "status Inventory_G2 3\n", true, 17, listAfterFirstByte},
        {twoTags + "status Inventory_G2 4\n", true, 17, listAfterFirstByte},
        {twoTags + "status Inventory_G2 0\n", false, -7, ""},
        {twoTags + "status Inventory_G2 5\n", false, -7, ""},
        {twoTags, true, 17, listAfterFirstByte},
        {"", true, 0, ""},                                                   // an empty field
        {twoTags + "inventory-length 9000\n", true, kTagwellInventoryBytes, listAfterFirstByte},
        {twoTags + "inventory-length -3\n", true, 0, ""},
        {twoTags + "inventory-length " + std::to_string(LONG_MIN) + "\n", true, 0, ""},
    };
    // One open serves every case; replacing the script is enough to change what the reader
    // answers.
    openBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        reader.script(c.script);
        long count = 0, length = 0;
        std::vector<unsigned char> out;
        EXPECT_EQ(inventory(count, out, length), c.ok);
        EXPECT_EQ(length, c.length);
        // Checked for failed calls too, and it matters most for the reported length of 9000, where
        // an unclamped copy would overwrite the guard byte.
        EXPECT_EQ(out[kTagwellInventoryBytes], 0xAA) << "written past the caller's buffer";
        // A failed call promises nothing about the count or the data.
        if (!c.ok) continue;
        // The scripts have either both tags or none, so looking for one "tag " settles the
        // expected count.
        EXPECT_EQ(count, c.script.find("tag ") == std::string::npos ? 0 : 2);
        // Compares only as many bytes as the case lists. For the length of 9000 these are the real
        // tags at the front, not the rest of the clamped copy.
        EXPECT_EQ(hexOf(out.data(), c.dataHex.size() / 2), c.dataHex);
    }
    EXPECT_TRUE(log.contains("Tagwell_Inventory_G2 success!"));
    EXPECT_TRUE(log.contains("Tagwell_Inventory_G2 fail!"));
}

TEST_F(TagwellTest, ReadGivesSixteenUpperCaseCharactersUnterminated) {
    reader.script("tag " + std::string(kEpc) + "\n");
    openBox();
    unsigned char epc[12];
    std::memcpy(epc, kEpcBytes, sizeof epc);
    char out[20];
    // The filler shows how far the call writes into out.
    std::memset(out, 'x', sizeof out);
    int outLength = -1;
    ASSERT_TRUE(TAGWELL_FN(lib, Tagwell_ReadCard_G2)(epc, 12, out, &outLength));
    EXPECT_EQ(outLength, 16);
    // The first 8 bytes of the EPC make 16 characters. The x at index 16 is still the filler,
    // which proves that no terminator was written.
    EXPECT_EQ(std::string(out, 17), "E2003412B8020118x");
    EXPECT_TRUE(log.contains("Tagwell_GetTagwellData success!"));
    const std::vector<std::string> reads = reader.calls("ReadCard_G2");
    ASSERT_EQ(reads.size(), 1u);
    // Matches the start of the line only: the arguments are fixed up to the password, and what
    // follows is left open.
    EXPECT_EQ(reads[0].rfind("ReadCard_G2 address=00 epc=" + std::string(kEpc) +
                                  " epcLength=12 bank=1 wordPointer=2 wordCount=8 password=00000000 ",
                              0),
              0u)
        << reads[0];

    // A tag that is not in the field: out and *outLen stay as they were.
    epc[0] = 0x11;
    std::memset(out, 'x', sizeof out);
    EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_ReadCard_G2)(epc, 12, out, &outLength));
    EXPECT_EQ(outLength, 16);
    EXPECT_EQ(std::string(out, 4), "xxxx");
    EXPECT_TRUE(log.contains("Tagwell_GetTagwellData error!"));
    // 128 is the first length above the limit of 127, and the export refuses it by itself, with a
    // log text of its own.
    EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_ReadCard_G2)(epc, 128, out, &outLength));
    EXPECT_TRUE(log.contains("Tagwell_ReadCard_G2 error: EPC length out of range!"));
}

TEST_F(TagwellTest, WriteSendsTheBytesOfTheHexText) {
    const std::string newEpc = "300833B2DDD9014000000001";
    reader.script("tag " + std::string(kEpc) + "\n");
    openBox();
    unsigned char epc[12];
    std::memcpy(epc, kEpcBytes, sizeof epc);
    int length = 24;
    // The length changes its unit in this call: 24 characters go in and 12 bytes come out.
    ASSERT_TRUE(TAGWELL_FN(lib, Tagwell_WriteCard_G2)(epc, 12, newEpc.c_str(), &length));
    EXPECT_EQ(length, 12);
    EXPECT_TRUE(log.contains("WriteCard_G2 success!"));
    const std::vector<std::string> writes = reader.calls("WriteCard_G2");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].rfind("WriteCard_G2 address=00 epc=" + std::string(kEpc) +
                                  " epcLength=12 bank=1 wordPointer=2 writeLength=12 dataLength=12 data=" + newEpc +
                                  " password=00000000 ",
                              0),
              0u)
        << writes[0];

    // The tag answers with its new EPC; lower-case digits convert alike, and a write to a tag that
    // is gone fails.
    long count = 0, listLength = 0;
    std::vector<unsigned char> out;
    ASSERT_TRUE(inventory(count, out, listLength));
    // A single 12-byte tag gives a list of 13 bytes. Without the first one, exactly the EPC is
    // left, so the whole result can be compared.
    EXPECT_EQ(hexOf(out.data(), static_cast<size_t>(listLength)), newEpc);
    length = 8;
    // epc still names the tag by its old EPC, which no tag answers to after the first write.
    EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_WriteCard_G2)(epc, 12, "deadbeef", &length));
    // Halved although the write failed, because the length is set before the reader is called.
    EXPECT_EQ(length, 4);
    EXPECT_TRUE(log.contains("WriteCard_G2 fail!"));
    // The call log writes bytes in upper case, so finding DEADBEEF shows that the lower-case
    // digits were converted to the right values.
    EXPECT_NE(reader.calls("WriteCard_G2").back().find(" data=DEADBEEF "), std::string::npos);
}

// Texts the library cannot convert into its buffer are refused before the reader is called.
TEST_F(TagwellTest, WriteRefusesDataItCannotConvert) {
    // One character longer than the length of 10001 that is passed with it, so only the upper
    // limit can refuse that case, not a text that is too short.
    const std::string longText(10002, 'A');
    unsigned char epc[12];
    std::memcpy(epc, kEpcBytes, sizeof epc);
    // Each row breaks one rule and keeps the others, so the logged reason shows which check
    // refused it. The five-character row has a last digit without a partner, which must still be a
    // hex digit.
    struct Case {
        const char* what;
        const char* text;
        int length;
        int epcLength;
        const char* logged;
    } cases[] = {
        {"negative length", "AABB", -1, 12, "data length out of range!"},
        {"above 10000", longText.c_str(), 10001, 12, "data length out of range!"},
        {"longer than the text", "AABB", 6, 12, "data shorter than its length!"},
        {"not hex", "AABG", 4, 12, "data is not hex text!"},
        {"blank inside", "AA B", 4, 12, "data is not hex text!"},
        {"odd last digit not hex", "AABBz", 5, 12, "data is not hex text!"},
        {"no text", nullptr, 4, 12, "null argument!"},
        {"EPC length negative", "AABB", 4, -1, "EPC length out of range!"},
        {"EPC length beyond one byte", "AABB", 4, 256, "EPC length out of range!"},
    };
    reader.script("tag " + std::string(kEpc) + "\n");
    // With the reader bound and the port open, a refusal can only come from the argument checks.
    openBox();
    // Removes the line that the open has just written, so that an empty log after the loop means
    // no write got through.
    reader.clearCalls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several rows expect the same text, so a line from an earlier row must not satisfy a
        // later one.
        log.clear();
        int length = c.length;
        EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_WriteCard_G2)(epc, c.epcLength, c.text, &length));
        // The caller's length survives a refusal in its original unit.
        EXPECT_EQ(length, c.length);
        EXPECT_TRUE(log.contains(std::string("Tagwell_WriteCard_G2 error: ") + c.logged));
    }
    EXPECT_TRUE(reader.calls().empty());
    // The largest text that fits is taken (and refused by the tag, whose memory is smaller).
    const std::string largest(10000, 'A');
    int length = 10000;
    // False here comes from the reader: the halved length and the one logged call prove that the
    // export let the text through.
    EXPECT_FALSE(TAGWELL_FN(lib, Tagwell_WriteCard_G2)(epc, 12, largest.c_str(), &length));
    EXPECT_EQ(length, 5000);
    ASSERT_EQ(reader.calls("WriteCard_G2").size(), 1u);
    EXPECT_NE(reader.calls("WriteCard_G2")[0].find(" dataLength=5000 "), std::string::npos);
}

}  // namespace
