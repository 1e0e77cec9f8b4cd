// Image set-up, drawing-board and picture print requests through the real dispatch (bridge
// first), the stub printer library and the built image library stand-in in process.
#include <gtest/gtest.h>
#include <json/json.h>
#include <png.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StubSdk.h"
#include "platform/DynamicLibrary.h"
#include "server/ApiReply.h"
#include "server/DispatchTable.h"
#include "server/RequestDispatcher.h"
#include "server/cQvPrinterService.h"

namespace {

// What the stub library was handed.
struct Calls {
    // The stub functions append under this lock because requests may run on several threads at
    // once, as in the test that sends "initSdk" from four.
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> fontSetUps;  // (fontFamilyPath, defaultFontDir)
    // What the stubbed initImageProcessing returns; false plays a library that cannot set up its
    // fonts.
    bool fontResult = true;
    std::vector<std::pair<std::string, std::string>> commits;  // (printData, job text)
    std::vector<int> densities;                               // what setPrintDensity was given
    int copiesPrinted = -1;                                   // -1: the copies asked for
    // Dots per mm handed to the service, which turns picture pixels into label size with it: 384
    // pixels are 48 mm at 8.0.
    float dpi = 8.0f;
} g_calls;

std::mutex g_sentLock;
std::vector<std::string> g_sent;
// The reply sink given to setReplyPath(). The text is copied by its length, so it need not end in
// a null byte and may go away after the call.
void capture(void*, const char* text, int length) {
    std::lock_guard<std::mutex> lk(g_sentLock);
    g_sent.emplace_back(text, static_cast<size_t>(length));
}

// The stub functions are plain function pointers, so their lambdas can capture nothing; what they
// record and what they answer therefore lives in the global g_calls, which SetUp() puts back
// before each test.
SdkApi recordingSdk() {
    SdkApi api = StubSdk::make();
    api.initImageProcessing = [](const char* file, const char* dir, ImageSdkStatus*) {
        std::lock_guard<std::mutex> lk(g_calls.lock);
        // A std::string must not be built from a null pointer; the marker text also lets a
        // comparison tell a null argument from an empty one.
        g_calls.fontSetUps.emplace_back(file ? file : "<null>", dir ? dir : "<null>");
        return g_calls.fontResult;
    };
    api.getPrinterDpi = [] { return g_calls.dpi; };
    api.setPrintDensity = [](int density) {
        std::lock_guard<std::mutex> lk(g_calls.lock);
        g_calls.densities.push_back(density);
        return true;
    };
    api.commitJob = [](const char* data, const char* job, ImageSdkStatus*) {
        std::lock_guard<std::mutex> lk(g_calls.lock);
        g_calls.commits.emplace_back(data ? data : "", job ? job : "");
        // A test can force the number of printed copies, 0 included. Otherwise the stub reads
        // "printQuantity" out of the job text and reports that all were printed, so 3 asked for
        // gives 3.
        if (g_calls.copiesPrinted >= 0) return g_calls.copiesPrinted;
        Json::Value j;
        Json::Reader().parse(job ? job : "", j);
        const Json::Value& q = j["printerImageProcessingInfo"]["printQuantity"];
        // A missing or non-integer quantity counts as one copy; a job text that does not parse
        // ends here too.
        return q.isInt() ? q.asInt() : 1;
    };
    return api;
}

std::string binFolder() {
    // The build or test runner names the folder through the environment; without it the library is
    // looked for in the current directory.
    const char* dir = std::getenv("QV_BIN_DIR");
    return dir ? dir : ".";
}

// Encodes a white grey-scale PNG with a black top row and returns it as Base64, the form in which
// the requests carry pictures. Width and height must be positive.
std::string pngBase64(int width, int height) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height, 255);
    for (int i = 0; i < width; ++i) grey[i] = 0;  // a black top row
    png_alloc_size_t size = 0;
    // This libpng macro takes the image and the size by name, not by address, and only works out
    // the bytes needed. The row stride 0 means rows packed without gaps, as the grey buffer is
    // laid out.
    png_image_write_get_memory_size(png, size, 0, grey.data(), 0, nullptr);
    std::vector<uint8_t> file(size);
    // The call sets size to the bytes really written, so the encoding loop below runs to size and
    // not to the buffer's length.
    png_image_write_to_memory(&png, file.data(), &size, 0, grey.data(), 0, nullptr);
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < size; i += 3) {
        // Three bytes make 24 bits, cut into four 6-bit indexes; bytes past the end count as 0 and
        // their characters become '='. A last lone byte 0x41 gives indexes 16 and 16, so "QQ==".
        uint32_t v = file[i] << 16 | (i + 1 < size ? file[i + 1] << 8 : 0) | (i + 2 < size ? file[i + 2] : 0);
        out += k[v >> 18];
        out += k[(v >> 12) & 63];
        out += i + 1 < size ? k[(v >> 6) & 63] : '=';
        out += i + 2 < size ? k[v & 63] : '=';
    }
    return out;
}

// Each test gets a fresh service and dispatcher, wired as a request would meet them: the drawing
// bridge first, then the table. Only g_calls and g_sent outlive a test, so SetUp() resets the
// first and send() the second.
class DrawingRequests : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // The block gives the lock back before the service is set up, so a stub called from
            // there could take it.
            std::lock_guard<std::mutex> lk(g_calls.lock);
            g_calls.fontSetUps.clear();
            g_calls.commits.clear();
            g_calls.densities.clear();
            g_calls.fontResult = true;
            g_calls.copiesPrinted = -1;
            g_calls.dpi = 8.0f;
        }
        m_service.sdk() = recordingSdk();
        m_service.imageSdkLibraryName = binFolder() + "/qvImageSdk.dll";
        m_service.setReplyPath(&capture, nullptr);
        // The main dispatcher takes "initSdk" only once a printer is selected; the library
        // behind it (the stub) has none, so it answers 8.0 dots per mm.
        m_service.printerSelected = true;
        // The bridge sees the request text before the table does, which is why drawing requests
        // are answered even with no printer selected. The lambda keeps a pointer to the fixture,
        // which owns the dispatcher and so lives as long.
        m_dispatcher.addBridge([this](const std::string& r) { return m_service.drawingBoardApi.dispatchDrawingApi(r); });
    }
    // The reply sent for one request ("" when none).
    std::string send(const std::string& text) {
        {
            // Held only while clearing: capture() takes the same mutex during the dispatch, and a
            // std::mutex locked twice by one thread would hang.
            std::lock_guard<std::mutex> lk(g_sentLock);
            g_sent.clear();
        }
        m_dispatcher.callPrintApi(text, nullptr);
        std::lock_guard<std::mutex> lk(g_sentLock);
        // One request may be answered once or not at all; a second reply fails the test even when
        // the first was right.
        EXPECT_LE(g_sent.size(), 1u);
        return g_sent.empty() ? "" : g_sent[0];
    }
    // A text that does not parse is reported with its content, but the test goes on with whatever
    // value the reader left.
    static Json::Value parse(const std::string& text) {
        Json::Value v;
        EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
        return v;
    }
    // The board's current label, read back as the JSON the service generates from it; this is how
    // the tests see what a drawing request stored.
    Json::Value label() { return parse(m_service.drawingBoardApi.GenerateLableJsonApi()); }
    // Checks only that some reply came. The folder need not exist, because the recording stub
    // never opens it. A failed ASSERT leaves this helper, not the test that called it.
    void initSdk() { ASSERT_NE(send(R"({"apiName":"initSdk","parameter":{"fontDir":"/nonexistent"}})"), ""); }

    // Declared before the dispatcher, which is built from it and is destroyed first.
    cQvPrinterService m_service;
    RequestDispatcher m_dispatcher{m_service, DispatchTable::rows()};
};

// Equal JSON values, numbers compared as numbers (3 and 3.0 are the same).
bool same(const Json::Value& a, const Json::Value& b) {
    // The bool checks keep true from passing as 1, which matters for the "fontStyle" rows where a
    // number must not count as a flag.
    if (a.isNumeric() && b.isNumeric() && !a.isBool() && !b.isBool()) return a.asDouble() == b.asDouble();
    // Arrays go element by element so that [3,3] matches [3.0,3.0]. The plain comparison at the
    // end is strict about types, so numbers inside objects would not get this leniency.
    if (a.isArray() && b.isArray()) {
        if (a.size() != b.size()) return false;
        for (Json::ArrayIndex i = 0; i < a.size(); ++i)
            if (!same(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// Builds the expected reply as exact text, member order and closing newline included. The info is
// inserted unescaped, so it suits only texts without quotes or backslashes.
std::string result(const std::string& apiName, int result, const std::string& info, int code) {
    return "{\"apiName\":\"" + apiName + "\",\"resultAck\":{\"errorCode\":" + std::to_string(code) + ",\"info\":\"" +
           info + "\",\"result\":" + std::to_string(result) + "}}\n";
}

}  // namespace

TEST_F(DrawingRequests, InitSdkAndInitImageProcessingSwitchModesAndSetUpFonts) {
    // No "parameter": the folder "font" beside the printer library (here the stub, in this program).
    const std::string stubFolder = platform::DynamicLibrary::dirName(
        platform::DynamicLibrary::modulePathOf(reinterpret_cast<const void*>(m_service.sdk().initImageProcessing)));
    // The path of the stub function's own module gives the expected folder, so the test does not
    // depend on where the program lies.
    EXPECT_EQ(send(R"({"apiName":"initSdk"})"), result("initSdk", 0, "initSdkApi ok!", 0));
    EXPECT_EQ(m_service.fontPath(), stubFolder + "/font");
    EXPECT_TRUE(m_service.imageSdkMode);
    EXPECT_FLOAT_EQ(m_service.printerDpi, 8.0f);  // what the library answers without a printer
    // Kept to prove below that a later "initSdk" reuses the binding rather than making another.
    ImageSdkFunctions* first = m_service.imageSdkFunctions;
    ASSERT_NE(first, nullptr);

    // Percent-encoded: the library gets the folder decoded, fontPath keeps what was sent; the
    // second "initSdk" keeps the first binding and reads the dots per mm again.
    g_calls.dpi = 11.81f;
    EXPECT_EQ(send(R"({"apiName":"initSdk","parameter":{"fontDir":"D%3A%5Cfonts"}})"),
              result("initSdk", 0, "initSdkApi ok!", 0));
    EXPECT_EQ(m_service.fontPath(), "D%3A%5Cfonts");
    EXPECT_EQ(m_service.imageSdkFunctions.load(), first);
    EXPECT_FLOAT_EQ(m_service.printerDpi, 11.81f);

    // "setPrintDensity" is refused in the drawing-board mode, carried out after
    // "initImageProcessing", also when the library reported a font failure.
    const std::string density = R"({"apiName":"setPrintDensity","parameter":{"nDensity":5}})";
    // The service is still in the mode "initSdk" switched on, so the request must be turned away
    // before it reaches the library.
    EXPECT_NE(send(density).find("No permission to set density!"), std::string::npos);
    // The font set-up fails from here on: the reply must carry result -1 and yet the mode must
    // have changed, which the next density request confirms.
    g_calls.fontResult = false;
    const std::string failed =
        send(R"({"apiName":"initImageProcessing","parameter":{"fontFamilyPath":"a%20b.ttf","defaultFamilyPath":"/f"}})");
    EXPECT_NE(failed.find("\"result\":-1"), std::string::npos) << failed;
    EXPECT_FALSE(m_service.imageSdkMode);
    EXPECT_EQ(send(density), result("setPrintDensity", 0, "set density ok!", 0));

    std::lock_guard<std::mutex> lk(g_calls.lock);
    // A single entry shows that the refused request never reached the stub and the accepted one
    // did so once.
    EXPECT_EQ(g_calls.densities, std::vector<int>{5});
    // Two "initSdk" and one "initImageProcessing" make three set-ups. "initSdk" passes one folder
    // for both arguments, "initImageProcessing" its two separate paths; %3A and %5C arrive as a
    // colon and a backslash, %20 as a space.
    ASSERT_EQ(g_calls.fontSetUps.size(), 3u);
    EXPECT_EQ(g_calls.fontSetUps[0], std::make_pair(stubFolder + "/font", stubFolder + "/font"));
    EXPECT_EQ(g_calls.fontSetUps[1], std::make_pair(std::string("D:\\fonts"), std::string("D:\\fonts")));
    EXPECT_EQ(g_calls.fontSetUps[2], std::make_pair(std::string("a b.ttf"), std::string("/f")));
}

// Four threads send "initSdk" together to race for the first binding. They call dispatch()
// directly, since send() clears the shared reply list and expects at most one entry in it.
TEST_F(DrawingRequests, TwoInitSdkAtOnceBindOneRecord) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([this] {
            std::string request = R"({"apiName":"initSdk"})";
            m_dispatcher.dispatch(request);
        });
    // All threads must be done before the pointer is read, or a late one could still be binding.
    for (auto& t : threads) t.join();
    ASSERT_NE(m_service.imageSdkFunctions.load(), nullptr);
    ImageSdkFunctions* bound = m_service.imageSdkFunctions;
    std::string again = R"({"apiName":"initSdk"})";
    // A fifth request after the race must find the record bound and leave the pointer alone.
    m_dispatcher.dispatch(again);
    EXPECT_EQ(m_service.imageSdkFunctions.load(), bound);
}

// The bad "width" is there on purpose: the refusal must come before the parameters are looked at,
// so the reply names the missing set-up and not the value.
TEST_F(DrawingRequests, EveryDrawingRequestBeforeInitSdkIsRefused) {
    for (const char* name : {"InitDrawingBoard", "DrawLableText", "DrawLableBarCode", "DrawLableQrCode", "DrawLableLine",
                             "DrawLableGraph", "DrawLableImage", "generateImagePreviewImage"}) {
        // With or without a selected printer: the bridge answers before the main dispatcher.
        for (bool selected : {false, true}) {
            m_service.printerSelected = selected;
            EXPECT_EQ(send(std::string(R"({"apiName":")") + name + R"(","parameter":{"width":"x"}})"),
                      result(name, -1, "please init sdk first!", -1));
        }
    }
    // With a printer selected, a missing selection cannot be the cause of the refusal that
    // follows. "AAAA" is valid Base64 but no picture, so the set-up check must also come before
    // decoding.
    m_service.printerSelected = true;
    EXPECT_EQ(send(R"({"apiName":"picturePrint","parameter":{"printData":"AAAA"}})"),
              result("picturePrint", -1, "please init sdk first!", -1));
}

// Sends drawing requests with odd or missing parameters and reads each back from the generated
// label. Bad values do not fail the request: they are stored as a substitute, and the reply still
// reports success.
TEST_F(DrawingRequests, ParameterReadersAsTheLabelShowsThem) {
    initSdk();
    EXPECT_EQ(send(R"({"apiName":"InitDrawingBoard","parameter":{"width":50,"height":30,"path":"ZT001.ttf",
                      "verticalShift":3,"HorizontalShift":-2}})"),
              result("InitDrawingBoard", 0, "init draw board success!", 0));
    const Json::Value info = m_service.drawingBoardInfo()["printerImageProcessingInfo"];
    // The request's "verticalShift" and "HorizontalShift" come back under other names, the second
    // with its capital H in the request.
    EXPECT_EQ(info["verticalOffset"].asInt(), 3);
    EXPECT_EQ(info["horizontalOffset"].asInt(), -2);
    EXPECT_EQ(info["width"].asDouble(), 50.0);

    // Each row is a request, the label member to look at and its expected value. A value of the
    // wrong type shows as -2; a lone dash width is used twice; "fontStyle" gives four flags, all
    // false when fewer are sent, extras dropped. A fractional rotation is cut to 90 for a graph
    // but is -2 for a bar code.
    struct {
        const char* request;
        const char* member;
        Json::Value expected;
    } cases[] = {
        {R"({"apiName":"DrawLableLine","parameter":{"dashwidth":[3]}})", "dashwidth", parse("[3,3]")},
        {R"({"apiName":"DrawLableLine","parameter":{}})", "dashwidth", parse("[0,0]")},
        {R"({"apiName":"DrawLableLine","parameter":{"dashwidth":[2,"a"]}})", "dashwidth", parse("[2,-2]")},
        {R"({"apiName":"DrawLableGraph","parameter":{"rotate":90.7}})", "rotate", 90},
        // A number beyond what the quick reader takes: read all the same.
        {R"({"apiName":"DrawLableGraph","parameter":{"rotate":180,"serial":1234567890123456789}})", "rotate", 180},
        {R"({"apiName":"DrawLableBarCode","parameter":{"rotate":90.7}})", "rotate", -2},
        {R"({"apiName":"DrawLableText","parameter":{"fontStyle":[true,false]}})", "fontStyle",
         parse("[false,false,false,false]")},
        {R"({"apiName":"DrawLableText","parameter":{"fontStyle":[true,1,true,true,true]}})", "fontStyle",
         parse("[true,false,true,true]")},
        {R"({"apiName":"DrawLableQrCode","parameter":{"codeType":"x"}})", "codeType", -2},
        {R"({"apiName":"DrawLableQrCode","parameter":{"width":"wide"}})", "width", -2},
        {R"({"apiName":"DrawLableText","parameter":{"value":5}})", "value", "\xEF\xBF\xBD"},  // the 0xFE byte
        {R"({"apiName":"xxDrawLableImageyy","parameter":{"imageData":"QUJD"}})", "imageData", "QUJD"},
        {R"({"apiName":"DrawLableText","parameter":{"width":1e300}})", "width", 0},  // no infinity reaches it
    };
    // The board is not initialised again between rows, so items pile up and the newest is at count
    // - 1.
    Json::ArrayIndex count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const std::string reply = send(c.request);
        EXPECT_NE(reply.find("\"result\":0"), std::string::npos) << reply;
        const Json::Value items = label()["items"];
        // Stops the test when an item is missing, before the index below would run past the end.
        ASSERT_EQ(items.size(), ++count);
        // Only the 1e300 row has "width" with an expected 0, which is a marker here and not the
        // wanted value. The name is tested first because asInt() would throw on the rows that
        // expect an array.
        if (std::string(c.member) == "width" && c.expected.asInt() == 0) {
            // The largest float is about 3.4e38, so anything that fits one stays below this bound,
            // while infinity does not.
            EXPECT_LT(items[count - 1]["width"].asDouble(), 1e39);
            continue;
        }
        EXPECT_TRUE(same(items[count - 1][c.member], c.expected)) << items[count - 1][c.member];
    }
    // The drawing name inside another name is served under its own name; lower case is none.
    EXPECT_EQ(send(R"({"apiName":"xxDrawLableLineyy","parameter":{}})"),
              result("DrawLableLine", 0, "draw line success!", 0));
    // The bridge does not take the lower-case name, so the request falls through to the main
    // dispatcher, whose answer without a printer proves the route.
    m_service.printerSelected = false;
    EXPECT_NE(send(R"({"apiName":"drawlableline","parameter":{}})").find("select printer connect first!"),
              std::string::npos);
    // One more than the rows: the embedded name added a line, the lower-case request nothing.
    EXPECT_EQ(label()["items"].size(), count + 1);
}

TEST_F(DrawingRequests, PreviewAnswersTheLibrarysPictureInItsInfoForm) {
    initSdk();
    // One item of each kind on a 30 x 20 mm label.
    send(R"({"apiName":"InitDrawingBoard","parameter":{"width":30,"height":20}})");
    send(R"({"apiName":"DrawLableGraph","parameter":{"x":1,"y":1,"width":28,"height":18,"graphType":0,
             "cornerRadius":2,"lineWidth":0.3}})");
    send(R"({"apiName":"DrawLableText","parameter":{"x":2,"y":2,"width":15,"height":5,"value":"Hi","fontSize":3}})");
    send(R"({"apiName":"DrawLableQrCode","parameter":{"x":18,"y":2,"width":10,"height":10,"value":"q","codeType":0}})");
    send(R"({"apiName":"DrawLableBarCode","parameter":{"x":2,"y":8,"width":15,"height":8,"value":"12",
             "codeType":28,"textPosition":2,"fontSize":2}})");
    send(R"({"apiName":"DrawLableLine","parameter":{"x":2,"y":17,"width":26,"height":0.5}})");
    send(R"({"apiName":"DrawLableImage","parameter":{"x":18,"y":13,"width":4,"height":4,"imageData":")" +
         pngBase64(8, 8) + "\"}}");
    // "displayScale" at the top level; inside "parameter" it is not read (8 pixels per mm).
    for (const auto& [request, width] : std::vector<std::pair<std::string, int>>{
             {R"({"apiName":"generateImagePreviewImage","displayScale":4})", 120},
             {R"({"apiName":"generateImagePreviewImage","parameter":{"displayScale":4}})", 240}}) {
        // The label is 30 mm wide, so a scale of 4 gives 120 pixels, and the default of 8 gives
        // 240.
        const Json::Value reply = parse(send(request));
        EXPECT_EQ(reply["resultAck"]["result"].asInt(), 0);
        const std::string info = reply["resultAck"]["info"].asString();
        // The info member is itself JSON in text form, with spaces around its colons, so it is
        // compared as text instead of being parsed.
        const std::string head = "{\"ImageData\" : \"";
        ASSERT_EQ(info.rfind(head, 0), 0u) << info.substr(0, 40);
        const std::string tail = "\",\"errorCode\" : 0,\"errorInfo\" : \"No error!\"}";
        // Strictly greater means there is picture text between the two parts, and the length
        // subtractions below cannot wrap around.
        ASSERT_GT(info.size(), head.size() + tail.size());
        EXPECT_EQ(info.substr(info.size() - tail.size()), tail);
        // The Base64 PNG decodes to the label at the display scale.
        const std::string base64 = info.substr(head.size(), info.size() - head.size() - tail.size());
        const std::string bytes = [&] {
            std::string out;
            int v = 0, bits = 0;
            for (char c : base64) {
                const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
                const char* p = std::strchr(k, c);
                // strchr() also finds the terminating null, hence the extra test; '=' padding is
                // not in the alphabet and is skipped.
                if (!p || c == '\0') continue;
                v = v << 6 | static_cast<int>(p - k);
                bits += 6;
                // Each character adds 6 bits and a byte is taken once 8 are there. After "QU" 12
                // bits hold 1044; shifting out the spare 4 leaves 65, the letter A.
                if (bits >= 8) {
                    bits -= 8;
                    out += static_cast<char>((v >> bits) & 0xFF);
                }
            }
            return out;
        }();
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        // Reads only the header, which is enough for the width. As the read is never finished,
        // png_image_free() below has to release what libpng holds.
        ASSERT_TRUE(png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()));
        EXPECT_EQ(static_cast<int>(png.width), width);
        png_image_free(&png);
    }

    // A label the library cannot draw: "ImageData" empty, the library's code and text.
    send(R"({"apiName":"InitDrawingBoard","parameter":{"width":10,"height":5}})");
    // The drawing request takes the unusable code type, and the failure shows only when the label
    // is drawn. The new board starts empty, so the error names item 0.
    send(R"({"apiName":"DrawLableBarCode","parameter":{"width":10,"height":5,"value":"12","codeType":7}})");
    const Json::Value reply = parse(send(R"({"apiName":"generateImagePreviewImage"})"));
    EXPECT_EQ(reply["resultAck"]["result"].asInt(), -1);
    EXPECT_EQ(reply["resultAck"]["errorCode"].asInt(), 3);
    const std::string info = reply["resultAck"]["info"].asString();
    // Only the start is compared, leaving the rest of the message open. The quotes around codeType
    // are still escaped after the reply was parsed, because the info is JSON inside JSON.
    EXPECT_EQ(info.rfind("{\"ImageData\" : \"\",\"errorCode\" : 3,\"errorInfo\" : \"item 0: \\\"codeType\\\" 7", 0), 0u)
        << info;
}

TEST_F(DrawingRequests, PicturePrintSendsThePictureLabelAsOnePage) {
    initSdk();
    m_service.printerSelected = true;
    // At 8.0 dots per mm, 384 by 240 pixels are 48 by 30 mm.
    const std::string picture = pngBase64(384, 240);
    const std::string request = R"({"apiName":"picturePrint","parameter":{"printData":")" + picture + "\"}}";

    // No job running: no reply, but the board holds the picture's label (48 x 30 mm at 8.0).
    EXPECT_EQ(send(request), "");
    Json::Value board = label();
    EXPECT_EQ(board["width"].asDouble(), 48.0);
    EXPECT_EQ(board["height"].asDouble(), 30.0);
    ASSERT_EQ(board["items"].size(), 1u);
    EXPECT_EQ(board["items"][0]["type"].asString(), "image");
    EXPECT_EQ(board["items"][0]["imageProcessingValue"].asDouble(), 127.0);
    // The job parameters kept with the board must follow the picture's size too, not only the
    // label itself.
    EXPECT_EQ(m_service.drawingBoardInfo()["printerImageProcessingInfo"]["width"].asInt(), 48);
    EXPECT_TRUE(g_calls.commits.empty());

    // In this state the same request is committed to the library and answered.
    m_service.m_printState = 1;
    EXPECT_EQ(send(request), result("picturePrint", 0, "picturePrint ok!", 0));
    ASSERT_EQ(g_calls.commits.size(), 1u);
    const Json::Value job = parse(g_calls.commits[0].second)["printerImageProcessingInfo"];
    EXPECT_EQ(job["width"].asInt(), 48);
    EXPECT_EQ(job["height"].asInt(), 30);
    // The page number in the job is one above the queue's commit position as it stands after the
    // send.
    EXPECT_EQ(job["printPage"].asInt(), m_service.printQueue.commitPosition() + 1);
    EXPECT_EQ(parse(g_calls.commits[0].first)["items"][0]["width"].asDouble(), 48.0);

    // At 11.81 dots per mm the same picture is a 32 x 20 mm label.
    g_calls.dpi = 11.81f;
    // The changed resolution takes effect only through another "initSdk", which reads it again.
    // 384 / 11.81 is 32.5 and 240 / 11.81 is 20.3; the size is cut to whole mm, as rounding would
    // give 33.
    send(R"({"apiName":"initSdk","parameter":{"fontDir":"/nonexistent"}})");
    EXPECT_EQ(send(request), result("picturePrint", 0, "picturePrint ok!", 0));
    EXPECT_EQ(parse(g_calls.commits.back().second)["printerImageProcessingInfo"]["width"].asInt(), 32);
    EXPECT_EQ(parse(g_calls.commits.back().second)["printerImageProcessingInfo"]["height"].asInt(), 20);

    // Three copies printed of three asked for is success; one of three is a failure.
    const std::string three = R"({"apiName":"picturePrint","parameter":{"printData":")" + picture +
                              R"(","printerImageProcessingInfo":{"width":48,"height":30,"printQuantity":3}}})";
    // The stub is not forced here, so it reports the three copies it finds in the job text.
    EXPECT_EQ(send(three), result("picturePrint", 0, "picturePrint ok!", 0));
    // Now the library reports one copy whatever is asked. The result turns to -1 while the error
    // code stays 0.
    g_calls.copiesPrinted = 1;
    EXPECT_EQ(send(three), result("picturePrint", -1, "picturePrint fail!", 0));

    // Empty job parameters and an empty picture are refused.
    EXPECT_EQ(send(R"({"apiName":"picturePrint","parameter":{"printData":")" + picture +
                   R"(","printerImageProcessingInfo":{}}})"),
              result("picturePrint", -1, "parameter json error", 26));
    EXPECT_EQ(send(R"({"apiName":"picturePrint","parameter":{}})"),
              result("picturePrint", -1, "base64 image data empty!", 26));

    // A full queue: no reply, nothing sent.
    const size_t sent = g_calls.commits.size();
    // Every slot must still be free, so the prints above, the failed one included, have to have
    // given theirs back.
    for (int i = 0; i < PrintQueue::kSlots; ++i) ASSERT_TRUE(m_service.printQueue.reserve());
    EXPECT_EQ(send(request), "");
    EXPECT_EQ(g_calls.commits.size(), sent);
    // Gives the slots back before the service is taken down.
    m_service.printQueue.reset();
}

// "InitDrawingBoard" replaces the board's job parameters while "commitJob" and the picture print
// read them on other request threads: each read sees one whole value.
TEST_F(DrawingRequests, BoardParametersAreReadWholeWhileReplaced) {
    initSdk();
    // Shared by both threads: the writer sets it when it is through, which ends the reading loop.
    std::atomic<bool> stop{false};
    std::thread writer([this, &stop] {
        for (int i = 0; i < 300 && !stop; ++i) {
            // The width alternates between 40 and 20, so a reader that sees any other value has
            // caught a half-replaced one.
            std::string request = std::string(R"({"apiName":"InitDrawingBoard","parameter":{"width":)") +
                                  (i % 2 ? "20" : "40") + R"(,"height":10}})";
            m_dispatcher.dispatch(request);
        }
        stop = true;
    });
    int reads = 0;
    while (!stop) {
        const Json::Value info = m_service.drawingBoardInfo()["printerImageProcessingInfo"];
        // Until the first "InitDrawingBoard" is through there are no parameters; such a read is
        // neither checked nor counted.
        if (info.isNull()) continue;
        const double w = info["width"].asDouble();
        ASSERT_TRUE(w == 20 || w == 40) << w;
        // The margin has to come with its four entries, so a value seen while it is still being
        // filled would fail here.
        ASSERT_EQ(info["margin"].size(), 4u);
        ++reads;
    }
    // The writer refers to the local stop flag and the fixture, so it must end before either goes
    // away.
    writer.join();
    // Without this the test would pass even if the loop had never seen any parameters.
    EXPECT_GT(reads, 0);
}
