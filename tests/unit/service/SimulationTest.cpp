// A year in the life of a workstation, on the fake clock with Central
// European daylight saving time: the real service host and scheduler run a
// small table of tasks through sessions of use with sleeps, hibernation and
// Fast Startup, pauses, the global switch off, service restarts, late ticks
// and clocks set by hand, placed on purpose around the tasks' start times.
// Between sessions the machine sleeps, goes off with Fast Startup (the
// service is hibernated with Windows) or shuts down, so the quiet stretches
// are stepped over.
//
// An oracle, written here from the rules and not calling the engine, lists
// the starts it expects; the test compares both lists, prints the first
// difference and the figures: starts expected, started, made up, doubled,
// lost, and per task how often a gap's end started it (caught up) or moved
// it on without a start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "HostFixture.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePower.h"
#include "fakes/FakeProgramStarter.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeTimeZone.h"
#include "service/SchedulerAdapter.h"
#include "store/RegistryPath.h"

namespace zamber::service::testing {
namespace {

// --- the tasks ---------------------------------------------------------------

struct TaskRow {
    const char* name;
    const char* kind;      // "Taskoption": 0 normal, 1 reboot, 2 shutdown
    const char* interval;  // interval code
    const char* delay;     // start delay
    const char* days;      // "Mo Tu We Th Fr Sa Su"; empty: no further settings
    const char* window;    // "HH:MM:SS-HH:MM:SS"; empty: no time window
    const char* fixedAt;   // fixed start time; empty: none
    const char* catchUp;   // "CatchUpAfterGap": "True", "False", or empty (absent: the kind's default)
    const char* standsFor;
};

const TaskRow kTasks[] = {
    {"Ten", "0", "10S", "", "", "", "", "", "an interval of ten seconds: no pause, no burst; catches up"},
    {"TenOff", "0", "10S", "", "", "", "", "False", "ten seconds, no catching up: ten seconds after each gap"},
    {"Daily", "0", "1D", "", "", "", "", "", "a daily interval keeps its wall-clock time"},
    {"Weekly", "0", "1W", "5M", "", "", "", "", "a weekly interval after a start delay"},
    {"HourlyOff", "0", "1H", "1M", "", "", "", "False", "hourly without catching up: an hour and its delay after a gap"},
    {"RebootDaily", "1", "1D", "", "", "", "", "", "reboot by interval: never at a gap's end"},
    {"RebootHourly", "1", "1H", "", "", "", "", "True", "reboot by interval that catches up (not at a service start)"},
    {"Shutdown2H", "2", "2H", "", "", "", "", "", "shutdown by interval: never at a gap's end"},
    {"Shutdown3H", "2", "3H", "", "Mo We Fr Sa", "", "", "True", "shutdown on some days that catches up"},
    {"Fixed0230", "0", "", "", "Mo Tu We Th Fr Sa Su", "", "02:30:00", "", "a fixed time inside both changed hours"},
    {"Reboot0215", "1", "", "", "Su", "", "02:15:00", "", "reboot at a fixed time on Sundays, the days of the changes"},
    {"Shutdown1800", "2", "", "", "Mo Tu We Th Fr", "", "18:00:00", "", "shutdown at a fixed time: the laptop"},
    {"Fixed1800", "0", "", "", "Mo Tu We Th Fr", "", "18:00:00", "True", "a fixed time made up within 24 hours"},
    {"Reboot0030", "1", "", "", "Mo Tu We Th Fr Sa Su", "", "00:30:00", "True", "a reboot at a fixed time made up"},
    {"Late2359", "0", "", "", "Tu", "", "23:59:50", "", "a fixed time just before midnight"},
    {"NightWindow", "0", "1H", "", "Mo Th", "22:00:00-02:00:00", "", "", "an hourly window across midnight"},
    {"NightWindowOff", "0", "30M", "", "Mo Tu We Th Fr Sa Su", "22:00:00-02:00:00", "", "False",
     "a half-hourly window across midnight that does not catch up"},
    {"MidnightTen", "0", "10S", "", "Sa", "23:58:00-00:02:00", "", "", "a ten-second window across midnight"},
};

constexpr std::int64_t kDay = 86400;
constexpr const char* kTasksKey = "HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik";
constexpr const char* kSettingsKey = "HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings";

// --- the oracle: the rules, written out on their own -------------------------

int HmsSeconds(const std::string& hms) {
    return std::stoi(hms.substr(0, 2)) * 3600 + std::stoi(hms.substr(3, 2)) * 60 + std::stoi(hms.substr(6, 2));
}

std::int64_t CodeSeconds(const std::string& code) {
    if (code.empty()) return 0;
    const std::int64_t n = std::stoll(code.substr(0, code.size() - 1));
    switch (code.back()) {
        case 'S': return n;
        case 'M': return n * 60;
        case 'H': return n * 3600;
        case 'D': return n * kDay;
        case 'W': return n * 7 * kDay;
        default: return 0;
    }
}

// Sunday = 0 ... Saturday = 6 of a local serial day (1899-12-30 was a Saturday).
int WeekdayOfDay(std::int64_t day) { return static_cast<int>(((day + 6) % 7 + 7) % 7); }

std::int64_t DayOfWall(std::int64_t wall) { return (wall - ((wall % kDay) + kDay) % kDay) / kDay; }

// A start, at a pass: the elapsed clock tells passes apart (the wall clock
// and UTC may show a second twice when the clock is set back).
struct Start {
    std::int64_t real;  // elapsed milliseconds
    std::int64_t wall;  // local serial seconds
    std::string task;
    bool operator<(const Start& o) const { return real != o.real ? real < o.real : task < o.task; }
    bool operator==(const Start& o) const = default;
};

class Oracle {
public:
    Oracle() {
        for (const TaskRow& row : kTasks) {
            Task t;
            t.name = row.name;
            t.interval = CodeSeconds(row.interval);
            t.delay = CodeSeconds(row.delay);
            t.rebootOrShutdown = std::string(row.kind) != "0";
            t.furtherSettings = *row.days != '\0';
            static const char* const kNames[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
            for (int d = 0; d < 7; ++d) t.on[d] = std::string(row.days).find(kNames[d]) != std::string::npos;
            if (*row.window != '\0') {
                t.window = true;
                t.opens = HmsSeconds(std::string(row.window).substr(0, 8));
                t.closes = HmsSeconds(std::string(row.window).substr(9, 8));
            }
            if (*row.fixedAt != '\0') {
                t.fixed = true;
                t.at = HmsSeconds(row.fixedAt);
            }
            // Without a choice: a normal task by interval catches up, the others do not.
            const std::string choice = row.catchUp;
            t.catchUp = choice.empty() ? !t.rebootOrShutdown && !t.fixed : choice == "True";
            tasks_.push_back(t);
        }
    }

    // The service starts, which ends a gap. A task by interval waits for its
    // start delay when it catches up and is a normal task; otherwise (a
    // choice not to catch up, or a reboot or shutdown, which a start of
    // Windows may have just carried out) one interval more. What fell due
    // while the service was stopped is not known to it: nothing is made up.
    void ServiceStarts(std::int64_t wall, std::int64_t real) {
        running_ = true;
        paused_ = false;
        lastPassWall_.reset();
        latestWall_ = wall;
        for (Task& t : tasks_) {
            const bool waitsOneInterval = t.rebootOrShutdown || !t.catchUp;
            t.next = wall + t.delay + (waitsOneInterval ? t.interval : 0);
            t.seenWall = wall;
            t.seenReal = real;
            t.firedOn.reset();
            t.gapFrom = wall;
        }
    }
    void ServiceStops() { running_ = false; }
    void Paused() { paused_ = true; }
    void Continued(std::int64_t wall, std::int64_t real) {
        paused_ = false;
        ReadClock(wall);
        Overlook(wall, real);
    }
    void Switch(bool on) { switchOn_ = on; }

    // A tick of the running service's timer at this moment.
    void Tick(std::int64_t wall, std::int64_t real) {
        if (!running_ || paused_) return;
        if (lastPassWall_ == wall) return;  // one pass per second of the wall clock
        lastPassWall_ = wall;
        ++passes;
        ReadClock(wall);
        if (!switchOn_) {
            Overlook(wall, real);
            return;
        }
        for (Task& t : tasks_) {
            // A gap: passes left out on purpose, or more than a minute since
            // the last look, or a wall clock that jumped more than three
            // hours ahead of the time that passed.
            const std::int64_t realGap = real - t.seenReal;
            const std::int64_t jump = (wall - t.seenWall) * 1000 - realGap;
            const bool clockGap = realGap < 0 || realGap > 60'000 || jump > 3 * 3600 * 1000;
            const bool gap = t.gapFrom.has_value() || clockGap;
            inGap_ = false;
            if (Starts(t, wall, gap)) {
                expected.push_back({real, wall, t.name});
                if (inGap_) ++caughtUp[t.name];
            }
            t.seenWall = wall;
            t.seenReal = real;
            t.gapFrom.reset();
        }
    }

    std::vector<Start> expected;
    long passes = 0;
    std::map<std::string, long> caughtUp;   // starts at a gap's end
    std::map<std::string, long> movedOn;    // due at a gap's end, moved on without a start

private:
    struct Task {
        std::string name;
        std::int64_t interval = 0, delay = 0;
        bool rebootOrShutdown = false;
        bool furtherSettings = false;
        std::array<bool, 7> on{};
        bool window = false;
        int opens = 0, closes = 0;
        bool fixed = false;
        int at = 0;
        bool catchUp = false;
        // what the scheduler knows of it
        std::int64_t next = 0;
        std::int64_t seenWall = 0, seenReal = 0;
        std::optional<std::int64_t> firedOn;
        std::optional<std::int64_t> gapFrom;  // passes were left out since this wall time
    };

    // The wall clock went back: no task waits longer than its interval, or
    // than it had left to wait, from now.
    void ReadClock(std::int64_t wall) {
        if (wall < latestWall_) {
            for (Task& t : tasks_) {
                const std::int64_t left = t.next - latestWall_;
                t.next = std::min(t.next, wall + std::max({t.interval, std::int64_t{1}, left}));
            }
        }
        latestWall_ = wall;
    }

    // Passes were left out on purpose: a gap, from the last look on.
    void Overlook(std::int64_t wall, std::int64_t real) {
        for (Task& t : tasks_) {
            if (!t.gapFrom) t.gapFrom = t.seenWall;
            t.seenWall = wall;
            t.seenReal = real;
        }
    }

    bool Starts(Task& t, std::int64_t wall, bool gap) {
        const std::int64_t today = DayOfWall(wall);
        if (!t.furtherSettings) return Due(t, wall, gap);
        if (t.window) {
            const int s = static_cast<int>(wall - today * kDay);
            std::optional<std::int64_t> owner;
            if (t.closes < t.opens) {  // across midnight: the part after it belongs to the day before
                if (s >= t.opens) owner = today;
                if (s <= t.closes) owner = today - 1;
            } else if (s >= t.opens && s <= t.closes) {
                owner = today;
            }
            return owner && t.on[WeekdayOfDay(*owner)] && Due(t, wall, gap);
        }
        if (t.fixed) {
            // Without a gap: the start times after the last look. After one:
            // for a task that catches up the latest start time since the gap
            // began and within the last 24 hours; for one that does not,
            // those since the gap ended (where passes left out on purpose
            // ended, or else this second).
            const std::int64_t sinceGapEnded = gap && !t.gapFrom ? wall - 1 : t.seenWall;
            std::int64_t after = sinceGapEnded;
            if (gap && t.catchUp) after = std::min(std::max(t.gapFrom.value_or(t.seenWall), wall - kDay - 1), wall - 1);
            for (const std::int64_t day : {today, today - 1}) {
                const std::int64_t moment = day * kDay + t.at;
                if (moment > after && moment <= wall && t.firedOn != day && t.on[WeekdayOfDay(day)]) {
                    t.firedOn = day;
                    inGap_ = moment <= std::min(sinceGapEnded, wall - 1);  // made up: it fell in the gap
                    return true;
                }
            }
            return false;
        }
        return t.on[WeekdayOfDay(today)] && Due(t, wall, gap);
    }

    // The interval rule; at a gap's end a task that does not catch up is
    // moved on by its interval and delay instead of starting.
    bool Due(Task& t, std::int64_t wall, bool gap) {
        if (t.next > wall) return false;
        if (t.rebootOrShutdown && t.interval == 0) return false;
        if (gap && !t.catchUp) {
            t.next = wall + t.delay + std::max<std::int64_t>(t.interval, 1);
            ++movedOn[t.name];
            return false;
        }
        t.next = wall + std::max<std::int64_t>(t.interval, 1);
        inGap_ = gap;
        return true;
    }

    std::vector<Task> tasks_;
    bool running_ = false;
    bool paused_ = false;
    bool switchOn_ = true;
    std::optional<std::int64_t> lastPassWall_;
    std::int64_t latestWall_ = 0;
    bool inGap_ = false;  // the latest start was due during a gap
};

// --- the workstation -----------------------------------------------------------

// The log file, with the UTC moment of each line.
class RecordingFiles : public fakes::FakeFiles {
public:
    explicit RecordingFiles(fakes::FakeClock& clock) : FakeFiles("C:\\Programme\\Zamber"), clock_(clock) {}
    bool AppendLine(std::string_view path, std::string_view line) override {
        const auto lt = line.find('<');
        const auto gt = line.rfind('>');
        const bool started = line.ends_with("> wurde ausgeführt.");
        // Only the lines of starts and refused starts: not the note that a
        // reboot announced with a warning did not happen (Windows goes on
        // running here).
        if (!started && line.find("... konnte Task: <") == std::string_view::npos) {
            return FakeFiles::AppendLine(path, line);
        }
        dates::DateParts p = clock_.LocalNow();
        p.millisecond = 0;
        lines.push_back({clock_.ElapsedMilliseconds(), dates::ToSerialSeconds(dates::FromParts(p)),
                         std::string(line.substr(lt + 1, gt - lt - 1)), started});
        return FakeFiles::AppendLine(path, line);
    }
    struct Line {
        std::int64_t real;
        std::int64_t wall;
        std::string task;
        bool started;
    };
    std::vector<Line> lines;

private:
    fakes::FakeClock& clock_;
};

// Small and the same everywhere: the scenario must not depend on the library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint32_t Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low + 1)); }
    bool Chance(int percent) { return Between(1, 100) <= percent; }

private:
    std::uint64_t state_;
};

// What happens around the focus moment of a session.
enum class Around {
    Nothing,
    PausedAcross,       // pause 23 s before, continue 8 s after (the case measured under wine)
    PausedBefore,       // pause and continue before it
    SwitchedOffAcross,  // global switch off 20 s before, on 10 s after
    RestartedAcross,    // service stopped 30 s before, started 15 s after
    AsleepAcross,       // asleep from 10 s before to 5 minutes after
    HibernatedAcross,   // hibernated from 10 s before to two hours after
    LateTickAcross,     // the ticks stop 20 s before and come back 45 s late
    BusyBeyondGrace,    // no tick from 30 s before to 45 s after (75 s)
    WallHourForward,    // the wall clock set an hour forward half an hour before
    WallFiveHoursForward,
    WallHourBack,       // the wall clock set an hour back 30 s after: it passes again
    Count,
};

const char* const kAroundNames[] = {"nothing",          "paused across",     "paused before",    "switch off across",
                                    "restart across",   "asleep across",     "hibernated across", "late tick across",
                                    "busy beyond grace", "wall +1 h",        "wall +5 h",        "wall -1 h"};

// How a session ends. Asleep and Fast Startup look the same to the service:
// Windows keeps it in memory, the elapsed clock counts the time off.
enum class Ending { Asleep, FastStartup, Shutdown, Count };
const char* const kEndingNames[] = {"asleep", "Fast Startup", "shut down"};

class Workstation {
public:
    Workstation() {
        clock.SetTimeZone(zone);
        clock.Set(2026, 1, 1, 0, 0, 0, 0);
        RegistryPath::WriteValue(registry, kSettingsKey, "SchedulerEnable", "True");
        std::string programs;
        for (const TaskRow& row : kTasks) {
            const std::string key = std::string(kTasksKey) + "\\" + row.name;
            const std::string days = row.days;
            const auto set = [&](const char* value, const std::string& text) {
                RegistryPath::WriteValue(registry, key, value, text);
            };
            set("Enabled", "True");
            set("Taskoption", row.kind);
            set("Interval", row.interval);
            set("StartupDelay", row.delay);
            set("Path", std::string("C:\\Tools\\") + row.name + ".exe");
            set("Parameters", "");
            set("EnhancedOptions", days.empty() ? "False" : "True");
            const std::pair<const char*, const char*> dayValues[] = {{"Mo", "Monday"},   {"Tu", "Thuesday"},
                                                                     {"We", "Wednesday"}, {"Th", "Thursday"},
                                                                     {"Fr", "Friday"},   {"Sa", "Saturday"},
                                                                     {"Su", "Sunday"}};
            for (const auto& [abbr, value] : dayValues) set(value, days.find(abbr) != std::string::npos ? "True" : "False");
            const std::string window = row.window;
            set("TimeLimitation", window.empty() ? "False" : "True");
            set("StartTime", window.empty() ? "00:00:00" : window.substr(0, 8));
            set("StopTime", window.empty() ? "00:00:00" : window.substr(9, 8));
            set("StartTimeTrigger", *row.fixedAt ? "True" : "False");
            set("StartTime2", *row.fixedAt ? row.fixedAt : "00:00:00");
            if (*row.catchUp) set("CatchUpAfterGap", row.catchUp);
            programs += (programs.empty() ? "" : ",") + std::string(row.name);
        }
        RegistryPath::WriteValue(registry, kSettingsKey, "Programs", programs);
    }

    std::int64_t Wall() {
        dates::DateParts p = clock.LocalNow();
        p.millisecond = 0;
        return dates::ToSerialSeconds(dates::FromParts(p));
    }
    std::int64_t Real() { return clock.ElapsedMilliseconds(); }
    std::int64_t Utc() { return clock.UtcMs() / 1000; }
    std::string Now() {
        return dates::FormatGeneralDate(dates::FromSerialSeconds(Wall())) + (zone.OffsetAt(Utc()) == 7200 ? " CEST" : " CET");
    }
    void Note(const std::string& what) { journal.push_back({Real(), Now() + "  " + what}); }

    bool Running() const { return service_ != nullptr; }
    bool Paused() const { return paused_; }

    void Boot() {
        service_ = std::make_unique<Service>(*this);
        EXPECT_EQ(service_->host.Load(""), StartupResult::Serving);
        EXPECT_TRUE(service_->host.OnStart());
        paused_ = false;
        oracle.ServiceStarts(Wall(), Real());
        boots.push_back(Real());
        Note("service started");
    }
    void Shutdown() {
        service_->host.OnStop();
        passes += service_->host.passes;
        service_.reset();
        oracle.ServiceStops();
        Note("service stopped");
    }
    void Pause() {
        EXPECT_TRUE(service_->host.OnPause());
        paused_ = true;
        oracle.Paused();
        ++pauses;
        Note("paused");
    }
    void Continue() {
        EXPECT_TRUE(service_->host.OnContinue());
        paused_ = false;
        oracle.Continued(Wall(), Real());
        Note("continued");
    }
    void Switch(bool on) {
        RegistryPath::WriteValue(registry, kSettingsKey, "SchedulerEnable", on ? "True" : "False");
        oracle.Switch(on);
        switchOffs += on ? 0 : 1;
        Note(on ? "switch on" : "switch off");
    }
    // Time passes without a tick (asleep, paused, stopped, off).
    void Pass(std::int64_t ms) {
        if (ms > 0) clock.Advance(ms / 1000, static_cast<int>(ms % 1000));
    }
    // The wall clock set by hand.
    void SetWall(std::int64_t seconds) {
        clock.Shift(seconds);
        ++wallChanges;
        Note("wall clock set by " + std::to_string(seconds) + " s");
    }
    // The armed tick comes `lateMs` after it was due.
    void Tick(std::int64_t lateMs) {
        FakeHostWindow& w = service_->window;
        ASSERT_TRUE(w.armed.has_value()) << Now();
        const std::int64_t ms = *w.armed + lateMs;
        w.armed.reset();
        clock.Advance(ms / 1000, static_cast<int>(ms % 1000));
        service_->host.OnTick();
        oracle.Tick(Wall(), Real());
        lateTicks += lateMs > 0 ? 1 : 0;
    }
    long Passes() const { return passes + (service_ ? service_->host.passes : 0); }

    fakes::CentralEuropeanTimeZone zone;
    fakes::FakeClock clock;
    fakes::FakeRegistry registry;
    RecordingFiles files{clock};
    fakes::FakeProfileFile profile{files};
    fakes::FakeProgramStarter starter;
    fakes::FakePower power;
    fakes::FakeMessageSink sink;
    platform::Platform platform{registry, profile, files, clock, starter, power, sink};
    Oracle oracle;
    std::vector<std::pair<std::int64_t, std::string>> journal;  // what happened, by the elapsed clock
    std::vector<std::int64_t> boots;  // elapsed ms of each service start
    long pauses = 0, switchOffs = 0, wallChanges = 0, lateTicks = 0;

private:
    struct Service {
        explicit Service(Workstation& w)
            : control(events),
              host(HostSeams{control, window, w.clock, w.files, w.profile}, [&w]() { return MakeScheduler(w.platform, nullptr); }) {}
        fakes::FakeEventLog events;
        FakeHostingControl control;
        FakeHostWindow window;
        ServiceHost host;
    };
    std::unique_ptr<Service> service_;
    bool paused_ = false;
    long passes = 0;
};

// --- the year ------------------------------------------------------------------

struct Session {
    std::int64_t begin, end;          // wall
    std::vector<std::int64_t> focus;  // wall moments with dense ticks around them
    Around around = Around::Nothing;  // placed at focus[0]
    Ending ending = Ending::Asleep;
};

class Year {
public:
    explicit Year(Workstation& w) : w_(w), random_(20261225) {}

    void Live() {
        const std::int64_t first = DayOfWall(dates::ToSerialSeconds(dates::FromParts(2026, 1, 1)));
        const std::int64_t last = DayOfWall(dates::ToSerialSeconds(dates::FromParts(2026, 12, 31)));
        for (std::int64_t day = first; day <= last; ++day) {
            for (const Session& s : Plan(day)) {
                if (s.begin <= w_.Wall()) continue;  // the day went otherwise (a clock set forward)
                Run(s);
            }
        }
        if (w_.Running()) {
            if (w_.Paused()) w_.Continue();
            w_.Shutdown();
        }
    }

    std::map<Around, int> arounds;
    std::map<Ending, int> endings;

private:
    std::vector<Session> Plan(std::int64_t day) {
        std::vector<Session> plan;
        const dates::DateParts date = dates::ToParts(dates::FromSerialSeconds(day * kDay));
        const bool spring = date.month == 3 && date.day == 29;
        const bool autumn = date.month == 10 && date.day == 25;
        if (spring || autumn) {
            // On through the changed hour, nothing else in the way.
            Session s{day * kDay + HmsSeconds("01:50:00"), day * kDay + HmsSeconds("03:10:00"), {}, Around::Nothing};
            for (const char* t : {"02:00:00", "02:15:00", "02:30:00", "03:00:00"}) s.focus.push_back(day * kDay + HmsSeconds(t));
            plan.push_back(s);
            return plan;
        }
        if (!random_.Chance(38)) return plan;  // a day away
        // Moments worth being awake for.
        const std::int64_t candidates[] = {
            day * kDay + HmsSeconds("02:15:00"), day * kDay + HmsSeconds("02:30:00"),
            day * kDay + HmsSeconds("08:00:00") + random_.Between(0, 7200), day * kDay + HmsSeconds("18:00:00"),
            day * kDay + HmsSeconds("22:00:00"), day * kDay + HmsSeconds("23:58:00"),
            day * kDay + HmsSeconds("23:59:50"), (day + 1) * kDay + HmsSeconds("00:30:00"),
            (day + 1) * kDay + HmsSeconds("02:00:00"),
        };
        std::set<std::int64_t> chosen;
        const int sessions = random_.Between(1, 3);
        while (static_cast<int>(chosen.size()) < sessions) chosen.insert(candidates[random_.Between(0, 8)]);
        for (const std::int64_t focus : chosen) {
            Session s;
            s.begin = focus - random_.Between(2, 10) * 60 - random_.Between(0, 59);
            s.end = focus + random_.Between(3, 12) * 60;
            s.focus = {focus};
            s.around = static_cast<Around>(random_.Between(0, static_cast<int>(Around::Count) - 1));
            s.ending = random_.Chance(30) ? Ending::Shutdown : random_.Chance(40) ? Ending::FastStartup : Ending::Asleep;
            if (!plan.empty() && s.begin <= plan.back().end) continue;
            plan.push_back(s);
        }
        return plan;
    }

    // The machine wakes (or boots) at the beginning, is used, and sleeps or
    // shuts down at the end.
    void Run(const Session& s) {
        w_.Pass((s.begin - w_.Wall()) * 1000);
        w_.Note("session");
        if (!w_.Running()) w_.Boot();
        if (w_.Paused()) w_.Continue();  // left paused at the end of the last session
        ++arounds[s.around];

        // Events at wall times, in order; each runs once.
        const std::int64_t m = s.focus.front();
        std::deque<std::pair<std::int64_t, std::function<void()>>> events;
        std::int64_t forcedLate = -1;
        switch (s.around) {
            case Around::Nothing: break;
            case Around::PausedAcross:
                events.push_back({m - 23, [this] { w_.Pause(); }});
                events.push_back({m + 8, [this] { w_.Continue(); }});
                break;
            case Around::PausedBefore:
                events.push_back({m - 8, [this] { w_.Pause(); }});
                events.push_back({m - 3, [this] { w_.Continue(); }});
                break;
            case Around::SwitchedOffAcross:
                events.push_back({m - 20, [this] { w_.Switch(false); }});
                events.push_back({m + 10, [this] { w_.Switch(true); }});
                break;
            case Around::RestartedAcross:
                events.push_back({m - 30, [this] { w_.Shutdown(); }});
                events.push_back({m + 15, [this] { w_.Boot(); }});
                break;
            case Around::AsleepAcross: events.push_back({m - 10, [this] { asleepFor_ = 310; }}); break;
            case Around::HibernatedAcross: events.push_back({m - 10, [this] { asleepFor_ = 2 * 3600 + 10; }}); break;
            case Around::LateTickAcross: events.push_back({m - 20, [&forcedLate] { forcedLate = 44'000; }}); break;
            case Around::BusyBeyondGrace: events.push_back({m - 30, [&forcedLate] { forcedLate = 74'000; }}); break;
            case Around::WallHourForward: events.push_back({m - 1800, [this] { w_.SetWall(3600); }}); break;
            case Around::WallFiveHoursForward: events.push_back({m - 1800, [this] { w_.SetWall(5 * 3600); }}); break;
            case Around::WallHourBack: events.push_back({m + 30, [this] { w_.SetWall(-3600); }}); break;
            case Around::Count: break;
        }
        // Now and then something else: a pause or the switch off for a few minutes.
        if (random_.Chance(15)) {
            const std::int64_t at = s.begin + random_.Between(10, 100);
            const std::int64_t until = at + random_.Between(20, 100);
            if (until < m - 60) {  // well apart from what happens around the focus
                const bool pause = random_.Chance(50);
                events.push_back({at, [this, pause] { pause ? w_.Pause() : w_.Switch(false); }});
                events.push_back({until, [this, pause] { pause ? w_.Continue() : w_.Switch(true); }});
                std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            }
        }

        while (w_.Wall() < s.end) {
            while (!events.empty() && events.front().first <= w_.Wall()) {
                auto f = std::move(events.front().second);
                events.pop_front();
                f();
            }
            if (!w_.Running() || w_.Paused()) {
                // No tick: time passes to the next event.
                const std::int64_t until = events.empty() ? s.end : events.front().first;
                w_.Pass(std::max<std::int64_t>(until - w_.Wall(), 1) * 1000);
                continue;
            }
            if (asleepFor_ > 0) {
                w_.Note(asleepFor_ > 3600 ? "hibernated" : "asleep");
                w_.Pass(asleepFor_ * 1000);
                asleepFor_ = 0;
                w_.Tick(0);  // the timer fires on waking
                continue;
            }
            std::int64_t late = 0;
            if (forcedLate >= 0) {
                late = forcedLate;
                forcedLate = -1;
                w_.Note("the next tick " + std::to_string(late / 1000) + " s late");
            } else if (!Dense(s, w_.Wall())) {
                // A busy machine: ticks late now and then, mostly within the grace.
                late = random_.Chance(4) ? random_.Between(61, 90) * 1000 : random_.Between(0, 55) * 1000;
                // Not past the next event or dense stretch by more than the usual second.
                std::int64_t limit = s.end;
                if (!events.empty()) limit = std::min(limit, events.front().first);
                for (const std::int64_t f : s.focus) {
                    if (f - kDense > w_.Wall()) limit = std::min(limit, f - kDense);
                }
                late = std::clamp<std::int64_t>(late, 0, std::max<std::int64_t>((limit - w_.Wall() - 2) * 1000, 0));
                if (late > 60'000) w_.Note("busy: the next tick " + std::to_string(late / 1000) + " s late");
            }
            w_.Tick(late);
        }
        // The end of the session.
        ++endings[s.ending];
        switch (s.ending) {
            case Ending::Shutdown:
                if (w_.Paused()) w_.Continue();
                w_.Shutdown();
                break;
            case Ending::FastStartup: w_.Note("shut down with Fast Startup: the service is hibernated"); break;
            case Ending::Asleep:
            case Ending::Count: w_.Note("asleep"); break;
        }
    }

    static constexpr std::int64_t kDense = 25;  // seconds around a focus with a tick in each
    static bool Dense(const Session& s, std::int64_t wall) {
        for (const std::int64_t f : s.focus) {
            if (wall >= f - kDense && wall <= f + kDense) return true;
        }
        return false;
    }

    Workstation& w_;
    Random random_;
    std::int64_t asleepFor_ = 0;
};

std::string Local(std::int64_t wall) { return dates::FormatGeneralDate(dates::FromSerialSeconds(wall)); }

TEST(Simulation, AYearOfPassesStartsWhatTheRulesSayAndNothingElse) {
    Workstation w;
    Year year(w);
    year.Live();

    std::vector<Start> started;
    for (const auto& line : w.files.lines) {
        EXPECT_TRUE(line.started) << line.task << " could not be started at " << Local(line.wall);
        started.push_back({line.real, line.wall, line.task});
    }
    std::vector<Start> expected = w.oracle.expected;
    std::sort(started.begin(), started.end());
    std::sort(expected.begin(), expected.end());

    // Figures.
    std::multiset<Start> unmatched(started.begin(), started.end());
    std::vector<Start> lost;
    for (const Start& e : expected) {
        const auto it = unmatched.find(e);
        if (it == unmatched.end()) {
            lost.push_back(e);
        } else {
            unmatched.erase(it);
        }
    }
    std::set<std::string> fixedTasks;
    for (const TaskRow& row : kTasks) {
        if (*row.fixedAt) fixedTasks.insert(row.name);
    }
    long madeUp = 0, extra = 0, doubled = 0, againAfterRestart = 0;
    for (const Start& s : unmatched) (fixedTasks.count(s.task) ? madeUp : extra) += 1;
    // A fixed time twice for one day, or any task twice in one pass. The
    // scheduler keeps what fired in memory: a new service whose wall clock
    // is set back over a time the last one fired fires it again (reported
    // apart; the rules expect it).
    std::map<std::pair<std::string, std::int64_t>, std::int64_t> firedFor;  // (task, day) -> elapsed ms
    for (std::size_t i = 0; i < started.size(); ++i) {
        if (i > 0 && started[i] == started[i - 1]) ++doubled;
        if (!fixedTasks.count(started[i].task)) continue;
        const TaskRow* row = nullptr;
        for (const TaskRow& r : kTasks) row = started[i].task == r.name ? &r : row;
        // The day whose start time this was: the latest at or before the start.
        std::int64_t day = DayOfWall(started[i].wall);
        if (started[i].wall - day * kDay < HmsSeconds(row->fixedAt)) --day;
        const auto [it, first] = firedFor.insert({{started[i].task, day}, started[i].real});
        if (first) continue;
        const bool restartedBetween = std::any_of(w.boots.begin(), w.boots.end(), [&](std::int64_t boot) {
            return boot > it->second && boot <= started[i].real;
        });
        (restartedBetween ? againAfterRestart : doubled) += 1;
        std::printf("%s: %s again for %s at %s\n", restartedBetween ? "after a restart" : "doubled",
                    started[i].task.c_str(), Local(day * kDay).c_str(), Local(started[i].wall).c_str());
        it->second = started[i].real;
    }
    std::map<std::string, long> perTask;
    for (const Start& s : expected) ++perTask[s.task];
    long lateMadeUp = 0;  // expected fixed starts that came after their second: late ticks and the spring jump
    for (const Start& s : expected) {
        for (const TaskRow& r : kTasks) {
            if (s.task == r.name && *r.fixedAt &&
                (s.wall % kDay + kDay) % kDay != HmsSeconds(r.fixedAt)) {
                ++lateMadeUp;
            }
        }
    }

    std::ostringstream figures;
    figures << "simulated 2026 on the fake clock: " << w.Passes() << " passes (oracle " << w.oracle.passes
            << "), service started " << w.boots.size() << " times, " << w.pauses << " pauses, " << w.switchOffs
            << " switch-offs, " << w.wallChanges << " wall clock changes by hand, " << w.lateTicks << " late ticks\n";
    figures << "around the focus moments:";
    for (const auto& [a, n] : year.arounds) figures << " " << kAroundNames[static_cast<int>(a)] << " " << n << ";";
    figures << "\nstarts expected " << expected.size() << ", started " << started.size() << ", made up "
            << madeUp << ", doubled " << doubled << " (and " << againAfterRestart
            << " again after a service restart with the clock set back), lost " << lost.size() << ", other unexpected "
            << extra
            << "; fixed times made up within the grace, at the spring jump or after a gap (expected): " << lateMadeUp << "\n";
    figures << "sessions ended:";
    for (const auto& [e, n] : year.endings) figures << " " << kEndingNames[static_cast<int>(e)] << " " << n << ";";
    figures << "\nexpected per task (of them at a gap's end; moved on at a gap's end without a start):";
    for (const TaskRow& r : kTasks) {
        figures << " " << r.name << " " << perTask[r.name] << " (" << w.oracle.caughtUp[r.name] << "; "
                << w.oracle.movedOn[r.name] << ");";
    }
    std::printf("%s\n", figures.str().c_str());

    EXPECT_EQ(w.Passes(), w.oracle.passes);
    EXPECT_EQ(madeUp, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(lost.size(), 0u);
    EXPECT_EQ(extra, 0);
    // The first difference, with what happened just before it.
    const Start* firstLost = lost.empty() ? nullptr : &lost.front();
    const Start* firstUnexpected = unmatched.empty() ? nullptr : &*unmatched.begin();
    if (firstLost != nullptr || firstUnexpected != nullptr) {
        const bool isLost = firstUnexpected == nullptr || (firstLost != nullptr && *firstLost < *firstUnexpected);
        const Start& d = isLost ? *firstLost : *firstUnexpected;
        std::ostringstream first;
        first << "first difference: " << d.task << (isLost ? " expected but not started at " : " started, not expected, at ")
              << Local(d.wall) << "\nwhat happened in the ten minutes before:";
        for (const auto& [real, what] : w.journal) {
            if (real >= d.real - 600'000 && real <= d.real) first << "\n  " << what;
        }
        for (const Start& s : started) {
            if (s.real >= d.real - 600'000 && s.real <= d.real && s.task == d.task) first << "\n  " << Local(s.wall) << "  " << s.task << " started";
        }
        ADD_FAILURE() << first.str();
    }
    // Each rule had its cases: every task started, each that catches up did
    // so at some gap's end, each that does not was due at one and moved on.
    for (const TaskRow& r : kTasks) {
        EXPECT_GT(perTask[r.name], 0) << r.name << " never started: " << r.standsFor;
        const bool byInterval = *r.fixedAt == '\0';
        const bool catchesUp = *r.catchUp ? std::string(r.catchUp) == "True" : std::string(r.kind) == "0" && byInterval;
        if (catchesUp) {
            EXPECT_GT(w.oracle.caughtUp[r.name], 0) << r.name << " never caught up: " << r.standsFor;
        } else {
            EXPECT_EQ(w.oracle.caughtUp[r.name], 0) << r.name << ": " << r.standsFor;
        }
        if (!catchesUp && byInterval) {
            EXPECT_GT(w.oracle.movedOn[r.name], 0) << r.name << " was never due at a gap's end: " << r.standsFor;
        }
    }
    for (int a = 0; a < static_cast<int>(Around::Count); ++a) {
        EXPECT_GE(year.arounds[static_cast<Around>(a)], 5) << kAroundNames[a];
    }
    for (int e = 0; e < static_cast<int>(Ending::Count); ++e) {
        EXPECT_GE(year.endings[static_cast<Ending>(e)], 20) << kEndingNames[e];
    }
}

}  // namespace
}  // namespace zamber::service::testing
