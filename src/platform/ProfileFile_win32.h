// INI keys through Get/WritePrivateProfileStringW.
#pragma once

#include "platform/ProfileFile.h"

namespace zamber::platform {

// Holds no state: each call names its file, section and key, and the platform opens the file anew.
class Win32ProfileFile : public ProfileFile {
public:
    // maxChars counts UTF-16 units, the terminator included.
    std::string ReadKey(std::string_view file, std::string_view section, std::string_view key,
                        std::size_t maxChars) override;
    bool WriteKey(std::string_view file, std::string_view section, std::string_view key,
                  std::string_view value) override;
};

}  // namespace zamber::platform
