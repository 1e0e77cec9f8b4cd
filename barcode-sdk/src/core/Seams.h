// Where the library's own tests look in and step in. The shipped library defines these as
// nothing (core/NoSeams.cpp): it observes nothing, makes every builder of its language and finds
// its files in its own folder. The library's test build defines them for its tests
// (tests/seams/TestSeams.cpp); nothing of that build ships.
#pragma once
#include <string>

class CommandMethord;
class Printer;

namespace bsdk::seams {

// One port write of a COM, LPT or USB connection (a piece of 1024 bytes or the remainder).
void pieceWritten(const char* className, unsigned int size);
// One trace (error false) or error line, whether or not a log is bound.
void lineWritten(bool error, const char* line);
// A builder to make for printer in place of its language's own, or null.
CommandMethord* builderFor(Printer* printer);
// Another folder for "Config.ini", the logging library and the port libraries (with its
// trailing "/"), or empty for the library's own folder.
std::string libraryFolder();

}  // namespace bsdk::seams

namespace bsdk {

// The number of printers that have a builder in the cache (builder/SingletonCommandMethord.cpp),
// for the test build's hooks.
unsigned int cachedBuilderCount();

}  // namespace bsdk
