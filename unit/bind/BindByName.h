#pragma once
#include <string>

#include "platform/Console.h"
#include "platform/DynamicLibrary.h"

// How the libraries that load another one by name bind its functions: each name looked up in a
// fixed order, and the first missing one named on the console as "get <name> API error!"; the
// caller stops there, and the names bound before it stay bound.
namespace qvbind {

// shownName: the name the console line gives; null for a name that is missed silently.
template <class Fn>
bool bindByName(const platform::DynamicLibrary& library, const char* name, Fn& slot, const char* shownName) {
    slot = library.function<Fn>(name);
    if (slot) return true;
    if (shownName) platform::Console::line(std::string("get ") + shownName + " API error!");
    return false;
}

template <class Fn>
bool bindByName(const platform::DynamicLibrary& library, const char* name, Fn& slot) {
    return bindByName(library, name, slot, name);
}

}  // namespace qvbind
