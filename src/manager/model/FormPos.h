// The per-user settings store of the management program and the window
// positions kept in it. Values are text, grouped by application name and
// section, under HKEY_CURRENT_USER\Software\VB and VBA Program Settings --
// the classic place for such per-user program settings on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace zamber::manager {

class Form;
struct ManagerContext;

namespace FormPos {

inline constexpr const char* kSettingsRoot = "Software\\VB and VBA Program Settings";
// The values of a window's position, in twips.
inline constexpr const char* kTopValue = "FormTop";
inline constexpr const char* kLeftValue = "FormLeft";
inline constexpr const char* kHeightValue = "FormHeight";
inline constexpr const char* kWidthValue = "FormWidth";

// Writes one value; failures are silent, an empty application or section name writes nothing.
void SaveSetting(platform::Registry& registry, std::string_view appName, std::string_view section,
                 std::string_view key, std::string_view value);
std::optional<std::string> GetSetting(platform::Registry& registry, std::string_view appName,
                                      std::string_view section, std::string_view key);

// Writes "FormTop", "FormLeft", "FormHeight" and "FormWidth" (twips, decimal
// text) of the window, in this order, under section.
void SaveFormPos(platform::Registry& registry, std::string_view appName, const Form& form,
                 std::string_view section);
void SaveFormPos(ManagerContext& context, const Form& form, std::string_view section);

}  // namespace FormPos
}  // namespace zamber::manager
