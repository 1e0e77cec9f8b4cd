#pragma once
#include <cstddef>

// How much the server takes from and holds for its clients.
struct TransportLimits {
    // One request: a 32 MiB picture (the largest file "readFileWithBase64" hands out) sent back as
    // Base64 with its JSON around it. A longer message is refused whole.
    static constexpr size_t kMaxMessageBytes = size_t(48) << 20;
    // Everything held for all clients together, requests and replies (QueuedBytes).
    static constexpr size_t kMaxHeldBytes = size_t(512) << 20;
};
