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
        bool fired;
    };
    const Case cases[] = {
        {"a tick 59 s late", [this] { clock.Advance(59); }, true},
        {"ticks skipped for exactly the grace", [this] { clock.Advance(60); }, true},
        {"asleep for two minutes", [this] { clock.Advance(120); }, false},
        {"asleep for a night", [this] { clock.Advance(10 * 3600); }, false},
        {"the wall clock set an hour forward",
         [this] {
             clock.Advance(1);
             clock.Shift(3600);
         },
         true},
        {"the wall clock set three hours forward",
         [this] {
             clock.Advance(1);
             clock.Shift(3 * 3600);
         },
         true},
        {"the wall clock set three hours and a second forward",
         [this] {
             clock.Advance(1);
             clock.Shift(3 * 3600 + 1);
         },
         false},
        {"the wall clock set a day forward",
         [this] {
             clock.Advance(1);
             clock.Shift(86400);
         },
         false},
        {"the host ran no pass for 31 s on purpose (paused)",
         [this] {
             clock.Advance(31);
             scheduler->ForgetMissed();  // continue
             clock.Advance(1);
         },
         false},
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
         false},
        {"the service started again",
         [this] {
             clock.Advance(40);
             Create();
             clock.Advance(1);
         },
         false},
    };
    for (const Case& c : cases) {
        files = fakes::FakeFiles();
        clock.Set(2026, 12, 14, 10, 29, 30, 20);
        One("Fixed", FixedAt("10:30:00"));
        Pass();
        c.between();
        Pass();
        EXPECT_EQ(LogCount("Fixed"), c.fired ? 1u : 0u) << c.what;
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
