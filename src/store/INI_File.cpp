/*
 * Forwards single INI key reads and writes to platform::ProfileFile.
 */
#include "store/INI_File.h"

namespace zamber::INI_File {

void WriteINI(platform::ProfileFile& profile, std::string_view fileName, std::string_view section,
              std::string_view key, std::string_view value) {
    profile.WriteKey(fileName, section, key, value);
}

std::string ReadINI(platform::ProfileFile& profile, std::string_view fileName, std::string_view section,
                    std::string_view key) {
    // Passes kReadBufferChars as the buffer size for the value it reads.
    return profile.ReadKey(fileName, section, key, kReadBufferChars);
}

}  // namespace zamber::INI_File
