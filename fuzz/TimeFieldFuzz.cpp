// The editor's judge of its three time fields (JudgeTimeText), on any text,
// pasted at once and typed character by character as the field's handler
// sees it: a complaint empties the field, the next character starts anew.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "common/Dates.h"
#include "common/Text.h"
#include "manager/model/TaskChecks.h"

using zamber::fuzz::Show;
namespace checks = zamber::manager::TaskChecks;
namespace dates = zamber::dates;
namespace text = zamber::text;

namespace {

// Length of the next UTF-8 character at i (1 for a stray byte).
std::size_t CharLength(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, s.size() - i);
}

// A field text the judge lets stand must be one that saving can store: at
// eight characters (without blanks) it is a time of day.
void CheckAccepted(const std::string& field, const std::string& input) {
    const std::string trimmed = text::Trim(field);
    if (text::Utf8ToUtf16(trimmed).size() != 8) return;
    FUZZ_CHECK(dates::IsStrictTime(trimmed), "accepted " + Show(field) + " typing " + Show(input));
    const auto t = dates::ParseTime(trimmed);
    FUZZ_CHECK(t && dates::FormatTime(*t) == trimmed, "accepted " + Show(field) + " typing " + Show(input));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(zamber::fuzz::AsText(data, size));

    // Pasted at once.
    const checks::TimeVerdict pasted = checks::JudgeTimeText(input);
    FUZZ_CHECK(pasted == checks::TimeVerdict::Accept || pasted == checks::TimeVerdict::Format ||
                   pasted == checks::TimeVerdict::InvalidTime,
               Show(input));
    if (pasted == checks::TimeVerdict::Accept) CheckAccepted(input, input);
    // A time of day in the stored form is never refused.
    if (dates::IsStrictTime(input)) FUZZ_CHECK(pasted == checks::TimeVerdict::Accept, Show(input));

    // Typed one character after the other.
    std::string field;
    int complaints = 0;
    for (std::size_t i = 0; i < input.size();) {
        const std::size_t n = CharLength(input, i);
        field += input.substr(i, n);
        i += n;
        if (checks::JudgeTimeText(field) != checks::TimeVerdict::Accept) {
            ++complaints;
            field.clear();
            // The handler runs again for the emptied field and finds nothing to say.
            FUZZ_CHECK(checks::JudgeTimeText(field) == checks::TimeVerdict::Accept, Show(input));
        } else {
            CheckAccepted(field, input);
        }
    }
    // Typing "HH:MM:SS" raises no message at any character.
    if (dates::IsStrictTime(input)) FUZZ_CHECK(complaints == 0, Show(input));
    return 0;
}
