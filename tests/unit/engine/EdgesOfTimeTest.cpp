// The pass at the edges of time: gaps against late ticks, the wall clock
// jumping either way (by hand and with daylight saving time), and windows
// across midnight.
#include "EngineFixture.h"
#include "engine/ScheduleRules.h"
#include "fakes/FakeTimeZone.h"

namespace zamber::testing {
namespace {

using Times = std::vector<std::string>;

constexpr const char* kDays[] = {"Monday", "Thuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

class EdgesOfTime : public EngineFixture {
protected:
    // A normal task with every day flag and a fixed start time.
    static Values FixedAt(const char* time) {
        Values v{{"Path", "C:\\fixed.exe"}, {"EnhancedOptions", "True"}, {"StartTimeTrigger", "True"},
                 {"StartTime2", time}};
        for (const char* d : kDays) v[d] = "True";
        return v;
    }
    void One(const std::string& name, Values values) {
        StoreTask(name, std::move(values));
        SetPrograms(name);
        Create();
    }
    // Passes every `step` seconds of passing time until the local clock
    // reaches the given time; each log line keeps its UTC moment.
    void RunUntil(const dates::DateParts& until, int step = 1) {
        const dates::Date end = dates::FromParts(until);
        while (clock.Now() < end) {
            Pass();
            clock.Advance(step);
        }
    }
    // The same for a number of seconds of passing time.
    void RunFor(long long seconds, int step = 1) {
        for (long long t = 0; t < seconds; t += step) {
            Pass();
            clock.Advance(step);
        }
    }
    void Pass() {
        EngineFixture::Pass();
        while (static_cast<long>(lineUtc_.size()) < files.appends) lineUtc_.push_back(clock.UtcMs() / 1000);
    }
    // UTC seconds of the starts of a task, in order.
    std::vector<std::int64_t> StartsUtc(const std::string& name) {
        std::vector<std::int64_t> out;
        const std::vector<LogEntry> log = Log();
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].name == name && log[i].started) out.push_back(lineUtc_.at(i));
        }
        return out;
    }

    fakes::CentralEuropeanTimeZone zone;

private:
    std::vector<std::int64_t> lineUtc_;
};

// What happens between a pass at 10:29:30 and the next, around a fixed start
// time of 10:30:00.
TEST_F(EdgesOfTime, AFixedStartTimeIsMadeUpOnlyAfterLateTicksAndSmallJumps) {
    struct Case {
        const char* what;
        std::function<void()> between;
        bool fired;            // by default
        bool firedCatchingUp;  // with "CatchUpAfterGap" = "True"
    };
    const Case cases[] = {
        {"a tick 59 s late", [this] { clock.Advance(59); }, true, true},
        {"ticks skipped for exactly the grace", [this] { clock.Advance(60); }, true, true},
        {"asleep for two minutes", [this] { clock.Advance(120); }, false, true},
        {"asleep for a night", [this] { clock.Advance(10 * 3600); }, false, true},
        {"asleep for a day and a minute (today's time fell in it)", [this] { clock.Advance(86400 + 60); }, false, true},
        {"the wall clock set an hour forward",
         [this] {
             clock.Advance(1);
             clock.Shift(3600);
         },
         true, true},
        {"the wall clock set three hours forward",
         [this] {
             clock.Advance(1);
             clock.Shift(3 * 3600);
         },
         true, true},
        {"the wall clock set three hours and a second forward",
         [this] {
             clock.Advance(1);
             clock.Shift(3 * 3600 + 1);
         },
         false, true},
        {"the wall clock set a day forward",
         [this] {
             clock.Advance(1);
             clock.Shift(86400);
         },
         false, true},
        {"the host ran no pass for 31 s on purpose (paused)",
         [this] {
             clock.Advance(31);
             scheduler->ForgetMissed();  // continue
             clock.Advance(1);
         },
         false, true},
        {"paused over the start time, continued, and the next tick 2 s later",
         [this] {
             clock.Advance(31);
             scheduler->ForgetMissed();  // continue at 10:30:01
             clock.Advance(2);
         },
         false, true},
        {"passes with the global switch off",
         [this] {
             SetSwitch("False");
             for (int i = 0; i < 35; ++i) {
                 clock.Advance(1);
                 Pass();
             }
             SetSwitch("True");
             clock.Advance(1);
         },
         false, true},
        {"the service started again (what passed before is not known to it)",
         [this] {
             clock.Advance(40);
             Create();
             clock.Advance(1);
         },
         false, false},
    };
    for (const Case& c : cases) {
        for (const char* choice : {"", "False", "True"}) {
            files = fakes::FakeFiles();
            clock.Set(2026, 12, 14, 10, 29, 30, 20);
            Values fixed = FixedAt("10:30:00");
            if (*choice) fixed["CatchUpAfterGap"] = choice;
            const std::string name = std::string("Fixed") + choice;  // a key of its own: no value left from before
            One(name, fixed);
            Pass();
            c.between();
            Pass();
            const bool fired = std::string(choice) == "True" ? c.firedCatchingUp : c.fired;
            EXPECT_EQ(LogCount(name), fired ? 1u : 0u) << c.what << ", CatchUpAfterGap \"" << choice << "\"";
            // Made up once: the passes after it start nothing more that day.
            RunSeconds(5);
            EXPECT_EQ(LogCount(name), fired ? 1u : 0u) << c.what << ", CatchUpAfterGap \"" << choice << "\"";
        }
    }
}

// A task that catches up makes up a fixed start time only within the last
// 24 hours: Mondays at 10:30, asleep from Monday 10:29:30 to Tuesday.
TEST_F(EdgesOfTime, AFixedStartTimeIsMadeUpOnlyWithinTheLast24Hours) {
    for (const auto& [asleep, fired] : {std::pair{86400 - 60, 1u}, std::pair{86400 + 60, 0u}}) {
        files = fakes::FakeFiles();
        clock.Set(2026, 12, 14, 10, 29, 30, 20);  // Monday
        Values v{{"Path", "C:\\fixed.exe"}, {"EnhancedOptions", "True"}, {"StartTimeTrigger", "True"},
                 {"StartTime2", "10:30:00"}, {"Monday", "True"}, {"CatchUpAfterGap", "True"}};
        One("Mondays", v);
        Pass();
        clock.Advance(asleep);
        RunSeconds(3);
        EXPECT_EQ(LogCount("Mondays"), fired) << asleep << " s asleep";
    }
}

// Interval tasks of each kind, with and without the choice to catch up, at
// the end of each kind of gap: due during it, a task that catches up starts
// once at the first pass after it; one that does not starts nothing then and
// next one interval plus its delay after the gap ended.
TEST_F(EdgesOfTime, AtAGapsEndAnIntervalTaskStartsOnlyIfItCatchesUp) {
    struct Gap {
        const char* what;
        std::function<void()> make;  // from one second after a pass to the first pass after the gap
    };
    const Gap gaps[] = {
        {"asleep 30 minutes", [this] { clock.Advance(1800); }},
        {"hibernated 8 hours (Fast Startup)", [this] { clock.Advance(8 * 3600); }},
        {"paused 30 minutes",
         [this] {
             clock.Advance(1800);
             scheduler->ForgetMissed();  // continue
             clock.Advance(1);
         }},
        {"the global switch off for 30 minutes",
         [this] {
             SetSwitch("False");
             RunSeconds(1800, 10);
             SetSwitch("True");
         }},
        {"a pass 75 s late (beyond the grace)", [this] { clock.Advance(75); }},
        {"the wall clock set 5 hours forward",
         [this] {
             clock.Advance(1);
             clock.Shift(5 * 3600);
         }},
    };
    struct Row {
        const char* kind;
        const char* choice;
        bool catchesUp;
    };
    const Row rows[] = {
        {"0", "", true},  {"0", "True", true},  {"0", "False", false}, {"1", "", false}, {"1", "True", true},
        {"1", "False", false}, {"2", "", false}, {"2", "True", true}, {"2", "False", false},
    };
    constexpr int kInterval = 600, kDelay = 60;
    // The starts only: a reboot or shutdown announced with a warning that
    // Windows did not carry out (it goes on running here) adds a note of its own.
    const auto Starts = [this](const std::string& name) { return StartStamps(name).size(); };
    for (const Gap& g : gaps) {
        files = fakes::FakeFiles();
        SetSwitch("True");
        clock.Set(2026, 12, 14, 8, 0, 0);
        std::string programs;
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            Values v{{"Interval", "10M"}, {"StartupDelay", "1M"}, {"Path", "C:\\task.exe"}, {"Taskoption", rows[i].kind}};
            if (*rows[i].choice) v["CatchUpAfterGap"] = rows[i].choice;
            StoreTask("T" + std::to_string(i), v);
            programs += (programs.empty() ? "" : ",") + ("T" + std::to_string(i));
        }
        SetPrograms(programs);
        Create();
        // Every task has started once, and is due again 10 s from here.
        RunSeconds(kDelay + 2 * kInterval - 10);
        for (std::size_t i = 0; i < std::size(rows); ++i) ASSERT_GE(Starts("T" + std::to_string(i)), 1u) << i;
        std::map<std::string, std::size_t> before;
        for (std::size_t i = 0; i < std::size(rows); ++i) before["T" + std::to_string(i)] = Starts("T" + std::to_string(i));
        g.make();
        RunSeconds(5);  // the gap's end, and the passes right after it
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const std::string name = "T" + std::to_string(i);
            const std::string what = std::string(g.what) + ", kind " + rows[i].kind + ", CatchUpAfterGap \"" +
                                     rows[i].choice + "\"";
            EXPECT_EQ(Starts(name) - before[name], rows[i].catchesUp ? 1u : 0u) << what;
            before[name] = Starts(name);
        }
        // A task that caught up is due one interval after the gap's end; one
        // that did not, one interval and the delay after it.
        RunSeconds(kInterval + kDelay - 5);
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const std::string name = "T" + std::to_string(i);
            EXPECT_EQ(Starts(name) - before[name], rows[i].catchesUp ? 1u : 0u)
                << g.what << ": " << name << " up to one interval and the delay after the gap";
            before[name] = Starts(name);
        }
        RunSeconds(3);
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const std::string name = "T" + std::to_string(i);
            EXPECT_EQ(Starts(name) - before[name], rows[i].catchesUp ? 0u : 1u)
                << g.what << ": " << name << " one interval and the delay after the gap";
        }
    }
}

TEST_F(EdgesOfTime, AnIntervalTaskStartsOnceAfterAnyGapOrJump) {
    for (long long forward : {60LL, 3600LL, 5 * 3600LL, 40 * 86400LL}) {
        files = fakes::FakeFiles();
        clock.Set(2026, 12, 14, 8, 0, 0);
        One("Ten", {{"Interval", "10S"}, {"Path", "C:\\ten.exe"}});
        Pass();
        clock.Advance(1);
        clock.Shift(forward);
        RunSeconds(3);
        EXPECT_EQ(LogCount("Ten"), 2u) << forward;  // before, and once after the jump
    }
}

TEST_F(EdgesOfTime, ALateTickAfterMidnightMakesUpTheMomentOfTheDayBefore) {
    struct Case {
        const char* flag;
        std::size_t fired;
    };
    // 14.12.2026 is a Monday; a tick at 23:59:40, the next 40 s late at 00:00:20.
    for (const Case& c : {Case{"Monday", 1}, Case{"Thuesday", 0}}) {
        files = fakes::FakeFiles();
        clock.Set(2026, 12, 14, 23, 59, 40);
        const std::string name = std::string("Late") + c.flag;
        One(name, {{"Path", "C:\\l.exe"}, {"EnhancedOptions", "True"}, {"StartTimeTrigger", "True"},
                   {"StartTime2", "23:59:50"}, {c.flag, "True"}});
        Pass();
        clock.Advance(40);
        Pass();
        EXPECT_EQ(LogCount(name), c.fired) << c.flag;
    }
}

TEST_F(EdgesOfTime, SpringForwardFiresTheSkippedHourOnceAndIntervalsGoOn) {
    clock.SetTimeZone(zone);
    clock.Set(2026, 3, 29, 1, 50, 0);
    StoreTask("Fixed0230", FixedAt("02:30:00"));
    StoreTask("Fixed0300", FixedAt("03:00:00"));
    StoreTask("Ten", {{"Interval", "10S"}, {"Path", "C:\\ten.exe"}});
    SetPrograms("Fixed0230,Fixed0300,Ten");
    Create();
    RunUntil({2026, 3, 29, 3, 10, 0});
    // Each fixed time fires once, at the jump (as cron does) or at its own second.
    EXPECT_EQ(StartStamps("Fixed0230"), Times{"29.03.2026 03:00:00"});
    EXPECT_EQ(StartStamps("Fixed0300"), Times{"29.03.2026 03:00:00"});
    // Every ten seconds of real time, across the jump as well.
    const std::vector<std::int64_t> ten = StartsUtc("Ten");
    ASSERT_EQ(ten.size(), 120u);  // 20 minutes of real time
    for (std::size_t i = 1; i < ten.size(); ++i) EXPECT_EQ(ten[i] - ten[i - 1], 10) << i;
}

TEST_F(EdgesOfTime, AutumnRepeatsAnHourWithoutDoublesStallsOrMoves) {
    clock.SetTimeZone(zone);
    clock.Set(2026, 10, 24, 8, 0, 0);  // Saturday
    StoreTask("Fixed0230", FixedAt("02:30:00"));
    StoreTask("Ten", {{"Interval", "10S"}, {"Path", "C:\\ten.exe"}});
    StoreTask("Daily", {{"Interval", "1D"}, {"Path", "C:\\daily.exe"}});
    SetPrograms("Fixed0230,Ten,Daily");
    Create();
    RunUntil({2026, 10, 25, 1, 50, 0}, 60);
    RunFor(10 * 60 + 3600 + 3600 + 10 * 60);  // every second from 01:50 to 03:10, through 02:00 to 03:00 twice
    RunUntil({2026, 10, 26, 8, 30, 0}, 60);
    EXPECT_EQ(StartStamps("Fixed0230"), (Times{"25.10.2026 02:30:00", "26.10.2026 02:30:00"}));
    EXPECT_EQ(StartStamps("Daily"), (Times{"24.10.2026 08:00:00", "25.10.2026 08:00:00", "26.10.2026 08:00:00"}));
    // The ten-second task never waits longer than the interval after the clock went back, and never starts sooner.
    const std::vector<std::int64_t> ten = StartsUtc("Ten");
    const std::int64_t from = zone.ToUtc(dates::ToSerialSeconds(dates::FromParts(2026, 10, 25, 1, 50, 0)));
    const std::int64_t to = from + 3600 + 3600 + 20 * 60;
    long inHour = 0;
    for (std::size_t i = 1; i < ten.size(); ++i) {
        if (ten[i - 1] < from || ten[i] > to) continue;
        ++inHour;
        EXPECT_GE(ten[i] - ten[i - 1], 10) << i;
        EXPECT_LE(ten[i] - ten[i - 1], 20) << i;
    }
    EXPECT_GT(inHour, 400);
}

TEST_F(EdgesOfTime, ClockSetBackBringsRunTimesWithinReachAndKeepsNearOnes) {
    struct Case {
        const char* what;
        Values task;
        dates::DateParts created;
        dates::DateParts from;  // passes every `step` seconds until here
        dates::DateParts to;    // then the clock is set back to here, and passes go on
        int step;
        int after;               // seconds
        const char* firstAfter;  // the first start after the jump
    };
    const Case cases[] = {
        {"ten seconds, an hour back", {{"Interval", "10S"}}, {2026, 12, 14, 9, 29, 31}, {2026, 12, 14, 9, 30, 0},
         {2026, 12, 14, 8, 30, 0}, 1, 60, "14.12.2026 08:30:10"},
        {"daily at 08:00 stays at 08:00", {{"Interval", "1D"}}, {2026, 12, 14, 8, 0, 0}, {2026, 12, 14, 12, 0, 0},
         {2026, 12, 14, 9, 0, 0}, 60, 86400, "15.12.2026 08:00:00"},
        {"daily, a day back: waits one interval", {{"Interval", "1D"}}, {2026, 12, 14, 8, 0, 0},
         {2026, 12, 14, 12, 0, 0}, {2026, 12, 13, 12, 0, 0}, 60, 2 * 86400, "14.12.2026 12:00:00"},
        {"a start delay keeps what it had left", {{"Interval", "10S"}, {"StartupDelay", "1H"}},
         {2026, 12, 14, 9, 0, 0}, {2026, 12, 14, 9, 10, 0}, {2026, 12, 14, 8, 40, 0}, 60, 3600, "14.12.2026 09:31:00"},
    };
    for (const Case& c : cases) {
        files = fakes::FakeFiles();
        clock.Set(c.created);
        Values v = c.task;
        v["Path"] = "C:\\job.exe";
        One("Job", v);
        RunUntil(c.from, c.step);
        const std::size_t before = StartStamps("Job").size();
        clock.Set(c.to);
        RunFor(c.after, c.step);
        const Times stamps = StartStamps("Job");
        ASSERT_GT(stamps.size(), before) << c.what;
        EXPECT_EQ(stamps[before], c.firstAfter) << c.what;
    }
}

}  // namespace
}  // namespace zamber::testing
