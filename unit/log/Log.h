#pragma once
// The log line convention of the server, the SDK and the RFID bridge: every line goes through
// glog (whose prefix names the writing source file and line); informational messages begin with
// "[INFO]:" and failures with "[ERROR]:".
#include <glog/logging.h>

#define QV_LOG_INFO LOG(INFO) << "[INFO]:"
#define QV_LOG_ERROR LOG(ERROR) << "[ERROR]:"
