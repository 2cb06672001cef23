/*
 * Turns interval codes (a count, then a unit letter S, M, H, D or W in either case) into seconds,
 * and checks a code's strict form of one or two digits plus a unit. GetIntervalSeconds returns 0
 * for anything it cannot read or fit in 32 bits.
 */
#include "engine/IntervalCodes.h"

#include <cmath>
#include <string>

#include "common/Text.h"

namespace zamber {

namespace {

// Seconds per unit, or 0 for a letter that is no unit.
std::int64_t UnitSeconds(char unit) {
    switch (unit) {
        case 'S': case 's': return 1;
        case 'M': case 'm': return 60;
        case 'H': case 'h': return 3600;
        case 'D': case 'd': return 86400;
        case 'W': case 'w': return 604800;
        default: return 0;
    }
}

constexpr double kInt32Min = -2147483648.0;
constexpr double kInt32Max = 2147483647.0;

}  // namespace

std::int32_t GetIntervalSeconds(std::string_view code) {
    if (code.size() < 2) return 0;
    const std::int64_t unit = UnitSeconds(code.back());
    if (unit == 0) return 0;
    const auto count = text::ParseNumber("0" + std::string(code.substr(0, code.size() - 1)));
    if (!count || !std::isfinite(*count)) return 0;
    const double rounded = text::RoundHalfEven(*count);
    if (rounded < kInt32Min || rounded > kInt32Max) return 0;
    // Example: "5M" gives 5 × 60 = 300; "40000W" gives 24,192,000,000, above the 32-bit range, so
    // the next check returns 0.
    const std::int64_t seconds = static_cast<std::int64_t>(rounded) * unit;
    if (seconds < static_cast<std::int64_t>(kInt32Min) || seconds > static_cast<std::int64_t>(kInt32Max)) return 0;
    return static_cast<std::int32_t>(seconds);
}

// Stricter than GetIntervalSeconds: "100M" is refused here although it converts to 6000 seconds.
bool IsValidIntervalCode(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || UnitSeconds(code.back()) == 0) return false;
    int count = 0;
    for (char c : code.substr(0, code.size() - 1)) {
        if (c < '0' || c > '9') return false;
        count = count * 10 + (c - '0');
    }
    // A count of 0, as in "0M" or "00H", is refused.
    return count >= 1 && count <= 99;
}

}  // namespace zamber
