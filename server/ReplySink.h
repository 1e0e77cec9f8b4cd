#pragma once

// Where replies and notifications go: (connection, text, length). It has the shape of the SDK's
// StartJobCallback so that the SDK can hand texts to it directly.
using ReplySink = void (*)(void* connection, const char* text, int length);
