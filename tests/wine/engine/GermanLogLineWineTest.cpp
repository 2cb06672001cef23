// The log line as a German workstation gets it: wine runs this test with the
// German locale (de_DE.UTF-8), so the user's short date and long time are
// "13.12.2026 00:10:55" and the file is written in code page 1252. The pass
// runs on a clock held at chosen moments, with the real date formatting and
// the real file calls; the bytes of LogFile.txt are compared one by one.
#include <windows.h>

#include <gtest/gtest.h>

#include "WineTestHelpers.h"
#include "common/Dates.h"
#include "engine/Scheduler.h"
#include "store/TaskStore.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePower.h"
#include "fakes/FakeProgramStarter.h"
#include "fakes/FakeRegistry.h"
#include "platform/Clock_win32.h"
#include "platform/Files_win32.h"
#include "platform/ProfileFile_win32.h"

namespace zamber::winetest {
namespace {

// The real date formatting, at a moment the test chooses.
class HeldClock : public platform::Win32Clock {
public:
    dates::DateParts LocalNow() override { return now; }
    dates::DateParts now{};
};

class FolderFiles : public platform::Win32Files {
public:
    explicit FolderFiles(std::string folder) : folder_(std::move(folder)) {}
    std::string ProgramFolder() override { return folder_; }

private:
    std::string folder_;
};

void StoreTask(fakes::FakeRegistry& registry, const std::string& name, const std::string& path) {
    const std::string key = "Software\\Tavrel\\Orvik\\" + name;
    for (const auto& [value, text] : {std::pair<const char*, std::string>{"Enabled", "True"},
                                      {"Interval", "1S"},
                                      {"Taskoption", "0"},
                                      {"Path", path}}) {
        ASSERT_TRUE(registry.SetString(platform::RootKey::LocalMachine, key, value, text));
    }
}

TEST(GermanLogLine, DateTimeAndUmlautsAreWrittenAsOnAGermanWindows) {
    ASSERT_EQ(::GetUserDefaultLCID(), 0x0407u) << "run under LANG=de_DE.UTF-8 (German regional settings)";
    ASSERT_EQ(::GetACP(), 1252u);

    ScratchFolder dir("german");
    fakes::FakeRegistry registry;
    FolderFiles files(dir.Path());
    platform::Win32ProfileFile profile;
    HeldClock clock;
    fakes::FakeProgramStarter starter;
    fakes::FakePower power;
    fakes::FakeMessageSink messages;
    platform::Platform platform{registry, profile, files, clock, starter, power, messages};

    const std::string settings = "Software\\Tavrel\\Orvik\\Settings";
    ASSERT_TRUE(registry.SetString(platform::RootKey::LocalMachine, settings, "SchedulerEnable", "True"));
    ASSERT_TRUE(registry.SetString(platform::RootKey::LocalMachine, settings, "Programs",
                                   "Überweisung prüfen,Fehlt"));
    StoreTask(registry, "Überweisung prüfen", "C:\\Bank\\überweisung.exe");
    StoreTask(registry, "Fehlt", "C:\\Bank\\fehlt.exe");
    starter.FailWhenContains("fehlt.exe");

    clock.now = {2026, 12, 13, 0, 10, 55, 0};
    TaskStore store(registry, messages);
    Scheduler scheduler(store, Scheduler::Seams::Of(platform));
    scheduler.Schedule([] {});
    // The general date leaves out a time of midnight: the date alone.
    clock.now = {2026, 12, 14, 0, 0, 0, 0};
    scheduler.Schedule([] {});
    clock.now = {2026, 12, 14, 17, 18, 5, 0};
    scheduler.Schedule([] {});

    EXPECT_EQ(ReadBytes(dir / "LogFile.txt"),
              "[13.12.2026 00:10:55] ... Task: <\xDC" "berweisung pr\xFC" "fen> wurde ausgef\xFC" "hrt.\r\n"
              "[13.12.2026 00:10:55] ... konnte Task: <Fehlt> nicht starten.\r\n"
              "[14.12.2026] ... Task: <\xDC" "berweisung pr\xFC" "fen> wurde ausgef\xFC" "hrt.\r\n"
              "[14.12.2026] ... konnte Task: <Fehlt> nicht starten.\r\n"
              "[14.12.2026 17:18:05] ... Task: <\xDC" "berweisung pr\xFC" "fen> wurde ausgef\xFC" "hrt.\r\n"
              "[14.12.2026 17:18:05] ... konnte Task: <Fehlt> nicht starten.\r\n");
    ASSERT_EQ(starter.starts.size(), 6u);
    EXPECT_NE(starter.starts[0].commandLine.find("C:\\Bank\\überweisung.exe"), std::string::npos);
}

}  // namespace
}  // namespace zamber::winetest
