/*
 * Builds and reads the command line between the service and the notice program. CommandLine joins
 * the quoted program path, the kind word, the seconds and the quoted task name. Parse checks the
 * three arguments after the program name against the same words and a stricter range.
 */
#include "engine/ShutdownNotice.h"

#include "common/Text.h"
#include "engine/Shutdown.h"
#include "store/TaskName.h"

namespace zamber::ShutdownNotice {

// Backslashes are held back until the next character decides how many to write: in a\"b the one
// before the quote becomes three, giving a\\\"b. A trailing one, as in C:\dir\, is doubled before
// the closing quote.
std::string QuoteArgument(std::string_view argument) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped;
        // elsewhere they stand for themselves.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');  // before the closing quote
    out += '"';
    return out;
}

std::string ProgramPath(std::string_view programFolder) {
    std::string path(programFolder);
    // An empty folder leaves the bare file name, and a folder already ending in a backslash gets
    // no second one.
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + kProgramFileName;
}

std::string CommandLine(std::string_view programFolder, const Arguments& arguments) {
    return QuoteArgument(ProgramPath(programFolder)) + ' ' +
           (arguments.ending == WindowsEnding::PowerOff ? kPowerOffWord : kRestartWord) + ' ' +
           std::to_string(arguments.seconds) + ' ' + QuoteArgument(arguments.task);
}

namespace {

std::optional<std::uint32_t> ParseSeconds(std::string_view text) {
    // Stricter than the stored setting, where leading zeros pass: "0" and "060" fail here, so the
    // notice only takes 1 to kMaxWarningSeconds.
    if (text.empty() || text.size() > 4 || text.front() == '0') return std::nullopt;
    std::uint32_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (n > Shutdown::kMaxWarningSeconds) return std::nullopt;
    return n;
}

bool IsShownName(std::string_view name) {
    if (name.empty()) return false;
    const std::u16string units = text::Utf8ToUtf16(name);
    // The length limit counts UTF-16 units against TaskName::kMaxLength, not UTF-8 bytes.
    if (units.size() > TaskName::kMaxLength) return false;
    for (const char16_t u : units) {
        // Control characters (line breaks, tabs and the like) would break
        // the notice's text; U+FFFD stands for bytes that were not UTF-8.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0xFFFD) return false;
    }
    return true;
}

}  // namespace

std::optional<Arguments> Parse(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3) return std::nullopt;
    Arguments parsed;
    // The kind words are compared exactly, so "Reboot" is refused.
    if (arguments[0] == kRestartWord) {
        parsed.ending = WindowsEnding::Restart;
    } else if (arguments[0] == kPowerOffWord) {
        parsed.ending = WindowsEnding::PowerOff;
    } else {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> seconds = ParseSeconds(arguments[1]);
    if (!seconds) return std::nullopt;
    parsed.seconds = *seconds;
    if (!IsShownName(arguments[2])) return std::nullopt;
    parsed.task = arguments[2];
    return parsed;
}

}  // namespace zamber::ShutdownNotice
