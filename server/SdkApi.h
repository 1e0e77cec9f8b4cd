#pragma once
// The server never links the printer library: the signatures come from its header through decltype.
#include "server/SdkExportList.h"
#include "src/control/qvPrinterSdk.h"

// One pointer per bound export, named like the export. Written once at start-up, read without
// locking afterwards.
struct SdkApi {
#define QV_SDK_API_FIELD(name) decltype(&::name) name = nullptr;
    QV_SDK_BOUND_EXPORTS(QV_SDK_API_FIELD)
#undef QV_SDK_API_FIELD
};
