// The host driving the real scheduler object on fakes: stored tasks run while
// the service runs, and only then.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "store/TaskStore.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePower.h"
#include "fakes/FakeProgramStarter.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeRegistryWatch.h"
#include "service/SchedulerAdapter.h"

namespace zamber::service::testing {
namespace {

class HostWithScheduler : public ::testing::Test {
protected:
    HostWithScheduler() {
        clock.Set(2026, 12, 14, 8, 0, 0, 400);
        starter.FailWhenContains("missing.exe");
        TaskStore editor(registry, sink);
        editor.SetGlobalSwitch(true);
        TaskSettings f;
        f.enabled = true;
        f.interval = "2S";
        f.path = "C:\\Tools\\marker.exe";
        editor.SaveTask("Marker", f);
        f.path = "C:\\Tools\\missing.exe";
        editor.SaveTask("Missing", f);
    }

    // Delivers the armed tick and moves the clock to it.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window.armed.has_value());
            clock.Advance(0, static_cast<int>(*window.armed));
            window.armed.reset();
            host.OnTick();
        }
    }

    long LogLines(const std::string& part) {
        const auto text = files.ReadAllText(files.ProgramFolder() + "\\LogFile.txt");
        if (!text) return 0;
        long n = 0;
        for (std::size_t at = text->find(part); at != std::string::npos; at = text->find(part, at + 1)) ++n;
        return n;
    }

    long MarkerStarts() const {
        long n = 0;
        for (const auto& s : starter.starts) n += s.commandLine.find("marker.exe") != std::string::npos;
        return n;
    }

    fakes::FakeRegistry registry;
    fakes::FakeFiles files{"C:\\Programme\\Zamber"};
    fakes::FakeProfileFile profile{files};
    fakes::FakeClock clock;
    fakes::FakeProgramStarter starter;
    fakes::FakePower power;
    fakes::FakeMessageSink sink;
    platform::Platform platform{registry, profile, files, clock, starter, power, sink};
    fakes::FakeEventLog events;
    FakeHostingControl control{events};
    FakeHostWindow window;
    // zambersvc watches the store; set before Load to do the same.
    fakes::FakeRegistryWatch watch{registry};
    bool withWatch = false;
    ServiceHost host{HostSeams{control, window, clock, files, profile},
                     [this]() { return MakeScheduler(platform, withWatch ? &watch : nullptr); }};
};

TEST_F(HostWithScheduler, StoredTasksRunWhileTheServiceRuns) {
    ASSERT_EQ(host.Load(""), StartupResult::Serving);
    ASSERT_TRUE(host.OnStart());
    Ticks(12);
    const long started = MarkerStarts();
    EXPECT_GE(started, 4);
    EXPECT_LE(started, 7);
    EXPECT_EQ(LogLines("] ... Task: <Marker> wurde ausgeführt."), started);
    // The missing program is logged and does not keep the other task from running.
    EXPECT_GE(LogLines("] ... konnte Task: <Missing> nicht starten."), 4);

    // Paused: nothing starts.
    ASSERT_TRUE(host.OnPause());
    clock.Advance(20);
    host.OnTick();
    EXPECT_EQ(MarkerStarts(), started);

    ASSERT_TRUE(host.OnContinue());
    Ticks(6);
    EXPECT_GT(MarkerStarts(), started);
    EXPECT_EQ(events.entries.size(), 2u);  // the pause and continue notices only
}

// While paused nothing starts, but a run that started before is still
// ended at its time limit and its end recorded; with no run left the
// paused service stops ticking.
TEST_F(HostWithScheduler, APausedServiceStillKeepsTheTimeLimitOfItsRuns) {
    {
        TaskStore editor(registry, sink);
        TaskSettings f;
        f.enabled = true;
        f.interval = "1H";
        f.path = "C:\\Tools\\long.exe";
        f.timeLimit = "5S";
        editor.SaveTask("Long", f);
    }
    ASSERT_EQ(host.Load(""), StartupResult::Serving);
    ASSERT_TRUE(host.OnStart());
    Ticks(2);
    // The fake's runs never end by themselves: Marker's end now, Long's runs on.
    std::uint64_t longRun = 0;
    for (const auto& call : starter.starts) {
        if (call.commandLine.find("long.exe") != std::string::npos) longRun = call.run;
    }
    ASSERT_NE(longRun, 0u);
    for (const auto& [run, processes] : std::map(starter.running)) {
        if (run != longRun) starter.Finish(run, 0);
    }
    ASSERT_TRUE(host.OnPause());
    const long started = MarkerStarts();
    ASSERT_TRUE(window.armed.has_value()) << "paused with a run followed: the host ticks for it";
    for (int tick = 0; tick < 10 && window.armed.has_value(); ++tick) Ticks(1);
    EXPECT_EQ(MarkerStarts(), started);
    EXPECT_TRUE(starter.running.empty());
    ASSERT_EQ(starter.endRequests.size(), 1u);
    EXPECT_EQ(LogLines("] ... Task: <Long> nach Zeitlimit beendet, Dauer 00:00:0"), 1);
    EXPECT_FALSE(window.armed.has_value()) << "no run left: a paused service does not tick";
    ASSERT_TRUE(host.OnContinue());
    Ticks(4);
    EXPECT_GT(MarkerStarts(), started);
}

TEST_F(HostWithScheduler, ASwitchThatIsNoTruthValueIsReportedAndHeals) {
    ASSERT_EQ(host.Load(""), StartupResult::Serving);
    ASSERT_TRUE(host.OnStart());
    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "SchedulerEnable", "Vielleicht");
    Ticks(5);
    EXPECT_EQ(MarkerStarts(), 0);
    ASSERT_EQ(events.entries.size(), 1u);
    EXPECT_EQ(events.entries[0].messageNumber, 109u);
    EXPECT_EQ(events.entries[0].text.rfind("[13] ", 0), 0u) << events.entries[0].text;

    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "SchedulerEnable", "True");
    Ticks(4);
    EXPECT_GE(MarkerStarts(), 1);
    EXPECT_EQ(host.State(), HostState::Running);
}

// As zambersvc runs: with the store watched, an idle service reads neither
// the registry nor Options.ini at its ticks, and acts on a flag that another
// program switches at the next tick.
TEST_F(HostWithScheduler, WatchedIdleTicksReadNothingAndAChangeIsActedOnAtTheNextTick) {
    withWatch = true;
    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Missing", "Enabled", "False");
    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Marker", "Enabled", "False");
    ASSERT_EQ(host.Load(""), StartupResult::Serving);
    ASSERT_TRUE(host.OnStart());
    Ticks(6);
    const long reads = registry.reads;
    const long options = profile.reads;
    Ticks(10);
    EXPECT_EQ(registry.reads, reads);
    EXPECT_EQ(profile.reads, options);
    EXPECT_EQ(MarkerStarts(), 0);

    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Marker", "Enabled", "True");
    Ticks(1);
    EXPECT_EQ(MarkerStarts(), 1);
    EXPECT_EQ(events.entries.size(), 0u);
}

TEST_F(HostWithScheduler, WatchedASwitchThatIsNoTruthValueIsReportedAndHeals) {
    withWatch = true;
    ASSERT_EQ(host.Load(""), StartupResult::Serving);
    ASSERT_TRUE(host.OnStart());
    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "SchedulerEnable", "Vielleicht");
    Ticks(5);
    EXPECT_EQ(MarkerStarts(), 0);
    ASSERT_EQ(events.entries.size(), 1u);
    EXPECT_EQ(events.entries[0].text.rfind("[13] ", 0), 0u) << events.entries[0].text;

    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "SchedulerEnable", "True");
    Ticks(1);
    EXPECT_EQ(MarkerStarts(), 1);
}

// Options.ini read-only, or held by another program: recording the run state
// fails quietly, and the service serves every request and runs its tasks.
TEST_F(HostWithScheduler, AnOptionsFileThatCannotBeWrittenDoesNotStopTheService) {
    const std::string options = OptionsFile::OptionsFilePath(files);
    files.Put(options, "[Section1]\r\nService=haltet\r\n");
    files.Lock(options);
    ASSERT_EQ(host.Load(""), StartupResult::Serving);
    ASSERT_TRUE(host.OnStart());
    Ticks(6);
    const long started = MarkerStarts();
    EXPECT_GE(started, 2);
    EXPECT_EQ(LogLines("] ... Task: <Marker> wurde ausgeführt."), started);
    ASSERT_TRUE(host.OnPause());
    ASSERT_TRUE(host.OnContinue());
    Ticks(4);
    EXPECT_GT(MarkerStarts(), started);
    host.OnStop();
    EXPECT_EQ(window.unloads, 1);
    EXPECT_EQ(host.State(), HostState::Ended);
    EXPECT_EQ(events.entries.size(), 2u);  // the pause and continue notices only
    files.Unlock(options);
    EXPECT_EQ(files.ReadAllText(options), "[Section1]\r\nService=haltet\r\n");
}

// The case measured under wine: a fixed start time of 01:00:57 in a service
// paused from 01:00:34 to 01:01:05 started at 01:01:06, right after continue.
TEST_F(HostWithScheduler, AStartTimeThatPassesWhileNoPassRunsOnPurposeIsNotMadeUp) {
    enum class Gap { Paused, SwitchOff, LateTicks };
    struct Case {
        const char* what;
        Gap gap;
        long starts;
    };
    const Case cases[] = {
        {"paused", Gap::Paused, 0},
        {"the global switch off", Gap::SwitchOff, 0},
        {"busy: the ticks came 31 s late", Gap::LateTicks, 1},  // within the grace: made up
    };
    const auto setSwitch = [this](const char* on) {
        registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "SchedulerEnable",
                           on);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Set(2026, 12, 14, 1, 0, 0, 400);  // Monday
        TaskStore editor(registry, sink);
        TaskSettings f;
        f.enabled = true;
        f.path = "C:\\Tools\\fixed.exe";
        f.moreSettings = f.monday = true;
        f.startTimeOnly = true;
        f.fixedStartTime = dates::FromParts(1899, 12, 30, 1, 0, 57);
        editor.SaveTask("Fixed", f);
        files.RemoveFile(files.ProgramFolder() + "\\LogFile.txt");

        fakes::FakeEventLog log;
        FakeHostingControl ctl(log);
        FakeHostWindow win;
        ServiceHost service(HostSeams{ctl, win, clock, files, profile}, [this]() { return MakeScheduler(platform, nullptr); });
        ASSERT_EQ(service.Load(""), StartupResult::Serving);
        ASSERT_TRUE(service.OnStart());
        const auto tick = [&] {
            ASSERT_TRUE(win.armed.has_value());
            clock.Advance(0, static_cast<int>(*win.armed));
            win.armed.reset();
            service.OnTick();
        };
        while (clock.LocalNow().second < 34) tick();  // the pass of 01:00:34
        switch (c.gap) {
            case Gap::Paused:
                ASSERT_TRUE(service.OnPause());
                clock.Advance(31);
                ASSERT_TRUE(service.OnContinue());  // 01:01:05
                break;
            case Gap::SwitchOff:
                setSwitch("False");
                for (int i = 0; i < 31; ++i) tick();
                setSwitch("True");
                break;
            case Gap::LateTicks: clock.Advance(31); break;
        }
        for (int i = 0; i < 10; ++i) tick();
        EXPECT_EQ(LogLines("Task: <Fixed> wurde ausgeführt."), c.starts);
    }
}

// A pass over many due tasks, the last a reboot at a fixed time: a pause or
// stop handled while it runs, or reported and waiting, ends it; what was not
// started stays due and starts once the service runs again.
TEST_F(HostWithScheduler, APauseOrStopDuringAPassEndsItAndNothingStartsAfter) {
    enum class Halt { PauseHandled, StopHandled, PauseReportedAndWaiting };
    struct Case {
        const char* what;
        Halt halt;
    };
    const Case cases[] = {
        {"a pause handled after the third start", Halt::PauseHandled},
        {"a stop handled after the third start", Halt::StopHandled},
        {"a pause reported before the third start, not yet handled", Halt::PauseReportedAndWaiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Set(2026, 12, 14, 9, 0, 0, 400);  // Monday
        fakes::FakeRegistry store;
        fakes::FakeFiles logFiles{"C:\\Programme\\Zamber"};
        fakes::FakeProfileFile ini{logFiles};
        fakes::FakeProgramStarter programs;
        fakes::FakePower reboots;
        platform::Platform p{store, ini, logFiles, clock, programs, reboots, sink};
        TaskStore editor(store, sink);
        editor.SetGlobalSwitch(true);
        for (int i = 0; i < 10; ++i) {
            TaskSettings t;
            t.enabled = true;
            t.interval = "1H";
            t.path = "C:\\Tools\\task" + std::to_string(i) + ".exe";
            editor.SaveTask("Task " + std::to_string(i), t);
        }
        TaskSettings r;
        r.enabled = true;
        r.kind = TaskKind::Reboot;
        r.moreSettings = r.monday = r.startTimeOnly = true;
        r.fixedStartTime = dates::FromParts(1899, 12, 30, 9, 0, 1);
        editor.SaveTask("Reboot", r);

        fakes::FakeEventLog log;
        FakeHostingControl ctl(log);
        FakeHostWindow win;
        ServiceHost service(HostSeams{ctl, win, clock, logFiles, ini},
                            [&]() { return MakeScheduler(p, nullptr); });
        ASSERT_EQ(service.Load(""), StartupResult::Serving);
        ASSERT_TRUE(service.OnStart());
        // Each start by interval lets the waiting events in first: the
        // request comes in before the fourth start.
        int rounds = 0;
        std::function<void()> queue = [&] {
            win.pending.push_back([&] {
                if (++rounds < 4) {
                    queue();
                    return;
                }
                switch (c.halt) {
                    case Halt::PauseHandled: ASSERT_TRUE(service.OnPause()); break;
                    case Halt::StopHandled: service.OnStop(); break;
                    case Halt::PauseReportedAndWaiting: ctl.haltWaiting = true; break;
                }
            });
        };
        queue();
        ASSERT_TRUE(win.armed.has_value());
        clock.Advance(1, static_cast<int>(*win.armed));  // 09:00:01: all due, the reboot's time too
        win.armed.reset();
        service.OnTick();
        EXPECT_EQ(programs.starts.size(), 3u);
        EXPECT_TRUE(reboots.endings.empty()) << "the reboot after the halt was carried out";
        const std::string text = logFiles.ReadAllText(logFiles.ProgramFolder() + "\\LogFile.txt").value_or("");
        EXPECT_EQ(text.find("Task 3"), std::string::npos) << text;

        if (c.halt == Halt::StopHandled) continue;
        // Running again: the tasks the pass did not reach start; the pause was
        // a gap, and a normal task by interval catches up after one, a fixed
        // time of a reboot task does not.
        if (c.halt == Halt::PauseHandled) {
            clock.Advance(5);
            ASSERT_TRUE(service.OnContinue());
        } else {
            ctl.haltWaiting = false;
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(win.armed.has_value());
            clock.Advance(0, static_cast<int>(*win.armed));
            win.armed.reset();
            service.OnTick();
        }
        // The ten programs; a reboot comes with its notice in the user's session.
        std::size_t programStarts = 0;
        std::size_t notices = 0;
        for (const auto& start : programs.starts) {
            ++(start.commandLine.find("zambernotice.exe") != std::string::npos ? notices : programStarts);
        }
        EXPECT_EQ(programStarts, 10u);
        // Without a gap the fixed time is made up in the next pass.
        EXPECT_EQ(reboots.endings.size(), c.halt == Halt::PauseHandled ? 0u : 1u);
        EXPECT_EQ(notices, reboots.endings.size());
    }
}

// 250 more tasks, each due every second: the start loads the first
// kTasksPerLoadStep tasks and reports running; the rest load in ticks one
// right after the other, in which requests are answered (a pause holds the
// load, a stop ends it). No task starts before every task is loaded, and
// the first pass runs at the second boundary after the last step.
TEST_F(HostWithScheduler, ALongListLoadsInStepsAfterTheStartAndThePassesBeginOnceItIsWhole) {
    enum class During { Nothing, Pause, Stop };
    for (const During during : {During::Nothing, During::Pause, During::Stop}) {
        SCOPED_TRACE(static_cast<int>(during));
        fakes::FakeRegistry reg;
        fakes::FakeProgramStarter starts;
        fakes::FakeMessageSink messages;
        platform::Platform p{reg, profile, files, clock, starts, power, messages};
        fakes::FakeRegistryWatch storeWatch{reg};
        {
            TaskStore editor(reg, messages);
            editor.SetGlobalSwitch(true);
            for (int i = 0; i < 250; ++i) {
                TaskSettings t;
                t.enabled = true;
                t.interval = "1S";
                t.path = "C:\\Tools\\t" + std::to_string(i) + ".exe";
                editor.SaveTask("Load " + std::to_string(i), t);
            }
        }
        FakeHostingControl ctl(events);
        FakeHostWindow win;
        ServiceHost service(HostSeams{ctl, win, clock, files, profile}, [&] { return MakeScheduler(p, &storeWatch); });
        const long readsBefore = reg.reads;
        ASSERT_EQ(service.Load(""), StartupResult::Serving);
        EXPECT_EQ(reg.reads, readsBefore);  // connected and made, nothing read yet
        ASSERT_TRUE(service.OnStart());
        EXPECT_FALSE(service.Loaded());
        EXPECT_EQ(service.State(), HostState::Running);
        ASSERT_EQ(win.armed, std::optional<std::uint32_t>(0u));  // the next step at once

        auto tick = [&] {
            ASSERT_TRUE(win.armed.has_value());
            clock.Advance(0, static_cast<int>(*win.armed));
            win.armed.reset();
            service.OnTick();
        };
        tick();  // tasks 101 to 200
        EXPECT_FALSE(service.Loaded());
        if (during == During::Pause) {
            ASSERT_TRUE(service.OnPause());
            EXPECT_FALSE(win.armed.has_value());
            clock.Advance(30);
            service.OnTick();  // a tick already on its way does nothing
            EXPECT_FALSE(service.Loaded());
            ASSERT_TRUE(service.OnContinue());
        } else if (during == During::Stop) {
            service.OnStop();
            EXPECT_EQ(service.State(), HostState::Ended);
            EXPECT_FALSE(win.armed.has_value());
            EXPECT_TRUE(starts.starts.empty());
            continue;
        }
        tick();  // the last 50
        EXPECT_TRUE(service.Loaded());
        EXPECT_TRUE(starts.starts.empty());
        ASSERT_TRUE(win.armed.has_value());
        EXPECT_GT(*win.armed, 0u);  // the first pass at the next second boundary
        tick();
        EXPECT_EQ(starts.starts.size(), 250u);
        // Every task was read once, flags and all: the passes after it read nothing.
        const long reads = reg.reads;
        tick();
        tick();
        EXPECT_EQ(reg.reads, reads);
        EXPECT_EQ(starts.starts.size(), 750u);
        service.OnStop();
    }
}

}  // namespace
}  // namespace zamber::service::testing
