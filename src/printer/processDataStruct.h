#pragma once
#include <vector>

// One run of a 1-bit page: either blankRows blank rows from startRow, or the row at startRow
// repeated repeatCount times with the set-bit counts of its bytes 0-23, 24-47 and 48 onward.
// A record is a blank record exactly when blankRows is not 0. Runs never cross a multiple of
// 200 rows: the page senders pause for the printer at those marks.
struct processDataStruct {
    int startRow = 0;
    int blankRows = 0;
    int repeatCount = 0;
    std::vector<int> dotCounts = std::vector<int>(3, 0);
};
