#pragma once
#include <cstdint>

#include "src/control/qvPrinterSdk.h"

// Where replies and notifications go: (connection, text, length). It is the SDK's
// StartJobCallback, so that the SDK can hand texts to it directly.
//
// The connection is a token of the transport, never reused while the process runs: a text for a
// connection that has closed is dropped, never given to another client. everyConnection() names
// every connection open at the moment of the send (status notifications).
using ReplySink = StartJobCallback;

inline void* everyConnection() { return reinterpret_cast<void*>(UINTPTR_MAX); }
