// The library's load and unload hooks: bind the trace log on load, free it on unload.
#include "core/LibraryFolder.h"
#include "core/SdkLog.h"
#include "valdric/FactoryPrinter.h"

namespace {

__attribute__((constructor)) void onLoad() { bsdk::SdkLog::bind(bsdk::libraryFolder()); }

__attribute__((destructor)) void onUnload() { bsdk::SdkLog::unbind(); }

}  // namespace

unsigned int nValdricSDKForBarcodePrinter = 0;

unsigned int fnValdricSDKForBarcodePrinter() { return 42; }

CValdricSDKForBarcodePrinter::CValdricSDKForBarcodePrinter() = default;
