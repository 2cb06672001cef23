// The log of started and failed tasks: "LogFile.txt" in the program folder,
// one line per entry in the ANSI code page, the file open only for one append.
// It cannot fill the disk: once it has reached kMaxBytes it is renamed to
// "LogFile.old.txt" (replacing an older one) and a new file is begun.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace zamber {

class LogFile {
public:
    // About five days of a task that runs every second.
    static constexpr std::uint64_t kMaxBytes = 10 * 1024 * 1024;
    static constexpr const char* kFileName = "LogFile.txt";
    static constexpr const char* kOldFileName = "LogFile.old.txt";

    explicit LogFile(platform::Files& files) : files_(files) {}

    // Program folder + "\LogFile.txt", built anew at every call: the current file.
    static std::string FilePath(platform::Files& files);
    // Program folder + "\LogFile.old.txt": the file before the current one.
    static std::string OldFilePath(platform::Files& files);

    // What became of the rename a line found due.
    enum class Rotation {
        NotDue,   // the file is below kMaxBytes, or there is none
        Done,     // renamed to LogFile.old.txt; the line begins a new file
        Blocked,  // the rename failed: the line went into the full file
    };

    // Appends the text and CR LF. A line break inside the text is written as
    // one blank, so that one call stays one line. Before that, a file that
    // has reached kMaxBytes is renamed to LogFile.old.txt; when the rename
    // fails (another program holds one of the files open) the line goes into
    // the file as it is and the rename is tried again at the next line, so
    // no line is lost to the rotation. The outcome of the rename goes to
    // `rotation` before the line is written. Raises the file access error
    // (75) when the line cannot be written; the file is closed again in
    // every case.
    void WriteLog(std::string_view text, Rotation* rotation = nullptr);

    // The text with each line break (CR LF, CR or LF) replaced by one blank.
    static std::string OneLine(std::string_view text);

    // The report of lines that could not be written, e.g.
    // "5 Zeilen konnten nicht in LogFile.txt geschrieben werden".
    static std::string LostLinesText(std::uint64_t lines);

    // The report that the rename has failed kBlockedRenamesReported times in
    // a row: the file grows past kMaxBytes until the rename works again.
    static constexpr int kBlockedRenamesReported = 2;
    static std::string RotationBlockedText();

private:
    platform::Files& files_;
};

}  // namespace zamber
