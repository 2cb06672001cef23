/*
 * Judges text typed into the task editor's fields. It checks time fields while they are partly
 * typed, interval fields and the run option fields, returning a verdict, a complaint number or a
 * message.
 */
#include "manager/model/TaskChecks.h"

#include "common/Dates.h"
#include "common/Text.h"
#include "store/RunOptions.h"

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
    // A single character must be a digit. Longer text is accepted only if ParseNumber can read it.
    if (t.size() == 1) return IsDigit(t[0]);
    return text::ParseNumber(text::Utf16ToUtf8(t)).has_value();
}

TimeVerdict JudgeTimeText(std::string_view text) {
    const std::u16string t = text::Utf8ToUtf16(text);
    // Lengths are counted in UTF-16 units after trimming blanks. Empty text and text of nine or
    // more units are accepted without checking.
    const std::size_t n = TrimmedLength(t);
    if (n == 0 || n >= 9) return TimeVerdict::Accept;
    // This is the last character of the untrimmed text, so trailing blanks count here.
    const bool lastIsDigit = IsDigit(t.back());
    // At trimmed lengths 3 and 6 the last character must not be a digit; at other lengths it must
    // be. For example, "123" gives Format, "12:" gives Accept and "12:3" gives Accept.
    if (n == 3 || n == 6) return lastIsDigit ? TimeVerdict::Format : TimeVerdict::Accept;
    if (!lastIsDigit) return TimeVerdict::Format;
    // Only a full eight-character text gets the strict time check. For example, "25:00:00" gives
    // InvalidTime if IsStrictTime rejects it.
    if (n == 8 && !dates::IsStrictTime(text::Trim(text))) return TimeVerdict::InvalidTime;
    return TimeVerdict::Accept;
}

int IntervalComplaint(std::string_view text, bool delay) {
    const std::u16string t = text::Utf8ToUtf16(text);
    // Delay fields count blanks and test the first character only at length 1. Other fields test
    // it at lengths 1 and 2.
    const std::size_t n = delay ? t.size() : TrimmedLength(t);
    const bool firstTested = delay ? n == 1 : (n == 1 || n == 2);
    if (firstTested && !IsDigit(t[0])) return 1;
    // For example, "12m" passes both length-3 tests and gives 0, "123" gives 3, "ab5" gives 1 or 2
    // depending on the field kind, and any longer text gives 4.
    if (n == 3 && !IsNumericText(std::u16string_view(t).substr(0, 2))) return 2;
    if (n == 3 && IsDigit(t.back())) return 3;
    if (n > 3) return 4;
    return 0;
}

const char* const kInvalidTimeLimit =
    "Das Feld \"Zeitlimit\" enthält kein gültiges Zeitlimit.\r\rVerwenden Sie folgendes Format:\r\tNE\r\r"
    "N -> Anzahl (1-99999, höchstens 9999 Tage)\rE -> Einheit (S,M,H,D)\r\rLeer oder 0: kein Zeitlimit\r\r"
    "Bitte überprüfen Sie ihre Eingabe";
const char* const kInvalidSuccessCodes =
    "Das Feld \"Erfolgscodes\" enthält keine gültigen Exit-Codes.\r\r"
    "Geben Sie Codes und Bereiche durch Kommas getrennt an, zum Beispiel:\r\t0\r\t0-7\r\t0,3010\r\r"
    "Bitte überprüfen Sie ihre Eingabe";

std::optional<std::string> CheckRunOptions(const TaskSettings& settings) {
    // These fields are checked only when the task uses them. The time limit is tested before the
    // success codes, and the first failure's message is returned.
    if (!InUse(settings).programFields) return std::nullopt;
    if (!ParseTimeLimit(settings.timeLimit)) return kInvalidTimeLimit;
    if (!ParseSuccessCodes(settings.successCodes)) return kInvalidSuccessCodes;
    return std::nullopt;
}

void DropUnreadableRunOptions(TaskSettings& settings) {
    for (const StoredField& field : kTaskFields) {
        // Only fields stored in the Checked form are touched, and each is cleared when its
        // canonical test rejects the text.
        if (field.form == StoredForm::Checked && !field.canonical(field.Text(settings))) field.Text(settings).clear();
    }
}

}  // namespace zamber::manager::TaskChecks
