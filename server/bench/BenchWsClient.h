#pragma once
#include <string>

// A small blocking WebSocket client over loopback for the benchmark: text frames, masked as a
// client must, fragments joined, pings answered while receiving. Independent of the server's library.
class BenchWsClient {
public:
    BenchWsClient() = default;
    ~BenchWsClient();
    BenchWsClient(const BenchWsClient&) = delete;
    BenchWsClient& operator=(const BenchWsClient&) = delete;

    bool connect(int port, int timeoutMs);
    bool sendText(const std::string& text);
    // The next text message; false on time-out or a closed connection.
    bool receive(std::string& text, int timeoutMs);

private:
    bool sendFrame(int opcode, const std::string& payload);
    bool readExact(void* out, size_t n, int timeoutMs);
    int m_fd = -1;
    std::string m_buffered;
};
