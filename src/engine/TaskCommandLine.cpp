/*
 * Builds a task's start command line: Split separates the program from any text after its closing
 * quote, BuildTaskCommandLine quotes the program again, and IsBatchFile decides whether the
 * interpreter wraps the line.
 */
#include "engine/TaskCommandLine.h"

#include "common/Text.h"

namespace zamber {

namespace {

struct SplitPath {
    std::string program;  // without quotes
    std::string rest;     // whatever followed a closing quote, verbatim
};

// An opening quote that is never closed makes the rest of the path the program; for "C:\a b\x.exe"
// -v the program is C:\a b\x.exe and the rest is " -v".
SplitPath Split(std::string_view path) {
    SplitPath s;
    if (!path.empty() && path.front() == '"') {
        const auto close = path.find('"', 1);
        if (close == std::string_view::npos) {
            s.program = std::string(path.substr(1));
        } else {
            s.program = std::string(path.substr(1, close - 1));
            s.rest = std::string(path.substr(close + 1));
        }
    } else {
        s.program = std::string(path);
    }
    return s;
}

std::string StripQuotes(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return std::string(s);
}

}  // namespace

bool FitsCommandLine(std::string_view commandLine) {
    // Each UTF-16 unit takes at least one byte of UTF-8: only long lines need counting.
    if (commandLine.size() < kMaxCommandLineUnits) return true;
    return text::Utf8ToUtf16(commandLine).size() < kMaxCommandLineUnits;
}

bool IsBatchFile(std::string_view path) {
    const std::string program = Split(path).program;
    const auto slash = program.find_last_of("\\/");
    const auto dot = program.find_last_of('.');
    // A dot before the last slash belongs to a folder name, so C:\v1.2\job has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = text::FoldCase(std::string_view(program).substr(dot));
    return ext == ".BAT" || ext == ".CMD";
}

std::string BuildTaskCommandLine(std::string_view path, std::string_view parameters,
                                 std::string_view commandInterpreter) {
    const std::string trimmedPath = text::Trim(path);
    const SplitPath split = Split(trimmedPath);
    // A path that is blank or only a pair of quotes, such as "", leaves no program and yields "".
    if (text::Trim(split.program).empty()) return {};

    std::string line = "\"" + split.program + "\"" + split.rest;
    if (!parameters.empty()) line += " " + std::string(parameters);

    // Outer quotes are stripped so that the interpreter is quoted exactly once below.
    const std::string interpreter = StripQuotes(text::Trim(commandInterpreter));
    if (IsBatchFile(trimmedPath) && !interpreter.empty()) {
        return "\"" + interpreter + "\" /s /c \"" + line + "\"";
    }
    return line;
}

}  // namespace zamber
