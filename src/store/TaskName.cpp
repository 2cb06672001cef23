#include "store/TaskName.h"

#include <algorithm>

#include "common/Text.h"
#include "store/TaskRecord.h"

namespace zamber::TaskName {

const char* const kEmpty = "Bitte geben Sie einen Namen für den Task ein.\r\rBitte überprüfen Sie Ihre Eingabe.";
const char* const kReserved =
    "Der Name \"Settings\" ist für die Einstellungen von Ostrana™ Zamber reserviert.\r\r"
    "Bitte wählen Sie einen anderen Namen für den Task.";
const char* const kBadCharacter =
    "Der Name eines Tasks darf kein Komma (,), keinen umgekehrten Schrägstrich (\\) und keine Tabulatoren "
    "oder Zeilenumbrüche enthalten.\r\r"
    "Bitte überprüfen Sie Ihre Eingabe.";
const char* const kTooLong =
    "Der Name eines Tasks darf höchstens 255 Zeichen lang sein.\r\rBitte überprüfen Sie Ihre Eingabe.";

bool IsSettingsKey(std::string_view name) { return text::EqualsNoCase(text::Trim(name), kSettingsKeyName); }

std::optional<std::string> Check(std::string_view name) {
    const std::string trimmed = text::Trim(name);
    if (trimmed.empty()) return kEmpty;
    if (IsSettingsKey(trimmed)) return kReserved;
    // A comma splits the name in the stored list, a backslash names a subkey;
    // line breaks are dropped from key paths (the task would be stored under
    // another key) and a tab ends the name in the editor's list.
    const bool badCharacter = std::any_of(trimmed.begin(), trimmed.end(), [](char c) {
        return c == ',' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (badCharacter) return kBadCharacter;
    // A longer key cannot be created: the task would be listed, its values lost.
    if (text::Utf8ToUtf16(trimmed).size() > kMaxLength) return kTooLong;
    return std::nullopt;
}

}  // namespace zamber::TaskName
