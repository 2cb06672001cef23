#include "store/OptionsFile.h"

#include "store/INI_File.h"

namespace zamber::OptionsFile {

std::string OptionsFilePath(platform::Files& files) { return files.ProgramFolder() + "\\Options.ini"; }

Options GetOptions(platform::Files& files, platform::ProfileFile& profile) {
    Options options;
    const std::string path = OptionsFilePath(files);
    for (std::size_t i = 0; i < options.size(); ++i) {
        options[i] = INI_File::ReadINI(profile, path, kOptionKeys[i].section, kOptionKeys[i].key);
    }
    return options;
}

std::string ReadOption(platform::Files& files, platform::ProfileFile& profile, OptionIndex index) {
    const auto& k = kOptionKeys[static_cast<std::size_t>(index)];
    return INI_File::ReadINI(profile, OptionsFilePath(files), k.section, k.key);
}

void WriteOption(platform::Files& files, platform::ProfileFile& profile, OptionIndex index, std::string_view value) {
    const auto& k = kOptionKeys[static_cast<std::size_t>(index)];
    INI_File::WriteINI(profile, OptionsFilePath(files), k.section, k.key, value);
}

const std::string& HeldOption::Read(platform::Files& files, platform::ProfileFile& profile, std::int64_t nowSeconds) {
    const std::string path = OptionsFilePath(files);
    const std::optional<platform::FileStamp> stamp = files.Stamp(path);
    if (stamp && read_ && *stamp == stamp_ && path == path_) {
        if (trusted_) return value_;
        if (nowSeconds < firstSeen_) firstSeen_ = nowSeconds;  // the clock went back
    } else {
        stamp_ = stamp.value_or(platform::FileStamp{});
        path_ = path;
        firstSeen_ = nowSeconds;
    }
    const auto& k = kOptionKeys[static_cast<std::size_t>(index_)];
    value_ = INI_File::ReadINI(profile, path, k.section, k.key);
    read_ = stamp.has_value();
    trusted_ = read_ && nowSeconds - firstSeen_ >= kSettleSeconds;
    return value_;
}

}  // namespace zamber::OptionsFile
