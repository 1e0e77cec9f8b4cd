#pragma once
#include <vector>

#include "server/DispatchRow.h"

// The ordered table of request names. Order matters where one name contains another.
class DispatchTable {
public:
    static std::vector<DispatchRow> rows();
};
