/*
 * Checks a page's size, orientation and margins, works out the dot layout for the selected printer
 * and writes it into the job before the page is rendered. For size and orientation, the readers
 * turn absent or mistyped members into an empty optional or a negative mark, which the later
 * checks refuse. Each refusal records a code and a text and ends the parse. After the checks the
 * printer's name picks the family, which decides both the layout and the rendering path.
 */
#include "src/control/JobParameters.h"

#include <optional>
#include <string>

#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/control/PageRendering.h"
#include "src/control/PrinterFamilyTable.h"
#include "src/control/PrinterSelection.h"
#include "src/control/SdkState.h"
#include "src/printer/cPrinter.h"

namespace {

constexpr const char* kInfoKey = "printerImageProcessingInfo";

bool refuse(int code, const char* text) {
    LastError::set(false, code, text);
    return false;
}

// A number member as a double; none when absent or null; -2.0 when not a number.
std::optional<double> readSize(const Json::Value& p, const char* key) {
    const Json::Value& v = p[key];
    if (v.isNull()) return std::nullopt;
    return v.isDouble() ? v.asDouble() : -2.0;
}

// Entries the array lacks read like null ones: [2] gives 2, -1, -1, -1 over the four indexes.
double readMargin(const Json::Value& margin, Json::ArrayIndex i) {
    if (i >= margin.size()) return -1.0;
    const Json::Value& v = margin[i];
    if (v.isNull()) return -1.0;
    return v.isDouble() ? v.asDouble() : -2.0;
}

Json::Value intArray(const std::array<int32_t, 4>& values) {
    Json::Value a(Json::arrayValue);
    for (int32_t v : values) a.append(v);
    return a;
}

}  // namespace

int JobParameters::readInt(const Json::Value& object, const char* key, int missing, int wrongType) {
    const Json::Value& v = object[key];
    if (v.isNull()) return missing;
    return v.isInt() ? v.asInt() : wrongType;
}

bool JobParameters::parseJobParameters(const char* printData, Json::Value& job, ImageSdkStatus* status) {
    // Members of other JSON types cannot be read as parameters: refused like a missing margin.
    if (!job.isObject() || !(job[kInfoKey].isObject() || job[kInfoKey].isNull()))
        return refuse(26, "printerImageProcessingInfo!");
    Json::Value& p = job[kInfoKey];
    const std::optional<double> width = readSize(p, "width");
    const std::optional<double> height = readSize(p, "height");
    const int orientation = readInt(p, "orientation", -1, -2);

    const Json::Value& marginValue = p["margin"];
    if (!marginValue.isArray() || marginValue.empty()) return refuse(26, "printerImageProcessingInfo!");
    double m[4];
    for (Json::ArrayIndex i = 0; i < 4; ++i) m[i] = readMargin(marginValue, i);

    // Clears an error left on this thread by an earlier call: the printer classes send nothing
    // while one is pending, so the queries below would go unsent.
    LastError::set(true, 0, "no error!");
    std::shared_ptr<cPrinter> printer = PrinterSelection::current();
    if (!printer) return refuse(23, "select printer connect first!");
    if (!width || *width <= 0 || !height || *height <= 0) return refuse(24, "width height error!");
    double w = *width, h = *height;
    // A sideways page trades its sides before the margins are tested: 50 x 30 at 90 continues as w
    // 30, h 50.
    if (orientation == 90 || orientation == 270) {
        std::swap(w, h);
    } else if (orientation != 0 && orientation != 180) {
        return refuse(25, "orientation error!");
    }
    // Equality is refused too, as nothing printable would be left: with h 50, margins of 25 and 25
    // fail.
    if (m[0] + m[2] >= h || m[1] + m[3] >= w) return refuse(21, "top bottom left right blackPaperCount size error!");

    int typeCode = 0;
    printer->getPrinterType(&typeCode);  // asked once a page; the name decides the family
    // The version query is handed over as a callable, so the printer is asked for it only if the
    // lookup calls it.
    const auto family = PrinterFamilyTable::find(printer->name(), [&printer] {
        std::string version;
        printer->getSoftwareVersion(version);
        return PrinterFamilyTable::versionNumber(version);
    });
    switch (family.rendering) {
        case PrinterFamilyTable::Rendering::Unknown:
            LastError::set(false, 23, "unknow printer type!");
            platform::Console::line("error:unknow printer type!");
            return false;
        case PrinterFamilyTable::Rendering::Spooler:
            platform::Console::line("-------->wy printer ");
            return true;
        default:
            break;
    }
    PrinterFamilyTable::PageGeometry geometry;
    geometry.width = w;
    for (int i = 0; i < 4; ++i) geometry.margin[i] = m[i];
    geometry.labelType2 = g_jobLabelType.load() == 2;
    geometry.headPlacement = printer->m_headMode;
    const PrinterFamilyTable::DotLayout layout = family.layout(geometry);
    p["printMultiple"] = static_cast<double>(printer->getPrinterDpi());
    p["imageCrop"] = intArray(layout.imageCrop);
    // Replaces the array the margins were read from; the layout was computed from copies, so this
    // must stay after it.
    p["margin"] = intArray(layout.margin);
    p["printDataType"] = 1;

    // Serialized only after the rewrites, so the image library sees the new members; the string
    // outlives the rendering call that borrows its characters.
    const std::string text = Json::FastWriter().write(job);
    platform::Console::write(text + "\n");
    if (family.rendering == PrinterFamilyTable::Rendering::Bitmap)
        return PageRendering::renderPageBitmap(printData, text.c_str(), status);
    return PageRendering::renderPageRaster(printData, text.c_str(), status);
}
