#pragma once
#include <string>

#include "server/DispatchRow.h"

class cQvPrinterService;

// "initSdk" and "initImageProcessing": the fonts through the printer library, the switch between
// the plain and the drawing-board mode, and the image library bound once. Run on request threads.
class ImageSetupApi {
public:
    // Sets up the fonts (the folder the client names, else the printer library's folder plus
    // "font"), sets the drawing-board mode whatever the set-up answered, reads the printer's dots
    // per millimetre and binds the image library unless it is bound.
    static std::string initSdkApi(cQvPrinterService& s, ApiRequest& request);
    // Leaves the drawing-board mode first, then sets up the fonts the client names.
    static std::string initImageProcessingApi(cQvPrinterService& s, ApiRequest& request);
};
