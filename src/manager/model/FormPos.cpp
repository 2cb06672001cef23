/*
 * Reads and writes text values in the per-user registry root through platform::Registry, under a
 * key path built from the fixed root, the application name and the section. SaveFormPos turns a
 * form's outer bounds into decimal text and writes them as four values. The ManagerContext
 * overload takes the registry and the application name from the context.
 */
#include "manager/model/FormPos.h"

#include "manager/model/Form.h"
#include "manager/model/ManagerContext.h"

namespace zamber::manager::FormPos {

namespace {

// appName "App" and section "Pos" give "Software\VB and VBA Program Settings\App\Pos".
std::string SectionKey(std::string_view appName, std::string_view section) {
    return std::string(kSettingsRoot) + "\\" + std::string(appName) + "\\" + std::string(section);
}

}  // namespace

void SaveSetting(platform::Registry& registry, std::string_view appName, std::string_view section,
                 std::string_view key, std::string_view value) {
    // An empty key is rejected as well as an empty application or section name.
    if (appName.empty() || section.empty() || key.empty()) return;
    registry.SetString(platform::RootKey::CurrentUser, SectionKey(appName, section), key, value);
}

std::optional<std::string> GetSetting(platform::Registry& registry, std::string_view appName,
                                      std::string_view section, std::string_view key) {
    // An empty name or key gives nullopt, the same result as a value that is not there.
    if (appName.empty() || section.empty() || key.empty()) return std::nullopt;
    return registry.QueryString(platform::RootKey::CurrentUser, SectionKey(appName, section), key);
}

void SaveFormPos(platform::Registry& registry, std::string_view appName, const Form& form,
                 std::string_view section) {
    // std::to_string writes negative positions with a minus sign: a window left of its area at
    // -120 is stored as "-120".
    SaveSetting(registry, appName, section, kTopValue, std::to_string(form.Top()));
    SaveSetting(registry, appName, section, kLeftValue, std::to_string(form.Left()));
    SaveSetting(registry, appName, section, kHeightValue, std::to_string(form.Height()));
    SaveSetting(registry, appName, section, kWidthValue, std::to_string(form.Width()));
}

void SaveFormPos(ManagerContext& context, const Form& form, std::string_view section) {
    SaveFormPos(context.platform.registry, context.appName, form, section);
}

}  // namespace zamber::manager::FormPos
