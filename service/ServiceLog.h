#pragma once
#include <string>

// "Service.log" beside the program: one entry a line, in the Chinese code page (GBK) like the
// system's other Chinese log texts, flushed at once. Entries from several threads never mix.
class ServiceLog {
public:
    // Opens the file for appending; false when it cannot be opened (entries are then dropped),
    // with the errno of the failed open in errorNumber.
    static bool open(const std::string& path, int* errorNumber = nullptr);
    static void close();
    // One entry; text is UTF-8 and is written as GBK (as it is where it has no GBK form).
    static void entry(const std::string& text);
    // text with a number appended in decimal.
    static void entry(const std::string& text, long number);
};
