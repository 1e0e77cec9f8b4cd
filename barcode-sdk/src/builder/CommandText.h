// printf into a string of the length the text needs (command texts carry names and data of any
// length).
#pragma once
#include <string>

namespace bsdk {

std::string commandText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bsdk
