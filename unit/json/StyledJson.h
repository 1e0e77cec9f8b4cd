#pragma once
#include <json/value.h>

#include <string>

// The styled form the printers write their status and scope documents in and the server its
// notices: one member per line, tab-indented, keys in order, non-ASCII as \u escapes, one line
// feed at the end. Any thread.
std::string styledJson(const Json::Value& doc);
