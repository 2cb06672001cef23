// The timing the service shows other programs (NextRuns.h): its text, the
// publisher's writes, and the starts another program tells from it against
// the starts the pass then makes.
#include <cstdio>
#include <functional>
#include <set>

#include "EngineFixture.h"
#include "engine/NextRuns.h"
#include "engine/ScheduleRules.h"

namespace zamber::testing {
namespace {

constexpr auto kMachine = platform::RootKey::LocalMachine;
constexpr std::int64_t kNoDay = std::numeric_limits<std::int64_t>::min();

std::int64_t At(int y, int mo, int d, int h, int mi, int s) {
    return dates::ToSerialSeconds(dates::FromParts(y, mo, d, h, mi, s));
}

std::string Text(std::int64_t serial) { return dates::FormatGeneralDate(dates::FromSerialSeconds(serial)); }

TEST(NextRunText, RoundTripsAndRefusesAnythingElse) {
    TaskTiming t;
    t.nextRun = 3'974'600'000;
    t.firedDay = 46'005;
    EXPECT_EQ(NextRunText(t), "3974600000 46005");
    t.firedDay = kNoDay;
    EXPECT_EQ(NextRunText(t), "3974600000 -");
    for (const TaskTiming& x : {TaskTiming{5, {}, 0, {}}, TaskTiming{-7, {}, -2, {}}, TaskTiming{3'974'600'000, {}, kNoDay, {}}}) {
        const auto back = ParseNextRunText(NextRunText(x));
        ASSERT_TRUE(back) << NextRunText(x);
        EXPECT_EQ(back->nextRun, x.nextRun);
        EXPECT_EQ(back->firedDay, x.firedDay);
    }
    for (const char* bad : {"", "-", "12", "12 ", " 12 -", "12  -", "12 x", "x -", "12 - ", "1.5 -", "12 -3x",
                            "99999999999999999999 -", "12 -9223372036854775808"}) {
        EXPECT_FALSE(ParseNextRunText(bad)) << '"' << bad << '"';
    }
}

class NextRunPublishing : public EngineFixture {
protected:
    static constexpr const char* kServiceKey = "SYSTEM\\CurrentControlSet\\Services\\ZBD";
    void InstallService() { registry.SetString(kMachine, kNextRunsParentPath, "TimerInterval", "1000"); }
    std::string Shown(const std::string& task) {
        return registry.QueryString(kMachine, kNextRunsKeyPath, task).value_or("<none>");
    }
};

TEST_F(NextRunPublishing, WritesAVolatileKeyOnlyWhenATimingChanges) {
    InstallService();
    registry.CreateVolatileKey(kMachine, kNextRunsKeyPath);
    registry.SetString(kMachine, kNextRunsKeyPath, "Gone", "1 -");  // left by a service that ran before
    StoreTask("Ten", {{"Path", "C:\\ten.exe"}, {"Interval", "10S"}});
    StoreTask("Daily", {{"Path", "C:\\daily.exe"}, {"EnhancedOptions", "True"}, {"Monday", "True"},
                        {"StartTimeTrigger", "True"}, {"StartTime2", "08:00:05"}});
    SetPrograms("Ten,Daily");
    Create();
    NextRunPublisher publisher(registry);
    publisher.Publish(scheduler->Timings());
    EXPECT_TRUE(registry.Volatile(kMachine, kNextRunsKeyPath));
    EXPECT_EQ(registry.ValueNames(kMachine, kNextRunsKeyPath), (std::vector<std::string>{"Ten", "Daily"}));
    EXPECT_EQ(Shown("Ten"), std::to_string(At(2026, 12, 14, 8, 0, 0)) + " -");  // due at once
    EXPECT_EQ(publisher.writes, 2);

    // Ten starts at 08:00:00 and 08:00:10, Daily at 08:00:05: three changes in 11 passes.
    for (int i = 0; i < 11; ++i) {
        Pass();
        publisher.Publish(scheduler->Timings());
        clock.Advance(1);
    }
    EXPECT_EQ(StartStamps("Ten").size(), 2u);
    EXPECT_EQ(publisher.writes, 5);
    EXPECT_EQ(Shown("Ten"), std::to_string(At(2026, 12, 14, 8, 0, 20)) + " -");
    EXPECT_EQ(Shown("Daily").substr(Shown("Daily").find(' ') + 1), std::to_string(At(2026, 12, 14, 0, 0, 0) / 86400));
    // Nothing below the task base key but the tasks.
    EXPECT_EQ(registry.SubKeyNames(kMachine, "Software\\Tavrel\\Orvik"),
              (std::vector<std::string>{"Daily", "Settings", "Ten"}));
    EXPECT_EQ(ReadNextRuns(registry, {"Ten", "Daily", "Gone", "Missing"}).size(), 2u);
}

// The service publishes after every pass; it looks at the timings only when
// the scheduler's version says they may have changed. A change that did not
// move the version would leave zamberctl with an old time, so every kind of
// change is checked here, and a write that failed is tried again although
// nothing changed since.
TEST_F(NextRunPublishing, LooksAtTheTimingsOnlyWhenTheyMayHaveChanged) {
    InstallService();
    StoreTask("Hourly", {{"Path", "C:\\hourly.exe"}, {"Interval", "1H"}, {"StartupDelay", "1H"}});
    StoreTask("Ten", {{"Path", "C:\\ten.exe"}, {"Interval", "10S"}});
    SetPrograms("Hourly,Ten");
    Create();
    NextRunPublisher publisher(registry);
    Pass();  // Ten starts at once
    publisher.Publish(*scheduler);
    EXPECT_EQ(Shown("Ten"), std::to_string(At(2026, 12, 14, 8, 0, 10)) + " -");
    std::uint64_t version = scheduler->TimingsVersion();
    const long writes = publisher.writes;
    for (int i = 0; i < 9; ++i) {
        clock.Advance(1);
        Pass();
        scheduler->ForgetMissed();  // the last look moves; nothing that is shown
        publisher.Publish(*scheduler);
        EXPECT_EQ(scheduler->TimingsVersion(), version) << "an idle pass, second " << i + 1;
    }
    EXPECT_EQ(publisher.writes, writes);

    // Ten's next start moves it; the write fails and is made at the next look.
    clock.Advance(1);
    Pass();
    EXPECT_NE(scheduler->TimingsVersion(), version);
    version = scheduler->TimingsVersion();
    registry.readOnly = true;
    publisher.Publish(*scheduler);
    EXPECT_EQ(Shown("Ten"), std::to_string(At(2026, 12, 14, 8, 0, 10)) + " -");
    registry.readOnly = false;
    clock.Advance(1);
    Pass();
    EXPECT_EQ(scheduler->TimingsVersion(), version);
    publisher.Publish(*scheduler);
    EXPECT_EQ(Shown("Ten"), std::to_string(At(2026, 12, 14, 8, 0, 20)) + " -");

    // A task added, a task removed, the clock set back.
    const auto moves = [&](const char* what, const std::function<void()>& change) {
        const std::uint64_t before = scheduler->TimingsVersion();
        change();
        EXPECT_NE(scheduler->TimingsVersion(), before) << what;
    };
    moves("added", [&] {
        TaskSettings settings;
        settings.enabled = true;
        settings.path = "C:\\new.exe";
        settings.interval = "5M";
        store->SaveTask("New", settings);
    });
    publisher.Publish(*scheduler);
    EXPECT_NE(Shown("New"), "<none>");
    moves("removed", [&] { store->RemoveTask("Hourly"); });
    moves("clock set back", [&] {
        clock.Shift(-3 * 3600);
        Pass();
    });
}

TEST_F(NextRunPublishing, WithoutTheServiceKeyStopsTrying) {
    StoreTask("Ten", {{"Path", "C:\\ten.exe"}, {"Interval", "10S"}});
    SetPrograms("Ten");
    Create();
    NextRunPublisher publisher(registry);
    const long before = registry.writes;
    publisher.Publish(scheduler->Timings());
    publisher.Publish(scheduler->Timings());
    EXPECT_FALSE(registry.KeyExists(kMachine, kServiceKey));
    EXPECT_EQ(publisher.writes, 0);
    EXPECT_LE(registry.writes - before, 2);  // one try: delete and create, then nothing
    EXPECT_TRUE(ReadNextRuns(registry, {"Ten"}).empty());
}

// What zamberctl tells from the shown timing and the stored settings, at
// checkpoints, against the starts the pass then makes: the next three of
// each task.
TEST_F(NextRunPublishing, AnotherProgramTellsTheStartsThePassMakes) {
    InstallService();
    const std::map<std::string, Values> tasks = {
        {"Seven", {{"Interval", "7S"}, {"StartupDelay", "3S"}}},
        {"Minute", {{"Interval", "1M"}}},
        {"Window", {{"Interval", "20S"}, {"EnhancedOptions", "True"}, {"Monday", "True"}, {"TimeLimitation", "True"},
                    {"StartTime", "08:01:00"}, {"StopTime", "08:02:00"}}},
        {"Fixed", {{"EnhancedOptions", "True"}, {"Monday", "True"}, {"Thuesday", "True"}, {"StartTimeTrigger", "True"},
                   {"StartTime2", "08:01:30"}}},
        {"Tuesday", {{"Interval", "30S"}, {"EnhancedOptions", "True"}, {"Thuesday", "True"}}},
        {"Off", {{"Interval", "5S"}, {"Enabled", "False"}}},
    };
    std::string list;
    for (const auto& [name, values] : tasks) {
        Values v = values;
        v["Path"] = "C:\\" + name + ".exe";
        StoreTask(name, v);
        list += (list.empty() ? "" : ",") + name;
    }
    SetPrograms(list);
    Create();
    NextRunPublisher publisher(registry);
    const std::int64_t start = At(2026, 12, 14, 8, 0, 0);
    const std::set<std::int64_t> checkpoints = {start, start + 13, start + 75, start + 95};
    std::map<std::int64_t, std::map<std::string, std::vector<std::int64_t>>> told;
    std::vector<std::string> names;
    for (const auto& [name, values] : tasks) names.push_back(name);
    for (std::int64_t now = start; now < start + 400; ++now) {
        if (checkpoints.count(now)) {
            const auto shown = ReadNextRuns(registry, names);
            const ClockReading reading = ReadClock(clock);
            EXPECT_EQ(reading.wall, now);
            for (const std::string& name : names) {
                TaskSettings settings;
                store->LoadTask(name, settings);
                TaskTiming timing;
                if (const auto it = shown.find(name); it != shown.end()) {
                    timing = it->second;
                    timing.lastLook = {reading.wall - 1, reading.elapsedMs - 1000};
                } else {
                    timing = FirstTiming(TimesOf(settings), reading, true);  // before the first pass
                }
                told[now][name] = UpcomingStarts(settings, timing, reading, 3);
            }
        }
        Pass();
        publisher.Publish(scheduler->Timings());
        clock.Advance(1);
    }
    std::map<std::string, std::vector<std::int64_t>> made;
    for (const LogEntry& e : Log()) {
        int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
        std::sscanf(e.stamp.c_str(), "%d.%d.%d %d:%d:%d", &d, &mo, &y, &h, &mi, &s);
        if (e.started) made[e.name].push_back(At(y, mo, d, h, mi, s));
    }
    for (const auto& [at, byTask] : told) {
        for (const auto& [name, starts] : byTask) {
            std::vector<std::string> expected, got;
            for (std::int64_t s : made[name]) {
                if (s >= at && expected.size() < 3) expected.push_back(Text(s));
            }
            for (std::int64_t s : starts) {
                if (s < start + 400) got.push_back(Text(s));
            }
            EXPECT_EQ(got, expected) << name << " told at " << Text(at);
        }
    }
    // The cases the checkpoints are there for.
    EXPECT_EQ(told[start]["Seven"].front(), start + 3);
    EXPECT_EQ(told[start + 75]["Fixed"].front(), At(2026, 12, 14, 8, 1, 30));
    EXPECT_EQ(told[start + 95]["Fixed"].front(), At(2026, 12, 15, 8, 1, 30));
    EXPECT_EQ(told[start + 95]["Window"].size(), 3u);
    EXPECT_EQ(told[start]["Tuesday"].front(), At(2026, 12, 15, 0, 0, 0));
    EXPECT_TRUE(told[start]["Off"].empty());
}

}  // namespace
}  // namespace zamber::testing
