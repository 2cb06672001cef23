#include "manager/model/TaskChecks.h"

#include "common/Dates.h"
#include "common/Text.h"

namespace zamber::manager::TaskChecks {

namespace {

constexpr char16_t kBlank = u' ';

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Length in characters (UTF-16 units, as the text fields count them) after
// removing the blanks at both ends.
std::size_t TrimmedLength(std::u16string_view t) {
    const auto first = t.find_first_not_of(kBlank);
    if (first == std::u16string_view::npos) return 0;
    const auto last = t.find_last_not_of(kBlank);
    return last - first + 1;
}

}  // namespace

bool IsNumericText(std::u16string_view t) {
    if (t.empty()) return false;
    if (t.size() == 1) return IsDigit(t[0]);
    return text::ParseNumber(text::Utf16ToUtf8(t)).has_value();
}

TimeVerdict JudgeTimeText(std::string_view text) {
    const std::u16string t = text::Utf8ToUtf16(text);
    const std::size_t n = TrimmedLength(t);
    if (n == 0 || n >= 9) return TimeVerdict::Accept;
    const bool lastIsDigit = IsDigit(t.back());
    if (n == 3 || n == 6) return lastIsDigit ? TimeVerdict::Format : TimeVerdict::Accept;
    if (!lastIsDigit) return TimeVerdict::Format;
    if (n == 8 && !dates::IsStrictTime(text::Trim(text))) return TimeVerdict::InvalidTime;
    return TimeVerdict::Accept;
}

int IntervalComplaint(std::string_view text, bool delay) {
    const std::u16string t = text::Utf8ToUtf16(text);
    const std::size_t n = delay ? t.size() : TrimmedLength(t);
    const bool firstTested = delay ? n == 1 : (n == 1 || n == 2);
    if (firstTested && !IsDigit(t[0])) return 1;
    if (n == 3 && !IsNumericText(std::u16string_view(t).substr(0, 2))) return 2;
    if (n == 3 && IsDigit(t.back())) return 3;
    if (n > 3) return 4;
    return 0;
}

}  // namespace zamber::manager::TaskChecks
