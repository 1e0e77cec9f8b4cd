/*
 * Finds the table interval that holds the density and picks its nearer end.
 */
#include "builder/DensityLevel.h"

namespace bsdk {

int densityLevel(int density) {
    static constexpr unsigned int kTable[16] = {0, 1, 2, 3, 4, 5, 6, 8, 12, 14, 15, 16, 18, 20, 26, 30};
    const unsigned int d = static_cast<unsigned int>(density);
    if (d > 30) return 15;
    // Density 10 is midway between 8 and 12, so level 7 wins.
    for (int i = 0; i < 15; ++i)
        if (kTable[i] <= d && d <= kTable[i + 1]) return kTable[i + 1] - d < d - kTable[i] ? i + 1 : i;
    return 15;
}

}  // namespace bsdk
