// Faults from outside, on wine's real files, registry and processes: the log
// file held or locked by another program, a log at its size limit, a task
// key that reg.exe deletes while a pass runs, a task whose path is a folder,
// a command line longer than Windows allows, a task name with a line break
// and a "Programs" value of 100,000 characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "WineTestHelpers.h"
#include "common/Text.h"
#include "engine/LogFile.h"
#include "engine/Scheduler.h"
#include "store/RegistryPath.h"
#include "store/TaskStore.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePower.h"
#include "fakes/RedirectedRegistry.h"
#include "platform/Clock_win32.h"
#include "platform/Files_win32.h"
#include "platform/ProfileFile_win32.h"
#include "platform/ProgramStarter_win32.h"
#include "platform/Registry_win32.h"
#include "platform/Win32Util.h"

namespace zamber::winetest {
namespace {

// The real file calls with the program folder moved to a scratch folder.
class FolderFiles : public platform::Win32Files {
public:
    explicit FolderFiles(std::string folder) : folder_(std::move(folder)) {}
    std::string ProgramFolder() override { return folder_; }

private:
    std::string folder_;
};

// The file opened as another program opens it; closed when the owner goes.
win32::UniqueFile OpenAsOther(const std::string& path, DWORD access, DWORD share) {
    return win32::UniqueFile(::CreateFileW(win32::Widen(path).c_str(), access, share, nullptr, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
}
constexpr DWORD kReaderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;  // a viewer or editor: no deleting
constexpr DWORD kOurViewerShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST(Win32FilesFaults, SizeAndRenameAsOtherProgramsHoldTheFiles) {
    ScratchFolder dir("files");
    FolderFiles files(dir.Path());
    const std::string a = dir / "a.txt";
    const std::string b = dir / "b.txt";
    EXPECT_EQ(files.FileSize(a), std::nullopt);
    EXPECT_EQ(files.FileSize(dir.Path()), std::nullopt);  // a folder has no size here
    ASSERT_TRUE(WriteBytes(a, "12345"));
    EXPECT_EQ(files.FileSize(a), 5u);

    ASSERT_TRUE(WriteBytes(b, "old"));
    EXPECT_TRUE(files.RenameFile(a, b));  // replaces b
    EXPECT_EQ(ReadBytes(b), "12345");
    EXPECT_FALSE(files.FileExists(a));
    EXPECT_FALSE(files.RenameFile(a, b));  // no source

    ASSERT_TRUE(WriteBytes(a, "new"));
    {
        const auto reader = OpenAsOther(a, GENERIC_READ, kReaderShare);
        ASSERT_TRUE(reader);
        EXPECT_FALSE(files.RenameFile(a, b));
        EXPECT_TRUE(files.AppendLine(a, "x"));  // appending still works
    }
    {
        const auto reader = OpenAsOther(b, GENERIC_READ, kReaderShare);
        ASSERT_TRUE(reader);
        EXPECT_FALSE(files.RenameFile(a, b));  // the file to replace is held
    }
    EXPECT_EQ(ReadBytes(a), "newx\r\n");
    {
        // The log viewer's own reading allows deleting, so it never stops a rename.
        const auto viewer = OpenAsOther(a, GENERIC_READ, kOurViewerShare);
        ASSERT_TRUE(viewer);
        EXPECT_TRUE(files.RenameFile(a, b));
    }
    EXPECT_EQ(ReadBytes(b), "newx\r\n");
    {
        const auto locker = OpenAsOther(b, GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_TRUE(locker);
        EXPECT_FALSE(files.AppendLine(b, "y"));
        EXPECT_EQ(files.FileSize(b), 6u);
    }
}

TEST(Win32LogFaults, TheLogRotatesOnceAHolderLetsGoAndLosesNoLine) {
    ScratchFolder dir("rotate");
    FolderFiles files(dir.Path());
    const std::string path = LogFile::FilePath(files);
    const std::string old = LogFile::OldFilePath(files);
    ASSERT_TRUE(WriteBytes(path, std::string(LogFile::kMaxBytes - 6, '#') + "\r\n"));
    ASSERT_TRUE(WriteBytes(old, "older\r\n"));
    LogFile log(files);
    LogFile::Rotation rotation = LogFile::Rotation::Done;
    log.WriteLog("eins", &rotation);  // now past the limit
    EXPECT_EQ(rotation, LogFile::Rotation::NotDue);
    EXPECT_EQ(ReadBytes(old), "older\r\n");
    {
        const auto editor = OpenAsOther(path, GENERIC_READ, kReaderShare);
        ASSERT_TRUE(editor);
        log.WriteLog("zwei", &rotation);  // the rename fails, the line goes in
        EXPECT_EQ(rotation, LogFile::Rotation::Blocked);
        EXPECT_EQ(ReadBytes(old), "older\r\n");
    }
    log.WriteLog("drei", &rotation);
    EXPECT_EQ(rotation, LogFile::Rotation::Done);
    const std::string before = ReadBytes(old).value_or("");
    EXPECT_EQ(before.size(), LogFile::kMaxBytes + 8);
    EXPECT_TRUE(before.ends_with("#\r\neins\r\nzwei\r\n"));
    EXPECT_EQ(ReadBytes(path), "drei\r\n");
}

// A .reg file line: "name"="value" with backslashes and quotes escaped.
std::string RegValue(const std::string& name, const std::string& value) {
    std::string escaped;
    for (char c : value) {
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
    }
    return "\"" + name + "\"=\"" + escaped + "\"\r\n";
}

class WineFaults : public ::testing::Test {
protected:
    void SetUp() override { SetEnv("ZAMBER_PROBE_MARKER", marker_); }
    void TearDown() override {
        SetEnv("ZAMBER_PROBE_MARKER", std::nullopt);
        RunAndWait("reg.exe delete \"HKCU\\" + scratchKey_ + "\" /f");
    }

    void Import(const std::string& body) {
        const std::string reg = dir_ / "tasks.reg";
        ASSERT_TRUE(WriteBytes(reg, Ansi("REGEDIT4\r\n\r\n" + body)));
        ASSERT_EQ(RunAndWait("reg.exe import \"" + reg + "\""), 0);
    }
    std::string Key(const std::string& rel) { return "[HKEY_CURRENT_USER\\" + scratchKey_ + "\\Orvik\\" + rel + "]\r\n"; }
    std::string RegKey(const std::string& rel) { return "HKCU\\" + scratchKey_ + "\\Orvik\\" + rel; }
    // A task that starts the probe every second with the given parameters.
    std::string ProbeTask(const std::string& name, const std::string& parameters) {
        return Key(name) + RegValue("Enabled", "True") + RegValue("Interval", "1S") +
               RegValue("Path", OwnFolder() + "\\engine_probe.exe") + RegValue("Parameters", parameters) + "\r\n";
    }

    // One pass just after the start of the next second; the milliseconds it took.
    long long PassInNextSecond(Scheduler& s, const std::function<void()>& events = [] {}) {
        SYSTEMTIME st{};
        ::GetLocalTime(&st);
        ::Sleep(1000 - st.wMilliseconds + 20);
        const auto begin = std::chrono::steady_clock::now();
        s.Schedule(events);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    }
    std::size_t ProbeLines() {
        const auto lines = text::Split(ReadBytes(marker_).value_or(""), '\n');
        return lines.size() - 1;
    }
    bool WaitForProbeLines(std::size_t n) {
        return WaitUntil([&] { return ProbeLines() >= n; }, 60000) && ProbeLines() == n;
    }
    // The log's lines without their time stamps: "] ... Task: <A> wurde ausgeführt."
    // The log's start lines after their stamps; the end lines of the runs
    // (", Dauer ...") are counted in endLines_.
    std::vector<std::string> LogRests() {
        std::vector<std::string> rests;
        endLines_ = 0;
        for (const std::string& line : text::Split(win32::FromAnsi(ReadBytes(dir_ / "LogFile.txt").value_or("")), '\n')) {
            if (line.empty()) continue;
            EXPECT_TRUE(line.starts_with("[") && line.ends_with("\r")) << line;
            std::string rest = line.substr(line.find(']'), line.size() - line.find(']') - 1);
            if (rest.find("> beendet, Code 0, Dauer 00:00:") != std::string::npos) {
                ++endLines_;
                continue;
            }
            rests.push_back(std::move(rest));
        }
        return rests;
    }
    // With the global switch off (nothing starts), passes until every run
    // started has ended (wine ends a process a little after it exits).
    void PassUntilAllRunsEnded(Scheduler& scheduler) {
        RegistryPath::WriteValue(registry_, kSettingsKeyPath, "SchedulerEnable", "False");
        for (int i = 0; i < 30 && scheduler.FollowsRuns(); ++i) PassInNextSecond(scheduler);
        ASSERT_FALSE(scheduler.FollowsRuns());
    }
    std::size_t endLines_ = 0;

    ScratchFolder dir_{"faults"};
    std::string marker_ = dir_ / "marker.txt";
    std::string scratchKey_ = "Software\\ZamberFaultsTest-" + std::to_string(::GetCurrentProcessId());
    platform::Win32Registry real_;
    fakes::RedirectedRegistry registry_{real_, platform::RootKey::CurrentUser, scratchKey_};
    FolderFiles files_{dir_.Path()};
    platform::Win32ProfileFile profile_;
    platform::Win32Clock clock_;
    platform::Win32ProgramStarter starter_;
    fakes::FakePower power_;
    fakes::FakeMessageSink messages_;
    platform::Platform platform_{registry_, profile_, files_, clock_, starter_, power_, messages_};
};

// Another program locks LogFile.txt exclusively: the tasks still start,
// their lines are lost and counted, and one message gives the count when a
// line can be written again.
TEST_F(WineFaults, ALockedLogCostsOnlyItsLines) {
    Import(Key("Settings") + RegValue("SchedulerEnable", "True") + RegValue("Programs", "A,B") + "\r\n" +
           ProbeTask("A", "a") + ProbeTask("B", "b"));
    TaskStore store(registry_, messages_);
    Scheduler scheduler(store, Scheduler::Seams::Of(platform_));
    std::size_t passes = 0;
    {
        const auto locker = OpenAsOther(dir_ / "LogFile.txt", GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_TRUE(locker);
        for (; passes < 3; ++passes) PassInNextSecond(scheduler);
        ASSERT_TRUE(WaitForProbeLines(6)) << ReadBytes(marker_).value_or("");
        EXPECT_TRUE(messages_.messages.empty());
    }
    EXPECT_EQ(ReadBytes(dir_ / "LogFile.txt"), "");
    PassInNextSecond(scheduler);
    ASSERT_TRUE(WaitForProbeLines(8));
    PassUntilAllRunsEnded(scheduler);
    EXPECT_EQ(LogRests(), (std::vector<std::string>{"] ... Task: <A> wurde ausgeführt.", "] ... Task: <B> wurde ausgeführt."}));
    // The six start lines are lost, and the end lines of the runs that ended
    // while the log was locked: every run of the eight has its end line or is counted.
    EXPECT_EQ(messages_.messages, std::vector<std::string>{std::to_string(6 + 8 - endLines_) +
                                                           " Zeilen konnten nicht in LogFile.txt geschrieben werden"});
}

// One pass over tasks that cannot start, a name with a line break, and a
// task whose key reg.exe deletes while the pass lets events run.
TEST_F(WineFaults, BadTasksAndAKeyDeletedDuringThePass) {
    Import(Key("Settings") + RegValue("SchedulerEnable", "True") + "\r\n" +  //
           Key("Ordner") + RegValue("Enabled", "True") + RegValue("Interval", "1S") + RegValue("Path", dir_.Path()) +
           "\r\n" + ProbeTask("Lang", std::string(40000, 'x')) + ProbeTask("Nachtlauf", "nacht") +
           ProbeTask("Weg", "weg") + ProbeTask("Bleibt", "bleibt"));
    // reg.exe and regedit can store a name with a line break in the list: no
    // task can have it, so it is skipped and said once (its key is not looked for).
    ASSERT_TRUE(real_.SetString(platform::RootKey::CurrentUser, scratchKey_ + "\\Orvik\\Settings", "Programs",
                                "Ordner,Lang,Nacht\nlauf,Weg,Bleibt"));
    TaskStore store(registry_, messages_);
    Scheduler scheduler(store, Scheduler::Seams::Of(platform_));
    bool deleted = false;
    PassInNextSecond(scheduler, [&] {
        if (!deleted) deleted = RunAndWait("reg.exe delete \"" + RegKey("Weg") + "\" /f") == 0;
    });
    ASSERT_TRUE(deleted);
    ASSERT_TRUE(WaitForProbeLines(1)) << ReadBytes(marker_).value_or("");
    EXPECT_EQ(LogRests(), (std::vector<std::string>{"] ... konnte Task: <Ordner> nicht starten.",
                                                    "] ... konnte Task: <Lang> nicht starten.",
                                                    "] ... Task: <Bleibt> wurde ausgeführt."}));
    const std::string probe = text::FoldCase(ReadBytes(marker_).value_or(""));
    EXPECT_EQ(probe.find("[NACHT]"), std::string::npos) << probe;
    EXPECT_NE(probe.find("[BLEIBT]"), std::string::npos) << probe;
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_NE(messages_.messages[0].find("<Nacht\nlauf>"), std::string::npos) << messages_.messages[0];
    EXPECT_NE(messages_.messages[0].find("kein Task kann so hei\xc3\x9f" "en"), std::string::npos) << messages_.messages[0];

    // The key comes back whole: it is read again and the task runs.
    Import(ProbeTask("Weg", "weg"));
    for (int pass = 0; pass < 3 && text::FoldCase(ReadBytes(marker_).value_or("")).find("[WEG]") == std::string::npos;
         ++pass) {
        PassInNextSecond(scheduler);
        ::Sleep(1500);  // the probe writes its line once it runs
    }
    const auto rests = LogRests();
    EXPECT_NE(std::find(rests.begin() + 3, rests.end(), "] ... Task: <Weg> wurde ausgeführt."), rests.end());
    EXPECT_NE(text::FoldCase(ReadBytes(marker_).value_or("")).find("[WEG]"), std::string::npos);
    EXPECT_EQ(messages_.messages.size(), 1u) << "the skipped name is said once";
}

// Windows takes at most 32,767 characters of command line with the
// terminator; under wine a longer line would start the program.
TEST_F(WineFaults, TheStarterRefusesCommandLinesLongerThanWindowsAllows) {
    const std::string probe = "\"" + OwnFolder() + "\\engine_probe.exe\" ";
    const std::size_t fits = 32766 - probe.size();
    EXPECT_NE(starter_.Start({probe + std::string(fits, 'y'), 0}).processId, 0u);
    ASSERT_TRUE(WaitForProbeLines(1));
    EXPECT_EQ(starter_.Start({probe + std::string(fits + 1, 'n'), 0}).processId, 0u);
    EXPECT_EQ(starter_.Start({probe + std::string(100000, 'n'), 0}).processId, 0u);
    ::Sleep(3000);
    EXPECT_EQ(ProbeLines(), 1u);
}

// A "Programs" value of 100,000 characters stored by reg.exe: thousands of
// names without keys (and one of 20,000 characters) around two real tasks.
TEST_F(WineFaults, AListOfOneHundredThousandCharacters) {
    std::string list = "Erste,";
    list += std::string(20000, 'N');
    for (int i = 0; list.size() + 13 + 7 + 2 <= 100000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, ",Aufgabe%05d", i);
        list += name;
    }
    list += "," + std::string(100000 - 7 - list.size() - 1, 'x') + ",Letzte";
    ASSERT_EQ(list.size(), 100000u);
    Import(Key("Settings") + RegValue("SchedulerEnable", "True") + RegValue("Programs", list) + "\r\n" +
           ProbeTask("Erste", "erste") + ProbeTask("Letzte", "letzte"));
    ASSERT_EQ(real_.QueryString(platform::RootKey::CurrentUser, scratchKey_ + "\\Orvik\\Settings", "Programs"), list);

    const auto t0 = std::chrono::steady_clock::now();
    TaskStore store(registry_, messages_);
    Scheduler scheduler(store, Scheduler::Seams::Of(platform_));
    const auto loadMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    const long long first = PassInNextSecond(scheduler);
    const long long second = PassInNextSecond(scheduler);
    std::printf("figures: %zu tasks loaded in %lld ms; passes over them %lld and %lld ms\n", store.Count(),
                static_cast<long long>(loadMs), first, second);
    ASSERT_TRUE(WaitForProbeLines(4));
    EXPECT_EQ(LogRests(), (std::vector<std::string>{"] ... Task: <Erste> wurde ausgeführt.", "] ... Task: <Letzte> wurde ausgeführt.",
                                                    "] ... Task: <Erste> wurde ausgeführt.", "] ... Task: <Letzte> wurde ausgeführt."}));
    // The names without a key are said once, not at every pass: ten by name and one count of the rest.
    const std::size_t said = messages_.messages.size();
    EXPECT_EQ(said, 11u);
    PassInNextSecond(scheduler);
    EXPECT_EQ(messages_.messages.size(), said);
    std::string all;
    for (const std::string& m : messages_.messages) all += m + "\n";
    EXPECT_NE(all.find("es gibt keinen Schl\xc3\xbc" "ssel dieses Namens"), std::string::npos) << all;
    EXPECT_EQ(all.find("<Erste>"), std::string::npos) << all;
}

}  // namespace
}  // namespace zamber::winetest
