// The scheduling pass: one look at every task, starting those that are due.
#include <algorithm>

#include "common/Errors.h"
#include "common/ScopeExit.h"
#include "engine/IntervalCodes.h"
#include "engine/LogFile.h"
#include "engine/TaskCommandLine.h"
#include "engine/TaskScheduler.h"
#include "engine/TaskSchedulerImpl.h"
#include "engine/modShutDown.h"
#include "store/GetINI.h"

namespace zamber {

namespace {

constexpr std::int64_t kDay = dates::kSecondsPerDay;

std::int64_t SecondsOfDay(std::int64_t serial) {
    const std::int64_t r = serial % kDay;
    return r < 0 ? r + kDay : r;
}

std::int64_t DayOf(std::int64_t serial) { return (serial - SecondsOfDay(serial)) / kDay; }

// Sunday = 1 ... Saturday = 7; serial day 0 (1899-12-30) was a Saturday.
int WeekdayOf(std::int64_t serial) {
    std::int64_t w = (DayOf(serial) + 6) % 7;
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

class Pass {
public:
    Pass(SchedulerState& s, int windowStyle, const std::function<void()>& events)
        : s_(s), log_(s.platform.files), windowStyle_(windowStyle), events_(events) {}

    // One task; raises to end the pass. The task counts as looked at (at
    // the moment the look began) only when its look is complete; if the
    // clock went back meanwhile, at the new time.
    void Look(TaskEntry& e) {
        const std::int64_t now = s_.Now();
        const std::int64_t previousLook = e.lastLook;
        Decide(e, now, previousLook);
        e.lastLook = std::min(now, s_.latestSeen);
    }

private:
    void Decide(TaskEntry& e, std::int64_t now, std::int64_t previousLook) {
        const CProgram& p = *e.program;
        if (!p.GetFlag(&TaskSettings::enabled)) return;
        if (!p.GetFlag(&TaskSettings::enhancedOptions)) return IntervalRule(e, now);
        if (!TodaysFlag(p, now)) return;
        if (p.GetFlag(&TaskSettings::timeLimitation)) {
            if (InWindow(p, now)) IntervalRule(e, now);
            return;
        }
        if (p.GetFlag(&TaskSettings::startTimeTrigger)) return StartTimeRule(e, now, previousLook);
        IntervalRule(e, now);
    }

    // The flags are read Monday first, up to the first that is today's and set.
    static bool TodaysFlag(const CProgram& p, std::int64_t now) {
        static constexpr int kWeekdays[] = {2, 3, 4, 5, 6, 7, 1};  // of kDayFlags, Sunday = 1
        const int today = WeekdayOf(now);
        for (std::size_t i = 0; i < kDayFlags.size(); ++i) {
            if (p.GetFlag(kDayFlags[i]) && kWeekdays[i] == today) return true;
        }
        return false;
    }

    // Both ends belong to the window. A window whose stop lies before its
    // start spans midnight.
    static bool InWindow(const CProgram& p, std::int64_t now) {
        const int t = static_cast<int>(SecondsOfDay(now));
        const int start = dates::SecondsOfDay(p.StartTime());
        const int stop = dates::SecondsOfDay(p.StopTime());
        if (stop < start) return t >= start || t <= stop;
        return t >= start && t <= stop;
    }

    void StartTimeRule(TaskEntry& e, std::int64_t now, std::int64_t previousLook) {
        const std::int64_t moment = now - SecondsOfDay(now) + dates::SecondsOfDay(e.program->StartTime2());
        if (moment <= previousLook || moment > now || e.firedDay == DayOf(now)) return;
        e.firedDay = DayOf(now);
        Dispatch(*e.program);
    }

    void IntervalRule(TaskEntry& e, std::int64_t now) {
        CProgram& p = *e.program;
        if (dates::ToSerialSeconds(p.NextRunTime()) > now) return;
        const std::int32_t interval = GetIntervalSeconds(p.Interval());
        // Reboot and shutdown need a real interval; without one they run only at a start time.
        const TaskKindInfo* kind = FindTaskKind(p.Kind());
        if (kind != nullptr && kind->needsInterval && interval <= 0) return;
        // Counted from now: missed runs are not made up. A task without a
        // valid interval is due again in the next second.
        p.SetNextRunTime(dates::FromSerialSeconds(now + std::max<std::int32_t>(interval, 1)));
        if (events_) events_();
        Dispatch(p);
    }

    void Dispatch(const CProgram& p) {
        std::uint32_t result = 0;
        const TaskKindInfo* kind = FindTaskKind(p.Kind());  // nullptr: a number that names no kind starts nothing
        if (kind != nullptr && kind->startsProgram) {
            const std::string interpreter =
                IsBatchFile(p.Path()) ? s_.platform.starter.CommandInterpreter() : std::string();
            const std::string commandLine = BuildTaskCommandLine(p.Path(), p.Parameters(), interpreter);
            if (!commandLine.empty() && FitsCommandLine(commandLine)) {
                result = s_.platform.starter.Start(commandLine, windowStyle_);
            }
        } else if (kind != nullptr) {
            modShutDown::ShutDownWindows(s_.platform.power, kind->shutdownMode, kind->shutdownForce);
            result = 1;
        }
        const std::string stamp = "[" + s_.platform.clock.FormatGeneralDate(dates::FromSerialSeconds(s_.Now())) + "]";
        if (result != 0) {
            Log(stamp + " ... Task: <" + p.Name() + "> wurde ausgeführt.");
        } else {
            Log(stamp + " ... konnte Task: <" + p.Name() + "> nicht starten.");
        }
    }

    // A line that cannot be written (the file locked by another program, the
    // disk full) is lost, but the task has been carried out and the pass goes
    // on with the next. The lost lines are counted; the first line written
    // after them is followed by one message with their number.
    void Log(const std::string& line) {
        try {
            log_.WriteLog(line);
        } catch (const ZamberError&) {
            ++s_.lostLogLines;
            return;
        }
        s_.ReportLostLogLines();
    }

    SchedulerState& s_;
    LogFile log_;
    int windowStyle_;
    const std::function<void()>& events_;
};

}  // namespace

void TaskScheduler::Schedule(const std::function<void()>& processPendingEvents) {
    Impl& s = *impl_;
    if (s.inPass) return;  // passes never overlap
    s.inPass = true;
    const auto passOver = OnScopeExit([&s] { s.inPass = false; });

    const GetINI::Options options = GetINI::GetOptions(s.platform.files, s.platform.profile);
    const int windowStyle = options[GetINI::kShowTask] == "True" ? 1 : 0;
    Pass pass(s, windowStyle, processPendingEvents);
    try {
        if (!SchedulerEnable() || s.entries.empty()) return;
        const std::uint64_t generation = s.generation;
        for (std::size_t i = 0; i < s.entries.size() && s.generation == generation; ++i) {
            const std::shared_ptr<TaskEntry> entry = s.entries[i];
            pass.Look(*entry);
        }
    } catch (const ZamberError&) {
        // Any failure ends the pass quietly; the tasks after it get their turn next time.
    }
}

}  // namespace zamber
