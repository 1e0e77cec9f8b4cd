#pragma once
#include <cstddef>
#include <cstdint>

// The R7 family's page of a label without any dot, and how its unasked copy reports are read;
// the same on both protocol generations.
struct R7BlankPage {
    static constexpr int kRows = 60;
    static constexpr int kWidth = 30;
    static constexpr int kTopRows = 30;  // announced as cut from the top
    static constexpr double kFirstGenerationMm = 3.0;  // the length the first generation lists for it
    // Rows per millimetre of the family's printed lengths.
    static constexpr double kRowsPerMm = 12.0;
    // The report waits look every 50 ms and take at most 56 bytes a look.
    static constexpr uint32_t kPollMs = 50;
    static constexpr size_t kPollBytes = 56;
};
