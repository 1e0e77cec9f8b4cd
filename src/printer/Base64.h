#pragma once
#include <cstddef>
#include <string>

// RFC 4648 Base64 with a CR LF after every 76 characters of whole 3-byte groups (the last,
// padded group is never followed by a line break).
std::string encodeBase64(const unsigned char* data, int length);
// RFC 4648 Base64 on one line.
std::string encodeBase64Line(const unsigned char* data, size_t length);
