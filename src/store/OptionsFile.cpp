/*
 * Reads and writes the keys of Options.ini through ProfileFile, building the file's path anew from
 * the program folder. The Option overloads look up their section and key in kOptionKeys and pass
 * them on to the OptionKey overloads. HeldOption caches one option between reads.
 */
#include "store/OptionsFile.h"

namespace zamber::OptionsFile {

std::string OptionsFilePath(platform::Files& files) { return files.ProgramFolder() + "\\" + kFileName; }

std::string ReadKey(platform::ProfileFile& profile, std::string_view fileName, std::string_view section,
                    std::string_view key) {
    return profile.ReadKey(fileName, section, key, kReadBufferChars);
}

void WriteKey(platform::ProfileFile& profile, std::string_view fileName, std::string_view section,
              std::string_view key, std::string_view value) {
    profile.WriteKey(fileName, section, key, value);
}

Options GetOptions(platform::Files& files, platform::ProfileFile& profile) {
    Options options;
    // The path is built once here and shared by all four reads.
    const std::string path = OptionsFilePath(files);
    for (const Option option : {Option::StartType, Option::Service, Option::LastPath, Option::ShowTask}) {
        options[option] = ReadKey(profile, path, KeyOf(option).section, KeyOf(option).key);
    }
    return options;
}

std::string ReadOption(platform::Files& files, platform::ProfileFile& profile, Option option) {
    return ReadOption(files, profile, KeyOf(option));
}

void WriteOption(platform::Files& files, platform::ProfileFile& profile, Option option, std::string_view value) {
    WriteOption(files, profile, KeyOf(option), value);
}

std::string ReadOption(platform::Files& files, platform::ProfileFile& profile, const OptionKey& key) {
    return ReadKey(profile, OptionsFilePath(files), key.section, key.key);
}

void WriteOption(platform::Files& files, platform::ProfileFile& profile, const OptionKey& key, std::string_view value) {
    WriteKey(profile, OptionsFilePath(files), key.section, key.key, value);
}

const std::string& HeldOption::Read(platform::Files& files, platform::ProfileFile& profile, std::int64_t nowSeconds) {
    const std::string path = OptionsFilePath(files);
    const std::optional<platform::FileStamp> stamp = files.Stamp(path);
    // The cached value is reused only when a stamp exists and both stamp and path match the last
    // read. Without a stamp read_ stays false, so every call takes the else branch and reads
    // again.
    if (stamp && read_ && *stamp == stamp_ && path == path_) {
        if (trusted_) return value_;
        if (nowSeconds < firstSeen_) firstSeen_ = nowSeconds;  // the clock went back
    } else {
        stamp_ = stamp.value_or(platform::FileStamp{});
        path_ = path;
        firstSeen_ = nowSeconds;
    }
    value_ = ReadKey(profile, path, KeyOf(option_).section, KeyOf(option_).key);
    read_ = stamp.has_value();
    // Example: a change first seen at 100 is read again at 101 and 102. The read at 103 gives 103
    // - 100 = 3 and becomes trusted, so a call at 104 returns it without reading.
    trusted_ = read_ && nowSeconds - firstSeen_ >= kSettleSeconds;
    return value_;
}

}  // namespace zamber::OptionsFile
