// The Win32 program starter really starts programs, with the command lines
// the scheduling pass builds.
#include <gtest/gtest.h>

#include "WineTestHelpers.h"
#include "common/Text.h"
#include "engine/TaskCommandLine.h"
#include "platform/ProgramStarter_win32.h"

namespace zamber::winetest {
namespace {

class Win32ProgramStarterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeFolder(dir_ / "My Dir"));
        // Set before any start and removed in TearDown, so the marker path does not carry over
        // into later tests run in this process.
        SetEnv("ZAMBER_PROBE_MARKER", marker_);
    }
    void TearDown() override { SetEnv("ZAMBER_PROBE_MARKER", std::nullopt); }

    std::string Marker() { return ReadBytes(marker_).value_or(""); }
    // Waits until the marker holds the given number of lines.
    bool WaitForLines(std::size_t n) {
        // A marker of n CRLF-terminated lines splits on '\n' into n+1 parts, the last one empty;
        // for example, "a\r\nb\r\n" gives three parts for n = 2. Because the test is for equality,
        // a marker with more lines than n fails.
        return WaitUntil([&] { return text::Split(Marker(), '\n').size() == n + 1; }, 30000);
    }

    platform::Win32ProgramStarter starter_;
    ScratchFolder dir_{"starter"};
    // This is initialised from dir_, so it must stay declared after dir_: members are initialised
    // in declaration order.
    std::string marker_ = dir_ / "marker.txt";
};

TEST_F(Win32ProgramStarterTest, BatchFileInAFolderWithBlanksAppendsToItsMarker) {
    const std::string job = dir_ / "My Dir\\job.bat";
    // Appends "run" plus the second and third arguments to the file named by the first. The third
    // argument keeps its quotes, which is why the expected line shows "two words" in quotes.
    ASSERT_TRUE(WriteBytes(job, "@echo off\r\necho run %2 %3>> %1\r\n"));
    const std::string interpreter = starter_.CommandInterpreter();
    // Style 1 runs first, then style 0. Each run adds one line, so the waits for one and then two
    // lines also fix the order checked below.
    for (int style : {1, 0}) {
        const std::string line =
            BuildTaskCommandLine(job, "\"" + marker_ + "\" style" + std::to_string(style) + " \"two words\"",
                                 interpreter);
        EXPECT_NE(starter_.Start({line, style}).processId, 0u) << line;
        ASSERT_TRUE(WaitForLines(style == 1 ? 1 : 2)) << line << "\n" << Marker();
    }
    EXPECT_EQ(Marker(), "run style1 \"two words\"\r\nrun style0 \"two words\"\r\n");
}

TEST_F(Win32ProgramStarterTest, ProgramGetsTheWindowStyleAndItsQuotedPathIsNotHijacked) {
    // A program in "My Dir", and a planted "My.exe" in front of the blank.
    const std::string probe = dir_ / "My Dir\\probe tool.exe";
    const std::string planted = dir_ / "My.exe";
    ASSERT_TRUE(CopyTo(OwnFolder() + "\\engine_probe.exe", probe));
    ASSERT_TRUE(CopyTo(OwnFolder() + "\\engine_probe.exe", planted));

    // The probe is expected to report its own path, whether it used the show value, and that
    // value, with each argument in brackets; "b c" must arrive as one argument.
    EXPECT_NE(starter_.Start({BuildTaskCommandLine(probe, "a \"b c\"", ""), 1}).processId, 0u);
    ASSERT_TRUE(WaitForLines(1)) << Marker();
    EXPECT_NE(starter_.Start({BuildTaskCommandLine(probe, "", ""), 0}).processId, 0u);
    ASSERT_TRUE(WaitForLines(2)) << Marker();
    // Both sides are case-folded so the comparison does not depend on the case in which the path
    // is reported.
    const std::string real = text::FoldCase(probe);
    const auto lines = text::Split(text::FoldCase(Marker()), '\n');
    EXPECT_EQ(lines[0], "EXE=" + real + " USESSHOW=1 SHOW=1 [A] [B C]\r");
    EXPECT_EQ(lines[1], "EXE=" + real + " USESSHOW=1 SHOW=0\r");

    // What the quotes prevent: the same path unquoted starts the planted program.
    EXPECT_NE(starter_.Start({probe + " x", 0}).processId, 0u);
    ASSERT_TRUE(WaitForLines(3)) << Marker();
    // Unquoted, Windows tries "…\My" before "…\My Dir\probe tool.exe", so the planted My.exe runs.
    // Only "EXE=" and a path the length of planted are compared.
    EXPECT_EQ(text::Split(text::FoldCase(Marker()), '\n')[2].substr(0, 4 + planted.size()),
              "EXE=" + text::FoldCase(planted));
}

TEST_F(Win32ProgramStarterTest, ProgramsThatCannotStartGiveZero) {
    // The cases are a missing program, the same with arguments, an empty line, a quoted folder,
    // and a built line for a program that does not exist.
    for (const std::string& line :
         {std::string("\"C:\\nowhere\\missing.exe\""), std::string("\"C:\\nowhere\\missing.exe\" -x"),
          std::string(), "\"" + dir_.Path() + "\"", BuildTaskCommandLine(dir_ / "none.exe", "1", "")}) {
        EXPECT_EQ(starter_.Start({line, 0}).processId, 0u) << line;
        EXPECT_EQ(starter_.Start({line, 1}).processId, 0u) << line;
        // In the user's session as well; someone is logged on, so that is not the reason.
        const platform::StartResult asUser = starter_.Start({line, 1, platform::RunIn::UserSession});
        EXPECT_EQ(asUser.processId, 0u) << line;
        EXPECT_FALSE(asUser.noUserLoggedOn) << line;
    }
}

TEST_F(Win32ProgramStarterTest, CommandInterpreterComesFromComSpecOrTheSystemFolder) {
    // ComSpec is saved here and put back before the fallback checks, so a failed check does not
    // leave it changed.
    const auto saved = GetEnv("ComSpec");
    const std::string fromComSpec = starter_.CommandInterpreter();
    EXPECT_TRUE(text::FoldCase(fromComSpec).ends_with("\\CMD.EXE")) << fromComSpec;
    EXPECT_EQ(fromComSpec, saved.value_or(""));

    SetEnv("ComSpec", "D:\\Other Shell\\cmd.exe");
    EXPECT_EQ(starter_.CommandInterpreter(), "D:\\Other Shell\\cmd.exe");
    SetEnv("ComSpec", std::nullopt);
    // With ComSpec unset, the interpreter must come from the system folder, and that file must
    // exist.
    const std::string fallback = starter_.CommandInterpreter();
    SetEnv("ComSpec", saved);
    EXPECT_TRUE(text::FoldCase(fallback).ends_with("\\SYSTEM32\\CMD.EXE")) << fallback;
    EXPECT_TRUE(ReadBytes(fallback).has_value()) << fallback;
}

}  // namespace
}  // namespace zamber::winetest
