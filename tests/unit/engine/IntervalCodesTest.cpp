/*
 * Checks the two readings of an interval code, a count followed by one unit letter (S, M, H, D or
 * W, in either case). GetIntervalSeconds turns any readable code into seconds and gives 0 for text
 * it cannot read or whose seconds exceed 32 bits. IsValidIntervalCode accepts only a one- or
 * two-digit count above zero.
 */
#include <gtest/gtest.h>

#include "engine/IntervalCodes.h"

namespace zamber {
namespace {

TEST(IntervalCodes, SecondsOfEveryForm) {
    struct Case {
        const char* code;
        std::int32_t seconds;
    };
    // The count is rounded before the unit is applied, so 1.5M becomes 2 minutes (120 seconds),
    // not 90. 3550W is 3550 × 604800 = 2147040000, which is below 2147483647; 3551W would be
    // 2147644800, so it reads as 0.
    const Case cases[] = {
        {"30S", 30},
        {"1m", 60},
        {"2H", 7200},
        {"1D", 86400},
        {"2W", 1209600},
        {"2w", 1209600},
        {"99W", 59875200},
        {"007M", 420},  // leading zeros
        {"7M", 420},
        {"1.5M", 120},  // fractions round half to even
        {"2.5S", 2},
        {"3,5S", 4},
        {"0S", 0},
        {"", 0},
        {"S", 0},  // a unit alone is one character
        {"5", 0},
        {"10X", 0},
        {"10", 0},
        {"-5S", 0},
        {"+5S", 0},
        {"1 0S", 0},
        {" 5S", 0},
        {"ABS", 0},
        {"3550W", 2147040000},
        {"3551W", 0},  // beyond 32 bits after multiplying
        {"2147483647S", 2147483647},
        {"2147483648S", 0},
        {"35792M", 2147520},
        {"99999999999999999999D", 0},
        {"1e2S", 100},
    };
    for (const auto& c : cases) EXPECT_EQ(GetIntervalSeconds(c.code), c.seconds) << c.code;
}

TEST(IntervalCodes, StrictEditorForm) {
    for (const char* ok : {"1S", "99W", "5m", "05H", "10d", "2w"}) EXPECT_TRUE(IsValidIntervalCode(ok)) << ok;
    for (const char* bad : {"", "S", "0S", "00M", "100S", "5", "5X", "1.5M", "-5S", " 5S", "5 S", "５S", "1e2S"}) {
        EXPECT_FALSE(IsValidIntervalCode(bad)) << bad;
    }
}

}  // namespace
}  // namespace zamber
