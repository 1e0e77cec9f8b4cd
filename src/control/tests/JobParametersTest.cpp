// Job parameters of a page against the selected printer: families, orientations, margins, crops
// and refusals, each page rendered by the stand-in image library.
#include <map>

#include <json/json.h>

#include "FakePrinter.h"
#include "SdkPages.h"
#include "src/control/JobParameters.h"
#include "src/control/PrinterFamilyTable.h"

namespace {

struct Case {
    const char* what;
    const char* printer;  // name of the selected printer; null: none selected
    float dpi;
    const char* version;  // firmware version text the printer reports
    int headPlacement;
    int labelType;        // label type of the running job
    const char* params;   // the "printerImageProcessingInfo" member
    int code;             // record code left (0: accepted)
    std::vector<int> crop, margin;  // rewritten values; empty: not written
    int rows, width;      // raster the printer received; 0: none
};

const std::map<int, std::string> kTexts = {
    {0, "no error!"},
    {21, "top bottom left right blackPaperCount size error!"},
    {24, "width height error!"},
    {25, "orientation error!"},
    {26, "printerImageProcessingInfo!"},
    {-3, "no support!"},
};

// Expected values follow the families' formulas; page sizes are the label in dots at the
// printer's dots per millimetre, exchanged for 90 and 270, less the crop (negative crops cut
// nothing).
const Case kCases[] = {
    // Family K6T/V9: printable width 72 mm at 8 dots/mm.
    {"K6T 80x50", "K6T_01020304", 8, "", 0, 0, R"({"width":80,"height":50,"orientation":0,"margin":[1,2,1,2]})",
     0, {0, 0, 0, 64}, {8, 16, 8, 16}, 400, 576},
    {"K6T label type 2", "K6T_01020304", 8, "", 0, 2, R"({"width":80,"height":50,"orientation":0,"margin":[1,2,1,2]})",
     0, {48, 0, 0, 64}, {8, 16, 8, 16}, 352, 576},
    {"V9 within the head", "V9_77", 8, "", 0, 0, R"({"width":30,"height":20,"orientation":180,"margin":[0,0,0,0]})",
     0, {0, 0, 0, 0}, {0, 0, 0, 0}, 160, 240},
    {"one margin given", "K6T", 8, "", 0, 0, R"({"width":50,"height":30,"orientation":0,"margin":[1]})",
     0, {0, 0, 0, 0}, {8, -8, -8, -8}, 240, 400},
    {"fractions truncate", "K6T", 8, "", 0, 0, R"({"width":50.5,"height":30,"orientation":0,"margin":[0.3,1.99,0,0]})",
     0, {0, 0, 0, 0}, {2, 15, 0, 0}, 240, 404},
    // Family K40/K805: 48 mm; a centred head splits the crop.
    {"K40 head in the middle", "K40_1", 8, "", 2, 0, R"({"width":60,"height":30,"orientation":0,"margin":[0,0,0,0]})",
     0, {0, 48, 0, 48}, {0, 0, 0, 0}, 240, 384},
    {"K40 head at the side", "K40_1", 8, "", 0, 0, R"({"width":60,"height":30,"orientation":0,"margin":[0,0,0,0]})",
     0, {0, 0, 0, 96}, {0, 0, 0, 0}, 240, 384},
    {"K805 label type 2", "K805", 8, "", 0, 2, R"({"width":40,"height":30,"orientation":0,"margin":[0,0,0,0]})",
     0, {0, 0, 8, 0}, {0, 0, 0, 0}, 232, 320},
    {"orientation 90 crops the turned width", "K40", 8, "", 0, 0,
     R"({"width":30,"height":60,"orientation":90,"margin":[1,0,1,0]})", 0, {0, 0, 0, 96}, {8, 0, 8, 0}, 240, 384},
    {"orientation 270 as a real number", "K40", 8, "", 0, 0,
     R"({"width":30,"height":40,"orientation":270.0,"margin":[0,0,0,0]})", 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 240, 320},
    // Family R7: 56 mm at 12 dots/mm for the formulas, 11.81 for the page.
    {"R7T narrow", "R7T", 11.81f, "", 0, 0, R"({"width":40,"height":30,"orientation":0,"margin":[0,0,0,0]})",
     0, {0, 0, 0, 0}, {18, 18, 18, 18}, 354, 472},
    {"R7 firmware 2.10", "R7_5", 11.81f, "2.10", 0, 0, R"({"width":40,"height":30,"orientation":0,"margin":[0,0,0,0]})",
     0, {18, -96, 18, -96}, {18, 0, 18, 0}, 318, 472},
    {"R7 firmware 2.10 keeps whole millimetres", "R7_5", 11.81f, "2.10", 0, 0,
     R"({"width":60,"height":30,"orientation":0,"margin":[2.9,1.5,2.9,0]})", 0, {18, 24, 18, 24}, {24, 42, 24, 42}, 318,
     661},
    {"R7 firmware 3.02", "R7_5", 11.81f, "3.02", 0, 0, R"({"width":40,"height":30,"orientation":0,"margin":[0,0,0,0]})",
     0, {0, 0, 0, 0}, {18, 18, 18, 18}, 354, 472},
    {"R7 firmware 4.01 wide", "R7", 11.81f, "4.01", 0, 0,
     R"({"width":70,"height":30,"orientation":0,"margin":[2,10,0,0]})", 0, {0, 84, 0, 84}, {24, 120, 18, 102}, 354, 659},
    // Family K52: 72 mm at 12 dots/mm.
    {"K52U wide", "K52U_9", 11.81f, "", 0, 0, R"({"width":80,"height":40,"orientation":0,"margin":[1,1,1,1]})",
     0, {0, 48, 0, 48}, {12, 12, 12, 12}, 472, 849},
    {"W615", "W615", 11.81f, "", 0, 0, R"({"width":50,"height":40,"orientation":0,"margin":[0,0,0,0]})",
     0, {0, 0, 0, 0}, {0, 0, 0, 0}, 472, 591},
    // Spooler families: rendered as a 32-bit page bitmap; the whole name "8M357" prints
    // elsewhere without rendering.
    {"K33 Label Printer", "K33 Label Printer 2", 8, "", 0, 0,
     R"({"width":60,"height":40,"orientation":0,"margin":[0,0,0,0]})", 0, {0, 96, 0, 0}, {0, 0, 0, 0}, 320, 384},
    {"8M357", "8M357", 8, "", 0, 0, R"({"width":60,"height":40,"orientation":0,"margin":[0,0,0,0]})", 0, {}, {}, 0, 0},
    // Refusals.
    {"8M357 as a prefix only", "8M357X", 8, "", 0, 0, R"({"width":60,"height":40,"orientation":0,"margin":[0,0,0,0]})",
     23, {}, {}, 0, 0},
    {"margins as tall as the turned label", "K6T", 8, "", 0, 0,
     R"({"width":30,"height":60,"orientation":90,"margin":[20,0,20,0]})", 21, {}, {}, 0, 0},
    {"margins as wide as the label", "K6T", 8, "", 0, 0, R"({"width":50,"height":30,"orientation":0,"margin":[0,25,0,25]})",
     21, {}, {}, 0, 0},
    {"orientation 45", "K6T", 8, "", 0, 0, R"({"width":50,"height":30,"orientation":45,"margin":[0,0,0,0]})", 25, {}, {},
     0, 0},
    {"orientation absent", "K6T", 8, "", 0, 0, R"({"width":50,"height":30,"margin":[0,0,0,0]})", 25, {}, {}, 0, 0},
    {"width absent", "K6T", 8, "", 0, 0, R"({"height":30,"orientation":0,"margin":[0,0,0,0]})", 24, {}, {}, 0, 0},
    {"width as text", "K6T", 8, "", 0, 0, R"({"width":"50","height":30,"orientation":0,"margin":[0,0,0,0]})", 24, {}, {},
     0, 0},
    {"height zero", "K6T", 8, "", 0, 0, R"({"width":50,"height":0,"orientation":0,"margin":[0,0,0,0]})", 24, {}, {}, 0,
     0},
    {"margin empty", "K6T", 8, "", 0, 0, R"({"width":50,"height":30,"orientation":0,"margin":[]})", 26, {}, {}, 0, 0},
    {"margin absent", "K6T", 8, "", 0, 0, R"({"width":50,"height":30,"orientation":0})", 26, {}, {}, 0, 0},
    {"margin as text", "K6T", 8, "", 0, 0, R"({"width":50,"height":30,"orientation":0,"margin":"1,1,1,1"})", 26, {}, {},
     0, 0},
    {"no printer selected", nullptr, 8, "", 0, 0, R"({"width":50,"height":30,"orientation":0,"margin":[0,0,0,0]})", 23,
     {}, {}, 0, 0},
};

std::vector<int> ints(const Json::Value& a) {
    std::vector<int> v;
    if (a.isArray())
        for (const auto& e : a) v.push_back(e.asInt());
    return v;
}

class JobParametersTable : public SdkPages {};

}  // namespace

TEST_F(JobParametersTable, FamiliesOrientationsMarginsCropsAndRefusals) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<FakePrinter> printer;
        if (c.printer) {
            printer = select(std::make_shared<FakePrinter>(c.printer, c.dpi));
            printer->setVersion(c.version);
            printer->setHeadPlacement(c.headPlacement);
        } else {
            PrinterSelection::select(nullptr);
        }
        g_jobLabelType = c.labelType;
        Json::Value job;
        ASSERT_TRUE(Json::Reader().parse(std::string(R"({"other":{"kept":true},"printerImageProcessingInfo":)") +
                                             c.params + "}",
                                         job));
        ImageSdkStatus status{0, "No error!"};
        const bool ok = JobParameters::parseJobParameters(R"({"items":[]})", job, &status);

        EXPECT_EQ(ok, c.code == 0);
        EXPECT_EQ(LastError::code(), c.code);
        if (c.code == 23)
            EXPECT_EQ(LastError::text(), c.printer ? "unknow printer type!" : "select printer connect first!");
        else
            EXPECT_EQ(LastError::text(), kTexts.at(c.code));
        const Json::Value& p = job["printerImageProcessingInfo"];
        if (!c.crop.empty()) {
            EXPECT_EQ(ints(p["imageCrop"]), c.crop);
            EXPECT_EQ(ints(p["margin"]), c.margin);
            EXPECT_EQ(p["printMultiple"].asDouble(), static_cast<double>(c.dpi));
            EXPECT_EQ(p["printDataType"].asInt(), 1);
            EXPECT_TRUE(job["other"]["kept"].asBool());
        } else {
            EXPECT_FALSE(p.isMember("imageCrop"));
            EXPECT_FALSE(p.isMember("printDataType"));
        }
        if (printer) {
            EXPECT_EQ(printer->drawCalls, c.rows ? 1 : 0);
            EXPECT_EQ(printer->rows, c.rows);
            EXPECT_EQ(printer->width, c.width);
        }
    }
}

// The rewritten job text goes to standard output before rendering; the spooler-only family and
// unknown names say so there.
TEST_F(JobParametersTable, WhatGoesToStandardOutput) {
    select(std::make_shared<FakePrinter>("K6T"));
    Json::Value job;
    ASSERT_TRUE(Json::Reader().parse(
        R"({"printerImageProcessingInfo":{"width":10,"height":5,"orientation":0,"margin":[0,0,0,0],"printDataType":7}})",
        job));
    ImageSdkStatus status{0, "No error!"};
    ASSERT_TRUE(JobParameters::parseJobParameters(R"({"items":[]})", job, &status));
    EXPECT_EQ(console(), (std::vector<std::string>{
                             "{\"printerImageProcessingInfo\":{\"height\":5,\"imageCrop\":[0,0,0,0],\"margin\":[0,0,0,"
                             "0],\"orientation\":0,\"printDataType\":1,\"printMultiple\":8.0,\"width\":10}}\n\n"}));
    clearConsole();
    select(std::make_shared<FakePrinter>("8M357"));
    EXPECT_TRUE(JobParameters::parseJobParameters("", job, &status));
    select(std::make_shared<FakePrinter>("Q1"));
    EXPECT_FALSE(JobParameters::parseJobParameters("", job, &status));
    EXPECT_EQ(console(), (std::vector<std::string>{"-------->wy printer \n", "error:unknow printer type!\n"}));
}

// A spooler printer that refuses the page leaves it with the rendering, which frees it (the leak
// checker of the sanitizer tree sees it otherwise); the next page is still taken.
TEST_F(JobParametersTable, ARefusedPageBitmapIsFreed) {
    auto printer = select(std::make_shared<FakePrinter>("K68 Label Printer"));
    printer->bitmapRefuses = true;
    Json::Value job;
    ASSERT_TRUE(Json::Reader().parse(
        R"({"printerImageProcessingInfo":{"width":10,"height":5,"orientation":0,"margin":[0,0,0,0]}})", job));
    ImageSdkStatus status{0, "No error!"};
    EXPECT_TRUE(JobParameters::parseJobParameters(R"({"items":[]})", job, &status));
    EXPECT_EQ(printer->drawCalls, 1);
    EXPECT_FALSE(printer->bitmap);
    printer->bitmapRefuses = false;
    EXPECT_TRUE(JobParameters::parseJobParameters(R"({"items":[]})", job, &status));
    ASSERT_TRUE(printer->bitmap);
    EXPECT_EQ(printer->rows, 40);
    EXPECT_EQ(printer->width, 80);
}

// The firmware version is asked only for the R7 family and read as its leading decimal number.
TEST(PrinterFamilies, FirmwareVersionIsAskedOnlyForTheR7Family) {
    int asked = 0;
    auto version = [&asked] {
        ++asked;
        return 2.5;
    };
    EXPECT_EQ(PrinterFamilyTable::find("K6T_1", version).rendering, PrinterFamilyTable::Rendering::Raster);
    EXPECT_EQ(PrinterFamilyTable::find("R7T_1", version).rendering, PrinterFamilyTable::Rendering::Raster);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(PrinterFamilyTable::find("R7_1", version).rendering, PrinterFamilyTable::Rendering::Raster);
    EXPECT_EQ(asked, 1);
    const struct {
        const char* text;
        double value;
    } versions[] = {{"3.02", 3.02}, {"2.10", 2.1}, {"12", 12}, {"4.", 4}, {"", 0}, {"v3.0", 0}, {"3.0.1", 3.0}};
    for (const auto& v : versions) EXPECT_DOUBLE_EQ(PrinterFamilyTable::versionNumber(v.text), v.value) << v.text;
}

// Millimetre values far beyond any label do not overflow the dot conversion.
TEST(PrinterFamilies, DotsSaturate) {
    EXPECT_EQ(PrinterFamilyTable::dots(1e300), 2147483647);
    EXPECT_EQ(PrinterFamilyTable::dots(-1e300), -2147483647 - 1);
    EXPECT_EQ(PrinterFamilyTable::dots(-7.9), -7);
    EXPECT_EQ(PrinterFamilyTable::dots(7.9), 7);
}
