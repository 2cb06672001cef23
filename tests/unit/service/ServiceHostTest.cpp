// The service host's state machine on fakes: command line, requests, timer,
// the "Service" option and the event-log entries.
#include <gtest/gtest.h>

#include "HostFixture.h"

namespace zamber::service::testing {
namespace {

using platform::EventKind;
using Entry = fakes::FakeEventLog::Entry;

TEST(ArgumentText, IsEverythingAfterTheProgramName) {
    struct Case {
        const char* commandLine;
        const char* argument;
    };
    const Case cases[] = {
        {"zambersvc.exe", ""},
        {"zambersvc.exe -install", "-install"},
        {"\"C:\\Program Files\\Zamber\\zambersvc.exe\" -install", "-install"},
        {"\"C:\\Program Files\\Zamber\\zambersvc.exe\"", ""},
        {"\"C:\\Program Files\\Zamber\\zambersvc.exe\"-debug", "-debug"},
        {"zambersvc.exe  \t-uninstall", "-uninstall"},
        {"zambersvc.exe -install ", "-install "},  // a trailing blank stays: no longer the option
        {"zambersvc.exe -install -debug", "-install -debug"},
        {"zambersvc.exe \"-install\"", "\"-install\""},
    };
    for (const Case& c : cases) EXPECT_EQ(ArgumentText(c.commandLine), c.argument) << c.commandLine;
}

TEST_F(HostTest, CommandLineTable) {
    struct Case {
        const char* argument;
        bool installSucceeds;
        StartupResult result;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        // The service may not use the desktop: nothing asks for it before the install.
        {"-install", true, StartupResult::Ended, {"Install", "SaveSetting Parameters TimerInterval=1000"}},
        {"-install", false, StartupResult::Ended, {"Install"}},
        {"-uninstall", true, StartupResult::Ended, {"Uninstall"}},
        // Serving: connected first, then the scheduler object is made.
        {"-debug", true, StartupResult::Serving, {"SetDebug on", "SetControlsAccepted 2", "Start"}},
        {"", true, StartupResult::Serving, {"SetControlsAccepted 2", "Start"}},
        // Only the exact, whole argument counts.
        {"-Install", true, StartupResult::Ended, {}},
        {"-INSTALL", true, StartupResult::Ended, {}},
        {"-install ", true, StartupResult::Ended, {}},
        {" -install", true, StartupResult::Ended, {}},
        {"/install", true, StartupResult::Ended, {}},
        {"-install -debug", true, StartupResult::Ended, {}},
        {"-Uninstall", true, StartupResult::Ended, {}},
        {"-debug ", true, StartupResult::Ended, {}},
        {"-DEBUG", true, StartupResult::Ended, {}},
        {"x", true, StartupResult::Ended, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("argument \"") + c.argument + "\"");
        FakeHostingControl ctl(events);
        ctl.installSucceeds = c.installSucceeds;
        FakeHostWindow win;
        int made = 0;
        ServiceHost host(HostSeams{ctl, win, clock, files, profile}, [&] {
            ++made;
            EXPECT_EQ(ctl.calls.back(), "Start");  // the tasks load only once the manager knows
            return std::make_unique<FakeScheduler>();
        });
        EXPECT_EQ(host.Load(c.argument), c.result);
        EXPECT_EQ(ctl.calls, c.calls);
        // Only a program that serves loads the tasks: -install and -uninstall need none.
        EXPECT_EQ(made, c.result == StartupResult::Serving ? 1 : 0);
        EXPECT_FALSE(host.TimerOn());
        EXPECT_FALSE(win.armed.has_value());
        EXPECT_EQ(host.Debug(), std::string(c.argument) == "-debug");
        EXPECT_EQ(host.State(), c.result == StartupResult::Serving ? HostState::Starting : HostState::Ended);
    }
    // Start-up writes neither the options file nor the event log.
    EXPECT_FALSE(files.FileExists("C:\\Programme\\Zamber\\Options.ini"));
    EXPECT_TRUE(events.entries.empty());
}

TEST_F(HostTest, RequestsWriteTheRunStateAndSwitchTheTimer) {
    StartService();
    // A start writes "running" although the key did not exist before, and logs nothing.
    EXPECT_EQ(ServiceOption(), "running");
    EXPECT_EQ(Host().State(), HostState::Running);
    EXPECT_TRUE(Host().TimerOn());
    EXPECT_TRUE(events.entries.empty());

    NextTick();
    EXPECT_EQ(scheduler->schedules, 1);

    EXPECT_TRUE(Host().OnPause());
    EXPECT_EQ(ServiceOption(), "haltet");
    EXPECT_EQ(Host().State(), HostState::Paused);
    EXPECT_FALSE(Host().TimerOn());
    EXPECT_FALSE(window.armed.has_value());
    EXPECT_EQ(events.entries, (std::vector<Entry>{{EventKind::Error, 109, "Service paused"}}));

    // While paused no pass runs, even for a tick that was already on its way.
    clock.Advance(5);
    Host().OnTick();
    EXPECT_EQ(scheduler->schedules, 1);

    EXPECT_TRUE(Host().OnContinue());
    EXPECT_EQ(ServiceOption(), "running");
    EXPECT_EQ(Host().State(), HostState::Running);
    EXPECT_TRUE(Host().TimerOn());
    EXPECT_EQ(events.entries.back(), (Entry{EventKind::Information, 110, "Service continued"}));
    NextTick();
    EXPECT_EQ(scheduler->schedules, 2);

    Host().OnStop();
    EXPECT_EQ(ServiceOption(), "haltet");
    EXPECT_EQ(Host().State(), HostState::Ended);
    EXPECT_FALSE(Host().TimerOn());
    EXPECT_FALSE(window.armed.has_value());
    EXPECT_EQ(window.unloads, 1);
    EXPECT_EQ(events.entries.size(), 2u);  // a stop logs nothing

    // Nothing more happens after the stop.
    clock.Advance(3);
    Host().OnTick();
    Host().OnStop();
    EXPECT_FALSE(Host().OnContinue());
    EXPECT_EQ(scheduler->schedules, 2);
    EXPECT_EQ(window.unloads, 1);
}

TEST_F(HostTest, StopWhilePausedEndsTheProgram) {
    StartService();
    ASSERT_TRUE(Host().OnPause());
    Host().OnStop();
    EXPECT_EQ(Host().State(), HostState::Ended);
    EXPECT_EQ(ServiceOption(), "haltet");
    EXPECT_EQ(window.unloads, 1);
}

TEST_F(HostTest, OptionFileKeepsItsOtherKeys) {
    OptionsFile::WriteOption(files, profile, OptionsFile::Option::ShowTask, "True");
    OptionsFile::WriteOption(files, profile, OptionsFile::Option::Service, "haltet");
    StartService();
    EXPECT_EQ(OptionsFile::GetOptions(files, profile), (OptionsFile::Options{"", "running", "", "True"}));
}

TEST_F(HostTest, TicksAreAlignedToTheSecondAndOnePassRunsPerSecond) {
    clock.Set(2026, 12, 14, 8, 0, 0, 250);
    StartService();
    EXPECT_EQ(window.armed, 750u + kTickMarginMs);  // the next boundary, plus the margin

    NextTick();  // 08:00:01.020
    EXPECT_EQ(scheduler->schedules, 1);
    EXPECT_EQ(window.armed, 980u + kTickMarginMs);

    // A tick that fires early, still in the second that had its pass, runs no pass
    // and aims at the boundary again.
    clock.Set(2026, 12, 14, 8, 0, 1, 995);
    window.armed.reset();
    Host().OnTick();
    EXPECT_EQ(scheduler->schedules, 1);
    EXPECT_EQ(window.armed, 5u + kTickMarginMs);

    NextTick();  // 08:00:02.020
    EXPECT_EQ(scheduler->schedules, 2);

    // Two ticks within one second: one pass.
    clock.Set(2026, 12, 14, 8, 0, 3, 100);
    Host().OnTick();
    clock.Set(2026, 12, 14, 8, 0, 3, 900);
    Host().OnTick();
    EXPECT_EQ(scheduler->schedules, 3);

    // A pass in every following second over a minute.
    for (int i = 0; i < 60; ++i) NextTick();
    EXPECT_EQ(scheduler->schedules, 63);
    EXPECT_EQ(Host().passes, 63);
}

TEST_F(HostTest, ATickDueDuringAPassIsSkipped) {
    StartService();
    // The pass lets events run; meanwhile the next second's tick falls due.
    window.pending.push_back([this] {
        clock.Advance(1);
        Host().OnTick();
    });
    NextTick();
    EXPECT_EQ(scheduler->schedules, 1);
    EXPECT_EQ(scheduler->maxDepth, 1);  // never inside another pass
    EXPECT_EQ(Host().skippedTicks, 1);
    ASSERT_TRUE(window.armed.has_value());  // and the timer goes on after the pass
    NextTick();
    EXPECT_EQ(scheduler->schedules, 2);
}

TEST_F(HostTest, StopDuringAPassEndsAfterThePass) {
    StartService();
    window.pending.push_back([this] { Host().OnStop(); });
    NextTick();
    EXPECT_EQ(scheduler->schedules, 1);
    EXPECT_EQ(Host().State(), HostState::Ended);
    EXPECT_EQ(window.unloads, 1);
    EXPECT_FALSE(window.armed.has_value());  // the pass's end does not re-arm the timer
    EXPECT_EQ(ServiceOption(), "haltet");
}

TEST_F(HostTest, PauseDuringAPassLeavesTheTimerOff) {
    StartService();
    window.pending.push_back([this] { EXPECT_TRUE(Host().OnPause()); });
    NextTick();
    EXPECT_FALSE(window.armed.has_value());
    EXPECT_EQ(Host().State(), HostState::Paused);
}

// No task starts once the service said it is pausing or stopping: a pause or
// stop handled while a pass lets events run ends the pass, and so does one
// that the manager was told of and that still waits to be handled.
TEST_F(HostTest, PauseAndStopEndThePass) {
    struct Case {
        const char* what;
        std::function<void(ServiceHost&)> atSecondStart;  // run by the events of the second start
        bool reportedAtSecond;  // a pause or stop reported to the manager before the second start
        bool byFixedTime;       // starts without letting events run
        int starts;             // of the five the pass would make
        HostState after;
    };
    const Case cases[] = {
        {"nothing happens", {}, false, false, 5, HostState::Running},
        {"a pause handled", [](ServiceHost& h) { EXPECT_TRUE(h.OnPause()); }, false, false, 1, HostState::Paused},
        {"a stop handled", [](ServiceHost& h) { h.OnStop(); }, false, false, 1, HostState::Ended},
        {"a pause and a continue handled",
         [](ServiceHost& h) {
             EXPECT_TRUE(h.OnPause());
             EXPECT_TRUE(h.OnContinue());
         },
         false, false, 5, HostState::Running},
        {"a pause or stop reported, by interval", {}, true, false, 1, HostState::Running},
        {"a pause or stop reported, fixed times", {}, true, true, 1, HostState::Running},
        {"fixed times, nothing happens", {}, false, true, 5, HostState::Running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::FakeEventLog log;
        FakeHostingControl ctl(log);
        FakeHostWindow win;
        FakeScheduler* made = nullptr;
        ServiceHost host(HostSeams{ctl, win, clock, files, profile}, [&made]() {
            auto s = std::make_unique<FakeScheduler>();
            made = s.get();
            return s;
        });
        ASSERT_EQ(host.Load(""), StartupResult::Serving);
        ASSERT_TRUE(host.OnStart());
        made->startsPerPass = 5;
        made->byFixedTime = c.byFixedTime;
        if (c.reportedAtSecond) ctl.haltFromQuestion = 2;
        // The first start's events run nothing, the second's run the case.
        win.pending.push_back([&] {
            if (c.atSecondStart) win.pending.push_back([&] { c.atSecondStart(host); });
        });
        clock.Advance(0, static_cast<int>(*win.armed));
        win.armed.reset();
        host.OnTick();
        EXPECT_EQ(made->starts, c.starts);
        EXPECT_EQ(made->refusals, c.starts < 5 ? 1 : 0);
        EXPECT_EQ(host.State(), c.after);
        // Events run only for starts by interval, once each.
        EXPECT_EQ(win.eventRounds, c.byFixedTime ? 0 : made->starts + made->refusals);
    }
}

TEST_F(HostTest, TimingsAreShownAfterEachTickNotAtTheStart) {
    StartService();
    EXPECT_EQ(scheduler->shows, 0);  // the start is reported without waiting for them
    NextTick();
    EXPECT_EQ(scheduler->shows, 1);
    scheduler->enabled = false;
    NextTick();
    EXPECT_EQ(scheduler->shows, 2);  // also while the switch is off
    window.pending.push_back([this] { Host().OnStop(); });
    scheduler->enabled = true;
    NextTick();
    EXPECT_EQ(scheduler->shows, 2);  // not by a program that ends
}

TEST_F(HostTest, GlobalSwitchOffRunsNoPassButKeepsTicking) {
    StartService();
    scheduler->enabled = false;
    for (int i = 0; i < 3; ++i) NextTick();
    EXPECT_EQ(scheduler->switchReads, 3);
    EXPECT_EQ(scheduler->schedules, 0);
    scheduler->enabled = true;
    NextTick();
    EXPECT_EQ(scheduler->schedules, 1);
    EXPECT_TRUE(events.entries.empty());
}

TEST_F(HostTest, TheSchedulerForgetsWhatPassedWhileNoPassRanOnPurpose) {
    StartService();
    EXPECT_EQ(scheduler->forgets, 1);  // the time before the start
    NextTick();
    EXPECT_EQ(scheduler->forgets, 1);  // a pass is no gap

    ASSERT_TRUE(Host().OnPause());
    clock.Advance(31);
    EXPECT_EQ(scheduler->forgets, 1);
    ASSERT_TRUE(Host().OnContinue());
    EXPECT_EQ(scheduler->forgets, 2);  // at the continue, before the first pass after it
    EXPECT_EQ(scheduler->schedules, 1);

    // Ticks that find the switch off run no pass and forget, each of them.
    scheduler->enabled = false;
    NextTick();
    NextTick();
    EXPECT_EQ(scheduler->forgets, 4);
    EXPECT_EQ(scheduler->schedules, 1);
    scheduler->enabled = true;
    NextTick();
    EXPECT_EQ(scheduler->forgets, 4);
    EXPECT_EQ(scheduler->schedules, 2);

    // A failed continue forgets nothing: the service stays paused.
    ASSERT_TRUE(Host().OnPause());
    window.armFailure = ZamberError(ServiceErrorNumber(8), "Zamber", "Not enough memory");
    EXPECT_FALSE(Host().OnContinue());
    EXPECT_EQ(scheduler->forgets, 4);
}

TEST_F(HostTest, ATimerThatCannotBeSetAgainIsRetriedThenTheServiceStopsWithAnError) {
    struct Case {
        const char* what;
        int failing;  // armings in a row that fail after a tick
        bool runs;
    };
    const Case cases[] = {
        {"the retry works", kTimerRetries, true},
        {"the retry fails too", kTimerRetries + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::FakeEventLog log;
        FakeHostingControl ctl(log);
        FakeHostWindow win;
        fakes::FakeFiles optionFiles{"C:\\Programme\\Zamber"};
        fakes::FakeProfileFile optionProfile{optionFiles};
        FakeScheduler* made = nullptr;
        ServiceHost host(HostSeams{ctl, win, clock, optionFiles, optionProfile}, [&made]() {
            auto s = std::make_unique<FakeScheduler>();
            made = s.get();
            return s;
        });
        ASSERT_EQ(host.Load(""), StartupResult::Serving);
        ASSERT_TRUE(host.OnStart());
        clock.Advance(0, static_cast<int>(*win.armed));
        win.failNextArms = c.failing;
        win.armed.reset();
        host.OnTick();
        EXPECT_EQ(win.armAttempts, 1 + (kTimerRetries + 1) + (c.runs ? 1 : 0));
        if (c.runs) {
            EXPECT_EQ(host.State(), HostState::Running);
            EXPECT_TRUE(win.armed.has_value());
            EXPECT_TRUE(log.entries.empty());
            EXPECT_EQ(made->schedules, 1);
            continue;
        }
        // Error entry, stopped with the error number as its exit code, never a running service without a tick.
        EXPECT_EQ(log.entries, (std::vector<Entry>{{EventKind::Error, 109,
                                                     "[-2147220104] The timer could not be set (Windows error 1400)"}}));
        EXPECT_EQ(host.State(), HostState::Ended);
        EXPECT_FALSE(host.TimerOn());
        EXPECT_FALSE(win.armed.has_value());
        EXPECT_EQ(win.unloads, 1);
        EXPECT_EQ(host.ExitCode(), static_cast<std::uint32_t>(ServiceErrorNumber(1400)));
        EXPECT_EQ(OptionsFile::ReadOption(optionFiles, optionProfile, OptionsFile::Option::Service), "haltet");
        EXPECT_EQ(made->schedules, 0);  // the timer is armed before the pass
        host.OnTick();
        EXPECT_EQ(made->schedules, 0);
    }
}

TEST_F(HostTest, ATickSkippedDuringAPassThatCannotSetTheTimerStopsTheServiceAfterThePass) {
    StartService();
    window.pending.push_back([this] {
        clock.Advance(1);
        window.failNextArms = kTimerRetries + 1;
        Host().OnTick();
    });
    NextTick();
    EXPECT_EQ(scheduler->schedules, 1);
    EXPECT_EQ(Host().State(), HostState::Ended);
    EXPECT_FALSE(window.armed.has_value());  // the end of the pass does not arm it again
    EXPECT_EQ(window.unloads, 1);
    EXPECT_EQ(events.entries.size(), 1u);
}

TEST_F(HostTest, AFailingPassIsLoggedOnceAndTheServiceKeepsTrying) {
    StartService();
    scheduler->switchFailure = ZamberError(13, "Zamber", "Type mismatch");
    for (int i = 0; i < 5; ++i) NextTick();
    EXPECT_EQ(scheduler->switchReads, 5);  // tried every second
    EXPECT_EQ(events.entries, (std::vector<Entry>{{EventKind::Error, 109, "[13] Type mismatch"}}));
    EXPECT_TRUE(Host().TimerOn());
    EXPECT_EQ(Host().State(), HostState::Running);

    // Once the switch is readable again, passes run; a new failure is logged again.
    scheduler->switchFailure.reset();
    NextTick();
    EXPECT_EQ(scheduler->schedules, 1);
    scheduler->switchFailure = ZamberError(13, "Zamber", "Type mismatch");
    NextTick();
    scheduler->switchFailure = ZamberError(75, "Zamber", "Path/File access error");
    NextTick();
    EXPECT_EQ(events.entries, (std::vector<Entry>{{EventKind::Error, 109, "[13] Type mismatch"},
                                                  {EventKind::Error, 109, "[13] Type mismatch"},
                                                  {EventKind::Error, 109, "[75] Path/File access error"}}));
}

TEST_F(HostTest, FailedSchedulerCreationStopsTheServiceWithItsErrorNumber) {
    creationFailure = ZamberError(457, "Zamber", "This key is already associated with an element of this collection");
    EXPECT_EQ(Host().Load(""), StartupResult::Failed);
    EXPECT_EQ(events.entries,
              (std::vector<Entry>{
                  {EventKind::Error, 109, "[457] This key is already associated with an element of this collection"}}));
    // The service control manager, connected first, hears that it stopped with the number.
    EXPECT_EQ(control.calls, (std::vector<std::string>{"SetControlsAccepted 2", "Start", "ReportStartFailure 457"}));
    EXPECT_EQ(Host().ExitCode(), 457u);
    EXPECT_EQ(Host().State(), HostState::Ended);
    EXPECT_FALSE(Host().OnStart());
    EXPECT_FALSE(window.armed.has_value());
    EXPECT_EQ(ServiceOption(), "");
}

TEST_F(HostTest, InstallAndRemovalLoadNoTasks) {
    creationFailure = ZamberError(7, "Zamber", "Out of memory");
    EXPECT_EQ(Host().Load("-uninstall"), StartupResult::Ended);
    EXPECT_EQ(control.calls, (std::vector<std::string>{"Uninstall"}));
    EXPECT_EQ(creations, 0);
    EXPECT_TRUE(events.entries.empty());
}

TEST_F(HostTest, UnexpectedFailuresGetAnErrorEntryToo) {
    struct Case {
        std::function<void()> raise;
        std::string text;
        std::uint32_t exitCode;
    };
    const std::vector<Case> cases = {
        {[] { throw std::bad_alloc(); }, "[7] Out of memory", 7},
        {[] { throw std::runtime_error("boom"); }, "[51] Internal error (boom)", 51},
        {[] { throw 42; }, "[51] Internal error", 51},
        {[] { throw ZamberError(0, "x", "Nothing"); }, "[0] Nothing", 1},  // never exit code 0
    };
    for (const Case& c : cases) {
        fakes::FakeEventLog log;
        FakeHostingControl ctl(log);
        ServiceHost host(HostSeams{ctl, window, clock, files, profile},
                         [&]() -> std::unique_ptr<Scheduler> {
            c.raise();
            return nullptr;
        });
        EXPECT_EQ(host.Load("-debug"), StartupResult::Failed);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0], (Entry{EventKind::Error, 109, c.text}));
        EXPECT_EQ(host.ExitCode(), c.exitCode);
    }
}

TEST_F(HostTest, FailedConnectionEndsTheStartUp) {
    control.startFailure = ZamberError(ServiceErrorNumber(1063), "Zamber", "Service controller connect failed.");
    EXPECT_EQ(Host().Load(""), StartupResult::Failed);
    EXPECT_EQ(events.entries,
              (std::vector<Entry>{{EventKind::Error, 109, "[-2147220441] Service controller connect failed."}}));
    EXPECT_EQ(Host().ExitCode(), 0x80040427u);
    EXPECT_EQ(Host().State(), HostState::Ended);
    EXPECT_EQ(creations, 0);  // outside the service control manager no task is loaded
}

TEST_F(HostTest, StartWithoutTimerFailsAndEndsTheProgram) {
    ASSERT_EQ(Host().Load(""), StartupResult::Serving);
    window.armFailure = ZamberError(ServiceErrorNumber(8), "Zamber", "Not enough memory");
    EXPECT_FALSE(Host().OnStart());
    EXPECT_EQ(events.entries, (std::vector<Entry>{{EventKind::Error, 109, "[-2147221496] Not enough memory"}}));
    EXPECT_EQ(Host().State(), HostState::Ended);
    EXPECT_EQ(window.unloads, 1);
    EXPECT_NE(Host().ExitCode(), 0u);
}

TEST_F(HostTest, FailedContinueStaysPausedWithTheTimerOff) {
    StartService();
    ASSERT_TRUE(Host().OnPause());
    window.armFailure = ZamberError(ServiceErrorNumber(8), "Zamber", "Not enough memory");
    EXPECT_FALSE(Host().OnContinue());
    EXPECT_EQ(Host().State(), HostState::Paused);
    EXPECT_FALSE(Host().TimerOn());
    EXPECT_EQ(events.entries.back(), (Entry{EventKind::Error, 109, "[-2147221496] Not enough memory"}));
}

TEST_F(HostTest, DebugModeServesLikeTheService) {
    ASSERT_EQ(Host().Load("-debug"), StartupResult::Serving);
    EXPECT_TRUE(Host().Debug());
    ASSERT_TRUE(Host().OnStart());
    NextTick();
    EXPECT_EQ(scheduler->schedules, 1);
    Host().OnStop();
    EXPECT_EQ(ServiceOption(), "haltet");
}

}  // namespace
}  // namespace zamber::service::testing
