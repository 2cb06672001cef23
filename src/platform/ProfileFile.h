// Seam: single keys of INI files, as the private-profile functions give them.
#pragma once

#include <string>
#include <string_view>

namespace zamber::platform {

class ProfileFile {
public:
    virtual ~ProfileFile() = default;

    // Reads at most maxChars characters of the value; "" when the file, the
    // section or the key is missing. Texts are UTF-8; files are ANSI.
    virtual std::string ReadKey(std::string_view file, std::string_view section, std::string_view key,
                                std::size_t maxChars) = 0;
    // Writes the value, creating file, section and key as needed.
    virtual bool WriteKey(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view value) = 0;
};

}  // namespace zamber::platform
