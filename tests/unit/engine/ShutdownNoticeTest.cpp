// The command line between the service and its notice: what the service
// builds, and what the notice takes (and refuses).
#include <gtest/gtest.h>

#include "engine/ShutdownNotice.h"

namespace zamber {
namespace {

using ShutdownNotice::Arguments;

// Splits a command line as CommandLineToArgvW does for the arguments after
// the program's name (the rules of the C runtime): enough to read back what
// QuoteArgument wrote.
std::vector<std::string> SplitAsWindows(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) return out;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || line[i] != ' ')) {
            if (line[i] == '\\') {
                std::size_t n = 0;
                for (; i < line.size() && line[i] == '\\'; ++i) ++n;
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        arg += '"';
                        ++i;
                    }  // even: the quote opens or closes, next round
                } else {
                    arg.append(n, '\\');
                }
            } else if (line[i] == '"') {
                quoted = !quoted;
                ++i;
            } else {
                arg += line[i++];
            }
        }
        out.push_back(arg);
    }
}

TEST(ShutdownNotice, CommandLineNamesTheProgramInTheFolderAndQuotesTheTask) {
    const struct {
        const char* folder;
        Arguments arguments;
        const char* line;
    } cases[] = {
        {"C:\\Program Files\\Zamber", {WindowsEnding::Restart, 60, "Nacht"},
         "\"C:\\Program Files\\Zamber\\zambernotice.exe\" reboot 60 \"Nacht\""},
        {"C:\\Zamber", {WindowsEnding::PowerOff, 3600, "Feierabend Büro"},
         "\"C:\\Zamber\\zambernotice.exe\" shutdown 3600 \"Feierabend Büro\""},
        // A quote in a name is escaped; backslashes before it are doubled.
        {"C:\\Zamber", {WindowsEnding::Restart, 1, "Wartung \"jetzt\" & Co"},
         "\"C:\\Zamber\\zambernotice.exe\" reboot 1 \"Wartung \\\"jetzt\\\" & Co\""},
        {"C:\\", {WindowsEnding::Restart, 5, "a\\\"b\\"}, "\"C:\\zambernotice.exe\" reboot 5 \"a\\\\\\\"b\\\\\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = ShutdownNotice::CommandLine(c.folder, c.arguments);
        EXPECT_EQ(line, c.line);
        // Read back as Windows splits it, the notice gets what the service meant.
        std::vector<std::string> words = SplitAsWindows(line);
        ASSERT_EQ(words.size(), 4u);
        EXPECT_EQ(words[0], ShutdownNotice::ProgramPath(c.folder));
        words.erase(words.begin());
        const std::optional<Arguments> parsed = ShutdownNotice::Parse(words);
        if (c.arguments.task.find('\\') == std::string::npos) {
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(*parsed, c.arguments);
        } else {
            EXPECT_EQ(words[2], c.arguments.task);  // split right; such a name is no task's
        }
    }
}

TEST(ShutdownNotice, ParseTakesExactlyKindSecondsAndName) {
    using Words = std::vector<std::string>;
    const std::optional<Arguments> good = ShutdownNotice::Parse({"reboot", "60", "Nacht"});
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(*good, (Arguments{WindowsEnding::Restart, 60, "Nacht"}));
    EXPECT_EQ(ShutdownNotice::Parse({"shutdown", "1", " Ä "}), (Arguments{WindowsEnding::PowerOff, 1, " Ä "}));
    EXPECT_EQ(ShutdownNotice::Parse({"reboot", "3600", std::string(255, 'x')}),
              (Arguments{WindowsEnding::Restart, 3600, std::string(255, 'x')}));

    const struct {
        Words words;
        const char* why;
    } refused[] = {
        {{}, "nothing"},
        {{"reboot", "60"}, "no name"},
        {{"reboot", "60", "Nacht", "mehr"}, "one too many"},
        {{"Reboot", "60", "Nacht"}, "kind in another letter case"},
        {{"logoff", "60", "Nacht"}, "no such kind"},
        {{"60", "reboot", "Nacht"}, "out of order"},
        {{"reboot", "0", "Nacht"}, "no warning period"},
        {{"reboot", "3601", "Nacht"}, "longer than the longest period"},
        {{"reboot", "060", "Nacht"}, "leading zero"},
        {{"reboot", "+60", "Nacht"}, "sign"},
        {{"reboot", "-5", "Nacht"}, "negative"},
        {{"reboot", "6O", "Nacht"}, "letter O"},
        {{"reboot", " 60", "Nacht"}, "blank"},
        {{"reboot", "99999999999", "Nacht"}, "overflow"},
        {{"reboot", "", "Nacht"}, "empty seconds"},
        {{"reboot", "60", ""}, "empty name"},
        {{"reboot", "60", "Zeile\nzwei"}, "line break"},
        {{"reboot", "60", "Tab\tname"}, "tab"},
        {{"reboot", "60", std::string(256, 'x')}, "longer than a task name"},
        {{"reboot", "60", "\xC3"}, "not UTF-8"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(ShutdownNotice::Parse(c.words).has_value());
    }
}

}  // namespace
}  // namespace zamber
