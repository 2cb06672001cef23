#include "engine/LogFile.h"

#include "common/Errors.h"

namespace zamber {

std::string LogFile::FilePath(platform::Files& files) { return files.ProgramFolder() + "\\" + kFileName; }

std::string LogFile::OldFilePath(platform::Files& files) { return files.ProgramFolder() + "\\" + kOldFileName; }

void LogFile::WriteLog(std::string_view text) {
    const std::string path = FilePath(files_);
    if (const auto size = files_.FileSize(path); size && *size >= kMaxBytes) {
        // A failed rename is no failure of the line: it is tried again next time.
        files_.RenameFile(path, OldFilePath(files_));
    }
    // AppendLine opens, writes and closes within the call, also when the write fails.
    if (!files_.AppendLine(path, OneLine(text))) RaiseError(kErrFileIo);
}

std::string LogFile::OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

std::string LogFile::LostLinesText(std::uint64_t lines) {
    if (lines == 1) return "1 Zeile konnte nicht in LogFile.txt geschrieben werden";
    return std::to_string(lines) + " Zeilen konnten nicht in LogFile.txt geschrieben werden";
}

}  // namespace zamber
