// Interval codes as the service reads them (GetIntervalSeconds) and as the
// editor judges them while they are typed (IntervalComplaint), on any text.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/IntervalCodes.h"
#include "manager/model/TaskChecks.h"

using zamber::fuzz::Show;

namespace {

std::int64_t UnitSeconds(char c) {
    switch (c) {
        case 'S': case 's': return 1;
        case 'M': case 'm': return 60;
        case 'H': case 'h': return 3600;
        case 'D': case 'd': return 86400;
        case 'W': case 'w': return 604800;
        default: return 0;
    }
}

char OtherCase(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string code(zamber::fuzz::AsText(data, size));
    const std::int32_t seconds = zamber::GetIntervalSeconds(code);

    // No sign gets through (a "0" stands in front of the count), and the
    // result is a whole number of units.
    FUZZ_CHECK(seconds >= 0, Show(code) + " gives " + std::to_string(seconds));
    if (seconds != 0) {
        const std::int64_t unit = UnitSeconds(code.back());
        FUZZ_CHECK(unit != 0 && seconds % unit == 0, Show(code) + " gives " + std::to_string(seconds));
    }
    // Leading zeros and the letter case of the unit change nothing.
    FUZZ_CHECK(zamber::GetIntervalSeconds("0" + code) == seconds, Show(code));
    if (!code.empty()) {
        std::string other = code;
        other.back() = OtherCase(other.back());
        FUZZ_CHECK(zamber::GetIntervalSeconds(other) == seconds, Show(code) + " vs " + Show(other));
    }

    namespace checks = zamber::manager::TaskChecks;
    const int intervalComplaint = checks::IntervalComplaint(code, false);
    const int delayComplaint = checks::IntervalComplaint(code, true);
    FUZZ_CHECK(intervalComplaint >= 0 && intervalComplaint <= 4, Show(code));
    FUZZ_CHECK(delayComplaint >= 0 && delayComplaint <= 4, Show(code));

    // A code the editor may save is one the service reads as its count of units,
    // and neither field complains about it while it is typed.
    if (zamber::IsValidIntervalCode(code)) {
        const std::int64_t count = std::stoll(code.substr(0, code.size() - 1));
        FUZZ_CHECK(seconds == count * UnitSeconds(code.back()), Show(code) + " gives " + std::to_string(seconds));
        FUZZ_CHECK(seconds > 0, Show(code));
        FUZZ_CHECK(intervalComplaint == 0 && delayComplaint == 0,
                   Show(code) + " complaints " + std::to_string(intervalComplaint) + "/" +
                       std::to_string(delayComplaint));
        for (std::size_t n = 1; n < code.size(); ++n) {
            const std::string typed = code.substr(0, n);
            FUZZ_CHECK(checks::IntervalComplaint(typed, false) == 0, "typing " + Show(code) + " at " + Show(typed));
            FUZZ_CHECK(checks::IntervalComplaint(typed, true) == 0, "typing " + Show(code) + " at " + Show(typed));
        }
    }
    return 0;
}
