#include <gtest/gtest.h>

#include "engine/TaskCommandLine.h"

namespace zamber {
namespace {

constexpr const char* kCmd = "C:\\Windows\\system32\\cmd.exe";

TEST(TaskCommandLine, ProgramPathIsQuotedAndBatchFilesGoThroughTheInterpreter) {
    struct Case {
        const char* path;
        const char* parameters;
        const char* interpreter;
        const char* expected;
    };
    const Case cases[] = {
        // A path with blanks can no longer be read as C:\Program.exe.
        {"C:\\Program Files\\Tool\\run.exe", "-v", kCmd, "\"C:\\Program Files\\Tool\\run.exe\" -v"},
        {"C:\\Tools\\run.exe", "", kCmd, "\"C:\\Tools\\run.exe\""},
        {"C:\\Tools\\run.exe", "a \"b c\" d", kCmd, "\"C:\\Tools\\run.exe\" a \"b c\" d"},
        // Already quoted: kept as it is, also what follows the closing quote.
        {"\"C:\\Program Files\\x.exe\"", "1", kCmd, "\"C:\\Program Files\\x.exe\" 1"},
        {"\"C:\\Program Files\\x.exe\" -q", "1", kCmd, "\"C:\\Program Files\\x.exe\" -q 1"},
        {"\"C:\\Open Quote\\x.exe", "", kCmd, "\"C:\\Open Quote\\x.exe\""},
        {"notepad", "", kCmd, "\"notepad\""},
        // Batch files, any letter case, with and without blanks and parameters.
        {"C:\\My Dir\\job.bat", "a b", kCmd,
         "\"C:\\Windows\\system32\\cmd.exe\" /s /c \"\"C:\\My Dir\\job.bat\" a b\""},
        {"C:\\Jobs\\job.CMD", "", kCmd, "\"C:\\Windows\\system32\\cmd.exe\" /s /c \"\"C:\\Jobs\\job.CMD\"\""},
        {"\"C:\\My Dir\\job.bat\"", "x&y", kCmd,
         "\"C:\\Windows\\system32\\cmd.exe\" /s /c \"\"C:\\My Dir\\job.bat\" x&y\""},
        {"C:\\Jobs\\job.bat", "", "\"C:\\Win Dir\\cmd.exe\"",
         "\"C:\\Win Dir\\cmd.exe\" /s /c \"\"C:\\Jobs\\job.bat\"\""},
        // No interpreter known: the batch file is started like a program.
        {"C:\\Jobs\\job.bat", "1", "", "\"C:\\Jobs\\job.bat\" 1"},
        // Not batch files: an extension only in a folder name, or longer.
        {"C:\\x.bat\\tool", "", kCmd, "\"C:\\x.bat\\tool\""},
        {"C:\\Jobs\\job.bats", "", kCmd, "\"C:\\Jobs\\job.bats\""},
        // Nothing to start.
        {"", "-v", kCmd, ""},
        {"   ", "", kCmd, ""},
        {"\"\"", "", kCmd, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildTaskCommandLine(c.path, c.parameters, c.interpreter), c.expected)
            << c.path << " | " << c.parameters;
    }
}

TEST(TaskCommandLine, BatchFileRecognition) {
    EXPECT_TRUE(IsBatchFile("C:\\a\\b.bat"));
    EXPECT_TRUE(IsBatchFile("\"C:\\a b\\c.Cmd\" x"));
    EXPECT_TRUE(IsBatchFile("job.bat"));
    EXPECT_FALSE(IsBatchFile("C:\\a\\b.exe"));
    EXPECT_FALSE(IsBatchFile("C:\\a.cmd\\b"));
    EXPECT_FALSE(IsBatchFile("C:\\a\\bat"));
    EXPECT_FALSE(IsBatchFile(""));
}

}  // namespace
}  // namespace zamber
