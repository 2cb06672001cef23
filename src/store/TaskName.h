// The rule for task names: a task's name is the last component of its
// registry key, an element of the comma-separated list "Programs" and an
// entry of the editor's list, so a name that any of these cannot hold is
// refused before anything is stored. The editor, the scheduler object and
// any other client ask the same rule.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zamber::TaskName {

// The longest registry key name, counted in UTF-16 units as the registry counts.
inline constexpr std::size_t kMaxLength = 255;

// The refusals, each ending with the editor's usual request to check the input.
extern const char* const kEmpty;
extern const char* const kReserved;      // "Settings": the key of the global switch and the list
extern const char* const kBadCharacter;  // ",", "\", tabs, line breaks and other control characters
extern const char* const kTooLong;

// The refusal of a name the store cannot keep, nothing for a good name. The
// name is judged without the blanks at both ends, as it is stored.
std::optional<std::string> Check(std::string_view name);

// True when the name (without surrounding blanks) is that of the settings
// key, in any letter case: no task may be stored under it or delete it.
bool IsSettingsKey(std::string_view name);

}  // namespace zamber::TaskName
