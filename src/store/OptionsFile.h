// The four options of "Options.ini" in the program folder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "platform/ProfileFile.h"

namespace zamber::OptionsFile {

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

// One option kept in memory and read again only when Options.ini changed, as
// its stamp (last-write time and size) tells. Two writes within the file
// system's time resolution may leave the same stamp, so after a change the
// option is read at every call until the stamp has stayed the same for
// kSettleSeconds; only then is the value in memory trusted. Without a stamp
// (the file system cannot tell) it is read at every call.
class HeldOption {
public:
    static constexpr std::int64_t kSettleSeconds = 3;

    explicit HeldOption(OptionIndex index) : index_(index) {}
    // nowSeconds: any clock in whole seconds (it measures the settling).
    const std::string& Read(platform::Files& files, platform::ProfileFile& profile, std::int64_t nowSeconds);

private:
    OptionIndex index_;
    std::string value_;
    std::string path_;
    platform::FileStamp stamp_;
    bool read_ = false;     // value_ belongs to stamp_ and path_
    bool trusted_ = false;  // ... and was read after the stamp settled
    std::int64_t firstSeen_ = 0;
};

}  // namespace zamber::OptionsFile
