// The log of started and failed tasks: "LogFile.txt" in the program folder,
// one line per entry in the ANSI code page, the file open only for one append.
#pragma once

#include <string>
#include <string_view>

#include "platform/Files.h"

namespace zamber {

class LogFile {
public:
    explicit LogFile(platform::Files& files) : files_(files) {}

    // Program folder + "\LogFile.txt", built anew at every call.
    static std::string FilePath(platform::Files& files);

    // Appends the text and CR LF. Raises the file access error (75) when the
    // line cannot be written; the file is closed again in every case.
    void WriteLog(std::string_view text);

private:
    platform::Files& files_;
};

}  // namespace zamber
