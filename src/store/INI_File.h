// Single keys of INI files.
#pragma once

#include <string>
#include <string_view>

#include "platform/ProfileFile.h"

namespace zamber::INI_File {

inline constexpr std::size_t kReadBufferChars = 32767;

void WriteINI(platform::ProfileFile& profile, std::string_view fileName, std::string_view section,
              std::string_view key, std::string_view value);
// The value, or "" when file, section or key is missing.
std::string ReadINI(platform::ProfileFile& profile, std::string_view fileName, std::string_view section,
                    std::string_view key);

}  // namespace zamber::INI_File
