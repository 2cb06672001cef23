// The scheduling rules as functions of plain data: what a task says (its
// settings), where it stands (its timing) and the moment of a look. The pass
// applies them to every task each second; NextStart runs the same rules
// forward to tell when the pass will next start a task.
//
// Times are whole seconds of local wall time counted from 1899-12-30
// ("serial seconds"), plus the elapsed clock, which counts sleep and ignores
// changes of the wall clock; comparing the two tells a late tick from a gap
// and a gap from a jump of the wall clock.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "common/Dates.h"
#include "store/TaskSettings.h"

namespace zamber {

// A fixed start time that passed since the last look is made up only when
// the look follows the last one within this much elapsed time: a tick that
// came late or was skipped while the scheduler ran (a busy machine, a slow
// pass). After a longer gap (sleep, the service paused or stopped, the
// global switch off) it is not.
inline constexpr std::int64_t kCatchUpGraceMs = 60'000;
// A wall clock that jumps forward by at most this much while the elapsed
// clock shows no gap (daylight saving time, a correction) makes up each
// fixed start time inside the jump, once. A larger jump (the clock set by
// hand) counts as a gap.
inline constexpr std::int64_t kMadeUpJumpMs = 3 * 3600 * 1000;

// One reading of the clocks.
struct ClockReading {
    std::int64_t wall = 0;       // local wall time, serial seconds
    std::int64_t elapsedMs = 0;  // the elapsed clock
};

// Where a task stands between looks: in memory only, never stored.
struct TaskTiming {
    std::int64_t nextRun = 0;  // wall serial seconds from which the interval rule finds the task due
    // The latest look at the task; also the creation of the scheduler
    // object and every moment the host said it ran no pass on purpose.
    ClockReading lastLook;
    // Serial day (whole days since 1899-12-30) whose fixed start time fired last.
    std::int64_t firedDay = std::numeric_limits<std::int64_t>::min();
    // Passes were left out on purpose (paused, stopped, the switch off) since
    // the look at this wall time; the next look ends that gap.
    std::optional<std::int64_t> gapFrom;
};

// What the rules use of a task's in-memory settings (its stored flags come
// separately: the pass reads each from the registry when a rule needs it).
struct TaskTimes {
    std::int32_t interval = 0;  // seconds; 0 for an empty or invalid interval code
    std::int32_t delay = 0;     // seconds of the start delay
    bool needsInterval = false;  // reboot and shutdown: never by interval without a real one
    int windowStart = 0;         // the window, seconds of the day
    int windowEnd = 0;
    int fixedStartTime = 0;      // the fixed start time, seconds of the day
    // What fell due during a gap starts once after it (CatchesUpAfterGap),
    // by the interval rule and at the fixed start time.
    bool catchUpByInterval = true;
    bool catchUpAtFixedTime = false;
};
TaskTimes TimesOf(std::string_view interval, std::string_view delay, TaskKind kind, dates::Date startTime,
                  dates::Date stopTime, dates::Date fixedStartTime, std::optional<bool> catchUp);
TaskTimes TimesOf(const TaskSettings& settings);

// Reads one stored flag; may raise (a stored text that is no truth value).
using FlagReader = std::function<bool(FlagMember)>;

// Which rule decides when a task starts. Its flags say it, read in this
// order, each only while the ones before leave it open: Enabled,
// EnhancedOptions, TimeLimitation, StartTimeTrigger. The pass (Look) and
// NextStart both ask this one function.
enum class TaskRule {
    Never,           // Enabled off
    Interval,        // EnhancedOptions off: the interval rule alone
    WindowInterval,  // TimeLimitation: the interval rule inside the window, on the days whose flag is set
    FixedTime,       // StartTimeTrigger: once a day at the fixed start time, on the days whose flag is set
    DaysInterval,    // otherwise: the interval rule on the days whose flag is set
};
TaskRule RuleOf(const FlagReader& flag);

enum class StartBy {
    None,       // the task is not started in this look
    Interval,   // due by its next run time, which has moved on by the interval
    FixedTime,  // its fixed start time has come
};

// The timing of a task that is loaded or added now: due after its start
// delay (reboot and shutdown one interval later still, or they would end
// Windows again right after every boot). When the service starts (a gap's
// end), a task that does not catch up waits one interval more as well.
TaskTiming FirstTiming(const TaskTimes& times, ClockReading now, bool atServiceStart = false);

// One look at a task at `now`: whether the pass starts it, and its timing
// afterwards (a moved next run time, the day whose start time fired, this
// look). Reads the flags in the order the rules need them: those of RuleOf,
// then a day's flag; a flag that raises leaves the timing as it was.
//
//  - Without EnhancedOptions the interval rule alone: due when the next run
//    time is not later than now; it then moves to now + interval (missed
//    runs are not made up; without a valid interval, the next second).
//  - With TimeLimitation: the interval rule inside the window, both ends
//    included. A window whose stop lies before its start spans midnight and
//    belongs to the day it starts: its part after midnight needs the
//    previous day's flag.
//  - Else with StartTimeTrigger: each day whose flag is set, once, at its
//    start time, at the first look from that second on, if the moment
//    passed since the last look (see kCatchUpGraceMs and kMadeUpJumpMs).
//  - Else the interval rule on days whose flag is set.
//
// The first look after a gap (passes left out on purpose, more elapsed time
// than kCatchUpGraceMs, a forward jump of the wall clock beyond
// kMadeUpJumpMs) follows the task's choice to catch up. With it, a task due
// by interval starts, and the latest fixed start time since the gap began,
// within the last 24 hours, is made up. Without it nothing starts for the
// gap: a task due by interval is due next one interval plus its delay
// later; fixed start times in the gap wait for their next day.
StartBy Look(const FlagReader& flag, const TaskTimes& times, TaskTiming& timing, ClockReading now);

// The host ran no pass up to now on purpose (paused, stopped, switch off):
// a gap, which the next look ends by the task's choice to catch up.
void Forget(TaskTiming& timing, ClockReading now);

// The wall clock went back from `latestWall` to `nowWall` (end of daylight
// saving time, or set back by hand). A task never waits longer than its
// interval from now, or than it had left to wait: a next run time beyond
// that comes back to it. Nearer ones keep their wall-clock time, so a daily
// 08:00 task still runs at 08:00.
void AfterClockBack(TaskTiming& timing, const TaskTimes& times, std::int64_t latestWall, std::int64_t nowWall);

// A task changed while the scheduler holds it (another program wrote it):
// its timing under its new times. A changed interval, delay or kind counts
// from the change: the next run time is one new interval later (at least a
// second; reboot and shutdown need a valid interval), or stays where it was
// when that comes first and is still ahead. A changed fixed start time may
// fire again today. Nothing else moves.
void AfterChange(TaskTiming& timing, const TaskTimes& before, const TaskTimes& after, ClockReading now);

// The second at which the pass would next start the task, if it looks at
// it now and every second after, the wall clock keeps going without jumps
// and nothing else changes; nothing when it never would (disabled, no day
// flag, a reboot task without a valid interval, ...).
std::optional<std::int64_t> NextStart(const TaskSettings& settings, const TaskTiming& timing, ClockReading now);

// The next `count` starts under the same assumptions: NextStart, then the
// look that makes that start, then NextStart again from the second after.
// Fewer when the pass would stop starting the task.
std::vector<std::int64_t> UpcomingStarts(const TaskSettings& settings, TaskTiming timing, ClockReading now,
                                         std::size_t count);

}  // namespace zamber
