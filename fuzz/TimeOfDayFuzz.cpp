// Times of day in every form the dates module reads ("15:00:00", "15:00",
// "3:00:00 PM", "03.00.00", "12:00 AM", "3 PM", ...) on any text: the stored
// StartTime, StopTime and StartTime2 of a task come through it.
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "common/Dates.h"
#include "common/Text.h"

using zamber::fuzz::Show;
namespace dates = zamber::dates;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(zamber::fuzz::AsText(data, size));
    const std::optional<dates::Date> t = dates::ParseTime(s);

    if (t) {
        // A time of day: zero date part, whole seconds.
        FUZZ_CHECK(*t >= 0.0 && *t < 1.0, Show(s) + " gives " + std::to_string(*t));
        const int secs = dates::SecondsOfDay(*t);
        FUZZ_CHECK(static_cast<double>(secs) / dates::kSecondsPerDay == *t, Show(s));
        // What the task record stores reads back as the same time.
        const std::string stored = dates::FormatTime(*t);
        FUZZ_CHECK(dates::IsStrictTime(stored), Show(s) + " stored as " + Show(stored));
        const std::optional<dates::Date> again = dates::ParseTime(stored);
        FUZZ_CHECK(again && *again == *t, Show(s) + " stored as " + Show(stored));
    }
    // The strict form is always readable, as itself.
    if (dates::IsStrictTime(s)) FUZZ_CHECK(t && dates::FormatTime(*t) == s, Show(s));
    // Blanks around a time change nothing.
    const std::optional<dates::Date> padded = dates::ParseTime("  " + s + " ");
    FUZZ_CHECK(padded == t, Show(s));
    return 0;
}
