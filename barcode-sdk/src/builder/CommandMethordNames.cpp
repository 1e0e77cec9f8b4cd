// The builder base's checks of stored names and symbol sizes.
#include <cstring>
#include <utility>

#include "valdric/CommandMethord.h"

// Takes 1 to 8 characters without a slash of either kind.
bool CommandMethord::isValidFileName(const char* name) {
    if (!name) return false;
    const size_t n = std::strlen(name);
    return n >= 1 && n <= 8 && !std::strpbrk(name, "\\/");
}

int CommandMethord::splitDriveAndName(const char* path, std::string& drive, std::string& name) {
    drive.clear();
    name.clear();
    if (!path || !*path) return 3;
    const size_t n = std::strlen(path);
    if (n < 2 || path[1] != ':') return 3;
    // For a path of just two characters this reads the closing zero and refuses it.
    if (path[2] != '\\' && path[2] != '/') return 3;
    drive.assign(path, 1);
    name.assign(path + 3);
    return 0;
}

// The order matters: 8 x 18 is listed, 18 x 8 is not. 0 x 0 passes too.
int CommandMethord::isDataMatrixSize(int rows, int columns) {
    static constexpr std::pair<int, int> kSizes[] = {
        {8, 18},   {8, 32},   {10, 10},  {12, 12},  {12, 26},  {12, 36},  {14, 14},    {16, 16},    {16, 36},    {16, 48},
        {18, 18},  {20, 20},  {22, 22},  {24, 24},  {26, 26},  {32, 32},  {36, 36},    {40, 40},    {44, 44},    {48, 48},
        {52, 52},  {64, 64},  {72, 72},  {80, 80},  {88, 88},  {96, 96},  {104, 104}, {120, 120}, {132, 132}, {144, 144}};
    if (rows == 0 && columns == 0) return 1;
    for (auto [r, c] : kSizes)
        if (r == rows && c == columns) return 1;
    return 0;
}
