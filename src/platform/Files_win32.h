// File operations through the Win32 file functions.
#pragma once

#include "platform/Files.h"

namespace zamber::platform {

// Win32Files keeps no state, so each call opens what it needs and closes it before returning.
class Win32Files : public Files {
public:
    std::string ProgramFolder() override;
    bool FileExists(std::string_view path) override;
    bool RemoveFile(std::string_view path) override;
    std::optional<std::string> ReadAllText(std::string_view path) override;
    bool AppendLine(std::string_view path, std::string_view line) override;
    std::optional<FileStamp> Stamp(std::string_view path) override;
    std::optional<std::uint64_t> FileSize(std::string_view path) override;
    bool RenameFile(std::string_view from, std::string_view to) override;
    // IsLink opens the path without following a reparse point; a path that cannot be opened counts
    // as no link.
    bool IsLink(std::string_view path) override;
    bool ReplaceFileText(std::string_view path, std::string_view text) override;
};

}  // namespace zamber::platform
