// Whole days of scheduling passes on a fake clock.
#include "EngineFixture.h"

namespace zamber::testing {
namespace {

using Times = std::vector<std::string>;

constexpr const char* kDays[] = {"Monday", "Thuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

class Schedule : public EngineFixture {
protected:
    // Times of day from the first, every `step` seconds, `count` times.
    static Times Every(int h, int m, int s, int step, int count) {
        Times t;
        for (int i = 0; i < count; ++i) {
            const int secs = (h * 3600 + m * 60 + s + i * step) % 86400;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
            t.emplace_back(buf);
        }
        return t;
    }
    void One(const std::string& name, Values values) {
        StoreTask(name, std::move(values));
        SetPrograms(name);
        Create();
    }
};

TEST_F(Schedule, IntervalOfNSecondsStartsEveryNSeconds) {
    for (int n : {1, 2, 5, 7, 60}) {
        files = fakes::FakeFiles();
        clock.Set(2026, 12, 14, 8, 0, 0, 250);
        One("Job", {{"Interval", std::to_string(n) + "S"}, {"Path", "C:\\job.exe"}});
        RunSeconds(180);
        EXPECT_EQ(StartTimes("Job"), Every(8, 0, 0, n, (180 + n - 1) / n)) << n;
    }
}

TEST_F(Schedule, HourlyTaskDoesNotDriftOverADay) {
    clock.Set(2026, 12, 14, 0, 0, 0, 900);  // ticks late in their second
    One("Hourly", {{"Interval", "1H"}, {"Path", "C:\\h.exe"}});
    RunSeconds(86400);
    EXPECT_EQ(StartTimes("Hourly"), Every(0, 0, 0, 3600, 24));
}

TEST_F(Schedule, MissedRunsAreNotMadeUpAndTheIntervalCountsFromThePass) {
    One("Job", {{"Interval", "10S"}, {"Path", "C:\\job.exe"}});
    Pass();                 // 08:00:00
    clock.Advance(35);      // the service was busy: 08:00:35
    RunSeconds(31);
    EXPECT_EQ(StartTimes("Job"), (Times{"08:00:00", "08:00:35", "08:00:45", "08:00:55", "08:01:05"}));
}

TEST_F(Schedule, StartDelayPostponesTheFirstRun) {
    One("Job", {{"Interval", "1M"}, {"StartupDelay", "90S"}, {"Path", "C:\\job.exe"}});
    RunSeconds(240);
    EXPECT_EQ(StartTimes("Job"), (Times{"08:01:30", "08:02:30", "08:03:30"}));
}

TEST_F(Schedule, InvalidIntervalStartsOncePerSecondEvenWithSeveralPassesInIt) {
    One("Job", {{"Interval", "zz"}, {"Path", "C:\\job.exe"}});
    for (int i = 0; i < 5; ++i) {
        Pass();
        clock.Advance(0, 300);
        Pass();
        clock.Advance(0, 700);
    }
    EXPECT_EQ(StartTimes("Job"), Every(8, 0, 0, 1, 5));
}

TEST_F(Schedule, DayFlagsPickTheDaysOfAWeek) {
    // Monday 14.12.2026 to Sunday 20.12.2026, passes every 10 minutes.
    clock.Set(2026, 12, 14, 0, 0, 0);
    StoreTask("MoWe", {{"Interval", "6H"}, {"Path", "C:\\a.exe"}, {"EnhancedOptions", "True"},
                       {"Monday", "True"}, {"Wednesday", "True"}});
    StoreTask("Sunday", {{"Interval", "12H"}, {"Path", "C:\\b.exe"}, {"EnhancedOptions", "True"}, {"Sunday", "1"}});
    StoreTask("NoDay", {{"Interval", "1S"}, {"Path", "C:\\c.exe"}, {"EnhancedOptions", "True"}});
    StoreTask("Plain", {{"Interval", "1D"}, {"Path", "C:\\d.exe"}, {"Sunday", "True"}});  // flags unused without EnhancedOptions
    SetPrograms("MoWe,Sunday,NoDay,Plain");
    Create();
    RunSeconds(7 * 86400, 600);
    EXPECT_EQ(StartStamps("MoWe"), (Times{"14.12.2026", "14.12.2026 06:00:00", "14.12.2026 12:00:00",
                                          "14.12.2026 18:00:00", "16.12.2026", "16.12.2026 06:00:00",
                                          "16.12.2026 12:00:00", "16.12.2026 18:00:00"}));
    EXPECT_EQ(StartStamps("Sunday"), (Times{"20.12.2026", "20.12.2026 12:00:00"}));
    EXPECT_EQ(LogCount("NoDay"), 0u);
    EXPECT_EQ(StartStamps("Plain").size(), 7u);
}

TEST_F(Schedule, TimeWindowIncludesBothEndsAndMaySpanMidnight) {
    struct Case {
        const char* start;
        const char* stop;
        Times inside;   // passes at these times start the task
        Times outside;  // and these do not
    };
    const Case cases[] = {
        {"09:00:00", "17:00:00", {"09:00:00", "12:00:00", "17:00:00"}, {"08:59:59", "17:00:01", "23:00:00", "00:00:00"}},
        {"22:00:00", "02:00:00", {"22:00:00", "23:59:59", "00:00:00", "02:00:00"}, {"21:59:59", "02:00:01", "12:00:00"}},
        {"00:00:00", "23:59:59", {"00:00:00", "12:00:00", "23:59:59"}, {}},
        {"12:00:00", "12:00:00", {"12:00:00"}, {"11:59:59", "12:00:01"}},
    };
    for (const auto& c : cases) {
        auto check = [&](const std::string& at, bool expected) {
            files = fakes::FakeFiles();
            clock.Set(2026, 12, 14, std::stoi(at.substr(0, 2)), std::stoi(at.substr(3, 2)), std::stoi(at.substr(6, 2)));
            Values v{{"Interval", "1S"}, {"Path", "C:\\w.exe"}, {"EnhancedOptions", "True"},
                     {"TimeLimitation", "True"}, {"StartTime", c.start}, {"StopTime", c.stop}};
            for (const char* day : kDays) v[day] = "True";  // the window alone decides
            One("Win", v);
            Pass();
            EXPECT_EQ(LogCount("Win"), expected ? 1u : 0u) << c.start << "-" << c.stop << " at " << at;
        };
        for (const auto& t : c.inside) check(t, true);
        for (const auto& t : c.outside) check(t, false);
    }
}

TEST_F(Schedule, WindowAcrossMidnightRunsAWholeNight) {
    clock.Set(2026, 12, 14, 12, 0, 0);
    One("Night", {{"Interval", "1H"}, {"Path", "C:\\n.exe"}, {"EnhancedOptions", "True"}, {"Monday", "True"},
                  {"Tuesday", "False"}, {"Thuesday", "True"}, {"TimeLimitation", "True"}, {"StartTime", "22:30:00"},
                  {"StopTime", "01:30:00"}});
    RunSeconds(86400, 60);
    EXPECT_EQ(StartStamps("Night"), (Times{"14.12.2026 22:30:00", "14.12.2026 23:30:00", "15.12.2026 00:30:00",
                                           "15.12.2026 01:30:00"}));
}

TEST_F(Schedule, AWindowAcrossMidnightBelongsToTheDayItStarts) {
    // Monday only, 22:00 to 02:00: Monday 22:00 to Tuesday 02:00, not Monday 00:00 to 02:00.
    clock.Set(2026, 12, 13, 12, 0, 0);  // Sunday noon
    One("Night", {{"Interval", "1H"}, {"Path", "C:\\n.exe"}, {"EnhancedOptions", "True"}, {"Monday", "True"},
                  {"TimeLimitation", "True"}, {"StartTime", "22:00:00"}, {"StopTime", "02:00:00"}});
    RunSeconds(8 * 86400 + 43200, 60);  // to Monday 21.12 midnight
    EXPECT_EQ(StartStamps("Night"),
              (Times{"14.12.2026 22:00:00", "14.12.2026 23:00:00", "15.12.2026", "15.12.2026 01:00:00",
                     "15.12.2026 02:00:00", "21.12.2026 22:00:00", "21.12.2026 23:00:00"}));
}

TEST_F(Schedule, WindowWinsOverStartTimeAndDayFlagsApplyToIt) {
    // Both on: the window applies with the interval, the fixed start time is not looked at.
    clock.Set(2026, 12, 14, 9, 59, 0);
    One("Both", {{"Interval", "30S"}, {"Path", "C:\\b.exe"}, {"EnhancedOptions", "True"}, {"Monday", "True"},
                 {"TimeLimitation", "True"}, {"StartTime", "10:00:00"}, {"StopTime", "10:01:00"},
                 {"StartTimeTrigger", "True"}, {"StartTime2", "09:59:30"}});
    RunSeconds(180);
    EXPECT_EQ(StartTimes("Both"), (Times{"10:00:00", "10:00:30", "10:01:00"}));
}

class StartTimeRule : public Schedule {
protected:
    void SetUp() override {
        Schedule::SetUp();
        clock.Set(2026, 12, 14, 10, 0, 0);
        allDays_ = {{"Path", "C:\\fixed.exe"}, {"EnhancedOptions", "True"}, {"StartTimeTrigger", "True"},
                    {"StartTime2", "10:30:00"}, {"Interval", "1S"}};
        for (const char* d : {"Monday", "Thuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}) {
            allDays_[d] = "True";
        }
    }
    Values allDays_;
};

TEST_F(StartTimeRule, FiresOnceAtTheSecondAndIgnoresTheRunTime) {
    One("Fixed", allDays_);
    RunSeconds(3600);
    EXPECT_EQ(StartTimes("Fixed"), Times{"10:30:00"});
    EXPECT_EQ(dates::ToSerialSeconds(*scheduler->NextRunTime("Fixed")),
              dates::ToSerialSeconds(dates::FromParts(2026, 12, 14, 10, 0, 0)));
}

TEST_F(StartTimeRule, LateSkippedAndDoubledTicks) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> ticks;  // seconds after 10:29:55 and milliseconds
        Times fired;
    };
    const Case cases[] = {
        {"on time", {{0, 0}, {4, 0}, {5, 0}, {6, 0}}, {"10:30:00"}},
        {"late tick", {{0, 0}, {4, 0}, {7, 0}, {8, 0}}, {"10:30:02"}},
        {"several skipped", {{0, 0}, {45, 0}, {46, 0}}, {"10:30:40"}},
        {"skipped for the whole grace", {{0, 0}, {60, 0}, {61, 0}}, {"10:30:55"}},
        {"skipped for longer than the grace", {{0, 0}, {60, 1}, {61, 0}}, {}},
        {"two passes in the second", {{4, 0}, {5, 100}, {5, 900}, {6, 0}}, {"10:30:00"}},
        {"first pass after the moment", {{6, 0}, {7, 0}}, {"10:30:01"}},
    };
    for (const auto& c : cases) {
        files = fakes::FakeFiles();
        clock.Set(2026, 12, 14, 10, 29, 55, 0);
        One("Fixed", allDays_);
        std::pair<int, int> at{0, 0};
        for (const auto& [sec, ms] : c.ticks) {
            clock.Advance(sec - at.first, ms - at.second);  // time passes while the service runs
            at = {sec, ms};
            Pass();
        }
        EXPECT_EQ(StartTimes("Fixed"), c.fired) << c.what;
    }
}

TEST_F(StartTimeRule, MidnightFiresAcrossTheDayBoundaryOncePerDay) {
    allDays_["StartTime2"] = "00:00:00";
    clock.Set(2026, 12, 14, 23, 59, 58);
    One("Midnight", allDays_);
    Pass();
    clock.Set(2026, 12, 15, 0, 0, 2);  // the tick at midnight itself is skipped
    Pass();
    clock.Set(2026, 12, 15, 0, 0, 3);
    Pass();
    RunSeconds(86400 + 10, 7);
    EXPECT_EQ(StartStamps("Midnight"), (Times{"15.12.2026 00:00:02", "16.12.2026 00:00:04"}));
}

TEST_F(StartTimeRule, CreatedAfterTheTimeWaitsForTheNextDay) {
    clock.Set(2026, 12, 14, 11, 0, 0);
    One("Fixed", allDays_);
    RunSeconds(86400, 13);
    EXPECT_EQ(StartStamps("Fixed"), Times{"15.12.2026 10:30:04"});  // the first pass from 10:30 on
}

TEST_F(StartTimeRule, AMomentPassedWhileDisabledIsNotMadeUp) {
    One("Fixed", allDays_);
    RunSeconds(60);
    SetValue("Fixed", "Enabled", "False");
    clock.Set(2026, 12, 14, 10, 29, 0);
    RunSeconds(120);
    SetValue("Fixed", "Enabled", "True");
    RunSeconds(60);
    EXPECT_EQ(LogCount("Fixed"), 0u);
}

TEST_F(StartTimeRule, DayFlagsDecideAndTheClockGoingBackDoesNotRepeatTheDay) {
    allDays_["Monday"] = "False";  // 14.12.2026 is a Monday
    One("Fixed", allDays_);
    RunSeconds(86400 * 2, 5);
    EXPECT_EQ(StartStamps("Fixed"), Times{"15.12.2026 10:30:00"});
    // Set back by hand to before the time on a day it has fired.
    clock.Set(2026, 12, 16, 10, 29, 0);
    RunSeconds(120);
    clock.Set(2026, 12, 16, 10, 20, 0);
    RunSeconds(1200);
    EXPECT_EQ(StartStamps("Fixed"), (Times{"15.12.2026 10:30:00", "16.12.2026 10:30:00"}));
}

TEST_F(StartTimeRule, ClockSetBackBeforeAnUnfiredMomentStillFiresIt) {
    clock.Set(2026, 12, 14, 10, 40, 0);
    One("Fixed", allDays_);
    RunSeconds(60);
    clock.Set(2026, 12, 14, 10, 25, 0);  // back by hand: today's 10:30 has not run yet
    RunSeconds(600);
    EXPECT_EQ(StartTimes("Fixed"), Times{"10:30:00"});
}

TEST_F(Schedule, TaskKinds) {
    StoreTask("Normal", {{"Interval", "1M"}, {"Path", "C:\\n.exe"}, {"Parameters", "-x"}});
    StoreTask("Reboot", {{"Interval", "1M"}, {"Taskoption", "1"}});
    StoreTask("Shutdown", {{"Interval", "1M"}, {"Taskoption", "2"}});
    StoreTask("Unknown", {{"Interval", "1M"}, {"Path", "C:\\u.exe"}, {"Taskoption", "5"}});
    SetPrograms("Normal,Reboot,Shutdown,Unknown");
    Create();
    RunSeconds(120);
    EXPECT_EQ(StartTimes("Normal"), (Times{"08:00:00", "08:01:00"}));
    // Reboot and shutdown wait one interval after the start of the service.
    EXPECT_EQ(StartTimes("Reboot"), Times{"08:01:00"});
    EXPECT_EQ(StartTimes("Shutdown"), Times{"08:01:00"});
    // Someone is logged on and nothing is set: warned for 60 seconds.
    EXPECT_EQ(power.endings, (std::vector<std::string>{"restart after 60 s", "power off after 60 s"}));
    EXPECT_EQ(power.calls.front(), "EnableShutdownPrivilege");
    EXPECT_EQ(power.requests[0].message, "Zamber: Windows wird in 60 Sekunden neu gestartet (Task <Reboot>)");
    EXPECT_EQ(power.requests[1].message, "Zamber: Windows wird in 60 Sekunden heruntergefahren (Task <Shutdown>)");
    // An unknown kind is due as usual and logs the failure each time.
    EXPECT_EQ(LogCount("Unknown"), 2u);
    EXPECT_EQ(StartTimes("Unknown"), Times{});
    // The program twice; each ending with our notice in the user's session.
    ASSERT_EQ(starter.starts.size(), 4u);
    EXPECT_EQ(starter.starts[0].commandLine, "\"C:\\n.exe\" -x");
    EXPECT_EQ(starter.starts[1].commandLine, "\"C:\\n.exe\" -x");
    EXPECT_EQ(starter.starts[2].commandLine, "\"C:\\Zamber\\zambernotice.exe\" reboot 60 \"Reboot\"");
    EXPECT_EQ(starter.starts[3].commandLine, "\"C:\\Zamber\\zambernotice.exe\" shutdown 60 \"Shutdown\"");
    EXPECT_TRUE(LogText().find("] ... konnte Task: <Unknown> nicht starten.\r\n") != std::string::npos);
}

TEST_F(Schedule, RebootWithoutIntervalRunsOnlyAtItsStartTime) {
    StoreTask("RebootNoInterval", {{"Taskoption", "1"}});
    StoreTask("ShutdownBadInterval", {{"Taskoption", "2"}, {"Interval", "0S"}});
    StoreTask("RebootAtNight", {{"Taskoption", "1"}, {"EnhancedOptions", "True"}, {"Tuesday", "True"},
                                {"Thuesday", "True"}, {"StartTimeTrigger", "True"}, {"StartTime2", "03:00:00"}});
    SetPrograms("RebootNoInterval,ShutdownBadInterval,RebootAtNight");
    Create();
    RunSeconds(86400, 7);
    EXPECT_EQ(LogCount("RebootNoInterval"), 0u);
    EXPECT_EQ(LogCount("ShutdownBadInterval"), 0u);
    EXPECT_EQ(StartStamps("RebootAtNight"), Times{"15.12.2026 03:00:04"});  // the first pass from 03:00 on
    EXPECT_EQ(power.endings, std::vector<std::string>{"restart after 60 s"});
}

TEST_F(Schedule, ServiceRestartDoesNotRebootAgain) {
    StoreTask("Reboot", {{"Taskoption", "1"}, {"Interval", "1D"}});
    SetPrograms("Reboot");
    for (int boot = 0; boot < 3; ++boot) {
        Create();  // every boot starts the service anew
        RunSeconds(600);
        clock.Advance(60);
    }
    EXPECT_TRUE(power.requests.empty());
}

TEST_F(Schedule, LogLinesAreExact) {
    StoreTask("Gut", {{"Interval", "1H"}, {"Path", "C:\\ok.exe"}});
    StoreTask("Fehlt", {{"Interval", "1H"}, {"Path", "C:\\missing.exe"}});
    SetPrograms("Gut,Fehlt");
    starter.FailWhenContains("missing");
    clock.Set(2026, 12, 14, 0, 0, 0);
    Create();
    Pass();
    clock.Set(2026, 12, 14, 1, 0, 5);
    Pass();
    EXPECT_EQ(LogText(),
              "[14.12.2026] ... Task: <Gut> wurde ausgeführt.\r\n"
              "[14.12.2026] ... konnte Task: <Fehlt> nicht starten.\r\n"
              "[14.12.2026 01:00:05] ... Task: <Gut> wurde ausgeführt.\r\n"
              "[14.12.2026 01:00:05] ... konnte Task: <Fehlt> nicht starten.\r\n");
}

TEST_F(Schedule, MissingProgramIsLoggedAndThePassGoesOn) {
    StoreTask("First", {{"Interval", "10S"}, {"Path", "C:\\first.exe"}});
    StoreTask("Missing", {{"Interval", "10S"}, {"Path", "C:\\missing.exe"}});
    StoreTask("NoPath", {{"Interval", "10S"}});
    StoreTask("Last", {{"Interval", "10S"}, {"Path", "C:\\last.bat"}, {"Parameters", "a"}});
    SetPrograms("First,Missing,NoPath,Last");
    starter.FailWhenContains("missing");
    Create();
    RunSeconds(20);
    EXPECT_EQ(StartTimes("First"), (Times{"08:00:00", "08:00:10"}));
    EXPECT_EQ(StartTimes("Last"), (Times{"08:00:00", "08:00:10"}));
    EXPECT_EQ(LogCount("Missing"), 2u);
    EXPECT_EQ(LogCount("NoPath"), 2u);
    EXPECT_EQ(StartTimes("Missing"), Times{});
    EXPECT_EQ(starter.starts.back().commandLine, "\"C:\\Windows\\system32\\cmd.exe\" /s /c \"\"C:\\last.bat\" a\"");
}

// A flag that is no truth value stops its own task only, and is said once.
TEST_F(Schedule, AFailingFlagSkipsOnlyItsTask) {
    StoreTask("A", {{"Interval", "1M"}, {"Path", "C:\\a.exe"}});
    StoreTask("B", {{"Interval", "1M"}, {"Path", "C:\\b.exe"}, {"EnhancedOptions", "kaputt"}});
    StoreTask("C", {{"Interval", "1M"}, {"Path", "C:\\c.exe"}});
    SetPrograms("A,B,C");
    Create();
    RunSeconds(3);
    EXPECT_EQ(StartTimes("A"), Times{"08:00:00"});  // moved once, not started again
    EXPECT_EQ(LogCount("B"), 0u);
    EXPECT_EQ(StartTimes("C"), Times{"08:00:00"});  // the tasks after it run
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0],
              "Task: <B> wird nicht ausgeführt: Der Wert \"EnhancedOptions\" enthält \"kaputt\", erwartet wird True "
              "oder False. Die anderen Tasks laufen weiter.");
    SetValue("B", "EnhancedOptions", "False");
    RunSeconds(1);
    EXPECT_EQ(StartTimes("B"), Times{"08:00:03"});
    EXPECT_EQ(StartTimes("C"), Times{"08:00:00"});
    EXPECT_EQ(StartTimes("A"), Times{"08:00:00"});
    EXPECT_EQ(messages.messages.size(), 1u);
}

// Only the line is lost: the pass goes on (see PassFaultsTest for the count).
TEST_F(Schedule, AFailingLogWriteCostsOnlyTheLineAndTheRunTimeStaysMoved) {
    StoreTask("A", {{"Interval", "1M"}, {"Path", "C:\\a.exe"}});
    StoreTask("B", {{"Interval", "1M"}, {"Path", "C:\\b.exe"}});
    SetPrograms("A,B");
    Create();
    files.Lock(LogFile::FilePath(files));
    Pass();
    ASSERT_EQ(starter.starts.size(), 2u);  // both started, both lines lost
    EXPECT_EQ(starter.starts[1].commandLine, "\"C:\\b.exe\"");
    files.Unlock(LogFile::FilePath(files));
    clock.Advance(1);
    Pass();
    EXPECT_EQ(starter.starts.size(), 2u);  // moved on by their interval
    EXPECT_EQ(LogText(), "");
}

TEST_F(Schedule, SwitchOffOrNoTasksDoesNothing) {
    StoreTask("A", {{"Interval", "1S"}, {"Path", "C:\\a.exe"}});
    SetPrograms("A");
    Create();
    for (const char* off : {"False", "0", "nein"}) {
        SetSwitch(off);
        RunSeconds(5);
    }
    RegistryPath::DeleteKey(registry, kSettingsKeyPath, "Settings");
    RunSeconds(5);
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_FALSE(files.FileExists(LogFile::FilePath(files)));

    SetPrograms("");
    SetSwitch("True");
    Create();
    RunSeconds(5);
    EXPECT_FALSE(files.FileExists(LogFile::FilePath(files)));
    EXPECT_EQ(files.appends, 0);
}

TEST_F(Schedule, ShowTaskTrueExactlyGivesAVisibleWindow) {
    struct Case {
        const char* option;  // nullptr: no options file
        int style;
    } cases[] = {{nullptr, 0}, {"True", 1}, {"true", 0}, {"TRUE", 0}, {"False", 0}, {"1", 0}};
    for (const auto& c : cases) {
        files = fakes::FakeFiles();
        if (c.option) SetShowTask(c.option);
        starter.starts.clear();
        One("A", {{"Interval", "1S"}, {"Path", "C:\\a.exe"}});
        Pass();
        ASSERT_EQ(starter.starts.size(), 1u);
        EXPECT_EQ(starter.starts[0].windowStyle, c.style) << (c.option ? c.option : "(none)");
    }
}

TEST_F(Schedule, EventsRunAfterTheRunTimeMovedAndCannotStartASecondPass) {
    StoreTask("A", {{"Interval", "30S"}, {"Path", "C:\\a.exe"}});
    StoreTask("B", {{"Interval", "30S"}, {"Path", "C:\\b.exe"}, {"EnhancedOptions", "True"}, {"Monday", "True"},
                    {"StartTimeTrigger", "True"}, {"StartTime2", "08:00:00"}});
    SetPrograms("A,B");
    clock.Set(2026, 12, 14, 7, 59, 59);
    Create();
    clock.Advance(1);
    int calls = 0;
    Pass([&] {
        ++calls;
        // The task about to start is already moved on by its interval.
        EXPECT_EQ(dates::ToSerialSeconds(*scheduler->NextRunTime("A")),
                  dates::ToSerialSeconds(clock.Now()) + 30);
        EXPECT_TRUE(starter.starts.empty());
        scheduler->Schedule();  // a tick handled meanwhile: no overlapping pass
    });
    EXPECT_EQ(calls, 1);  // only for the task started by interval
    EXPECT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(LogCount("A"), 1u);
    EXPECT_EQ(LogCount("B"), 1u);
}

TEST_F(Schedule, RemovingTasksWhileEventsRunEndsThePassSafely) {
    StoreTask("A", {{"Interval", "30S"}, {"Path", "C:\\a.exe"}});
    StoreTask("B", {{"Interval", "30S"}, {"Path", "C:\\b.exe"}});
    SetPrograms("A,B");
    Create();
    Pass([&] {
        store->RemoveTask("A");
        store->RemoveTask("B");
    });
    EXPECT_EQ(StartTimes("A"), Times{"08:00:00"});  // the task at hand is finished
    EXPECT_EQ(LogCount("B"), 0u);
    EXPECT_EQ(store->Count(), 0u);
    clock.Advance(1);
    Pass();
}

TEST_F(Schedule, FlagChangesAreSeenAtTheNextPass) {
    One("A", {{"Interval", "1S"}, {"Path", "C:\\a.exe"}});
    RunSeconds(3);
    SetValue("A", "Enabled", "False");
    RunSeconds(3);
    SetValue("A", "Enabled", "True");
    RunSeconds(2);
    EXPECT_EQ(StartTimes("A"), (Times{"08:00:00", "08:00:01", "08:00:02", "08:00:06", "08:00:07"}));
    // A task removed by the editor while the service runs reads as not enabled.
    RegistryPath::DeleteKey(registry, TaskKey("A"), "A");
    RunSeconds(3);
    EXPECT_EQ(LogCount("A"), 5u);
}

}  // namespace
}  // namespace zamber::testing

namespace zamber::testing {
namespace {

class WhereTasksRun : public EngineFixture {
protected:
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        for (const std::string& line : text::Split(LogText(), '\n')) {
            const std::string bare = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
            if (bare.empty()) continue;
            lines.push_back(bare.substr(bare.find(']') + 1));
        }
        return lines;
    }
};

// Each task starts where it says; without the value, as the service.
TEST_F(WhereTasksRun, EachTaskInItsPlace) {
    StoreTask("Dienst", {{"Interval", "1M"}, {"Path", "C:\\d.exe"}, {"RunIn", "Service"}});
    StoreTask("Benutzer", {{"Interval", "1M"}, {"Path", "C:\\b.exe"}, {"RunIn", "User"}});
    StoreTask("Alt", {{"Interval", "1M"}, {"Path", "C:\\a.exe"}});
    SetPrograms("Dienst,Benutzer,Alt");
    SetShowTask("True");
    Create();
    Pass();
    ASSERT_EQ(starter.starts.size(), 3u);
    EXPECT_EQ(starter.starts[0].runIn, platform::RunIn::Service);
    EXPECT_EQ(starter.starts[0].as, platform::StartPlan::As::Service);
    EXPECT_EQ(starter.starts[1].runIn, platform::RunIn::UserSession);
    EXPECT_EQ(starter.starts[1].as, platform::StartPlan::As::ConsoleUser);
    EXPECT_TRUE(starter.starts[1].userDesktop);
    EXPECT_EQ(starter.starts[1].windowStyle, 1);  // "ShowTask" holds in the user's session too
    EXPECT_EQ(starter.starts[2].runIn, platform::RunIn::Service);
    EXPECT_EQ(StartTimes("Benutzer"), std::vector<std::string>{"08:00:00"});
    EXPECT_EQ(starter.sessions.liveLogons, 0);
}

// Nobody at the console: the start is skipped, said once, not made up; once
// the task has run again, the next skip is said again.
TEST_F(WhereTasksRun, WithoutAUserTheStartIsSkippedAndLoggedOnce) {
    StoreTask("Bericht", {{"Interval", "10S"}, {"Path", "C:\\b.exe"}, {"RunIn", "User"}});
    StoreTask("Dienst", {{"Interval", "10S"}, {"Path", "C:\\d.exe"}, {"RunIn", "Service"}});
    SetPrograms("Bericht,Dienst");
    Create();
    starter.sessions.answer = platform::TokenAnswer::NoUser;
    RunSeconds(30);  // 08:00:00, :10, :20 due; nobody logged on
    starter.sessions.answer = platform::TokenAnswer::Given;
    RunSeconds(10);  // 08:00:30: someone logged on
    starter.sessions.console = std::nullopt;  // switching between users: no session at the console
    RunSeconds(20);  // :40, :50
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              " ... Task: <Bericht> wurde übersprungen: kein Benutzer angemeldet.",
                              " ... Task: <Dienst> wurde ausgeführt.",
                              " ... Task: <Dienst> wurde ausgeführt.",
                              " ... Task: <Dienst> wurde ausgeführt.",
                              " ... Task: <Bericht> wurde ausgeführt.",
                              " ... Task: <Dienst> wurde ausgeführt.",
                              " ... Task: <Bericht> wurde übersprungen: kein Benutzer angemeldet.",
                              " ... Task: <Dienst> wurde ausgeführt.",
                              " ... Task: <Dienst> wurde ausgeführt.",
                          }));
    // Not made up: the skipped starts moved the next run on as a start does.
    EXPECT_EQ(StartTimes("Bericht"), std::vector<std::string>{"08:00:30"});
    EXPECT_EQ(StartTimes("Dienst"),
              (std::vector<std::string>{"08:00:00", "08:00:10", "08:00:20", "08:00:30", "08:00:40", "08:00:50"}));
}

// A reboot with a warning that Windows did not carry out: two minutes after
// the warning ran out, with someone still logged on, the log says it was
// cancelled; without anybody (Windows ending, or all logged off) it says nothing.
TEST_F(WhereTasksRun, ACancelledEndingIsLoggedAfterTheWarning) {
    for (const bool someoneStays : {true, false}) {
        SCOPED_TRACE(someoneStays ? "someone stays" : "everybody gone");
        files = fakes::FakeFiles();
        power = fakes::FakePower();
        clock.Set(2026, 12, 14, 8, 0, 0);
        StoreTask("Neustart", {{"Interval", "1D"}, {"Taskoption", "1"}});
        StoreTask("Aus", {{"Interval", "1D"}, {"Taskoption", "2"}, {"StartupDelay", "1D"}});
        SetPrograms("Neustart,Aus");
        OptionsFile::WriteOption(files, profile, OptionsFile::kShutdownWarningKey, "30");
        Create();
        RunSeconds(86400 + 1);  // the reboot at 08:00:00 the next day, 30 s warning
        ASSERT_EQ(power.endings, std::vector<std::string>{"restart after 30 s"});
        power.anyoneLoggedOn = someoneStays;
        RunSeconds(30 + 119);  // the warning and two minutes less a second: no word yet
        EXPECT_EQ(LogLines().size(), 1u);
        RunSeconds(2);
        if (someoneStays) {
            EXPECT_EQ(LogLines().back(), " ... Task: <Neustart>: Neustart abgebrochen.");
        } else {
            EXPECT_EQ(LogLines().size(), 1u);
        }
        RunSeconds(600);  // said once
        EXPECT_EQ(LogLines().size(), someoneStays ? 2u : 1u);
    }
}

TEST_F(WhereTasksRun, AtOnceOrRefusedNothingIsAwaited) {
    const struct {
        const char* warning;
        bool anyone;
        std::uint32_t error;
        const char* ending;
        const char* line;
    } cases[] = {
        {"0", true, 0, "power off at once", " ... Task: <Aus> wurde ausgeführt."},
        {"60", false, 0, "power off at once", " ... Task: <Aus> wurde ausgeführt."},
        // Windows refused: the task could not be carried out.
        {"60", true, 5, "power off after 60 s", " ... konnte Task: <Aus> nicht starten."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        files = fakes::FakeFiles();
        power = fakes::FakePower();
        power.anyoneLoggedOn = c.anyone;
        power.error = c.error;
        clock.Set(2026, 12, 14, 8, 0, 0);
        StoreTask("Aus", {{"Interval", "1D"}, {"Taskoption", "2"}});
        SetPrograms("Aus");
        OptionsFile::WriteOption(files, profile, OptionsFile::kShutdownWarningKey, c.warning);
        Create();
        RunSeconds(86400 + 600);
        EXPECT_EQ(power.endings, std::vector<std::string>{c.ending});
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
    }
}

// The notice before an ending: started in the console user's session right
// after Windows took the request, with the ending, the period and the task.
TEST_F(WhereTasksRun, TheNoticeShowsTheWarningInTheUsersSession) {
    const std::string notice = "\"C:\\Zamber\\zambernotice.exe\" ";
    const struct {
        const char* why;
        const char* kind;        // Taskoption
        const char* warning;     // ShutdownWarningSeconds
        bool anyone;             // someone logged on anywhere (the request's warning)
        bool atConsole;          // the console's session has a user
        std::uint32_t error;     // Windows' answer to the request
        const char* commandLine; // the notice's start; "" when none is tried
        bool started;
    } cases[] = {
        {"reboot", "1", "60", true, true, 0, "reboot 60 \"Ende \\\"x\\\"\"", true},
        {"shutdown", "2", "45", true, true, 0, "shutdown 45 \"Ende \\\"x\\\"\"", true},
        {"period 0: at once, no notice", "1", "0", true, true, 0, "", false},
        {"nobody logged on: at once, no notice", "1", "60", false, false, 0, "", false},
        // A user only in a remote session: Windows warns there; nobody at the console to show ours to.
        {"nobody at the console", "1", "60", true, false, 0, "reboot 60 \"Ende \\\"x\\\"\"", false},
        {"request refused", "1", "60", true, true, 5, "", false},
        // An ending already on its way is not ours to count down.
        {"another ending underway", "1", "60", true, true, 1190, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        files = fakes::FakeFiles();
        power = fakes::FakePower();
        power.anyoneLoggedOn = c.anyone;
        power.error = c.error;
        starter.starts.clear();
        starter.sessions.answer = c.atConsole ? platform::TokenAnswer::Given : platform::TokenAnswer::NoUser;
        messages.messages.clear();
        clock.Set(2026, 12, 14, 8, 0, 0);
        StoreTask("Ende \"x\"", {{"Interval", "1D"}, {"Taskoption", c.kind}});
        SetPrograms("Ende \"x\"");
        SetShowTask("False");  // the notice is shown whatever "ShowTask" says
        OptionsFile::WriteOption(files, profile, OptionsFile::kShutdownWarningKey, c.warning);
        Create();
        RunSeconds(86400 + 1);
        ASSERT_EQ(power.requests.size(), 1u);
        if (*c.commandLine == '\0') {
            EXPECT_TRUE(starter.starts.empty());
        } else {
            ASSERT_EQ(starter.starts.size(), 1u);
            const auto& start = starter.starts[0];
            EXPECT_EQ(start.commandLine, notice + c.commandLine);
            EXPECT_EQ(start.runIn, platform::RunIn::UserSession);
            EXPECT_EQ(start.windowStyle, 1);
            EXPECT_EQ(start.processId != 0, c.started);
            if (c.started) {
                EXPECT_EQ(start.as, platform::StartPlan::As::ConsoleUser);
                EXPECT_TRUE(start.userDesktop);
            }
        }
        EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
        EXPECT_EQ(starter.sessions.liveLogons, 0);
        // The task's own line is as before: the notice is no start of its.
        EXPECT_EQ(LogLines().front(), c.error == 5 ? " ... konnte Task: <Ende \"x\"> nicht starten."
                                                   : " ... Task: <Ende \"x\"> wurde ausgeführt.");
    }
}

// A notice that cannot be started leaves the ending as Windows took it; the
// event log says so once, and again only after a notice started meanwhile.
TEST_F(WhereTasksRun, ANoticeThatCannotStartIsReportedOnce) {
    StoreTask("Neustart", {{"Interval", "10M"}, {"Taskoption", "1"}});
    SetPrograms("Neustart");
    OptionsFile::WriteOption(files, profile, OptionsFile::kShutdownWarningKey, "60");
    Create();
    starter.FailWhenContains("zambernotice.exe");
    RunSeconds(601);  // 08:10: the file is missing
    files.Put("C:\\Zamber\\zambernotice.exe", "MZ");
    RunSeconds(600 * 2);  // 08:20, 08:30: failing again, not said again
    ASSERT_EQ(power.endings, (std::vector<std::string>{"restart after 60 s", "restart after 60 s", "restart after 60 s"}));
    ASSERT_EQ(starter.starts.size(), 3u);
    EXPECT_EQ(messages.messages,
              std::vector<std::string>{"Der Hinweis vor dem Neustart (Task <Neustart>) wurde nicht gezeigt: "
                                       "„C:\\Zamber\\zambernotice.exe“ fehlt. Windows warnt die Benutzer mit seiner "
                                       "eigenen Meldung; abbrechen lässt sich mit „shutdown /a“."});
    // Every request went to Windows and is logged as carried out.
    EXPECT_EQ(StartTimes("Neustart"), (std::vector<std::string>{"08:10:00", "08:20:00", "08:30:00"}));

    starter = fakes::FakeProgramStarter();  // it starts again (08:40)
    RunSeconds(600);
    starter.FailWhenContains("zambernotice.exe");  // and fails again (08:50)
    RunSeconds(600);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1],
              "Der Hinweis vor dem Neustart (Task <Neustart>) wurde nicht gezeigt: „C:\\Zamber\\zambernotice.exe“ "
              "ließ sich nicht starten. Windows warnt die Benutzer mit seiner eigenen Meldung; abbrechen lässt sich "
              "mit „shutdown /a“.");
}

}  // namespace
}  // namespace zamber::testing
