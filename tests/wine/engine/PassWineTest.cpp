// The log file on the real file system, and whole passes over tasks that
// wine's reg.exe stored, on the real registry, clock, files and processes.
#include <gtest/gtest.h>

#include "WineTestHelpers.h"
#include "common/Errors.h"
#include "common/Text.h"
#include "engine/LogFile.h"
#include "engine/Scheduler.h"
#include "store/TaskStore.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePower.h"
#include "fakes/FakeProgramStarter.h"
#include "fakes/RedirectedRegistry.h"
#include "platform/Clock_win32.h"
#include "platform/Files_win32.h"
#include "platform/ProfileFile_win32.h"
#include "platform/ProgramStarter_win32.h"
#include "platform/RegistryWatch_win32.h"
#include "platform/Registry_win32.h"
#include "platform/Win32Util.h"
#include "store/OptionsFile.h"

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

TEST(Win32LogFile, WritesAnsiLinesAndHoldsTheFileOnlyWhileWriting) {
    ScratchFolder dir("log");
    FolderFiles files(dir.Path());
    LogFile log(files);
    const std::string path = dir / "LogFile.txt";
    ASSERT_EQ(LogFile::FilePath(files), path);
    log.WriteLog("[14.12.2026 08:00:00] ... Task: <Übung> wurde ausgeführt.");
    log.WriteLog("zwei");
    EXPECT_EQ(ReadBytes(path), Ansi("[14.12.2026 08:00:00] ... Task: <Übung> wurde ausgeführt.\r\nzwei\r\n"));

    // Nothing of ours holds the file between lines: it opens exclusively.
    {
        win32::UniqueFile exclusive(::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_NE(exclusive.get(), INVALID_HANDLE_VALUE);
        // While another program holds it so, a line cannot be written: that raises.
        EXPECT_THROW(log.WriteLog("drei"), ZamberError);
    }
    // The log viewer deletes the file; the next line starts a new one.
    EXPECT_TRUE(files.RemoveFile(path));
    log.WriteLog("vier");
    EXPECT_EQ(ReadBytes(path), "vier\r\n");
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

class WinePass : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeFolder(dir_ / "My Dir"));
        ASSERT_TRUE(WriteBytes(dir_ / "My Dir\\job.bat", "@echo off\r\necho %2>> %1\r\n"));
    }
    void TearDown() override {
        RunAndWait("reg.exe delete \"HKCU\\" + scratchKey_ + "\" /f");
        EXPECT_FALSE(real_.KeyExists(platform::RootKey::CurrentUser, scratchKey_));
    }

    // Stores the tasks with wine's reg.exe, not with our code.
    void Import(const std::string& body) {
        const std::string reg = dir_ / "tasks.reg";
        ASSERT_TRUE(WriteBytes(reg, Ansi("REGEDIT4\r\n\r\n" + body)));
        ASSERT_EQ(RunAndWait("reg.exe import \"" + reg + "\""), 0);
    }
    std::string Key(const std::string& rel) { return "[HKEY_CURRENT_USER\\" + scratchKey_ + "\\Orvik\\" + rel + "]\r\n"; }

    static long long SecondNow() {
        SYSTEMTIME st{};
        ::GetLocalTime(&st);
        return ((st.wDay * 24LL + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond;
    }
    // Passes just after the start of each second, for the given number of
    // seconds; the seconds the passes fell in.
    std::vector<long long> RunPasses(Scheduler& s, int seconds) {
        std::vector<long long> at;
        for (int i = 0; i < seconds; ++i) {
            SYSTEMTIME st{};
            ::GetLocalTime(&st);
            ::Sleep(1000 - st.wMilliseconds + 20);
            at.push_back(SecondNow());
            s.Schedule([] {});
        }
        return at;
    }
    // How often a task with this first run time and interval starts in these
    // passes (a busy machine may let a second go by without a pass).
    static std::size_t Starts(const std::vector<long long>& passes, long long first, long long interval) {
        std::size_t n = 0;
        for (long long t : passes) {
            if (t >= first) {
                ++n;
                first = t + interval;
            }
        }
        return n;
    }
    std::vector<std::string> LogLines() {
        const std::string all = win32::FromAnsi(ReadBytes(dir_ / "LogFile.txt").value_or(""));
        auto lines = text::Split(all, '\n');
        if (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }

    ScratchFolder dir_{"pass"};
    std::string scratchKey_ = "Software\\ZamberEngineTest-" + std::to_string(::GetCurrentProcessId());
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

TEST_F(WinePass, TasksStoredByRegExeAreCarriedOutAndLogged) {
    const std::string marker = dir_ / "marker.txt";
    Import(Key("Settings") + RegValue("SchedulerEnable", "True") +
           RegValue("Programs", "Batch Job,Fehlt,Neustart,batch job") + "\r\n" +  //
           Key("Batch Job") + RegValue("Enabled", "True") + RegValue("Interval", "2S") +
           RegValue("Path", dir_ / "My Dir\\job.bat") + RegValue("Parameters", "\"" + marker + "\" tick") + "\r\n" +
           Key("Fehlt") + RegValue("Enabled", "True") + RegValue("Interval", "1S") +
           RegValue("Path", dir_ / "My Dir\\fehlt.exe") + "\r\n" +  //
           Key("Neustart") + RegValue("Enabled", "True") + RegValue("Taskoption", "1") + RegValue("Interval", "3S"));
    OptionsFile::WriteOption(files_, profile_, OptionsFile::Option::ShowTask, "False");

    TaskStore store(registry_, messages_);
    Scheduler scheduler(store, Scheduler::Seams::Of(platform_));
    EXPECT_EQ(store.TaskListText(), "Batch Job,Fehlt,Neustart");
    // The scheduler's own moment of creation (a loaded machine may take a
    // second or more to create it): the batch job's first run time.
    const std::optional<dates::Date> firstRun = scheduler.NextRunTime("Batch Job");
    ASSERT_TRUE(firstRun.has_value());
    const dates::DateParts c = dates::ToParts(*firstRun);
    const long long created = ((c.day * 24LL + c.hour) * 60 + c.minute) * 60 + c.second;
    EXPECT_EQ(dates::ToSerialSeconds(*scheduler.NextRunTime("Neustart")), dates::ToSerialSeconds(*firstRun) + 3);
    const std::vector<long long> passes = RunPasses(scheduler, 5);
    const std::size_t expectedBatch = Starts(passes, created, 2);  // 3 when no second is skipped
    const std::size_t expectedReboot = Starts(passes, created + 3, 3);

    // The batch file ran at the first pass and every two seconds after it.
    std::string expectedMarker;
    for (std::size_t i = 0; i < expectedBatch; ++i) expectedMarker += "tick\r\n";
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(marker).value_or("").size() >= expectedMarker.size(); }, 30000))
        << ReadBytes(marker).value_or("(no marker)");
    EXPECT_EQ(ReadBytes(marker), expectedMarker);

    std::size_t batch = 0, missing = 0, reboot = 0;
    for (const auto& line : LogLines()) {
        ASSERT_TRUE(line.starts_with("[") && line.ends_with("\r")) << line;
        const std::string rest = line.substr(line.find(']'));
        if (rest == "] ... Task: <Batch Job> wurde ausgeführt.\r") {
            ++batch;
        } else if (rest == "] ... konnte Task: <Fehlt> nicht starten.\r") {
            ++missing;
        } else if (rest == "] ... Task: <Neustart> wurde ausgeführt.\r") {
            ++reboot;
        } else if (rest.starts_with("] ... Task: <Batch Job> beendet, Code 0, Dauer 00:00:")) {
            // The end of a batch run: the program is followed to its end.
        } else {
            ADD_FAILURE() << line;
        }
        // The timestamp is the user's date and time, as the clock formats it.
        EXPECT_GE(line.find(']'), 9u) << line;
    }
    EXPECT_EQ(batch, expectedBatch);
    EXPECT_EQ(missing, passes.size());
    EXPECT_EQ(reboot, expectedReboot);  // three seconds after the start, never at once
    EXPECT_GE(expectedReboot, 1u);       // two when the passes began a second late
    EXPECT_EQ(power_.endings, std::vector<std::string>(expectedReboot, "restart after 60 s"));
    // The notice before the reboot is not in this folder: the real starter
    // fails, and that is said once, however often the reboot came.
    EXPECT_EQ(messages_.messages,
              std::vector<std::string>{"Der Hinweis vor dem Neustart (Task <Neustart>) wurde nicht gezeigt: „" +
                                       dir_ / "zambernotice.exe" +
                                       "“ fehlt. Windows warnt die Benutzer mit seiner eigenen Meldung; abbrechen "
                                       "lässt sich mit „shutdown /a“."});
}

TEST_F(WinePass, SavedTasksAreReadBackByRegExeAndByANewStore) {
    TaskSettings f;
    f.enabled = true;
    f.interval = "5M";
    f.path = "C:\\Program Files\\Tool\\run.exe";
    f.parameters = "-x";
    f.fixedStartTime = 0.5;
    {
        TaskStore editor(registry_, messages_);
        editor.SaveTask("Bericht", f);
        editor.SaveTask(" bericht ", f);
        editor.SaveTask("Zweiter", f);
        editor.SetGlobalSwitch(true);
    }
    const std::string out = dir_ / "export.reg";
    ASSERT_EQ(RunAndWait("reg.exe export \"HKCU\\" + scratchKey_ + "\\Orvik\" \"" + out + "\" /y"), 0);
    // reg.exe writes its export in UTF-16.
    const std::string raw = ReadBytes(out).value_or("");
    const std::string exported = win32::Narrow(std::wstring_view(reinterpret_cast<const wchar_t*>(raw.data()),
                                                                 raw.size() / sizeof(wchar_t)));
    EXPECT_NE(exported.find("\"Programs\"=\"Bericht,Zweiter\""), std::string::npos) << exported;
    EXPECT_NE(exported.find("\"StartTime2\"=\"12:00:00\""), std::string::npos) << exported;
    EXPECT_NE(exported.find("\"Path\"=\"C:\\\\Program Files\\\\Tool\\\\run.exe\""), std::string::npos) << exported;

    TaskStore service(registry_, messages_);
    EXPECT_EQ(service.Names(), (std::vector<std::string>{"Bericht", "Zweiter"}));
    TaskSettings back;
    service.LoadTask("BERICHT", back);
    EXPECT_EQ(back.path, f.path);
    EXPECT_EQ(back.parameters, "-x");
    EXPECT_EQ(dates::SecondsOfDay(back.fixedStartTime), 43200);
    EXPECT_TRUE(service.GlobalSwitch());
}

// As the service runs: the store watched by the registry's change
// notification, one pass a second (on a fake clock, the starts recorded). An
// idle pass reads neither the registry nor Options.ini; what reg.exe and
// another program's INI write change is acted on at the next pass.
TEST_F(WinePass, WatchedPassesReadNothingIdleAndActOnRegExeAtTheNextPass) {
    Import(Key("Settings") + RegValue("SchedulerEnable", "True") + RegValue("Programs", "Job,Idle") + "\r\n" +
           Key("Job") + RegValue("Enabled", "False") + RegValue("Interval", "1S") + RegValue("Path", "C:\\job.exe") +
           "\r\n" + Key("Idle") + RegValue("Enabled", "True") + RegValue("Interval", "1H") +
           RegValue("StartupDelay", "1H") + RegValue("Path", "C:\\idle.exe"));
    OptionsFile::WriteOption(files_, profile_, OptionsFile::Option::ShowTask, "False");
    struct CountingProfile : platform::Win32ProfileFile {
        std::string ReadKey(std::string_view file, std::string_view section, std::string_view key,
                            std::size_t maxChars) override {
            ++reads;
            return Win32ProfileFile::ReadKey(file, section, key, maxChars);
        }
        long reads = 0;
    } profile;
    fakes::FakeClock clock;
    fakes::FakeProgramStarter starter;
    platform::Platform platform{registry_, profile, files_, clock, starter, power_, messages_};
    platform::Win32RegistryWatch realWatch;
    fakes::RedirectedRegistryWatch watch(realWatch, registry_);
    TaskStore store(registry_, messages_, &watch);
    Scheduler service(store, Scheduler::Seams::Of(platform));
    auto pass = [&] {
        clock.Advance(1);
        service.Schedule([] {});
    };
    for (int i = 0; i <= OptionsFile::HeldOption::kSettleSeconds; ++i) pass();
    const long reads = registry_.reads;
    const long options = profile.reads;
    for (int i = 0; i < 5; ++i) pass();
    EXPECT_EQ(registry_.reads, reads);
    EXPECT_EQ(profile.reads, options);
    EXPECT_TRUE(starter.starts.empty());

    ASSERT_EQ(RunAndWait("reg.exe add \"HKCU\\" + scratchKey_ + "\\Orvik\\Job\" /v Enabled /d True /f"), 0);
    pass();
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].windowStyle, 0);

    // The settings dialog of the other program shows started programs.
    platform::Win32ProfileFile other;
    ASSERT_TRUE(other.WriteKey(OptionsFile::OptionsFilePath(files_), "Section3", "ShowTask", "True"));
    pass();
    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(starter.starts[1].windowStyle, 1);

    // The editor removes the task: its key is gone, it reads as not enabled.
    ASSERT_EQ(RunAndWait("reg.exe delete \"HKCU\\" + scratchKey_ + "\\Orvik\\Job\" /f"), 0);
    pass();
    pass();
    EXPECT_EQ(starter.starts.size(), 2u);
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
}  // namespace zamber::winetest
