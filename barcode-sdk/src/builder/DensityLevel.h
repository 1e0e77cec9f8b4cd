// The darkness level (0 to 15) of a density of 0 to 30 for the languages that take levels.
#pragma once

namespace bsdk {

// The nearest level of the level table (a tie goes to the lower level); above 30 (compared as
// unsigned, so negative values too) the top level 15.
int densityLevel(int density);

}  // namespace bsdk
