// When the pass will next start a task: the rules run forward by NextStart,
// checked by hand and against the pass itself.
#include <map>
#include <set>

#include "EngineFixture.h"
#include "engine/ScheduleRules.h"

namespace zamber::testing {
namespace {

// Turns local date parts into serial seconds through dates::FromParts and ToSerialSeconds; the
// expected times and the starts read back from the log both go through it.
std::int64_t At(int y, int mo, int d, int h, int mi, int s) {
    return dates::ToSerialSeconds(dates::FromParts(y, mo, d, h, mi, s));
}

// An empty optional reads "never", so "no start expected" and "no start found" compare equal as
// text.
std::string Text(std::optional<std::int64_t> serial) {
    return serial ? dates::FormatGeneralDate(dates::FromSerialSeconds(*serial)) : "never";
}

// A time of day as a fraction of a day: 22:00:00 is 79200 / 86400, about 0.9167.
dates::Date TimeOfDay(int h, int m, int s) { return (h * 3600 + m * 60 + s) / 86400.0; }

// An empty code stands for no interval, as the fixed-time and reboot cases below use it.
TaskSettings Interval(const char* code) {
    TaskSettings t;
    t.enabled = true;
    t.interval = code;
    return t;
}

// Sets each named day flag through its member pointer; an empty list still turns moreSettings on
// with no day set, which the "no day flag" case expects to give "never".
TaskSettings Days(TaskSettings t, std::initializer_list<FlagMember> days) {
    t.moreSettings = true;
    for (FlagMember d : days) t.*d = true;
    return t;
}

// Stop may come before start; the cases treat such a window as one that crosses midnight and
// belongs to its start day.
TaskSettings Window(TaskSettings t, dates::Date start, dates::Date stop) {
    t.timeWindow = true;
    t.windowStart = start;
    t.windowEnd = stop;
    return t;
}

// A fixed-time task carries no interval, only startTimeOnly, the time and the days.
TaskSettings Fixed(dates::Date at, std::initializer_list<FlagMember> days) {
    TaskSettings t = Days(Interval(""), days);
    t.startTimeOnly = true;
    t.fixedStartTime = at;
    return t;
}

TaskSettings Kind(TaskSettings t, TaskKind kind) {
    t.kind = kind;
    return t;
}

TaskSettings Disabled(TaskSettings t) {
    t.enabled = false;
    return t;
}

// All seven day flags, for fixed-time cases that should fire on any day.
const std::initializer_list<FlagMember> kEveryDay = {&TaskSettings::monday, &TaskSettings::tuesday,
                                                     &TaskSettings::wednesday, &TaskSettings::thursday,
                                                     &TaskSettings::friday, &TaskSettings::saturday,
                                                     &TaskSettings::sunday};

TEST(NextStart, FollowsEveryRule) {
    // Monday 14.12.2026 10:00:00; the last look was a second before.
    const std::int64_t monday10 = At(2026, 12, 14, 10, 0, 0);
    // Day number of the Monday, in whole days since the serial epoch; firedDay holds this kind of
    // number, so "already fired today" passes it.
    const std::int64_t today = monday10 / 86400;
    struct Case {
        const char* what;
        TaskSettings task;
        std::int64_t nextRun;
        std::int64_t lastLook;  // seconds before now
        // The day a fixed time last fired, or never for none.
        std::int64_t firedDay;
        const char* expected;
    };
    const std::int64_t never = std::numeric_limits<std::int64_t>::min();
    // The two cases at 09:59:10 differ only in the gap since the last look, 55 against 61 seconds;
    // only the shorter gap makes the missed time up now.
    const Case cases[] = {
        {"due now", Interval("10S"), monday10 - 3, 1, never, "14.12.2026 10:00:00"},
        {"due at its run time", Interval("10S"), monday10 + 5, 1, never, "14.12.2026 10:00:05"},
        {"disabled", Disabled(Interval("10S")), monday10, 1, never, "never"},
        {"no day flag", Days(Interval("10S"), {}), monday10, 1, never, "never"},
        {"on Wednesdays from midnight", Days(Interval("1H"), {&TaskSettings::wednesday}), monday10 - 60, 1, never,
         "16.12.2026"},
        {"window later today", Window(Days(Interval("1H"), {&TaskSettings::monday}), TimeOfDay(22, 0, 0),
                                      TimeOfDay(2, 0, 0)),
         monday10 - 60, 1, never, "14.12.2026 22:00:00"},
        {"window across midnight belongs to its start day: Sunday's",
         Window(Days(Interval("1H"), {&TaskSettings::sunday}), TimeOfDay(22, 0, 0), TimeOfDay(11, 0, 0)), monday10, 1,
         never, "14.12.2026 10:00:00"},
        {"window across midnight belongs to its start day: not Monday's morning",
         Window(Days(Interval("1H"), {&TaskSettings::monday}), TimeOfDay(22, 0, 0), TimeOfDay(11, 0, 0)), monday10, 1,
         never, "14.12.2026 22:00:00"},
        {"window: run time at its last second",
         Window(Days(Interval("1H"), {&TaskSettings::monday}), TimeOfDay(9, 0, 0), TimeOfDay(17, 0, 0)),
         At(2026, 12, 14, 17, 0, 0), 1, never, "14.12.2026 17:00:00"},
        {"window: run time after it closes, the next Monday",
         Window(Days(Interval("1H"), {&TaskSettings::monday}), TimeOfDay(9, 0, 0), TimeOfDay(17, 0, 0)),
         At(2026, 12, 14, 17, 0, 1), 1, never, "21.12.2026 09:00:00"},
        {"fixed time later today", Fixed(TimeOfDay(10, 30, 0), kEveryDay), 0, 1, never, "14.12.2026 10:30:00"},
        {"fixed time passed today", Fixed(TimeOfDay(9, 0, 0), kEveryDay), 0, 1, never, "15.12.2026 09:00:00"},
        {"fixed time already fired today", Fixed(TimeOfDay(10, 30, 0), kEveryDay), 0, 1, today,
         "15.12.2026 10:30:00"},
        {"fixed time on Saturdays", Fixed(TimeOfDay(10, 30, 0), {&TaskSettings::saturday}), 0, 1, never,
         "19.12.2026 10:30:00"},
        {"fixed time without a day", Fixed(TimeOfDay(10, 30, 0), {}), 0, 1, never, "never"},
        {"fixed time passed 50 s ago, last look 55 s ago: made up now", Fixed(TimeOfDay(9, 59, 10), kEveryDay), 0,
         55, never, "14.12.2026 10:00:00"},
        {"fixed time passed 50 s ago, last look 61 s ago: tomorrow", Fixed(TimeOfDay(9, 59, 10), kEveryDay), 0, 61,
         never, "15.12.2026 09:59:10"},
        {"reboot without an interval", Kind(Interval(""), TaskKind::Reboot), monday10, 1, never, "never"},
        {"reboot by interval", Kind(Interval("1H"), TaskKind::Reboot), monday10 + 3600, 1, never,
         "14.12.2026 11:00:00"},
        {"shutdown at a fixed time", Kind(Fixed(TimeOfDay(18, 0, 0), {&TaskSettings::monday}), TaskKind::Shutdown),
         0, 1, never, "14.12.2026 18:00:00"},
        {"a kind that names none is dispatched as usual", Kind(Interval("1M"), static_cast<TaskKind>(5)),
         monday10 + 30, 1, never, "14.12.2026 10:00:30"},
    };
    for (const Case& c : cases) {
        TaskTiming timing;
        timing.nextRun = c.nextRun;
        // Now is monday10 at elapsed 5,000,000 ms, and the last look lies c.lastLook seconds
        // earlier on both clocks: for 55 that is monday10 - 55 and 4,945,000 ms.
        timing.lastLook = {monday10 - c.lastLook, 5'000'000 - c.lastLook * 1000};
        timing.firedDay = c.firedDay;
        // NextStart gets the settings, the timing and the present reading; a task that will never
        // start comes back empty and reads "never".
        EXPECT_EQ(Text(NextStart(c.task, timing, {monday10, 5'000'000})), c.expected) << c.what;
    }
}

// The scheduler's own prediction for each task, made at checkpoints, against
// the first start the pass then makes.
class NextStartOfThePass : public EngineFixture {};

TEST_F(NextStartOfThePass, EqualsTheFirstStartThePassMakes) {
    struct Task {
        const char* name;
        Values values;
    };
    const Task tasks[] = {
        {"Ten", {{"Interval", "10S"}}},
        {"Delayed", {{"Interval", "10S"}, {"StartupDelay", "7M"}}},
        {"RebootHourly", {{"Interval", "1H"}, {"Taskoption", "1"}}},
        {"MondayNight", {{"Interval", "1H"}, {"EnhancedOptions", "True"}, {"Monday", "True"}, {"TimeLimitation", "True"},
                         {"StartTime", "22:30:00"}, {"StopTime", "02:00:00"}}},
        {"SundayNight", {{"Interval", "10M"}, {"EnhancedOptions", "True"}, {"Sunday", "True"},
                         {"TimeLimitation", "True"}, {"StartTime", "23:00:00"}, {"StopTime", "01:30:00"}}},
        {"MondayLate", {{"EnhancedOptions", "True"}, {"Monday", "True"}, {"StartTimeTrigger", "True"},
                        {"StartTime2", "23:59:59"}}},
        {"TuesdayEarly", {{"EnhancedOptions", "True"}, {"Thuesday", "True"}, {"StartTimeTrigger", "True"},
                          {"StartTime2", "00:00:30"}}},
        {"Tuesdays", {{"Interval", "1D"}, {"EnhancedOptions", "True"}, {"Thuesday", "True"}}},
        {"AtCreation", {{"EnhancedOptions", "True"}, {"Monday", "True"}, {"Thuesday", "True"},
                        {"StartTimeTrigger", "True"}, {"StartTime2", "22:20:00"}}},
    };
    std::string list;
    for (const Task& t : tasks) {
        Values v = t.values;
        v["Path"] = std::string("C:\\") + t.name + ".exe";
        StoreTask(t.name, v);
        list += (list.empty() ? "" : ",") + std::string(t.name);
    }
    SetPrograms(list);
    // Creation falls at 22:20:00, AtCreation's own fixed time, yet the first prediction expects it
    // only on Tuesday.
    clock.Set(2026, 12, 14, 22, 20, 0, 20);  // Monday evening
    Create();

    // Passes every second to 00:40, but for a tick 40 s late at 23:59:30: a
    // prediction made before that holds only up to it.
    const std::int64_t lateTick = At(2026, 12, 14, 23, 59, 30);
    const std::int64_t end = At(2026, 12, 15, 0, 40, 0);
    // 00:00:10 is the first second after the jump, 00:00:11 the second after that.
    const std::set<std::int64_t> checkpoints = {At(2026, 12, 14, 22, 20, 0), At(2026, 12, 14, 23, 5, 10),
                                                At(2026, 12, 15, 0, 0, 10), At(2026, 12, 15, 0, 0, 11)};
    // A prediction is checked only against starts in [at, validBefore).
    struct Prediction {
        std::int64_t at;
        std::int64_t validBefore;
        std::map<std::string, std::optional<std::int64_t>> next;
    };
    std::vector<Prediction> predictions;
    // The fixed clock does not stop the loop by itself; it ends once now reaches end.
    while (true) {
        dates::DateParts parts = clock.LocalNow();
        // The milliseconds are dropped so that now is a whole second, matching the checkpoints and
        // the log stamps.
        parts.millisecond = 0;
        const std::int64_t now = dates::ToSerialSeconds(dates::FromParts(parts));
        if (now >= end) break;
        if (checkpoints.count(now)) {  // before the pass of that second
            // Predictions made up to the late tick hold only until its second is over, because the
            // jump can change what starts: the 23:05:10 one is checked up to 23:59:30 inclusive.
            Prediction p{now, now <= lateTick ? lateTick + 1 : end, {}};
            // NextStarts gives each task's name and its next start as a date, or none.
            for (const auto& planned : scheduler->NextStarts()) {
                p.next[planned.name] =
                    planned.next ? std::optional<std::int64_t>(dates::ToSerialSeconds(*planned.next)) : std::nullopt;
            }
            predictions.push_back(std::move(p));
        }
        Pass();
        // 23:59:30 plus 40 is 00:00:10; every other pass is one second after the last.
        clock.Advance(now == lateTick ? 40 : 1);
    }
    // The starts, from the log: each line's stamp is the second of its pass.
    std::map<std::string, std::vector<std::int64_t>> starts;
    // Each stamp reads day.month.year hours:minutes:seconds and is turned back into serial
    // seconds.
    for (const LogEntry& e : Log()) {
        int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
        std::sscanf(e.stamp.c_str(), "%d.%d.%d %d:%d:%d", &d, &mo, &y, &h, &mi, &s);
        starts[e.name].push_back(At(y, mo, d, h, mi, s));
    }
    ASSERT_EQ(predictions.size(), checkpoints.size());
    for (const Prediction& p : predictions) {
        for (const Task& t : tasks) {
            // The earliest logged start inside this prediction's span; the log is written in pass
            // order, so the first match is the earliest.
            std::optional<std::int64_t> first;
            for (std::int64_t s : starts[t.name]) {
                if (s >= p.at && s < p.validBefore) {
                    first = s;
                    break;
                }
            }
            std::optional<std::int64_t> predicted = p.next.at(t.name);
            if (predicted && *predicted >= p.validBefore) predicted.reset();  // after what this run shows
            EXPECT_EQ(Text(predicted), Text(first)) << t.name << " predicted at " << Text(p.at);
        }
    }
    // The checkpoints saw what they were put there for.
    EXPECT_EQ(Text(predictions[0].next.at("Delayed")), "14.12.2026 22:27:00");
    EXPECT_EQ(Text(predictions[0].next.at("AtCreation")), "15.12.2026 22:20:00");
    // Only Sunday's window, 23:00 to 01:30, so from Monday evening the next one opens six days
    // later.
    EXPECT_EQ(Text(predictions[0].next.at("SundayNight")), "20.12.2026 23:00:00");
    // At 23:05:10 the late tick has not happened yet, so the fixed time is still ahead.
    EXPECT_EQ(Text(predictions[1].next.at("MondayLate")), "14.12.2026 23:59:59");
    // The jump skipped 23:59:59; the checkpoint at 00:00:10 is read before that second's pass,
    // which then starts it.
    EXPECT_EQ(Text(predictions[2].next.at("MondayLate")), "15.12.2026 00:00:10");  // made up after the late tick
    // At 00:00:11 Tuesday's 00:00:30 is still ahead and is not yet due.
    EXPECT_EQ(Text(predictions[3].next.at("TuesdayEarly")), "15.12.2026 00:00:30");
}

}  // namespace
}  // namespace zamber::testing
