// Image library exports. The library binding comes with page rendering; until then the
// library is reported as not loaded.
#include "src/control/qvPrinterSdk.h"

extern "C" {

bool initImage(void) { return false; }

void uninitImage(void) {}

bool initImageProcessing(const char*, const char*, ImageSdkStatus*) { return true; }

}  // extern "C"
