// Seam: what zamberctl needs of the console and the file system beyond the
// seams it shares with the other programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zamber::ctl {

class CtlHost {
public:
    virtual ~CtlHost() = default;

    // Text for the user, UTF-8 with "\n" line ends, to standard output or
    // standard error; the Win32 side writes it in the console's encoding.
    virtual void Out(std::string_view text) = 0;
    virtual void Err(std::string_view text) = 0;
    // A file's bytes to standard output as they are (for "> file"); a
    // console shows the text instead.
    virtual void OutBytes(std::string_view bytes, std::string_view text) = 0;

    // The whole file; nothing when it cannot be read.
    virtual std::optional<std::string> ReadFile(std::string_view path) = 0;
    // Writes the whole file or nothing: a file that was there stays as it
    // was when the new one cannot be written completely. False then.
    virtual bool WriteFile(std::string_view path, std::string_view bytes) = 0;
    // Size in bytes; nothing when there is no such file.
    virtual std::optional<std::uint64_t> FileSize(std::string_view path) = 0;
    // The path made absolute against the current folder.
    virtual std::string FullPath(std::string_view path) = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

}  // namespace zamber::ctl
