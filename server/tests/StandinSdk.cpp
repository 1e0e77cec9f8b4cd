// A stand-in printer library for the binding failures: it exports every name the server binds,
// each as a stub that only counts its calls. Each build hides one name with a version script.
#include "server/SdkExportList.h"

namespace {
int g_calls = 0;
}

extern "C" {
__attribute__((visibility("default"))) int standinCallCount() { return g_calls; }

#define QV_STANDIN_STUB(name) \
    __attribute__((visibility("default"))) int name() { return ++g_calls, 0; }
QV_SDK_BOUND_EXPORTS(QV_STANDIN_STUB)
#undef QV_STANDIN_STUB
}
