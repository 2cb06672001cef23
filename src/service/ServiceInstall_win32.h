// The registration of the service, apart from its runtime: the entry with
// the service control manager, the event source that lets a log viewer find
// the texts of the message table, and the service's own settings key. Used
// by zambersvc -install and -uninstall.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zamber::service {

// Registers the running program file as the service (own process, started
// automatically, not allowed to use the desktop) and its event source. 0, or
// the Windows error code of the call that failed. A service of that name
// that is registered already stays as it is (ERROR_SERVICE_EXISTS), except
// that it loses the desktop ("interactive service", which older versions
// set): Windows no longer shows a service's windows to the user, and the
// flag only lets window messages from the desktop reach a LocalSystem
// process.
std::uint32_t InstallService(std::wstring_view name, std::wstring_view displayName);

// Removes the service, then its event source (also when there was no service
// to remove) and the settings it left. 0 when the service was removed, the
// Windows error code otherwise.
std::uint32_t UninstallService(std::wstring_view name);

// Keeps one text value with the service's settings
// (HKLM\SYSTEM\CurrentControlSet\Services\<name>\<section>).
bool SaveServiceSetting(std::wstring_view name, std::wstring_view section, std::wstring_view key,
                        std::wstring_view value);

}  // namespace zamber::service
