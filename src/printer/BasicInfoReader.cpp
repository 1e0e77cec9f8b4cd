/*
 * Reads single values and identity texts out of basic-information answers, where byte 2 is the
 * code and the data start at byte 4. The caller's Ask fills a zeroed local buffer; a serial number
 * is then measured against the data bytes carried before it is formatted. Cache and output change
 * only after those checks pass, so a failed read leaves both as they were.
 */
#include "src/printer/BasicInfoReader.h"

#include <cstdio>

#include "src/printer/ReplyJudge.h"
#include "src/printer/cPrinter.h"

bool BasicInfoReader::judge(bool asked, const unsigned char* answer, int answerCode, const char* queryFailText,
                            const char* wrongAnswerText) {
    if (!asked) {
        if (queryFailText) cPrinter::setPrintLastError(false, -1, queryFailText);
        return false;
    }
    // With answerCode 0x48, an answer whose byte 2 is 0x47 fails here; a negative code skips the
    // comparison.
    if (answerCode >= 0 && answer[2] != answerCode) {
        // Another command's answer is a failure, not the "no error!" the caller left.
        cPrinter::setPrintLastError(false, -1, wrongAnswerText ? wrongAnswerText : "");
        return false;
    }
    return true;
}

bool BasicInfoReader::byte(int* out, const Ask& ask) {
    unsigned char answer[cPrinter::kReplyBufferSize] = {};
    if (!ask(answer)) return false;
    if (out) *out = answer[4];
    return true;
}

bool BasicInfoReader::text(std::string& cache, Cache use, std::string* out, const Ask& ask, const Format& format) {
    // An empty cache counts as not filled, so a value that formats to an empty text is asked for
    // again next time.
    if (use != Cache::Refresh && !cache.empty()) {
        if (out) *out = cache;
        return true;
    }
    unsigned char answer[cPrinter::kReplyBufferSize] = {};
    if (!ask(answer)) return false;
    const std::string value = format(answer);
    if (use != Cache::Peek) cache = value;
    if (out) *out = value;
    return true;
}

namespace {

// The data bytes the answer at the start of a reply buffer carries.
size_t carried(const unsigned char* answer) {
    return ReplyJudge::answerData(answer, cPrinter::kReplyBufferSize).size();
}

}  // namespace

bool BasicInfoReader::serialNumber(std::string& cache, Cache use, std::string* out, const Ask& ask, int bytes,
                                   const char* failText) {
    if (use != Cache::Refresh && !cache.empty()) {
        if (out) *out = cache;
        return true;
    }
    unsigned char answer[cPrinter::kReplyBufferSize] = {};
    if (!ask(answer)) return false;
    // Checked before formatting, because the buffer is longer than the answer and its later bytes
    // would turn into digits unnoticed.
    if (carried(answer) < static_cast<size_t>(bytes)) {
        cPrinter::setPrintLastError(false, -1, failText);
        return false;
    }
    const std::string value = serialNumber(answer, bytes);
    if (use != Cache::Peek) cache = value;
    if (out) *out = value;
    return true;
}

bool BasicInfoReader::sizedSerialNumber(std::string& cache, std::string* out, const Ask& ask,
                                        const std::function<int()>& bytes, const char* failText) {
    if (!cache.empty()) {
        if (out) *out = cache;
        return true;
    }
    unsigned char answer[cPrinter::kReplyBufferSize] = {};
    if (!ask(answer)) return false;
    // The length is asked only once the answer sits in the local buffer. Zero or less must be
    // caught before the cast to size_t, and 5 wanted with 4 carried fails too.
    const int n = bytes();
    if (n <= 0 || carried(answer) < static_cast<size_t>(n)) {
        cPrinter::setPrintLastError(false, -1, failText);
        return false;
    }
    cache = serialNumber(answer, n);
    if (out) *out = cache;
    return true;
}

std::string BasicInfoReader::hardwareVersion(const unsigned char* a) {
    char text[16];
    // Data bytes 3 and 7 give "3.07".
    std::snprintf(text, sizeof text, "%d.%02d", a[4], a[5]);
    return text;
}

std::string BasicInfoReader::macAddress(const unsigned char* a) {
    char text[24];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", a[4], a[5], a[6], a[7], a[8], a[9]);
    return text;
}

std::string BasicInfoReader::serialNumber(const unsigned char* a, int bytes) {
    std::string text;
    // The second bound keeps the read inside the reply buffer whatever count is passed; bytes 0x0A
    // 0x1F give "0a1f".
    for (int i = 0; i < bytes && 4 + i < static_cast<int>(cPrinter::kReplyBufferSize); ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x", a[4 + i]);
        text += pair;
    }
    return text;
}
