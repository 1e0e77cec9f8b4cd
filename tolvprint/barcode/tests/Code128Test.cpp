// Code 128 symbol values (start, data, check) of the automatic set choice; sums computed by hand
// with the ISO/IEC 15417 check formula (start + sum of value x position) mod 103.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code128.h"
#include "Code93.h"

namespace tolv::barcode::test {
namespace {

struct ValuesCase {
    std::string data;
    std::vector<uint8_t> values;
    const char* why;
};

const ValuesCase kCode128Cases[] = {
    {"12345", {105, 12, 34, 100, 21, 54}, "start C 12 34, CODE B, 5"},
    {"ab\x01" "cd", {104, 65, 66, 98, 65, 67, 68, 53}, "control character: SHIFT and its set-A value in B"},
    {"a\x01" "a", {104, 65, 98, 65, 65, 99}, "single byte after a shift stays in B without a second shift"},
    {"\xC8\xC9\xCA\xCB\xCC", {104, 100, 100, 40, 41, 42, 43, 44, 22}, "five extended bytes: one double-FNC4 latch"},
    {"a\xE9" "b", {104, 65, 100, 73, 66, 28}, "a single extended byte: one FNC4"},
    {"AB\x01", {103, 33, 34, 65, 90}, "A-or-B before a control: set A throughout"},
};

TEST(Code128, AutoValues) {
    for (const ValuesCase& c : kCode128Cases) {
        uint8_t scratch[4096];
        uint8_t values[512];
        int n = Code128::autoValues(reinterpret_cast<const uint8_t*>(c.data.data()), static_cast<int>(c.data.size()),
                                    values, 512, scratch);
        ASSERT_GT(n, 0) << c.why;
        EXPECT_EQ(std::vector<uint8_t>(values, values + n), c.values) << c.why;
    }
}

TEST(Code93, CheckCharactersOfTest93) {
    // "TEST93" carries the check characters C = '+' (41) and K = '6' (6).
    const char* data = "TEST93";
    uint8_t values[16];
    int n = 0;
    for (const char* p = data; *p; ++p) n += Code93::mapByte(static_cast<uint8_t>(*p), values + n);
    uint8_t c = Code93::checkValue(values, n, 20);
    values[n++] = c;
    uint8_t k = Code93::checkValue(values, n, 15);
    EXPECT_EQ(c, 41);
    EXPECT_EQ(k, 6);
}

}  // namespace
}  // namespace tolv::barcode::test
