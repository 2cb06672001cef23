// The four options of "Options.ini" in the program folder.
#pragma once

#include <array>
#include <string>

#include "platform/Files.h"
#include "platform/ProfileFile.h"

namespace zamber::GetINI {

enum OptionIndex { kStartType = 0, kService = 1, kLastPath = 2, kShowTask = 3 };
using Options = std::array<std::string, 4>;

struct OptionKey {
    const char* section;
    const char* key;
};
inline constexpr std::array<OptionKey, 4> kOptionKeys = {{
    {"Section0", "StartType"},
    {"Section1", "Service"},
    {"Section2", "LastPath"},
    {"Section3", "ShowTask"},
}};

// Program folder + "\Options.ini", built anew at every call.
std::string OptionsFilePath(platform::Files& files);
// Reads the four options afresh, index 0 to 3.
Options GetOptions(platform::Files& files, platform::ProfileFile& profile);

// One option read or written on its own (used for "Service" and "LastPath").
std::string ReadOption(platform::Files& files, platform::ProfileFile& profile, OptionIndex index);
void WriteOption(platform::Files& files, platform::ProfileFile& profile, OptionIndex index, std::string_view value);

}  // namespace zamber::GetINI
