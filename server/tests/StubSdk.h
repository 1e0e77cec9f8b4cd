#pragma once
#include <atomic>

#include "server/SdkApi.h"

// Library functions for in-process tests and the fuzz target: every bound export answers with a
// harmless value and touches no printer. selectPrinter succeeds with the printer "K6T-stub" on
// port 3 when selectSucceeds is set.
struct StubSdk {
    static SdkApi make();
    // A heap copy of text, freed by the stub's freeData: what a text export returns.
    static char* dupText(const char* text);
    static inline bool selectSucceeds = true;
    static inline std::atomic<int> logInfoCalls{0};  // request threads and the worker log
};
