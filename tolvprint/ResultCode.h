#pragma once

namespace tolv {

// The result codes of every engine operation and export.
enum ResultCode : int {
    kOk = 0,
    kBadArgument = 1,
    kSystemFailure = 2,
    kNoPrinter = 3,
    kNothingToEnd = 5,
    kNoPageSize = 6,
    kImageFailure = 7,
};

}  // namespace tolv
