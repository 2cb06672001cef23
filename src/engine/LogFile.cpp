/*
 * Writes the service's log one line per call. WriteLog checks the current file's size, renames a
 * full file out of the way, then appends the text as flattened by OneLine. The two text builders
 * give the German reports of lost lines and of a rename that keeps failing. Both paths are rebuilt
 * from the program folder at every call.
 */
#include "engine/LogFile.h"

#include "common/Errors.h"

namespace zamber {

std::string LogFile::FilePath(platform::Files& files) { return files.ProgramFolder() + "\\" + kFileName; }

std::string LogFile::OldFilePath(platform::Files& files) { return files.ProgramFolder() + "\\" + kOldFileName; }

void LogFile::WriteLog(std::string_view text, Rotation* rotation) {
    const std::string path = FilePath(files_);
    Rotation outcome = Rotation::NotDue;
    // A size that cannot be read (no file yet) counts as not due, so the first line simply creates
    // the file.
    if (const auto size = files_.FileSize(path); size && *size >= kMaxBytes) {
        // A failed rename is no failure of the line: it is tried again next time.
        outcome = files_.RenameFile(path, OldFilePath(files_)) ? Rotation::Done : Rotation::Blocked;
    }
    // The outcome is handed out before the append, so the caller learns of a blocked rename even
    // when the write then raises.
    if (rotation != nullptr) *rotation = outcome;
    // AppendLine opens, writes and closes within the call, also when the write fails.
    if (!files_.AppendLine(path, OneLine(text))) RaiseError(kErrFileIo);
}

std::string LogFile::OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break: skipping the LF turns "a\r\nb" into "a b", not "a  b".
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

std::string LogFile::RotationBlockedText() {
    return "LogFile.txt hat 10 MB erreicht, kann aber nicht in LogFile.old.txt umbenannt werden, weil ein anderes "
           "Programm eine der beiden Dateien geöffnet hält. Der Dienst schreibt weiter in LogFile.txt, ohne eine "
           "Zeile zu verlieren, und versucht die Umbenennung bei jeder Zeile erneut.";
}

}  // namespace zamber
