#pragma once
#include <functional>
#include <string>

// The values every generation reads the same way from the basic-information query (0x40): the
// verdict on an answer, its first data byte, and the identity texts (serial number, hardware
// version, MAC address) with the printer's cache of them. The query itself is the caller's (each
// generation asks its own way). Outcomes go to the last-error record. Caller's thread.
class BasicInfoReader {
public:
    // Fills a cleared answer of cPrinter::kReplyBufferSize bytes; false: no value (recorded).
    using Ask = std::function<bool(unsigned char* answer)>;
    using Format = std::function<std::string(const unsigned char* answer)>;

    // How an identity text uses the printer's cache of it.
    enum class Cache {
        Refresh,  // asked every time, the answer kept
        Keep,     // answered from the cache once it is filled
        Peek,     // answered from the cache when filled, never filled here
    };

    // A query that failed records queryFailText (null: the query's own record stays); an answer of
    // another command than answerCode (-1: any) records wrongAnswerText: the caller must not
    // read success.
    static bool judge(bool asked, const unsigned char* answer, int answerCode, const char* queryFailText,
                      const char* wrongAnswerText);
    // The answer's first data byte, written only on success.
    static bool byte(int* out, const Ask& ask);
    static bool text(std::string& cache, Cache use, std::string* out, const Ask& ask, const Format& format);

    // "major.minor" (minor two digits), from data bytes 0 and 1.
    static std::string hardwareVersion(const unsigned char* answer);
    // Six lower-case hex pairs joined by ':'.
    static std::string macAddress(const unsigned char* answer);
    // The first `bytes` data bytes as lower-case hex pairs.
    static std::string serialNumber(const unsigned char* answer, int bytes);
    // A serial number of `bytes` data bytes (how many is the class's). An answer that carries
    // fewer is none: the read fails ({false, -1, failText}) and nothing is kept, so no digit comes
    // from the answer's check byte or tail.
    static bool serialNumber(std::string& cache, Cache use, std::string* out, const Ask& ask, int bytes,
                             const char* failText);
    // A serial number whose length the firmware version decides, asked after the number:
    // bytes() gives 4 or 5, or 0 when the version did not read. Without a version, or with an
    // answer shorter than the version says, the read fails ({false, -1, failText}) and nothing is
    // kept: a length guessed from a failed read would name the printer anew. Answered from the
    // cache once it is filled.
    static bool sizedSerialNumber(std::string& cache, std::string* out, const Ask& ask,
                                  const std::function<int()>& bytes, const char* failText);
};
