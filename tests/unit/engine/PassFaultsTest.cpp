// The pass under faults from outside: a log file another program locks, a
// log that reaches its size limit, task keys deleted while a pass runs,
// task names with line breaks, command lines longer than Windows allows and
// a huge list of tasks. The service keeps starting what is due and loses no
// line it could write.
#include <algorithm>
#include <cstdio>

#include "EngineFixture.h"
#include "engine/TaskCommandLine.h"

namespace zamber::testing {
namespace {

class PassFaults : public EngineFixture {
protected:
    std::string LogPath() { return LogFile::FilePath(files); }
    std::size_t LogLineCount() {
        const std::string text = LogText();
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
};

TEST_F(PassFaults, ALockedLogLosesOnlyItsLinesAndTheirNumberIsReportedOnce) {
    for (const char* name : {"A", "B", "C"}) StoreTask(name, {{"Interval", "1S"}, {"Path", std::string("C:\\") + name + ".exe"}});
    SetPrograms("A,B,C");
    Create();
    RunSeconds(2);
    ASSERT_EQ(starter.starts.size(), 6u);
    ASSERT_EQ(LogLineCount(), 6u);

    // Another program holds the log exclusively for three seconds: every task
    // still starts every second, only the lines are lost, and nothing is said yet.
    files.Lock(LogPath());
    RunSeconds(3);
    EXPECT_EQ(starter.starts.size(), 15u);
    EXPECT_TRUE(messages.messages.empty());
    files.Unlock(LogPath());
    EXPECT_EQ(LogLineCount(), 6u);

    // The first pass that can write again writes its lines and one report.
    RunSeconds(1);
    EXPECT_EQ(starter.starts.size(), 18u);
    EXPECT_EQ(LogLineCount(), 9u);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"9 Zeilen konnten nicht in LogFile.txt geschrieben werden"});
    RunSeconds(2);
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(LogLineCount(), 15u);

    // A single lost line, within a pass: the report follows the next line written.
    files.Lock(LogPath());
    int rounds = 0;
    Pass([&] {
        if (++rounds == 2) files.Unlock(LogPath());  // A's line is lost, B's and C's are written
    });
    clock.Advance(1);
    EXPECT_EQ(LogLineCount(), 17u);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1], "1 Zeile konnte nicht in LogFile.txt geschrieben werden");
    EXPECT_EQ(StartTimes("A").size(), 5u);
    EXPECT_EQ(StartTimes("C").size(), 6u);
}

TEST_F(PassFaults, LinesStillLostWhenTheServiceEndsAreReportedThen) {
    StoreTask("A", {{"Interval", "1S"}, {"Path", "C:\\a.exe"}});
    SetPrograms("A");
    Create();
    files.Lock(LogPath());
    RunSeconds(4);
    EXPECT_TRUE(messages.messages.empty());
    scheduler.reset();
    EXPECT_EQ(messages.messages, std::vector<std::string>{"4 Zeilen konnten nicht in LogFile.txt geschrieben werden"});

    // Nothing lost, nothing said.
    files.Unlock(LogPath());
    Create();
    RunSeconds(2);
    scheduler.reset();
    EXPECT_EQ(messages.messages.size(), 1u);
}

// A log near its limit rotates in the middle of a run; a viewer holding the
// file open only postpones that. Every start keeps its line in one of the two files.
TEST_F(PassFaults, TheLogRotatesWhileTasksRunAndNoLineIsLost) {
    StoreTask("A", {{"Interval", "1S"}, {"Path", "C:\\a.exe"}});
    StoreTask("B", {{"Interval", "1S"}, {"Path", "C:\\missing.exe"}});
    SetPrograms("A,B");
    starter.FailWhenContains("missing");
    const std::string filler(LogFile::kMaxBytes - 200, '#');
    files.Put(LogPath(), filler + "\r\n");
    Create();
    files.HoldOpen(LogPath());
    RunSeconds(5);  // crosses the limit while held: the file just grows
    EXPECT_FALSE(files.FileExists(LogFile::OldFilePath(files)));
    files.Release(LogPath());
    RunSeconds(5);

    const std::string old = files.ReadAllText(LogFile::OldFilePath(files)).value_or("");
    const std::string current = LogText();
    ASSERT_EQ(old.rfind(filler + "\r\n", 0), 0u);
    EXPECT_GE(old.size(), LogFile::kMaxBytes);
    // The old file ends with the lines written while it was held, the new one
    // starts with the first line after the release.
    const auto lines = [](const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); };
    EXPECT_EQ(lines(old) - 1 + lines(current), 20u);
    EXPECT_EQ(lines(current), 10u);
    EXPECT_EQ(current.rfind("[14.12.2026 08:00:05] ... Task: <A> wurde ausgeführt.\r\n", 0), 0u) << current.substr(0, 80);
    EXPECT_EQ(StartTimes("A").size(), 5u);  // of the current file
    EXPECT_EQ(starter.starts.size(), 20u);
    // The blocked rename was reported once, not at every line.
    EXPECT_EQ(messages.messages, std::vector<std::string>{LogFile::RotationBlockedText()});
}

// How often a rename that keeps failing is reported: once, after it failed
// twice in a row, and again only after a rename worked in between.
TEST_F(PassFaults, ARenameThatKeepsFailingIsReportedOncePerBlock) {
    StoreTask("A", {{"Interval", "1S"}, {"Path", "C:\\a.exe"}});
    SetPrograms("A");
    Create();
    const std::string filler(LogFile::kMaxBytes, '#');
    struct Step {
        const char* what;
        bool full;  // the file is due for its rename
        bool held;
        long seconds;
        std::size_t reports;  // messages so far
    };
    const Step steps[] = {
        {"one blocked line: perhaps a viewer that is just reading", true, true, 1, 0},
        {"let go: renamed", false, false, 1, 0},
        {"full and held for 20 lines", true, true, 20, 1},
        {"still held, the file still full", false, true, 20, 1},
        {"let go: renamed, and a new file", false, false, 3, 1},
        {"full and held again: a new block", true, true, 5, 2},
    };
    for (const Step& s : steps) {
        if (s.full) files.Put(LogPath(), filler + "\r\n");
        if (s.held) {
            files.HoldOpen(LogPath());
        } else {
            files.Release(LogPath());
        }
        RunSeconds(s.seconds);
        EXPECT_EQ(messages.messages.size(), s.reports) << s.what;
    }
    for (const std::string& m : messages.messages) EXPECT_EQ(m, LogFile::RotationBlockedText());
    EXPECT_EQ(starter.starts.size(), 50u);
}

// reg.exe or regedit can store such a name in the list; the key path would
// lose the breaks and name another task. No task can have such a name: it is
// skipped, said once, and no key is made for it.
TEST_F(PassFaults, ALineBreakInATaskNameSkipsTheName) {
    StoreTask("Nachtlauf", {{"Interval", "1H"}, {"Path", "C:\\n.exe"}});
    StoreTask("Tag", {{"Interval", "1H"}, {"Path", "C:\\missing.exe"}});
    StoreTask("ZweiZeilen", {{"Interval", "1H"}, {"Path", "C:\\z.exe"}});
    SetPrograms("Nacht\r\nlauf,T\nag,Zwei\rZeilen");
    starter.FailWhenContains("missing");
    Create();
    Pass();
    Pass();
    EXPECT_EQ(LogText(), "");
    EXPECT_TRUE(starter.starts.empty());
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[0],
              "Der Name <Nacht\r\nlauf> in der Liste der Tasks (Programs) wird übersprungen: kein Task kann so heißen.");
}

// Windows starts a program with at most 32,767 UTF-16 units of command line,
// the terminator included; the pass does not hand it a longer one.
TEST_F(PassFaults, CommandLinesLongerThanWindowsAllowsAreNotStarted) {
    const std::string exe = "C:\\t.exe";  // the line: "C:\t.exe" and a blank, 11 units before the parameters
    const std::string bat = "C:\\t.bat";  // the same through cmd.exe
    const std::size_t batchFrame = BuildTaskCommandLine(bat, "p", starter.commandInterpreter).size() - 1;
    std::string umlauts;
    for (int i = 0; i < 20000; ++i) umlauts += "ä";
    struct Case {
        const char* what;
        std::string path;
        std::string parameters;
        std::size_t units;  // of the line started; 0: not started
    };
    const Case cases[] = {
        {"32,766 units and the terminator", exe, std::string(32766 - 11, 'p'), 32766},
        {"32,767 units", exe, std::string(32767 - 11, 'p'), 0},
        {"100,000 units", exe, std::string(100000, 'p'), 0},
        {"40,000 bytes, 20,011 units", exe, umlauts, 20011},
        {"fits alone, not through cmd.exe", bat, std::string(32766 - 11, 'p'), 0},
        {"through cmd.exe, just fits", bat, std::string(32766 - batchFrame, 'p'), 32766},
        {"through cmd.exe, one too many", bat, std::string(32767 - batchFrame, 'p'), 0},
    };
    for (const Case& c : cases) {
        files = fakes::FakeFiles();
        starter.starts.clear();
        StoreTask("Lang", {{"Interval", "1H"}, {"Path", c.path}, {"Parameters", c.parameters}});
        StoreTask("Kurz", {{"Interval", "1H"}, {"Path", "C:\\k.exe"}});
        SetPrograms("Lang,Kurz");
        Create();
        Pass();
        ASSERT_EQ(starter.starts.size(), c.units != 0 ? 2u : 1u) << c.what;
        if (c.units != 0) {
            EXPECT_EQ(text::Utf8ToUtf16(starter.starts[0].commandLine).size(), c.units) << c.what;
        }
        const char* line = c.units != 0 ? "] ... Task: <Lang> wurde ausgeführt.\r\n" : "] ... konnte Task: <Lang> nicht starten.\r\n";
        EXPECT_NE(LogText().find(line), std::string::npos) << c.what;
        EXPECT_NE(LogText().find("] ... Task: <Kurz> wurde ausgeführt.\r\n"), std::string::npos) << c.what;
    }
}

// A "Programs" value of 100,000 characters, from reg.exe or a damaged
// registry: the scheduler loads it, passes run, and only the real tasks start.
TEST_F(PassFaults, AListOfOneHundredThousandCharacters) {
    StoreTask("Erste", {{"Interval", "1S"}, {"Path", "C:\\erste.exe"}});
    StoreTask("Letzte", {{"Interval", "1S"}, {"Path", "C:\\letzte.exe"}});
    struct Case {
        const char* what;
        std::string list;
    };
    std::string many = "Erste";
    for (int i = 0; many.size() + 13 + 7 + 2 <= 100000; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%05d", i % 100000);
        many += ",Aufgabe" + std::string(number);
    }
    many += "," + std::string(100000 - 7 - many.size() - 1, 'x') + ",Letzte";
    const Case cases[] = {
        {"one name of 100,000 characters", "Erste," + std::string(100000 - 13, 'N') + ",Letzte"},
        {"thousands of names without keys", many},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.list.size(), 100000u) << c.what;
        files = fakes::FakeFiles();
        starter.starts.clear();
        SetPrograms(c.list);
        Create();
        RunSeconds(3);
        EXPECT_EQ(StartTimes("Erste").size(), 3u) << c.what;
        EXPECT_EQ(StartTimes("Letzte").size(), 3u) << c.what;
        EXPECT_EQ(starter.starts.size(), 6u) << c.what;
        EXPECT_EQ(LogLineCount(), starter.starts.size()) << c.what;
        // The names without a key said once, the first ten by name, the rest counted.
        EXPECT_GE(messages.messages.size(), 1u) << c.what;
        EXPECT_LE(messages.messages.size(), 11u) << c.what;
        messages.messages.clear();
        EXPECT_EQ(Programs(), c.list) << c.what;  // the service never rewrites the list
    }
}

// The editor (or reg.exe) deletes a task key while a pass lets events run:
// tasks after it that are gone are skipped, the task at hand was decided
// before and still starts, and a key that comes back is seen again.
TEST_F(PassFaults, TaskKeysDeletedWhileAPassRuns) {
    for (const char* name : {"A", "B", "C"}) StoreTask(name, {{"Interval", "1S"}, {"Path", std::string("C:\\") + name + ".exe"}});
    SetPrograms("A,B,C");
    Create();
    int rounds = 0;
    Pass([&] {
        if (++rounds == 1) {  // while A is being started
            RegistryPath::DeleteKey(registry, TaskKey("A"), "A");
            RegistryPath::DeleteKey(registry, TaskKey("B"), "B");
        }
    });
    EXPECT_EQ(StartTimes("A"), std::vector<std::string>{"08:00:00"});
    EXPECT_EQ(LogCount("B"), 0u);
    EXPECT_EQ(StartTimes("C"), std::vector<std::string>{"08:00:00"});

    clock.Advance(1);
    RunSeconds(2);
    EXPECT_EQ(LogCount("A"), 1u);
    EXPECT_EQ(LogCount("B"), 0u);
    EXPECT_EQ(StartTimes("C").size(), 3u);

    StoreTask("B", {{"Interval", "1S"}, {"Path", "C:\\B.exe"}});
    RunSeconds(1);
    EXPECT_EQ(StartTimes("B"), std::vector<std::string>{"08:00:03"});
    EXPECT_EQ(starter.starts.back().commandLine, "\"C:\\C.exe\"");
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
}  // namespace zamber::testing
