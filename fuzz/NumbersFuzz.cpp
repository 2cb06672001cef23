// The lenient number reader (ParseNumber, with half-to-even rounding) and the
// truth-value reader (ToBool) on any text: stored flags, the global switch
// and task kinds all come through them from the registry.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "common/Errors.h"
#include "common/Text.h"

using zamber::fuzz::Show;
namespace text = zamber::text;

namespace {

std::string Describe(const std::optional<double>& v) { return v ? std::to_string(*v) : std::string("nothing"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(zamber::fuzz::AsText(data, size));
    const std::optional<double> number = text::ParseNumber(s);

    if (number) {
        FUZZ_CHECK(std::isfinite(*number), Show(s));
        const double rounded = text::RoundHalfEven(*number);
        FUZZ_CHECK(rounded == std::trunc(rounded) && std::fabs(rounded - *number) <= 0.5,
                   Show(s) + " rounds " + Describe(number) + " to " + std::to_string(rounded));
        // A half goes to the even neighbour.
        if (std::fabs(rounded - *number) == 0.5) FUZZ_CHECK(std::fmod(rounded, 2.0) == 0.0, Show(s));
    }
    // Blanks around a number change nothing.
    const std::optional<double> padded = text::ParseNumber(" \t" + s + "\t ");
    FUZZ_CHECK(padded == number, Show(s) + ": " + Describe(number) + " vs padded " + Describe(padded));
    // A sign in front of digits negates.
    if (!s.empty() && s[0] >= '0' && s[0] <= '9') {
        const std::optional<double> negative = text::ParseNumber("-" + s);
        FUZZ_CHECK(number.has_value() == negative.has_value() && (!number || *negative == -*number),
                   Show(s) + ": " + Describe(number) + " vs negated " + Describe(negative));
    }
    // Plain digits read as their integer.
    if (!s.empty() && s.size() <= 15 && s.find_first_not_of("0123456789") == std::string::npos) {
        FUZZ_CHECK(number && *number == static_cast<double>(std::stoll(s)), Show(s) + ": " + Describe(number));
    }

    // "True"/"False" in any letter case, or a number; anything else is the conversion error 13.
    const bool isTrue = text::EqualsNoCase(s, "True");
    const bool isFalse = text::EqualsNoCase(s, "False");
    try {
        const bool b = text::ToBool(s);
        if (isTrue || isFalse) {
            FUZZ_CHECK(b == isTrue, Show(s));
        } else {
            FUZZ_CHECK(number.has_value() && b == (*number != 0.0), Show(s) + " reads as " + text::BoolText(b));
        }
    } catch (const zamber::ZamberError& e) {
        FUZZ_CHECK(e.Number() == zamber::kErrTypeMismatch, Show(s) + " raised " + std::to_string(e.Number()));
        FUZZ_CHECK(!isTrue && !isFalse && !number.has_value(), Show(s) + " refused");
    }
    return 0;
}
