#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// How each printer family turns a page's size and margins (millimetres) into the crop and the
// margins in printer dots that the image library applies. One row per family, matched by the
// printer's name; the first matching row wins.
class PrinterFamilyTable {
public:
    enum class Rendering { Raster, Bitmap, Spooler, Unknown };

    // What a family's formula reads. width is the label's width after orientation.
    struct PageGeometry {
        double width = 0;
        double margin[4] = {0, 0, 0, 0};
        bool labelType2 = false;  // the running job's label type is 2
        int32_t headPlacement = 0;
    };
    struct DotLayout {
        std::array<int32_t, 4> imageCrop{};
        std::array<int32_t, 4> margin{};
    };
    struct Family {
        Rendering rendering = Rendering::Unknown;
        DotLayout (*layout)(const PageGeometry&) = nullptr;  // null for Spooler and Unknown
    };

    // The family of a printer name. firmwareVersion is asked only for the families that depend
    // on it (the R7 family), once at most.
    static Family find(const std::string& printerName, const std::function<double()>& firmwareVersion);

    // A double to int32 by truncation toward zero; values beyond the range saturate.
    static int32_t dots(double value);
    // The longest leading decimal number of a version text ("2.10" -> 2.1), 0 without one.
    static double versionNumber(const std::string& text);
};
