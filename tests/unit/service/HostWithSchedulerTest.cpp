// The host driving the real scheduler object on fakes: stored tasks run while
// the service runs, and only then.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "engine/TaskScheduler.h"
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
        TaskScheduler editor(platform);
        editor.SetSchedulerEnable(true);
        TaskSettings f;
        f.enabled = true;
        f.interval = "2S";
        f.path = "C:\\Tools\\marker.exe";
        editor.SaveApp("Marker", f);
        f.path = "C:\\Tools\\missing.exe";
        editor.SaveApp("Missing", f);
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
                     [this] { return MakeTaskScheduler(platform, withWatch ? &watch : nullptr); }};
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

}  // namespace
}  // namespace zamber::service::testing
