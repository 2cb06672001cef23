// "Options.ini" in the program folder: four options (and the warning period
// added later), one key in a section of
// its own each. The section and key names, the run-state texts and the
// truth texts are what other programs and older installations read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Files.h"
#include "platform/ProfileFile.h"

namespace zamber::OptionsFile {

inline constexpr const char* kFileName = "Options.ini";
// The longest value read, in UTF-16 units with the terminating null.
inline constexpr std::size_t kReadBufferChars = 32767;

enum class Option {
    StartType,  // the service's start type as the settings dialog chose it
    Service,    // the service's run state, RunState below
    LastPath,   // the program file the editor's file dialog chose last
    ShowTask,   // "True": tasks start their programs in a window of their own
};
inline constexpr std::size_t kOptionCount = 4;

struct OptionKey {
    const char* section;
    const char* key;
};
// By Option, in its order.
inline constexpr std::array<OptionKey, kOptionCount> kOptionKeys = {{
    {"Section0", "StartType"},
    {"Section1", "Service"},
    {"Section2", "LastPath"},
    {"Section3", "ShowTask"},
}};
constexpr const OptionKey& KeyOf(Option option) { return kOptionKeys[static_cast<std::size_t>(option)]; }

// The run state the service and the editor's service panel record as "Service".
inline constexpr const char* kRunning = "running";
inline constexpr const char* kStopped = "haltet";

// The four options as read at one moment.
class Options {
public:
    Options() = default;
    Options(std::string startType, std::string service, std::string lastPath, std::string showTask)
        : values_{std::move(startType), std::move(service), std::move(lastPath), std::move(showTask)} {}

    const std::string& operator[](Option option) const { return values_[static_cast<std::size_t>(option)]; }
    std::string& operator[](Option option) { return values_[static_cast<std::size_t>(option)]; }
    bool operator==(const Options&) const = default;

private:
    std::array<std::string, kOptionCount> values_;
};

// An option added later, outside the four: the warning period before a
// reboot or shutdown task ends Windows, in whole seconds. The settings
// dialog writes it; the scheduling pass reads it when such a task is due.
inline constexpr OptionKey kShutdownWarningKey = {"Section4", "ShutdownWarningSeconds"};

// Program folder + "\Options.ini", built anew at every call.
std::string OptionsFilePath(platform::Files& files);
// Reads the four options afresh.
Options GetOptions(platform::Files& files, platform::ProfileFile& profile);

// One option read or written on its own: one of the four, or a key of
// Options.ini added later (kShutdownWarningKey).
std::string ReadOption(platform::Files& files, platform::ProfileFile& profile, Option option);
void WriteOption(platform::Files& files, platform::ProfileFile& profile, Option option, std::string_view value);
std::string ReadOption(platform::Files& files, platform::ProfileFile& profile, const OptionKey& key);
void WriteOption(platform::Files& files, platform::ProfileFile& profile, const OptionKey& key, std::string_view value);

// Any key of an INI file: the value, or "" when file, section or key is
// missing; a write that fails is dropped.
std::string ReadKey(platform::ProfileFile& profile, std::string_view fileName, std::string_view section,
                    std::string_view key);
void WriteKey(platform::ProfileFile& profile, std::string_view fileName, std::string_view section,
              std::string_view key, std::string_view value);

// One option kept in memory and read again only when Options.ini changed, as
// its stamp (last-write time and size) tells. Two writes within the file
// system's time resolution may leave the same stamp, so after a change the
// option is read at every call until the stamp has stayed the same for
// kSettleSeconds; only then is the value in memory trusted. Without a stamp
// (the file system cannot tell) it is read at every call.
class HeldOption {
public:
    static constexpr std::int64_t kSettleSeconds = 3;

    explicit HeldOption(Option option) : option_(option) {}
    // nowSeconds: any clock in whole seconds (it measures the settling).
    const std::string& Read(platform::Files& files, platform::ProfileFile& profile, std::int64_t nowSeconds);

private:
    Option option_;
    std::string value_;
    std::string path_;
    platform::FileStamp stamp_;
    bool read_ = false;     // value_ belongs to stamp_ and path_
    bool trusted_ = false;  // ... and was read after the stamp settled
    std::int64_t firstSeen_ = 0;
};

}  // namespace zamber::OptionsFile
